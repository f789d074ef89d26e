#include "Dataset.h"

#include "Database.h"
#include "DateText.h"
#include "SqlParameters.h"
#include "SqliteHandle.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

#include <utility>

namespace {

// What differs between the back ends in the statements a dataset writes.
struct Dialect
{
    bool server = false;

    // A table's or column's name, quoted. A server keeps the names the
    // schema wrote unquoted (TBL_MEMBROS) in lower case.
    QString name(const QString &identifier) const
    {
        QString escaped = server ? identifier.toLower() : identifier;
        escaped.replace(u'"', QStringLiteral("\"\""));
        return u'"' + escaped + u'"';
    }
    // What tells a row of a table without key apart.
    QString rowId() const { return server ? QStringLiteral("ctid") : QStringLiteral("rowid"); }
    // Equal, NULL to NULL included.
    QString sameAs() const
    {
        return server ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?");
    }
};

Dialect dialectOf(const Database *database)
{
    return {database->isServer()};
}

struct TableColumns
{
    QStringList names;
    QStringList primaryKey; // in key order
};

// The columns of `table`. On a server what the connection keeps (the
// catalog costs a round trip), unless `afresh`.
TableColumns tableColumns(Database *database, const QString &table, bool afresh = false)
{
    TableColumns result;
    if (database->isServer()) {
        ServerCatalog &catalog = database->serverCatalog();
        const ServerCatalog::Table *known = afresh ? catalog.readTable(database->connection(), table)
                                                   : catalog.table(database->connection(), table);
        if (known) {
            result.names = known->columns.values();
            result.primaryKey = known->primaryKey;
        }
    } else {
        // Each column's name and its place in the primary key (0: none).
        QSqlQuery query(database->connection());
        if (!query.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?)")))
            throw DatabaseError(query);
        query.addBindValue(table);
        if (!query.exec())
            throw DatabaseError(query);
        QMap<int, QString> keyParts;
        while (query.next()) {
            const QString name = query.value(0).toString();
            result.names << name;
            if (const int keyPosition = query.value(1).toInt(); keyPosition > 0)
                keyParts.insert(keyPosition, name);
        }
        result.primaryKey = keyParts.values();
    }
    if (result.names.isEmpty())
        throw DatabaseError(QStringLiteral("A tabela %1 não existe no banco de dados.").arg(table));
    return result;
}

// SQLite renames a column repeated inside a parenthesised join ("MINISTERIO:1");
// the name is the column's own, and a repeat is told apart below by its table.
QString columnName(const QString &reported)
{
    static const QRegularExpression renamed(QStringLiteral(":[0-9]+$"));
    return QString(reported).remove(renamed);
}

// Where each result column comes from, as SQLite resolved the statement
// (through subqueries and aliases): its table and its column there, empty
// for a computed value.
struct ColumnOrigin
{
    QString table;
    QString column;
};

QVector<ColumnOrigin> originsOf(const QSqlQuery &query, int count)
{
    QVector<ColumnOrigin> origins(count);
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return origins;
    sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    for (int i = 0; statement && i < count; ++i) {
        origins[i].table = QString::fromUtf8(sqlite3_column_table_name(statement, i));
        origins[i].column = QString::fromUtf8(sqlite3_column_origin_name(statement, i));
    }
    return origins;
}

// A server tells each result column's table and column by number (libpq's
// PQftable/PQftablecol): taken while the result is at hand, named once the
// rows are read, as the connection takes no other statement before.
struct ServerOrigins
{
    QVector<QPair<uint, int>> numbers; // table oid (0: computed), column number

    static ServerOrigins of(const QSqlQuery &query, int count)
    {
        ServerOrigins result;
        const QVariant handle = query.result()->handle();
        if (!handle.isValid()
            || (qstrcmp(handle.typeName(), "pg_result*") != 0
                && qstrcmp(handle.typeName(), "PGresult*") != 0))
            return result;
        const PGresult *rows = *static_cast<PGresult *const *>(handle.constData());
        for (int i = 0; rows && i < count; ++i)
            result.numbers << qMakePair(uint(PQftable(rows, i)), PQftablecol(rows, i));
        return result;
    }

