#pragma once
// The six printed lists of the member queries window, one per page that
// searches: "Relatório por Grupos", "Aniversariantes", "Relatório
// Parametrizado", "Relatório por Datas", "Relatório Geral" and "Relatório
// por Bairro". They share one look: a navy title, navy column captions over
// a rule, Arial 8 rows, and a footer with the printing time and the page.
#include "ConsultasMembros.h"

#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QDateTime>

class Dataset;

namespace RelConsultas {

using ConsultasMembros::Pagina;

// The layout printed by a page: ppReportGrupos, ppReport_Aniversarios,
// ppReport_Parametrizado, ppReport_PorDatas, ppReport_Geral or
// ppReport_PorBairro.
report::ReportDefinition relatorio(Pagina pagina);

// Lays the page's list out over the rows `lista` holds (opened with the
// page's search), in their order.
report::ReportDocument imprime(Pagina pagina, Dataset &lista,
                               const QDateTime &em = QDateTime::currentDateTime());

} // namespace RelConsultas
