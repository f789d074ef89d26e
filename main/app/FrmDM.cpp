/*
 * Builds the main program's data module: one connection, ADOConexao, and a fixed set of named
 * datasets. Each dataset is created as a child of the module, with its SQL or table name set at
 * construction, before any connection exists. DataModuleCreate then opens the church database
 * read-write. On a local file it also merges the members' three-letter search index when that
 * index has grown into too many pieces. The destructor closes every dataset before the connection.
 * churchDatabaseFormat supplies the schema format with upgrade steps read from compiled-in
 * resources, and CalcAnos counts whole years between two dates.
 */
#include "FrmDM.h"

#include "FilaDeCrachas.h"
#include "LoginCheck.h"
#include "VesmarFiles.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

// Global handle to the data module, null until assigned. It owns nothing, so the TDM object must
// outlive every use made through it.
TDM *DM = nullptr;

// Q_INIT_RESOURCE cannot stand inside a namespace; the steps live in this
// static library, which the linker would otherwise leave out.
static void loadSchemaSteps()
{
    // Registers the resource bundle named FrmDM, which holds the .sql steps. Without this call the
    // listings in stepsIn would find no files.
    Q_INIT_RESOURCE(FrmDM);
}

namespace {

// The steps in `folder`: "0002-what-it-does.sql" raises a database to
// version 2.
std::vector<SchemaStep> stepsIn(const QString &folder)
{
    std::vector<SchemaStep> steps;
    const QDir dir(folder);
    // QDir::Files lists regular files only, so the postgresql subfolder of :/migrations is not
    // read as a step. QDir::Name sorts by file name, which puts zero-padded prefixes in version
    // order: 0002 comes before 0010.
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened is skipped with no error. The version is the text before
        // the first hyphen, read as an integer: '0002-what-it-does.sql' gives '0002', hence 2, and
        // a name whose prefix is not a number gives 0.
        if (file.open(QIODevice::ReadOnly))
            steps.push_back({name.section(u'-', 0, 0).toInt(), QString::fromUtf8(file.readAll())});
    }
    return steps;
}

} // namespace

DatabaseFormat churchDatabaseFormat()
{
    // Called on every request; the resources must be registered before the listings below read
    // them.
    loadSchemaSteps();
    // The base format comes from the shared church database description; only the two step lists
    // are added here.
    DatabaseFormat format = VesmarFiles::churchDatabase();
    // File-database steps come from the folder itself and server-only steps from its postgresql
    // subfolder; the format keeps the two lists apart.
    format.steps = stepsIn(QStringLiteral(":/migrations"));
    format.serverSteps = stepsIn(QStringLiteral(":/migrations/postgresql"));
    return format;
}

namespace {

// Names are sorted the Portuguese way (PTBR), as the users always saw them.
const QString EntryColumns =
    QStringLiteral("SELECT TBL_ENTRADA_SAIDA.ID, TBL_ENTRADA_SAIDA.DATA, TBL_ENTRADA_SAIDA.DESCRICAO, "
                   "TBL_ENTRADA_SAIDA.TIPO, TBL_ENTRADA_SAIDA.IDCATEGORIA, TBL_CATEGORIAS.CATEGORIA, "
                   "TBL_ENTRADA_SAIDA.IDIGREJA, TBL_MINISTERIOS.MINISTERIO, TBL_ENTRADA_SAIDA.DEBITO, "
                   "TBL_ENTRADA_SAIDA.CREDITO ");

// These are INNER JOINs, so an entry whose church or category row is missing drops out of every
// query built on these fragments.
const QString EntryJoins = QStringLiteral(
    "FROM (TBL_ENTRADA_SAIDA INNER JOIN TBL_MINISTERIOS ON TBL_ENTRADA_SAIDA.IDIGREJA = TBL_MINISTERIOS.ID) "
    "INNER JOIN TBL_CATEGORIAS ON TBL_ENTRADA_SAIDA.IDCATEGORIA = TBL_CATEGORIAS.ID ");

// Both date bounds are inclusive and the church is a single one, bound through :wdataini,
// :wdatafim and :widigreja. The trailing space lets ORDER BY or a further AND follow directly, as
// in Query_EspecificarCategoria.
const QString EntryPeriod =
    QStringLiteral("TBL_ENTRADA_SAIDA.DATA >= :wdataini AND TBL_ENTRADA_SAIDA.DATA <= :wdatafim "
                   "AND TBL_ENTRADA_SAIDA.IDIGREJA = :widigreja ");

// LEFT JOINs keep members who have no group or church; their NOME_GRUPO and MINISTERIO come back
// null.
const QString MembersWithGroupAndChurch =
    QStringLiteral("FROM (TBL_MEMBROS LEFT JOIN TBL_GRUPOS ON TBL_MEMBROS.GRUPO = TBL_GRUPOS.ID) "
                   "LEFT JOIN TBL_MINISTERIOS ON TBL_MEMBROS.MINISTERIO = TBL_MINISTERIOS.ID ");

} // namespace

