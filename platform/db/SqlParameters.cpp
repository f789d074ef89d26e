/*
 * Rewrites statements written with :NAME parameters into ? ones and runs them: bound to a prepared
 * statement on SQLite, or written into the text as quoted literals on PostgreSQL. It also converts
 * values read or written into the types the database stores. parse and execPositional both rely on
 * skipNonCode, so they skip the same quoted text, bracketed names and comments.
 * NamedStatement::exec feeds valuesFrom, which throws on a missing name, into execPositional.
 */
#include "SqlParameters.h"

#include "Database.h"
#include "DateText.h"
#include "Money.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Index just past the quoted run that starts at `from` (quote doubled inside
// means a literal quote); the end of the text when it is not closed.
qsizetype skipQuoted(const QString &sql, qsizetype from, QChar quote)
{
    // Starts after the opening quote. For 'it''s' the doubled quote at index 3 is stepped over,
    // and the quote at index 6 ends the run at 7.
    for (qsizetype i = from + 1; i < sql.size(); ++i) {
        if (sql[i] != quote)
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

// Index just past the quoted text, identifier or comment that starts at
// `i`; `i` itself when none starts there.
qsizetype skipNonCode(const QString &sql, qsizetype i)
{
    const QChar c = sql[i];
    qsizetype end = i;
    if (c == u'\'' || c == u'"' || c == u'`') {
        end = skipQuoted(sql, i, c);
    } else if (c == u'[') {
        // A bracketed name ends at its first ']'; there is no escape inside it.
        end = sql.indexOf(u']', i);
        end = end < 0 ? sql.size() : end + 1;
    } else if (c == u'-' && sql.mid(i, 2) == u"--") {
        // A line comment stops before its newline, which is then copied as ordinary code.
        end = sql.indexOf(u'\n', i);
        end = end < 0 ? sql.size() : end;
    } else if (c == u'/' && sql.mid(i, 2) == u"/*") {
        end = sql.indexOf(u"*/", i + 2);
        end = end < 0 ? sql.size() : end + 2;
    }
    return end;
}

} // namespace

NamedStatement NamedStatement::parse(const QString &sql)
{
    NamedStatement result;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype end = skipNonCode(sql, i);
        if (end > i) {
            // quoted text, a quoted name or a comment: kept as it is
        } else if (c == u':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            // The name runs over letters, digits and underscores: in "ID = :WID AND", "WID" is
            // recorded and replaced by a single ?.
            end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            result.parameterNames << sql.mid(i + 1, end - i - 1);
            result.positionalSql += u'?';
            i = end;
            continue;
        } else {
            end = i + 1;
        }
        // Copies either one ordinary character or a whole skipped run unchanged.
        result.positionalSql += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return result;
}

QVariantList NamedStatement::valuesFrom(const QHash<QString, QVariant> &values) const
{
    QVariantList result;
    for (const QString &name : parameterNames) {
        const auto found = values.constFind(name);
        // Before throwing, the message names any given key that differs only in case.
        if (found == values.constEnd()) {
            QString message = QStringLiteral("O parâmetro :%1 não recebeu valor.").arg(name);
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    message += QStringLiteral(" Foi informado :%1, com outra grafia.").arg(it.key());
            throw DatabaseError(message);
        }
        result << toSqlValue(*found);
    }
    return result;
}

void NamedStatement::exec(QSqlQuery &query, const QHash<QString, QVariant> &values) const
{
    execPositional(query, positionalSql, valuesFrom(values));
}

void execPositional(QSqlQuery &query, const QString &positionalSql, const QVariantList &values)
{
    const QSqlDriver *driver = query.driver();
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL) {
        QString sql;
        qsizetype next = 0;
        for (qsizetype i = 0; i < positionalSql.size();) {
            const qsizetype end = skipNonCode(positionalSql, i);
            if (end > i) {
                sql += QStringView(positionalSql).mid(i, end - i);
                i = end;
                continue;
            }
            // Each ? outside non-code takes the next value. A ? beyond the last value is copied as
            // it stands.
            if (positionalSql[i] == u'?' && next < values.size()) {
                const QVariant &value = values[next++];
                // An invalid value still needs a field type; with QString the field is null, and
                // formatValue writes it as NULL.
                QSqlField field(QString(),
                                value.isValid() ? value.metaType() : QMetaType::fromType<QString>());
                field.setValue(value);
                sql += driver->formatValue(field);
            } else {
                sql += positionalSql[i];
            }
            ++i;
        }
        if (!query.exec(sql))
            throw DatabaseError(query);
        return;
    }
    // Every other driver prepares the text and binds the values by position.
    if (!query.prepare(positionalSql))
        throw DatabaseError(query);
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    if (!query.exec())
        throw DatabaseError(query);
}

QList<QVariantList> readToTheEnd(QSqlQuery &query)
{
    QList<QVariantList> rows;
    // The column count is read once, before any row is fetched.
    const int columns = query.record().count();
    while (query.next()) {
        // The row starts as invalid values, so NULL columns stay invalid.
        QVariantList row(columns);
        for (int i = 0; i < columns; ++i)
            if (!query.isNull(i))
                row[i] = toSqlValue(query.value(i));
        rows << row;
    }
    // next() returns false both at the end and on a failure, so the error is checked only after
    // the loop.
    if (query.lastError().isValid())
        throw DatabaseError(query);
    return rows;
}

QVariant toSqlValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::QDate:
        // An invalid date is stored as NULL rather than as empty text.
        return value.toDate().isValid() ? QVariant(DateText::toIso(value.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(DateText::toIso(value.toDateTime())) : QVariant();
    default:
        break;
    }
    // Money is not a built-in type, so it is matched after the switch, and its raw integer is
    // stored.
    if (value.metaType() == QMetaType::fromType<Money>())
        return qlonglong(value.value<Money>().raw());
    return value;
}
