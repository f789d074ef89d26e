// The member register's rules without its window: what "&Gravar" refuses,
// the next code, the searches (and the stored search form of the name they
// read, a page at a time), the age and the refusal to delete a member
// with tithes, over a real installed church database.
#include "CadastroMembros.h"
#include "MembrosPorNome.h"
#include "ResultadoDaBusca.h"

#include "ChurchVersion1.h"
#include "InstalledChurch.h"
#include "SqliteHandle.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace CadastroMembros;

namespace {

class RegrasMembros : public InstalledChurch
{
protected:
    void member(qint64 id, const QString &nome)
    {
        QSqlQuery query(DM->ADOConexao.connection());
        query.prepare(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (?, ?)"));
        query.addBindValue(id);
        query.addBindValue(nome);
        ASSERT_TRUE(query.exec());
    }

    // Names found by a search, in the order the statement gives them.
    QStringList found(ModoBusca modo, const QString &texto)
    {
        const Busca b = busca(modo, texto, 1000);
        Dataset dataset(&DM->ADOConexao);
        dataset.setSql(b.sql);
        for (auto parametro = b.parametros.cbegin(); parametro != b.parametros.cend(); ++parametro)
            dataset.setParam(parametro.key(), parametro.value());
        dataset.open();
        QStringList names;
        for (dataset.first(); !dataset.eof(); dataset.next())
            names << dataset.asString(QStringLiteral("NOME"));
        return names;
    }

    // One column of every row of `sql`.
    QStringList column(const QString &sql, int field = 0)
    {
        QStringList values;
        QSqlQuery query(DM->ADOConexao.connection());
        EXPECT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
        while (query.next())
            values << query.value(field).toString();
        return values;
    }

    // Names whose stored search form is not what the program's FOLD() gives.
    QStringList misfolded()
    {
        return column(QStringLiteral("SELECT NOME || ' -> ' || ifnull(NOME_BUSCA, 'NULL') FROM TBL_MEMBROS "
                                     "WHERE NOME_BUSCA IS NOT FOLD(NOME)"));
    }

    // Members whose entry in the index of three letters is missing, extra
    // or not their stored search form; and FTS5's own check of the index.
    QStringList unindexed()
    {
        const QString members =
            QStringLiteral("SELECT ID AS N, NOME_BUSCA AS B FROM TBL_MEMBROS WHERE NOME_BUSCA IS NOT NULL");
        const QString index = QStringLiteral("SELECT rowid AS N, NOME_BUSCA AS B FROM TBL_MEMBROS_TRECHOS");
        QStringList wrong = column(QStringLiteral("SELECT N || ' ' || ifnull(B, 'NULL') FROM (%1 EXCEPT %2 "
                                                  "UNION ALL SELECT * FROM (%2 EXCEPT %1))")
                                       .arg(members, index));
        QSqlQuery check(DM->ADOConexao.connection());
        if (!check.exec(QStringLiteral(
                "INSERT INTO TBL_MEMBROS_TRECHOS (TBL_MEMBROS_TRECHOS) VALUES ('integrity-check')")))
            wrong << check.lastError().text();
        return wrong;
    }

    // Every row of a search, read the way the grid reads them.
    static QStringList everyRow(ResultadoDaBusca &resultado, int *pages = nullptr)
    {
        if (pages)
            *pages = 1;
        while (resultado.canFetchMore({})) {
            resultado.fetchMore({});
            if (pages)
                ++*pages;
        }
        QStringList rows;
        for (int row = 0; row < resultado.rowCount(); ++row)
            rows << QStringLiteral("%1 %2")
                        .arg(resultado.codigo(row))
                        .arg(resultado.index(row, 1).data().toString());
        return rows;
    }
};

} // namespace

TEST_F(RegrasMembros, SaveRefusesAMissingNameAForeignCodeAndACodeThatIsNotANumber)
{
    member(7, QStringLiteral("MARIA"));
    struct Case
    {
        const char *nome;
        const char *codigo;
        QVariant atual;
        const char *refusalStart; // nullptr: accepted
    };
    const Case cases[] = {
        {"", "", {}, "Entre com a NOME do Membro"},
        {"   ", "12", {}, "Entre com a NOME do Membro"},
        {"JOÃO", "", {}, nullptr}, // the database numbers it
        {"JOÃO", "12", {}, nullptr}, // a free code
        {"JOÃO", "7", {}, "O Código 7 já pertence ao membro MARIA"},
        {"MARIA", "7", qlonglong(7), nullptr}, // her own code, when changing her
        {"JOÃO", "7", qlonglong(8), "O Código 7 já pertence"},
        {"JOÃO", "12a", {}, "O Código deve ser um número"},
        {"JOÃO", "0", {}, "O Código deve ser um número"},
    };
    for (const Case &c : cases) {
        const auto refusal =
            recusaGravacao(DM->ADOConexao, QString::fromUtf8(c.nome), QString::fromUtf8(c.codigo), c.atual);
        if (!c.refusalStart)
            EXPECT_FALSE(refusal) << c.nome << "/" << c.codigo << ": " << refusal->toStdString();
        else
            EXPECT_TRUE(refusal && refusal->startsWith(QString::fromUtf8(c.refusalStart)))
                << c.nome << "/" << c.codigo << ": " << (refusal ? refusal->toStdString() : "accepted");
    }
}

TEST_F(RegrasMembros, NextCodeIsOneOnAnEmptyRegisterAndMaxPlusOneOverGaps)
{
    EXPECT_EQ(proximoCodigo(DM->ADOConexao), 1);
    member(1, QStringLiteral("A"));
    member(2, QStringLiteral("B"));
    member(7, QStringLiteral("C"));
    EXPECT_EQ(proximoCodigo(DM->ADOConexao), 8);
}

TEST_F(RegrasMembros, NameSearchesIgnoreCaseAndAccentsTakeWildcardsLiterallyAndSortInPortuguese)
{
    member(1, QStringLiteral("JOSÉ PEREIRA"));
    member(2, QStringLiteral("JOÃO SILVA"));
    member(3, QStringLiteral("MARIA JOSÉ"));
    member(4, QStringLiteral("ÁLVARO 100%"));
    member(5, QStringLiteral("ALBERTO 1000"));
    member(6, QStringLiteral("MAR_TA"));
    member(12, QStringLiteral("ÉLCIO"));

    EXPECT_EQ(found(ModoBusca::NomeNoInicio, QStringLiteral("JO")),
              (QStringList{"JOÃO SILVA", "JOSÉ PEREIRA"}))
        << "prefix, Portuguese order (Ã with A)";
    EXPECT_EQ(found(ModoBusca::NomeNoInicio, QStringLiteral("jose")), QStringList{"JOSÉ PEREIRA"});
    EXPECT_EQ(found(ModoBusca::NomeEmQualquerParte, QStringLiteral("JOS")),
              (QStringList{"JOSÉ PEREIRA", "MARIA JOSÉ"}));
    EXPECT_EQ(found(ModoBusca::NomeEmQualquerParte, QStringLiteral("100%")), QStringList{"ÁLVARO 100%"})
        << "% typed is a percent sign, not any text";
    EXPECT_EQ(found(ModoBusca::NomeNoInicio, QStringLiteral("MAR_")), QStringList{"MAR_TA"})
        << "_ typed is an underscore, not any letter (MARIA JOSÉ)";
    EXPECT_EQ(found(ModoBusca::NomeNoInicio, QStringLiteral("alvaro")), QStringList{"ÁLVARO 100%"});
    EXPECT_EQ(found(ModoBusca::NomeNoInicio, QString()).size(), 7) << "an empty text lists everyone";
    EXPECT_EQ(found(ModoBusca::NomeNoInicio, QString()).first(), QStringLiteral("ALBERTO 1000"));

    EXPECT_EQ(found(ModoBusca::Codigo, QStringLiteral("12")), QStringList{"ÉLCIO"});
    EXPECT_EQ(found(ModoBusca::Codigo, QStringLiteral(" 12 ")), QStringList{"ÉLCIO"});
    for (const char *notACode : {"", "1 2", "12a", "JOSE", "%"})
        EXPECT_TRUE(found(ModoBusca::Codigo, QString::fromLatin1(notACode)).isEmpty()) << notACode;
}

TEST_F(RegrasMembros, AgeCountsWholeYearsAndIsEmptyWithoutACompleteBirthDate)
{
    const QDate today(2026, 12, 14);
    struct Case
    {
        QDate born;
        const char *shown;
    };
    const Case cases[] = {
        {QDate(1980, 12, 14), "46 anos"}, // birthday today
        {QDate(1980, 12, 15), "45 anos"}, // tomorrow
        {QDate(2000, 2, 29), "26 anos"},
        {QDate(2026, 12, 14), "0 anos"},
        {QDate(), ""}, // no birth date: not counted from 1899
        {QDate(2027, 1, 1), ""}, // a date still to come
    };
    for (const Case &c : cases)
        EXPECT_EQ(idade(c.born, today), QString::fromUtf8(c.shown)) << c.born.toString().toStdString();
}

TEST_F(RegrasMembros, AMemberWithTithesIsNotDeletedAndTheMessageCountsThem)
{
    member(1, QStringLiteral("MARIA"));
    member(2, QStringLiteral("JOSÉ"));
    exec(QStringLiteral("INSERT INTO TBL_DIZIMOS (ID_MEMBRO) VALUES (1)"));
    exec(QStringLiteral("INSERT INTO TBL_DIZIMOS (ID_MEMBRO) VALUES (1)"));
    try {
        recusaExclusaoComDizimos(DM->ADOConexao, 1);
        FAIL() << "deleting a member with tithes was allowed";
    } catch (const std::runtime_error &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("tem 2 dízimo(s)")))
            << error.what();
    }
    EXPECT_NO_THROW(recusaExclusaoComDizimos(DM->ADOConexao, 2));
}