// Member columns joined with names from TBL_GRUPOS, TBL_TRATAMENTOS, TBL_MINISTERIOS,
// TBL_PROFISSOES and TBL_GRAU_ESCOLARIDADE by five LEFT JOINs, so a member missing any of them
// still appears. The text stops after the FROM clause with a trailing space, ready for the WHERE
// that Query_SelecionaMembro and ADOQueryParametrizado append.
QString TDM::memberListSelect()
{
    return QStringLiteral(
        "SELECT TBL_MEMBROS.ID, TBL_MEMBROS.NOME, TBL_MEMBROS.ENDERECO, TBL_MEMBROS.NUMERO, "
        "TBL_MEMBROS.BAIRRO, TBL_MEMBROS.CIDADE, TBL_MEMBROS.ESTADO, TBL_MEMBROS.CEP, "
        "TBL_MEMBROS.COMPLEMENTO, TBL_MEMBROS.TELEFONE1, TBL_MEMBROS.TELEFONE2, TBL_MEMBROS.CELULAR, "
        "TBL_MEMBROS.EMAIL, TBL_MEMBROS.DIZIMISTA, TBL_MEMBROS.VALOR, "
        "TBL_GRUPOS.NOME_GRUPO, TBL_TRATAMENTOS.TRATAMENTO, "
        "TBL_MEMBROS.FOTO, TBL_MEMBROS.DATA_NASC, TBL_MEMBROS.OBS, TBL_MEMBROS.SEXO, "
        "TBL_MEMBROS.ESTADO_CIVIL, "
        "TBL_MINISTERIOS.MINISTERIO, TBL_PROFISSOES.PROFISSAO, TBL_GRAU_ESCOLARIDADE.GRAU_ESCOLARIDADE, "
        "TBL_MEMBROS.BATIZADO, TBL_MEMBROS.RG, TBL_MEMBROS.CPF, TBL_MEMBROS.NOME_PAI, TBL_MEMBROS.NOME_MAE, "
        "TBL_MEMBROS.DATA_BATISMO, TBL_MEMBROS.DATA_ADMISSAO, TBL_MEMBROS.VALIDADE_CARTEIRA, "
        "TBL_MEMBROS.PAIS_ORIGEM, TBL_MEMBROS.TELEFONE_PAIS_ORIGEM, TBL_MEMBROS.DATA_CASAMENTO, "
        "TBL_MEMBROS.ATIVO, TBL_MEMBROS.CAMPO1, TBL_MEMBROS.CAMPO2, TBL_MEMBROS.CAMPO3, TBL_MEMBROS.CAMPO4, "
        "TBL_MEMBROS.CAMPO5, TBL_MEMBROS.CAMPO6, TBL_MEMBROS.CAMPO7, TBL_MEMBROS.CAMPO8, TBL_MEMBROS.CAMPO9, "
        "TBL_MEMBROS.CAMPO10, TBL_MEMBROS.CAMPO11, TBL_MEMBROS.CAMPO12, TBL_MEMBROS.CAMPO13, "
        "TBL_MEMBROS.CAMPO14, TBL_MEMBROS.CAMPO15, TBL_MEMBROS.DATA_DESATIVADO "
        "FROM ((((TBL_MEMBROS LEFT JOIN TBL_GRUPOS ON TBL_MEMBROS.GRUPO = TBL_GRUPOS.ID) "
        "LEFT JOIN TBL_TRATAMENTOS ON TBL_MEMBROS.TRATAMENTO = TBL_TRATAMENTOS.ID) "
        "LEFT JOIN TBL_MINISTERIOS ON TBL_MEMBROS.MINISTERIO = TBL_MINISTERIOS.ID) "
        "LEFT JOIN TBL_PROFISSOES ON TBL_MEMBROS.PROFISSAO = TBL_PROFISSOES.ID) "
        "LEFT JOIN TBL_GRAU_ESCOLARIDADE ON TBL_MEMBROS.GRAU_ESCOLARIDADE = TBL_GRAU_ESCOLARIDADE.ID ");
}

