// The cash book's seven reports over a small cash book of two
// congregations, checked in the text of the PDF they export.
#include "CaixaFixture.h"
#include "Impressos.h"
#include "LivroCaixa.h"
#include "RelEntradaSaida.h"

#include <QRegularExpression>

namespace {

using RelEntradaSaida::Periodo;

// March 2026 is the period of every report here. The print time appears in the footers, as
// "02/04/2026 09:30".
const Periodo kMarco{QDate(2026, 3, 1), QDate(2026, 3, 31)};
const QDateTime kImpressoEm(QDate(2026, 4, 2), QTime(9, 30));

class RelEntradaSaidaTest : public CaixaFixture
{
protected:
    void SetUp() override
    {
        CaixaFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The fifth argument of lanca is the debit and the sixth the credit, as the printed rows
        // below show. For the main congregation in March, debits total 1.000,00 and credits
        // 1.000,00 plus half a centavo.
        lanca("2026-03-02", "OFERTA DO CULTO", kOfertas, kMatriz, {}, reais("1.000,00"));
        lanca("2026-03-03", "CONTA DE LUZ", kEnergia, kMatriz, reais("150,25"), {});
        lanca("2026-03-10", "ALUGUEL DE MARÇO", kAluguel, kMatriz, reais("800,00"), {});
        // Half a centavo, as an older entry may hold: it prints as 0,01.
        lanca("2026-03-15", "DÍZIMO ANTIGO", kDizimos, kMatriz, {}, Money::fromRaw(50));
        // The entry at 20:00 on the last day checks that the period's end takes the whole day, not
        // only its midnight.
        lanca("2026-03-31 20:00:00", "CONTA DE LUZ 2", kEnergia, kMatriz, reais("49,75"), {});
        lanca("2026-03-05", "OFERTA NORTE", kOfertas, kNorte, {}, reais("300,00"));
        lanca("2026-03-06", "LUZ NORTE", kEnergia, kNorte, reais("100,00"), {});
        // This one is dated the day after the period, so its 5.000,00 must appear in no March
        // report.
        lanca("2026-04-01", "FORA DO PERÍODO", kOfertas, kMatriz, {}, reais("5.000,00"));
    }

    QString pdfText(const report::ReportDocument &doc) { return textoDoPdf(doc, QDir(home.path())); }
};

// Lines of `text` that contain every one of `parts`.
int linesWith(const QString &text, const QStringList &parts)
{
    // Counts lines that hold all the parts, so each expected row is checked to appear exactly
    // once. An empty parts list counts every line.
    int count = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        bool all = true;
        for (const QString &p : parts)
            all = all && line.contains(p);
        count += all;
    }
    return count;
}

} // namespace

TEST_F(RelEntradaSaidaTest, SearchListPrintsItsRowsAndBothSums)
{
    // The list is built as the cash book's search builds it, from LivroCaixa's SQL, period and
    // congregation. The report prints whatever rows the dataset holds.
    Dataset lista(&DM->ADOConexao);
    lista.setSql(LivroCaixa::sqlBusca());
    LivroCaixa::definePeriodo(lista, kMarco.inicio, kMarco.fim);
    lista.setParam(QStringLiteral("widigreja"), kMatriz);
    lista.open();
    const QString text = pdfText(RelEntradaSaida::entradaSaida(lista, QStringLiteral("MATRIZ"), kImpressoEm));
    EXPECT_EQ(linesWith(text, {"Relatório Débito/Crédito por Igreja", "MATRIZ"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"DATA", "DESCRIÇÃO", "TIPO", "DÉBITO", "CRÉDITO"}), 1);
    EXPECT_EQ(linesWith(text, {"02/03/2026", "OFERTA DO CULTO", "CREDITO", "0,00", "1.000,00"}), 1);
    EXPECT_EQ(linesWith(text, {"15/03/2026", "DÍZIMO ANTIGO", "CREDITO", "0,01"}), 1);
    EXPECT_EQ(linesWith(text, {"31/03/2026", "CONTA DE LUZ 2", "DEBITO", "49,75"}), 1);
    // The debits are 150,25 + 800,00 + 49,75 = 1.000,00; the credits 1.000,00 plus half a centavo
    // print as 1.000,01.
    EXPECT_EQ(linesWith(text, {"1.000,00 1.000,01"}), 1) << "sums of the debits and the credits";
    EXPECT_FALSE(text.contains(QStringLiteral("NORTE")));
    EXPECT_FALSE(text.contains(QStringLiteral("FORA DO PERÍODO")));
}

