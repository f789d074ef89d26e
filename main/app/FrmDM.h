#pragma once

#include "Database.h"
#include "Dataset.h"

#include <QDate>
#include <QObject>
#include <QString>

// The church database's format: its mark, the schema version this program
// writes and the steps that upgrade older databases, built into the
// program: resources/migrations for the file, resources/postgresql/migrations
// for a server (the same numbers, from the server's first version on).
DatabaseFormat churchDatabaseFormat();

// The program's data module: the one connection to the church database and
// every dataset the windows share, by the names the windows use.
//
// Creating it connects to the church database named in Vesmar.ini (a file,
// or a server: see ChurchDatabaseLocation), upgrading an older file first
// (Database::open). A failed connection is
// not fatal: the module
// stays without a connection (isConnected() false, connectionError() says
// why) and every dataset then fails with that database error when used.
// No dataset is open after creation; each window opens what it uses, sets
// its own statement where it needs another one, and leaves it so.
//
// The data sources (DS_...) that grids, lookup boxes and reports bind to are
// the datasets themselves under their second name.
class TDM : public QObject
{
    Q_OBJECT

public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    bool isConnected() const { return ADOConexao.isOpen(); }
    QString connectionError() const { return m_connectionError; }

    // Whole years from Data1 to Data2 (negative when Data2 is earlier): the
    // difference of the years, less one when the day and month of Data1 have
    // not yet come in Data2's year.
    static int CalcAnos(const QDate &Data1, const QDate &Data2);

    Database ADOConexao{QStringLiteral("ADOConexao"), churchDatabaseFormat()};

    Dataset *const ADOQuery_Acesso;
    Dataset *const ADOTable_Acesso;
    Dataset *const ADOQuery_Membros;
    Dataset *const ADOQueryUltimo;
    Dataset *const ADOQueryLocaliza;
    Dataset *const Query_SelecionaMembro;
    Dataset *const ADOQueryParametrizado;
    Dataset *const ADOQuery_Aniversarios;
    Dataset *const ADOQueryGrupo;
    Dataset *const Query_Conta_Tratamentos;
    Dataset *const Query_ContaEstadoCivil;
    Dataset *const Query_Grupos;
    Dataset *const Query_Tratamentos;
    Dataset *const Query_Profissoes;
    Dataset *const ADOTable_Ministerios;
    Dataset *const ADOTableGrauescolaridade;
    Dataset *const ADOQueryCrachas;
    Dataset *const ADOQueryInsereCracha;
    Dataset *const ADOQuery_ExcluiCracha;
    Dataset *const ADOQueryDadosIgreja;
    Dataset *const Query_Categorias;
    Dataset *const Query_Departamentos;
    Dataset *const Query_Tipos;
    Dataset *const query;
    Dataset *const Query_EntradaSaida;
    Dataset *const Query_EntradaSaidaDebitos;
    Dataset *const Query_EntradaSaidaCreditos;
    Dataset *const Query_EntradaSaidaCategorias;
    Dataset *const Query_EspecificarCategoria;
    Dataset *const Query_EntradaSaidaGeral;
    Dataset *const Query_Saldos;
    Dataset *const ADOQueryInsereDizimista;
    Dataset *const ADOQueryListaDizimista;
    Dataset *const ADOQueryExcluiDizimo;
    Dataset *const ADOQueryListaDizimistasGeral;
    Dataset *const Localiza2;
    Dataset *const ADOQueryEnvioDeEmail;
    Dataset *const QueryEnvioDeSMS;
    Dataset *const Query_Bens;
    Dataset *const Query_ListaTelefonica;

    // Data sources.
    Dataset *const DS_DadosAcesso = ADOTable_Acesso;
    Dataset *const DS_Membros = ADOQuery_Membros;
    Dataset *const ds_Localiza = ADOQueryLocaliza;
    Dataset *const DS_SelecionaMembro = Query_SelecionaMembro;
    Dataset *const DS_Parametrizado = ADOQueryParametrizado;
    Dataset *const ds_Aniversarios = ADOQuery_Aniversarios;
    Dataset *const DS_ConsultaGrupo = ADOQueryGrupo;
    Dataset *const DS_Conta_Tratamento = Query_Conta_Tratamentos;
    Dataset *const DS_ContaEstadoCivil = Query_ContaEstadoCivil;
    Dataset *const DS_Grupos = Query_Grupos;
    Dataset *const DS_Tratamentos = Query_Tratamentos;
    Dataset *const DS_Profissoes = Query_Profissoes;
    Dataset *const DS_Ministerio = ADOTable_Ministerios;
    Dataset *const DS_GrauEscolaridade = ADOTableGrauescolaridade;
    Dataset *const DS_Crachas = ADOQueryCrachas;
    Dataset *const DS_DadosIgreja = ADOQueryDadosIgreja;
    Dataset *const DS_Categorias = Query_Categorias;
    Dataset *const DS_Departamentos = Query_Departamentos;
    Dataset *const DS_Tipos = Query_Tipos;
    Dataset *const DS_EntradaSaida = Query_EntradaSaida;
    Dataset *const DS_EntradaSaidaDebitos = Query_EntradaSaidaDebitos;
    Dataset *const DS_EntradaSaidaCreditos = Query_EntradaSaidaCreditos;
    Dataset *const DS_EntradaSaidaCategorias = Query_EntradaSaidaCategorias;
    Dataset *const DS_EspecificarCategoria = Query_EspecificarCategoria;
    Dataset *const DS_EntradaSaidaGeral = Query_EntradaSaidaGeral;
    Dataset *const DS_QuerySaldos = Query_Saldos;
    Dataset *const DS_ListaDizimista = ADOQueryListaDizimista;
    Dataset *const DS_ListaDizimistasGeral = ADOQueryListaDizimistasGeral;
    Dataset *const DS_Localiza2 = Localiza2;
    Dataset *const DS_EnvioDeEmail = ADOQueryEnvioDeEmail;
    Dataset *const DS_EnvioDeSMS = QueryEnvioDeSMS;
    Dataset *const DS_Bens = Query_Bens;
    Dataset *const DS_ListaTelefonica = Query_ListaTelefonica;

    // The 53 columns and the joins every statement of the shared member
    // list (ADOQueryParametrizado) and the member sheet selects; callers add
    // their WHERE and ORDER BY.
    static QString memberListSelect();

private:
    Dataset *makeQuery(const char *name, const QString &sql);
    Dataset *makeTable(const char *name, const QString &tableName);
    void DataModuleCreate();
    void DataModuleDestroy();

    QString m_connectionError;
};

// The program's one data module, made at start-up before any window.
extern TDM *DM;
