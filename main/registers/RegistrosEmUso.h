#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Database;

// Rows of the lookup tables (groups, forms of address, professions,
// congregations, categories, departments, types) are what members, cash-book
// entries and assets point to. Deleting one still pointed to would leave
// those rows showing nothing, so the registers refuse it and say how many
// rows use it.
struct Referencia
{
    const char *tabela; // table that points to the lookup row
    const char *coluna; // its column holding the lookup row's ID
    const char *objetos; // how the message counts those rows: "membro(s)"
};

struct RegistroReferenciado
{
    QString nome; // "O grupo", "A congregação": opens the message
    bool feminino = false; // "excluída" rather than "excluído"
    QList<Referencia> usadoPor;
};

// The references of each lookup table, by table name.
const RegistroReferenciado &referenciasDe(const QString &tabela);

// Raises std::runtime_error with the message to show when the row with `id`
// is still used, e.g. "O grupo não pode ser excluído: está em uso por 3
// membro(s)."; does nothing for a row nobody uses.
void recusaExclusaoSeEmUso(Database &database, const QString &tabela, const QVariant &id);

class DBNavigator;
class Dataset;

// Makes the navigator's delete button of a lookup register check first that
// the current row of `dados` (a row of `tabela`) is no longer used.
void protegeExclusao(DBNavigator *navegador, Dataset *dados, const QString &tabela);

// Raises std::runtime_error "Preencha o campo <rotulo>." when the pending
// row of `dados` has no name in `campo` (empty or blanks only).
void exigeNome(const Dataset &dados, const QString &campo, const QString &rotulo);

// protegeExclusao, and besides: the row is never stored without a name,
// whatever stores it.
void protegeRegistro(DBNavigator *navegador, Dataset *dados, const QString &tabela, const QString &campo,
                     const QString &rotulo);