TEST_F(RelEntradaSaidaTest, ByCategoryGroupsWithTheSumsOfEachCategory)
{
    const QString text = pdfText(
        RelEntradaSaida::porCategoria(*DM->Query_EntradaSaidaCategorias, kMarco, kMatriz, kImpressoEm));
    EXPECT_EQ(linesWith(text, {"Relatório por Categoria"}), 1);
    EXPECT_EQ(linesWith(text, {"Data:", "Descrição:", "Débito:", "Crédito:"}), 1);
    // Categories in Portuguese order, each followed by its sums.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList sequence;
    for (const QString &line : lines) {
        const QString l = line.trimmed();
        if (QStringList{"ALUGUEL", "DÍZIMOS", "ENERGIA", "OFERTAS"}.contains(l)
            || QRegularExpression(QStringLiteral("^[0-9.]+,[0-9]{2} [0-9.]+,[0-9]{2}$")).match(l).hasMatch())
            sequence.append(l);
    }
    EXPECT_EQ(sequence,
              (QStringList{"ALUGUEL", "800,00 0,00", "DÍZIMOS", "0,00 0,01", "ENERGIA", "200,00 0,00",
                           "OFERTAS", "0,00 1.000,00"}))
        << text.toStdString();
    EXPECT_EQ(linesWith(text, {"03/03/2026", "CONTA DE LUZ", "150,25", "0,00"}), 1);
    EXPECT_EQ(linesWith(text, {"02/04/2026 09:30", "Página 1 de 1"}), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("NORTE")));
}

TEST_F(RelEntradaSaidaTest, OneCategoryListsOnlyItsEntries)
{
    // Only kEnergia in the main congregation: the two light bills, 200,00 together. LUZ NORTE is
    // the same category but the other congregation.
    const QString text = pdfText(RelEntradaSaida::categoriaEspecifica(*DM->Query_EspecificarCategoria, kMarco,
                                                                      kMatriz, kEnergia, kImpressoEm));
    EXPECT_EQ(linesWith(text, {"Relatório por Categoria", "ENERGIA"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"CONTA DE LUZ", "150,25"}), 1);
    EXPECT_EQ(linesWith(text, {"CONTA DE LUZ 2", "49,75"}), 1);
    EXPECT_EQ(linesWith(text, {"200,00 0,00"}), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("ALUGUEL")));
    EXPECT_FALSE(text.contains(QStringLiteral("LUZ NORTE")));
}

TEST_F(RelEntradaSaidaTest, CreditsAndDebitsOfThePeriodWithTheirTotal)
{
    const QString creditos =
        pdfText(RelEntradaSaida::creditos(*DM->Query_EntradaSaidaCreditos, kMarco, kMatriz, kImpressoEm));
    EXPECT_EQ(
        linesWith(creditos, {"Relatório de créditos por período", "Período de: 01/03/2026 à 31/03/2026"}), 1)
        << creditos.toStdString();
    EXPECT_EQ(linesWith(creditos, {"Data:", "Descrição:", "Categoria:", "Crédito:"}), 1);
    EXPECT_EQ(linesWith(creditos, {"02/03/2026", "OFERTA DO CULTO", "OFERTAS", "1.000,00"}), 1);
    EXPECT_EQ(linesWith(creditos, {"15/03/2026", "DÍZIMO ANTIGO", "DÍZIMOS", "0,01"}), 1);
    // The last line of the text is the period's total: 1.000,00 + half a centavo, printed as
    // 1.000,01.
    EXPECT_EQ(creditos.trimmed().split(QLatin1Char('\n')).last().trimmed(), QStringLiteral("1.000,01"));
    EXPECT_FALSE(creditos.contains(QStringLiteral("CONTA DE LUZ")));

    const QString debitos = pdfText(RelEntradaSaida::debitos(*DM->Query_EntradaSaidaDebitos, kMarco, kNorte,
                                                             "CONGREGAÇÃO NORTE", kImpressoEm));
    EXPECT_EQ(linesWith(debitos, {"Relatório de Débitos por período"}), 1) << debitos.toStdString();
    EXPECT_EQ(linesWith(debitos, {"CONGREGAÇÃO NORTE"}), 1);
    EXPECT_EQ(linesWith(debitos, {"Período de: 01/03/2026 à 31/03/2026"}), 1);
    EXPECT_EQ(linesWith(debitos, {"06/03/2026", "LUZ NORTE", "ENERGIA", "100,00"}), 1);
    EXPECT_EQ(debitos.trimmed().split(QLatin1Char('\n')).last().trimmed(), QStringLiteral("100,00"));
    EXPECT_FALSE(debitos.contains(QStringLiteral("OFERTA")));

    // Without a congregation nothing is selected.
    RelEntradaSaida::creditos(*DM->Query_EntradaSaidaCreditos, kMarco, QVariant(), kImpressoEm);
    EXPECT_TRUE(DM->Query_EntradaSaidaCreditos->isEmpty());
}