    QVector<ColumnOrigin> named(Database *database, int count) const
    {
        QVector<ColumnOrigin> origins(count);
        const QVector<QPair<QString, QString>> names =
            database->serverCatalog().origins(database->connection(), numbers);
        for (int i = 0; i < count && i < names.size(); ++i)
            origins[i] = {names[i].first, names[i].second};
        return origins;
    }
};

// Whether a statement only reads: open() must not run an INSERT or DELETE
// and only then find out that it returns no rows.
bool isQuery(const QString &sql)
{
    static const QRegularExpression reading(QStringLiteral(R"(^[\s(]*(SELECT|WITH|VALUES)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return reading.match(sql).hasMatch();
}

// What a statement run to its end (see readToTheEnd) gave.
struct Ran
{
    QList<QVariantList> rows;
    int changed = 0; // rows written
    QVariant insertedRowId; // the file's rowid of a row inserted; NULL on a server
};

Ran run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    execPositional(query, sql, values);
    Ran ran;
    ran.rows = readToTheEnd(query);
    ran.changed = query.numRowsAffected();
    // A server's driver would ask the server for it (SELECT lastval(),
    // which fails inside a transaction that used no sequence, and so
    // aborts it).
    if (query.driver()->dbmsType() == QSqlDriver::SQLite)
        ran.insertedRowId = query.lastInsertId();
    return ran;
}

// Values as stored: NULL only equals NULL, and "5" (text) is not 5.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.metaType() == b.metaType() && a == b;
}

[[noreturn]] void throwRowChanged(const QString &table)
{
    throw DatabaseError(
        QStringLiteral("%1: nenhum registro com a chave e os valores lidos (0 registros alterados).")
            .arg(table),
        QStringLiteral("O registro foi alterado ou excluído por outro usuário. Atualize e tente novamente."));
}

} // namespace

Dataset::Dataset(Database *database, QObject *parent)
    : QObject(parent)
    , m_database(database)
{ }

Dataset::~Dataset() = default;

// --- statement ---------------------------------------------------------------

void Dataset::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_tableName.clear();
}

void Dataset::setTableName(const QString &table)
{
    close();
    m_tableName = table;
    m_sql.clear();
}

void Dataset::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    m_updateTable = table;
    m_updateKeys = keyFields;
    if (isActive())
        loadWritableColumns();
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name, value);
}

void Dataset::setParam(const QString &name, Money value)
{
    m_params.insert(name, QVariant::fromValue(value));
}

QString Dataset::effectiveSql() const
{
    if (m_tableName.isEmpty())
        return m_sql;
    const Dialect sql = dialectOf(m_database);
    // Its key read afresh: the statement comes before any result of the
    // table says which table the name is now.
    const TableColumns columns = tableColumns(m_database, m_tableName, true);
    QStringList order;
    for (const QString &key : columns.primaryKey)
        order << sql.name(key);
    if (order.isEmpty())
        order << sql.rowId();
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(sql.name(m_tableName), order.join(u", "));
}

