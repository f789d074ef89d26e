#pragma once

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class Database;

// A statement's result held in memory with a current row, editable in place.
//
// The windows work the way they always did with the data module's queries:
// set the SQL text (named parameters such as :WUSER), set the parameters,
// open, walk the rows, read fields by name; or edit the current row and post
// it. Posts and deletes become parameterised INSERT/UPDATE/DELETE statements
// on the statement's base table (the table of the result's first column
// that SQLite traces to a table, through aliases and subqueries, or the one
// given to setUpdateTable()/setTableName()), identified by its key.
//
// Several users share the file: an update finds the row by its key and the
// values its changed columns had when read, a delete by its key and every
// value read. A row another user changed or deleted meanwhile is not found,
// and the post or delete throws DatabaseError ("O registro foi alterado ou
// excluído por outro usuário. Atualize e tente novamente.") instead of
// overwriting the other user's work.
//
// Rules the data-aware windows rely on:
//   - setField() on a browsed row starts editing it (state Edit);
//   - moving to another row (first/next/prior/last/moveTo/locate) first posts
//     a pending row; a row without changes is dropped instead of written;
//   - a post the database refuses throws DatabaseError and leaves the row
//     pending, with its typed values, so the user can correct it or cancel;
//   - a cancel after a post refused because another user changed or
//     deleted the row reads the rows again, so the user sees that user's
//     values (or the row gone) and can start over from them;
//   - after an insert the auto-number key the database assigned is read back.
//
// Every value reaches SQL as a bound parameter. A statement naming a
// parameter that was not given (with exactly that spelling, case included)
// is refused before it runs: SQLite would silently take NULL for it.
//
// Values are stored the way the church database keeps them: Money as its
// INTEGER ten-thousandths, QDate/QDateTime as ISO text, bool as 0/1. Field
// lookups by name ignore case; a column that a join repeats is named
// "TABLE.COLUMN" (TBL_MEMBROS.TRATAMENTO and TBL_TRATAMENTOS.TRATAMENTO).
// Only columns of the base table can be changed. Failures throw
// DatabaseError.
class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit Dataset(Database *database, QObject *parent = nullptr);
    ~Dataset() override;

    // --- statement -------------------------------------------------------
    // Replacing the statement closes the dataset (a pending edit is dropped).
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    // Table flavour: the whole table in key order (rowid order when it has
    // no key), editable.
    void setTableName(const QString &table);
    QString tableName() const { return m_tableName; }
    // The table that posts write to and the columns that identify a row.
    // Without keys, the table's primary key is used; a table without one is
    // matched on every column's value as it was read, and of identical rows
    // only one is changed.
    void setUpdateTable(const QString &table, const QStringList &keyFields = {});

    // Parameter values stay set until replaced, also across statements.
    void setParam(const QString &name, const QVariant &value);
    void setParam(const QString &name, Money value);
    QVariant param(const QString &name) const { return m_params.value(name); }

    // --- running ---------------------------------------------------------
    // Runs a SELECT (or WITH/VALUES) and holds its rows; any other statement
    // is refused before it runs. Opening an open dataset does nothing; a
    // failed open leaves it closed.
    void open();
    void close();
    // Runs a write; gives the number of rows changed. Like every write of
    // a dataset (post, remove, execReturning), it returns only once the
    // statement has run to its end, rows it returns included: outside a
    // transaction the write is then committed, and a commit the database
    // refuses throws.
    int execSQL();
    // Runs a write with a RETURNING clause (INSERT ... RETURNING ID, which
    // the file and the server both know) and gives the first column of the
    // first row it returned: the auto-number the database gave a new row,
    // read with the write itself. NULL when it returned no row.
    QVariant execReturning();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // --- rows ------------------------------------------------------------
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Index of the current row (0-based); -1 when there is none.
    int recNo() const { return m_current; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    [[nodiscard]] bool locate(const QString &field, const QVariant &value, LocateOptions options = {});

    // --- fields of the current row ---------------------------------------
    QStringList fieldNames() const { return m_fieldNames; }
    int fieldCount() const { return int(m_fieldNames.size()); }
    int fieldIndex(const QString &field) const; // -1 when absent
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
    bool isFieldWritable(const QString &field) const;

    // Raw value: qlonglong, QString, double, QByteArray or an invalid
    // QVariant for NULL; NULL too when there is no current row (an empty
    // result). Throws when the dataset is closed or has no such field.
    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    QVariant valueAt(int row, const QString &field) const; // any row, current unchanged
    bool isNull(const QString &field) const { return !value(field).isValid(); }
    QString asString(const QString &field) const; // NULL gives ""
    qint64 asInteger(const QString &field) const; // NULL gives 0
    Money asMoney(const QString &field) const; // NULL gives 0
    QDate asDate(const QString &field) const; // NULL gives an invalid date
    QDateTime asDateTime(const QString &field) const;
    bool asBoolean(const QString &field) const; // non-zero integer

    // --- editing ---------------------------------------------------------
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void setField(const QString &field, const QVariant &value);
    void setField(const QString &field, Money value);
    // Writes the pending row. Gives false when that row was a new one left
    // blank, dropped instead of stored (nothing was written); true otherwise:
    // the row shown is the one the database holds.
    [[nodiscard]] bool post();
    // Runs at the start of every post() that has something to write (the
    // navigator's, a move away from a pending row, the window's own): it
    // may throw (DatabaseError, or std::runtime_error with a Portuguese
    // text) to refuse, and the row stays pending. An empty function
    // removes the check.
    void setBeforePost(std::function<void(Dataset &)> check) { m_beforePost = std::move(check); }
    void cancel();
    void remove();
    bool isModified() const;

signals:
    // Inactive/Browse/Edit/Insert changed (open, close, edit, insert, post,
    // cancel).
    void stateChanged(Dataset::State state);
    // The current row is another one, or the rows were replaced (open,
    // close, insert, remove): every bound control reads its field again.
    void rowChanged();
    // A value of the current row changed without moving: `field` is the
    // name as fieldNames() spells it, or empty when any field may have
    // changed (cancel, key read back after an insert).
    void dataChanged(const QString &field);

private:
    using Row = QVector<QVariant>;

    int requireField(const QString &field) const;
    void requireActive() const;
    void checkBrowseMode();
    void setState(State state);
    struct WritableColumns
    {
        QString table;
        QVector<int> fields;
        QVector<int> keys;
    };
    WritableColumns writableColumns(const QStringList &tables, const QStringList &columns) const;
    void applyWritable(const WritableColumns &writable);
    void loadWritableColumns();
    QString effectiveSql() const;
    void go(int row, bool bof, bool eof);
    void readAgain();
    void startInsert(int at);
    void postInsert();
    void postEdit();
    void forgetCatalog();
    QString whereCurrentRow(const QVector<int> &fields, QVariantList &values) const;
    bool rowsDiffer(const Row &a, const Row &b) const;
    QString columnOf(int field) const;

    Database *m_database;
    QString m_sql;
    QString m_tableName;
    QString m_updateTable;
    QStringList m_updateKeys;
    QHash<QString, QVariant> m_params;

    State m_state = State::Inactive;
    QStringList m_fieldNames;
    QVector<Row> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;

    // Editing: the row as it was before edit() (Edit), the place a new row
    // was put and the row that was current before it (Insert).
    Row m_original;
    int m_rowBeforeInsert = -1;

    // Filled on open: per field, its table and its column name there
    // (fields repeated in a join are named "TABLE.COLUMN", as in Jet).
    QStringList m_fieldTables;
    QStringList m_fieldColumns;
    // Filled on open when the base table is known.
    QString m_baseTable;
    QVector<int> m_baseFields; // fields that are columns of the base table
    QVector<int> m_keyFields; // empty: match on every base field

    std::function<void(Dataset &)> m_beforePost;
    // The last post found the row changed or deleted by another user.
    bool m_rowChangedByOther = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)
