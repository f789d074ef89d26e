#pragma once
// The cash book's seven reports: the layouts, and the runs that fill them
// from the data module's queries. The cash-book window sets the labels the
// user chose (congregation, period) and shows the result in the preview.
#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class Dataset;

namespace RelEntradaSaida {

struct Periodo
{
    QDate inicio;
    QDate fim;
    // "Período de: 01/03/2026 à 31/03/2026"
    QString texto() const;
};

// Layouts, by the names the window's handlers print.
report::ReportDefinition ppReportEntradaSaida(); // "Relatório Débito/Crédito por Igreja"
report::ReportDefinition ppReport_PorCategoria(); // grouped by category
report::ReportDefinition ppReport_CategoriaEspecifica(); // one category
report::ReportDefinition ppReport_ImprimeCreditos();
report::ReportDefinition ppReport_ImprimeDebitos();
report::ReportDefinition ppReportGraficoSaidas();
report::ReportDefinition ppReportEntradaSaidaGeral();

// Each run below reopens its query with the period and keys given (an
// invalid key selects no row) and lays the report out over its rows; the
// query stays open, so the caller can tell whether it found any.
using Impresso = report::ReportDocument;

// The rows the search list holds now, as they are (not run again).
Impresso entradaSaida(Dataset &Query_EntradaSaida, const QString &igreja,
                      const QDateTime &em = QDateTime::currentDateTime());
Impresso porCategoria(Dataset &Query_EntradaSaidaCategorias, const Periodo &periodo, const QVariant &igreja,
                      const QDateTime &em = QDateTime::currentDateTime());
Impresso categoriaEspecifica(Dataset &Query_EspecificarCategoria, const Periodo &periodo,
                             const QVariant &igreja, const QVariant &categoria,
                             const QDateTime &em = QDateTime::currentDateTime());
Impresso creditos(Dataset &Query_EntradaSaidaCreditos, const Periodo &periodo, const QVariant &igreja,
                  const QDateTime &em = QDateTime::currentDateTime());
Impresso debitos(Dataset &Query_EntradaSaidaDebitos, const Periodo &periodo, const QVariant &igreja,
                 const QString &nomeIgreja, const QDateTime &em = QDateTime::currentDateTime());
Impresso graficoDebitos(Dataset &Query_EntradaSaidaDebitos, const Periodo &periodo, const QVariant &igreja,
                        const QDateTime &em = QDateTime::currentDateTime());
Impresso geral(Dataset &Query_EntradaSaidaGeral, const Periodo &periodo,
               const QDateTime &em = QDateTime::currentDateTime());

} // namespace RelEntradaSaida
