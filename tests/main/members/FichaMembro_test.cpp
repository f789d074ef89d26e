// The member sheet, the half sheet and the transfer letter over an installed
// church database: the member the register shows, where things print, the
// photo and logo frames, a member not yet saved, and the PDF's text.
#include "FundoDaCarta.h"
#include "ImpressaoDoMembro.h"
#include "RelCartaMudanca.h"
#include "RelFichaMembro.h"
#include "U_CPR.h"

#include "InstalledChurch.h"
#include "MessageBoxAnswerer.h"

#include <PageRenderer.h>
#include <PhotoStore.h>
#include <ReportPreview.h>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using report::DrawItem;
using report::ReportDocument;

// What a preview showed: its document, the PDF file it proposes, and the
// text of the PDF it wrote there through its own export.
struct Mostrado
{
    // Number of modal previews the poll caught while the action ran; the tests expect 1 for a
    // print and 0 when printing is refused.
    int previews = 0;
    ReportDocument document;
    QString proposto;
    QString textoDoPdf; // blanks and line breaks as single blanks
};

// Runs `action`; every report preview it opens exports its PDF into `pasta`
// and is closed.
Mostrado mostrado(const QString &pasta, const std::function<void()> &action)
{
    // The timer fires inside the nested event loop of the preview's modal run, so it sees the
    // preview while `action` is still blocked. When more than one preview opens, the document,
    // path and text kept are those of the last one.
    Mostrado m;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        ++m.previews;
        m.document = preview->document();
        m.proposto = preview->proposedExportPath();
        // Only the file name of the proposed path is kept, so the PDF lands in `pasta` whatever
        // folder the preview proposed.
        const QString pdf = QDir(pasta).filePath(QFileInfo(m.proposto).fileName());
        // When the export fails, or pdftotext does not finish within 30 s, textoDoPdf stays empty
        // and every text check on it fails.
        if (preview->exportTo(pdf)) {
            QProcess pdftotext;
            pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            // Blanks as pdftotext places them vary: every run counts as one.
            if (pdftotext.waitForFinished(30000))
                m.textoDoPdf = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        }
        // Rejecting ends the modal loop so `action` can return; without it the test would hang on
        // the open preview.
        preview->reject();
    });
    // The poll runs only while `poll` lives, so it stops once this function returns.
    poll.start(5);
    action();
    return m;
}

// Gathers the text of every text item on every page, in drawing order, so a check can look for a
// string anywhere in the report.
QStringList textos(const ReportDocument &doc)
{
    QStringList all;
    for (const report::ReportPage &page : doc.pages)
        for (const DrawItem &item : page.items)
            if (item.kind == DrawItem::Kind::Text)
                all.append(item.text);
    return all;
}

