/*
 * The validator asks MoneyInput how far each edit is from an amount and saves the reason for a
 * refusal. A refused key makes QLineEdit emit inputRejected, and showRefusal turns the saved
 * reason into a tooltip below the edit. When the focus leaves, the text is parsed again and, if it
 * is an amount, rewritten in Money's own form.
 */
#include "MoneyEdit.h"

#include "MoneyInput.h"

#include <QToolTip>
#include <QValidator>

// Keeps the edit's text on its way to an amount and remembers why the last
// refused key was refused.
class MoneyValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        const State state = MoneyInput::typingState(input);
        if (state == Invalid)
            MoneyInput::parse(input, &lastRefusal);
        return state;
    }

    // Mutable because validate() is const.
    mutable QString lastRefusal;
};

MoneyEdit::MoneyEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_validator(new MoneyValidator(this))
{
    setValidator(m_validator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::inputRejected, this, &MoneyEdit::showRefusal);
}

std::optional<Money> MoneyEdit::amount(QString *error) const
{
    return MoneyInput::parse(text(), error);
}

void MoneyEdit::setAmount(Money amount)
{
    setText(amount.toString());
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    typingFinished();
}

void MoneyEdit::typingFinished()
{
    // A text that is not an amount stays as typed.
    if (const auto typed = MoneyInput::parse(text()))
        setAmount(*typed);
}

void MoneyEdit::showRefusal()
{
    m_refusal = m_validator->lastRefusal;
    QToolTip::showText(mapToGlobal(rect().bottomLeft()), m_refusal, this);
}
