// Letters from the member register's "Outros" page, driven like a secretary
// would: the box filled from Doctos.txt, a letter chosen or typed and
// confirmed with Enter, merged with the member shown, printed and opened by
// recorders standing in for LibreOffice and the desktop (and once by the
// real ones).
#include "U_CPR.h"

#include "../../platform/office/GenericDesktop.h"
#include "../../platform/office/OfficeFixtures.h"

#include "CupsServer.h"

#include "InstalledChurch.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"

#include "DocumentLauncher.h"
#include "DocumentPrinter.h"
#include "OfficeError.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace officetest;

namespace {

// Stands in for the desktop or the printer: keeps each path it is given, or
// fails with `failure` when one is set.
struct Recorder
{
    // Every path passed to record, in call order, so a test can compare whole lists of calls: two
    // opens of the same letter give two equal entries.
    QStringList paths;
    // Empty means each call succeeds. Any other text makes record throw OfficeError carrying
    // exactly this text, which the window then shows.
    QString failure;
    void record(const QString &path)
    {
        // The throw comes before the append, so a failed call leaves paths unchanged. In the
        // failing-print case, printer.paths stays empty while launcher.paths still gets the
        // letter.
        if (!failure.isEmpty())
            throw office::OfficeError(failure);
        paths << path;
    }
};

// Every open the window asks for lands here and is either kept or refused, as Recorder decides.
struct Launcher : office::DocumentLauncher, Recorder
{
    void open(const QString &path) override { record(path); }
};

// The print call records the path first. If record throws, no notice is returned and the failure
// reaches the window instead.
struct Printer : office::DocumentPrinter, Recorder
{
    // Empty by default. The "na fila" case sets it to a paused-printer text, and the window shows
    // that text in its own box before the final one.
    QString notice; // what the printer says of a queued job
    QString print(const QString &path) override
    {
        record(path);
        return notice;
    }
};

// Every failure box from the letters starts with this text, exactly as the window writes it. Tests
// compare it with startsWith, or with equality after appending the failure text.
const QString kPrefixo = QStringLiteral("A impressão foi cancelada, ou não foi encontra MS-Oficce: ");

// One paragraph holding all twelve placeholders joined by '|', spread over three runs with a bold
// middle one. The merge must therefore work inside formatted runs. mergedText can be split on '|'
// in placeholder order: index 1 is the name, index 11 the spouse.
const QByteArray kCorpo =
    "<w:p><w:r><w:t>wID_MEMBRO|wNOME_MEMBRO|wENDERECO_MEMBRO|wDATA_ANIVERSARIO|</w:t></w:r>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>wCONGREGACAO|wDATA_HOJE|wESTADO_CIVIL|wTRATAMENTO|</w:t></w:r>"
    "<w:r><w:t>wDATA_BATISMO|wRG|wCPF|wCONJUGE</w:t></w:r></w:p>";

// Adds two ministries, a treatment, member 7 and the letters folder to an installed church. Each
// test writes Doctos.txt and its templates before calling open() and showing the Outros page.
class Letters : public InstalledChurch
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        // If the base fixture failed fatally, the inserts below would run against nothing, so the
        // test stops here.
        if (HasFatalFailure())
            return;
        // Two ministries, so the member's MINISTERIO 12 must resolve to its own row: wCONGREGACAO
        // is expected as FILIAL, not the first row's SEDE.
        exec(QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO, CIDADE, ESTADO) VALUES "
                            "(11, 'SEDE', 'CAMPINAS', 'SP'), (12, 'FILIAL', 'NITERÓI', 'RJ')"));
        exec(QStringLiteral("INSERT INTO TBL_TRATAMENTOS (ID, TRATAMENTO) VALUES (5, 'PASTOR')"));
        // The name carries a double space, an ampersand, angle brackets and accents, so it tests
        // title case, space keeping and XML escaping. ESTADO_CIVIL and TRATAMENTO 5 resolve to
        // CASADO(A) and PASTOR. CAMPO9 is what the merged text shows as the spouse.
        exec(QStringLiteral(
            "INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, DATA_NASC, ATIVO, ENDERECO, ESTADO_CIVIL, "
            "TRATAMENTO, "
            "DATA_BATISMO, RG, CPF, CAMPO9) VALUES (7, 'JOSÉ  DA SILVA & <FILHOS>', 12, '1980-03-10', 1, "
            "'RUA DAS ACÁCIAS', 'CASADO(A)', 5, '1999-05-01', '12.345.678-9', '123.456.789-09', 'ÉRICA DA "
            "SILVA')"));
        // Templates and their merged _Ultimo_Salvo copies share this folder, which is what
        // merged() assumes.
        letters = QDir(home.path()).filePath(QStringLiteral("DataBase/Doctos"));
        ASSERT_TRUE(QDir().mkpath(letters));
        // Doctos.txt is written into the data folder by list(), so the folder must exist first.
        ASSERT_TRUE(QDir().mkpath(AppPaths::dataFolder()));
    }

    void TearDown() override
    {
        // The window is destroyed before InstalledChurch::TearDown runs, so it never outlives what
        // the base fixture set up.
        window.reset();
        InstalledChurch::TearDown();
    }

    void open()
    {
        // An administrator who may change members and is not read-only. The last test depends on
        // being able to press BtnAlterar and edit fields.
        UserRights user;
        user.usuario = QStringLiteral("ADMIN");
        user.membros = QStringLiteral("SIM");
        user.soConsulta = QStringLiteral("NAO");
        window = std::make_unique<TForm_CPR>(nullptr, user);
        window->show();
        // Key clicks and popups only reach a window that is mapped, so every test waits for this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Raw bytes, so each test chooses the encoding and line endings of the list file.
    void list(const QByteArray &lines) { writeFile(AppPaths::dataFile(QStringLiteral("Doctos.txt")), lines); }
    void letter(const QString &name)
    {
        // A DOCX whose body is kCorpo and whose header is an empty paragraph, named as the list
        // entry plus its extension.
        writeZip(QDir(letters).filePath(name), wordPackage(kCorpo, "<w:p/>"));
    }

    QComboBox *box() { return window->findChild<QComboBox *>(QStringLiteral("ComboBoxCartas")); }
    QTabWidget *pages() { return window->findChild<QTabWidget *>(QStringLiteral("Outros")); }
    void showPage(const char *name)
    {
        // Switching to the Outros page is what fills the box; the first test shows that nothing is
        // read before it.
        pages()->setCurrentWidget(window->findChild<QWidget *>(QLatin1String(name)));
    }
    // Every item in order, including the leading empty entry, so comparisons cover the whole box.
    QStringList entries()
    {
        QStringList all;
        for (int i = 0; i < box()->count(); ++i)
            all << box()->itemText(i);
        return all;
    }

    // Picks an entry from the open list with the keyboard, as a user would.
    void choose(int row)
    {
        // Opening the popup, moving the current row and confirming with Return is the path that
        // merges. The test on typing shows that typed text alone does not.
        box()->setFocus();
        box()->showPopup();
        QAbstractItemView *view = box()->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }

    // Builds both expected copy paths and template paths, since both live in the letters folder.
    QString merged(const QString &name) { return QDir(letters).filePath(name); }
    QString mergedText(const QString &name)
    {
        // Only the character data of word/document.xml is kept, so the run and bold markup drops
        // out. The twelve values then read as one '|'-joined string.
        return characterData(entryData(readZip(merged(name)), QStringLiteral("word/document.xml")));
    }

    QString letters;
    Launcher launcher;
    Printer printer;
    // Each Replacement routes the window's printing and opening to the two recorders for the
    // fixture's lifetime. Declared after the recorders, they are destroyed before them; window,
    // declared last, is destroyed first.
    office::DocumentLauncher::Replacement useLauncher{launcher};
    office::DocumentPrinter::Replacement usePrinter{printer};
    std::unique_ptr<TForm_CPR> window;
};

} // namespace