// Looks only at the first page and needs an exact match; the pointer points into `doc` and is
// valid only while that document lives.
const DrawItem *comTexto(const ReportDocument &doc, const QString &text)
{
    for (const DrawItem &item : doc.pages.value(0).items)
        if (item.kind == DrawItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

// The pictures printed on the first page, by where they print.
QList<const DrawItem *> figuras(const ReportDocument &doc)
{
    QList<const DrawItem *> found;
    for (const DrawItem &item : doc.pages.value(0).items)
        if (item.kind == DrawItem::Kind::Image)
            found.append(&item);
    return found;
}

// Matches on the top-left corner alone, within 1e-6 mm; the picture's size is checked separately
// by the callers.
const DrawItem *figuraEm(const ReportDocument &doc, QPointF topLeft)
{
    for (const DrawItem *item : figuras(doc))
        if (std::abs(item->rect.left() - topLeft.x()) < 1e-6
            && std::abs(item->rect.top() - topLeft.y()) < 1e-6)
            return item;
    return nullptr;
}

// Solid-colour 60 x 80 RGB picture, used as a photo, as a logo, and as the files saved to the
// photo and data folders.
QImage retrato(Qt::GlobalColor cor)
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(cor);
    return image;
}

// Page margin in millimetres (a quarter inch); every expected position below is an offset from it,
// as the report adds it to each item.
constexpr double kMargem = 6.35;
constexpr double kCabecalho = 45.2; // the sheet's header band
// The sheet's photo frame top-left: 6.35 + 161.1 = 167.45 mm across and 6.35 + 3.4 = 9.75 mm down;
// figuraEm looks for an image exactly there.
const QPointF kFotoDaFicha(kMargem + 161.1, kMargem + 3.4);
// The letter's photo frame top-left: 163.55 mm across, 15.05 mm down.
const QPointF kFotoDaCarta(kMargem + 157.2, kMargem + 8.7);

// Installs the church database and adds ministry 11, treatments 901 and 902, ANA (code 12, every
// field filled, photo ana.jpg, treatment 901), and BRUNO (code 30, mostly NULL, empty photo name,
// treatment 902).
class MemberSheet : public InstalledChurch
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        // Skips the inserts when the base installation already failed, so only that first failure
        // is reported.
        if (HasFatalFailure())
            return;
        // The photo folder the tests use, both as the PhotoStore folder and as the place where
        // ana.jpg is saved.
        pasta = home.filePath(QStringLiteral("DataBase/Fotos"));
        exec(QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO, CIDADE, ESTADO) VALUES "
                            "(11, 'IGREJA SEDE', 'CAMPINAS', 'SP')"));
        exec(QStringLiteral(
            "INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (901, 'Diácono'), (902, 'Presbítero')"));
        exec(QStringLiteral(
            "INSERT INTO TBL_MEMBROS (ID, NOME, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, ESTADO, "
            "TELEFONE1, "
            "TELEFONE2, CELULAR, EMAIL, RG, CPF, DATA_NASC, ESTADO_CIVIL, DATA_ADMISSAO, DATA_BATISMO, "
            "CAMPO7, "
            "CAMPO1, CAMPO2, NOME_PAI, NOME_MAE, DATA_DESATIVADO, SEXO, CAMPO4, FOTO, TRATAMENTO, "
            "MINISTERIO, ATIVO) "
            "VALUES (12, 'ANA BEATRIZ CONCEIÇÃO', 'Rua das Flores', '120', 'Apto 3', 'Centro', 'Campinas', "
            "'SP', "
            "'3232-1111', '3232-2222', '99876-5432', 'ana@exemplo.org', '12.345.678-9', '123.456.789-00', "
            "'1985-04-23', 'Casada', '2001-02-03', '2000-12-24', '2002-05-19', 'Igreja Batista Central', "
            "'Sorocaba', 'José Conceição', 'Maria Conceição', '2020-06-30', 'F', 'Recife', 'ana.jpg', 901, "
            "11, 1), "
            "(30, 'BRUNO DE SOUZA', 'Av. Brasil', '9', NULL, 'Vila Nova', 'Niterói', 'RJ', NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, 'Solteiro', NULL, '2010-07-11', NULL, NULL, NULL, NULL, NULL, NULL, "
            "'M', "
            "'Niterói', '', 902, 11, 1)"));
        // Saves the file ANA's FOTO column names, so the photo lookup finds a real picture for
        // her.
        ASSERT_TRUE(retrato(Qt::darkGreen).save(QDir(pasta).filePath(QStringLiteral("ana.jpg"))));
    }

    ReportDocument ficha(const QString &codigo, const QImage &logo = {}, const QImage &foto = {},
                         RelFichaMembro::Folha folha = RelFichaMembro::Folha::Inteira)
    {
        // EXPECT rather than ASSERT: gtest's ASSERT needs a void function, and this one returns
        // the document.
        EXPECT_TRUE(ImpressaoDoMembro::selecionaMembro(*DM->Query_SelecionaMembro, codigo));
        return RelFichaMembro::imprime(*DM->Query_SelecionaMembro, logo, foto, folha);
    }

    ReportDocument carta(const QString &codigo, const QImage &foto = {}, const QString &tratamento = {})
    {
        // The form of address is handed on exactly as given; an empty one leaves only the office
        // caption.
        EXPECT_TRUE(ImpressaoDoMembro::selecionaMembro(*DM->Query_SelecionaMembro, codigo));
        return RelCartaMudanca::imprime(*DM->Query_SelecionaMembro, foto, tratamento);
    }

    QString pasta;
};

