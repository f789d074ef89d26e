// File sets: what the backup tab saves comes back in every control, from the
// menu module and from the command line; bad files change nothing.
#include "ErrorReport.h"
#include "FileSet.h"
#include "Main.h"
#include "ModalDriver.h"
#include "RadioGroup.h"
#include "UiPaths.h"
#include "Version.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns the texts of the top-level items in list order. Child items are not read.
QStringList entries(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

// Returns an empty array when the file cannot be opened, so a missing file compares the same as an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on and fails
// later on the missing file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every control a file set keeps, as text, so two windows can be compared.
QStringList snapshot(const TMainForm &form)
{
    // Both lists are joined with '|', and each box and field is tagged with its objectName, so a
    // mismatch names the control.
    QStringList state;
    state << entries(form.BackupIncludeTree).join('|') << entries(form.BackupExcludeTree).join('|');
    for (const QCheckBox *box :
         {form.BackupToTapeCheck, form.BackupOpenFilesCheck, form.BackupSkipLocksCheck,
          form.BackupHiddenFilesCheck, form.BackupEraseTargetCheck, form.BackupUseEncryptionCheck,
          form.BackupVerifyCheck, form.BackupCreateLogCheck})
        state << box->objectName() + '=' + QString::number(box->isChecked());
    for (const QLineEdit *field :
         {form.BackupLocationEdit, form.BackupBaseNameEdit, form.BackupPasswordEdit, form.BackupCommentEdit})
        state << field->objectName() + '=' + field->text();
    state << QString::number(form.BackupModeGroup->ItemIndex())
          << QString::number(form.BackupCompressionGroup->ItemIndex());
    return state;
}

class FileSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ReadVersionInfo(); }
    QTemporaryDir dir;
};

