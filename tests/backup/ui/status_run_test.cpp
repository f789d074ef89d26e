// Whole runs from the windows: a backup of a folder, then a restore of some of
// its files and a verify, each through the wizard and the status window; and
// failing runs, which must still end with a closable window.
#include "ArchiveTree.h"
#include "FileSet.h"
#include "Main.h"
#include "ModalDriver.h"
#include "Status.h"
#include "UiPaths.h"
#include "Version.h"
#include "ViewLog.h"
#include "tessarnpro.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cstdint>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders first; a failed ASSERT leaves only this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one compare alike.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Paths come back relative to folder, each keeping its leading '/'. They are sorted, so
// comparisons do not depend on directory order, and hidden files count too.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

// The bytes change along the buffer, so a wrong offset shows. Byte i is first + 7i + i/13 in char
// arithmetic; for example, i = 13 gives first + 92.
QByteArray pattern(int size, char first)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(first + i * 7 + i / 13);
    return bytes;
}

// Each test gets a four-file source tree in a fresh temporary folder, with the 70,000-byte photo
// as the one large file. destination is only a path: tests either create it or let the wizard
// offer to.
class StatusRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReadVersionInfo();
        source = dir.filePath("igreja");
        writeFile(source + "/atas/2025.txt", "Ata da assembleia de 2025\n");
        writeFile(source + "/atas/2026.txt", "Ata da assembleia de 2026\n");
        writeFile(source + "/fotos/culto.jpg", pattern(70000, 'a'));
        writeFile(source + "/membros.csv", "nome;cargo\nAna;secretaria\n");
        destination = dir.filePath("copias");
    }

    // Walks the backup tab to its last page and starts the run.
    void runBackup(TMainForm &form)
    {
        form.MainPage->setCurrentIndex(0);
        // Each Next must move the page. A page that refuses would otherwise loop forever, and the
        // failure prints the messages that explain the refusal.
        while (form.CurrentPageName() != "BackupHow") {
            const QString before = form.CurrentPageName();
            form.NextButton->click();
            ASSERT_NE(form.CurrentPageName(), before) << driver.Messages.join('\n').toStdString();
        }
        // Next on BackupHow starts the run, and the tests read its results right after this click,
        // so the run has ended by then.
        form.NextButton->click();
    }

    // Walks the restore tab to its last page with every file of archive
    // ticked, restoring into target; the caller starts the run.
    void walkRestoreOfEverything(TMainForm &form, const QString &archive, const QString &target)
    {
        // Tab 1 is restore. Next loads the archive, and Space on the top item ticks the whole
        // tree.
        form.MainPage->setCurrentIndex(1);
        form.RestoreSetEdit->setText(archive);
        form.NextButton->click();
        ASSERT_EQ(form.CurrentPageName(), "RestoreWhat") << driver.Messages.join('\n').toStdString();
        form.RestoreTree->setCurrentItem(form.RestoreTree->topLevelItem(0));
        QTest::keyClick(form.RestoreTree, Qt::Key_Space);
        // This Next only reaches the location page; the run starts on the caller's next Next.
        form.NextButton->click();
        form.RestoreLocationEdit->setText(target);
    }

    QTemporaryDir dir;
    QString source;
    QString destination;
    TModalDriver driver;
};

