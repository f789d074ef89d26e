#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVector>

// An edit mask in the notation the registers were designed with
// ("00000\-999;1;_": mask, keep-literals flag, blank character) turned into
// what QLineEdit understands, plus the rule for what reaches the database.
//
//   designer   Qt    meaning
//   0          9     digit, required
//   9          0     digit, optional
//   #          #     digit or sign, optional
//   L / l      A / a letter, required / optional
//   A / a      N / n letter or digit, required / optional
//   C / c      X / x any character, required / optional
//   > < <>     > < ! upper case / lower case / case as typed from here on
//   \x         \x    x taken literally
//   !                leading-blank suppression; Qt has no such thing, dropped
//   _                a literal blank
// Any other character is a literal, escaped where Qt would read it as a
// mask character.
class EditMask
{
public:
    EditMask() = default;
    static EditMask fromDesigner(QStringView designerMask);

    bool isEmpty() const { return m_inputMask.isEmpty(); }
    // For QLineEdit::setInputMask(), blank character included.
    QString inputMask() const { return m_inputMask; }
    bool keepsLiterals() const { return m_keepLiterals; }

    // What is stored for the text a masked QLineEdit shows (displayText()):
    // with or without the literals as the mask asks, blanks removed, and an
    // empty value when nothing but literals was typed.
    QString storedValue(const QString &displayText) const;

private:
    QString m_inputMask;
    QVector<bool> m_literalAt; // per shown position: literal or input slot
    bool m_keepLiterals = true;
    QChar m_blank = QLatin1Char(' ');
};
