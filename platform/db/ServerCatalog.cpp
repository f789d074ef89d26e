/*
 * Keeps what PostgreSQL's catalog says of tables, filled only on demand by read(). origins() names
 * result columns given by oid and column number, and table()/readTable() find a table by its
 * lower-case name on the search path. m_byName only points into m_tables by oid, and read()
 * replaces a table's entry whole whenever it meets it, so forget() must clear both maps together.
 */
#include "ServerCatalog.h"

#include "DatabaseError.h"
#include "SqlParameters.h"

#include <QSqlQuery>

QVector<QPair<QString, QString>> ServerCatalog::origins(const QSqlDatabase &db,
                                                        const QVector<QPair<uint, int>> &numbers)
{
    QStringList missing;
    for (const auto &[oid, column] : numbers) {
        const auto table = m_tables.constFind(oid);
        // Oid 0 is a computed value and is never read; an oid asked for by several columns is
        // listed once, so {(16384,1),(16384,2),(0,0)} with nothing kept reads "c.oid IN (16384)".
        if (oid != 0 && (table == m_tables.constEnd() || !table->columns.contains(column))
            && !missing.contains(QString::number(oid)))
            missing << QString::number(oid);
    }
    // Numbers only: nothing from outside reaches this statement.
    if (!missing.isEmpty())
        read(db, QStringLiteral("c.oid IN (%1)").arg(missing.join(u',')), {});
    QVector<QPair<QString, QString>> named;
    named.reserve(numbers.size());
    for (const auto &[oid, column] : numbers) {
        const auto table = m_tables.constFind(oid);
        if (oid != 0 && table != m_tables.constEnd() && table->columns.contains(column))
            named.append({table->name, table->columns.value(column)});
        else
            named.append(QPair<QString, QString>());
    }
    return named;
}

const ServerCatalog::Table *ServerCatalog::table(const QSqlDatabase &db, const QString &name)
{
    if (const auto oid = m_byName.constFind(name.toLower()); oid != m_byName.constEnd())
        return &m_tables[*oid];
    return readTable(db, name);
}

const ServerCatalog::Table *ServerCatalog::readTable(const QSqlDatabase &db, const QString &name)
{
    const QString key = name.toLower();
    // Dropping the old name entry first makes a name that no longer finds a table return null, not
    // the stale oid.
    m_byName.remove(key);
    QString quoted = key;
    // Doubled quotes inside surrounding quotes make to_regclass take the key as one exact
    // identifier, neither folded nor split at a dot; an unknown name yields null, so no row comes
    // back.
    quoted.replace(u'"', QStringLiteral("\"\""));
    read(db, QStringLiteral("c.oid = to_regclass(?)"), {u'"' + quoted + u'"'});
    const auto oid = m_byName.constFind(key);
    return oid == m_byName.constEnd() ? nullptr : &m_tables[*oid];
}

void ServerCatalog::forget()
{
    m_tables.clear();
    m_byName.clear();
}

void ServerCatalog::read(const QSqlDatabase &db, const QString &where, const QVariantList &values)
{
    // Each column's number and name and its place in the primary key (0:
    // none), and whether the table is the one its bare name finds.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    execPositional(
        query,
        QStringLiteral(
            "SELECT c.oid, c.relname, pg_table_is_visible(c.oid), a.attnum, a.attname, "
            "COALESCE(array_position(i.indkey::int2[], a.attnum) + 1 - array_lower(i.indkey::int2[], 1), 0) "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT "
            "a.attisdropped "
            "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE %1 ORDER BY c.oid, a.attnum")
            .arg(where),
        values);
    QHash<uint, QMap<int, QString>> keys; // of each table read now
    while (query.next()) {
        const uint oid = query.value(0).toUInt();
        if (!keys.contains(oid)) {
            // Resetting on a table's first row drops columns and key kept from an earlier reading.
            m_tables[oid] = {}; // read afresh, what was kept of it included
            keys.insert(oid, {});
        }
        Table &table = m_tables[oid];
        table.name = query.value(1).toString();
        if (query.value(2).toBool())
            m_byName.insert(table.name.toLower(), oid);
        const QString column = query.value(4).toString();
        table.columns.insert(query.value(3).toInt(), column);
        // The position is 1-based, and the QMap keeps it sorted, so {2:"b",1:"a"} gives the key
        // ["a","b"].
        if (const int keyPosition = query.value(5).toInt(); keyPosition > 0)
            keys[oid].insert(keyPosition, column);
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        m_tables[it.key()].primaryKey = it.value().values();
}
