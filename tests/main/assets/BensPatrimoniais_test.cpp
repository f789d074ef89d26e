// The assets register's rules and its three lists over a real church
// database file: the next number, the photo copied in, the refusals of the
// list by department, and the lists' pages and PDFs.
#include "BensFixture.h"
#include "BensPatrimoniais.h"
#include "RelBens.h"
#include "SchemaDatabase.h"

#include <AppPaths.h>
#include <IniFile.h>
#include <PageRenderer.h>
#include <PhotoStore.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class Bens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
        // The path to the new database is written under BaseDados/wcaminho in the settings file of
        // the fresh home before the data module is made, and the test stops if the module then
        // reports no connection.
        const QString dbPath = home.filePath(QStringLiteral("igreja.db"));
        ASSERT_NO_FATAL_FAILURE(createSchemaDatabase(dbPath));
        IniFile(AppPaths::settingsFile())
            .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), dbPath);
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->isConnected()) << dm->connectionError().toStdString();
        // DM is the global data module the code under test reads. It points at the fixture's own
        // module, and TearDown clears it before that module is freed.
        DM = dm.get();
        // A 40×36 image filled with one colour, passed as the logo to every list built in these
        // tests.
        logo = QImage(40, 36, QImage::Format_RGB32);
        logo.fill(QColor(0x20, 0x60, 0xC0));
    }

    void TearDown() override
    {
        // TearDown goes in this order: the queries made by consulta() on dm->ADOConexao go first,
        // then the global pointer, then the module, and the home last. No dataset outlives the
        // connection it was built on.
        consultas.clear();
        DM = nullptr;
        dm.reset();
        AppPaths::setHome({});
    }

    // Exports the document as a PDF inside the temporary home and runs pdftotext with -layout,
    // writing to standard output ("-"). If the tool is missing or takes more than 30 seconds, the
    // expectation fails and the text returned is empty or cut short.
    QString pdfText(const report::ReportDocument &doc, const QString &name)
    {
        const QString pdf = home.filePath(name);
        report::exportPdf(doc, pdf);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // Texts of a page's items, in drawing order.
    static QStringList textsOf(const report::ReportDocument &doc, int page)
    {
        QStringList texts;
        // Only Text items are kept, and each is read through doc.textOf(item, page), so the order
        // of the list is the page's drawing order.
        for (const report::DrawItem &item : doc.pages.at(page).items)
            if (item.kind == report::DrawItem::Kind::Text)
                texts.append(doc.textOf(item, page));
        return texts;
    }

    static int imagesOn(const report::ReportDocument &doc, int page)
    {
        int count = 0;
        for (const report::DrawItem &item : doc.pages.at(page).items)
            count += item.kind == report::DrawItem::Kind::Image && !item.image.isNull();
        return count;
    }

    // A query of the window's own on the data module's connection.
    Dataset &consulta()
    {
        // Each query stays owned by consultas until TearDown, so the reference returned stays
        // valid for the whole test even after later calls push more queries.
        consultas.push_back(std::make_unique<Dataset>(&dm->ADOConexao));
        return *consultas.back();
    }

    QTemporaryDir home;
    std::unique_ptr<TDM> dm;
    std::vector<std::unique_ptr<Dataset>> consultas;
    QImage logo;
};

// Only strings made entirely of digits count, read by value. "007" gives 8 and "0999" beats "998"
// to give 1000. "A-12", "", "1.5" and " 3" are skipped. An empty list, or a list whose largest
// value is 0, gives "1".
TEST(ProximoNumero, LargestAllDigitNumberPlusOne)
{
    const struct
    {
        QStringList numeros;
        const char *sugestao;
    } casos[] = {
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "10"},
        {{"9", "10"}, "11"},
        {{"007"}, "8"},
        {{"A-12", "5"}, "6"},
        {{}, "1"},
        {{"A-12", "", "1.5", " 3"}, "1"},
        {{"0", "000"}, "1"},
        {{"0999", "998"}, "1000"},
        {{"9999999999999"}, "10000000000000"},
        {{"1234567890123456", "99"}, "1234567890123457"},
    };
    // On failure the input list is printed, joined by commas.
    for (const auto &c : casos)
        EXPECT_EQ(BensPatrimoniais::proximoNumero(c.numeros), QString::fromLatin1(c.sugestao))
            << c.numeros.join(u',').toStdString();
}