TEST_F(MemberSheet, RegisterButtonsPrintTheShownMemberEachOnItsOwnPaper)
{
    // ADMIN with member rights, so the register's print buttons can be used.
    UserRights user;
    user.usuario = QStringLiteral("ADMIN");
    user.membros = QStringLiteral("SIM");
    TForm_CPR window(nullptr, user);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each click exports into the home folder and returns what its preview showed.
    const auto click = [&](const char *name) {
        return mostrado(home.path(),
                        [&] { window.findChild<QAbstractButton *>(QLatin1String(name))->click(); });
    };
    // Kept before any printing, so the end of the test can check that the half sheet left this
    // query's SQL as it found it.
    const QString parametrizado = DM->ADOQueryParametrizado->sql();

    // The register opens on ANA (first by name): her whole sheet.
    const Mostrado fichaDaAna = click("btnFichaInteira");
    ASSERT_EQ(fichaDaAna.previews, 1);
    EXPECT_TRUE(textos(fichaDaAna.document).contains(QStringLiteral("ANA BEATRIZ CONCEIÇÃO")));
    EXPECT_TRUE(textos(fichaDaAna.document).contains(QStringLiteral("Diácono")));
    EXPECT_TRUE(figuraEm(fichaDaAna.document, kFotoDaFicha)) << "her photo from the photo folder";
    // The whole sheet proposes Vesmar.pdf, while the letter below proposes Report.pdf.
    EXPECT_EQ(QFileInfo(fichaDaAna.proposto).fileName(), QStringLiteral("Vesmar.pdf"));

    // Moved on to BRUNO, the letter is his, with the form of address the
    // register's box shows, and without a photo.
    window.findChild<QAbstractButton *>(QStringLiteral("btnNext"))->click();
    const Mostrado cartaDoBruno = click("btnCartaMudanca");
    ASSERT_EQ(cartaDoBruno.previews, 1);
    const QStringList naCarta = textos(cartaDoBruno.document);
    EXPECT_TRUE(naCarta.contains(QStringLiteral("BRUNO DE SOUZA")));
    // All texts are joined with '|', so a single check shows that no text still carries the first
    // member's name.
    EXPECT_FALSE(naCarta.join(u'|').contains(QStringLiteral("ANA"))) << naCarta.join(u'|').toStdString();
    EXPECT_TRUE(naCarta.contains(QStringLiteral("CARGO QUE EXERCE(IA): Presbítero")));
    // BRUNO's FOTO is an empty string, so nothing is drawn at the letter's photo frame.
    EXPECT_FALSE(figuraEm(cartaDoBruno.document, kFotoDaCarta)) << "no photo: an empty frame";
    EXPECT_EQ(QFileInfo(cartaDoBruno.proposto).fileName(), QStringLiteral("Report.pdf"));

    // The half sheet: BRUNO on A5 turned, and the members' list query of the
    // queries window is left as it was.
    const Mostrado meia = click("btnFichaMeia");
    ASSERT_EQ(meia.previews, 1);
    // 210 x 148 mm is A5 laid sideways, with one page only.
    EXPECT_DOUBLE_EQ(meia.document.page.pageWidth(), 210.0);
    EXPECT_DOUBLE_EQ(meia.document.page.pageHeight(), 148.0);
    EXPECT_EQ(meia.document.pageCount(), 1);
    EXPECT_TRUE(textos(meia.document).contains(QStringLiteral("BRUNO DE SOUZA")));
    EXPECT_EQ(DM->ADOQueryParametrizado->sql(), parametrizado);
    EXPECT_FALSE(DM->ADOQueryParametrizado->isActive());
}

