#pragma once
// The rules of the member queries window ("Consultas e Relatórios"): the
// statements of each page's search with their parameters, the count label,
// the month lists, and what each "Imprimir" says when there is nothing to
// print. The window TForm_Consulta binds them to its pages.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "LinhasPorPagina.h"

#include <optional>

class Dataset;

namespace ConsultasMembros {

// One search: the statement and its named parameters.
struct Busca
{
    QString sql;
    QList<QPair<QString, QVariant>> parametros;
};

// Closes `lista`, gives it the search and opens it.
void executa(Dataset &lista, const Busca &busca);

// The pages that search and print, in the window's tab order.
enum class Pagina { Grupos, Aniversariantes, Parametrizado, PorDatas, Geral, PorBairro };

// "Total de membros encontrados : 12" ("encontrados: 12" on "Por Datas");
// "..." before the first search.
QString textoContagem(Pagina pagina, int quantidade);
inline const QString kSemContagem = QStringLiteral("...");

// The twelve months, "JANEIRO" to "DEZEMBRO"; the month lists put their
// prompt before them, so index 1 is January.
QStringList meses();
// The item a choice list shows: its index for one of `itens` (any case),
// -1 for typed text that is not in the list. On a month list (prompt, then
// the twelve months) that is the month, 0 for the prompt; -1 finds nothing.
int itemEscolhido(const QStringList &itens, const QString &texto);

// "Grupos": every active member of a congregation, or those of one group;
// the printed list of every group comes group by group. Members come in the
// register's name order (NOME_BUSCA, then the Portuguese order of the name,
// then the code). Nothing without a congregation.
std::optional<QString> recusaGrupos(const QString &igreja);
Busca grupos(bool todosOsGrupos, const QVariant &grupo, const QVariant &igreja);
// The same members as the grid shows them, a page at a time and in name
// order (the grid shows no group): name, congregation, the phones, e-mail
// and notes.
ListaOrdenada gradeDosGrupos(bool todosOsGrupos, const QVariant &grupo, const QVariant &igreja);
// "Aniversariantes": the active members of a congregation born in a month,
// by day of the month, then by name.
Busca aniversariantes(int mes, const QVariant &igreja);
// "Parametrizado": active or inactive members of a form of address and a
// congregation, by name.
Busca parametrizado(bool ativos, const QVariant &tratamento, const QVariant &igreja);
// "Por Datas": members (active or not) by month of baptism (0), admission
// (1) or wedding (2); nullopt for any other choice.
std::optional<Busca> porDatas(int relatorio, int mes);
// "Relatório Geral de Membros": active members by name (0), birth date (1),
// address (2), home phone (3) or admission date (4), every column of the
// member list; members of the same date, address or phone in name order;
// nullopt for any other choice.
std::optional<Busca> geral(int classificacao);
// The same members a page at a time.
std::optional<ListaOrdenada> gradeGeral(int classificacao);
// "Por Bairro": members whose neighbourhood contains the text, without
// regard to case or accents, in name order.
Busca porBairro(const QString &bairro);
// The same members a page at a time, every column of the member list.
ListaOrdenada gradeDoBairro(const QString &bairro);

// What a page's "Imprimir" says when it has no search of its own to print
// (or, on the pages that need rows, when its search found none).
QString avisoSemConsulta(Pagina pagina);
// "Grupos", "Relatório Geral de Membros" and "Por Bairro" print no empty list.
bool exigeLinhas(Pagina pagina);

} // namespace ConsultasMembros
