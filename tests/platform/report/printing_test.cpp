// Reports printed through a private CUPS server: the job the printer gets,
// what the user is told when printing goes wrong, and the progress and
// Cancelar of long reports.
#include "CupsServer.h"
#include "MessageBoxAnswerer.h"
#include "PrinterAnswer.h"
#include "ReportFixtures.h"

#include "PageRenderer.h"
#include "ProgressWindow.h"
#include "ReportLayout.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportProgress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace report;
using namespace fixtures;

namespace {

// One row to a line, 54 lines to an A4 page under a small header.
ReportDefinition memberList()
{
    // The header matches the striped report of the output tests, but there is no shape: each 5 mm
    // row holds only the NAME field.
    ReportDefinition def;
    def.name = "Relação de Membros";
    def.pageHeader.height = 12;
    def.pageHeader.elements = {label("Relação de Membros", {1.6, 0, 120, 8})};
    def.detail.height = 5;
    def.detail.elements = {field("NAME", {1.8, 0, 60, 5})};
    return def;
}

// Lays out count numbered rows from "Membro 0" upwards; 150 rows give three pages and 60 give two.
ReportDocument members(int count)
{
    MemoryRowSource rows = numberedRows(count, "Membro ");
    return layoutReport(memberList(), {&rows, {}});
}

// Each test gets its own CUPS server and a PrinterAnswer that answers the print dialog. Both live
// as long as the fixture, so a test can change the server or the dialog's answers between prints.
class Printing : public ::testing::Test
{
protected:
    // A server that failed to start reports its problem as a non-empty text, and the test then
    // stops before printing.
    void SetUp() override { ASSERT_EQ(server.problem(), QString()); }

    // Presses "Imprimir" in the preview's toolbar.
    static void pressPrint(ReportPreview &preview)
    {
        QAction *print = preview.findChild<QAction *>("actImprimir");
        ASSERT_TRUE(print);
        // The tests check results right after this call, so triggering runs the whole print. The
        // dialog is answered by the fixture's PrinterAnswer, and any message box by a
        // MessageBoxAnswerer the caller created first.
        print->trigger();
    }

    CupsServer server;
    PrinterAnswer dialog;
};

TEST_F(Printing, PreviewSendsThePagesChosenInTheDialogAsOneJob)
{
    ReportPreview preview(members(150));
    ASSERT_EQ(preview.document().pageCount(), 3);
    // Pages in the dialog count from 1, unlike exportPdf's zero-based range: pages 2 to 3 hold
    // rows 54 to 149.
    dialog.fromPage = 2;
    dialog.toPage = 3;
    MessageBoxAnswerer boxes;
    pressPrint(preview);

    // The dialog was shown once and offered all three pages of the document.
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(dialog.pageCountShown, 3);
    const QString text = server.printedText();
    EXPECT_TRUE(text.contains("Membro 54")) << "first row of page 2\n" << text.toStdString();
    EXPECT_TRUE(text.contains("Membro 149"));
    // Row 53 is the last of page 1, which was not chosen, so it must not reach the printer.
    EXPECT_FALSE(text.contains("Membro 53\n"));
    EXPECT_EQ(server.printedPages(), 2);
    const QStringList jobs = server.jobs("completed");
    // Both pages went to the printer in a single job, listed as completed.
    ASSERT_EQ(jobs.size(), 1) << jobs.join('\n').toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    bool told = false;
    for (QLabel *label : preview.findChildren<QLabel *>())
        told = told || label->text() == "Enviado para impressão.";
    EXPECT_TRUE(told);
}

// The PDF files in the home folder, where Qt's dialog proposes to print into
// when it sees no printer.
QStringList pdfsAtHome()
{
    // Lists only files directly in the home folder, not in subfolders.
    return QDir::home().entryList({"*.pdf"}, QDir::Files);
}

// What the status line under the preview says.
QString statusOf(const ReportPreview &preview)
{
    // Labels holding "impress" are joined with '|', so two such labels show up as one combined
    // text and fail an exact comparison.
    QStringList texts;
    for (QLabel *label : preview.findChildren<QLabel *>())
        if (label->text().contains("impress"))
            texts << label->text();
    return texts.join('|');
}

// What the user meets when printing goes wrong: a message saying so, and
// nothing sent that looks printed. A paused printer keeps the job until it
// is resumed; a server without printers gets only a file, and says where.
struct Trouble
{
    // The case name names the generated test, and one name also picks a server without printers.
    const char *name;
    // Runs before printing; it may change the server or set what the dialog does while it is open.
    std::function<void(CupsServer &, PrinterAnswer &)> arrange;
    PrintOutcome outcome;
    QString message; // the start of the one box shown; empty: none
    int jobsKept; // jobs waiting in the queue afterwards
    // File names expected in the home folder after printing.
    QStringList pdfsAtHome;

