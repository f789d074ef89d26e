#pragma once
// The tithe reports: a member's statement and the tithes of one
// congregation over a period.
#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QDate>
#include <QDateTime>
#include <QVariant>

class Dataset;

namespace RelDizimos {

report::ReportDefinition ppReportExtrato();
report::ReportDefinition ppReportDizimosIgrejaPeriodo();

// The member's tithes, oldest first, over the member list query (:PID).
report::ReportDocument extrato(Dataset &ADOQueryListaDizimista, qint64 idMembro,
                               const QDateTime &em = QDateTime::currentDateTime());

// The tithes of the members of congregation `igreja` (none chosen: no row)
// from `inicio` to `fim`, both days whole, with their total.
report::ReportDocument porIgreja(Dataset &ADOQueryListaDizimistasGeral, const QVariant &igreja,
                                 const QDate &inicio, const QDate &fim,
                                 const QDateTime &em = QDateTime::currentDateTime());

} // namespace RelDizimos