TEST_F(RelEntradaSaidaTest, DebitChartIsOneBarPerCategoryOnOnePage)
{
    // Forty more rent debits on one day, so the category holds many rows yet must still draw one
    // bar. The rectangle count assumes the page draws no other rectangles.
    for (int i = 0; i < 40; ++i)
        lanca("2026-03-20", "MATERIAL", kAluguel, kMatriz, reais("1,00"), {});
    const report::ReportDocument doc =
        RelEntradaSaida::graficoDebitos(*DM->Query_EntradaSaidaDebitos, kMarco, kMatriz, kImpressoEm);
    EXPECT_EQ(doc.pageCount(), 1);
    int bars = 0;
    for (const report::DrawItem &item : doc.pages.value(0).items)
        bars += item.kind == report::DrawItem::Kind::Rect;
    EXPECT_EQ(bars, 2);
    const QString text = pdfText(doc);
    EXPECT_EQ(linesWith(text, {"Gráfico de Débitos no Período"}), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("840,00"))) << text.toStdString(); // 800 + 40 × 1
    EXPECT_TRUE(text.contains(QStringLiteral("200,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("ALUGUEL")));
    EXPECT_TRUE(text.contains(QStringLiteral("ENERGIA")));
}

TEST_F(RelEntradaSaidaTest, GeneralReportTotalsEachCongregationAndAllOnce)
{
    // A third congregation with only a debit. Its balance is negative and prints both as (R$
    // 50,00) and as -R$ 50,00.
    exec(QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (3, 'CONGREGAÇÃO SUL')"));
    lanca("2026-03-07", "LUZ SUL", kEnergia, 3, reais("50,00"), {});
    const QString text = pdfText(RelEntradaSaida::geral(*DM->Query_EntradaSaidaGeral, kMarco, kImpressoEm));
    EXPECT_EQ(linesWith(text, {"Relatório de Entradas e Saídas por Período"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"Período de: 01/03/2026 à 31/03/2026"}), 1);
    // Grand totals: debits 1.000,00 + 100,00 + 50,00 = 1.150,00; credits 1.000,01 + 300,00 =
    // 1.300,01; balance 150,01.
    const QStringList esperadas[] = {{"Total Débito:", "R$ 1.000,00"},
                                     {"Total Crédito:", "R$ 1.000,01"},
                                     {"Saldo:", "R$ 0,01"},
                                     {"Total Débito:", "R$ 100,00"},
                                     {"Total Crédito:", "R$ 300,00"},
                                     {"Saldo:", "R$ 200,00"},
                                     {"Total Débito:", "R$ 50,00"},
                                     {"Saldo:", "(R$ 50,00)"},
                                     {"-R$ 50,00"},
                                     {"Total Geral Débito:", "R$ 1.150,00"},
                                     {"Total Geral Crédito:", "R$ 1.300,01"},
                                     {"Saldo (LIQUÍDO) Geral:", "R$ 150,01"}};
    for (const QStringList &e : esperadas)
        EXPECT_EQ(linesWith(text, e), 1) << e.join(' ').toStdString() << "\n" << text.toStdString();
    // The southern congregation had no credit: its line has no value.
    EXPECT_EQ(linesWith(text, {"Total Crédito:"}), 3);
    EXPECT_EQ(linesWith(text, {"Total Crédito:", "R$"}), 2);
    EXPECT_LT(text.indexOf(QStringLiteral("MATRIZ")), text.indexOf(QStringLiteral("CONGREGAÇÃO NORTE")));
    EXPECT_LT(text.indexOf(QStringLiteral("CONGREGAÇÃO NORTE")),
              text.indexOf(QStringLiteral("CONGREGAÇÃO SUL")));
}

TEST_F(RelEntradaSaidaTest, GeneralReportOverManyPagesPrintsTheGrandTotalsOnTheLastOnly)
{
    // Twelve more congregations, each with a 10,00 credit, so the report must run past one page.
    for (int igreja = 10; igreja < 22; ++igreja) {
        exec(QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES (%1, 'IGREJA %1')")
                 .arg(igreja));
        lanca("2026-03-09", "OFERTA", kOfertas, igreja, {}, reais("10,00"));
    }
    const report::ReportDocument doc =
        RelEntradaSaida::geral(*DM->Query_EntradaSaidaGeral, kMarco, kImpressoEm);
    ASSERT_GE(doc.pageCount(), 2);
    for (int p = 0; p < doc.pageCount(); ++p) {
        int totals = 0;
        for (const report::DrawItem &item : doc.pages.at(p).items)
            totals += doc.textOf(item, p) == QStringLiteral("Total Geral Crédito:");
        EXPECT_EQ(totals, p == doc.pageCount() - 1 ? 1 : 0) << "page " << p + 1;
    }
    // 1.000,01 + 300,00 + 12 × 10,00 = 1.420,01, printed once.
    EXPECT_EQ(linesWith(pdfText(doc), {"Total Geral Crédito:", "R$ 1.420,01"}), 1);
}