    // Lets gtest print a case by its name instead of its bytes.
    friend void PrintTo(const Trouble &trouble, std::ostream *out) { *out << trouble.name; }
};

class PrintingTrouble : public ::testing::TestWithParam<Trouble>
{
};

TEST_P(PrintingTrouble, IsToldAndNothingIsLost)
{
    const Trouble &trouble = GetParam();
    // Only the case named "servidor sem impressoras" starts a server with no queue; every other
    // case gets the default queue.
    CupsServer server(trouble.name == std::string("servidor sem impressoras")
                          ? CupsServer::Printers::None
                          : CupsServer::Printers::DefaultQueue);
    ASSERT_EQ(server.problem(), QString());
    PrinterAnswer dialog;
    // Runs after both the server and the dialog answerer exist, because some cases hook into the
    // open dialog.
    trouble.arrange(server, dialog);
    MessageBoxAnswerer boxes;
    QWidget window;
    // Prints through printReport directly, with a plain widget as parent, not through the preview.
    const PrintResult result = printReport(members(60), &window);
    EXPECT_EQ(result.outcome, trouble.outcome);

    if (trouble.message.isEmpty()) {
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    } else {
        // Only the start of a message is compared, so any text after it may vary.
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().startsWith(trouble.message)) << boxes.texts().first().toStdString();
    }
    // (A server that is gone lists no jobs either.)
    EXPECT_EQ(server.jobs("not-completed").size(), trouble.jobsKept);
    // Whatever went wrong, no job may complete.
    EXPECT_TRUE(server.jobs("completed").isEmpty()) << "nothing printed";
    EXPECT_EQ(pdfsAtHome(), trouble.pdfsAtHome);
    // Queued is left out because a paused queue still holds the job.
    if (trouble.outcome != PrintOutcome::Queued) {
        EXPECT_NE(printStatus(result), "Enviado para impressão.");
    }
    // Removing the PDFs stops a file saved by one case from showing up in the next case's
    // home-folder check.
    for (const QString &pdf : pdfsAtHome())
        QFile::remove(QDir::home().filePath(pdf));
}

// Of the seven cases, only the paused queue keeps a job. Only the server without printers leaves a
// PDF, named after the report, in the home folder. Only the dialog cancelled shows no message.
INSTANTIATE_TEST_SUITE_P(
    Printing, PrintingTrouble,
    ::testing::Values(Trouble{"servidor parado",
                              [](CupsServer &s, PrinterAnswer &) { s.stop(); },
                              PrintOutcome::Failed,
                              "O serviço de impressão (CUPS) não está respondendo; nada foi impresso.",
                              0,
                              {}},
                      Trouble{"servidor sem impressoras",
                              [](CupsServer &, PrinterAnswer &) {},
                              PrintOutcome::SavedToFile,
                              "Nada foi enviado à impressora: o PDF foi salvo em "
                                  + QDir::home().filePath("Relação de Membros.pdf"),
                              0,
                              {"Relação de Membros.pdf"}},
                      Trouble{"fila recusa trabalhos",
                              [](CupsServer &s, PrinterAnswer &) { ASSERT_TRUE(s.rejectJobs()); },
                              PrintOutcome::Failed,
                              "A impressora Vesmar_Teste não está aceitando trabalhos; nada foi impresso.",
                              0,
                              {}},
                      Trouble{"fila pausada",
                              [](CupsServer &s, PrinterAnswer &) { ASSERT_TRUE(s.pauseQueue()); },
                              PrintOutcome::Queued,
                              "A impressora Vesmar_Teste está pausada: o documento ficou na fila",
                              1,
                              {}},
                      Trouble{"servidor some",
                              [](CupsServer &s, PrinterAnswer &d) { d.whileOpen = [&s] { s.stop(); }; },
                              PrintOutcome::Failed,
                              "O serviço de impressão (CUPS) não está respondendo; nada foi impresso.",
                              0,
                              {}},
                      Trouble{"impressora removida",
                              [](CupsServer &s, PrinterAnswer &d) {
                                  // The queue disappears while the dialog is open, after the
                                  // printer was chosen. The lambda holds the server by reference,
                                  // and that server outlives the print.
                                  d.whileOpen = [&s] { ASSERT_TRUE(s.removeQueue()); };
                              },
                              PrintOutcome::Failed,
                              "A impressora Vesmar_Teste não existe no serviço de impressão",
                              0,
                              {}},
                      Trouble{"cancelado no diálogo",
                              [](CupsServer &, PrinterAnswer &d) { d.accept = false; },
                              PrintOutcome::Cancelled,
                              {},
                              0,
                              {}}),
    [](const ::testing::TestParamInfo<Trouble> &info) {
        // Test names may hold only letters, digits and underscores. NFD splits each accented
        // letter into a base letter and a combining mark, and the regular expression then removes
        // the mark along with anything else outside A-Z and blank. So "cancelado no diálogo"
        // becomes "cancelado_no_dialogo".
        QString name = QString::fromUtf8(info.param.name).normalized(QString::NormalizationForm_D);
        name.remove(QRegularExpression("[^A-Za-z ]"));
        return name.replace(' ', '_').toStdString();
    });

