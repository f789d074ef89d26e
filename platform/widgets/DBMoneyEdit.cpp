/*
 * Binds a MoneyEdit to a field holding raw money integers. Keystrokes store each text that parses.
 * bind adds a post check that refuses a text that does not parse. typingFinished reports the error
 * and then refreshes the edit from the field.
 */
#include "DBMoneyEdit.h"

#include "HandlerGuard.h"
#include "MoneyInput.h"
#include "PostChecks.h"

#include <stdexcept>

DBMoneyEdit::DBMoneyEdit(QWidget *parent)
    : MoneyEdit(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    connect(this, &QLineEdit::textEdited, this, &DBMoneyEdit::store);
}

void DBMoneyEdit::bind(Dataset *dataset, const QString &field)
{
    m_link->bind(dataset, field);
    PostChecks::add(dataset, this, [this](Dataset &) {
        QString error;
        if (!text().trimmed().isEmpty() && !MoneyInput::parse(text(), &error))
            throw std::runtime_error(error.toStdString());
    });
}

void DBMoneyEdit::showValue()
{
    const QVariant value = m_link->value();
    // NULL and a missing value both show an empty edit.
    if (value.isValid() && !value.isNull())
        setAmount(Money::fromRaw(value.toLongLong()));
    else
        clear();
    setCursorPosition(0);
}

void DBMoneyEdit::store()
{
    // Blank text, spaces only included, stores NULL rather than zero.
    if (text().trimmed().isEmpty())
        m_link->write(QVariant());
    else if (const auto typed = MoneyInput::parse(text()))
        m_link->write(QVariant::fromValue(*typed));
    // An unfinished amount waits for the next key or the focus leaving.
}

void DBMoneyEdit::typingFinished()
{
    QString error;
    if (!text().trimmed().isEmpty() && !MoneyInput::parse(text(), &error))
        showHandlerError(this, error);
    m_link->refresh();
}
