#pragma once

#include <QObject>
#include <QValidator>

class QLineEdit;

// Text controls that turn what is typed into upper or lower case as it is
// typed (names and addresses are kept in upper case, e-mails in lower case).
namespace CharCase {
Q_NAMESPACE
enum Mode { Normal, Upper, Lower };
Q_ENUM_NS(Mode)

QString apply(Mode mode, const QString &text);
} // namespace CharCase

// Rewrites the text in the chosen case while the user types; never refuses.
class CharCaseValidator : public QValidator
{
    Q_OBJECT
public:
    CharCaseValidator(CharCase::Mode mode, QObject *parent);
    State validate(QString &input, int &pos) const override;

private:
    CharCase::Mode m_mode;
};

// Shows a stored text in an edit exactly as stored. An edit's validator
// also rewrites a text set from code: shown through it, a mixed-case text
// would come back in upper case at the next save although nobody typed.
void setTextAsStored(QLineEdit *edit, const QString &text);
