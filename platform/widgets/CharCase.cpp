/*
 * Applies a case mode to text, both in a validator that rewrites input as typed and when showing
 * stored text, which bypasses the validator.
 */
#include "CharCase.h"

#include <QLineEdit>

QString CharCase::apply(Mode mode, const QString &text)
{
    switch (mode) {
    case Upper:
        return text.toUpper();
    case Lower:
        return text.toLower();
    case Normal:
        break;
    }
    return text;
}

CharCaseValidator::CharCaseValidator(CharCase::Mode mode, QObject *parent)
    : QValidator(parent)
    , m_mode(mode)
{ }

QValidator::State CharCaseValidator::validate(QString &input, int &) const
{
    input = CharCase::apply(m_mode, input);
    return Acceptable;
}

void setTextAsStored(QLineEdit *edit, const QString &text)
{
    const QValidator *validator = edit->validator();
    // Detached during setText so its case rewrite leaves the stored text alone, then put back for
    // later typing.
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(validator);
}
