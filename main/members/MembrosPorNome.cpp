#include "MembrosPorNome.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>

void MembrosPorNome::carrega(Database &database)
{
    const qint64 antes = atual();
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    // The index on NOME_BUSCA gives the order; the Portuguese comparison is
    // left only between names that fold alike (JOSE, José, JOSÉ).
    if (!query.exec(QStringLiteral("SELECT ID FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID")))
        throw DatabaseError(query.lastError().text());
    QList<qint64> codigos;
    while (query.next())
        codigos.append(query.value(0).toLongLong());
    m_codigos = std::move(codigos);
    if (!localiza(antes))
        vaiPara(m_posicao);
}

void MembrosPorNome::vaiPara(int posicao)
{
    m_posicao = std::clamp(posicao, 0, std::max(0, quantidade() - 1));
}

bool MembrosPorNome::localiza(qint64 codigo)
{
    const qsizetype onde = m_codigos.indexOf(codigo);
    if (onde < 0)
        return false;
    m_posicao = int(onde);
    return true;
}
