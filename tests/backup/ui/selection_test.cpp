// The path picker: what each mode hands back, and the checks that refuse a
// choice before the window closes.
#include "ModalDriver.h"
#include "Selection.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Makes the parent folders from the text before the last '/', then writes one byte so the file
// exists with content; a failed ASSERT leaves only this helper, not the test.
void touch(const QString &path)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Each test gets a fresh temporary tree: two numbered volumes and a text file in backup, and one
// file three folders down in fundo. Masks, first-volume filtering and recursion can then be told
// apart.
class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        touch(root + "/backup/DADOS.001");
        touch(root + "/backup/DADOS.002");
        touch(root + "/backup/leia.txt");
        touch(root + "/fundo/meio/baixo/ARQ.XYZ");
    }
    QTemporaryDir dir;
    QString root;
    // As these tests use it, the driver records the text of each message box in Messages and
    // answers boxes with what Answer queued.
    TModalDriver driver;
};

// Archive mode keeps the mask in the edit, but OK on the mask itself is refused and the dialog
// stays open; only a real volume picked in the list is accepted.
TEST_F(SelectionTest, ArchiveModeWantsAnExistingVolumeNotTheMask)
{
    TSelectionForm form(TSelectionMode::Archive);
    form.SetStartPath(root + "/backup/*.001");
    EXPECT_EQ(form.windowTitle(), "Selecione conf. de Backup");
    EXPECT_EQ(form.SelectionEdit->text(), root + "/backup/*.001");
    EXPECT_FALSE(form.IncludeCheck->isVisibleTo(&form));
    // The mask *.001 leaves out DADOS.002 and leia.txt.
    EXPECT_EQ(form.FileListBox->count(), 1) << "only first volumes are listed";

    form.OKButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(driver.Messages, QStringList{"Configuração de Backup não achada."});

    form.FileListBox->setCurrentItem(form.FileListBox->findItems("DADOS.001", Qt::MatchExactly).first());
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Result(), root + "/backup/DADOS.001");
}

// Files mode adds "*.*" to a bare folder and ticks sub-folders, so Result carries " /S". Picking
// one file greys the check and drops both the mask and the switch.
TEST_F(SelectionTest, FilesModeGivesTheMaskWithSubfoldersOrOneBareFile)
{
    TSelectionForm form(TSelectionMode::Files);
    form.SetStartPath(root + "/backup");
    EXPECT_EQ(form.SelectionEdit->text(), root + "/backup/*.*");
    EXPECT_TRUE(form.IncludeCheck->isChecked());
    // The three entries are DADOS.001, DADOS.002 and leia.txt.
    EXPECT_EQ(form.FileListBox->count(), 3) << "*.* lists names with and without extension alike";
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Result(), root + "/backup/*.* /S");

    form.FileListBox->setCurrentItem(form.FileListBox->findItems("leia.txt", Qt::MatchExactly).first());
    EXPECT_FALSE(form.IncludeCheck->isEnabled());
    EXPECT_EQ(form.Result(), root + "/backup/leia.txt");

    // Opening a folder again offers its mask and sub-folders once more.
    form.OpenDirectory(root + "/fundo");
    EXPECT_TRUE(form.IncludeCheck->isEnabled());
    EXPECT_EQ(form.Result(), root + "/fundo/*.* /S");
}

// ARQ.XYZ lies only in fundo/meio/baixo, so the mask matches nothing in fundo itself. It is
// refused without sub-folders and accepted with them, and Result then ends in " /S".
TEST_F(SelectionTest, MaskFoundOnlyDeepDownNeedsSubfolders)
{
    TSelectionForm form(TSelectionMode::Files);
    form.SetStartPath(root + "/fundo");
    form.SelectionEdit->setText(root + "/fundo/*.XYZ");
    form.IncludeCheck->setChecked(false);
    form.OKButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(driver.Messages, QStringList{"Arquivo(s) não achado(s)."});

    form.IncludeCheck->setChecked(true);
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Result(), root + "/fundo/*.XYZ /S");
}

