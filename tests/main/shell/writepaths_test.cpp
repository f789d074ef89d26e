// Every write of every window, made after the church's database file was
// deleted or moved away while the program had it open: each must be refused
// with the program's message, and the connection that tried it must see
// nothing of it, so that no window gets to say it was saved. The writes run
// through what the windows call: their rule functions, or the data module's
// datasets in the states the windows put them in.
#include "Dizimos.h"
#include "FrmDM.h"
#include "InstalledChurch.h"
#include "LivroCaixa.h"
#include "PasswordHash.h"
#include "U_EmissaoCracha.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <unistd.h>

namespace {

const QString kRefusal = QStringLiteral("O arquivo do banco de dados foi apagado, movido ou substituído "
                                        "enquanto o programa estava aberto: nada foi gravado. Feche o "
                                        "programa e abra-o novamente.");

void run(const QString &sql)
{
    QSqlQuery query(DM->ADOConexao.connection());
    ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
}

// Every row of every table, as the data module's connection reads them.
QString contents()
{
    QSqlQuery tables(DM->ADOConexao.connection());
    // Listing the tables by name gives a fixed order, so two calls on an unchanged database give
    // equal strings. Tables whose SQL starts with "CREATE VIRTUAL" are left out.
    EXPECT_TRUE(tables.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                           "AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name")));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    QStringList rows;
    for (const QString &table : std::as_const(names)) {
        QSqlQuery query(DM->ADOConexao.connection());
        // Each table is read whole with `SELECT *`; the name is put in double quotes so it is used
        // exactly as listed.
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
        while (query.next()) {
            // A row becomes its table name followed by every column as text, joined by '|'. For
            // example, row (1, 'A') of table T becomes "T|1|A".
            QStringList values{table};
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(u'|');
        }
    }
    return rows.join(u'\n');
}

// The data module's dataset `dataset` holding `sql`, open.
Dataset &opened(Dataset *dataset, const QString &sql)
{
    // Closing before `setSql` drops whatever rows and position an earlier use left in the dataset.
    // The same dataset owned by `DM` comes back open on the new SQL.
    dataset->close();
    dataset->setSql(sql);
    dataset->open();
    return *dataset;
}

void setFields(Dataset &dataset, const QVariantMap &values)
{
    // A QVariantMap iterates in key order, so the fields are set alphabetically, not in the order
    // the caller wrote them.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        dataset.setField(it.key(), it.value());
}

// A row typed into a new line of `dataset` and stored, as the navigators
// and the windows' "Gravar" do.
void insertRow(Dataset &dataset, const QVariantMap &values)
{
    dataset.append();
    setFields(dataset, values);
    // When the write is refused, `post` is expected to throw before this ASSERT is reached. A
    // `false` return instead fails the test here.
    ASSERT_TRUE(dataset.post());
}

// The first row of `dataset` whose `field` is `value`, changed and stored.
void changeRow(Dataset &dataset, const QString &field, const QVariant &value, const QVariantMap &changes)
{
    ASSERT_TRUE(dataset.locate(field, value));
    setFields(dataset, changes);
    ASSERT_TRUE(dataset.post());
}

void deleteRow(Dataset &dataset, const QString &field, const QVariant &value)
{
    ASSERT_TRUE(dataset.locate(field, value));
    dataset.remove();
}

LivroCaixa::Lancamento lancamento(const QString &descricao)
{
    QString erro;
    // The typed fields go through `LivroCaixa::confere` as the window checks them. If they are
    // rejected, the EXPECT records it and a default `Lancamento` is returned, so the caller still
    // runs.
    const auto digitado = LivroCaixa::confere(
        DM->ADOConexao,
        {QStringLiteral("10/03/2024"), descricao, LivroCaixa::kCredito, 29, 1, QStringLiteral("150,00")},
        &erro);
    EXPECT_TRUE(digitado) << erro.toStdString();
    return digitado.value_or(LivroCaixa::Lancamento{});
}