TEST_F(Letters, TheBoxListsTheLettersOnceWhenTheOutrosPageIsShown)
{
    // No list file: the page shows the box with its empty entry, and no box.
    {
        // The answerer exists before the window opens, so any box raised by the missing list would
        // be caught; texts() staying empty shows there is none.
        MessageBoxAnswerer answers;
        open();
        showPage("OutrosTab");
        EXPECT_EQ(entries(), QStringList({QString()}));
        EXPECT_TRUE(window->findChild<QGroupBox *>(QStringLiteral("gbCartas"))->isEnabled());
        EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("btnCarta")), nullptr);
        EXPECT_TRUE(answers.texts().isEmpty());
        // Closed inside the scope, so the window opened next is a new one that reads the list
        // written below.
        window.reset();
    }

    // Written on Windows (Windows-1252), with a name longer than 40.
    list("Transfer\xEAncia\r\n" + QByteArray(45, 'L') + "\r\nConvite\r\n");
    // The list holds a Windows-1252 byte, CRLF endings and a 45-character line; the expected
    // entries show the byte decoded and the long line cut to 40.
    open();
    EXPECT_EQ(entries(), QStringList({QString()})) << "read when the page is shown";
    showPage("OutrosTab");
    const QStringList expected{QString(), QStringLiteral("Transferência"), QString(40, u'L'),
                               QStringLiteral("Convite")};
    EXPECT_EQ(entries(), expected);
    // Leaving the page and coming back must not add a second copy of the entries: the box still
    // holds four.
    showPage("TS_DadosPessoais");
    showPage("OutrosTab");
    EXPECT_EQ(entries(), expected) << "listed once, however often the page is shown";
}