// --- running -----------------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        return;
    const QSqlDatabase db = m_database->connection();
    const QString sql = effectiveSql();
    if (!isQuery(sql))
        throw DatabaseError(QStringLiteral("%1: o comando não devolve registros.").arg(objectName()));
    const NamedStatement statement = NamedStatement::parse(sql);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    statement.exec(query, m_params);

    const QSqlRecord record = query.record();
    const bool server = m_database->isServer();
    const ServerOrigins serverOrigins = server ? ServerOrigins::of(query, record.count()) : ServerOrigins();
    QVector<ColumnOrigin> origins =
        server ? QVector<ColumnOrigin>(record.count()) : originsOf(query, record.count());
    const QVector<Row> rows = readToTheEnd(query);
    query.finish();
    if (server)
        origins = serverOrigins.named(m_database, record.count());

    QStringList columns;
    QStringList tables;
    for (int i = 0; i < record.count(); ++i) {
        columns << (origins[i].column.isEmpty() ? columnName(record.fieldName(i)) : origins[i].column);
        tables << origins[i].table;
    }
    QStringList reported;
    for (int i = 0; i < record.count(); ++i)
        reported << columnName(record.fieldName(i));
    if (server) {
        // The server folds the schema's unquoted names (TBL_MEMBROS.NOME) to
        // lower case: they are shown as the schema wrote them.
        for (QStringList *list : {&columns, &tables, &reported})
            for (QString &name : *list)
                if (name == name.toLower())
                    name = name.toUpper();
    }
    // A column name that the result holds twice is told apart by its table.
    QStringList names;
    for (int i = 0; i < columns.size(); ++i) {
        const QString &name = reported[i];
        const bool repeated = columns.count(columns[i]) > 1;
        names << (repeated && !tables[i].isEmpty() && name == columns[i] ? tables[i] + u'.' + name : name);
    }

    // Nothing is kept until all of it is known: a failure leaves the
    // dataset closed.
    const WritableColumns writable = writableColumns(tables, columns);
    m_fieldNames = names;
    m_fieldColumns = columns;
    m_fieldTables = tables;
    m_rows = rows;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    applyWritable(writable);
    setState(State::Browse);
    emit rowChanged();
}

void Dataset::loadWritableColumns()
{
    applyWritable(writableColumns(m_fieldTables, m_fieldColumns));
}

void Dataset::applyWritable(const WritableColumns &writable)
{
    m_baseTable = writable.table;
    m_baseFields = writable.fields;
    m_keyFields = writable.keys;
}

