// The individual tithes' rules over a real church database: a tithe and its
// cash-book credit are written together or not at all.
#include "CaixaFixture.h"
#include "ChurchOnBothBackends.h"
#include "Dizimos.h"

#include "Database.h"
#include "Transaction.h"

#include <gtest/gtest.h>

namespace {

// Fixture on CaixaFixture whose member 12 has a double quote, an accent and an apostrophe in the
// name, so every test here also checks that names survive quoting on the way into the tithe and
// the credit's description.
class DizimosTest : public CaixaFixture
{
protected:
    void SetUp() override
    {
        // Without the base database there is nothing to insert into, so a fatal failure there ends
        // this setup early.
        CaixaFixture::SetUp();
        if (HasFatalFailure())
            return;
        // In the SQL the apostrophe is doubled; the stored name has a single one, as the helper
        // below types it.
        exec(QStringLiteral(
            "INSERT INTO TBL_MEMBROS (ID, NOME, ATIVO) VALUES (12, 'JOSÉ \"ZÉ\" D''ÁVILA', 1)"));
    }

    // Builds a typed tithe for member 12 on 10/03/2026; `inclui` says whether the cash-book credit
    // is written with it, and defaults to yes.
    static Dizimos::Digitado digitado(const QString &forma, const QString &valor, bool inclui = true)
    {
        return {12,    QStringLiteral("JOSÉ \"ZÉ\" D'ÁVILA"), QStringLiteral("10/03/2026"), forma, valor,
                inclui};
    }

    int contagem(const char *tabela)
    {
        // The table name is pasted into the SQL, so callers pass literal table names only.
        return stored(QStringLiteral("SELECT count(*) FROM %1").arg(tabela)).toInt();
    }
};

// On the file and on a server.
using DizimosAmbos = ChurchOnBothBackends<DizimosTest>;

} // namespace

// Each case breaks exactly one rule; confere then gives nothing and writes that rule's message
// through the pointer.
TEST(DizimosConfere, RefusesWhatCannotBeATithe)
{
    const struct
    {
        Dizimos::Digitado d;
        const char *erro;
    } casos[] = {
        {{QVariant(), "", "10/03/2026", "PIX", "10,00"},
         "Escolha o Membro pelo Código do Envelope ou pelo Nome."},
        {{12, "X", "30/02/2026", "PIX", "10,00"}, "Informe uma data válida (dia/mês/ano)."},
        {{12, "X", "10/03/2026", "", "10,00"}, "Informe a forma de pagamento (até 20 caracteres)."},
        {{12, "X", "10/03/2026", "PIX", "0,00"}, "O valor do dízimo deve ser maior que zero."},
        {{12, "X", "10/03/2026", "PIX", "10,005"}, "Informe o valor com no máximo duas casas decimais."},
    };
    for (const auto &c : casos) {
        QString erro;
        EXPECT_FALSE(Dizimos::confere(c.d, &erro));
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
    }
}

// The four cases are inclusion × failure. A failing credit undoes the tithe (0, 0); without
// inclusion the missing category is never touched, so the tithe alone is written (1, 0).
TEST_P(DizimosAmbos, TitheAndCreditAreWrittenTogetherOrNotAtAll)
{
    const struct
    {
        bool inclui;
        bool falhaNoCaixa;
        int dizimos;
        int creditos;
    } casos[] = {{true, false, 1, 1}, {false, false, 1, 0}, {true, true, 0, 0}, {false, true, 1, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << "inclui " << c.inclui << ", falha " << c.falhaNoCaixa);
        // Both tables are emptied first, so each case's counts are its own.
        exec(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA"));
        exec(QStringLiteral("DELETE FROM TBL_DIZIMOS"));
        // A cash book without the tithes' category refuses the credit.
        if (c.falhaNoCaixa)
            exec(QStringLiteral("DELETE FROM TBL_CATEGORIAS WHERE ID = 29"));
        const auto dizimo = Dizimos::confere(
            digitado(QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("150,50"), c.inclui), nullptr);
        ASSERT_TRUE(dizimo);
        // A case that expects a tithe row is one where grava must succeed.
        if (c.dizimos)
            Dizimos::grava(DM->ADOConexao, *dizimo);
        else
            EXPECT_THROW(Dizimos::grava(DM->ADOConexao, *dizimo), DatabaseError);
        EXPECT_EQ(contagem("TBL_DIZIMOS"), c.dizimos);
        EXPECT_EQ(contagem("TBL_ENTRADA_SAIDA"), c.creditos);
        // The category is put back so the next case starts with a cash book that accepts the
        // credit.
        if (c.falhaNoCaixa)
            exec(QStringLiteral(
                "INSERT INTO TBL_CATEGORIAS (ID, CATEGORIA, TIPO) VALUES (29, 'DÍZIMOS', 'CREDITO')"));
    }
    // The database is usable afterwards: no transaction was left open.
    Transaction tx(DM->ADOConexao);
    tx.commit();
}

TEST_F(DizimosTest, CreditCarriesTheTitheAndGoesWithIt)
{
    // The typed "1.234,56" is stored as 12345600, and "10/03/2026" as 2026-03-10.
    const qint64 id = Dizimos::grava(
        DM->ADOConexao,
        *Dizimos::confere(digitado(QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("1.234,56")), nullptr));
    EXPECT_EQ(stored(QStringLiteral(
                         "SELECT ID_MEMBRO || '|' || DATA || '|' || FORMA || '|' || VALOR FROM TBL_DIZIMOS"))
                  .toString(),
              QStringLiteral("12|2026-03-10|CARTÃO CRÉDITO|12345600"));
    // The credit has the same date and amount, category 29, congregation 1, no debit, a
    // description of "Dízimo de: " plus the name, and ID_DIZIMO pointing back at the tithe.
    EXPECT_EQ(
        stored(QStringLiteral(
                   "SELECT DATA || '|' || DESCRICAO || '|' || TIPO || '|' || IDCATEGORIA || '|' || "
                   "IDIGREJA || '|' || DEBITO || '|' || CREDITO || '|' || ID_DIZIMO FROM TBL_ENTRADA_SAIDA"))
            .toString(),
        QStringLiteral("2026-03-10|Dízimo de: JOSÉ \"ZÉ\" D'ÁVILA|CREDITO|29|1|0|12345600|%1").arg(id));
    // exclui removes the tithe and its credit together and answers true; the repeat finds nothing
    // and answers false.
    EXPECT_TRUE(Dizimos::exclui(DM->ADOConexao, id));
    EXPECT_EQ(contagem("TBL_DIZIMOS"), 0);
    EXPECT_EQ(contagem("TBL_ENTRADA_SAIDA"), 0);
    EXPECT_FALSE(Dizimos::exclui(DM->ADOConexao, id));
}

TEST_F(DizimosTest, AMemberCodeWithoutMemberIsRefused)
{
    Dizimos::Digitado d = digitado(QStringLiteral("PIX"), QStringLiteral("10,00"));
    d.idMembro = 999;
    try {
        // confere does not look up the member, so code 999 passes it. It is grava that refuses,
        // with a std::runtime_error naming the code, and it leaves neither row.
        Dizimos::grava(DM->ADOConexao, *Dizimos::confere(d, nullptr));
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Não existe membro com o código 999."));
    }
    EXPECT_EQ(contagem("TBL_DIZIMOS"), 0);
    EXPECT_EQ(contagem("TBL_ENTRADA_SAIDA"), 0);
}

INSTANTIATE_TEST_SUITE_P(Ambos, DizimosAmbos, BothBackends::all, BothBackends::name);
