#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Database;

// The member register's rules, apart from its widgets: what "&Gravar"
// checks, the next code, the three searches, the age beside the birth date
// and the refusal to delete a member who still has tithes.
namespace CadastroMembros {

// Widths of the columns the register's edits write (TBL_MEMBROS), so no
// typed text can exceed them.
int larguraDe(const QString &coluna);

// Why "&Gravar" refuses the row, or nothing when it may be stored: a name
// is required. `codigo` is the code edit's text (empty: the database gives
// the next number); a code already taken by another member is refused.
// `codigoAtual` is the stored code of the member being changed (invalid for
// a new member).
std::optional<QString> recusaGravacao(Database &database, const QString &nome, const QString &codigo,
                                      const QVariant &codigoAtual);

// MAX(ID) + 1, or 1 for an empty register ("Sugerir Código").
qint64 proximoCodigo(Database &database);

enum class ModoBusca { NomeNoInicio = 0, NomeEmQualquerParte = 1, Codigo = 2 };

// The last row of a page of search results: the next page starts after it.
struct FimDaPagina
{
    QVariant nomeBusca; // NOME_BUSCA
    QVariant nome;
    qint64 id = 0;
};

// How a search for a text anywhere in the name reaches its rows: along the
// name order, keeping the names that have it (a page fills at once when
// many members have the text), or through the index of every three letters
// of the names, TBL_MEMBROS_TRECHOS (when few do: no name is read in vain).
// Both give the same rows in the same order. A text that no member's name
// holds reads nothing at all once the way is chosen.
enum class Caminho { PelaOrdemDosNomes, PelosTrechos, Nenhum };

// Fewer members than this with the text: the index of three letters serves
// the search; its matches are sorted in the name order at once.
inline constexpr int PoucosMembros = 1000;

// The way for a search of `texto` anywhere in the name: through the index
// of three letters when the text, folded, has at least three letters (what
// the index holds) and fewer than PoucosMembros members have it; else along
// the name order. Asks the index for the text's threes of letters one after
// another (an FTS5 phrase: no character of the text is an operator), which
// stops counting at PoucosMembros; a text that no name holds takes the way
// that reads nothing. Whether a text of one or two letters is in some name
// is asked of the index of three letters (does one of its entries begin
// with the text) and of the indexes of the names' last letter and last two
// letters (for a text only at a name's end, or in a name too short for the
// index of three letters): a few lookups, whatever the register's size and
// whoever wrote the names last. On a server always along the name order:
// its index of three letters is an index of NOME_BUSCA that its planner
// takes for that statement by itself.
Caminho caminhoDaBusca(Database &database, const QString &texto);

// One page of a search of the "Localizar" page: its statement and the
// values of its named parameters.
struct Busca
{
    QString sql;
    QHash<QString, QVariant> parametros;
};

// Names are found ignoring case and accents, with "%" and "_" taken as
// typed; a code search matches the whole number (a text that is not a
// number finds no one). Rows come in name order: the stored search form of
// the name (TBL_MEMBROS.NOME_BUSCA, lower case without accents), then the
// Portuguese order of NOME between names that fold alike, then the code.
// The statement gives at most `limite` rows, those after `depois` when
// given, so a search reads only the rows the grid shows; its columns are
// the grid's and then NOME_BUSCA.
// `caminho` only matters for NomeEmQualquerParte.
Busca busca(ModoBusca modo, const QString &texto, int limite, const std::optional<FimDaPagina> &depois = {},
            Caminho caminho = Caminho::PelaOrdemDosNomes);

// "42 anos" for a complete birth date; empty without one, or for a birth
// date after `hoje`.
QString idade(const QDate &nascimento, const QDate &hoje);

// Raises std::runtime_error naming the count when the member has tithes:
// those entries keep the cash book's history and must not lose their member.
void recusaExclusaoComDizimos(Database &database, qint64 id);

} // namespace CadastroMembros
