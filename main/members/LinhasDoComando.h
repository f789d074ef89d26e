#pragma once

#include "LinhasPorPagina.h"

#include <RowSource.h>

#include <QHash>
#include <QSqlQuery>

#include <optional>

class Database;

// The rows of one statement for a report, read forward as the report asks
// for them: no copy of the whole list is made before the report reads it.
// The statement runs in first(), after the report has been told that rows
// are being read, so the progress of a big list is counted from before the
// database sorts it, and every later row is read as the report lays it in.
//
// Fields are found by the statement's column names (any case); a name the
// statement gives twice is the first column of that name.
class LinhasDoComando : public report::RowSource
{
public:
    LinhasDoComando(Database &database, ComandoSql comando);

    // Runs the statement (again, when called a second time); throws
    // DatabaseError when the database refuses it and ReportCancelled when
    // the user stops the report first.
    bool first() override;
    // Throws DatabaseError when the database fails while sending the rows.
    bool next() override;
    QVariant value(const QString &field) const override;

private:
    // The next row of `query` (the statement running); at its end the
    // statement is let go.
    bool avanca(QSqlQuery &query);

    Database &m_database;
    ComandoSql m_comando;
    std::optional<QSqlQuery> m_query;
    QHash<QString, int> m_colunas; // upper-case name -> column
};
