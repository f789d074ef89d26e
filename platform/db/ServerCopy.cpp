/*
 * Copies a SQLite database file into a freshly scripted PostgreSQL database. copyFile() makes a
 * private copy of the file, opens it (upgrading it when older) and lets Database::createOnServer
 * run copyTables() inside the server's transaction. copyTables() reads the server's tables in
 * foreign-key order, refuses any file table or column the server lacks, truncates what the script
 * wrote, streams each table by libpq's COPY straight from a SQLite statement and resets each
 * sequence. It then compares row counts and integer sums on both sides through differences().
 * Failures in the server work are thrown as DatabaseError with a Portuguese message for the user.
 */
#include "ServerCopy.h"

#include "Database.h"
#include "DatabaseError.h"
#include "ServerLogin.h"
#include "ServerScript.h"
#include "SqliteHandle.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <libpq-fe.h>

namespace {

// The table that marks a server database (the server script's own row).
const QString FormatTable = QStringLiteral("database_format");

// One server column as serverTables() reads it: integer lets totalsQuery() sum it, generated keeps
// it out of both the copy and the sums, and numbered has continueNumbering() set its sequence.
struct Column
{
    QString name;
    bool integer = false;
    bool generated = false; // computed by the server: never copied
    bool numbered = false; // an identity or serial: set after the copy
};

struct Table
{
    QString name; // as the server's catalog spells it
    QList<Column> columns;
    QStringList references; // the tables its foreign keys point to
};

// Both dialects quote names with double quotes and texts with single ones.
QString identifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString literal(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString shown(const QString &table)
{
    return table.toUpper();
}

// Forward-only, since each result is read once in order; a failed statement is thrown as a
// DatabaseError built from the query.
QSqlQuery run(const Database &db, const QString &sql)
{
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw DatabaseError(query);
    return query;
}

// The tables of the server database (but its format mark), referenced
// tables before the tables that reference them.
QList<Table> serverTables(const Database &server)
{
    QMap<QString, Table> tables;
    // One row per live column of each ordinary or partitioned table of the current schema, in
    // column order. Only the three plain integer types count as integer, and a column counts as
    // numbered when it is an identity or has a serial sequence.
    QSqlQuery columns =
        run(server,
            QStringLiteral(
                "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod) IN ('bigint', 'integer', "
                "'smallint'), a.attgenerated <> '', a.attidentity <> '' OR "
                "pg_get_serial_sequence(quote_ident(c.relname), a.attname) IS NOT NULL "
                "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                "WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() AND a.attnum > 0 "
                "AND NOT a.attisdropped ORDER BY c.relname, a.attnum"));
    while (columns.next()) {
        Table &table = tables[columns.value(0).toString()];
        table.name = columns.value(0).toString();
        table.columns.append({columns.value(1).toString(), columns.value(2).toBool(),
                              columns.value(3).toBool(), columns.value(4).toBool()});
    }
    QSqlQuery keys = run(server,
                         QStringLiteral("SELECT t.relname, r.relname FROM pg_catalog.pg_constraint k "
                                        "JOIN pg_catalog.pg_class t ON t.oid = k.conrelid "
                                        "JOIN pg_catalog.pg_class r ON r.oid = k.confrelid "
                                        "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
                                        "WHERE k.contype = 'f' AND n.nspname = current_schema()"));
    // Self-references are skipped, so a table never waits on itself when ordered.
    while (keys.next())
        if (keys.value(0) != keys.value(1) && tables.contains(keys.value(0).toString()))
            tables[keys.value(0).toString()].references << keys.value(1).toString();
    // Removed only after the keys are attached: a table that references the format mark still gets
    // placed, because a reference to a table that is not kept counts as placed.
    tables.remove(FormatTable);

    // Each round takes every table whose references are all placed.
    QList<Table> ordered;
    QSet<QString> placed;
    // For example, if a references b and c references a, round one places b, round two a and round
    // three c. A round that places nothing means the rest refer to one another in a cycle, so the
    // whole copy is refused.
    while (!tables.isEmpty()) {
        QStringList ready;
        for (const Table &table : std::as_const(tables))
            if (std::all_of(table.references.cbegin(), table.references.cend(),
                            [&](const QString &r) { return placed.contains(r) || !tables.contains(r); }))
                ready << table.name;
        if (ready.isEmpty()) {
            const QString message =
                QStringLiteral("As tabelas do servidor se referem umas às outras em círculo (%1): não há "
                               "ordem em que copiá-las.")
                    .arg(tables.keys().join(QStringLiteral(", ")).toUpper());
            throw DatabaseError(message, message);
        }
        for (const QString &name : std::as_const(ready)) {
            ordered << tables.take(name);
            placed << name;
        }
    }
    return ordered;
}

QStringList sqliteNames(const Database &file, const QString &sql)
{
    QStringList names;
    QSqlQuery query = run(file, sql);
    while (query.next())
        names << query.value(0).toString().toLower();
    return names;
}

// Nothing of the file may stay behind: every table and column it has must
// have its place on the server.
void refuseWhatTheServerLacks(const Database &file, const QList<Table> &tables)
{
    QMap<QString, const Table *> byName;
    for (const Table &table : tables)
        byName.insert(table.name, &table);
    // Every table of the main schema except SQLite's internal sqlite_ ones; the underscore is
    // escaped so LIKE does not take it as a wildcard.
    const QStringList fileTables =
        sqliteNames(file,
                    QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = "
                                   "'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    for (const QString &name : fileTables) {
        const Table *table = byName.value(name);
        if (!table) {
            const QString message =
                QStringLiteral("A tabela %1 do arquivo não existe no servidor: nada foi copiado.")
                    .arg(shown(name));
            throw DatabaseError(message, message);
        }
        QStringList known;
        for (const Column &column : table->columns)
            known << column.name;
        // Only the file's columns that are missing on the server are refused here.
        for (const QString &column :
             sqliteNames(file, QStringLiteral("SELECT name FROM pragma_table_info(%1)").arg(literal(name))))
            if (!known.contains(column)) {
                const QString message =
                    QStringLiteral("A coluna %1 da tabela %2 do arquivo não existe no servidor: nada foi "
                                   "copiado.")
                        .arg(column.toUpper(), shown(name));
                throw DatabaseError(message, message);
            }
    }
}

QStringList copiedColumns(const Table &table)
{
    QStringList names;
    for (const Column &column : table.columns)
        if (!column.generated)
            names << identifier(column.name);
    return names;
}

using Result = std::unique_ptr<PGresult, void (*)(PGresult *)>;

Result exec(PGconn *server, const QByteArray &sql)
{
    return {PQexec(server, sql.constData()), PQclear};
}

// The results left after a COPY, the last failure kept.
Result finishCopy(PGconn *server)
{
    Result last(nullptr, PQclear);
    // Results are drained until PQgetResult gives null, which libpq needs before the connection
    // takes another command. The first result is kept and is replaced by any later one that is not
    // COMMAND_OK, so a failure is never hidden behind a success.
    while (PGresult *next = PQgetResult(server))
        if (!last || PQresultStatus(next) != PGRES_COMMAND_OK)
            last.reset(next);
        else
            PQclear(next);
    return last;
}

// One value in COPY's text format.
void appendCopyText(QByteArray &line, const char *text, int bytes)
{
    // Only the bytes that COPY's text format gives meaning to are escaped; a value holding a tab
    // is sent as backslash-t, so it is not split into two columns.
    for (int i = 0; i < bytes; ++i) {
        switch (text[i]) {
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\t':
            line += "\\t";
            break;
        default:
            line += text[i];
        }
    }
}

// Every row of `table` from the file into the server, by COPY: the values
// go as the file's text of them and the server checks each against its
// column (type, CHECK, NOT NULL, foreign key).
void copyTable(const Database &file, PGconn *server, const Table &table)
{
    const QStringList columns = copiedColumns(table);
    sqlite3 *source = sqliteHandle(file.connection());
    sqlite3_stmt *raw = nullptr;
    const QByteArray select =
        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), identifier(table.name)).toUtf8();
    // Prepared on SQLite's own handle so that each value can be read as text together with its
    // byte length.
    if (sqlite3_prepare_v2(source, select.constData(), int(select.size()), &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(source)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> rows(raw, sqlite3_finalize);

    const Result start = exec(
        server,
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(identifier(table.name), columns.join(u',')).toUtf8());
    // The server must answer COPY_IN before any data is sent; any other answer carries the
    // server's error.
    if (PQresultStatus(start.get()) != PGRES_COPY_IN)
        throw serverFailure(server, start.get());

    // Rows are gathered to about 1 MiB before each PQputCopyData, so small rows cost few calls; a
    // chunk may pass the mark by one row.
    constexpr qsizetype Chunk = 1 << 20;
    QByteArray buffer;
    bool sent = true;
    int step = SQLITE_ROW;
    // The loop ends at the last row, on a SQLite error or after a failed send, and step records
    // which of these happened for the checks below.
    while (sent && (step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                buffer += '\t';
            if (sqlite3_column_type(rows.get(), i) == SQLITE_NULL) {
                // This is COPY's null marker; a real text value holding backslash and N has its
                // backslash doubled by appendCopyText, so the two never mix.
                buffer += "\\N";
                continue;
            }
            // sqlite3_column_text turns numbers into their text, which the server parses by column
            // type; the byte count is asked for after the text so that it describes that text.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(rows.get(), i));
            appendCopyText(buffer, text, sqlite3_column_bytes(rows.get(), i));
        }
        buffer += '\n';
        if (buffer.size() >= Chunk) {
            sent = PQputCopyData(server, buffer.constData(), int(buffer.size())) == 1;
            buffer.clear();
        }
    }
    // A SQLite read failure ends the COPY with an error message so the server discards the rows
    // already sent, then drains the results and throws SQLite's reason; a failed send falls
    // through to the server failure below.
    if (step != SQLITE_DONE && sent) {
        const DatabaseError readFailure(QString::fromUtf8(sqlite3_errmsg(source)));
        PQputCopyEnd(server, "the file could not be read");
        finishCopy(server);
        throw readFailure;
    }
    // Sends the last partial chunk; the server's verdict on all the rows comes only in the results
    // drained after PQputCopyEnd.
    if (sent && !buffer.isEmpty())
        sent = PQputCopyData(server, buffer.constData(), int(buffer.size())) == 1;
    if (sent)
        sent = PQputCopyEnd(server, nullptr) == 1;
    const Result end = finishCopy(server);
    if (!sent || !end || PQresultStatus(end.get()) != PGRES_COMMAND_OK)
        throw serverFailure(server, end.get());
}

// Each auto-number goes on after the largest number copied.
void continueNumbering(const Database &server, const Table &table)
{
    for (const Column &column : table.columns)
        if (column.numbered)
            run(server,
                QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), coalesce(max(%3), 0) + 1, "
                               "false) FROM %4")
                    .arg(literal(identifier(table.name)), literal(column.name), identifier(column.name),
                         identifier(table.name)));
}