// Every dataset is created here, before DataModuleCreate opens the connection, so all of them
// exist even when opening fails. The birthday query takes DATA_NASC as year-month-day text: for
// '1985-07-23', substr(…, 6, 2) gives '07' for the :pMes filter and substr(…, 9, 2) gives '23', so
// birthdays sort by day of month. Query_EntradaSaidaGeral groups by church name and IDIGREJA
// together, so two churches sharing a name still get separate rows. Query_Conta_Tratamentos uses
// an INNER JOIN, so it counts only titles that some member holds.
TDM::TDM(QObject *parent)
    : QObject(parent)
    // The user's row is found by name only (any case); the password is
    // checked against the stored hash in the program, never in SQL.
    , ADOQuery_Acesso(makeQuery("ADOQuery_Acesso", kUsuarioPeloNome))
    , ADOTable_Acesso(makeTable("ADOTable_Acesso", QStringLiteral("TBL_ACESSO")))
    , ADOQuery_Membros(
          makeQuery("ADOQuery_Membros",
                    QStringLiteral("SELECT * FROM TBL_MEMBROS ORDER BY TBL_MEMBROS.NOME COLLATE PTBR")))
    , ADOQueryUltimo(makeQuery("ADOQueryUltimo", QStringLiteral("SELECT MAX(ID) FROM TBL_MEMBROS")))
    , ADOQueryLocaliza(makeQuery(
          "ADOQueryLocaliza",
          QStringLiteral(
              "SELECT TBL_MEMBROS.*, TBL_TRATAMENTOS.TRATAMENTO, TBL_MINISTERIOS.MINISTERIO "
              "FROM (TBL_MEMBROS LEFT JOIN TBL_MINISTERIOS ON TBL_MEMBROS.MINISTERIO = TBL_MINISTERIOS.ID) "
              "LEFT JOIN TBL_TRATAMENTOS ON TBL_MEMBROS.TRATAMENTO = TBL_TRATAMENTOS.ID "
              "ORDER BY TBL_MEMBROS.NOME COLLATE PTBR")))
    , Query_SelecionaMembro(makeQuery("Query_SelecionaMembro",
                                      memberListSelect() + QStringLiteral("WHERE TBL_MEMBROS.ID = :wID")))
    , ADOQueryParametrizado(makeQuery("ADOQueryParametrizado",
                                      memberListSelect()
                                          + QStringLiteral("WHERE TBL_MEMBROS.ATIVO = 1 "
                                                           "ORDER BY TBL_MEMBROS.NOME COLLATE PTBR")))
    , ADOQuery_Aniversarios(makeQuery(
          "ADOQuery_Aniversarios",
          QStringLiteral(
              "SELECT TBL_MEMBROS.*, TBL_GRUPOS.NOME_GRUPO AS NOMEGRUPO, TBL_MINISTERIOS.MINISTERIO ")
              + MembersWithGroupAndChurch
              + QStringLiteral("WHERE CAST(substr(TBL_MEMBROS.DATA_NASC, 6, 2) AS INTEGER) = :pMes "
                               "AND TBL_MEMBROS.ATIVO = 1 AND TBL_MEMBROS.MINISTERIO = :pIgreja "
                               "ORDER BY CAST(substr(TBL_MEMBROS.DATA_NASC, 9, 2) AS INTEGER)")))
    , ADOQueryGrupo(
          makeQuery("ADOQueryGrupo",
                    QStringLiteral("SELECT TBL_MEMBROS.*, TBL_GRUPOS.NOME_GRUPO, TBL_MINISTERIOS.MINISTERIO ")
                        + MembersWithGroupAndChurch
                        + QStringLiteral("WHERE TBL_MEMBROS.MINISTERIO = :wMinisterio "
                                         "AND TBL_MEMBROS.ATIVO = 1 "
                                         "ORDER BY TBL_MEMBROS.NOME COLLATE PTBR")))
    , Query_Conta_Tratamentos(makeQuery(
          "Query_Conta_Tratamentos",
          QStringLiteral(
              "SELECT TBL_TRATAMENTOS.TRATAMENTO, COUNT(TBL_MEMBROS.ID) AS QUANTIDADE "
              "FROM TBL_TRATAMENTOS INNER JOIN TBL_MEMBROS ON TBL_TRATAMENTOS.ID = TBL_MEMBROS.TRATAMENTO "
              "GROUP BY TBL_TRATAMENTOS.TRATAMENTO HAVING TBL_TRATAMENTOS.TRATAMENTO IS NOT NULL "
              "ORDER BY TBL_TRATAMENTOS.TRATAMENTO COLLATE PTBR")))
    , Query_ContaEstadoCivil(makeQuery(
          "Query_ContaEstadoCivil",
          QStringLiteral("SELECT TBL_MEMBROS.ESTADO_CIVIL, COUNT(TBL_MEMBROS.ESTADO_CIVIL) AS QUANTIDADE "
                         "FROM TBL_MEMBROS GROUP BY TBL_MEMBROS.ESTADO_CIVIL "
                         "HAVING TBL_MEMBROS.ESTADO_CIVIL IS NOT NULL "
                         "ORDER BY TBL_MEMBROS.ESTADO_CIVIL COLLATE PTBR")))
    , Query_Grupos(makeQuery("Query_Grupos",
                             QStringLiteral("SELECT * FROM TBL_GRUPOS ORDER BY NOME_GRUPO COLLATE PTBR")))
    , Query_Tratamentos(
          makeQuery("Query_Tratamentos",
                    QStringLiteral("SELECT * FROM TBL_TRATAMENTOS ORDER BY TRATAMENTO COLLATE PTBR")))
    , Query_Profissoes(makeQuery(
          "Query_Profissoes", QStringLiteral("SELECT * FROM TBL_PROFISSOES ORDER BY PROFISSAO COLLATE PTBR")))
    , ADOTable_Ministerios(makeTable("ADOTable_Ministerios", QStringLiteral("TBL_MINISTERIOS")))
    , ADOTableGrauescolaridade(makeTable("ADOTableGrauescolaridade", QStringLiteral("TBL_GRAU_ESCOLARIDADE")))
    , ADOQueryCrachas(makeQuery("ADOQueryCrachas", FilaDeCrachas::statementQ()))
    , ADOQueryInsereCracha(makeQuery("ADOQueryInsereCracha",
                                     QStringLiteral("INSERT INTO TBL_CRACHAS (ID, NOME, TRATAMENTO) "
                                                    "VALUES (:PID, :PNOME, :PTRATAMENTO)")))
    , ADOQuery_ExcluiCracha(
          makeQuery("ADOQuery_ExcluiCracha", QStringLiteral("DELETE FROM TBL_CRACHAS WHERE ID = :XID")))
    , ADOQueryDadosIgreja(makeQuery("ADOQueryDadosIgreja", QStringLiteral("SELECT * FROM TBL_DADOS_IGREJA")))
    , Query_Categorias(
          makeQuery("Query_Categorias", QStringLiteral("SELECT ID, CATEGORIA, TIPO FROM TBL_CATEGORIAS")))
    , Query_Departamentos(makeQuery("Query_Departamentos",
                                    QStringLiteral("SELECT ID, DEPARTAMENTO FROM TBL_DEPARTAMENTOS "
                                                   "ORDER BY DEPARTAMENTO COLLATE PTBR")))
    , Query_Tipos(makeQuery("Query_Tipos",
                            QStringLiteral("SELECT ID, TIPO FROM TBL_TIPOS ORDER BY TIPO COLLATE PTBR")))
    , query(makeQuery("query", QStringLiteral("SELECT * FROM TBL_ENTRADA_SAIDA")))
    , Query_EntradaSaida(makeQuery("Query_EntradaSaida",
                                   EntryColumns + EntryJoins + QStringLiteral("WHERE ") + EntryPeriod
                                       + QStringLiteral("ORDER BY TBL_ENTRADA_SAIDA.DATA")))
    , Query_EntradaSaidaDebitos(
          makeQuery("Query_EntradaSaidaDebitos",
                    EntryColumns + EntryJoins + QStringLiteral("WHERE TBL_ENTRADA_SAIDA.TIPO = 'DEBITO' AND ")
                        + EntryPeriod
                        + QStringLiteral("ORDER BY TBL_CATEGORIAS.CATEGORIA COLLATE PTBR, "
                                         "TBL_ENTRADA_SAIDA.DATA")))
    , Query_EntradaSaidaCreditos(makeQuery(
          "Query_EntradaSaidaCreditos",
          EntryColumns + EntryJoins + QStringLiteral("WHERE TBL_ENTRADA_SAIDA.TIPO = 'CREDITO' AND ")
              + EntryPeriod + QStringLiteral("ORDER BY TBL_ENTRADA_SAIDA.DATA")))
    , Query_EntradaSaidaCategorias(
          makeQuery("Query_EntradaSaidaCategorias",
                    EntryColumns + EntryJoins + QStringLiteral("WHERE ") + EntryPeriod
                        + QStringLiteral("ORDER BY TBL_CATEGORIAS.CATEGORIA COLLATE PTBR, "
                                         "TBL_ENTRADA_SAIDA.DATA")))
    , Query_EspecificarCategoria(
          makeQuery("Query_EspecificarCategoria",
                    EntryColumns + EntryJoins + QStringLiteral("WHERE ") + EntryPeriod
                        + QStringLiteral("AND TBL_ENTRADA_SAIDA.IDCATEGORIA = :wcategoria "
                                         "ORDER BY TBL_ENTRADA_SAIDA.DATA")))
    , Query_EntradaSaidaGeral(makeQuery(
          "Query_EntradaSaidaGeral",
          // Sums of amounts stay 64-bit integers on both back ends (a
          // server's SUM of bigint is a numeric, which would arrive as a
          // double); one too large for them is refused, never rounded.
          QStringLiteral("SELECT TBL_MINISTERIOS.MINISTERIO, "
                         "CAST(SUM(TBL_ENTRADA_SAIDA.CREDITO) AS BIGINT) AS TOTAL_CREDITO, "
                         "CAST(SUM(TBL_ENTRADA_SAIDA.DEBITO) AS BIGINT) AS TOTAL_DEBITO, "
                         "CAST(SUM(TBL_ENTRADA_SAIDA.CREDITO) - SUM(TBL_ENTRADA_SAIDA.DEBITO) AS BIGINT) "
                         "AS SALDO "
                         "FROM TBL_ENTRADA_SAIDA INNER JOIN TBL_MINISTERIOS "
                         "ON TBL_ENTRADA_SAIDA.IDIGREJA = TBL_MINISTERIOS.ID "
                         "WHERE TBL_ENTRADA_SAIDA.DATA >= :wdataini AND TBL_ENTRADA_SAIDA.DATA <= :wdatafim "
                         "GROUP BY TBL_MINISTERIOS.MINISTERIO, TBL_ENTRADA_SAIDA.IDIGREJA "
                         "ORDER BY TBL_ENTRADA_SAIDA.IDIGREJA")))
    , Query_Saldos(
          makeQuery("Query_Saldos",
                    QStringLiteral("SELECT IDIGREJA, CAST(SUM(CREDITO) - SUM(DEBITO) AS BIGINT) AS SALDO "
                                   "FROM TBL_ENTRADA_SAIDA GROUP BY IDIGREJA")))
    , ADOQueryInsereDizimista(
          makeQuery("ADOQueryInsereDizimista", QStringLiteral("SELECT * FROM TBL_DIZIMOS")))
    , ADOQueryListaDizimista(makeQuery(
          "ADOQueryListaDizimista",
          QStringLiteral("SELECT TBL_DIZIMOS.ID, TBL_DIZIMOS.ID_MEMBRO, TBL_DIZIMOS.DATA, TBL_DIZIMOS.FORMA, "
                         "TBL_DIZIMOS.VALOR, TBL_DIZIMOS.OBS, TBL_MEMBROS.NOME, TBL_MEMBROS.MINISTERIO "
                         "FROM TBL_DIZIMOS LEFT JOIN TBL_MEMBROS ON TBL_DIZIMOS.ID_MEMBRO = TBL_MEMBROS.ID "
                         "WHERE TBL_DIZIMOS.ID_MEMBRO = :PID ORDER BY TBL_DIZIMOS.DATA")))
    , ADOQueryExcluiDizimo(
          makeQuery("ADOQueryExcluiDizimo", QStringLiteral("DELETE FROM TBL_DIZIMOS WHERE ID = :XID")))
    , ADOQueryListaDizimistasGeral(makeQuery(
          "ADOQueryListaDizimistasGeral",
          QStringLiteral(
              "SELECT TBL_DIZIMOS.ID, TBL_DIZIMOS.ID_MEMBRO, TBL_MEMBROS.NOME, TBL_MEMBROS.MINISTERIO, "
              "TBL_DIZIMOS.DATA, TBL_DIZIMOS.FORMA, TBL_DIZIMOS.VALOR, TBL_DIZIMOS.OBS "
              "FROM TBL_DIZIMOS INNER JOIN TBL_MEMBROS ON TBL_DIZIMOS.ID_MEMBRO = TBL_MEMBROS.ID "
              "WHERE TBL_DIZIMOS.DATA BETWEEN :wdataini AND :wdatafim "
              "AND TBL_MEMBROS.MINISTERIO = :wigreja ORDER BY TBL_DIZIMOS.DATA")))
    , Localiza2(makeQuery("Localiza2",
                          QStringLiteral("SELECT ID, NOME FROM TBL_MEMBROS ORDER BY NOME COLLATE PTBR")))
    , ADOQueryEnvioDeEmail(
          makeQuery("ADOQueryEnvioDeEmail",
                    QStringLiteral("SELECT TBL_MEMBROS.ID, TBL_MEMBROS.NOME, TBL_MEMBROS.GRUPO, "
                                   "TBL_MEMBROS.EMAIL FROM TBL_MEMBROS "
                                   "WHERE TBL_MEMBROS.GRUPO = :wGrupo "
                                   "AND TBL_MEMBROS.EMAIL IS NOT NULL")))
    , QueryEnvioDeSMS(
          makeQuery("QueryEnvioDeSMS",
                    QStringLiteral("SELECT TBL_MEMBROS.NOME, TBL_MEMBROS.CELULAR FROM TBL_MEMBROS "
                                   "WHERE TBL_MEMBROS.GRUPO = :wGrupo AND TBL_MEMBROS.ATIVO = 1")))
    , Query_Bens(
          makeQuery("Query_Bens", QStringLiteral("SELECT * FROM TBL_BENS_PATRIMONIAIS ORDER BY NUMERO")))
    , Query_ListaTelefonica(
          makeQuery("Query_ListaTelefonica",
                    QStringLiteral("SELECT NOME, TELEFONE1, TELEFONE2, CELULAR FROM TBL_MEMBROS "
                                   "WHERE ATIVO = 1 ORDER BY TBL_MEMBROS.NOME COLLATE PTBR")))
{
    // The member sheet's query holds no row until a member is chosen.
    Query_SelecionaMembro->setParam(QStringLiteral("wID"), QVariant());
    // A row deleted or changed through the badge queue's list belongs to the
    // queue, never to the member or the lookup tables it is joined with.
    ADOQueryCrachas->setUpdateTable(QStringLiteral("TBL_CRACHAS"));
    // A failure here does not throw: the constructor completes and the reason stays in
    // m_connectionError.
    DataModuleCreate();
}

