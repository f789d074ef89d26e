#include "uDM.h"

#include "FilaDeCrachas.h"
#include "VesmarFiles.h"

TDM *DM = nullptr;

TDM::TDM(QObject *parent)
    : QObject(parent)
    , Query_Crachas(new Dataset(&Conexao, this))
{
    Query_Crachas->setObjectName(QStringLiteral("Query_Crachas"));
    Query_Crachas->setSql(FilaDeCrachas::statementQ());
    DataModuleCreate();
}

TDM::~TDM()
{
    Query_Crachas->blockSignals(true);
    Query_Crachas->close();
    Conexao.close();
}

TDM::ConnectionNotice TDM::connectionNotice() const
{
    if (Conexao.needsUpgrade())
        return {m_connectionError, {}};
    return {
        Conexao.isServer()
            ? QStringLiteral("Erro de Conexão com o Banco de Dados, verifique se o servidor está correto.")
            : QStringLiteral("Erro de Conexão com o Banco de Dados, verifique se o caminho está correto."),
        m_connectionError};
}

void TDM::DataModuleCreate()
{
    // Read-only never upgrades: an older file is refused with a message that
    // asks to open Vesmar once, a newer one like any foreign file. On a
    // server the session's transactions are read-only.
    if (!VesmarFiles::ChurchDatabaseLocation::fromSettings().open(Conexao, Database::Access::ReadOnly))
        m_connectionError = Conexao.lastError();
}
