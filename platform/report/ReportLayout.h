#pragma once
#include "ReportDocument.h"
#include "RowSource.h"

#include <QHash>

namespace report {

// The sources a report reads: its own rows (none: the detail band prints
// once) and named sources whose first row fills elements that name them.
struct ReportData
{
    RowSource *rows = nullptr;
    QHash<QString, RowSource *> named;
};

// Turns the rows into pages. printedAt is what the date-and-time variables show.
ReportDocument layoutReport(const ReportDefinition &definition, const ReportData &data,
                            const QDateTime &printedAt = QDateTime::currentDateTime());

} // namespace report