// Closing goes through DataModuleDestroy, so the datasets are shut before the connection they use.
TDM::~TDM()
{
    DataModuleDestroy();
}

// Each dataset is a child of the module, bound to ADOConexao; the parent link is what lets
// DataModuleDestroy find and close them all. The object name is the member's name, taken as
// Latin-1.
Dataset *TDM::makeQuery(const char *name, const QString &sql)
{
    auto *dataset = new Dataset(&ADOConexao, this);
    dataset->setObjectName(QLatin1String(name));
    dataset->setSql(sql);
    return dataset;
}

// Same as makeQuery, but the dataset is given a table name instead of SQL.
Dataset *TDM::makeTable(const char *name, const QString &tableName)
{
    auto *dataset = new Dataset(&ADOConexao, this);
    dataset->setObjectName(QLatin1String(name));
    dataset->setTableName(tableName);
    return dataset;
}

namespace {

// More pieces than this and the index of three letters is merged at start.
constexpr int PedacosDoIndiceDeTrechos = 4;

// FTS5 writes the names saved by each transaction as a new piece of the
// index of three letters and merges pieces only a few at a time, so a
// register filled over many saves (or in one big transaction) ends up in
// tens of pieces, and a search reads each: "silva silva silva" took 16 ms
// at 400,000 members in 17 pieces, 7 ms in one. Merging the whole index
// (FTS5's optimize) takes about a second at 400,000 members, milliseconds
// at a church's usual few thousand. A file another program is writing, or
// one the user may not write, is left as it is: the index answers the same
// in any number of pieces, only more slowly.
void mergeTheIndexOfThreeLetters(Database &database)
{
    // Runs on the module's own connection, after it has opened.
    QSqlQuery query(database.connection());
    // segid numbers the pieces in the FTS5 index shadow table, so counting the distinct values
    // gives the piece count. With 17 pieces, 17 > 4 and the merge runs. With 4 or fewer, or when
    // the count query fails or returns no row, the function returns without touching the index.
    if (!query.exec(QStringLiteral("SELECT count(DISTINCT segid) FROM TBL_MEMBROS_TRECHOS_idx"))
        || !query.next() || query.value(0).toInt() <= PedacosDoIndiceDeTrechos)
        return;
    // A refusal (busy, read-only) leaves the index whole: nothing to say.
    static_cast<void>(query.exec(
        QStringLiteral("INSERT INTO TBL_MEMBROS_TRECHOS (TBL_MEMBROS_TRECHOS) VALUES ('optimize')")));
}

} // namespace

