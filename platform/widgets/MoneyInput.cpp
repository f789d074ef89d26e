/*
 * parse and typingState both read the text through Money::parse and hold it to largest() in either
 * sign. parse answers with a Portuguese reason, and typingState with a validator state. Too many
 * decimals are caught from the text itself before Money::parse, since Money keeps four decimals.
 */
#include "MoneyInput.h"

namespace {

constexpr int TypedDecimals = 2;

// The digits after the decimal comma; empty without a comma.
QStringView decimalsOf(QStringView text)
{
    const qsizetype comma = text.lastIndexOf(u',');
    // The last comma counts, so "1.234,567" gives "567".
    return comma < 0 ? QStringView() : text.mid(comma + 1).trimmed();
}

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

bool typedWithTooManyDecimals(QStringView text)
{
    const QStringView decimals = decimalsOf(text);
    // Only all-digit tails count: "12,5ab" is left for Money::parse to refuse.
    return decimals.size() > TypedDecimals && allDigits(decimals);
}

bool withinLimit(Money amount)
{
    return amount <= MoneyInput::largest() && amount >= -MoneyInput::largest();
}

} // namespace

Money MoneyInput::largest()
{
    return Money::fromCents(99'999'999'999'999);
}

QString MoneyInput::beyondLimitText()
{
    return QStringLiteral("O valor não pode passar de %1.").arg(largest().toString());
}

QString MoneyInput::tooManyDecimalsText()
{
    return QStringLiteral("Informe o valor com no máximo duas casas decimais.");
}

std::optional<Money> MoneyInput::parse(QStringView text, QString *error)
{
    auto refuse = [error](const QString &why) -> std::optional<Money> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    text = text.trimmed();
    if (text.isEmpty())
        return refuse(QStringLiteral("Informe o valor."));
    if (typedWithTooManyDecimals(text))
        return refuse(tooManyDecimalsText());
    bool outOfRange = false;
    const std::optional<Money> amount = Money::parse(text, &outOfRange);
    // Checked before !amount, so a text too large for Money reports the limit rather than "not an
    // amount".
    if (outOfRange || (amount && !withinLimit(*amount)))
        return refuse(beyondLimitText());
    if (!amount)
        return refuse(QStringLiteral("\"%1\" não é um valor. Informe o valor como 1.234,56.").arg(text));
    return amount;
}

QValidator::State MoneyInput::typingState(QStringView text)
{
    bool outOfRange = false;
    const std::optional<Money> amount = Money::parse(text.trimmed(), &outOfRange);
    if (outOfRange || (amount && !withinLimit(*amount)))
        return QValidator::Invalid;
    // An empty text is Acceptable while typing, though parse refuses it.
    if (text.trimmed().isEmpty() || amount)
        return typedWithTooManyDecimals(text) ? QValidator::Invalid : QValidator::Acceptable;
    // Not yet an amount: a third decimal or a second comma cannot be mended by typing more.
    if (typedWithTooManyDecimals(text) || text.count(u',') > 1)
        return QValidator::Invalid;
    // Any character other than a digit, '.', ',', '-', 'R', '$' or a space, such as a letter, is
    // refused.
    for (QChar c : text)
        if (!c.isDigit() && !QStringView(u".,-R$ ").contains(c))
            return QValidator::Invalid;
    return QValidator::Intermediate;
}