TEST_F(MemberSheet, ElementsPrintWhereTheLayoutPlacesThem)
{
    const ReportDocument inteira = ficha(QStringLiteral("12"), retrato(Qt::red), retrato(Qt::blue));
    ASSERT_EQ(inteira.pageCount(), 1);
    const ReportDocument meia =
        ficha(QStringLiteral("12"), retrato(Qt::red), retrato(Qt::blue), RelFichaMembro::Folha::Meia);
    ASSERT_EQ(meia.pageCount(), 1) << "the sheet fits half a page";
    const ReportDocument letter = carta(QStringLiteral("12"), retrato(Qt::blue), QStringLiteral("Diácono"));
    ASSERT_EQ(letter.pageCount(), 1);

    const double detalhe = kMargem + kCabecalho;
    // Offsets are relative to the margin; the detail rows start below the 45.2 mm header. Dates
    // stored as yyyy-mm-dd print as dd/mm/yyyy: CAMPO7 '2002-05-19' becomes 19/05/2002, and
    // DATA_DESATIVADO '2020-06-30' becomes 30/06/2020, at the same place on the whole and the half
    // sheet.
    const struct
    {
        const ReportDocument *doc;
        const char *texto;
        double left, top;
        double pontos;
        bool negrito;
    } esperados[] = {
        {&inteira, "Igreja pertencente:", 34.7, 8.7, 12, false},
        {&inteira, "IGREJA SEDE", 34.7, 15.1, 12, true},
        {&inteira, "Diácono", 34.7, 31.0, 12, true},
        {&inteira, "Nome:", 2.1, kCabecalho + 2.1, 12, false},
        {&inteira, "ANA BEATRIZ CONCEIÇÃO", 17.0, kCabecalho + 2.1, 12, true},
        {&inteira, "Data Batismo Espírito Santo:", 113.0, kCabecalho + 44.5, 12, false},
        {&inteira, "19/05/2002", 169.5, kCabecalho + 44.5, 12, false},
        {&inteira, "30/06/2020", 47.5, kCabecalho + 72.8, 12, false},
        {&meia, "30/06/2020", 47.5, kCabecalho + 72.8, 12, false},
        {&letter, "Carta", 38.6, 8.7, 18, false},
        {&letter, "(  ) Recomendação", 50.3, 44.7, 14, false},
        {&letter, "Rm 16:2", 172.8, 87.6, 10, false},
        {&letter, "Recife", 137.0, 114.8, 12, true},
        {&letter, "CARGO QUE EXERCE(IA): Diácono", 42.9, 138.4, 12, false},
        {&letter, "Assinatura do Pastor", 78.1, 205.8, 12, false},
    };
    // ASSERT on each lookup stops at the first text not found, before its item pointer is used.
    for (const auto &e : esperados) {
        const DrawItem *item = comTexto(*e.doc, QString::fromUtf8(e.texto));
        ASSERT_TRUE(item) << e.texto;
        EXPECT_NEAR(item->rect.left(), kMargem + e.left, 1e-6) << e.texto;
        EXPECT_NEAR(item->rect.top(), kMargem + e.top, 1e-6) << e.texto;
        EXPECT_EQ(item->font.pointSize, e.pontos) << e.texto;
        EXPECT_EQ(item->font.bold, e.negrito) << e.texto;
    }
    // Every text of the half sheet stays on its paper.
    for (const DrawItem &item : meia.pages.at(0).items)
        EXPECT_LE(item.rect.bottom(), 148.0 - kMargem) << item.text.toStdString();
    // The last detail date ends by 6.35 + 45.2 + 83.6 = 135.15 mm, below the 141.65 mm paper limit
    // checked just above.
    EXPECT_LE(comTexto(meia, QStringLiteral("30/06/2020"))->rect.bottom(), detalhe + 83.6);

    // Logo, photo and rule of the sheet's header.
    const DrawItem *logo = figuraEm(inteira, {kMargem + 2.1, kMargem + 3.4});
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->rect.size(), QSizeF(22.8, 26.2));
    const DrawItem *foto = figuraEm(inteira, kFotoDaFicha);
    ASSERT_TRUE(foto);
    EXPECT_EQ(foto->rect.size(), QSizeF(30.6, 39.2));
    // The header rule is a line item at 6.35 + 43.9 = 50.25 mm, 190.8 mm wide, just above where
    // the detail band starts at 51.55 mm.
    bool regua = false;
    for (const DrawItem &item : inteira.pages.at(0).items)
        regua |= item.kind == DrawItem::Kind::Line && std::abs(item.rect.top() - (kMargem + 43.9)) < 1e-6
            && std::abs(item.rect.width() - 190.8) < 1e-6;
    EXPECT_TRUE(regua);

    // The letter's paper prints at its own size: 710 x 1054 pixels at 96 dpi.
    const DrawItem *fundo = figuraEm(letter, {kMargem + 3.7, kMargem + 0.5});
    ASSERT_TRUE(fundo);
    EXPECT_EQ(fundo->fit, report::ImageFit::OwnSize);
    // Millimetres per pixel come from the image's own resolution: at 3780 dots per metre (96 dpi)
    // each pixel is 0.26455 mm, so 710 px gives 187.8 mm and 1054 px gives 278.8 mm, both within
    // 0.1 of the expected values.
    const double mmPorPixel = 1000.0 / fundo->image.dotsPerMeterX();
    EXPECT_NEAR(fundo->image.width() * mmPorPixel, 187.9, 0.1);
    EXPECT_NEAR(fundo->image.height() * mmPorPixel, 278.9, 0.1);
    ASSERT_TRUE(figuraEm(letter, kFotoDaCarta));
    EXPECT_EQ(figuraEm(letter, kFotoDaCarta)->rect.size(), QSizeF(24.9, 35.2));
}

