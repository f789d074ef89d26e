// The wizard: page order and captions, the checks made when a page is left,
// the boxes that switch fields on and off, the restore tree and the help key.
#include "Animate.h"
#include "ArchiveTree.h"
#include "HelpKey.h"
#include "Main.h"
#include "ModalDriver.h"
#include "RadioGroup.h"
#include "Selection.h"
#include "UiPaths.h"
#include "Version.h"

#include "IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ReadVersionInfo(); }
    QTemporaryDir dir;
    // One driver serves each test. Its timer answers any message box the form opens and records
    // the text in Messages.
    TModalDriver driver;
};

TEST_F(MainWindowTest, NextAndPreviousWalkEachTabWithItsTitlesAndCaptions)
{
    TMainForm form;
    EXPECT_EQ(form.windowTitle(), VersionInfo().FileDescription);
    // The include list and the location are filled so that leaving each backup page passes its
    // checks.
    TMainForm::AddListEntry(form.BackupIncludeTree, dir.path() + "/*.* /S", ImgFolder);
    form.BackupLocationEdit->setText(dir.path());

    const struct
    {
        const char *page;
        const char *title;
        const char *next;
        bool previous;
    } backupPages[] = {
        {"BackupInclude", "Do quê fazer backup:", "&Próximo Item", false},
        {"BackupExclude", "O quê não fazer backup:", "&Próximo Item", true},
        {"BackupWhere", "Aonde fazer backup:", "&Próximo Item", true},
        {"BackupHow", "Como fazer backup:", "&Iniciar Backup", true},
    };
    for (const auto &step : backupPages) {
        EXPECT_EQ(form.CurrentPageName(), step.page);
        EXPECT_EQ(form.BackupTitleLabel->text(), QString::fromUtf8(step.title));
        EXPECT_EQ(form.NextButton->text(), QString::fromUtf8(step.next));
        EXPECT_EQ(form.PreviousButton->isEnabled(), step.previous);
        // On the last page Next would start the backup, so the loop stops clicking there.
        if (form.CurrentPageName() != "BackupHow")
            form.NextButton->click();
    }
    form.PreviousButton->click();
    EXPECT_EQ(form.CurrentPageName(), "BackupWhere");
    // Walking the pages with valid fields must raise no message box.
    EXPECT_TRUE(driver.Messages.isEmpty()) << driver.Messages.join('\n').toStdString();

    // Another tab starts on its first page; coming back starts the backup tab over.
    form.MainPage->setCurrentIndex(2);
    EXPECT_EQ(form.CurrentPageName(), "VerifyWhat");
    EXPECT_EQ(form.VerifyTitleLabel->text(), QString::fromUtf8("Quê backup verificar:"));
    form.MainPage->setCurrentIndex(0);
    EXPECT_EQ(form.CurrentPageName(), "BackupInclude");
}