TEST_F(StatusRunTest, BackupThenRestoreATickedSubsetThenVerify)
{
    TMainForm form;
    form.show();
    // The mask with " /S" takes the whole source tree, sub-folders included.
    TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
    form.BackupLocationEdit->setText(destination);
    form.BackupCreateLogCheck->setChecked(true);
    // destination does not exist yet, so the wizard asks to create it, and Yes lets the run go on.
    driver.Answer(QMessageBox::Yes, "Diretório não existe !");

    // At the end, look at the log, delete it, and close the viewer.
    QString logName;
    QString logText;
    bool deleteDisabled = false;
    bool logGone = false;
    // Steps run in order. This one passes over every modal window, returning false to wait, until
    // the finished status window shows its log button.
    driver.Then([](QWidget *modal) {
        auto *status = qobject_cast<TStatusForm *>(modal);
        if (!status || !status->Finished || !status->ViewLogButton->isVisibleTo(status))
            return false;
        TModalDriver::ClickLater(status->ViewLogButton);
        return true;
    });
    // Exactly one log must exist, and Delete must remove it from disk and grey itself before the
    // viewer closes.
    driver.Then(OnForm<TViewLogForm>([&](TViewLogForm *viewer) {
        const QStringList logs = QDir(ProgramDataFolder()).entryList({"Backup *.LOG"}, QDir::Files);
        EXPECT_EQ(logs.size(), 1);
        logName = logs.value(0);
        logText = viewer->RichEdit->toPlainText();
        viewer->DeleteButton->click();
        deleteDisabled = !viewer->DeleteButton->isEnabled();
        logGone = QDir(ProgramDataFolder()).entryList({"Backup *.LOG"}, QDir::Files).isEmpty();
        TModalDriver::ClickLater(viewer->CloseButton);
    }));
    // The log name has one-second precision and is stamped when the run is set up, so a second of
    // slack on each side keeps the check from failing across a tick.
    const QDateTime runStart = QDateTime::currentDateTime().addSecs(-1);
    runBackup(form);
    const QDateTime runEnd = QDateTime::currentDateTime().addSecs(1);

    EXPECT_EQ(driver.StatusTexts, QStringList{"Operação de Backup completada."});
    // Even a folder destination is asked for as disk 1.
    EXPECT_TRUE(driver.Messages.contains("Por favor, insira disco 1.\n\n" + destination));
    // The log is named by the operation and the moment the run was set up,
    // month first, 24-hour clock.
    const QDateTime logTime = QDateTime::fromString(logName, "'Backup 'MM-dd-yyyy hh-mm-ss'.LOG'");
    EXPECT_TRUE(logTime.isValid()) << logName.toStdString();
    EXPECT_TRUE(logTime >= runStart && logTime <= runEnd) << logName.toStdString();
    EXPECT_TRUE(QFileInfo(destination + "/Backup.001").isFile());
    EXPECT_FALSE(logText.isEmpty());
    EXPECT_TRUE(deleteDisabled);
    EXPECT_TRUE(logGone);
    EXPECT_TRUE(form.isVisible()) << "the main window comes back after the run";

    // Restore: the tree lists the archive; tick the minutes and the member list.
    form.MainPage->setCurrentIndex(1);
    form.RestoreSetEdit->setText(destination + "/Backup.001");
    form.NextButton->click();
    ASSERT_EQ(form.CurrentPageName(), "RestoreWhat") << driver.Messages.join('\n').toStdString();
    EXPECT_EQ(form.RestoreCommentEdit->text(), "Backup");
    EXPECT_TRUE(form.RestoreDateLabel->text().startsWith("Criado: "));
    QTreeWidgetItem *node = form.RestoreTree->topLevelItem(0);
    // The tree mirrors the absolute source path with one folder per node. mid(1) drops the leading
    // '/' so the first name is not empty, and a missing level turns node null.
    for (const QString &name : source.mid(1).split('/'))
        node = node ? form.RestoreTree->FindChildNode(node, name) : nullptr;
    ASSERT_NE(node, nullptr);
    form.RestoreTree->setCurrentItem(form.RestoreTree->FindChildNode(node, "atas"));
    // Space on atas ticks both minutes, while the photo stays unticked.
    QTest::keyClick(form.RestoreTree, Qt::Key_Space);
    form.RestoreTree->setCurrentItem(form.RestoreTree->FindChildNode(node, "membros.csv"));
    QTest::keyClick(form.RestoreTree, Qt::Key_Space);
    EXPECT_EQ(form.SelectedRestoreFiles,
              QStringList({source + "/atas/2025.txt", source + "/atas/2026.txt", source + "/membros.csv"}));
    form.NextButton->click();
    const QString restored = dir.filePath("restaurado");
    form.RestoreLocationEdit->setText(restored);
    // restored does not exist yet, so the create question comes again.
    driver.Answer(QMessageBox::Yes, "Diretório não existe !");
    form.NextButton->click();

    EXPECT_EQ(driver.StatusTexts.last(), "Operação de Restauração completada.");
    const QString under = restored + source; // redirected: the archived path below the target
    // filesUnder strips restored, which leaves the archived absolute paths; only the three ticked
    // files came back.
    EXPECT_EQ(filesUnder(restored),
              QStringList({source + "/atas/2025.txt", source + "/atas/2026.txt", source + "/membros.csv"}));
    EXPECT_EQ(readAll(under + "/atas/2026.txt"), readAll(source + "/atas/2026.txt"));
    EXPECT_EQ(readAll(under + "/membros.csv"), readAll(source + "/membros.csv"));

    // Verify the whole archive against the folder.
    form.MainPage->setCurrentIndex(2);
    form.VerifySetEdit->setText(destination + "/Backup.001");
    // Tab 2 is verify. The archive matches the unchanged source, so the run completes.
    form.NextButton->click();
    ASSERT_EQ(form.CurrentPageName(), "VerifyHow");
    EXPECT_EQ(form.VerifyCommentEdit->text(), "Backup");
    form.NextButton->click();
    EXPECT_EQ(driver.StatusTexts.last(), "Operação de Verificação completada.");
    // Every queued step and answer has been used.
    EXPECT_TRUE(driver.AllHandled());
}

