// The tithe statement and the tithe report by congregation and period, in
// the text of their PDF.
#include "CaixaFixture.h"
#include "Impressos.h"
#include "RelDizimos.h"

namespace {

class RelDizimosTest : public CaixaFixture
{
protected:
    void SetUp() override
    {
        CaixaFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The name holds double quotes and an SQL-doubled apostrophe, stored as D'ÁVILA; the
        // statement must print it unchanged.
        exec(QStringLiteral(
            "INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES "
            "(12, 'JOSÉ \"ZÉ\" D''ÁVILA', 1, 1), (13, 'ANA LIMA', 1, 1), (14, 'RUI NORTE', 2, 1)"));
        // Member 12 has two tithes either side of a new year. Member 13 has one on each side of
        // 31/01/2026, and member 14 belongs to congregation 2.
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
    // Only member 12's tithes are listed. The indexOf order proves the December tithe prints
    // before the January one.
    const QString text = pdfText(RelDizimos::extrato(*DM->ADOQueryListaDizimista, 12));
    EXPECT_TRUE(text.contains(QStringLiteral("Extrato de Dízimos do Membro"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("JOSÉ \"ZÉ\" D'ÁVILA")));
    const int primeiro = text.indexOf(QStringLiteral("15/12/2025 PIX R$ 100,00"));
    const int segundo = text.indexOf(QStringLiteral("10/01/2026 CARTÃO CRÉDITO R$ 1.234,56"));
    EXPECT_GE(primeiro, 0);
    EXPECT_GT(segundo, primeiro);
    EXPECT_FALSE(text.contains(QStringLiteral("ANA LIMA")));
}

// The pictures on a page of the document, as they are drawn.
static QList<report::DrawItem> figuras(const report::ReportDocument &doc, int page)
{
    // Keeps the page's image items in their drawing order; text and rectangles are skipped.
    QList<report::DrawItem> found;
    for (const report::DrawItem &item : doc.pages.at(page).items)
        if (item.kind == report::DrawItem::Kind::Image)
            found.append(item);
    return found;
}

TEST_F(RelDizimosTest, CongregationReportHeaderCarriesTheSameSquarePictureInItsPdf)
{
    // One report has rows and one has none: both must carry one header picture, the same image, so
    // the picture does not depend on the data.
    const report::ReportDocument comDizimos = RelDizimos::porIgreja(
        *DM->ADOQueryListaDizimistasGeral, kMatriz, QDate(2025, 12, 1), QDate(2026, 1, 31));
    const report::ReportDocument vazio = RelDizimos::porIgreja(*DM->ADOQueryListaDizimistasGeral, QVariant(),
                                                               QDate(2025, 12, 1), QDate(2026, 1, 31));
    const QList<report::DrawItem> primeira = figuras(comDizimos, 0);
    const QList<report::DrawItem> segunda = figuras(vazio, 0);
    ASSERT_EQ(primeira.size(), 1);
    ASSERT_EQ(segunda.size(), 1);
    EXPECT_FALSE(primeira[0].image.isNull());
    EXPECT_EQ(primeira[0].image, segunda[0].image) << "the same picture on every print";
    // A square frame keeps the picture from being stretched.
    EXPECT_DOUBLE_EQ(primeira[0].rect.width(), primeira[0].rect.height());

    // The picture reaches the PDF, not only the preview.
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("dizimistas.pdf"));
    report::exportPdf(comDizimos, pdf);
    QProcess pdfimages;
    // pdfimages -list prints two header lines, then one line per image. Three or more lines prove
    // at least one picture reached the exported PDF.
    pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(pdfimages.waitForFinished(30000));
    const QStringList linhas =
        QString::fromUtf8(pdfimages.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_GE(linhas.size(), 3) << "a header of two lines, then one line per picture";
}

TEST_F(RelDizimosTest, CongregationReportTakesThePeriodAcrossTheYear)
{
    // The period crosses the year, from 01/12/2025 to 31/01/2026. Member 14's tithe is in another
    // congregation, and the 01/02/2026 tithe falls after the end.
    const QString text =
        pdfText(RelDizimos::porIgreja(*DM->ADOQueryListaDizimistasGeral, kMatriz, QDate(2025, 12, 1),
                                      QDate(2026, 1, 31), QDateTime(QDate(2026, 2, 2), QTime(8, 0))));
    EXPECT_TRUE(text.contains(QStringLiteral("RELATÓRIO DE DIZIMISTAS POR PERÍODO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Período de 01/12/2025 à 31/01/2026")));
    for (const char *linha : {"Data: 15/12/2025 Forma: PIX Valor R$: 100,00",
                              "Data: 10/01/2026 Forma: CARTÃO CRÉDITO Valor R$: 1.234,56",
                              "Data: 31/01/2026 Forma: DINHEIRO Valor R$: 50,25"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(linha))) << linha;
    // 100,00 + 1.234,56 + 50,25 = 1.384,81, the three tithes listed above.
    EXPECT_TRUE(text.contains(QStringLiteral("Total Geral do Período: 1.384,81")));
    EXPECT_FALSE(text.contains(QStringLiteral("RUI NORTE")));
    EXPECT_FALSE(text.contains(QStringLiteral("7,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1")));

    // No congregation chosen: no row, the period still shown.
    const QString vazio = pdfText(RelDizimos::porIgreja(*DM->ADOQueryListaDizimistasGeral, QVariant(),
                                                        QDate(2025, 12, 1), QDate(2026, 1, 31)));
    // With QVariant() as congregation nothing is selected, but the heading still shows the period
    // asked for.
    EXPECT_TRUE(vazio.contains(QStringLiteral("Período de 01/12/2025 à 31/01/2026")));
    EXPECT_FALSE(vazio.contains(QStringLiteral("Membro:")));
}