TEST_F(MainWindowTest, LeavingAPageChecksItsFields)
{
    // A volume named .002 is refused by the verify check, which asks for the first volume, .001.
    const QString volume2 = dir.filePath("DADOS.002");
    const struct
    {
        int tab;
        int page;
        std::function<void(TMainForm &)> fill;
        QString message;
        const char *focus;
    } cases[] = {
        {0, 0, [](TMainForm &) {}, "É necessário selecionar arquivo(s)", "BackupIncludeAddButton"},
        {0, 2, [](TMainForm &f) { f.BackupLocationEdit->setText("   "); },
         "É necessário definir destino do Backup.", "BackupLocationEdit"},
        {0, 2,
         [this](TMainForm &f) {
             f.BackupLocationEdit->setText(dir.path());
             // The location is a real folder, so this case gets past the location check and
             // reaches the base name check.
             f.BackupBaseNameEdit->setText(" BACK*UP ");
         },
         "Nome base contém caracteres inválidos.", "BackupBaseNameEdit"},
        {0, 3, [](TMainForm &f) { f.BackupUseEncryptionCheck->setChecked(true); },
         "É necessário senha quando usar encriptação.", "BackupPasswordEdit"},
        {0, 3,
         [](TMainForm &f) {
             f.BackupModeGroup->SetItemIndex(3);
             // Mode 3 enables the date field. The 31st of February does not exist, so the date is
             // refused even though it is written like a date.
             f.BackupSpecialDateEdit->setText("31/02/2001");
         },
         "Data inválida.", "BackupSpecialDateEdit"},
        {1, 0, [](TMainForm &) {}, "Configuração de Backup necessária.", "RestoreSetEdit"},
        {1, 1, [](TMainForm &) {}, "Seleção de arquvo necessária.", "RestoreTree"},
        {1, 2, [](TMainForm &f) { f.RestoreLocationEdit->setText(" "); },
         "Local para restauração de Backup necessário.", "RestoreLocationEdit"},
        {2, 0, [](TMainForm &) {}, "Configuração de Backup requerida.", "VerifySetEdit"},
        {2, 0, [volume2](TMainForm &f) { f.VerifySetEdit->setText(volume2); },
         "Configuração de Backup requer .001 como extensão.", "VerifySetEdit"},
    };
    // Each case opens its tab and page and fills what the case needs. Next must then show exactly
    // that one message, stay on the page and focus the named control.
    for (const auto &c : cases) {
        TMainForm form;
        form.show();
        form.MainPage->setCurrentIndex(c.tab);
        auto *notebook = form.findChild<QStackedWidget *>(
            QStringList{"BackupNotebook", "RestoreNotebook", "VerifyNotebook"}.at(c.tab));
        notebook->setCurrentIndex(c.page);
        const QString page = form.CurrentPageName();
        c.fill(form);
        // Cleared for each case because the driver lives for the whole test.
        driver.Messages.clear();
        form.NextButton->click();
        EXPECT_EQ(driver.Messages, QStringList{c.message}) << page.toStdString();
        EXPECT_EQ(form.CurrentPageName(), page);
        EXPECT_EQ(form.focusWidget() ? form.focusWidget()->objectName() : QString(), c.focus)
            << page.toStdString();
    }
}

TEST_F(MainWindowTest, DestinationThatIsNotCreatedKeepsTheWizardSilently)
{
    TMainForm form;
    form.BackupNotebook->setCurrentIndex(2);
    form.BackupLocationEdit->setText(dir.filePath("falta"));
    // Answers No when asked about the missing folder. The page then stays, and no second message
    // follows.
    driver.Answer(QMessageBox::No, "Diretório não existe !");
    form.NextButton->click();
    EXPECT_EQ(driver.Messages.size(), 1);
    EXPECT_EQ(form.CurrentPageName(), "BackupWhere");

    form.BackupToTapeCheck->setChecked(true); // tape: destination and base name are not tested
    form.BackupBaseNameEdit->setText("BACK*UP");
    form.NextButton->click();
    EXPECT_EQ(form.CurrentPageName(), "BackupHow");
}

TEST_F(MainWindowTest, MediumBoxesSwitchTheirFields)
{
    TMainForm form;
    // The FTP fields start disabled.
    EXPECT_FALSE(form.backuphostnameedit->isEnabled());
    form.BackupToTapeCheck->setChecked(true);
    EXPECT_FALSE(form.BackupLocationEdit->isEnabled());
    EXPECT_FALSE(form.BackupLocationButton->isEnabled());
    EXPECT_FALSE(form.BackupBaseNameEdit->isEnabled());

    // Ticking FTP unticks tape and enables the local fields and the FTP fields together.
    form.backupToFTPCheck->setChecked(true);
    EXPECT_FALSE(form.BackupToTapeCheck->isChecked());
    for (QWidget *field : std::initializer_list<QWidget *>{form.BackupLocationEdit, form.BackupBaseNameEdit,
                                                           form.backuphostnameedit, form.backupftpportnumber,
                                                           form.backupftpusername, form.backupftppassword})
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();

    form.BackupToTapeCheck->setChecked(true);
    EXPECT_TRUE(form.backupToFTPCheck->isChecked()) << "tape ticked last leaves both";

    form.RestoreFromFTPCheck->setChecked(true);
    EXPECT_TRUE(form.restorehostname->isEnabled());
    form.RestoreFromTapeCheck->setChecked(true);
    EXPECT_FALSE(form.RestoreSetEdit->isEnabled());
    form.RestoreToOriginalCheck->setChecked(true);
    EXPECT_FALSE(form.RestoreLocationEdit->isEnabled());

    // Mode 3 enables the special date. Choosing another mode disables it and clears its text.
    form.BackupModeGroup->SetItemIndex(3);
    form.BackupSpecialDateEdit->setText("01/01/2001");
    EXPECT_TRUE(form.BackupSpecialDateEdit->isEnabled());
    form.BackupModeGroup->SetItemIndex(1);
    EXPECT_FALSE(form.BackupSpecialDateEdit->isEnabled());
    EXPECT_TRUE(form.BackupSpecialDateEdit->text().isEmpty());
}

