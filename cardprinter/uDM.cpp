#include "uDM.h"

#include "VesmarFiles.h"

TDM *DM = nullptr;

QString TDM::queueStatement()
{
    return QStringLiteral(
        "SELECT TBL_CRACHAS.*, TBL_TRATAMENTOS.TRATAMENTO, TBL_MEMBROS.FOTO, TBL_MEMBROS.DATA_NASC, "
        "TBL_MEMBROS.SEXO, TBL_MEMBROS.ESTADO_CIVIL, TBL_MINISTERIOS.MINISTERIO, TBL_MEMBROS.RG, "
        "TBL_MEMBROS.CPF, TBL_MEMBROS.NOME_PAI, TBL_MEMBROS.NOME_MAE, TBL_MEMBROS.DATA_BATISMO, "
        "TBL_MEMBROS.DATA_ADMISSAO, TBL_MEMBROS.CAMPO8, TBL_MEMBROS.CAMPO9, TBL_MEMBROS.CAMPO4, "
        "TBL_MEMBROS.CAMPO15, TBL_MEMBROS.PAIS_ORIGEM, TBL_MEMBROS.VALIDADE_CARTEIRA "
        "FROM ((TBL_CRACHAS INNER JOIN TBL_MEMBROS ON TBL_CRACHAS.ID = TBL_MEMBROS.ID) "
        "LEFT JOIN TBL_TRATAMENTOS ON TBL_TRATAMENTOS.ID = TBL_MEMBROS.TRATAMENTO) "
        "LEFT JOIN TBL_MINISTERIOS ON TBL_MEMBROS.MINISTERIO = TBL_MINISTERIOS.ID "
        "ORDER BY TBL_CRACHAS.ORDEM");
}

TDM::TDM(QObject *parent)
    : QObject(parent)
    , Query_Crachas(new Dataset(&Conexao, this))
{
    Query_Crachas->setObjectName(QStringLiteral("Query_Crachas"));
    Query_Crachas->setSql(queueStatement());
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