// The base table is the one named by setUpdateTable()/setTableName(), else
// the table of the result's first column that comes straight from a table.
// A result that leaves out part of that table's declared key (a grouping,
// a list of distinct values) is no table's rows and cannot be changed,
// unless the table was named; a table without a declared key is matched on
// every column.
Dataset::WritableColumns Dataset::writableColumns(const QStringList &tables, const QStringList &columns) const
{
    WritableColumns result;
    const bool named = !m_updateTable.isEmpty() || !m_tableName.isEmpty();
    result.table = !m_updateTable.isEmpty() ? m_updateTable : m_tableName;
    for (int i = 0; result.table.isEmpty() && i < tables.size(); ++i)
        result.table = tables[i];
    if (result.table.isEmpty())
        return result;
    const TableColumns table = tableColumns(m_database, result.table);
    const auto baseField = [&](const QString &column) {
        for (int i = 0; i < columns.size(); ++i)
            if (tables[i].compare(result.table, Qt::CaseInsensitive) == 0
                && columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const QString &column : table.names)
        if (const int field = baseField(column); field >= 0)
            result.fields << field;

    const QStringList keys = m_updateKeys.isEmpty() ? table.primaryKey : m_updateKeys;
    for (const QString &key : keys) {
        const int field = baseField(key);
        if (field < 0) {
            if (!named)
                return {};
            // Without the whole key in the result, rows are matched on
            // every column instead.
            result.keys.clear();
            return result;
        }
        result.keys << field;
    }
    return result;
}

QString Dataset::columnOf(int field) const
{
    return dialectOf(m_database).name(m_fieldColumns[field]);
}

void Dataset::close()
{
    if (m_state == State::Inactive)
        return;
    m_rows.clear();
    m_fieldNames.clear();
    m_fieldColumns.clear();
    m_fieldTables.clear();
    m_baseFields.clear();
    m_keyFields.clear();
    m_baseTable.clear();
    m_original.clear();
    m_rowChangedByOther = false;
    m_current = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    emit rowChanged();
}

int Dataset::execSQL()
{
    const NamedStatement statement = NamedStatement::parse(m_sql);
    return run(m_database->connection(), statement.positionalSql, statement.valuesFrom(m_params)).changed;
}

QVariant Dataset::execReturning()
{
    const NamedStatement statement = NamedStatement::parse(m_sql);
    const Ran ran = run(m_database->connection(), statement.positionalSql, statement.valuesFrom(m_params));
    return ran.rows.isEmpty() || ran.rows.first().isEmpty() ? QVariant() : ran.rows.first().first();
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::requireActive() const
{
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("O conjunto de dados %1 está fechado.").arg(objectName()));
}

// --- navigation --------------------------------------------------------------

void Dataset::checkBrowseMode()
{
    requireActive();
    // A new row left blank goes without a word: moving away drops it.
    if (m_state == State::Edit || m_state == State::Insert)
        static_cast<void>(post());
}

void Dataset::go(int row, bool bof, bool eof)
{
    const bool moved = row != m_current;
    m_current = row;
    m_bof = bof;
    m_eof = eof;
    if (moved)
        emit rowChanged();
}

void Dataset::first()
{
    checkBrowseMode();
    go(m_rows.isEmpty() ? -1 : 0, true, m_rows.isEmpty());
}

void Dataset::last()
{
    checkBrowseMode();
    go(int(m_rows.size()) - 1, m_rows.isEmpty(), true);
}

void Dataset::next()
{
    checkBrowseMode();
    if (m_current + 1 >= m_rows.size())
        m_eof = true;
    else
        go(m_current + 1, false, false);
}

void Dataset::prior()
{
    checkBrowseMode();
    if (m_current <= 0)
        m_bof = true;
    else
        go(m_current - 1, false, false);
}

void Dataset::moveTo(int row)
{
    checkBrowseMode();
    if (m_rows.isEmpty())
        return;
    go(qBound(0, row, int(m_rows.size()) - 1), false, false);
}

bool Dataset::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    checkBrowseMode();
    const int column = requireField(field);
    const QVariant wanted = toSqlValue(value);
    const bool asText = wanted.metaType().id() == QMetaType::QString;
    const Qt::CaseSensitivity cs =
        options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < m_rows.size(); ++row) {
        const QVariant &stored = m_rows[row][column];
        bool found = false;
        if (!stored.isValid() || !wanted.isValid() || !asText) {
            found = sameValue(stored, wanted);
        } else {
            const QString text = stored.toString();
            const QString key = wanted.toString();
            found = options.testFlag(PartialKey) ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
        }
        if (found) {
            go(row, false, false);
            return true;
        }
    }
    return false;
}

// --- fields ------------------------------------------------------------------

int Dataset::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Dataset::requireField(const QString &field) const
{
    requireActive();
    const int index = fieldIndex(field);
    if (index < 0)
        throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), field));
    return index;
}

bool Dataset::isFieldWritable(const QString &field) const
{
    return m_baseFields.contains(fieldIndex(field));
}

QVariant Dataset::value(const QString &field) const
{
    return value(requireField(field));
}

QVariant Dataset::value(int column) const
{
    requireActive();
    if (column < 0 || column >= m_fieldNames.size())
        throw DatabaseError(QStringLiteral("%1: campo número %2 não existe.").arg(objectName()).arg(column));
    return m_current < 0 ? QVariant() : m_rows[m_current][column];
}

QVariant Dataset::valueAt(int row, const QString &field) const
{
    const int column = requireField(field);
    if (row < 0 || row >= m_rows.size())
        throw DatabaseError(QStringLiteral("%1: registro %2 não existe.").arg(objectName()).arg(row));
    return m_rows[row][column];
}

QString Dataset::asString(const QString &field) const
{
    const QVariant v = value(field);
    return v.isValid() ? v.toString() : QString();
}

qint64 Dataset::asInteger(const QString &field) const
{
    return value(field).toLongLong();
}

Money Dataset::asMoney(const QString &field) const
{
    return Money::fromRaw(value(field).toLongLong());
}

QDate Dataset::asDate(const QString &field) const
{
    return DateText::dateFromIso(asString(field));
}

