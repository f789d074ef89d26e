#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// Named parameters (":WUSER") are rewritten to positional ones before a
// statement reaches SQLite, and every name must have a value given with
// exactly its spelling: SQLite itself would bind a missing or wrongly-cased
// name as NULL without a word, and a search would quietly find nothing.
struct NamedStatement
{
    QString positionalSql; // the text with each :NAME replaced by ?
    QStringList parameterNames; // in order of appearance, repeats included

    // Names inside quoted text, quoted identifiers and comments are not
    // parameters ('10:30' stays text).
    static NamedStatement parse(const QString &sql);

    // Binds the values in statement order; throws DatabaseError naming the
    // first parameter without a value.
    void bind(QSqlQuery &query, const QHash<QString, QVariant> &values) const;
};

// A value as the church database stores it: Money as INTEGER
// ten-thousandths, QDate/QDateTime as ISO text, bool and every integer type
// as qlonglong, NULL of any type as an invalid QVariant.
QVariant toSqlValue(const QVariant &value);