TEST_F(FileSetTest, SavedSetComesBackInEveryControlFromTheCommandLine)
{
    TMainForm source;
    TMainForm::AddListEntry(source.BackupIncludeTree, "/home/ana/Documentos/*.* /S", ImgFolder);
    TMainForm::AddListEntry(source.BackupIncludeTree, "/home/ana/Planilha de Dízimos.ods", ImgFile);
    TMainForm::AddListEntry(source.BackupExcludeTree, "*.tmp /S", ImgFolder);
    // Every box the other way round from its default.
    for (QCheckBox *box :
         {source.BackupToTapeCheck, source.BackupOpenFilesCheck, source.BackupSkipLocksCheck,
          source.BackupHiddenFilesCheck, source.BackupEraseTargetCheck, source.BackupUseEncryptionCheck,
          source.BackupVerifyCheck, source.BackupCreateLogCheck})
        box->setChecked(!box->isChecked());
    // The flip above ticked tape, which is put back so the location and base name fields stay
    // enabled and their text is compared too.
    source.BackupToTapeCheck->setChecked(false); // tape disables the fields below
    source.BackupLocationEdit->setText("/media/pendrive/igreja");
    source.BackupBaseNameEdit->setText("Secretaria");
    source.BackupModeGroup->SetItemIndex(2);
    source.BackupCompressionGroup->SetItemIndex(2);
    source.BackupPasswordEdit->setText("segredo-da-igreja");
    source.BackupCommentEdit->setText("Cópia semanal");

    const QString path = dir.filePath("semanal.SET");
    TFileSetModule(&source).SaveFileSet(path, source.BackupFileSet());

    const QByteArray saved = readAll(path);
    // Lines end in a bare \n, and include entries are keyed FilesN from 0 in list order.
    EXPECT_TRUE(saved.startsWith("[ID]\nTesDemo=1\n[Include]\nFiles0=/home/ana/Documentos/*.* /S\n"))
        << saved.constData();
    EXPECT_TRUE(saved.contains("SkipLocks=1"));
    EXPECT_TRUE(saved.contains("Password=segredo-da-igreja"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask 0777 keeps only the permission bits. With a password stored, only the owner may
    // read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a file holding a password is private";

    // Passing the path to the constructor opens the set as the command line would, and the
    // snapshot must match the source control by control.
    TMainForm loaded({path});
    EXPECT_EQ(snapshot(loaded), snapshot(source));
}

TEST_F(FileSetTest, FileWithoutPasswordKeepsTheUsualRights)
{
    TMainForm form;
    const QString path = dir.filePath("publico.SET");
    TFileSetModule(&form).SaveFileSet(path, form.BackupFileSet());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask 0044 tests the group and other read bits. With no password saved, at least one of
    // them stays set.
    EXPECT_NE(info.st_mode & 0044, 0u);
}

TEST_F(FileSetTest, SetWithOnlyItsMarkLoadsTheDefaults)
{
    const QString path = dir.filePath("vazio.SET");
    // CRLF line ends are accepted. With only the [ID] mark, each control falls back to its default
    // and overwrites the values the form is given just below.
    writeFile(path, "[ID]\r\nTesDemo=1\r\n");
    TMainForm form;
    form.BackupLocationEdit->setText("/outro");
    form.BackupCommentEdit->setText("x");
    form.BackupEraseTargetCheck->setChecked(false);
    form.BackupCompressionGroup->SetItemIndex(0);
    form.ShowFileSet(TFileSetModule(&form).LoadFileSet(path).value());
    EXPECT_EQ(form.BackupLocationEdit->text(), DefaultBackupLocation());
    EXPECT_EQ(form.BackupBaseNameEdit->text(), "Backup");
    EXPECT_EQ(form.BackupModeGroup->ItemIndex(), 0);
    EXPECT_EQ(form.BackupCompressionGroup->ItemIndex(), 1);
    EXPECT_TRUE(form.BackupOpenFilesCheck->isChecked());
    EXPECT_TRUE(form.BackupHiddenFilesCheck->isChecked());
    EXPECT_TRUE(form.BackupEraseTargetCheck->isChecked());
    EXPECT_EQ(form.BackupCommentEdit->text(), "Backup");
    EXPECT_EQ(form.BackupIncludeTree->topLevelItemCount(), 0);
}

TEST_F(FileSetTest, EntriesLoadUnderAnyKeyAndAddUpOnEachLoad)
{
    const QString path = dir.filePath("chaves.SET");
    // The keys A and B are not FilesN, yet both load, so the key names under [Include] do not
    // matter.
    writeFile(path,
              "[ID]\nTesDemo=1\n[Include]\nA=/dados/*.txt\nB=/dados/LEIA.TXT\n[How]\nMode=3\nCompression=0\n"
              "Encryption=1\nPassword=abcdefgh\nComment=Especial\n");
    TMainForm form;
    form.ShowFileSet(TFileSetModule(&form).LoadFileSet(path).value());
    // A second load appends rather than replaces, so each entry appears twice. The current item is
    // then the first top-level item.
    form.ShowFileSet(TFileSetModule(&form).LoadFileSet(path).value());
    EXPECT_EQ(entries(form.BackupIncludeTree),
              QStringList({"/dados/*.txt", "/dados/LEIA.TXT", "/dados/*.txt", "/dados/LEIA.TXT"}));
    EXPECT_EQ(form.BackupIncludeTree->currentItem(), form.BackupIncludeTree->topLevelItem(0));
    // Mode 3 enables the (empty) date field and the later keys still apply.
    EXPECT_TRUE(form.BackupSpecialDateEdit->isEnabled());
    EXPECT_TRUE(form.BackupSpecialDateEdit->text().isEmpty());
    EXPECT_EQ(form.BackupCompressionGroup->ItemIndex(), 0);
    EXPECT_TRUE(form.BackupPasswordEdit->isEnabled());
    EXPECT_EQ(form.BackupPasswordEdit->text(), "abcdefgh");
    EXPECT_EQ(form.BackupCommentEdit->text(), "Especial");
}

TEST_F(FileSetTest, MissingOrForeignFilesAreRefusedAndChangeNothing)
{
    const QString notMarked = dir.filePath("zero.SET");
    // TesDemo=0 and a file with no [ID] section are both refused, even though their other sections
    // are well formed.
    writeFile(notMarked, "[ID]\nTesDemo=0\n[Include]\nFiles0=/x\n[Where]\nBaseName=Outro\n");
    const QString noId = dir.filePath("semid.SET");
    writeFile(noId, "[Include]\nFiles0=/x\n");
    const struct
    {
        QString file;
        QString expected;
    } cases[] = {
        {dir.filePath("naoexiste.SET"),
         dir.filePath("naoexiste.SET")
             + "\nThis file cannot be found.\n"
               "Make sure that the correct path and filename are given"},
        {notMarked, notMarked + "\nThis is not a valid file set"},
        {noId, noId + "\nThis is not a valid file set"},
    };
    // Each case uses a fresh form. The snapshot taken before must match the one after, showing
    // that a refused file changes no control.
    for (const auto &c : cases) {
        TMainForm form;
        const QStringList before = snapshot(form);
        try {
            form.ShowFileSet(TFileSetModule(&form).LoadFileSet(c.file).value());
            ADD_FAILURE() << "accepted " << c.file.toStdString();
        } catch (const TUserError &error) {
            EXPECT_EQ(error.text(), c.expected);
        }
        EXPECT_EQ(snapshot(form), before);
    }
}

TEST_F(FileSetTest, BadFileOnTheCommandLineIsReportedAndTheWindowStillOpens)
{
    const QString path = dir.filePath("zero.SET");
    writeFile(path, "[ID]\nTesDemo=0\n");
    TModalDriver driver;
    TMainForm form({path});
    ASSERT_EQ(driver.Messages.size(), 1);
    // Reported from the command line, the text ends with a full stop, unlike the TUserError text
    // checked in the previous test.
    EXPECT_EQ(driver.Messages.first(), path + "\nThis is not a valid file set.");
    // The base name keeps its default, so the window opens as if no set had been given.
    EXPECT_EQ(form.BackupBaseNameEdit->text(), "Backup");
}

TEST_F(FileSetTest, FailedSaveLeavesTheOldFileWhole)
{
    const QString path = dir.filePath("antigo.SET");
    TMainForm form;
    TMainForm::AddListEntry(form.BackupIncludeTree, "/dados/*.* /S", ImgFolder);
    TFileSetModule(&form).SaveFileSet(path, form.BackupFileSet());
    const QByteArray before = readAll(path);

    // A Linux file name may hold a line break, which an INI line cannot.
    TMainForm::AddListEntry(form.BackupIncludeTree, "/dados/linha\nquebrada.txt", ImgFile);
    form.BackupCommentEdit->setText("mudou");
    // The line break in the new entry makes the save throw. The old file must stay byte for byte
    // as it was, and the changed comment must not reach it.
    EXPECT_THROW(TFileSetModule(&form).SaveFileSet(path, form.BackupFileSet()), TUserError);
    EXPECT_EQ(readAll(path), before);
}

TEST_F(FileSetTest, SaveReplacesItsSectionsAndKeepsForeignOnes)
{
    const QString path = dir.filePath("mistura.SET");
    // [Notas] is unknown to the program and must survive. Both old include entries must be gone,
    // not just Files0 overwritten.
    writeFile(path, "[Notas]\nautor=Ana\n[Include]\nFiles0=/velho\nFiles1=/velho2\n");
    TMainForm form;
    TMainForm::AddListEntry(form.BackupIncludeTree, "/novo", ImgFolder);
    TFileSetModule(&form).SaveFileSet(path, form.BackupFileSet());
    const QByteArray saved = readAll(path);
    EXPECT_TRUE(saved.contains("[Notas]\nautor=Ana\n"));
    EXPECT_TRUE(saved.contains("Files0=/novo"));
    EXPECT_FALSE(saved.contains("velho"));
}

} // namespace