TEST_F(MainWindowTest, IncludeListTakesThePickersChoiceOnce)
{
    TMainForm form;
    form.show();
    const QString folder = dir.path();
    // Each call queues one handler that opens the folder in the picker and posts a click on OK.
    // The driver drops the handler once it is used, so every Add click needs its own pick().
    const auto pick = [&] {
        driver.Then(OnForm<TSelectionForm>([folder](TSelectionForm *picker) {
            picker->OpenDirectory(folder);
            TModalDriver::ClickLater(picker->OKButton);
        }));
    };
    pick();
    form.BackupIncludeAddButton->click();
    ASSERT_EQ(form.BackupIncludeTree->topLevelItemCount(), 1);
    EXPECT_EQ(form.BackupIncludeTree->topLevelItem(0)->text(0), folder + "/*.* /S");
    EXPECT_TRUE(form.BackupIncludeRemoveButton->isEnabled());

    pick();
    form.BackupIncludeAddButton->click();
    EXPECT_EQ(form.BackupIncludeTree->topLevelItemCount(), 1);
    EXPECT_EQ(driver.Messages, QStringList{"Seleção duplicada de arquivos não é permitida."});

    pick(); // the same choice is welcome in the other list
    form.BackupExcludeAddButton->click();
    EXPECT_EQ(form.BackupExcludeTree->topLevelItemCount(), 1);

    // Clear works with no current item, empties the whole list and then disables itself.
    form.BackupIncludeTree->setCurrentItem(nullptr);
    form.BackupIncludeClearButton->click();
    EXPECT_EQ(form.BackupIncludeTree->topLevelItemCount(), 0);
    EXPECT_FALSE(form.BackupIncludeClearButton->isEnabled());
}

TEST_F(MainWindowTest, UnreadableArchiveIsReportedAndThePageStays)
{
    const QString garbage = dir.filePath("LIXO.001");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' give a file with a first-volume name but content that is not an archive.
    file.write(QByteArray(8192, 'x'));
    file.close();

    TMainForm form;
    form.MainPage->setCurrentIndex(1);
    form.RestoreSetEdit->setText(garbage);
    form.NextButton->click();
    ASSERT_EQ(driver.Messages.size(), 1);
    EXPECT_EQ(driver.Messages.first(),
              "Não foi possível recuperar informações de Backup for,\n" + garbage
                  + "\n\nErro porque o arquivo de Backup não contém um header válido ou provavelmente está "
                    "danificado.");
    EXPECT_EQ(form.CurrentPageName(), "RestoreFrom");
    EXPECT_EQ(form.RestoreTree->topLevelItemCount(), 0);
    // The busy animation is hidden again after the failure.
    EXPECT_FALSE(form.Animate->isVisible());
}

TEST_F(MainWindowTest, RegistryPathIsWrittenAtEveryStart)
{
    const QString key = "Software\\Velkor\\TesDemo";
    QDir().mkpath(QFileInfo(RegistryFilePath()).path());
    // A stale path is written first, so the check below shows that building the form overwrites
    // it.
    IniFile(RegistryFilePath()).writeString(key, "Path", "/antigo/TesDemo");
    TMainForm form;
    EXPECT_EQ(IniFile(RegistryFilePath()).readString(key, "Path"), QCoreApplication::applicationFilePath());
}