TEST_F(Letters, AChosenLetterIsMergedWithTheMemberShownPrintedWhenWantedAndOpened)
{
    list("Transferência\nConvite\n");
    letter(QStringLiteral("Transferência.docx"));
    open();
    showPage("OutrosTab");
    // Answers are used in order: Yes for the first print question, No for the second.
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::No});

    // Row 1 is "Transferência"; row 0 is the empty entry.
    choose(1);
    // The copy is named after the template's base name plus _Ultimo_Salvo, with the same
    // extension.
    const QString carta = merged(QStringLiteral("Transferência_Ultimo_Salvo.docx"));
    EXPECT_EQ(answers.texts(), QStringList({QStringLiteral("Deseja Imprimir este documento ?")}));
    EXPECT_EQ(answers.titles().value(0), QStringLiteral("Confirmação"));
    EXPECT_EQ(answers.defaults().value(0), QMessageBox::Yes);
    EXPECT_EQ(answers.icons().value(0), QMessageBox::Question);
    // With Yes, the same merged copy is printed and then opened, in that order.
    EXPECT_EQ(printer.paths, QStringList({carta}));
    EXPECT_EQ(launcher.paths, QStringList({carta}));
    // The stored 1980-03-10 becomes 10/03/1980, ministry 12 becomes FILIAL, and treatment 5
    // becomes PASTOR. The name is title-cased with its double space kept and its escaping undone.
    // wDATA_HOJE is today's date, so the expected text is built when the test runs.
    EXPECT_EQ(
        mergedText(QStringLiteral("Transferência_Ultimo_Salvo.docx")),
        QStringLiteral("7|José  Da Silva & <filhos>|RUA DAS ACÁCIAS|10/03/1980|FILIAL|%1|CASADO(A)|PASTOR|"
                       "01/05/1999|12.345.678-9|123.456.789-09|Érica Da Silva")
            .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));

    // No: not printed, opened all the same.
    choose(1);
    // A second question was asked but nothing more was printed. The same path was opened again
    // because the copy is overwritten in place.
    EXPECT_EQ(answers.texts().size(), 2);
    EXPECT_EQ(printer.paths.size(), 1);
    EXPECT_EQ(launcher.paths, QStringList({carta, carta}));
}

TEST_F(Letters, TypingDoesNotMergeEnterDoesAndTheEmptyEntryNever)
{
    list("Convite\n");
    letter(QStringLiteral("Convite.docx"));
    open();
    showPage("OutrosTab");
    MessageBoxAnswerer answers({QMessageBox::No});

    box()->setFocus();
    // Typing the exact name of an entry must not merge: only Enter or a choice from the list does.
    typeText(box()->lineEdit(), QStringLiteral("Convite"));
    EXPECT_TRUE(answers.texts().isEmpty()) << "no merge while typing";
    // Leaving the box and coming back does not merge either, and no copy file exists yet.
    window->findChild<QWidget *>(QStringLiteral("DBM_HISTORICO"))->setFocus();
    box()->setFocus();
    EXPECT_TRUE(answers.texts().isEmpty()) << "nor when leaving the box";
    EXPECT_FALSE(QFileInfo::exists(merged(QStringLiteral("Convite_Ultimo_Salvo.docx"))));

    // Enter on the box merges the typed text once.
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(answers.texts(), QStringList({QStringLiteral("Deseja Imprimir este documento ?")}))
        << "one merge";
    EXPECT_EQ(launcher.paths, QStringList({merged(QStringLiteral("Convite_Ultimo_Salvo.docx"))}));

    // The arrows open the list rather than merge entry after entry.
    box()->hidePopup();
    QTest::keyClick(box(), Qt::Key_Down);
    EXPECT_TRUE(box()->view()->isVisible());
    box()->hidePopup();
    EXPECT_EQ(answers.texts().size(), 1) << "after the arrow";

    // Choosing the empty entry asks nothing.
    choose(0);
    EXPECT_EQ(answers.texts().size(), 1) << "after choosing the empty entry";
    // Clearing the text and pressing Enter is skipped too, so neither the box count nor the
    // launcher count moves.
    box()->lineEdit()->clear();
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(answers.texts().size(), 1) << "nothing merged for the empty entry";
    EXPECT_EQ(launcher.paths.size(), 1);
}

