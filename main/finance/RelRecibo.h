#pragma once
// The church's payment receipt: what the receipt window checks before
// printing, and the layout `ppReport_Recibo` with the church's data at the top.
#include "Money.h"

#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QDateTime>
#include <QString>

#include <optional>

class Dataset;

namespace RelRecibo {

struct Recibo
{
    QString favorecido;
    Money valor;
    QString extenso; // the amount in words, matching `valor` to the centavo
    QString referente;
};

// The receipt for what was typed, or nothing with the reason in Portuguese:
// an amount that is not one (at most two decimals), or one without words
// (negative, one trillion or more).
[[nodiscard]] std::optional<Recibo> confere(const QString &favorecido, const QString &valor,
                                            const QString &referente, QString *erro);

report::ReportDefinition ppReport_Recibo();

// The receipt with the church's name, address, CNPJ and president pastor
// from the first row of `ADOQueryDadosIgreja` and the logo picture read from
// `logo` (a missing file leaves its frame empty).
report::ReportDocument imprime(Dataset &ADOQueryDadosIgreja, const Recibo &recibo, const QString &logo,
                               const QDateTime &em = QDateTime::currentDateTime());

} // namespace RelRecibo
