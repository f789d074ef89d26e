#pragma once

#include "Money.h"

#include <QString>
#include <QStringView>
#include <QValidator>

#include <optional>

// Reading an amount the user typed, shared by the money edits, the grids'
// money columns and the windows' own rules: "1.234,56", "1234,5", "-10",
// "R$ 10,00". Money itself keeps four decimals, but a user types centavos:
// a third decimal is refused rather than rounded away.
//
// Every money field takes amounts up to largest() either way. Money would
// hold a thousand times more, but then a few entries would already add up
// past its range and no total of the cash book could be shown; below the
// limit, 922 amounts of the largest size still add up.
struct MoneyInput
{
    static Money largest(); // 999.999.999.999,99
    static QString tooManyDecimalsText();
    static QString beyondLimitText();

    // The amount, or nothing with the reason in Portuguese in `error` (which
    // may be null): an empty text, more than two decimals, an amount beyond
    // the limit, or anything that is not an amount.
    static std::optional<Money> parse(QStringView text, QString *error = nullptr);

    // How far `text` is from an amount while it is being typed: Acceptable
    // when it is one (or empty), Intermediate when typing on may make it one
    // ("-", "1.", "12,"), Invalid when no further typing can (a letter, a
    // third decimal, a second comma, an amount beyond the limit).
    static QValidator::State typingState(QStringView text);
};