TEST_F(RegrasMembros, TheNameOrderListFollowsTheRegisterAndKeepsItsPlace)
{
    MembrosPorNome list;
    list.carrega(DM->ADOConexao);
    EXPECT_TRUE(list.vazio());
    EXPECT_EQ(list.atual(), 0);

    member(3, QStringLiteral("ÉLCIO"));
    member(1, QStringLiteral("EDUARDO"));
    member(2, QStringLiteral("ALBERTO"));
    list.carrega(DM->ADOConexao);
    EXPECT_EQ(list.atual(), 2) << "ALBERTO comes first";
    list.vaiPara(99);
    EXPECT_EQ(list.atual(), 3) << "ÉLCIO after EDUARDO, moves stop at the last";
    member(4, QStringLiteral("ZACARIAS"));
    list.carrega(DM->ADOConexao);
    EXPECT_EQ(list.atual(), 3) << "reloading stays on the same member";
    EXPECT_TRUE(list.localiza(4));
    EXPECT_EQ(list.posicao(), 3);
    EXPECT_FALSE(list.localiza(99));
    EXPECT_EQ(list.atual(), 4);
}

TEST_F(RegrasMembros, TheTriggersStoreWhatFoldGivesForEveryLetterWhoeverWritesTheName)
{
    // Every letter of Windows-1252 (the names' old encoding), in both cases,
    // with the signs and digits around them.
    QString everyLetter;
    for (char16_t c = 0x20; c < 0x100; ++c)
        if (c < 0x7F || c >= 0xA0)
            everyLetter += QChar(c);
    everyLetter += QStringLiteral("ŒœŠšŽžŸ");
    const QStringList names = {
        QStringLiteral("JOSÉ DA CONCEIÇÃO"),   QStringLiteral("Ângela Müller d'Ávila"),
        QStringLiteral("ÑUÑEZ Ýñigo"),         QStringLiteral("Œdipo Šimon Žilda"),
        QStringLiteral("MARIA DAS GRAÇAS 2ª"),
    };
    for (int i = 0; i < names.size(); ++i)
        member(i + 1, names[i]);
    for (int start = 0, id = 100; start < everyLetter.size(); start += 60, ++id)
        member(id, everyLetter.mid(start, 60)); // NOME holds at most 70
    member(200, QString());
    exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, NOME_BUSCA) VALUES (201, 'ÉLCIO', 'errado')"));
    EXPECT_EQ(misfolded(), QStringList());
    EXPECT_EQ(stored(QStringLiteral("SELECT NOME_BUSCA FROM TBL_MEMBROS WHERE ID = 1")).toString(),
              QStringLiteral("jose da conceicao"));
    EXPECT_TRUE(stored(QStringLiteral("SELECT NOME_BUSCA IS NULL FROM TBL_MEMBROS WHERE ID = 200")).toBool());

    // A changed name is folded again; other columns leave it alone.
    exec(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = 'ÍRIS ÔNIX' WHERE ID = 1"));
    exec(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = 'Ágata' WHERE ID = 200"));
    exec(QStringLiteral("UPDATE TBL_MEMBROS SET CEP = '01000-000' WHERE ID = 2"));
    EXPECT_EQ(stored(QStringLiteral("SELECT NOME_BUSCA FROM TBL_MEMBROS WHERE ID = 1")).toString(),
              QStringLiteral("iris onix"));
    EXPECT_EQ(misfolded(), QStringList());

    // The index of three letters follows every way a row changes.
    EXPECT_EQ(unindexed(), QStringList());
    exec(QStringLiteral("UPDATE TBL_MEMBROS SET ID = 300 WHERE ID = 2"));
    exec(QStringLiteral("DELETE FROM TBL_MEMBROS WHERE ID = 3"));
    exec(QStringLiteral("INSERT OR REPLACE INTO TBL_MEMBROS (ID, NOME) VALUES (4, 'ZULMIRA')"));
    exec(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = NULL WHERE ID = 5"));
    EXPECT_EQ(unindexed(), QStringList());
}

// A text anywhere in the name: through the index of three letters when few
// members have it, along the name order when many do or the index cannot
// tell (fewer than three letters); the same rows either way.
TEST_F(RegrasMembros, AContainsSearchOfFewMembersGoesThroughTheIndexOfThreeLetters)
{
    Transaction tx(DM->ADOConexao);
    for (int id = 1; id <= PoucosMembros; ++id)
        member(id, QStringLiteral("MARIA SILVA %1").arg(id));
    member(5001, QStringLiteral("JOÃO DA CONCEIÇÃO"));
    member(5002, QStringLiteral("ÂNGELA CONCEIÇÃO"));
    member(5003, QStringLiteral("ÁLVARO 100%"));
    member(5004, QStringLiteral("A*B [X]"));
    member(5005, QStringLiteral("Z"));
    member(5008, QStringLiteral("ANA \"BIA\" D'ÁVILA"));
    member(5009, QStringLiteral("TERESA 𝒜𝒜 BRANDÃO"));
    tx.commit();

    const struct
    {
        const char *texto;
        Caminho caminho;
    } cases[] = {
        {"conceição", Caminho::PelosTrechos},
        {"CEIC", Caminho::PelosTrechos},
        {"xyzw", Caminho::Nenhum}, // the index finds it in no name
        {"100%", Caminho::PelosTrechos},
        {"MARIA", Caminho::PelaOrdemDosNomes}, // a thousand members have it
        {"ão", Caminho::PelaOrdemDosNomes}, // two letters
        {"a*b", Caminho::PelosTrechos}, // no character is an operator
        {"[x]", Caminho::PelosTrechos},
        {"\"bia\" d'", Caminho::PelosTrechos},
        {"a\" ", Caminho::PelosTrechos},
        {"\" OR \"", Caminho::Nenhum},
        // Every three letters of it are in every "MARIA SILVA n", the
        // text in none: the index knows where its letters stand.
        {"ilva silva", Caminho::Nenhum},
        {"ria silva 1", Caminho::PelosTrechos},
        {"𝒜𝒜", Caminho::PelaOrdemDosNomes}, // two letters, four halves
        {"𝒜𝒜 b", Caminho::PelosTrechos},
        // One or two letters: where no name holds them, nothing is read;
        // found only among a name's last two letters, or in a name too
        // short for the index, they are searched along the name order.
        {"q", Caminho::Nenhum},
        {"XZ", Caminho::Nenhum},
        {"ãa", Caminho::Nenhum},
        {"%", Caminho::PelaOrdemDosNomes},
        {"0%", Caminho::PelaOrdemDosNomes},
        {"]", Caminho::PelaOrdemDosNomes},
        {"Z", Caminho::PelaOrdemDosNomes},
        {"b ", Caminho::PelaOrdemDosNomes},
        {"Ç", Caminho::PelaOrdemDosNomes},
    };
    for (const auto &c : cases) {
        const QString texto = QString::fromUtf8(c.texto);
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(caminhoDaBusca(DM->ADOConexao, texto), c.caminho);
        for (const Caminho caminho : {Caminho::PelaOrdemDosNomes, Caminho::PelosTrechos, c.caminho}) {
            const Busca b = busca(ModoBusca::NomeEmQualquerParte, texto, 2000, std::nullopt, caminho);
            Dataset dataset(&DM->ADOConexao);
            dataset.setSql(b.sql);
            for (auto parametro = b.parametros.cbegin(); parametro != b.parametros.cend(); ++parametro)
                dataset.setParam(parametro.key(), parametro.value());
            dataset.open();
            QStringList names;
            for (dataset.first(); !dataset.eof(); dataset.next())
                names << dataset.asString(QStringLiteral("NOME"));
            EXPECT_EQ(names, found(ModoBusca::NomeEmQualquerParte, texto)) << int(caminho);
        }
    }
    EXPECT_EQ(found(ModoBusca::NomeEmQualquerParte, QStringLiteral("conceição")),
              (QStringList{"ÂNGELA CONCEIÇÃO", "JOÃO DA CONCEIÇÃO"}));

    // The index answers: no member's name is read in vain.
    const Busca pelosTrechos = busca(ModoBusca::NomeEmQualquerParte, QStringLiteral("xyzw"), 100,
                                     std::nullopt, Caminho::PelosTrechos);
    const QString plan = column(QStringLiteral("EXPLAIN QUERY PLAN ")
                                    + QString(pelosTrechos.sql)
                                          .replace(QStringLiteral(":wTexto"), QStringLiteral("'xyzw'"))
                                          .replace(QStringLiteral(":wNome"), QStringLiteral("'%xyzw%'"))
                                          .replace(QStringLiteral(":wLimite"), QStringLiteral("100")),
                                3)
                             .join(u'\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("SCAN TBL_MEMBROS_TRECHOS VIRTUAL TABLE INDEX")))
        << qPrintable(plan);
    EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH TBL_MEMBROS USING INTEGER PRIMARY KEY")))
        << qPrintable(plan);

    // The grid's search takes the way by itself, and pages on it.
    ResultadoDaBusca resultado(DM->ADOConexao);
    resultado.busca(ModoBusca::NomeEmQualquerParte, QStringLiteral("silva 1"));
    EXPECT_EQ(everyRow(resultado).size(), 112); // 1, 10-19, 100-199, 1000
}

// A text of one or two letters that no name holds reads nothing; whether
// a name holds it is asked of indexes, so it stays right after every change
// of the names, by this connection or by another user (another PC on the
// file, the stock sqlite3 shell): after each change, the grid's search
// (the way it chooses) gives the rows of the search along the name order,
// which reads every name.
TEST_F(RegrasMembros, ShortTextsFindWhatTheNameOrderFindsAfterEveryChangeByAnyone)
{
    Transaction tx(DM->ADOConexao);
    for (int id = 1; id <= 3000; ++id)
        member(id, QStringLiteral("MARIA SILVA %1").arg(id));
    tx.commit();
    QSqlDatabase outro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outro"));
    outro.setDatabaseName(DM->ADOConexao.connection().databaseName());
    ASSERT_TRUE(outro.open());
    const auto porOutro = [&outro](const QString &sql) {
        QSqlQuery query(outro);
        EXPECT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
    };
    const struct
    {
        const char *mudanca;
        bool doOutro;
    } mudancas[] = {
        {"INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (5001, 'ANA XZ')", false},
        {"UPDATE TBL_MEMBROS SET NOME = 'ANA XY' WHERE ID = 5001", false},
        {"INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (5002, 'JOSÉ DE QUEIRÓS Q')", true},
        {"UPDATE TBL_MEMBROS SET NOME = 'BQ' WHERE ID = 5002", true}, // too short for the index
        {"UPDATE TBL_MEMBROS SET NOME = 'BK' WHERE ID = 5002", false},
        {"INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (5003, 'Ç')", true},
        {"DELETE FROM TBL_MEMBROS WHERE ID = 5002", true},
        {"DELETE FROM TBL_MEMBROS WHERE ID IN (5001, 5003)", false},
    };
    const QStringList textos = {"xz", "xy", "z", "y", "x", "q", "bq", "b", "k", "ç", "c", "ãa"};
    ResultadoDaBusca resultado(DM->ADOConexao);
    for (const auto &m : mudancas) {
        SCOPED_TRACE(m.mudanca);
        if (m.doOutro)
            porOutro(QString::fromUtf8(m.mudanca));
        else
            exec(QString::fromUtf8(m.mudanca));
        for (const QString &texto : textos) {
            SCOPED_TRACE(texto.toStdString());
            resultado.busca(ModoBusca::NomeEmQualquerParte, texto);
            QStringList nomes;
            for (const QString &linha : everyRow(resultado))
                nomes << linha.section(u' ', 1, -1);
            EXPECT_EQ(nomes.join(u'|').toStdString(),
                      found(ModoBusca::NomeEmQualquerParte, texto).join(u'|').toStdString());
        }
    }
    outro.close();
    outro = {};
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));

    // Knowing that no name holds a text costs a few lookups, not a reading
    // of the three thousand names (SQLite's count of the steps it ran).
    sqlite3 *handle = sqliteHandle(DM->ADOConexao.connection());
    ASSERT_TRUE(handle);
    for (const char *texto : {"xz", "q", "k"}) {
        int passos = 0;
        sqlite3_progress_handler(
            handle, 1,
            [](void *contados) {
                ++*static_cast<int *>(contados);
                return 0;
            },
            &passos);
        const Caminho caminho = caminhoDaBusca(DM->ADOConexao, QString::fromLatin1(texto));
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        EXPECT_EQ(caminho, Caminho::Nenhum) << texto;
        EXPECT_LT(passos, 300) << texto;
    }
}

TEST_F(RegrasMembros, TheSearchOrderIsThePortugueseNameOrder)
{
    // Accents and case count only between names that are otherwise equal,
    // a space comes before any letter, a digit before the letters.
    const QStringList names = {
        QStringLiteral("ANA MARIA"), QStringLiteral("ANABELA"),  QStringLiteral("ÁLVARO"),
        QStringLiteral("ALBERTO"),   QStringLiteral("Élcio"),    QStringLiteral("EDUARDO"),
        QStringLiteral("JOSE"),      QStringLiteral("JOSÉ"),     QStringLiteral("José"),
        QStringLiteral("josé"),      QStringLiteral("JOSEFA"),   QStringLiteral("JOÃO"),
        QStringLiteral("CÉLIA 2"),   QStringLiteral("CELIA 10"), QStringLiteral("ÇAPÉ"),
        QStringLiteral("CAQUI"),     QStringLiteral("MARIA"),    QStringLiteral("MARIA DAS DORES"),
        QStringLiteral("MÁRIO"),     QStringLiteral("OTÁVIO"),   QStringLiteral("OTAVIANO"),
    };
    for (int i = 0; i < names.size(); ++i)
        member(names.size() - i, names[i]);
    EXPECT_EQ(
        column(QStringLiteral("SELECT NOME FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID")),
        column(QStringLiteral("SELECT NOME FROM TBL_MEMBROS ORDER BY NOME COLLATE PTBR, ID")));
    // The search and the register's list are served by the index.
    const CadastroMembros::Busca busca =
        CadastroMembros::busca(ModoBusca::NomeNoInicio, QStringLiteral("JO"), 10);
    const QString plan = column(QStringLiteral("EXPLAIN QUERY PLAN ")
                                    + QString(busca.sql)
                                          .replace(QStringLiteral(":wNome"), QStringLiteral("'jo'"))
                                          .replace(QStringLiteral(":wFimDoNome"), QStringLiteral("'jp'"))
                                          .replace(QStringLiteral(":wLimite"), QStringLiteral("10")),
                                3)
                             .join(u'\n');
    EXPECT_TRUE(
        plan.contains(QStringLiteral("USING INDEX TBL_MEMBROS_NOME_BUSCA (NOME_BUSCA>? AND NOME_BUSCA<?)")))
        << qPrintable(plan);
    const QString listPlan =
        column(
            QStringLiteral(
                "EXPLAIN QUERY PLAN SELECT ID FROM TBL_MEMBROS ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID"),
            3)
            .join(u'\n');
    EXPECT_TRUE(
        listPlan.contains(QStringLiteral("SCAN TBL_MEMBROS USING COVERING INDEX TBL_MEMBROS_NOME_BUSCA")))
        << qPrintable(listPlan);
}

TEST_F(RegrasMembros, PagesReadOnFromTheLastRowAndTogetherGiveTheWholeSearch)
{
    // 250 members: one name folded alike in four spellings 60 times over,
    // so pages end in the middle of equal names.
    const QStringList spellings = {QStringLiteral("MARIA JOSÉ"), QStringLiteral("Maria José"),
                                   QStringLiteral("MARIA JOSE"), QStringLiteral("MARIA JÓSE")};
    Transaction tx(DM->ADOConexao);
    for (int id = 1; id <= 240; ++id)
        member(id, spellings[id % 4]);
    for (int id = 241; id <= 250; ++id)
        member(id, QStringLiteral("ANA %1").arg(id));
    tx.commit();

    ResultadoDaBusca resultado(DM->ADOConexao);
    for (const auto &[modo, texto, expected] :
         {std::tuple{ModoBusca::NomeNoInicio, "MARIA", 240},
          std::tuple{ModoBusca::NomeEmQualquerParte, "JOSE", 240},
          std::tuple{ModoBusca::NomeNoInicio, "", 250}, std::tuple{ModoBusca::NomeNoInicio, "ANA 2", 10}}) {
        resultado.busca(modo, QString::fromUtf8(texto));
        EXPECT_EQ(resultado.rowCount(), std::min(expected, ResultadoDaBusca::TamanhoDaPagina))
            << texto << ": a keystroke reads one page";
        int pages = 0;
        const QStringList paged = everyRow(resultado, &pages);
        const QString ordered =
            QStringLiteral("SELECT ID || ' ' || NOME FROM TBL_MEMBROS WHERE NOME IS NOT NULL %1 "
                           "ORDER BY NOME_BUSCA, NOME COLLATE PTBR, ID")
                .arg(modo == ModoBusca::NomeNoInicio ? QStringLiteral("AND FOLD(NOME) LIKE FOLD('%1%')")
                                                     : QStringLiteral("AND FOLD(NOME) LIKE FOLD('%%1%')"))
                .arg(QString::fromUtf8(texto));
        EXPECT_EQ(paged, column(ordered)) << texto;
        EXPECT_EQ(pages, expected / ResultadoDaBusca::TamanhoDaPagina + 1) << texto;
    }
    EXPECT_EQ(resultado.codigo(-1), 0);
    EXPECT_EQ(resultado.codigo(resultado.rowCount()), 0);

    resultado.busca(ModoBusca::Codigo, QStringLiteral("245"));
    EXPECT_EQ(everyRow(resultado), QStringList{QStringLiteral("245 ANA 245")});
    resultado.busca(ModoBusca::Codigo, QStringLiteral("JOSE"));
    EXPECT_EQ(resultado.rowCount(), 0);
}

TEST_F(RegrasMembros, AFailedPageIsReportedAndKeepsTheRowsRead)
{
    for (int id = 1; id <= 150; ++id)
        member(id, QStringLiteral("MEMBRO %1").arg(id));
    ResultadoDaBusca resultado(DM->ADOConexao);
    QStringList failures;
    QObject::connect(&resultado, &ResultadoDaBusca::leituraFalhou,
                     [&](const QString &why) { failures << why; });
    resultado.busca(ModoBusca::NomeNoInicio, QStringLiteral("MEMBRO"));
    ASSERT_TRUE(resultado.canFetchMore({}));
    DM->ADOConexao.close();
    resultado.fetchMore({});
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(resultado.rowCount(), ResultadoDaBusca::TamanhoDaPagina);
    EXPECT_FALSE(resultado.canFetchMore({}));
}

TEST_F(RegrasMembros, AnUpgradedDatabaseHasTheSearchFormOfEveryMembersName)
{
    const QString path = home.filePath(QStringLiteral("Antigo.db"));
    writeVersion1ChurchDatabase(path, QStringLiteral(R"(
        INSERT INTO TBL_MEMBROS (ID, NOME) VALUES (1, 'JOÃO DA CONCEIÇÃO'), (2, 'Ângela'), (3, NULL), (4, 'ZÉ');
    )"));
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), path);
    delete DM;
    DM = new TDM;
    ASSERT_TRUE(DM->isConnected()) << qPrintable(DM->connectionError());
    EXPECT_EQ(column(QStringLiteral("SELECT ifnull(NOME_BUSCA, 'NULL') FROM TBL_MEMBROS ORDER BY ID")),
              (QStringList{"joao da conceicao", "angela", "NULL", "ze"}));
    EXPECT_EQ(misfolded(), QStringList());
    EXPECT_EQ(unindexed(), QStringList());
    member(5, QStringLiteral("ÉDSON"));
    EXPECT_EQ(misfolded(), QStringList()) << "the triggers came with the upgrade";
    EXPECT_EQ(unindexed(), QStringList());

    ResultadoDaBusca resultado(DM->ADOConexao);
    resultado.busca(ModoBusca::NomeNoInicio, QStringLiteral("joao"));
    EXPECT_EQ(everyRow(resultado), QStringList{QStringLiteral("1 JOÃO DA CONCEIÇÃO")});
}