TEST_F(MemberSheet, LetterPaperIsDrawnTheSameEveryTimeWithItsBandOnTheLeft)
{
    // Drawn twice and compared pixel by pixel, so the paper drawing depends on nothing that
    // changes between calls.
    const QImage fundo = FundoDaCarta::desenha();
    EXPECT_EQ(fundo.size(), QSize(710, 1054));
    EXPECT_EQ(fundo, FundoDaCarta::desenha());
    // Grey levels run from 0 (black) to 255: below 100 at x = 20 is dark, above 220 at x = 400 is
    // near white.
    EXPECT_LT(qGray(fundo.pixel(20, 600)), 100) << "a dark band down the left edge";
    EXPECT_GT(qGray(fundo.pixel(400, 600)), 220) << "light paper where the text goes";
}

TEST_F(MemberSheet, PhotoAndLogoFramesStayEmptyWhenThereIsNoPicture)
{
    const QString semPasta = home.filePath(QStringLiteral("nenhuma"));
    // A file with the right name but text for content, so the lookup finds the file and loading it
    // as a picture fails.
    QFile quebrada(QDir(pasta).filePath(QStringLiteral("quebrada.jpg")));
    ASSERT_TRUE(quebrada.open(QIODevice::WriteOnly));
    quebrada.write("isto nao e uma foto");
    quebrada.close();

    const struct
    {
        const char *caso;
        QString pasta;
        const char *foto;
        bool impressa;
    } casos[] = {
        {"stored photo", pasta, "ana.jpg", true},
        {"no photo name", pasta, "", false},
        {"file missing", pasta, "sumiu.jpg", false},
        {"not a picture", pasta, "quebrada.jpg", false},
        {"photo folder not set", QString(), "ana.jpg", false},
    };
    // Each photo case goes into both the sheet and the letter, and `impressa` says whether their
    // frames hold an image. The member's name must print either way.
    for (const auto &c : casos) {
        // The store's folder and the photo name decide the image; a null image leaves the frames
        // empty.
        const QImage foto = ImpressaoDoMembro::fotoDoMembro(PhotoStore(c.pasta), QString::fromLatin1(c.foto));
        const ReportDocument sheet = ficha(QStringLiteral("12"), {}, foto);
        const ReportDocument letter = carta(QStringLiteral("12"), foto);
        EXPECT_EQ(figuraEm(sheet, kFotoDaFicha) != nullptr, c.impressa) << c.caso;
        EXPECT_EQ(figuraEm(letter, kFotoDaCarta) != nullptr, c.impressa) << c.caso;
        EXPECT_TRUE(textos(sheet).contains(QStringLiteral("ANA BEATRIZ CONCEIÇÃO"))) << c.caso;
        // Drawing the first page must still give an image when a frame is empty.
        EXPECT_FALSE(report::PageRenderer(sheet).render(0, 2).isNull()) << c.caso;
    }

    // The church logo of the data folder; without it the sheet still prints.
    EXPECT_TRUE(RelFichaMembro::carregaLogo().isNull());
    ASSERT_TRUE(QDir().mkpath(AppPaths::dataFolder()));
    ASSERT_TRUE(retrato(Qt::yellow).save(AppPaths::dataFile(QStringLiteral("logo.bmp")), "BMP"));
    EXPECT_FALSE(RelFichaMembro::carregaLogo().isNull());
    // With a logo and no photo the sheet shows exactly one picture; with neither it shows none, so
    // no placeholder is drawn for an empty frame.
    EXPECT_EQ(figuras(ficha(QStringLiteral("12"), RelFichaMembro::carregaLogo())).size(), 1);
    EXPECT_TRUE(figuras(ficha(QStringLiteral("12"))).isEmpty());
}

