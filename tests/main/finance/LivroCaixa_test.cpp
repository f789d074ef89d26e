// The cash book's rules over a real church database: what a typed entry
// must hold, what is written, and the period's list and balance.
#include "CaixaFixture.h"
#include "LivroCaixa.h"

#include "Database.h"
#include "Dizimos.h"
#include "MoneyInput.h"

#include <gtest/gtest.h>

namespace {

using namespace LivroCaixa;
// Fixture whose carregado gives the Lido that altera and exclui compare against the stored row to
// tell whether another user changed or deleted it meanwhile.
class LivroCaixaTest : public CaixaFixture
{
protected:
    // The entry as the window's list loads it.
    Lido carregado(qint64 id)
    {
        Dataset lista(&DM->ADOConexao);
        lista.setSql(sqlLancamento());
        lista.setParam(QStringLiteral("WID"), id);
        lista.open();
        return lido(lista);
    }
};

// Typed debit of "CONTA DE LUZ" on 05/03/2026 in kEnergia at kMatriz. Callers that type CREDITO
// also switch to a credit category, because the connection-taking confere checks that the two
// agree.
Digitado digitado(const QString &tipo, const QString &valor)
{
    return {QStringLiteral("05/03/2026"), QStringLiteral("CONTA DE LUZ"), tipo,
            CaixaFixture::kEnergia,       CaixaFixture::kMatriz,          valor};
}

} // namespace

TEST(LivroCaixaConfere, TypeAndAmountGiveTheColumnsOrARefusal)
{
    const QString kNegativo = QStringLiteral("O valor do lançamento não pode ser negativo: escolha o tipo "
                                             "DEBITO ou CREDITO e informe o valor sem o sinal de menos.");
    // The not-a-number and empty refusals are read from MoneyInput::parse itself, so the
    // expectations follow whatever texts parse gives.
    const QString naoNumero = [] {
        QString e;
        MoneyInput::parse(u"abc", &e);
        return e;
    }();
    const QString vazio = [] {
        QString e;
        MoneyInput::parse(u"", &e);
        return e;
    }();
    const struct
    {
        const char *tipo;
        const char *valor;
        // A null `debito` marks a refused case, whose expected message is `recusa`.
        const char *debito; // nullptr: refused
        const char *credito;
        QString recusa;
    } casos[] = {
        {"DEBITO", "150,5", "150,50", "0,00", {}},
        {"CREDITO", "150,5", "0,00", "150,50", {}},
        {"DEBITO", "0,00", "0,00", "0,00", {}},
        {"CREDITO", "1.234,56", "0,00", "1.234,56", {}},
        {"DEBITO", "12,345", nullptr, nullptr, MoneyInput::tooManyDecimalsText()},
        {"CREDITO", "abc", nullptr, nullptr, naoNumero},
        {"DEBITO", "", nullptr, nullptr, vazio},
        {"", "10,00", nullptr, nullptr, QStringLiteral("Tipo não poder ser vazio !!!")},
        {"debito", "10,00", nullptr, nullptr, QStringLiteral("O tipo deve ser DEBITO ou CREDITO.")},
        // The type says which way an amount goes: a negative one would move
        // the debit total and the balance the wrong way.
        {"DEBITO", "-50", nullptr, nullptr, kNegativo},
        {"CREDITO", "-0,01", nullptr, nullptr, kNegativo},
        // Up to the limit of every money field, so the totals always add up.
        {"DEBITO", "999.999.999.999,99", "999.999.999.999,99", "0,00", {}},
        {"DEBITO", "1.000.000.000.000,00", nullptr, nullptr, MoneyInput::beyondLimitText()},
        {"DEBITO", "922.337.203.685.477,58", nullptr, nullptr, MoneyInput::beyondLimitText()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " / " + c.valor);
        QString erro;
        const auto l = confere(digitado(QString::fromUtf8(c.tipo), QString::fromUtf8(c.valor)), &erro);
        if (!c.debito) {
            EXPECT_FALSE(l);
            EXPECT_EQ(erro, c.recusa);
            // Every refusal must carry a message, including those taken from parse.
            EXPECT_FALSE(erro.isEmpty());
            continue;
        }
        ASSERT_TRUE(l) << erro.toStdString();
        EXPECT_EQ(l->debito().toString(), QString::fromUtf8(c.debito));
        EXPECT_EQ(l->credito().toString(), QString::fromUtf8(c.credito));
    }
}