// "curta" has five letters, under the eight the engine requires. The run fails, and the final
// message adds the engine's text below the status line.
TEST_F(StatusRunTest, FailedRunShowsThePortugueseTextAndTheWindowCloses)
{
    TMainForm form;
    TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
    QDir().mkpath(destination);
    form.BackupLocationEdit->setText(destination);
    form.BackupUseEncryptionCheck->setChecked(true);
    form.BackupPasswordEdit->setText("curta");
    runBackup(form);
    EXPECT_EQ(driver.StatusTexts, QStringList{"Operação de Backup foi cancelada."});
    EXPECT_EQ(driver.Messages.last(),
              "Operação de Backup foi cancelada.\n\nSenha utilizada deve ter ao menos 8 characteres");
}

// A restore into a disk that fills up: the window names each file that
// failed, with the reason in Portuguese, and the files already there stay.
TEST_F(StatusRunTest, RestoreIntoAFullDiskNamesTheFilesThatFailed)
{
    TMainForm form;
    TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
    QDir().mkpath(destination);
    form.BackupLocationEdit->setText(destination);
    runBackup(form);
    ASSERT_EQ(driver.StatusTexts, QStringList{"Operação de Backup completada."});

    const QString restored = dir.filePath("restaurado");
    const QString photo = restored + source + "/fotos/culto.jpg";
    // A file with other content already sits where the photo goes, so the restore must leave it as
    // it is rather than replace it with a cut copy.
    writeFile(photo, "foto atual");
    ASSERT_NO_FATAL_FAILURE(walkRestoreOfEverything(form, destination + "/Backup.001", restored));
    {
        // The disk "fills" once a file reaches 20,000 bytes: the 70,000-byte photo cannot be written.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored, so a write past the limit fails with an error instead of killing the
        // test process. The old limit is saved and put back right after the run, so later writes
        // are not cut.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        // Only the soft limit drops, to 20,000 bytes. The text files stay far below it, so the
        // photo is the one failure.
        limit.rlim_cur = 20000;
        setrlimit(RLIMIT_FSIZE, &limit);
        form.NextButton->click();
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_EQ(driver.StatusTexts.last(),
              "Operação de Restauração completada com 1 erro(s). Veja o registro.");
    EXPECT_TRUE(driver.StatusTextsWhole.last()) << "the status bar does not cut the line";
    EXPECT_EQ(driver.Messages.last(),
              "Operação de Restauração completada com 1 erro(s). Veja o registro.\n\n" + source
                  + "/fotos/culto.jpg: disco cheio");
    // The existing photo keeps its content, and a small file was written in full.
    EXPECT_EQ(readAll(photo), "foto atual");
    EXPECT_EQ(readAll(restored + source + "/membros.csv"), readAll(source + "/membros.csv"));
}

// An encrypted archive opened without a password: the wizard asks for it;
// a wrong one ends the restore with a plain reason and the files already
// there stay as they were.
TEST_F(StatusRunTest, EncryptedArchiveAsksForThePasswordAndAWrongOneRestoresNothing)
{
    TMainForm form;
    TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
    QDir().mkpath(destination);
    form.BackupLocationEdit->setText(destination);
    form.BackupCompressionGroup->SetItemIndex(1);
    form.BackupUseEncryptionCheck->setChecked(true);
    form.BackupPasswordEdit->setText("senha-da-igreja");
    runBackup(form);
    ASSERT_EQ(driver.StatusTexts, QStringList{"Operação de Backup completada."});

    const QString restored = dir.filePath("restaurado");
    const QString original = restored + source + "/membros.csv";
    writeFile(original, "lista atual");
    // The loop tries the wrong password first, then the right one, in one form. Clearing the edit
    // makes Next ask, and the step checks that the dialog hides what is typed. It then fills the
    // dialog in and accepts on a later event-loop turn, after the handler has returned.
    for (const char *password : {"senha-errada", "senha-da-igreja"}) {
        SCOPED_TRACE(password);
        form.MainPage->setCurrentIndex(1);
        form.RestoreNotebook->setCurrentIndex(0);
        form.RestoreSetEdit->setText(destination + "/Backup.001");
        form.RestorePasswordEdit->clear();
        bool asked = false;
        driver.Then(OnForm<QInputDialog>([&](QInputDialog *dialog) {
            asked = dialog->textEchoMode() == QLineEdit::Password;
            dialog->setTextValue(QString::fromUtf8(password));
            QTimer::singleShot(0, dialog, &QDialog::accept);
        }));
        form.NextButton->click();
        ASSERT_EQ(form.CurrentPageName(), "RestoreWhat") << driver.Messages.join('\n').toStdString();
        EXPECT_TRUE(asked);
        EXPECT_EQ(form.RestorePasswordEdit->text(), QString::fromUtf8(password));
        form.RestoreTree->setCurrentItem(form.RestoreTree->topLevelItem(0));
        QTest::keyClick(form.RestoreTree, Qt::Key_Space);
        form.NextButton->click();
        form.RestoreLocationEdit->setText(restored);
        form.NextButton->click();
        // After the failed run, the existing member list must be untouched.
        if (QByteArray(password) == "senha-errada") {
            EXPECT_EQ(readAll(original), "lista atual");
        }
    }
    // There are three endings: the backup, the failed restore and the restore that completed.
    ASSERT_EQ(driver.StatusTexts.size(), 3);
    EXPECT_EQ(driver.StatusTexts[1], "Operação de Restauração foi cancelada.");
    EXPECT_TRUE(driver.Messages.contains(
        "Operação de Restauração foi cancelada.\n\n"
        "Os dados não puderam ser descompactados: a senha provavelmente está errada."));
    EXPECT_EQ(driver.StatusTexts[2], "Operação de Restauração completada.");
    // The right password then replaces the file with the archived contents.
    EXPECT_EQ(readAll(original), readAll(source + "/membros.csv"));
    EXPECT_TRUE(driver.AllHandled());
}

// An encrypted archive of the earlier program, without file CRCs or
// compression: nothing can prove its password. A restore into an empty
// folder writes the files and a verify finds them equal, but neither ends as
// a plain "completada", whichever password was typed.
TEST_F(StatusRunTest, APasswordNothingCouldProveIsSaidInTheLastLine)
{
    // The archive is made by the engine directly: without CRCs, encrypted and spanning. The state
    // file goes to the temporary folder, and 0 from Backup is taken as success.
    TTessarnPro engine;
    engine.IncludeNames = {(source + "/*.* /S").toStdString()};
    engine.BackupDestination = destination.toStdString();
    engine.ArchiveBaseName = "Antigo";
    engine.SpanDisks = true;
    engine.NoFileCRCs = true;
    engine.EncryptData = true;
    engine.EncryptKey = "senha-da-igreja";
    engine.ArchiveStateFile = dir.filePath("estado").toStdString();
    ASSERT_EQ(engine.Backup(), 0);

    TMainForm form;
    const QString restored = dir.filePath("restaurado");
    // A wrong password is typed ahead. Nothing in this archive can refuse it, so the restore still
    // writes the files.
    form.RestorePasswordEdit->setText("senha-errada");
    ASSERT_NO_FATAL_FAILURE(walkRestoreOfEverything(form, destination + "/Antigo.001", restored));
    driver.Answer(QMessageBox::Yes, "Diretório não existe !");
    form.NextButton->click();
    EXPECT_EQ(driver.StatusTexts.last(),
              "Operação de Restauração completada, mas a senha não pôde ser "
              "conferida: confira os arquivos restaurados.");
    EXPECT_TRUE(driver.StatusTextsWhole.last()) << "the status bar does not cut the line";
    EXPECT_TRUE(driver.Messages.last().contains("Abra-os e confira antes de usá-los."));
    // The files are there, of the right size: nothing was there to keep.
    EXPECT_EQ(QFileInfo(restored + source + "/fotos/culto.jpg").size(), 70000);

    form.MainPage->setCurrentIndex(2);
    form.VerifySetEdit->setText(destination + "/Antigo.001");
    // The right password is used this time, yet the verify still cannot prove it and says so in
    // its status line.
    form.VerifyPasswordEdit->setText("senha-da-igreja");
    form.NextButton->click();
    ASSERT_EQ(form.CurrentPageName(), "VerifyHow") << driver.Messages.join('\n').toStdString();
    form.NextButton->click();
    EXPECT_EQ(driver.StatusTexts.last(),
              "Operação de Verificação completada, mas a senha não pôde ser "
              "conferida: a verificação não garante os arquivos.");
    EXPECT_TRUE(driver.StatusTextsWhole.last()) << "the status bar does not cut the line";
    EXPECT_TRUE(driver.AllHandled());
}

TEST_F(StatusRunTest, CancelledDiskRequestEndsTheRunAsCancelled)
{
    TMainForm form;
    TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
    QDir().mkpath(destination);
    form.BackupLocationEdit->setText(destination);
    // Cancel on the disk-1 request aborts the run. The final message carries the user-abort text,
    // and no volume is left behind.
    driver.Answer(QMessageBox::Cancel, "Por favor, insira disco 1.");
    runBackup(form);
    EXPECT_EQ(driver.StatusTexts, QStringList{"Operação de Backup foi cancelada."});
    EXPECT_EQ(driver.Messages.last(),
              "Operação de Backup foi cancelada.\n\nAbortado por requisição do usuário.");
    EXPECT_FALSE(QFileInfo::exists(destination + "/Backup.001"));
}

TEST_F(StatusRunTest, ErrorWithoutACodeStillLetsTheWindowClose)
{
    // The data folder is taken by a plain file: the run log cannot be created.
    const QString dataHome = dir.filePath("dados");
    writeFile(dataHome + "/TesDemo", "ocupado");
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Pointing XDG_DATA_HOME here moves the program's writable data folder below dataHome; the old
    // value is put back after each run.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));

    TMainForm form;
    TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
    QDir().mkpath(destination);
    form.BackupLocationEdit->setText(destination);
    form.BackupCreateLogCheck->setChecked(true);
    runBackup(form);
    qputenv("XDG_DATA_HOME", savedDataHome);

    EXPECT_EQ(driver.StatusTexts, QStringList{"Operação de Backup foi cancelada."});
    // First the failure as the engine worded it, then the run's end.
    ASSERT_EQ(driver.Messages.size(), 2);
    // The test fixes only that the engine's own wording is there, not what it says.
    EXPECT_FALSE(driver.Messages.first().isEmpty());
    EXPECT_EQ(driver.Messages.last(),
              "Operação de Backup foi cancelada.\n\nOutro erro sem razão específica.");

    // A log nobody asked for does not stop the run.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    form.MainPage->setCurrentIndex(0);
    form.BackupNotebook->setCurrentIndex(0);
    form.BackupCreateLogCheck->setChecked(false);
    // Cleared so that the check sees only this second run.
    driver.StatusTexts.clear();
    runBackup(form);
    qputenv("XDG_DATA_HOME", savedDataHome);
    // The archive state lives in the same unwritable data folder: the run
    // says that it could not be saved.
    EXPECT_EQ(driver.StatusTexts,
              QStringList{"Operação de Backup completada com 1 aviso(s). Veja o registro."});
}

// Volumes with this set's base name, such as Backup.007, are erased before writing, while another
// base name and unrelated files stay.
TEST_F(StatusRunTest, EraseTargetFromAFileSetRemovesOnlyTheArchivesOwnVolumes)
{
    writeFile(destination + "/carta.doc", "não apagar");
    writeFile(destination + "/Outro.001", "outro backup");
    writeFile(destination + "/Backup.007", "volume velho deste backup");
    const QString set = dir.filePath("limpa.SET");
    // The set file is in INI form and gives the include mask, location, base name and
    // EraseTarget=1.
    writeFile(set,
              ("[ID]\nTesDemo=1\n[Include]\nFiles0=" + source + "/*.* /S\n[Where]\nLocation=" + destination
               + "\nBaseName=Backup\n[How]\nEraseTarget=1\n")
                  .toUtf8());
    // The form loads the set file given in its argument list, which ticks the erase check.
    TMainForm form({set});
    ASSERT_TRUE(form.BackupEraseTargetCheck->isChecked());
    runBackup(form);
    EXPECT_EQ(driver.StatusTexts, QStringList{"Operação de Backup completada."});
    // Backup.007 is gone, and Backup.001 is the new volume.
    EXPECT_EQ(filesUnder(destination), QStringList({"/Backup.001", "/Outro.001", "/carta.doc"}));
}

TEST_F(StatusRunTest, AbortAsksFirstAndOnlyYesStopsTheRun)
{
    const struct
    {
        QMessageBox::StandardButton answer;
        const char *status;
    } cases[] = {
        {QMessageBox::No, "Operação de Backup completada."},
        {QMessageBox::Yes, "Operação de Backup foi cancelada."},
    };
    // No lets the run finish; only Yes cancels it.
    for (const auto &c : cases) {
        TMainForm form;
        TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
        QDir().mkpath(destination);
        form.BackupLocationEdit->setText(destination);
        // While the run waits for the first disk, the user presses Abort.
        driver.Then([](QWidget *modal) {
            // The step fires on a message box whose parent is the status window, the request for
            // the first disk, and presses Abort there; the confirmation is then answered from the
            // row.
            auto *box = qobject_cast<QMessageBox *>(modal);
            auto *status = box ? qobject_cast<TStatusForm *>(box->parentWidget()) : nullptr;
            if (!status)
                return false;
            TModalDriver::ClickLater(status->AbortButton);
            return true;
        });
        driver.Answer(c.answer, "Deseja realmente cancelar a operação atual ?");
        driver.StatusTexts.clear();
        runBackup(form);
        EXPECT_TRUE(driver.AllHandled());
        EXPECT_EQ(driver.StatusTexts, QStringList{QString::fromUtf8(c.status)});
    }
    // Messages is not cleared between rows, so the last message comes from the Yes row.
    EXPECT_EQ(driver.Messages.last(),
              "Operação de Backup foi cancelada.\n\nAbortado por requisição do usuário.");
}

TEST_F(StatusRunTest, FileThatCannotBeOpenedIsSkippedOrAskedAbout)
{
    // "Arquivos abertos" off: a file another program holds locked cannot be
    // taken, and the run either skips it quietly or asks the user.
    const QString locked = source + "/membros.csv";
    // flock takes an exclusive advisory lock without blocking, on a read-only descriptor; the lock
    // holds until holder is closed at the end.
    const int holder = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const QString question = "Impossível abrir arquivo ,\n" + locked;
    // A file left out is an error of the run, named with its reason.
    const QByteArray skipped = "Operação de Backup completada com 1 erro(s). Veja o registro.";
    const QByteArray skippedMessage = skipped + "\n\n" + locked.toUtf8() + ": em uso por outro programa";
    // With skipLocks on, the file is skipped without asking. With it off, Ignore skips after
    // asking and Abort ends the run. Either skip leaves one error that names the file with "em uso
    // por outro programa".
    const struct
    {
        bool skipLocks;
        QMessageBox::StandardButton answer;
        const char *status;
        const char *lastMessage;
    } cases[] = {
        {true, QMessageBox::NoButton, skipped.constData(), skippedMessage.constData()},
        {false, QMessageBox::Ignore, skipped.constData(), skippedMessage.constData()},
        {false, QMessageBox::Abort, "Operação de Backup foi cancelada.",
         "Operação de Backup foi cancelada.\n\nErro devido um arquivo estar aberto por outro "
         "processo/programa."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lastMessage);
        TMainForm form;
        TMainForm::AddListEntry(form.BackupIncludeTree, source + "/*.* /S", ImgFolder);
        QDir().mkpath(destination);
        form.BackupLocationEdit->setText(destination);
        form.BackupOpenFilesCheck->setChecked(false);
        form.BackupSkipLocksCheck->setChecked(c.skipLocks);
        // A question is queued only when one will be asked, because AllHandled checks that nothing
        // is left over.
        if (!c.skipLocks)
            driver.Answer(c.answer, question);
        // Cleared for each row, so contains and last see only this run.
        driver.Messages.clear();
        driver.StatusTexts.clear();
        runBackup(form);
        EXPECT_TRUE(driver.AllHandled());
        EXPECT_EQ(driver.Messages.contains(question), !c.skipLocks);
        EXPECT_EQ(driver.StatusTexts, QStringList{QString::fromUtf8(c.status)});
        EXPECT_EQ(driver.Messages.last(), QString::fromUtf8(c.lastMessage));
    }
    ::close(holder);
}

TEST(StatusStatistics, FiguresShownForARunsStatistic)
{
    ReadVersionInfo();
    TMainForm form;
    // GiB is 64-bit, so 3 * GiB and 5 * GiB / 2 are computed without int overflow.
    const std::int64_t GiB = 1024 * 1024 * 1024;
    // For a backup, processed is the third value, and for a restore the fourth. Remaining is the
    // second value less processed (6144 - 3072 = 3072, "3.0k"), or 0 at 100 percent. Compression
    // is the third value over the fourth, e.g. 1200 / 600 = "1:2.0". 2.5 GiB shows as "2560.0M",
    // and 3 GiB - 2.5 GiB as "512.0M".
    const struct
    {
        quint8 operation;
        TBackupStatistic statistic;
        const char *processed;
        const char *remaining;
        const char *timeLeft;
        const char *compression;
    } cases[] = {
        // Nothing done yet: an hour to go.
        {0, {0, 1500, 0, 0, 0, 0, "/dados/a.txt", 1500}, "     0", "  1500", "01:00:00", "1:0.0"},
        // At 100 percent nothing remains, whatever the total says.
        {0, {100, 1500, 1200, 600, 0, 1, "/dados/a.txt", 1200}, "  1200", "     0", "00:00:00", "1:2.0"},
        // A restore counts the bytes written; archive bytes read over bytes restored.
        {1, {50, 6144, 1024, 3072, 0, 1, "/dados/b.txt", 3072}, "   3.0k", "   3.0k", nullptr, "1:0.3"},
        // Totals beyond 2 GiB.
        {2,
         {83, 3 * GiB, 5 * GiB / 2, 5 * GiB / 2, 0, 9, "/dados/c.iso", GiB},
         "2560.0M",
         " 512.0M",
         nullptr,
         "1:1.0"},
    };
    for (const auto &c : cases) {
        TBackupJob job;
        job.Operation = static_cast<TOperation>(c.operation);
        // The status window is built for the job's operation without running it.
        TStatusForm status(&form, job);
        // A start time in the future leaves no elapsed time, so speed reads 0/min whatever the
        // statistic says.
        status.StartTime = QDateTime::currentDateTime().addSecs(60); // no time has passed yet
        TBackupStatistic statistic = c.statistic;
        bool cancel = false;
        // OnStatistic takes the figures and may set cancel; PaintProgress then writes them to the
        // labels.
        status.Tessarn.OnStatistic(statistic, cancel);
        EXPECT_FALSE(cancel);
        status.PaintProgress();
        EXPECT_EQ(status.BytesProcessedLabel->text(), QString::fromUtf8(c.processed));
        EXPECT_EQ(status.BytesRemainingLabel->text(), QString::fromUtf8(c.remaining));
        // Time left is checked only where the row gives one.
        if (c.timeLeft) {
            EXPECT_EQ(status.TimeRemainingLabel->text(), QString::fromUtf8(c.timeLeft));
        }
        EXPECT_EQ(status.CompressionLabel->text(), QString::fromUtf8(c.compression));
        EXPECT_EQ(status.SpeedLabel->text(), "0/min");
        EXPECT_EQ(status.PercentLabel->text(), QString::number(c.statistic.Percent) + "%");
        // Only the last part of the path is shown.
        EXPECT_EQ(status.CurrentFileLabel->text(),
                  QString::fromStdString(c.statistic.CurrentFile).section('/', -1));

        status.AbortRequested = true;
        status.Tessarn.OnStatistic(statistic, cancel);
        EXPECT_TRUE(cancel) << "a requested abort stops the run at its next statistic";
    }
}

// Codes with their own text map one to one, and 99 has a fixed text of its own. Any other code, 0
// and negatives included, gets "Outro erro (Código n)." with its number.
TEST(StatusTexts, PortugueseTextOfEachCode)
{
    const struct
    {
        int code;
        const char *text;
    } cases[] = {
        {1, "Erro devido a parametros de valores ilegais."},
        {8, "Erro porque o arquivo de Backup não contém um header válido ou provavelmente está danificado."},
        {12, "Abortado por requisição do usuário."},
        {14, "Senha utilizada deve ter ao menos 8 characteres"},
        {15, "Falha ao conectar/gravar no servidor FTP"},
        {98, "Erro durante a verificação de arquivos."},
        {99, "Outro erro sem razão específica."},
        {0, "Outro erro (Código 0)."},
        {16, "Outro erro (Código 16)."},
        {-3, "Outro erro (Código -3)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PortugueseErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
}

} // namespace