// FindFilesRecursive takes a folder ending in '/', a mask and whether to descend, and says whether
// any entry matches. "*.XYZ" fails at the top of fundo but succeeds with recursion. '?' matches
// one character, so DADOS.00? finds the volumes. A missing folder gives false even with recursion.
TEST_F(SelectionTest, FindFilesRecursive)
{
    const struct
    {
        QString folder;
        QString mask;
        bool recurse;
        bool found;
    } cases[] = {
        {root + "/fundo/", "*.*", false, true}, // the folder's own "." entry
        {root + "/fundo/", "*.XYZ", false, false},     {root + "/fundo/", "*.XYZ", true, true},
        {root + "/fundo/", "*.xyz", true, false}, // names are case-sensitive here
        {root + "/backup/", "DADOS.00?", false, true}, {root + "/nada/", "*.*", true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindFilesRecursive(c.folder, c.mask, c.recurse), c.found)
            << c.folder.toStdString() << c.mask.toStdString() << c.recurse;
}

// Both target modes show a bare folder with the file list disabled, and OK on a missing folder
// asks first. No leaves nothing made and the dialog open; Yes makes the whole chain novo/sub/dir
// and accepts.
TEST_F(SelectionTest, TargetModesOfferToCreateAMissingFolder)
{
    const QString wanted = root + "/novo/sub/dir";
    {
        TSelectionForm form(TSelectionMode::BackupTarget);
        form.SetStartPath(root + "/backup");
        EXPECT_EQ(form.SelectionEdit->text(), root + "/backup") << "a bare folder, no mask";
        EXPECT_FALSE(form.FileListBox->isEnabled());
        form.SelectionEdit->setText(wanted);
        // The answer is queued before the click, because the question comes up while OK is being
        // handled.
        driver.Answer(QMessageBox::No);
        form.OKButton->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_FALSE(QFileInfo::exists(wanted));
    }
    TSelectionForm form(TSelectionMode::RestoreTarget);
    EXPECT_EQ(form.windowTitle(), "Selecione destino da restauração");
    // An empty start path is allowed; the path typed next is what counts.
    form.SetStartPath(QString());
    form.SelectionEdit->setText(wanted);
    driver.Answer(QMessageBox::Yes);
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Result(), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    // The driver lives across both forms, so the first message is the question from the first
    // block and the second is this one.
    ASSERT_EQ(driver.Messages.size(), 2);
    EXPECT_EQ(driver.Messages.at(1),
              "Diretório não existe !\n\n" + wanted + "\n\nVocê gostaria de criá-lo ?");
}

TEST_F(SelectionTest, FolderTreeOpensFoldersOfTheVolume)
{
    TSelectionForm form(TSelectionMode::Archive);
    form.SetStartPath(root + "/backup/DADOS.001");
    EXPECT_EQ(form.Result(), root + "/backup/DADOS.001") << "a start file is chosen in the list";
    EXPECT_EQ(form.CurrentDirectory(), root + "/backup");

    form.OpenDirectory(root);
    QTreeWidgetItem *current = form.DirectoryListBox->currentItem();
    ASSERT_NE(current, nullptr);
    QStringList children;
    for (int i = 0; i < current->childCount(); ++i)
        children << current->child(i)->text(0);
    // The root's children come in name order.
    EXPECT_EQ(children, QStringList({"backup", "fundo"}));
    // One click on a folder: the file list follows it.
    emit form.DirectoryListBox->itemClicked(current->child(0), 0);
    ASSERT_EQ(form.FileListBox->count(), 1);
    EXPECT_EQ(form.FileListBox->item(0)->text(), "DADOS.001");
    EXPECT_EQ(form.SelectionEdit->text(), root + "/backup/*.001");
    emit form.DirectoryListBox->itemActivated(current->child(1), 0);
    EXPECT_EQ(form.CurrentDirectory(), root + "/fundo");
    EXPECT_EQ(form.SelectionEdit->text(), root + "/fundo/*.001");
}

// SelectPath runs the dialog modally, and the queued step clicks Cancel only once the dialog is
// up; a cancelled dialog returns an empty string.
TEST_F(SelectionTest, CancelGivesNothing)
{
    driver.Then(
        OnForm<TSelectionForm>([](TSelectionForm *form) { TModalDriver::ClickLater(form->CancelButton); }));
    EXPECT_EQ(SelectPath(TSelectionMode::BackupTarget, root), QString());
    EXPECT_TRUE(driver.AllHandled());
}

// Base names reject wildcards, both slashes, a colon, quotes, angle brackets and a pipe, while
// empty names, hyphens, spaces and accented letters pass. DirectoryOrDriveExists accepts a
// trailing '/' and gives false for paths that do not exist.
TEST(SelectionChecks, BaseNamesAndExistingFolders)
{
    for (const QString name : {"BACKUP-2001", "", "cópia semanal"})
        EXPECT_TRUE(IsValidBaseName(name)) << name.toStdString();
    for (const QString name : {"BACK?UP", "BACK*UP", "a/b", "a\\b", "c:", "\"x\"", "<x>", "a|b"})
        EXPECT_FALSE(IsValidBaseName(name)) << name.toStdString();

    EXPECT_TRUE(DirectoryOrDriveExists("/"));
    EXPECT_TRUE(DirectoryOrDriveExists(QDir::tempPath() + "/"));
    EXPECT_FALSE(DirectoryOrDriveExists("/nao/existe/mesmo"));
    EXPECT_FALSE(DirectoryOrDriveExists(QDir::tempPath().toUpper() + "/NAO"));
}

} // namespace