// Opens the database named in the settings read-write. On failure the error text is kept for the
// caller and nothing else runs.
void TDM::DataModuleCreate()
{
    if (!VesmarFiles::ChurchDatabaseLocation::fromSettings().open(ADOConexao, Database::Access::ReadWrite)) {
        m_connectionError = ADOConexao.lastError();
        return;
    }
    // The merge works on the local file's full-text index; a server connection skips it.
    if (!ADOConexao.isServer())
        mergeTheIndexOfThreeLetters(ADOConexao);
}

// Only direct children are visited, which are the datasets made by makeQuery and makeTable. The
// connection closes last, once no dataset is open on it.
void TDM::DataModuleDestroy()
{
    // Windows still bound to the datasets are going away too: they need no
    // word of this last close.
    for (Dataset *dataset : findChildren<Dataset *>(Qt::FindDirectChildrenOnly)) {
        dataset->blockSignals(true);
        dataset->close();
    }
    ADOConexao.close();
}

// Counts whole years from Data1 to Data2, the age on Data2 of someone born on Data1: the year
// difference, less one while Data2 falls before Data1's month and day. Born 1990-08-15: on
// 2024-08-14 the day 15 > 14, so 2024 − 1990 − 1 = 33; on 2024-08-15 the result is 34. Someone
// born on 29 February gains the year only on 1 March in a year without that day. A Data1 later
// than Data2 gives a negative number.
int TDM::CalcAnos(const QDate &Data1, const QDate &Data2)
{
    const bool birthdayStillToCome =
        Data1.month() > Data2.month() || (Data1.month() == Data2.month() && Data1.day() > Data2.day());
    return Data2.year() - Data1.year() - (birthdayStillToCome ? 1 : 0);
}