// The cash-book entry `descricao` as the window loads it from its list.
LivroCaixa::Lido carregado(const QString &descricao)
{
    // `descricao` is pasted into the SQL text, so it must contain no single quote. The entry's ID
    // is read from the first matching row of the window's list dataset.
    Dataset &lista =
        opened(DM->Query_EntradaSaida,
               QStringLiteral("SELECT * FROM TBL_ENTRADA_SAIDA WHERE DESCRICAO = '%1'").arg(descricao));
    const QVariant id = lista.value(QStringLiteral("ID"));
    lista.close();
    // The same dataset is then reopened on the window's single-entry SQL, with the ID bound to
    // `WID`, and `LivroCaixa::lido` reads that row.
    lista.setSql(LivroCaixa::sqlLancamento());
    lista.setParam(QStringLiteral("WID"), id);
    lista.open();
    return LivroCaixa::lido(lista);
}

Dizimos::Dizimo dizimo()
{
    QString erro;
    // The tithe is for member 1, "MARIA", the member the `membro` step inserts.
    const auto conferido = Dizimos::confere({1, QStringLiteral("MARIA"), QStringLiteral("10/03/2024"),
                                             QStringLiteral("PIX"), QStringLiteral("80,00")},
                                            &erro);
    EXPECT_TRUE(conferido) << erro.toStdString();
    return conferido.value_or(Dizimos::Dizimo{});
}

// One write of one window. `prepare` may be empty; `apply` is expected to throw `DatabaseError`
// rather than return.
struct WritePath
{
    QString window;
    QString write;
    std::function<void()> prepare; // what the write needs, stored while the file is in place
    std::function<void()> apply; // the write, as the window runs it
};

// A lookup register typed into its navigator or grid: a new row, a change
// and a delete, each of one row named by `field`.
void addRegister(std::vector<WritePath> &paths, const QString &window, Dataset *const TDM::*dataset,
                 const QString &sql, const QString &field, const QVariantMap &extra = {})
{
    // The lambdas keep a pointer to the member, not the `Dataset*`, because `DM` is deleted and
    // built again for every run; each call reopens the dataset of whichever `DM` exists at that
    // moment.
    const auto rows = [dataset, sql] { return &opened(DM->*dataset, sql); };
    // The `extra` fields plus `field` set to the name. For Bens Patrimoniais this gives NUMERO
    // "1", ID_MINISTERIO 1 and DESCRICAO "ANTIGO".
    const auto store = [rows, field, extra](const QString &name) {
        QVariantMap values = extra;
        values.insert(field, name);
        insertRow(*rows(), values);
    };
    // "ANTIGO" is stored as the `prepare` of both change and delete, while the file is still in
    // place; the insert needs nothing beforehand.
    const auto stored = [store] { store(QStringLiteral("ANTIGO")); };
    paths.push_back({window, QStringLiteral("incluir"), {}, [store] { store(QStringLiteral("NOVO")); }});
    paths.push_back(
        {window, QStringLiteral("alterar"), stored, [rows, field] {
             changeRow(*rows(), field, QStringLiteral("ANTIGO"), {{field, QStringLiteral("NOVO")}});
         }});
    paths.push_back({window, QStringLiteral("excluir"), stored,
                     [rows, field] { deleteRow(*rows(), field, QStringLiteral("ANTIGO")); }});
}

