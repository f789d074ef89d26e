#pragma once
// The members' phone list ("Lista Telefonica de membros" of the main menu):
// active members by name in two columns on A4, with zebra rows.
#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QDateTime>

class Dataset;
class QWidget;

namespace RelListaTelefonica {

// The layout of the report `ppReportListaTelefonica`.
report::ReportDefinition ppReportListaTelefonica();

// The laid-out pages over the phone-list query (fields NOME, TELEFONE1,
// TELEFONE2, CELULAR). The query is run again first, so the list shows the
// members as they are now, also on a second print in the same run.
report::ReportDocument imprime(Dataset &Query_ListaTelefonica,
                               const QDateTime &printedAt = QDateTime::currentDateTime());

// The menu command: the list over the data module's query, in the preview.
void ListaTelefonica1Click(QWidget *owner);

} // namespace RelListaTelefonica