// These rules are checked by confere without a connection, so no database is needed.
TEST(LivroCaixaConfere, DateCategoryAndCongregationAreRequired)
{
    const struct
    {
        Digitado d;
        const char *recusa;
    } casos[] = {
        {{"31/02/2026", "X", "DEBITO", 31, 1, "1,00"}, "Informe uma data válida (dia/mês/ano)."},
        {{"  /  /    ", "X", "DEBITO", 31, 1, "1,00"}, "Informe uma data válida (dia/mês/ano)."},
        {{"05/03/2026", "X", "DEBITO", QVariant(), 1, "1,00"}, "Escolha uma Categoria para o lançamento !!!"},
        {{"05/03/2026", "X", "CREDITO", 30, QVariant(), "1,00"}, "Escolha uma Igreja para o lançamento !!!"},
    };
    // "  /  /    " is a date field left blank, refused with the same text as an impossible date
    // such as 31/02.
    for (const auto &c : casos) {
        QString erro;
        EXPECT_FALSE(confere(c.d, &erro));
        EXPECT_EQ(erro, QString::fromUtf8(c.recusa));
    }
}

// Only confere with a connection reads the category's TIPO. A category of the other type is
// refused with its name and both types; kDizimos counts as a credit category.
TEST_F(LivroCaixaTest, TheCategoryMustBeOfTheEntrysType)
{
    const struct
    {
        const char *tipo;
        qint64 categoria;
        const char *recusa; // nullptr: accepted
    } casos[] = {
        {"DEBITO", kEnergia, nullptr},
        {"CREDITO", kOfertas, nullptr},
        {"CREDITO", kDizimos, nullptr},
        {"CREDITO", kEnergia,
         "A categoria ENERGIA é de DEBITO: escolha uma categoria de CREDITO para este lançamento."},
        {"DEBITO", kOfertas,
         "A categoria OFERTAS é de CREDITO: escolha uma categoria de DEBITO para este lançamento."},
    };
    for (const auto &c : casos) {
        Digitado d = digitado(QString::fromUtf8(c.tipo), QStringLiteral("10,00"));
        d.idCategoria = c.categoria;
        SCOPED_TRACE(d.tipo.toStdString() + " / " + std::to_string(c.categoria));
        QString erro;
        const auto l = confere(DM->ADOConexao, d, &erro);
        if (c.recusa) {
            EXPECT_FALSE(l);
            EXPECT_EQ(erro, QString::fromUtf8(c.recusa));
        } else {
            EXPECT_TRUE(l) << erro.toStdString();
        }
    }
    // A category typed in the church data with another spelling of its type
    // shows in neither list: it is no category of the entry's type.
    exec(QStringLiteral("UPDATE TBL_CATEGORIAS SET TIPO = NULL WHERE ID = 30"));
    Digitado d = digitado(QStringLiteral("CREDITO"), QStringLiteral("10,00"));
    d.idCategoria = kOfertas;
    // Category 30 (OFERTAS) with a NULL type matches neither DEBITO nor CREDITO, so confere
    // refuses it.
    EXPECT_FALSE(confere(DM->ADOConexao, d, nullptr));
}