std::vector<WritePath> writePaths()
{
    std::vector<WritePath> paths;
    // Member 1 "MARIA" in ministry 1, needed by the tithe and badge paths.
    const auto membro = [] {
        run(QStringLiteral(
            "INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES (1, 'MARIA', 1, 1)"));
    };

    // The member register keeps one member in its dataset.
    const auto umMembro = [](const QVariant &id) -> Dataset & {
        // The member window's dataset holds only the row with ID `wID`. Bound to a null QVariant,
        // `ID = NULL` matches nothing, so the dataset opens empty and the insert appends member 7
        // to it.
        Dataset *membros = DM->DS_Membros;
        membros->close();
        membros->setSql(QStringLiteral("SELECT * FROM TBL_MEMBROS WHERE ID = :wID"));
        membros->setParam(QStringLiteral("wID"), id);
        membros->open();
        return *membros;
    };
    paths.push_back({QStringLiteral("Cadastro de Membros"), QStringLiteral("incluir"), {}, [umMembro] {
                         insertRow(umMembro(QVariant()),
                                   {{QStringLiteral("ID"), 7},
                                    {QStringLiteral("NOME"), QStringLiteral("JOSÉ")},
                                    {QStringLiteral("ATIVO"), 1}});
                     }});
    paths.push_back({QStringLiteral("Cadastro de Membros"), QStringLiteral("alterar"), membro, [umMembro] {
                         changeRow(umMembro(1), QStringLiteral("ID"), 1,
                                   {{QStringLiteral("TELEFONE1"), QStringLiteral("1111-2222")}});
                     }});
    paths.push_back({QStringLiteral("Cadastro de Membros"), QStringLiteral("excluir"), membro,
                     [umMembro] { deleteRow(umMembro(1), QStringLiteral("ID"), 1); }});

    // Stores an "OFERTA" entry. It is the save path itself and the `prepare` for the edit, the
    // delete and the cash-book wipe in Dados da Igreja.
    const auto entrada = [] {
        LivroCaixa::Gravador(DM->ADOConexao).grava(lancamento(QStringLiteral("OFERTA")));
    };
    paths.push_back({QStringLiteral("Entrada e Saída"), QStringLiteral("gravar"), {}, entrada});
    paths.push_back({QStringLiteral("Entrada e Saída"), QStringLiteral("editar"), entrada, [] {
                         // The entry is loaded as the window loads it, then altered to "OFERTA
                         // ESPECIAL". The EXPECT is reached only if `altera` returns instead of
                         // throwing.
                         LivroCaixa::Lido lido = carregado(QStringLiteral("OFERTA"));
                         EXPECT_EQ(LivroCaixa::Gravador(DM->ADOConexao)
                                       .altera(lido, lancamento(QStringLiteral("OFERTA ESPECIAL"))),
                                   LivroCaixa::Desfecho::Feito);
                     }});
    paths.push_back({QStringLiteral("Entrada e Saída"), QStringLiteral("excluir"), entrada, [] {
                         EXPECT_EQ(
                             LivroCaixa::Gravador(DM->ADOConexao).exclui(carregado(QStringLiteral("OFERTA"))),
                             LivroCaixa::Desfecho::Feito);
                     }});

    paths.push_back({QStringLiteral("Dízimos Individuais"), QStringLiteral("gravar"), membro,
                     [] { Dizimos::grava(DM->ADOConexao, dizimo()); }});
    paths.push_back(
        {QStringLiteral("Dízimos Individuais"), QStringLiteral("gravar sem o livro caixa"), membro, [] {
             Dizimos::Dizimo semCredito = dizimo();
             // The same tithe with `incluiEntradaSaida` set to false, so the path that skips the
             // cash book is tried too.
             semCredito.incluiEntradaSaida = false;
             Dizimos::grava(DM->ADOConexao, semCredito);
         }});
    paths.push_back({QStringLiteral("Dízimos Individuais"), QStringLiteral("excluir"),
                     [membro] {
                         membro();
                         Dizimos::grava(DM->ADOConexao, dizimo());
                     },
                     [] {
                         QSqlQuery id(DM->ADOConexao.connection());
                         // This read runs after the file has gone, so the test needs reads on the
                         // old connection to keep working. The tithe taken is the one with the
                         // highest ID.
                         ASSERT_TRUE(id.exec(QStringLiteral("SELECT MAX(ID) FROM TBL_DIZIMOS")) && id.next());
                         EXPECT_TRUE(Dizimos::exclui(DM->ADOConexao, id.value(0).toLongLong()));
                     }});

    const QString bens = QStringLiteral("SELECT * FROM TBL_BENS_PATRIMONIAIS ORDER BY NUMERO");
    addRegister(paths, QStringLiteral("Bens Patrimoniais"), &TDM::DS_Bens, bens, QStringLiteral("DESCRICAO"),
                {{QStringLiteral("NUMERO"), QStringLiteral("1")}, {QStringLiteral("ID_MINISTERIO"), 1}});

    // A user row with a 1000-iteration password hash and every right "NAO"; `addRegister` adds
    // USUARIO.
    QVariantMap usuario{{QStringLiteral("SENHA"), PasswordHash::hash(QStringLiteral("Segredo2"), 1000)}};
    for (const char *direito :
         {"MEMBROS", "TRATAMENTOS", "GRUPOS", "CADUSERS", "ENTRADA", "SAIDA", "SO_CONSULTA"})
        usuario.insert(QLatin1String(direito), QStringLiteral("NAO"));
    addRegister(paths, QStringLiteral("Cadastro de Usuários"), &TDM::ADOTable_Acesso,
                QStringLiteral("SELECT * FROM TBL_ACESSO ORDER BY CODIGO"), QStringLiteral("USUARIO"),
                usuario);

    addRegister(paths, QStringLiteral("Cadastro de Grupos"), &TDM::Query_Grupos,
                QStringLiteral("SELECT * FROM TBL_GRUPOS ORDER BY NOME_GRUPO"), QStringLiteral("NOME_GRUPO"));
    addRegister(paths, QStringLiteral("Cadastro de Tratamentos"), &TDM::Query_Tratamentos,
                QStringLiteral("SELECT * FROM TBL_TRATAMENTOS ORDER BY TRATAMENTO"),
                QStringLiteral("TRATAMENTO"));
    addRegister(paths, QStringLiteral("Cadastro de Profissões"), &TDM::Query_Profissoes,
                QStringLiteral("SELECT * FROM TBL_PROFISSOES ORDER BY PROFISSAO"),
                QStringLiteral("PROFISSAO"));
    addRegister(paths, QStringLiteral("Cadastro de Congregações"), &TDM::ADOTable_Ministerios,
                QStringLiteral("SELECT * FROM TBL_MINISTERIOS ORDER BY ID"), QStringLiteral("MINISTERIO"));
    // Each category is stored with TIPO `LivroCaixa::kDebito`; departments and types need only
    // their name.
    addRegister(paths, QStringLiteral("Dados da Igreja: categorias"), &TDM::Query_Categorias,
                QStringLiteral("SELECT ID, CATEGORIA, TIPO FROM TBL_CATEGORIAS"), QStringLiteral("CATEGORIA"),
                {{QStringLiteral("TIPO"), LivroCaixa::kDebito}});
    addRegister(paths, QStringLiteral("Dados da Igreja: departamentos"), &TDM::Query_Departamentos,
                QStringLiteral("SELECT ID, DEPARTAMENTO FROM TBL_DEPARTAMENTOS"),
                QStringLiteral("DEPARTAMENTO"));
    addRegister(paths, QStringLiteral("Dados da Igreja: tipos"), &TDM::Query_Tipos,
                QStringLiteral("SELECT ID, TIPO FROM TBL_TIPOS"), QStringLiteral("TIPO"));
    paths.push_back({QStringLiteral("Dados da Igreja"), QStringLiteral("gravar"), {}, [] {
                         Dataset &igreja = opened(DM->ADOQueryDadosIgreja,
                                                  QStringLiteral("SELECT * FROM TBL_DADOS_IGREJA"));
                         // `edit` works on the current row after `open`, which is the first row of
                         // TBL_DADOS_IGREJA.
                         igreja.edit();
                         igreja.setField(QStringLiteral("NOME_IGREJA"), QStringLiteral("IGREJA NOVA"));
                         ASSERT_TRUE(igreja.post());
                     }});
    paths.push_back({QStringLiteral("Dados da Igreja"), QStringLiteral("excluir o livro caixa"), entrada, [] {
                         DM->query->setSql(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA"));
                         // After `entrada`, the table holds exactly one entry, hence the expected
                         // count of 1.
                         EXPECT_EQ(DM->query->execSQL(), 1);
                     }});

    // Member 1 plus a queued badge with ID 1, the `prepare` for removing one badge or emptying the
    // queue.
    const auto naFila = [membro] {
        membro();
        run(QStringLiteral("INSERT INTO TBL_CRACHAS (ID, NOME) VALUES (1, 'MARIA')"));
    };
    paths.push_back({QStringLiteral("Emissão de Crachá"), QStringLiteral("incluir na fila"), membro, [] {
                         // The search result for "MARIA" is left in ADOQueryLocaliza, and
                         // `enfileira` queues from that dataset.
                         FilaDeCrachas::localiza(*DM->ADOQueryLocaliza, QStringLiteral("MARIA"), false);
                         EXPECT_TRUE(
                             FilaDeCrachas::enfileira(*DM->ADOQueryInsereCracha, *DM->ADOQueryLocaliza));
                     }});
    paths.push_back({QStringLiteral("Emissão de Crachá"), QStringLiteral("excluir da fila"), naFila,
                     [] { FilaDeCrachas::exclui(*DM->ADOQuery_ExcluiCracha, 1); }});
    paths.push_back({QStringLiteral("Emissão de Crachá"), QStringLiteral("limpar a fila"), naFila,
                     [] { FilaDeCrachas::limpa(DM->ADOConexao); }});
    return paths;
}

// What becomes of the file while the program has it open; the file that
// was open stays reachable under `kept`, as a user's file moved elsewhere
// or still held by a backup would.
struct Change
{
    const char *name;
    // Returns true only when the file-system calls succeeded.
    bool (*apply)(const QByteArray &path, const QByteArray &kept);
};

const Change kChanges[] = {
    {"apagado",
     [](const QByteArray &path, const QByteArray &kept) {
         // The hard link is made first, so the open file survives under `kept` while `path` no
         // longer names anything. Both names lie under the same home folder.
         return ::link(path, kept) == 0 && ::unlink(path) == 0;
     }},
    {"movido", [](const QByteArray &path, const QByteArray &kept) { return ::rename(path, kept) == 0; }},
};

TEST(WritePaths, EveryWindowsWriteToADatabaseFileGoneFromItsPathIsRefused)
{
    const std::vector<WritePath> paths = writePaths();
    // Every path runs once per change, each time on a fresh copy of the database. A fatal failure
    // returns from the test, so later cases then do not run.
    for (const Change &change : kChanges) {
        for (const WritePath &path : paths) {
            // The case is named in any failure message, for example "Cadastro de Grupos: excluir,
            // arquivo movido".
            SCOPED_TRACE(QStringLiteral("%1: %2, arquivo %3")
                             .arg(path.window, path.write, QLatin1String(change.name))
                             .toStdString());
            QTemporaryDir home;
            AppPaths::setHome(home.path());
            ASSERT_NO_FATAL_FAILURE(installChurchDatabase(home.path()));
            // A new data module connects through the new home's Vesmar.ini to that run's copy.
            DM = new TDM;
            ASSERT_TRUE(DM->isConnected()) << DM->connectionError().toStdString();
            if (path.prepare) {
                ASSERT_NO_FATAL_FAILURE(path.prepare());
            }
            // Taken after `prepare`, so the comparison covers only the write itself.
            const QString before = contents();

            // The connection's own path, encoded for the POSIX calls. The kept copy is placed at
            // guardado.db in the same home.
            const QByteArray file = QFile::encodeName(DM->ADOConexao.path());
            ASSERT_TRUE(change.apply(file, QFile::encodeName(home.filePath(QStringLiteral("guardado.db")))));
            // Only the exception counts as success; a normal return means the window would have
            // said the data was saved.
            try {
                path.apply();
                ADD_FAILURE() << "the write was reported as done";
            } catch (const DatabaseError &e) {
                EXPECT_EQ(e.userMessage(), kRefusal) << e.what();
            }
            // The same connection that tried the write reads the moved file, so any row it had
            // managed to store would show up here.
            EXPECT_EQ(contents(), before) << "the connection that wrote holds what it did";
            // The module is deleted before `home` leaves scope, and the home is cleared, so the
            // next run starts from nothing.
            delete DM;
            DM = nullptr;
            AppPaths::setHome({});
        }
    }
}

} // namespace
