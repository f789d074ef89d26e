// The tithe statement and the tithe report by congregation and period, in
// the text of their PDF.
#include "CaixaFixture.h"
#include "Dizimos.h"
#include "Impressos.h"
#include "RelDizimos.h"

namespace {

class RelDizimosTest : public CaixaFixture {
protected:
    void SetUp() override
    {
        CaixaFixture::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES "
                            "(12, 'JOSÉ \"ZÉ\" D''ÁVILA', 1, 1), (13, 'ANA LIMA', 1, 1), (14, 'RUI NORTE', 2, 1)"));
        dizimo(12, "15/12/2025", "PIX", "100,00");
        dizimo(12, "10/01/2026", "CARTÃO CRÉDITO", "1.234,56");
        dizimo(13, "31/01/2026", "DINHEIRO", "50,25");
        dizimo(14, "20/01/2026", "CHEQUE", "999,00");
        dizimo(13, "01/02/2026", "DINHEIRO", "7,00");
    }

    QString pdfText(const report::ReportDocument &doc) { return textoDoPdf(doc, QDir(home.path())); }
};

} // namespace

TEST_F(RelDizimosTest, StatementListsTheMembersTithesOldestFirst)
{
    const QString text = pdfText(RelDizimos::extrato(*DM->ADOQueryListaDizimista, 12));
    EXPECT_TRUE(text.contains(QStringLiteral("Extrato de Dízimos do Membro"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("JOSÉ \"ZÉ\" D'ÁVILA")));
    const int primeiro = text.indexOf(QStringLiteral("15/12/2025 PIX R$ 100,00"));
    const int segundo = text.indexOf(QStringLiteral("10/01/2026 CARTÃO CRÉDITO R$ 1.234,56"));
    EXPECT_GE(primeiro, 0);
    EXPECT_GT(segundo, primeiro);
    EXPECT_FALSE(text.contains(QStringLiteral("ANA LIMA")));
}

TEST_F(RelDizimosTest, CongregationReportTakesThePeriodAcrossTheYear)
{
    const QString text = pdfText(RelDizimos::porIgreja(*DM->ADOQueryListaDizimistasGeral, kMatriz, QDate(2025, 12, 1),
                                                       QDate(2026, 1, 31), QDateTime(QDate(2026, 2, 2), QTime(8, 0))));
    EXPECT_TRUE(text.contains(QStringLiteral("RELATÓRIO DE DIZIMISTAS POR PERÍODO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Período de 01/12/2025 à 31/01/2026")));
    for (const char *linha :
         {"Data: 15/12/2025 Forma: PIX Valor R$: 100,00", "Data: 10/01/2026 Forma: CARTÃO CRÉDITO Valor R$: 1.234,56",
          "Data: 31/01/2026 Forma: DINHEIRO Valor R$: 50,25"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(linha))) << linha;
    EXPECT_TRUE(text.contains(QStringLiteral("Total Geral do Período: 1.384,81")));
    EXPECT_FALSE(text.contains(QStringLiteral("RUI NORTE")));
    EXPECT_FALSE(text.contains(QStringLiteral("7,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1")));

    // No congregation chosen: no row, the period still shown.
    const QString vazio = pdfText(
        RelDizimos::porIgreja(*DM->ADOQueryListaDizimistasGeral, QVariant(), QDate(2025, 12, 1), QDate(2026, 1, 31)));
    EXPECT_TRUE(vazio.contains(QStringLiteral("Período de 01/12/2025 à 31/01/2026")));
    EXPECT_FALSE(vazio.contains(QStringLiteral("Membro:")));
}