// The status line tells what became of the last print, whatever came before:
// a job sent, a job refused, a file chosen in the dialog, a server gone.
TEST_F(Printing, TheStatusLineTellsWhatBecameOfTheLastPrint)
{
    // One preview is printed five times. Each block gives its print its own MessageBoxAnswerer, so
    // a box from one print cannot count for the next.
    ReportPreview preview(members(60));
    {
        MessageBoxAnswerer boxes;
        pressPrint(preview);
        EXPECT_EQ(statusOf(preview), "Enviado para impressão.");
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    }
    // Checked after the block, once the first job has gone through.
    EXPECT_EQ(server.jobs("completed").size(), 1);

    // From here the queue refuses jobs, so the next print fails with one box and a status saying
    // nothing was printed.
    ASSERT_TRUE(server.rejectJobs());
    {
        MessageBoxAnswerer boxes;
        pressPrint(preview);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().contains("não está aceitando trabalhos"));
        EXPECT_EQ(statusOf(preview), "Nada foi impresso.");
    }
    // cupsaccept makes the queue take jobs again before the print to file; exit code 0 means it
    // worked.
    ASSERT_EQ(server.tool("cupsaccept", {CupsServer::Queue}), 0);

    // The user picks "Imprimir para arquivo (PDF)" although the printer is there.
    QTemporaryDir folder;
    // A non-empty toFile makes the answered dialog print to that file; the name holds an accent
    // and a blank.
    dialog.toFile = folder.filePath("Relação de março.pdf");
    {
        MessageBoxAnswerer boxes;
        pressPrint(preview);
        EXPECT_EQ(boxes.texts(),
                  QStringList("Nada foi enviado à impressora: o PDF foi salvo em " + dialog.toFile));
        EXPECT_EQ(statusOf(preview), "PDF salvo em " + dialog.toFile + "; nada foi impresso.");
    }
    QByteArray text;
    // The file is read with pdftotext through the server's tool runner; row 59, the last of 60,
    // must be in it.
    EXPECT_EQ(server.tool("pdftotext", {dialog.toFile, "-"}, &text), 0);
    EXPECT_TRUE(text.contains("Membro 59")) << text.constData();
    // Still one completed job: printing to a file sent nothing to the queue.
    EXPECT_EQ(server.jobs("completed").size(), 1) << "no second job";

    // Clearing toFile sends the next print to the printer again, and the status goes back to
    // "Enviado para impressão.".
    dialog.toFile.clear();
    {
        MessageBoxAnswerer boxes;
        pressPrint(preview);
        EXPECT_EQ(statusOf(preview), "Enviado para impressão.");
    }
    server.printedText(); // the job leaves the queue before the server goes
    // With the server stopped, the last print must fail with the "não está respondendo" box.
    server.stop();
    {
        MessageBoxAnswerer boxes;
        pressPrint(preview);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().startsWith(
            "O serviço de impressão (CUPS) não está respondendo; nada foi impresso."))
            << boxes.texts().first().toStdString();
        EXPECT_EQ(statusOf(preview), "Nada foi impresso.");
    }
    // Even with the server gone, printing must not fall back to a PDF in the home folder.
    EXPECT_EQ(pdfsAtHome(), QStringList()) << "no file instead of the printer";
}

// ---- long reports ----------------------------------------------------------

