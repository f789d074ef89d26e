// The payment receipt: the amount in words as it is typed, and the printed
// receipt with the church's data, figures and words that match.
#include "Impressos.h"
#include "InstalledChurch.h"
#include "RelRecibo.h"
#include "U_Recibo.h"

#include "CupsServer.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"
#include "PrinterAnswer.h"

#include <PageRenderer.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class Recibo : public InstalledChurch
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        if (HasFatalFailure())
            return;
        // The church data the receipt header must show; each value is looked for in the PDF text
        // below.
        exec(QStringLiteral("UPDATE TBL_DADOS_IGREJA SET NOME_IGREJA = 'IGREJA DA PAZ', "
                            "ENDERECO = 'RUA DAS FLORES, 10', CNPJ = '12.345.678/0001-90', "
                            "PASTOR_PRESIDENTE = 'PR. JOÃO SIMÕES'"));
    }

    QString pdfText(const report::ReportDocument &doc) { return textoDoPdf(doc, QDir(home.path()), false); }
};

} // namespace

TEST_F(Recibo, PrintsTheChurchFiguresAndMatchingWords)
{
    QString erro;
    // confere checks the amount before any printing; the result is dereferenced for imprime, and
    // on refusal erro holds the message shown by the ASSERT.
    const auto recibo = RelRecibo::confere(QStringLiteral("MARIA DA CONCEIÇÃO"), QStringLiteral("1.500,25"),
                                           QStringLiteral("LIMPEZA DO TEMPLO"), &erro);
    ASSERT_TRUE(recibo) << erro.toStdString();
    // A logo file that is not there leaves its frame empty.
    const report::ReportDocument doc =
        RelRecibo::imprime(*DM->ADOQueryDadosIgreja, *recibo, home.filePath(QStringLiteral("sem-logo.bmp")),
                           QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    ASSERT_EQ(doc.pageCount(), 1);
    const QString text = pdfText(doc);
    // The figure 1.500,25 and its words must both appear: one thousand, five hundred reais and
    // twenty-five centavos, joined by "E" before the centavos.
    for (const char *parte :
         {"IGREJA DA PAZ", "RUA DAS FLORES, 10", "CNPJ: 12.345.678/0001-90", "Recibo", "04/05/2026",
          "Recebi, da Igreja supracitada, a importância líquida de R$ 1.500,25",
          "(UM MIL, QUINHENTOS REAIS E VINTE E CINCO CENTAVOS)", "pelo que assino o presente recibo.",
          "Referente a: LIMPEZA DO TEMPLO", "Favorecido: MARIA DA CONCEIÇÃO", "PR. JOÃO SIMÕES"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(parte))) << parte << "\n" << text.toStdString();

    // With the logo present it is drawn in its frame.
    QImage logo(40, 40, QImage::Format_RGB32);
    // A solid fill makes any point inside the logo's frame show dark green, however the picture is
    // scaled into it.
    logo.fill(Qt::darkGreen);
    const QString arquivo = home.filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(logo.save(arquivo));
    const report::ReportDocument comLogo = RelRecibo::imprime(*DM->ADOQueryDadosIgreja, *recibo, arquivo);
    const QImage pagina = report::PageRenderer(comLogo).render(0, 4);
    // The sampled point is scaled by the same factor 4 passed to render, so it lands on page
    // pixels inside the logo frame.
    EXPECT_EQ(pagina.pixelColor(int((6.35 + 3.7 + 10) * 4), int((6.35 + 1.3 + 10) * 4)),
              QColor(Qt::darkGreen));
}

TEST_F(Recibo, AmountsWithoutWordsAreRefusedBeforePrinting)
{
    // Each case pairs an amount that has no words with the exact message: more than two decimals,
    // a negative value, and thirteen digits of reais.
    const struct
    {
        const char *valor;
        const char *erro;
    } casos[] = {{"12,345", "Informe o valor com no máximo duas casas decimais."},
                 {"-5,00", "Não há extenso para um valor negativo."},
                 {"1.000.000.000.000", "O valor não pode passar de 999.999.999.999,99."}};
    for (const auto &c : casos) {
        QString erro;
        // Name and reference are left empty, yet the message expected is the amount's.
        EXPECT_FALSE(RelRecibo::confere({}, QString::fromUtf8(c.valor), {}, &erro));
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
    }
}

TEST_F(Recibo, WindowWritesTheWordsAsTheAmountIsTypedAndPrints)
{
    TFormRecibo window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Recibo"));
    auto *valor = window.findChild<QLineEdit *>(QStringLiteral("Edit_Valor"));
    auto *extenso = window.findChild<QLineEdit *>(QStringLiteral("Edit_Extenso"));
    ASSERT_TRUE(valor && extenso);
    // The words field is disabled: its text comes only from the amount.
    EXPECT_FALSE(extenso->isEnabled());

    valor->setFocus();
    typeText(valor, QStringLiteral("121,"));
    EXPECT_EQ(extenso->text(), QStringLiteral("CENTO E VINTE E UM REAIS")); // "121," is not yet an amount
    // "121,5" is read as 121,50, so the centavos are fifty, not five.
    typeText(valor, QStringLiteral("5"));
    EXPECT_EQ(extenso->text(), QStringLiteral("CENTO E VINTE E UM REAIS E CINQUENTA CENTAVOS"));

    auto *favorecido = window.findChild<QLineEdit *>(QStringLiteral("Edit_Favorecido"));
    favorecido->setFocus();
    // Typed lowercase appears in uppercase in the field.
    typeText(favorecido, QStringLiteral("jose"));
    EXPECT_EQ(favorecido->text(), QStringLiteral("JOSE"));

    // documentoMostrado catches the document the click shows, so its text can be read like any
    // other report.
    const report::ReportDocument shown = documentoMostrado(
        [&] { window.findChild<QPushButton *>(QStringLiteral("btn_ImprimeRecibo"))->click(); });
    ASSERT_EQ(shown.pageCount(), 1);
    const QString text = pdfText(shown);
    EXPECT_TRUE(text.contains(QStringLiteral("R$ 121,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(CENTO E VINTE E UM REAIS E CINQUENTA CENTAVOS)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Favorecido: JOSE")));

    // Clearing the amount empties the words. Printing then raises one message box, with a
    // non-empty text, in place of a receipt.
    valor->clear();
    EXPECT_EQ(extenso->text(), QString());
    MessageBoxAnswerer answers;
    window.findChild<QPushButton *>(QStringLiteral("btn_ImprimeRecibo"))->click();
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_FALSE(answers.texts().first().isEmpty());
}

TEST_F(Recibo, ReceiptReachesThePrinter)
{
    CupsServer server;
    // The print server must report no problem before its printed text and page count mean
    // anything.
    ASSERT_EQ(server.problem(), QString());
    PrinterAnswer dialog;
    TFormRecibo window;
    // The fields are filled with setText, not typed; the printed words must still match the
    // amount.
    window.findChild<QLineEdit *>(QStringLiteral("Edit_Favorecido"))
        ->setText(QStringLiteral("MARIA DA CONCEIÇÃO"));
    window.findChild<QLineEdit *>(QStringLiteral("Edit_Valor"))->setText(QStringLiteral("1.500,25"));
    window.findChild<QLineEdit *>(QStringLiteral("Edit_Referente"))
        ->setText(QStringLiteral("LIMPEZA DO TEMPLO"));
    ASSERT_TRUE(printFromPreview(
        [&] { window.findChild<QPushButton *>(QStringLiteral("btn_ImprimeRecibo"))->click(); }));

    // simplified folds line breaks and repeated spaces, so a phrase wrapped across lines in the
    // printed text still matches.
    const QString text = server.printedText().simplified();
    for (const char *part :
         {"IGREJA DA PAZ", "a importância líquida de R$ 1.500,25",
          "(UM MIL, QUINHENTOS REAIS E VINTE E CINCO CENTAVOS)", "Favorecido: MARIA DA CONCEIÇÃO"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(server.printedPages(), 1);
}

// The words always belong to the amount beside them: an amount the receipt
// will not print has none, and long words are shown from their start.
TEST_F(Recibo, WordsFollowTheAmountAndLongOnesShowFromTheirStart)
{
    TFormRecibo window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *valor = window.findChild<QLineEdit *>(QStringLiteral("Edit_Valor"));
    auto *extenso = window.findChild<QLineEdit *>(QStringLiteral("Edit_Extenso"));
    ASSERT_TRUE(valor && extenso);

    valor->setFocus();
    // Twelve digits of reais, the largest allowed range. The words run past the field's width, and
    // cursor position 0 keeps their start in view.
    typeText(valor, QStringLiteral("987.654.321.987,65"));
    EXPECT_TRUE(extenso->text().startsWith(QStringLiteral("NOVECENTOS E OITENTA E SETE BILH")))
        << extenso->text().toStdString();
    EXPECT_EQ(extenso->cursorPosition(), 0);

    QTest::keyClick(valor, Qt::Key_Home);
    // Home then "-" turns the amount negative. The field takes it, but confere refuses negatives,
    // so the words are cleared, not left as those of the positive amount.
    typeText(valor, QStringLiteral("-"));
    EXPECT_EQ(valor->text(), QStringLiteral("-987.654.321.987,65"));
    EXPECT_EQ(extenso->text(), QString());

    // A thirteenth digit is refused as it is typed: the amount and its
    // words stay those of the twelve.
    valor->selectAll();
    typeText(valor, QStringLiteral("1000000000000"));
    EXPECT_EQ(valor->text(), QStringLiteral("100000000000"));
    EXPECT_EQ(extenso->text(), QStringLiteral("CEM BILHOES DE REAIS"));
}
