#pragma once
// An amount of money in Portuguese words, upper case and without accents, as
// receipts write it: 1.500,25 is "UM MIL, QUINHENTOS REAIS E VINTE E CINCO
// CENTAVOS". Plain functions with no state.
#include "Money.h"

#include <QString>
#include <QStringView>

#include <optional>

// The words of a group of exactly three digits ("121": "CENTO E VINTE E
// UM"); empty for "000".
QString CentenaPorExtenso(QStringView grupo);

// The words of `valor`, rounded once to whole centavos (half away from zero)
// so that the words always match the amount printed in figures. Negative
// amounts and amounts from one trillion up have no words here: nothing, with
// the reason in Portuguese in `erro`.
[[nodiscard]] std::optional<QString> ValorPorExtenso(Money valor, QString *erro = nullptr);