QDateTime Dataset::asDateTime(const QString &field) const
{
    return DateText::dateTimeFromIso(asString(field));
}

bool Dataset::asBoolean(const QString &field) const
{
    return value(field).toLongLong() != 0;
}

// --- editing -----------------------------------------------------------------

void Dataset::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_baseTable.isEmpty())
        throw DatabaseError(QStringLiteral("%1 não pode ser alterado.").arg(objectName()));
    if (m_rows.isEmpty()) {
        // Editing an empty result means typing its first row.
        append();
        return;
    }
    m_original = m_rows[m_current];
    setState(State::Edit);
}

void Dataset::insert()
{
    checkBrowseMode();
    startInsert(m_current < 0 ? 0 : m_current);
}

void Dataset::append()
{
    checkBrowseMode();
    startInsert(int(m_rows.size()));
}

void Dataset::startInsert(int at)
{
    if (m_baseTable.isEmpty())
        throw DatabaseError(QStringLiteral("%1 não pode ser alterado.").arg(objectName()));
    m_rowBeforeInsert = m_current;
    m_original = Row(m_fieldNames.size());
    m_rows.insert(at, m_original);
    m_current = at;
    m_bof = m_eof = false;
    setState(State::Insert);
    emit rowChanged();
}

void Dataset::setField(const QString &field, const QVariant &value)
{
    const int column = requireField(field);
    if (!m_baseFields.contains(column))
        throw DatabaseError(
            QStringLiteral("%1: o campo '%2' não pode ser alterado.").arg(objectName(), field));
    if (m_state == State::Browse)
        edit();
    const QVariant stored = toSqlValue(value);
    QVariant &slot = m_rows[m_current][column];
    if (sameValue(slot, stored))
        return;
    slot = stored;
    emit dataChanged(m_fieldNames[column]);
}

void Dataset::setField(const QString &field, Money value)
{
    setField(field, QVariant::fromValue(value));
}

bool Dataset::rowsDiffer(const Row &a, const Row &b) const
{
    for (int i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return true;
    return false;
}

bool Dataset::isModified() const
{
    if (m_state != State::Edit && m_state != State::Insert)
        return false;
    return rowsDiffer(m_rows[m_current], m_original);
}

bool Dataset::post()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    if (!isModified()) {
        if (m_state == State::Insert) {
            cancel();
            return false;
        }
        setState(State::Browse);
        return true;
    }
    if (m_beforePost)
        m_beforePost(*this);
    try {
        if (m_state == State::Insert)
            postInsert();
        else
            postEdit();
    } catch (const DatabaseError &) {
        forgetCatalog();
        throw;
    }
    m_original.clear();
    setState(State::Browse);
    return true;
}

void Dataset::postInsert()
{
    const QSqlDatabase db = m_database->connection();
    Row &row = m_rows[m_current];
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (int field : std::as_const(m_baseFields)) {
        if (!row[field].isValid())
            continue;
        columns << columnOf(field);
        marks << QStringLiteral("?");
        values << row[field];
    }
    QStringList selected;
    for (int field : std::as_const(m_baseFields))
        selected << columnOf(field);
    const Dialect sql = dialectOf(m_database);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(sql.name(m_baseTable), columns.join(u", "), marks.join(u", "));
    // Read the stored row back: the auto-number key and any column default
    // the database filled in (a server gives them with the insert, a file
    // by the new row's rowid).
    const Ran stored = sql.server
        ? run(db, insert + QStringLiteral(" RETURNING ") + selected.join(u", "), values)
        : run(db,
              QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                  .arg(selected.join(u", "), sql.name(m_baseTable)),
              {run(db, insert, values).insertedRowId});
    if (!stored.rows.isEmpty()) {
        for (int i = 0; i < m_baseFields.size(); ++i)
            row[m_baseFields[i]] = stored.rows.first().value(i);
        emit dataChanged(QString());
    }
}