// A whole number as digits, however large.
QString digits(__int128 value)
{
    // Each remainder shares the value's sign, so a negative digit is flipped rather than the value
    // itself; -123 yields 3, 2, 1 and then the sign.
    const bool negative = value < 0;
    QString text;
    do {
        const int digit = int(value % 10);
        text.prepend(QChar(u'0' + (negative ? -digit : digit)));
        value /= 10;
    } while (value != 0);
    return negative ? u'-' + text : text;
}

// Rows, and for each integer column its sum in two parts (billions and the
// rest, each of which fits 64 bits however many rows add up), by one query
// both dialects read alike.
QString totalsQuery(const Table &table, QStringList *summed)
{
    // count(*) comes first, then sum(x / 10^9) and sum(x % 10^9) for each summed column, so column
    // i's parts sit at 1+2i and 2+2i; for example, 2500000000 splits into 2 and 500000000.
    QStringList parts{QStringLiteral("count(*)")};
    for (const Column &column : table.columns) {
        if (!column.integer || column.generated)
            continue;
        *summed << column.name;
        for (const char *op : {"/", "%"})
            parts << QStringLiteral("CAST(coalesce(sum(%1 %2 1000000000), 0) AS bigint)")
                         .arg(identifier(column.name), QLatin1String(op));
    }
    return QStringLiteral("SELECT %1 FROM %2").arg(parts.join(u','), identifier(table.name));
}

