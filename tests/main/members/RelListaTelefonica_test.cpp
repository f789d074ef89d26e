// The members' phone list over a real church database file.
#include "CupsServer.h"
#include "FrmDM.h"
#include "PrinterAnswer.h"
#include "RelListaTelefonica.h"
#include "SchemaDatabase.h"
#include "UntPrincipal.h"

#include <AppPaths.h>
#include <IniFile.h>
#include <PageRenderer.h>
#include <ReportPreview.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// One member row to insert: `telefone` goes to TELEFONE1, and `ativo` decides whether the list
// includes the member.
struct Member
{
    const char *nome;
    const char *telefone;
    bool ativo;
};

// Each test gets its own temporary home holding a schema database. The settings point at that
// database, and a TDM connects to it.
class PhoneList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set before settingsFile() is used, so the settings file is written under the temporary
        // home.
        AppPaths::setHome(home.path());
        dbPath = home.filePath("igreja.db");
        ASSERT_NO_FATAL_FAILURE(createSchemaDatabase(dbPath));
        IniFile ini(AppPaths::settingsFile());
        // Written before TDM is built, and the fixture checks the connection right after building
        // it.
        ini.writeString("BaseDados", "wcaminho", dbPath);
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->isConnected()) << dm->connectionError().toStdString();
    }

    void TearDown() override
    {
        // The global DM is cleared before the TDM it may point at is destroyed, and the home path
        // is cleared so the next test starts unset.
        DM = nullptr;
        dm.reset();
        AppPaths::setHome({});
    }

    void add(const std::vector<Member> &members)
    {
        // One prepared insert is reused for every row; TELEFONE2 and CELULAR get the same fixed
        // values in each row.
        Dataset insert(&dm->ADOConexao);
        insert.setSql("INSERT INTO TBL_MEMBROS (NOME, TELEFONE1, TELEFONE2, CELULAR, ATIVO) "
                      "VALUES (:NOME, :TEL, '3333-0000', '99999-0000', :ATIVO)");
        for (const Member &m : members) {
            insert.setParam("NOME", QString::fromUtf8(m.nome));
            insert.setParam("TEL", QString::fromUtf8(m.telefone));
            insert.setParam("ATIVO", m.ativo ? 1 : 0);
            insert.execSQL();
        }
    }

    // Names and stripe colours in printing order.
    static void rowsOf(const report::ReportDocument &doc, QStringList &names, QList<QColor> &stripes)
    {
        for (const report::ReportPage &page : doc.pages)
            for (const report::DrawItem &item : page.items) {
                // Each filled rectangle is one row's stripe, so the stripe colours come out in
                // printing order across every page.
                if (item.kind == report::DrawItem::Kind::Rect)
                    stripes.append(item.fillColor);
                // The name column starts at 1.778 mm in either column.
                if (item.kind == report::DrawItem::Kind::Text
                    && std::fmod(item.rect.left() - 6.35, 98.65) > 1.7
                    && std::fmod(item.rect.left() - 6.35, 98.65) < 1.8)
                    names.append(item.text);
            }
    }

    QTemporaryDir home;
    QString dbPath;
    std::unique_ptr<TDM> dm;
};

const QColor kWhite(Qt::white);
const QColor kSilver(0xC0, 0xC0, 0xC0);

TEST_F(PhoneList, ActiveMembersInPortugueseOrderOnStripesStartingWhite)
{
    // Bruno is inactive and must be left out. Álvaro has no home phone and is still listed.
    add({{"Élcio Prado", "1111-1111", true},
         {"Bruno Inativo", "2222-2222", false},
         {"Álvaro Souza", "", true},
         {"alberto lima", "3333-3333", true},
         {"Eduardo Reis", "4444-4444", true}});
    QStringList names;
    QList<QColor> stripes;
    rowsOf(RelListaTelefonica::imprime(*dm->Query_ListaTelefonica), names, stripes);
    // Order ignores case and accents: alberto, Álvaro, Eduardo, Élcio.
    EXPECT_EQ(names, (QStringList{"alberto lima", "Álvaro Souza", "Eduardo Reis", "Élcio Prado"}));
    EXPECT_EQ(stripes, (QList<QColor>{kWhite, kSilver, kWhite, kSilver}));

    // A second print in the same run sees a member added meanwhile and again
    // starts on a white row.
    add({{"Ana Nova", "5555-5555", true}});
    names.clear();
    stripes.clear();
    rowsOf(RelListaTelefonica::imprime(*dm->Query_ListaTelefonica), names, stripes);
    EXPECT_EQ(names,
              (QStringList{"alberto lima", "Álvaro Souza", "Ana Nova", "Eduardo Reis", "Élcio Prado"}));
    // The stripes restart on white for the new list and are not carried over from the previous
    // print.
    EXPECT_EQ(stripes.first(), kWhite);
}