TEST_F(Bens, SuggestionReadsTheStoredNumbers)
{
    // On the empty table the suggestion is "1".
    EXPECT_EQ(BensPatrimoniais::sugereNumero(*DM->ADOQueryUltimo), "1");
    // Of "9", "10", "A-12" and "0042X", only the first two are all digits, so the largest is 10
    // and the suggestion is 11.
    for (const char *numero : {"9", "10", "A-12", "0042X"})
        insereBem({QString::fromLatin1(numero), QStringLiteral("BEM"), {}, {}, {}, {}, {}});
    EXPECT_EQ(BensPatrimoniais::sugereNumero(*DM->ADOQueryUltimo), "11");
    // sugereNumero leaves the query it read through closed.
    EXPECT_FALSE(DM->ADOQueryUltimo->isActive());
}

TEST_F(Bens, PhotoIsCopiedIntoThePhotoFolderOnlyWhenItIsAPicture)
{
    const QString folder = home.filePath(QStringLiteral("fotos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString elsewhere = home.filePath(QStringLiteral("camera"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    // A PhotoStore built on an empty folder path must refuse with exactly
    // PhotoStore::notConfiguredText().
    try {
        BensPatrimoniais::obtemFoto(PhotoStore(QString()), elsewhere + QStringLiteral("/x.jpg"));
        ADD_FAILURE() << "a photo without a photo folder";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), PhotoStore::notConfiguredText());
    }

    const PhotoStore fotos(folder);
    // Upper- and mixed-case extensions are used on purpose. A name ending in png, in any case, is
    // saved as PNG and the others as JPG.
    for (const char *name : {"BOMBA.JPEG", "mesa.Png", "cadeira.jpg"})
        ASSERT_TRUE(salvaFigura(elsewhere + u'/' + QLatin1String(name), Qt::red,
                                QByteArray(name).toLower().endsWith("png") ? "PNG" : "JPG"));
    for (const char *name : {"BOMBA.JPEG", "mesa.Png", "cadeira.jpg"}) {
        // The name returned is the file's own name, case kept, and the copy exists under the photo
        // folder.
        const QString stored = BensPatrimoniais::obtemFoto(fotos, elsewhere + u'/' + QLatin1String(name));
        EXPECT_EQ(stored, QLatin1String(name));
        EXPECT_TRUE(QFile::exists(fotos.pathOf(stored))) << name;
    }

    // Not a picture: a text under a picture's name, and a picture format
    // the photo buttons do not take.
    QFile fake(elsewhere + QStringLiteral("/falsa.jpg"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();
    ASSERT_TRUE(salvaFigura(elsewhere + QStringLiteral("/quadro.bmp"), Qt::green, "BMP"));
    // Both the fake JPEG and the BMP must be refused with a message naming the file, and neither
    // may be left in the photo folder.
    for (const char *name : {"falsa.jpg", "quadro.bmp"}) {
        try {
            BensPatrimoniais::obtemFoto(fotos, elsewhere + u'/' + QLatin1String(name));
            ADD_FAILURE() << name << " accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(name))) << e.what();
        }
        EXPECT_FALSE(QFile::exists(fotos.pathOf(QLatin1String(name)))) << name;
    }
}

TEST(RecusaRelatorioPorDepto, AsksForTheCongregationFirstThenTheDepartment)
{
    using BensPatrimoniais::Escolha;
    // No church is checked before the department, so both empty report Igreja. A department of one
    // space counts as none, and both given yields no refusal.
    const auto semIgreja = BensPatrimoniais::recusaRelatorioPorDepto({}, {});
    ASSERT_TRUE(semIgreja);
    EXPECT_EQ(semIgreja->falta, Escolha::Igreja);
    EXPECT_EQ(semIgreja->texto, "Escolha alguma Igreja para a Consulta !!!");
    const auto semDepto =
        BensPatrimoniais::recusaRelatorioPorDepto(QStringLiteral("SEDE"), QStringLiteral(" "));
    ASSERT_TRUE(semDepto);
    EXPECT_EQ(semDepto->falta, Escolha::Departamento);
    EXPECT_EQ(semDepto->texto, "Escolha algum Departamento para a Consulta !!!");
    EXPECT_FALSE(BensPatrimoniais::recusaRelatorioPorDepto(QStringLiteral("SEDE"), QStringLiteral("MÚSICA")));
}

// A congregation with 120 assets of one department (three pages of the
// filtered lists), one without department or type, one of another
// department; another congregation's asset, and one of no congregation.
class BensEmTresPaginas : public Bens
{
protected:
    void SetUp() override
    {
        // SetUp in the base stops early on a fatal failure, so the data inserts are skipped then.
        Bens::SetUp();
        if (HasFatalFailure())
            return;
        sede = insereIgreja(QStringLiteral("SEDE CENTRAL"));
        const qint64 filial = insereIgreja(QStringLiteral("CONGREGAÇÃO VILA NOVA"));
        musica = insereDepartamento(QStringLiteral("MÚSICA"));
        const qint64 infantil = insereDepartamento(QStringLiteral("INFANTIL"));
        const qint64 movel = insereTipo(QStringLiteral("MÓVEL"));
        // Numbers are zero-padded to three digits ("001".."120"), which lets the list tests pick
        // out row numbers as three-character texts starting with a digit.
        for (int i = 1; i <= 120; ++i)
            insereBem({QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')),
                       QStringLiteral("CADEIRA %1").arg(i),
                       sede,
                       musica,
                       movel,
                       QStringLiteral("TEMPLO"),
                       {}});
        // An asset of the same church with no department and no type, so it appears in the church
        // list but not in the department list.
        insereBem({QStringLiteral("500"),
                   QStringLiteral("PÚLPITO SEM DEPARTAMENTO"),
                   sede,
                   {},
                   {},
                   QStringLiteral("ALTAR"),
                   {}});
        insereBem({QStringLiteral("501"),
                   QStringLiteral("BERÇO"),
                   sede,
                   infantil,
                   movel,
                   QStringLiteral("SALA 2"),
                   {}});
        // Same department but another church, so the church and department filters must both
        // apply.
        insereBem(
            {QStringLiteral("502"), QStringLiteral("BATERIA DA FILIAL"), filial, musica, movel, {}, {}});
        // No church at all, so it appears only in the general list.
        insereBem({QStringLiteral("503"), QStringLiteral("PIANO SEM IGREJA"), {}, {}, {}, {}, {}});
    }
    qint64 sede = 0;
    qint64 musica = 0;
};

TEST_F(BensEmTresPaginas, ByDepartmentListsTheChosenOnesWithTheHeaderOnEveryPage)
{
    // A fixed moment, so the date printed in every header is known: 09/03/2026.
    const QDateTime em(QDate(2026, 3, 9), QTime(10, 0));
    const report::ReportDocument doc = RelBens::porDepto(consulta(), sede, musica, logo, em);
    // 120 matching rows fill exactly three pages.
    ASSERT_EQ(doc.pageCount(), 3);
    QStringList numeros;
    for (int page = 0; page < doc.pageCount(); ++page) {
        const QStringList texts = textsOf(doc, page);
        for (const char *header : {"Relatório de Bens Patrimonias por Departamento", "MÚSICA",
                                   "Código:", "Descrição:", "09/03/2026"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(header))) << header << " page " << page;
        EXPECT_EQ(imagesOn(doc, page), 1) << "logo on page " << page;
        // The other assets' numbers (500–503) are three digits too. A count of exactly 120
        // therefore also shows none of them were listed.
        for (const QString &t : texts)
            if (t.size() == 3 && t.at(0).isDigit())
                numeros.append(t);
    }
    ASSERT_EQ(numeros.size(), 120);
    EXPECT_EQ(numeros.first(), "001");
    EXPECT_EQ(numeros.last(), "120");
    // Only the first and last pages are searched for the names that must be absent.
    const QString all = textsOf(doc, 0).join(u'\n') + textsOf(doc, 2).join(u'\n');
    for (const char *absent : {"PÚLPITO", "BERÇO", "BATERIA", "PIANO"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(BensEmTresPaginas, ByCongregationKeepsAnAssetWithoutDepartment)
{
    // The church has 122 assets, 120 chairs plus 500 and 501, still three pages. The last two fall
    // on the final page.
    const report::ReportDocument doc = RelBens::porIgreja(consulta(), sede, logo);
    ASSERT_EQ(doc.pageCount(), 3);
    for (int page = 0; page < doc.pageCount(); ++page) {
        const QStringList texts = textsOf(doc, page);
        EXPECT_TRUE(texts.contains("Relatório de Bens por Igreja")) << page;
        EXPECT_TRUE(texts.contains("SEDE CENTRAL")) << page;
        EXPECT_EQ(imagesOn(doc, page), 1) << page;
    }
    const QStringList last = textsOf(doc, 2);
    for (const char *expected : {"500", "PÚLPITO SEM DEPARTAMENTO", "ALTAR", "501", "BERÇO", "SALA 2"})
        EXPECT_TRUE(last.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(last.join(u' ').contains(QLatin1String("BATERIA")));
    EXPECT_FALSE(last.join(u' ').contains(QLatin1String("PIANO")));

    // No congregation chosen: a list without rows, not an error.
    const report::ReportDocument vazio = RelBens::porIgreja(consulta(), QVariant(), logo);
    ASSERT_EQ(vazio.pageCount(), 1);
    EXPECT_FALSE(textsOf(vazio, 0).contains("001"));
}

TEST_F(BensEmTresPaginas, GeneralListHasEveryStoredAssetAndItsPdfReads)
{
    // All 124 stored assets, with or without church or department, make three pages.
    const report::ReportDocument doc = RelBens::geral(consulta(), logo);
    ASSERT_EQ(doc.pageCount(), 3);
    for (int page = 0; page < doc.pageCount(); ++page) {
        const QStringList texts = textsOf(doc, page);
        for (const char *header : {"Relatório Geral de Bens das Igrejas", "NÚMERO", "DESCRIÇÃO"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(header))) << header << " page " << page;
        EXPECT_EQ(imagesOn(doc, page), 1);
    }
    const QString text = pdfText(doc, QStringLiteral("geral.pdf"));
    for (const char *expected : {"Relatório Geral de Bens das Igrejas", "NÚMERO", "DESCRIÇÃO", "CADEIRA 1",
                                 "PÚLPITO SEM DEPARTAMENTO", "BATERIA DA FILIAL", "PIANO SEM IGREJA"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The title appears three times in the PDF text, once per page.
    EXPECT_EQ(text.count(QStringLiteral("Relatório Geral de Bens das Igrejas")), 3);
}

TEST_F(Bens, MissingOrBrokenLogoStopsTheList)
{
    const QString missing = AppPaths::dataFile(QStringLiteral("logo.bmp"));
    try {
        // With no logo.bmp in the data folder, the error text must say the file was not found.
        RelBens::carregaLogo();
        ADD_FAILURE() << "no logo";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8("arquivo não encontrado")))
            << e.what();
    }
    // The data folder may not exist yet in the fresh home, so it is made before the broken file is
    // written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(missing).path()));
    QFile broken(missing);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM but not a bitmap");
    broken.close();
    EXPECT_THROW(RelBens::carregaLogo(), std::runtime_error);
    // The broken file is removed before a real BMP is saved under the same name, and that one must
    // load.
    ASSERT_TRUE(QFile::remove(missing));
    ASSERT_TRUE(salvaFigura(missing, Qt::blue, "BMP"));
    EXPECT_FALSE(RelBens::carregaLogo().isNull());
}

} // namespace
