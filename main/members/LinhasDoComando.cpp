/*
 * Feeds a report from one statement, run forward only in first() and read one row per call, with
 * fields found through a column map rebuilt on each run.
 */
#include "LinhasDoComando.h"

#include "Database.h"
#include "DatabaseError.h"
#include "SqlParameters.h"

#include <QSqlError>
#include <QSqlRecord>

LinhasDoComando::LinhasDoComando(Database &database, ComandoSql comando)
    : m_database(database)
    , m_comando(std::move(comando))
{ }

bool LinhasDoComando::first()
{
    m_query.emplace(m_database.connection());
    m_query->setForwardOnly(true);
    NamedStatement::parse(m_comando.sql).exec(*m_query, m_comando.parametros);
    m_colunas.clear();
    const QSqlRecord registro = m_query->record();
    // Walking from the last column to the first lets an earlier column overwrite a later one of
    // the same name, so the first one wins.
    for (int i = registro.count() - 1; i >= 0; --i)
        m_colunas.insert(registro.fieldName(i).toUpper(), i);
    return avanca(*m_query);
}

bool LinhasDoComando::next()
{
    return m_query && avanca(*m_query);
}

bool LinhasDoComando::avanca(QSqlQuery &query)
{
    if (query.next())
        return true;
    if (query.lastError().isValid())
        throw DatabaseError(query.lastError());
    // Released at the end, so a further next() returns false without touching the database.
    m_query.reset();
    return false;
}

QVariant LinhasDoComando::value(const QString &field) const
{
    const int coluna = m_colunas.value(field.toUpper(), -1);
    if (!m_query || coluna < 0 || m_query->isNull(coluna))
        return {};
    return toSqlValue(m_query->value(coluna));
}
