// The member register's rules without its window: what "&Gravar" refuses,
// the next code, the searches, the age and the refusal to delete a member
// with tithes, over a real installed church database.
#include "CadastroMembros.h"
#include "MembrosPorNome.h"

#include "InstalledChurch.h"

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
        const Busca b = busca(modo, texto);
        Dataset dataset(&DM->ADOConexao);
        dataset.setSql(b.sql);
        dataset.setParam(b.parametro, b.valor);
        dataset.open();
        QStringList names;
        for (dataset.first(); !dataset.eof(); dataset.next())
            names << dataset.asString(QStringLiteral("NOME"));
        return names;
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
        {"JOÃO", "", {}, nullptr},                            // the database numbers it
        {"JOÃO", "12", {}, nullptr},                          // a free code
        {"JOÃO", "7", {}, "O Código 7 já pertence ao membro MARIA"},
        {"MARIA", "7", qlonglong(7), nullptr},                // her own code, when changing her
        {"JOÃO", "7", qlonglong(8), "O Código 7 já pertence"},
        {"JOÃO", "12a", {}, "O Código deve ser um número"},
        {"JOÃO", "0", {}, "O Código deve ser um número"},
    };
    for (const Case &c : cases) {
        const auto refusal = recusaGravacao(DM->ADOConexao, QString::fromUtf8(c.nome), QString::fromUtf8(c.codigo), c.atual);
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
        {QDate(), ""},                    // no birth date: not counted from 1899
        {QDate(2027, 1, 1), ""},          // a date still to come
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
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("tem 2 dízimo(s)"))) << error.what();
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