TEST_F(Letters, FailuresAreShownAndTheLetterIsStillOpenedWhenOnlyPrintingFailed)
{
    // Sumida has no template, Antiga only an old .doc, and Convite a good .docx.
    list("Sumida\nAntiga\nConvite\n");
    writeFile(QDir(letters).filePath(QStringLiteral("Antiga.doc")), "velho");
    letter(QStringLiteral("Convite.docx"));
    open();
    showPage("OutrosTab");

    {
        // Both choices fail before any print question, so the only two boxes are failure messages.
        MessageBoxAnswerer answers;
        choose(1);
        choose(2);
        ASSERT_EQ(answers.texts().size(), 2);
        // The missing template is named in quotes right after the prefix.
        EXPECT_TRUE(answers.texts()[0].startsWith(kPrefixo + QStringLiteral("O modelo da carta \"Sumida\"")))
            << answers.texts()[0].toStdString();
        EXPECT_TRUE(answers.texts()[1].startsWith(kPrefixo)) << answers.texts()[1].toStdString();
        // The .doc refusal carries the conversion command that modelo puts in its error.
        EXPECT_TRUE(answers.texts()[1].contains(QStringLiteral("--convert-to docx")));
        // When the template fails, nothing is printed or opened.
        EXPECT_TRUE(launcher.paths.isEmpty());
        EXPECT_TRUE(printer.paths.isEmpty());
    }

    // From here each print throws this text. Convite still merges, Yes is given to print, and Ok
    // closes the failure box.
    printer.failure = QStringLiteral("Nenhuma impressora padrão está configurada neste computador.");
    {
        MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});
        choose(3);
        // Index 1, because index 0 is the print question.
        EXPECT_EQ(answers.texts().value(1), kPrefixo + printer.failure);
        EXPECT_EQ(launcher.paths, QStringList({merged(QStringLiteral("Convite_Ultimo_Salvo.docx"))}));
    }
}

// Opening the letter for editing comes last: when only that fails, the box
// says what was done and why the letter could not be opened, never that the
// printing was cancelled.
TEST_F(Letters, WhenOnlyOpeningFailsTheBoxSaysWhatWasDoneAndWhy)
{
    list("Convite\n");
    letter(QStringLiteral("Convite.docx"));
    open();
    showPage("OutrosTab");
    // The failure names the merged copy's path, as the launcher is expected to report it.
    launcher.failure = QStringLiteral("Não foi possível abrir o arquivo %1: nenhum programa está associado a "
                                      "este tipo de arquivo.")
                           .arg(merged(QStringLiteral("Convite_Ultimo_Salvo.docx")));
    // Each final box ends with this text after saying what was done with the letter.
    const QString naoAbriu = QStringLiteral(", mas não pôde ser aberta para edição. ") + launcher.failure;
    const QString pausada =
        QStringLiteral("A impressora Vesmar_Teste está pausada: o documento ficou na fila.");
    const QString semImpressora =
        QStringLiteral("Nenhuma impressora padrão está configurada neste computador.");
    // One outcome: the answer to the print question, what the printer throws or says, and the
    // boxes expected after the question.
    struct Case
    {
        const char *name;
        QMessageBox::StandardButton answer;
        QString printFailure;
        QString printNotice;
        QStringList boxes; // after "Deseja Imprimir este documento ?"
    };
    // The four outcomes: printed, left in the queue (the notice box comes first), not printed, and
    // printing failed (the failure box comes first, then "salva").
    const Case cases[] = {
        {"impressa", QMessageBox::Yes, {}, {}, {QStringLiteral("A carta foi impressa") + naoAbriu}},
        {"na fila",
         QMessageBox::Yes,
         {},
         pausada,
         {pausada, QStringLiteral("A carta ficou na fila de impressão") + naoAbriu}},
        {"não impressa", QMessageBox::No, {}, {}, {QStringLiteral("A carta foi salva") + naoAbriu}},
        {"impressão falhou",
         QMessageBox::Yes,
         semImpressora,
         {},
         {kPrefixo + semImpressora, QStringLiteral("A carta foi salva") + naoAbriu}},
    };
    for (const Case &c : cases) {
        // The printer persists across iterations, so both fields are reset for each case.
        printer.failure = c.printFailure;
        printer.notice = c.printNotice;
        // A fresh answerer per case: the print answer first, then Ok for what follows.
        MessageBoxAnswerer answers({c.answer, QMessageBox::Ok});
        choose(1);
        EXPECT_EQ(answers.texts(), QStringList(QStringLiteral("Deseja Imprimir este documento ?")) + c.boxes)
            << c.name;
    }
}

