/*
 * Builds the e-mail recipient list from consultation results. The dataset overload reads NOME and
 * EMAIL row by row and hands each pair to the single-address overload, which trims both, drops
 * blank addresses and addresses already listed, and appends the rest. The dataset overload returns
 * only the addresses just appended, so the window can add exactly those to its visible list.
 */
#include "ListaDeEmails.h"

#include "Dataset.h"

QString ListaDeEmails::consulta()
{
    return QStringLiteral("SELECT TBL_MEMBROS.ID, TBL_MEMBROS.NOME, TBL_MEMBROS.GRUPO, TBL_MEMBROS.EMAIL "
                          "FROM TBL_MEMBROS WHERE TBL_MEMBROS.GRUPO = :wGrupo "
                          "AND TBL_MEMBROS.EMAIL IS NOT NULL AND trim(TBL_MEMBROS.EMAIL) <> '' "
                          "AND TBL_MEMBROS.ATIVO = 1");
}

QList<MailAddress> ListaDeEmails::acrescenta(const Dataset &membros)
{
    QList<MailAddress> novos;
    for (int linha = 0; linha < membros.recordCount(); ++linha) {
        const MailAddress membro{membros.valueAt(linha, QStringLiteral("NOME")).toString().trimmed(),
                                 membros.valueAt(linha, QStringLiteral("EMAIL")).toString().trimmed()};
        if (acrescenta(membro))
            novos.append(m_destinatarios.last());
    }
    return novos;
}

bool ListaDeEmails::acrescenta(const MailAddress &membro)
{
    const MailAddress limpo{membro.name.trimmed(), membro.address.trimmed()};
    if (limpo.address.isEmpty())
        return false;
    for (const MailAddress &listado : std::as_const(m_destinatarios))
        if (listado.address.compare(limpo.address, Qt::CaseInsensitive) == 0)
            return false;
    m_destinatarios.append(limpo);
    return true;
}
