#pragma once

#include <QDate>
#include <QString>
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

// One search of the "Localizar" page: its statement and its one parameter.
struct Busca
{
    QString sql;
    QString parametro; // "wNome" or "wID"
    QVariant valor;    // NULL for a code that is not a number: no row found
};

// Names are found ignoring case and accents, with "%" and "_" taken as
// typed, in Portuguese name order; a code search matches the whole number.
Busca busca(ModoBusca modo, const QString &texto);

// "42 anos" for a complete birth date; empty without one, or for a birth
// date after `hoje`.
QString idade(const QDate &nascimento, const QDate &hoje);

// Raises std::runtime_error naming the count when the member has tithes:
// those entries keep the cash book's history and must not lose their member.
void recusaExclusaoComDizimos(Database &database, qint64 id);

} // namespace CadastroMembros