TEST_F(LivroCaixaTest, SavesQuotesAsTypedAndADateWithoutTime)
{
    Gravador gravador(DM->ADOConexao);
    Digitado d = digitado(QStringLiteral("CREDITO"), QStringLiteral("1.234,56"));
    d.descricao = QStringLiteral("OFERTA \"ESPECIAL\" D'ÁGUA");
    d.idCategoria = kOfertas;
    // confere accepts a typed entry that grava then writes; the returned id is used to read the
    // row back.
    const qint64 id = gravador.grava(*confere(d, nullptr));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT DESCRICAO FROM TBL_ENTRADA_SAIDA WHERE ID = %1").arg(id)).toString(),
        d.descricao);
    // The date goes in without a time, and 1.234,56 is stored as 12345600 in CREDITO with 0 in
    // DEBITO.
    EXPECT_EQ(stored(QStringLiteral("SELECT DATA || '|' || TIPO || '|' || DEBITO || '|' || CREDITO "
                                    "FROM TBL_ENTRADA_SAIDA WHERE ID = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("2026-03-05|CREDITO|0|12345600"));
}

TEST_F(LivroCaixaTest, ARefusedSaveLeavesNothing)
{
    Gravador gravador(DM->ADOConexao);
    Lancamento l = *confere(digitado(QStringLiteral("DEBITO"), QStringLiteral("10,00")), nullptr);
    // The category does not exist in TBL_CATEGORIAS, so grava throws DatabaseError and writes
    // nothing.
    l.idCategoria = 999; // no such category
    EXPECT_THROW(gravador.grava(l), DatabaseError);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM TBL_ENTRADA_SAIDA")).toInt(), 0);
    // The connection is usable again: no transaction was left open.
    l.idCategoria = kEnergia;
    // The same Gravador saves again once the category is valid, returning a positive id.
    EXPECT_GT(gravador.grava(l), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM TBL_ENTRADA_SAIDA")).toInt(), 1);
}

TEST_F(LivroCaixaTest, ChangeMovesTheAmountAndReportsARowDeletedMeanwhile)
{
    Gravador gravador(DM->ADOConexao);
    const qint64 id =
        gravador.grava(*confere(digitado(QStringLiteral("DEBITO"), QStringLiteral("80,00")), nullptr));
    Digitado credito = digitado(QStringLiteral("CREDITO"), QStringLiteral("80,00"));
    credito.idCategoria = kOfertas;
    Lido lido = carregado(id);
    // Changing the 80,00 debit into a credit moves the amount to CREDITO (800000), zeroes DEBITO
    // and takes the new category 30.
    ASSERT_EQ(gravador.altera(lido, *confere(credito, nullptr)), Desfecho::Feito);
    EXPECT_EQ(stored(QStringLiteral("SELECT TIPO || '|' || DEBITO || '|' || "
                                    "CREDITO || '|' || IDCATEGORIA "
                                    "FROM TBL_ENTRADA_SAIDA WHERE ID = %1")
                         .arg(id))
                  .toString(),
              QStringLiteral("CREDITO|0|800000|30"));

    exec(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA WHERE ID = %1").arg(id));
    // Once the row is gone, altera and exclui answer ExcluidoPorOutro instead of throwing, and
    // write nothing.
    EXPECT_EQ(gravador.altera(lido, *confere(credito, nullptr)), Desfecho::ExcluidoPorOutro);
    EXPECT_EQ(gravador.exclui(lido), Desfecho::ExcluidoPorOutro);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM TBL_ENTRADA_SAIDA")).toInt(), 0);

    const qint64 outro = gravador.grava(*confere(credito, nullptr));
    // A freshly saved entry, read back, deletes with Feito.
    EXPECT_EQ(gravador.exclui(carregado(outro)), Desfecho::Feito);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM TBL_ENTRADA_SAIDA")).toInt(), 0);
}

// A tithe and its credit must always agree: the cash book neither changes
// nor deletes the credit (the tithes window does both), and says why.
TEST_F(LivroCaixaTest, TheCreditOfATitheIsChangedOnlyWithTheTithe)
{
    // Member 12 must exist, or Dizimos::grava refuses the tithe.
    exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES (12, 'JOSÉ', 1, 1)"));
    // With the last field true, the tithe and a credit that carries its id in ID_DIZIMO are
    // written together; the tithe's id is returned.
    const qint64 dizimo =
        Dizimos::grava(DM->ADOConexao,
                       *Dizimos::confere({12, QStringLiteral("José"), QStringLiteral("05/03/2026"),
                                          QStringLiteral("PIX"), QStringLiteral("100,00"), true},
                                         nullptr));
    const qint64 credito =
        stored(QStringLiteral("SELECT ID FROM TBL_ENTRADA_SAIDA WHERE ID_DIZIMO = %1").arg(dizimo))
            .toLongLong();
    // Joins the tithe to its credit, so one string shows the value, the credit and the description
    // together.
    const QString ambos = QStringLiteral("SELECT D.VALOR || '|' || E.CREDITO || '|' || E.DESCRICAO FROM "
                                         "TBL_DIZIMOS D JOIN TBL_ENTRADA_SAIDA E ON E.ID_DIZIMO = D.ID");
    const QString antes = stored(ambos).toString();
    EXPECT_EQ(antes, QStringLiteral("1000000|1000000|Dízimo de: José"));

    Gravador gravador(DM->ADOConexao);
    Lido lido = carregado(credito);
    // The Lido carries the credit's ID_DIZIMO; that link is what makes altera and exclui answer
    // DoDizimo and leave both rows as they were.
    EXPECT_EQ(lido.idDizimo, dizimo);
    Digitado outro = digitado(QStringLiteral("CREDITO"), QStringLiteral("150,00"));
    outro.idCategoria = kDizimos;
    EXPECT_EQ(gravador.altera(lido, *confere(outro, nullptr)), Desfecho::DoDizimo);
    EXPECT_EQ(gravador.exclui(lido), Desfecho::DoDizimo);
    EXPECT_EQ(stored(ambos).toString(), antes);
    // The text given to the user for this case names the "Dízimos Individuais" window, where the
    // tithe is changed.
    EXPECT_TRUE(textoDoDizimo().contains(QStringLiteral("Dízimos Individuais")));

    // An entry of the cash book's own is no tithe's.
    const qint64 luz =
        gravador.grava(*confere(digitado(QStringLiteral("DEBITO"), QStringLiteral("80,00")), nullptr));
    // An entry saved by the cash book itself reads back with idDizimo 0.
    EXPECT_EQ(carregado(luz).idDizimo, 0);
}

TEST_F(LivroCaixaTest, AnotherUsersChangeSinceTheEntryWasReadIsNeverOverwritten)
{
    Gravador gravador(DM->ADOConexao);
    const QString descricaoNula =
        QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET DESCRICAO = NULL WHERE ID = %1");
    const QString linha =
        QStringLiteral("SELECT ifnull(DESCRICAO, '-') || '|' || DATA || '|' || TIPO || '|' || "
                       "IDCATEGORIA || '|' || DEBITO || '|' || CREDITO "
                       "FROM TBL_ENTRADA_SAIDA WHERE ID = %1");
    // One entry is saved anew for each change below, so every case starts from the same row.
    const Lancamento luz = *confere(digitado(QStringLiteral("DEBITO"), QStringLiteral("80,00")), nullptr);
    // Each column another user may change meanwhile, one at a time.
    const QStringList mudancas{
        QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET DEBITO = 950000 WHERE ID = %1"),
        QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET DATA = '2026-03-06' WHERE ID = %1"),
        QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET DESCRICAO = 'LUZ DE MARÇO' WHERE ID = %1"),
        descricaoNula,
        QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET IDCATEGORIA = 32 WHERE ID = %1"),
        QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET IDIGREJA = 2 WHERE ID = %1"),
        QStringLiteral(
            "UPDATE TBL_ENTRADA_SAIDA SET TIPO = 'CREDITO', DEBITO = 0, CREDITO = 800000 WHERE ID = %1"),
    };
    for (const QString &mudanca : mudancas) {
        SCOPED_TRACE(mudanca.toStdString());
        const qint64 id = gravador.grava(luz);
        Lido lido = carregado(id);
        exec(mudanca.arg(id));
        // What the other user left is kept, to prove that neither altera nor exclui overwrote it.
        const QString doOutro = stored(linha.arg(id)).toString();

        Lancamento meu = luz;
        // 81,00 differs from the stored 80,00, so any write by altera would show in the row.
        meu.valor = Money::fromCents(8100);
        EXPECT_EQ(gravador.altera(lido, meu), Desfecho::AlteradoPorOutro);
        EXPECT_EQ(gravador.exclui(lido), Desfecho::AlteradoPorOutro);
        EXPECT_EQ(stored(linha.arg(id)).toString(), doOutro);
    }

    // A stored empty description, read back as it is, still matches.
    const qint64 id = gravador.grava(luz);
    // The description is NULL before the entry is read, so the Lido holds NULL too and the
    // comparison still matches.
    exec(descricaoNula.arg(id));
    Lido lido = carregado(id);
    Lancamento meu = luz;
    meu.valor = Money::fromCents(8100);
    // altera also brings the Lido up to date, so the second change below compares equal to the row
    // that was just written.
    ASSERT_EQ(gravador.altera(lido, meu), Desfecho::Feito);
    // The entry read now holds what was written: a second change goes
    // through, and so does the delete.
    meu.valor = Money::fromCents(8250);
    ASSERT_EQ(gravador.altera(lido, meu), Desfecho::Feito);
    // The description is back to "CONTA DE LUZ" from `meu`, and 82,50 is stored as 825000.
    EXPECT_EQ(stored(linha.arg(id)).toString(), QStringLiteral("CONTA DE LUZ|2026-03-05|DEBITO|31|825000|0"));
    EXPECT_EQ(gravador.exclui(lido), Desfecho::Feito);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM TBL_ENTRADA_SAIDA WHERE ID = %1").arg(id)).toInt(),
              0);
}

TEST_F(LivroCaixaTest, SearchTakesBothDaysWholeAndOnlyTheCongregation)
{
    // Only the March rows of kMatriz should come back: ANTES, DEPOIS and OUTRA IGREJA fall
    // outside.
    lanca("2026-02-28", "ANTES", kOfertas, kMatriz, {}, reais("1000,00"));
    lanca("2026-03-01", "PRIMEIRO DIA", kOfertas, kMatriz, {}, reais("100,00"));
    lanca("2026-03-31 18:30:00", "ÚLTIMO DIA COM HORA", kEnergia, kMatriz, reais("200,00"), {});
    lanca("2026-03-31", "ÚLTIMO DIA", kAluguel, kMatriz, reais("50,00"), {});
    lanca("2026-03-15", "OUTRA IGREJA", kOfertas, kNorte, {}, reais("999,00"));
    lanca("2026-04-01", "DEPOIS", kEnergia, kMatriz, reais("1000,00"), {});

    Dataset lista(&DM->ADOConexao);
    lista.setSql(sqlBusca());
    definePeriodo(lista, QDate(2026, 3, 1), QDate(2026, 3, 31));
    lista.setParam(QStringLiteral("widigreja"), kMatriz);
    lista.open();
    QStringList descricoes;
    for (int r = 0; r < lista.recordCount(); ++r)
        descricoes.append(lista.valueAt(r, QStringLiteral("DESCRICAO")).toString());
    // The 18:30 entry on the 31st is included, so the period's last day counts whole; it comes
    // after the date-only entry of the same day.
    EXPECT_EQ(descricoes, (QStringList{"PRIMEIRO DIA", "ÚLTIMO DIA", "ÚLTIMO DIA COM HORA"}));
    // Balance 100,00 − 200,00 − 50,00 = −150,00; textoSaldo prints it with a minus sign, and
    // 1234,5 with a thousands point and two decimals.
    EXPECT_EQ(saldo(lista), -reais("150,00"));
    EXPECT_EQ(textoSaldo(saldo(lista)), QStringLiteral("Saldo R$ -150,00"));
    EXPECT_EQ(textoSaldo(reais("1234,5")), QStringLiteral("Saldo R$ 1.234,50"));

    // Only the credits of the same period, through the typed statement.
    lista.setSql(sqlPorTipo());
    lista.setParam(QStringLiteral("wtipo"), kCredito);
    lista.open();
    ASSERT_EQ(lista.recordCount(), 1);
    EXPECT_EQ(lista.asString(QStringLiteral("DESCRICAO")), QStringLiteral("PRIMEIRO DIA"));
}

// The category list keeps only the categories of `wtipo`, sorted by name.
TEST_F(LivroCaixaTest, CategoryListHoldsTheTypesCategoriesByName)
{
    Dataset categorias(&DM->ADOConexao);
    categorias.setSql(sqlCategorias());
    const struct
    {
        // The reference binds to kDebito and kCredito, which outlive the array.
        const QString &tipo;
        QStringList nomes;
    } casos[] = {{kDebito, {"ALUGUEL", "ENERGIA"}}, {kCredito, {"DÍZIMOS", "OFERTAS"}}};
    for (const auto &c : casos) {
        // The dataset is closed before the parameter changes, so open runs the query again for the
        // new type.
        categorias.close();
        categorias.setParam(QStringLiteral("wtipo"), c.tipo);
        categorias.open();
        QStringList nomes;
        for (int r = 0; r < categorias.recordCount(); ++r)
            nomes.append(categorias.valueAt(r, QStringLiteral("CATEGORIA")).toString());
        EXPECT_EQ(nomes, c.nomes);
    }
}