// The row as it was read: its key, and the values it had in `fields`
// (those the update changes, every column for a delete), so that a row
// another user changed or deleted since is not found.
QString Dataset::whereCurrentRow(const QVector<int> &fields, QVariantList &values) const
{
    QVector<int> match = m_keyFields.isEmpty() ? m_baseFields : m_keyFields;
    for (int field : fields)
        if (!match.contains(field))
            match << field;
    const Row &original = m_state == State::Edit ? m_original : m_rows[m_current];
    QStringList conditions;
    for (int field : std::as_const(match)) {
        conditions << columnOf(field) + dialectOf(m_database).sameAs();
        values << original[field];
    }
    QString matching = conditions.join(u" AND ");
    if (!m_keyFields.isEmpty())
        return matching;
    // Without a key, identical rows (a member queued twice) cannot be told
    // apart: touch only one of them, as only one leaves the rows held here.
    const Dialect sql = dialectOf(m_database);
    return QStringLiteral("%1 = (SELECT %1 FROM %2 WHERE %3 LIMIT 1)")
        .arg(sql.rowId(), sql.name(m_baseTable), matching);
}

void Dataset::postEdit()
{
    const Row &row = m_rows[m_current];
    QStringList assignments;
    QVariantList values;
    QVector<int> changed;
    for (int field : std::as_const(m_baseFields)) {
        if (sameValue(row[field], m_original[field]))
            continue;
        assignments << columnOf(field) + QStringLiteral(" = ?");
        values << row[field];
        changed << field;
    }
    const QString where = whereCurrentRow(changed, values);
    const int updated = run(m_database->connection(),
                            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(dialectOf(m_database).name(m_baseTable), assignments.join(u", "), where),
                            values)
                            .changed;
    m_rowChangedByOther = updated == 0;
    if (m_rowChangedByOther)
        throwRowChanged(m_baseTable);
}

void Dataset::forgetCatalog()
{
    // A write refused for a column renamed or dropped meanwhile (the
    // connection keeps what the server's catalog said) goes right once the
    // rows are read again.
    m_database->serverCatalog().forget();
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        m_rows.remove(m_current);
        m_original.clear();
        m_current = m_rows.isEmpty() ? -1 : qBound(0, m_rowBeforeInsert, int(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.isEmpty();
        setState(State::Browse);
        emit rowChanged();
    } else if (m_state == State::Edit) {
        m_rows[m_current] = m_original;
        m_original.clear();
        setState(State::Browse);
        if (std::exchange(m_rowChangedByOther, false))
            readAgain();
        else
            emit dataChanged(QString());
    }
}

// Reads the statement again and comes back to the row with the same key
// (to the same row number when the table has no key, or the row is gone).
void Dataset::readAgain()
{
    const int row = m_current;
    QVariantList key;
    for (int field : std::as_const(m_keyFields))
        key << m_rows[row][field];
    close();
    open();
    for (int i = 0; !key.isEmpty() && i < m_rows.size(); ++i) {
        bool same = true;
        for (int k = 0; same && k < m_keyFields.size(); ++k)
            same = sameValue(m_rows[i][m_keyFields[k]], key[k]);
        if (same) {
            go(i, false, false);
            return;
        }
    }
    if (!m_rows.isEmpty())
        go(qBound(0, row, int(m_rows.size()) - 1), false, false);
}

void Dataset::remove()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_current < 0)
        throw DatabaseError(QStringLiteral("%1: não há registro para excluir.").arg(objectName()));
    if (m_baseTable.isEmpty())
        throw DatabaseError(QStringLiteral("%1 não pode ser alterado.").arg(objectName()));

    QVariantList values;
    const QString where = whereCurrentRow(m_baseFields, values);
    int erased = 0;
    try {
        erased =
            run(m_database->connection(),
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(dialectOf(m_database).name(m_baseTable), where),
                values)
                .changed;
    } catch (const DatabaseError &) {
        forgetCatalog();
        throw;
    }
    if (erased == 0)
        throwRowChanged(m_baseTable);
    m_rows.remove(m_current);
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.isEmpty();
    emit rowChanged();
}