TEST_F(PhoneList, FillsTheFirstColumnThenTheSecondThenANewPage)
{
    // Under the 13.229 mm header and the 3.969 mm captions, a column holds
    // (297 - 6.35 - 3.969 - 6.35 - 13.229 - 3.969) / 5.027 = 52 rows.
    std::vector<Member> members;
    // `members` holds pointers into `names`, so `names` is filled completely before any pointer is
    // taken, and it outlives add().
    std::vector<QByteArray> names;
    members.reserve(110);
    names.reserve(110);
    for (int i = 0; i < 110; ++i)
        names.push_back(QString("Membro %1").arg(i, 3, 10, QChar('0')).toUtf8());
    for (const QByteArray &n : names)
        members.push_back({n.constData(), "1234-5678", true});
    add(members);
    const report::ReportDocument doc = RelListaTelefonica::imprime(*dm->Query_ListaTelefonica);
    // 52 rows a column and two columns a page give 104 per page, so 110 members need a second page
    // of 6.
    ASSERT_EQ(doc.pageCount(), 2);
    // Page and top-left of the first text equal to `name`, or page -1 when it is missing.
    const auto where = [&](const QString &name) -> std::pair<int, QPointF> {
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const report::DrawItem &item : doc.pages.at(p).items)
                if (item.text == name)
                    return {p, item.rect.topLeft()};
        return {-1, {}};
    };
    // 6.35 + 13.229 + 3.969 + 0.529 = 24.077 mm for the first row of every column.
    const double firstRowTop = 6.35 + 13.229 + 3.969 + 0.529;
    const struct
    {
        const char *name;
        int page;
        double left;
        double top;
    } expected[] = {
        {"Membro 000", 0, 6.35 + 1.778, firstRowTop},
        {"Membro 051", 0, 6.35 + 1.778, firstRowTop + 51 * 5.027},
        {"Membro 052", 0, 6.35 + 98.65 + 1.778, firstRowTop},
        {"Membro 104", 1, 6.35 + 1.778, firstRowTop},
    };
    for (const auto &e : expected) {
        const auto [page, topLeft] = where(e.name);
        EXPECT_EQ(page, e.page) << e.name;
        EXPECT_NEAR(topLeft.x(), e.left, 1e-6) << e.name;
        EXPECT_NEAR(topLeft.y(), e.top, 1e-6) << e.name;
    }
}

TEST_F(PhoneList, PdfShowsHeaderCaptionsAndAccentedNames)
{
    add({{"João Conceição", "3222-1111", true}, {"Inês Araújo", "", true}});
    const report::ReportDocument doc = RelListaTelefonica::imprime(*dm->Query_ListaTelefonica);
    const QString pdf = home.filePath("Report.pdf");
    // The PDF is written straight from the document, with no preview, and its text is compared
    // without simplifying, so each expected string must appear as pdftotext lays it out.
    report::exportPdf(doc, pdf);
    QProcess pdftotext;
    pdftotext.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // 99999-0000 is the CELULAR value add() gives every member.
    for (const char *expected : {"Lista Telefônica da Igreja", "Emissão:", "Tel. Res.:", "Celular:",
                                 "João Conceição", "Inês Araújo", "99999-0000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// The preview proposes the PDF under the report's own name in the user's
// Documents folder, or in the home folder when there is none (the test
// process has a home folder of its own, see test_environment.cpp).
TEST_F(PhoneList, MainMenuItemOpensThePreviewOfTheDatabase)
{
    add({{"Maria Silva", "1111-2222", true}});
    // The fixture sets DM only in tests that go through the window or the menu's handler; TearDown
    // clears it again.
    DM = dm.get();
    UserRights user;
    user.usuario = "FULANO";
    // Every right is set, so the menu item is enabled.
    user.membros = user.tratamentos = user.grupos = user.cadusers = user.entrada = user.saida = "SIM";
    TFrmPrincipal window(nullptr, user);
    auto *item = window.findChild<QAction *>("ListaTelefonica1");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Lista Telefonica de membros");
    ASSERT_TRUE(item->isEnabled());

    QDir home = QDir::home();
    const struct
    {
        bool documentsFolder;
        QString proposedFolder;
    } cases[] = {{false, home.path()}, {true, home.filePath("Documents")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.documentsFolder ? "with a Documents folder" : "without a Documents folder");
        if (c.documentsFolder) {
            ASSERT_TRUE(home.mkpath("Documents"));
        }
        QString shownTitle;
        int pages = 0;
        bool offersPdf = false;
        QString proposedPdf;
        // A zero timer still fires inside the modal loop that trigger() starts, so it reads the
        // open preview and then closes it.
        QTimer::singleShot(0, [&] {
            if (auto *preview = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget())) {
                shownTitle = preview->windowTitle();
                pages = preview->document().pageCount();
                offersPdf = preview->findChild<QAction *>("actExportarPdf") != nullptr;
                proposedPdf = preview->proposedExportPath();
                preview->reject();
            }
        });
        item->trigger();
        EXPECT_EQ(shownTitle, "Lista Telefônica da Igreja");
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(offersPdf);
        // The proposed name is the report's title with .pdf added, inside Documents when that
        // folder exists and inside home otherwise.
        EXPECT_EQ(proposedPdf, QDir(c.proposedFolder).filePath("Lista Telefônica da Igreja.pdf"));
    }
    // Removes the Documents folder made above, so later runs start again without it.
    home.rmdir("Documents");
}

TEST_F(PhoneList, PreviewPrintsTheListOnTheDefaultPrinter)
{
    CupsServer server;
    // An empty problem string is required before printing can be checked.
    ASSERT_EQ(server.problem(), QString());
    PrinterAnswer dialog;
    add({{"João Conceição", "3222-1111", true}, {"Inês Araújo", "", true}});
    DM = dm.get();
    ASSERT_TRUE(printFromPreview([] { RelListaTelefonica::ListaTelefonica1Click(nullptr); }));

    // Text of what the print server received, checked for the title, both names and a phone.
    const QString text = server.printedText();
    for (const char *expected : {"Lista Telefônica da Igreja", "João Conceição", "3222-1111", "Inês Araújo"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Exactly one job must have completed, so the list was printed once.
    EXPECT_EQ(server.jobs("completed").size(), 1);
}

} // namespace