// Stops the work at a given step and records what it was told.
struct StopAt : ProgressObserver
{
    // stage picks the one stage watched; at is the done count at which the observer asks to stop.
    StopAt(Stage stage, int at)
        : stage(stage)
        , at(at)
    { }
    Stage stage;
    int at;
    // Each done value reported for the watched stage, in order.
    QList<int> seen;
    int totalSeen = 0;
    // Other stages pass untouched. Returning false asks the work to stop, and done < at first
    // turns false when done reaches at: with at 12, reports 1 to 11 let the work go on and 12
    // stops it.
    bool progress(Stage s, int done, int total) override
    {
        if (s != stage)
            return true;
        seen << done;
        totalSeen = total;
        return done < at;
    }
};

TEST(LongReport, LayoutAndPdfReportEachPageAndStopWhereTold)
{
    // 2160 rows make exactly 40 pages of 54.
    MemoryRowSource rows = numberedRows(54 * 40, "Membro ");
    // A limit of 1000 is never reached in 40 pages, so the layout runs to the end.
    StopAt layout(ProgressObserver::Stage::Layout, 1000);
    {
        // The observer is watched only while the Scope lives, hence the braces.
        ProgressObserver::Scope watching(layout);
        EXPECT_EQ(layoutReport(memberList(), {&rows, {}}).pageCount(), 40);
    }
    EXPECT_EQ(layout.seen.size(), 39) << "each page done but the last, which ends the work";
    // The last report is 39, so done counts the pages finished.
    EXPECT_EQ(layout.seen.last(), 39);

    // Stopping at 5 makes layoutReport throw ReportCancelled instead of returning a document.
    StopAt early(ProgressObserver::Stage::Layout, 5);
    {
        ProgressObserver::Scope watching(early);
        EXPECT_THROW(layoutReport(memberList(), {&rows, {}}), ReportCancelled);
    }

    const ReportDocument doc = members(54 * 40);
    QTemporaryDir dir;
    const QString path = dir.filePath("Relação.pdf");
    // A file already at the path must survive a cancelled export unchanged.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("the PDF of last week");
    before.close();
    StopAt drawing(ProgressObserver::Stage::Drawing, 12);
    {
        ProgressObserver::Scope watching(drawing);
        EXPECT_THROW(exportPdf(doc, path), ReportCancelled);
    }
    // Drawing reported pages 1 to 12 of 40, and the observer's false at 12 ended the export there.
    EXPECT_EQ(drawing.seen, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(drawing.totalSeen, 40);
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), "the PDF of last week") << "what was there stays";
    // Hidden files are listed too, so a leftover work file beside the target would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Relação.pdf"}))
        << "no half-written file beside it";
}

// A source that runs its statement when opened (a dataset read whole):
// the report says it is reading before that, so its progress can show
// while a big list is sorted, counted from the click.
TEST(LongReport, ReadingIsToldBeforeTheSourceOpens)
{
    // The source's open events and the observer's reading reports go into one shared list, so
    // their order shows.
    QStringList events;
    struct OpenedWithNotes : MemoryRowSource
    {
        QStringList *events = nullptr;
        // Only open is overridden; the rows still come from MemoryRowSource.
        void open() override { events->append(QStringLiteral("open")); }
    } rows;
    for (int i = 0; i < 2500; ++i)
        rows.append({{"NAME", QStringLiteral("Membro %1").arg(i)}});
    rows.events = &events;
    struct Notes : ProgressObserver
    {
        QStringList *events = nullptr;
        bool progress(Stage stage, int done, int) override
        {
            // Only Reading reports are noted.
            if (stage == Stage::Reading)
                events->append(QString::number(done));
            return true;
        }
    } notes;
    notes.events = &events;
    ProgressObserver::Scope watching(notes);
    layoutReport(memberList(), {&rows, {}});
    // The report of 0 comes before open, then one report per 1000 rows read. With 2500 rows that
    // gives 1000 and 2000, but none at 2500.
    EXPECT_EQ(events, (QStringList{"0", "open", "1000", "2000"}));
}

// Rows that come slowly, as from a big query on a busy disk.
class SlowRows : public MemoryRowSource
{
public:
    using MemoryRowSource::MemoryRowSource;
    bool next() override
    {
        // Each row waits 300 µs before the normal read, so reading time grows with the row count.
        QThread::usleep(300);
        return MemoryRowSource::next();
    }
};

