#pragma once
// The tithes spreadsheet ("Exporta para MS-Excel"): the tithes of one
// congregation, every date, one row each from row 5, under the headings of
// row 2 and the date and time it was made.
#include <QDateTime>
#include <QString>
#include <QVariant>

class Dataset;

namespace PlanilhaDizimos {

// Writes the spreadsheet at `arquivo` (XLSX, complete or not at all) from
// the congregation-and-period query, run again over every date for
// congregation `igreja`; with none chosen only the headings are written.
// Returns the number of tithes written. Throws office::OfficeError or
// DatabaseError.
int exporta(Dataset &ADOQueryListaDizimistasGeral, const QVariant &igreja, const QString &arquivo,
            const QDateTime &agora = QDateTime::currentDateTime());

// Where the spreadsheet goes: the user's documents folder, under a name
// with the date and time ("Dizimos 2026-03-05 14h30.xlsx") that no file
// holds yet; a second export in the same minute is "... 14h30 (2).xlsx",
// so an earlier export is never replaced.
QString arquivoProposto(const QDateTime &agora = QDateTime::currentDateTime());

} // namespace PlanilhaDizimos
