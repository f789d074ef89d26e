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
struct MoneyInput
{
    static QString tooManyDecimalsText();

    // The amount, or nothing with the reason in Portuguese in `error` (which
    // may be null): an empty text, more than two decimals, or anything that
    // is not an amount.
    static std::optional<Money> parse(QStringView text, QString *error = nullptr);

    // How far `text` is from an amount while it is being typed: Acceptable
    // when it is one (or empty), Intermediate when typing on may make it one
    // ("-", "1.", "12,"), Invalid when no further typing can (a letter, a
    // third decimal, a second comma).
    static QValidator::State typingState(QStringView text);
};