// Presses "Cancelar" in the progress window once it shows, and notes what it said.
struct CancelWhenShown : QObject
{
    QStringList labels;
    QElapsedTimer clock;
    // Stays -1 until the progress dialog is first seen visible.
    qint64 shownAfterMs = -1;
    CancelWhenShown()
    {
        clock.start();
        // The timer can fire only while events are processed during the work. Nothing happens
        // until the active modal widget is a visible QProgressDialog.
        connect(&poll, &QTimer::timeout, this, [this] {
            auto *window = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            if (shownAfterMs < 0)
                shownAfterMs = clock.elapsed();
            const QString text = window->labelText();
            // Only changes of label text are kept, so polls that see the same text add nothing.
            if (labels.isEmpty() || labels.last() != text)
                labels << text;
            // Cancels once a second label has been seen or 500 ms after the window showed,
            // whichever comes first. The first QPushButton child is taken as the cancel button.
            if (labels.size() >= 2 || clock.elapsed() - shownAfterMs > 500)
                if (auto *cancel = window->findChild<QPushButton *>())
                    cancel->click();
        });
        // Polls every 10 ms, so shownAfterMs is accurate to about that step.
        poll.start(10);
    }
    QTimer poll;
};

TEST(LongReport, BuildingShowsItsProgressAfterASecondAndCancelarStopsIt)
{
    SlowRows rows;
    for (int i = 0; i < 20000; ++i) // some 6 s of reading
        rows.append({{"NAME", QStringLiteral("Membro %1").arg(i)}});
    QWidget window;
    CancelWhenShown user;
    QElapsedTimer clock;
    clock.start();
    // buildReport runs the layout under a progress window for the parent widget, titled "Lista
    // geral", and returns no document when cancelled.
    const std::optional<ReportDocument> built = buildReport(
        [&] {
            return layoutReport(memberList(), {&rows, {}});
        },
        "Lista geral", &window);
    EXPECT_FALSE(built.has_value());
    // The window must not show before ProgressWindow::ShowAfterMs, allowing 50 ms of timing slack.
    EXPECT_GE(user.shownAfterMs, ProgressWindow::ShowAfterMs - 50);
    // Cancel must end the work well before the roughly 6 s that all the rows take to read.
    EXPECT_LT(clock.elapsed(), 4000) << "stopped soon after Cancelar";
    ASSERT_FALSE(user.labels.isEmpty());
    // The first label shown comes from reading the rows.
    EXPECT_TRUE(user.labels.first().startsWith("Lendo os dados: ")) << user.labels.first().toStdString();
}

// 4,000 pages of 54 texts: drawing them takes well over a second.
ReportDocument manyPages()
{
    ReportDefinition def = memberList();
    // The 270 mm detail row holds 54 NAME fields at 5 mm steps: memberList's field at 0 plus 53
    // more at 5..265. Each row thus takes a page of its own.
    def.detail.height = 270;
    for (int line = 1; line < 54; ++line)
        def.detail.elements.append(field("NAME", {1.8, 5.0 * line, 60, 5}));
    MemoryRowSource rows = numberedRows(4000, "Membro ");
    return layoutReport(def, {&rows, {}});
}

TEST(LongReport, ExportFromThePreviewCanBeCancelledAndLeavesNoFile)
{
    ReportPreview preview(manyPages());
    QTemporaryDir dir;
    const QString path = dir.filePath("Lista geral.pdf");
    CancelWhenShown user;
    // exportTo returns false when the export is cancelled.
    EXPECT_FALSE(preview.exportTo(path));
    ASSERT_FALSE(user.labels.isEmpty()) << "the progress window showed";
    EXPECT_TRUE(user.labels.first().startsWith("Gerando a página ")) << user.labels.first().toStdString();
    // Neither the chosen file nor any hidden work file is left in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden))
        << "nothing under the chosen name or beside it";
    bool told = false;
    for (QLabel *label : preview.findChildren<QLabel *>())
        told = told || label->text() == "Exportação cancelada; nada foi gravado.";
    EXPECT_TRUE(told);
}

TEST(LongReport, CancelarWhileTheJobIsDrawnSendsNothing)
{
    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    PrinterAnswer dialog;
    const ReportDocument doc = manyPages();
    QWidget window;
    CancelWhenShown user;
    // Cancel comes while the job's pages are drawn, and the outcome is Cancelled.
    EXPECT_EQ(printReport(doc, &window).outcome, PrintOutcome::Cancelled);
    ASSERT_FALSE(user.labels.isEmpty()) << "the progress window showed";
    // "all" lists jobs in any state, so not even a cancelled job may reach the server.
    EXPECT_TRUE(server.jobs("all").isEmpty());
}

} // namespace
