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

class Database;

namespace RelConsultas {

using ConsultasMembros::Pagina;

// The layout printed by a page: ppReportGrupos, ppReport_Aniversarios,
// ppReport_Parametrizado, ppReport_PorDatas, ppReport_Geral or
// ppReport_PorBairro.
report::ReportDefinition relatorio(Pagina pagina);

// Lays the page's list out over the rows of `busca` (the page's search), in
// their order, read from the database as the layout goes (see
// LinhasDoComando): the progress of a big list shows from before its
// statement runs. Throws DatabaseError when the database refuses it.
report::ReportDocument imprime(Pagina pagina, Database &database, const ConsultasMembros::Busca &busca,
                               const QDateTime &em = QDateTime::currentDateTime());

} // namespace RelConsultas