TEST_F(MemberSheet, AMemberNotYetSavedIsToldToSaveFirstAndNothingPrints)
{
    const PhotoStore fotos(pasta);
    // The three print actions share one signature, so one loop drives each of them with the same
    // member.
    const std::function<void(QWidget *, const PhotoStore &, const ImpressaoDoMembro::MembroNaTela &)>
        botoes[] = {ImpressaoDoMembro::fichaInteira, ImpressaoDoMembro::fichaMeiaFolha,
                    ImpressaoDoMembro::cartaMudanca};
    // Empty, blank, non-numeric and decimal codes, and 999, which matches no member, must each be
    // refused the same way.
    for (const char *codigo : {"", "  ", "12a", "1.5", "999"}) {
        for (const auto &botao : botoes) {
            // A new answerer for each call, so texts() holds only the messages of that one call.
            MessageBoxAnswerer answers;
            const Mostrado m = mostrado(home.path(), [&] {
                botao(nullptr, fotos, {QString::fromLatin1(codigo), QStringLiteral("ana.jpg"), QString()});
            });
            EXPECT_EQ(m.previews, 0) << '"' << codigo << '"';
            EXPECT_EQ(answers.texts(), QStringList{ImpressaoDoMembro::kGraveAntes}) << '"' << codigo << '"';
            // The member query must not be left open by a refused print.
            EXPECT_FALSE(DM->Query_SelecionaMembro->isActive());
        }
    }
}

TEST_F(MemberSheet, ExportedPdfsHoldTheMembersDataAndTheLettersTexts)
{
    const PhotoStore fotos(pasta);
    const Mostrado sheet = mostrado(home.path(), [&] {
        ImpressaoDoMembro::fichaInteira(nullptr, fotos,
                                        {QStringLiteral("12"), QStringLiteral("ana.jpg"), {}});
    });
    // Each expected string is simplified the same way as the PDF text, so runs of blanks in the
    // expected strings match pdftotext's output.
    for (const char *esperado : {"Igreja pertencente:",
                                 "IGREJA SEDE",
                                 "Tratamento do Membro:",
                                 "Diácono",
                                 "ANA BEATRIZ CONCEIÇÃO",
                                 "Endereço:",
                                 "Rua das Flores",
                                 "Nº:",
                                 "Apto 3",
                                 "Celular:",
                                 "99876-5432",
                                 "ana@exemplo.org",
                                 "123.456.789-00",
                                 "23/04/1985",
                                 "Casada",
                                 "Data Admissão:",
                                 "03/02/2001",
                                 "24/12/2000",
                                 "Data Batismo Espírito Santo:",
                                 "Igreja Batista Central",
                                 "Sorocaba",
                                 "Nome da Mãe:",
                                 "Maria Conceição",
                                 "Data de Desligamento:",
                                 "30/06/2020"})
        EXPECT_TRUE(sheet.textoDoPdf.contains(QString::fromUtf8(esperado).simplified()))
            << esperado << "\n"
            << sheet.textoDoPdf.toStdString();

    // A member without form of address has the office caption alone.
    const Mostrado letter = mostrado(home.path(), [&] {
        // BRUNO, code 30, with an empty photo name and an empty third field.
        ImpressaoDoMembro::cartaMudanca(nullptr, fotos, {QStringLiteral("30"), QString(), QString()});
    });
    for (const char *esperado :
         {"Carta", "(  ) Mudança", "(  ) Recomendação", "Apresentamos à Igreja", "BRUNO DE SOUZA",
          "“para que o(a) recebais no Senhor, como usam fazer os santos”", "Rm 16:2", "Sexo: M", "Solteiro",
          "Niterói", "11/07/2010", "CARGO QUE EXERCE(IA):", "Assinatura do Secretário",
          "Assinatura do Pastor", "Igreja:___________________________________", "Data: ___/___/_______",
          "Cidade: _____________________    Estado:  ________  CEP: ___________"})
        EXPECT_TRUE(letter.textoDoPdf.contains(QString::fromUtf8(esperado).simplified()))
            << esperado << "\n"
            << letter.textoDoPdf.toStdString();
    // The document keeps the trailing blank after the caption; the simplified PDF text cannot show
    // it.
    EXPECT_TRUE(textos(letter.document).contains(QStringLiteral("CARGO QUE EXERCE(IA): ")));
}

} // namespace