// As it happened on a desktop without a program for .docx: LibreOffice
// prints the letter on the (private) print server, then xdg-open finds
// nothing to open it with. Slow: LibreOffice starts with a new profile.
TEST_F(Letters, PrintedButNoProgramOpensItForEditing)
{
    // A private print server; an empty problem() means it started.
    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    GenericDesktop desktop;
    office::LibreOfficePrinter libreOffice;
    office::DesktopLauncher xdgOpen(120'000); // its scripts are slow on a busy machine
    // Installed after the fixture's replacements, these are the printer and launcher the window
    // uses in this test.
    office::DocumentPrinter::Replacement printing(libreOffice);
    office::DocumentLauncher::Replacement opening(xdgOpen);
    list("Convite\n");
    letter(QStringLiteral("Convite.docx"));
    open();
    showPage("OutrosTab");
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});

    choose(1);
    const QString carta = merged(QStringLiteral("Convite_Ultimo_Salvo.docx"));
    EXPECT_EQ(
        answers.texts(),
        QStringList({QStringLiteral("Deseja Imprimir este documento ?"),
                     QStringLiteral("A carta foi impressa, mas não pôde ser aberta para edição. Não foi "
                                    "possível abrir o arquivo %1: nenhum programa está associado a este "
                                    "tipo de arquivo.")
                         .arg(carta)}));
    // The address and spouse in the printed job show that the merged copy was printed, not the
    // template.
    const QString text = server.printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("RUA DAS ACÁCIAS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Érica Da Silva"))) << text.toStdString();
    // Exactly one job reached the completed state.
    EXPECT_EQ(server.jobs(QStringLiteral("completed")).size(), 1);
}

TEST_F(Letters, TheLetterTakesTheValuesShownEvenBeforeTheyAreSaved)
{
    list("Convite\n");
    letter(QStringLiteral("Convite.docx"));
    open();
    // BtnAlterar puts the form into editing. The name is replaced and the spouse cleared without
    // saving.
    window->findChild<QPushButton *>(QStringLiteral("BtnAlterar"))->click();
    auto *nome = window->findChild<QLineEdit *>(QStringLiteral("DBE_NOME"));
    nome->selectAll();
    QTest::keyClick(nome, Qt::Key_Delete);
    typeText(nome, QStringLiteral("maria  souza"));
    auto *conjuge = window->findChild<QLineEdit *>(QStringLiteral("DBE_CONJUGE"));
    conjuge->selectAll();
    QTest::keyClick(conjuge, Qt::Key_Delete);
    showPage("OutrosTab");
    MessageBoxAnswerer answers({QMessageBox::No});

    choose(1);
    // The letter uses the values on screen: the typed name is title-cased with its double space
    // kept, and the cleared spouse merges as empty.
    const QStringList valores = mergedText(QStringLiteral("Convite_Ultimo_Salvo.docx")).split(u'|');
    EXPECT_EQ(valores.value(1), QStringLiteral("Maria  Souza"));
    EXPECT_EQ(valores.value(11), QString()) << "no spouse, an empty value";
    // The stored row keeps the old name, so merging neither posts nor saves the edit.
    EXPECT_EQ(stored(QStringLiteral("SELECT NOME FROM TBL_MEMBROS WHERE ID = 7")).toString(),
              QStringLiteral("JOSÉ  DA SILVA & <FILHOS>"))
        << "the letter stores nothing";
}