TEST_F(MainWindowTest, HelpTopicFollowsTheActivePageOrWindow)
{
    TMainForm form;
    form.show();
    form.activateWindow();
    form.MainPage->setCurrentIndex(1);
    form.RestoreNotebook->setCurrentIndex(2);
    EXPECT_EQ(THelpKeyHandler::HelpTopicFor(&form), "RestoreHow");
    // With null, the topic comes from the active window, here the main form shown above.
    EXPECT_EQ(THelpKeyHandler::HelpTopicFor(nullptr), "RestoreHow");
    TSelectionForm picker(TSelectionMode::BackupTarget);
    EXPECT_EQ(THelpKeyHandler::HelpTopicFor(&picker), "Selecione_destino_do_Backup");
    // A plain widget gets the Status topic from its object name alone.
    QWidget status;
    status.setObjectName("StatusForm");
    EXPECT_EQ(THelpKeyHandler::HelpTopicFor(&status), "Status");

    // Ctrl+Shift+F1 offers the topic for the clipboard.
    QApplication::clipboard()->clear();
    // The box text must contain the topic for this handler to take it. AllHandled then shows that
    // such a box appeared.
    driver.Answer(QMessageBox::Ok, "Topic ID - RestoreHow");
    QTest::keyClick(form.NextButton, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(driver.AllHandled());
    EXPECT_EQ(QApplication::clipboard()->text(), "RestoreHow");
}

TEST(ArchiveTreeTest, FoldersOfTheSameNameStayApartAndTicksSpreadDown)
{
    TArchiveTree tree;
    // Two folders named work sit at different depths, and one file lies directly under the root.
    tree.Build({"/apps/work/a.txt", "/work/b.txt", "/work/c.txt", "/LEIA.TXT"});
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), "(/)");
    QTreeWidgetItem *apps = tree.FindChildNode(root, "apps");
    QTreeWidgetItem *work = tree.FindChildNode(root, "work");
    ASSERT_TRUE(apps && work);
    EXPECT_NE(tree.FindChildNode(apps, "work"), work);
    EXPECT_EQ(tree.FindChildNode(root, "WORK"), nullptr) << "names compare exactly";
    QStringList rootChildren;
    for (int i = 0; i < root->childCount(); ++i)
        rootChildren << root->child(i)->text(0);
    // apps, LEIA.TXT and work ignore case here. By character codes, the uppercase LEIA.TXT would
    // come first.
    EXPECT_EQ(rootChildren, QStringList({"apps", "LEIA.TXT", "work"}))
        << "Portuguese order, not character codes";

    QStringList selection;
    tree.setCurrentItem(tree.FindChildNode(work, "b.txt"));
    // Space on the current item only emits ToggleRequested. With nothing connected yet, the
    // selection stays empty.
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(selection, QStringList()) << "the tree only asks; the window applies";
    QObject::connect(&tree, &TArchiveTree::ToggleRequested,
                     [&](QTreeWidgetItem *node) { tree.Toggle(node, selection); });
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(selection, QStringList{"/work/b.txt"});
    EXPECT_TRUE(TArchiveTree::IsTicked(work)) << "ancestors show the tick";
    EXPECT_TRUE(TArchiveTree::IsTicked(root));
    EXPECT_FALSE(TArchiveTree::IsTicked(apps));

    tree.Toggle(root, selection); // root was shown ticked: this unticks all below
    EXPECT_TRUE(selection.isEmpty());
    tree.Toggle(root, selection);
    EXPECT_EQ(selection, QStringList({"/LEIA.TXT", "/apps/work/a.txt", "/work/b.txt", "/work/c.txt"}));

    tree.show();
    tree.expandAll();
    QTreeWidgetItem *c = tree.FindChildNode(work, "c.txt");
    // Clicks the checkbox area of c.txt. The tree is shown and expanded first so that the item has
    // a place on screen.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CheckBoxRect(c).center());
    // Unticking c.txt removes only its path. work and root still show a tick through b.txt and the
    // other files.
    EXPECT_EQ(selection, QStringList({"/LEIA.TXT", "/apps/work/a.txt", "/work/b.txt"}));
    EXPECT_TRUE(TArchiveTree::IsTicked(work));
    EXPECT_TRUE(TArchiveTree::IsTicked(root));
}

} // namespace