QList<qint64> totals(const Database &db, const QString &sql)
{
    QSqlQuery query = run(db, sql);
    QList<qint64> values;
    if (query.next())
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toLongLong();
    return values;
}

} // namespace

namespace ServerCopy {

QStringList differences(Database &file, Database &server)
{
    QStringList found;
    for (const Table &table : serverTables(server)) {
        QStringList summed;
        const QString sql = totalsQuery(table, &summed);
        const QList<qint64> inFile = totals(file, sql);
        const QList<qint64> onServer = totals(server, sql);
        // The same statement text runs on both sides, since both dialects read its quoting and
        // CAST alike.
        if (inFile[0] != onServer[0])
            found << QStringLiteral("%1: %2 registros no arquivo, %3 no servidor.")
                         .arg(shown(table.name))
                         .arg(inFile[0])
                         .arg(onServer[0]);
        for (qsizetype i = 0; i < summed.size(); ++i) {
            const qsizetype at = 1 + 2 * i;
            if (inFile[at] == onServer[at] && inFile[at + 1] == onServer[at + 1])
                continue;
            // Rejoins the two parts in 128 bits, so 2 and 500000000 give 2500000000 and the
            // printed sum stays exact past 64 bits.
            const auto sum = [&](const QList<qint64> &v) {
                return digits(__int128(v[at]) * 1000000000 + v[at + 1]);
            };
            found << QStringLiteral("%1, coluna %2: soma %3 no arquivo, %4 no servidor.")
                         .arg(shown(table.name), summed[i].toUpper(), sum(inFile), sum(onServer));
        }
    }
    return found;
}

void copyTables(Database &file, Database &server)
{
    const QList<Table> tables = serverTables(server);
    refuseWhatTheServerLacks(file, tables);
    // The starting rows the script wrote give way to the file's.
    QStringList names;
    for (const Table &table : tables)
        names << identifier(table.name);
    // A single TRUNCATE over every table lets tables that reference each other be emptied
    // together; RESTART IDENTITY resets the sequences, which continueNumbering sets again after
    // the copy.
    run(server, QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(names.join(u',')));

    // COPY runs through libpq on the same connection, inside the transaction the script runs in.
    PGconn *target = postgresHandle(server.connection());
    for (const Table &table : tables) {
        try {
            copyTable(file, target, table);
            continueNumbering(server, table);
            // The planner's figures of the rows now there, so the first
            // searches need not wait for the server to gather them itself.
            run(server, QStringLiteral("ANALYZE ") + identifier(table.name));
        } catch (const DatabaseError &e) {
            // The user reads the table's name before the reason, and the technical message is kept
            // unchanged.
            const QString message =
                QStringLiteral("A tabela %1 não pôde ser copiada, e nada ficou no servidor: %2")
                    .arg(shown(table.name), e.userMessage());
            throw DatabaseError(e.message(), message);
        }
    }
    // The comparison runs after every table is in and still inside the transaction, so a mismatch
    // thrown here leaves nothing on the server.
    if (const QStringList found = differences(file, server); !found.isEmpty()) {
        const QString message =
            QStringLiteral("A cópia no servidor não confere com o arquivo, e nada ficou no servidor:\n%1")
                .arg(found.join(u'\n'));
        throw DatabaseError(message, message);
    }
}

bool copyFile(const QString &file, const DatabaseFormat &format, const QString &connection,
              const QString &serverScript, QString *error)
{
    const auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(file).isFile())
        return failed(QStringLiteral("O arquivo \"%1\" não existe.").arg(file));

    // The private copy: whole and consistent (SQLite's backup reads what
    // the file's journal holds too), in a folder only this user enters.
    QTemporaryDir folder;
    // QTemporaryDir removes the folder and the copy in it when it goes out of scope.
    if (!folder.isValid())
        return failed(
            QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(folder.errorString()));
    const QString copy = folder.filePath(QFileInfo(file).fileName());
    QString why;
    if (!Database::copyFile(file, copy, &why))
        return failed(why);

    Database source(QStringLiteral("copia-para-servidor"), format);
    if (!source.open(copy)) // upgraded here, when older
        // The copy stands for the file in what the user reads.
        return failed(source.lastError().replace(QFileInfo(copy).absoluteFilePath(),
                                                 QFileInfo(file).absoluteFilePath()));
    // copyTables runs after the server script; a DatabaseError it throws becomes false, with its
    // reason in error.
    return Database::createOnServer(
        connection, serverScript, [&](Database &server) { copyTables(source, server); }, error);
}

} // namespace ServerCopy
