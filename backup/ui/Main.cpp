/*
 * Runs the program's main window as a three-tab wizard for backup, restore and verify, with each
 * tab holding a stacked notebook of pages. Previous and Next move through the active notebook.
 * Next first checks the page in ValidatePage, and on the last page it opens the status window with
 * the job that CurrentJob builds from the controls. Leaving the restore or verify source page
 * reads the archive, and for a restore this fills the tick tree whose toggles keep
 * SelectedRestoreFiles. The File menu and the command line load and save the backup tab's settings
 * as file sets.
 */
#include "Main.h"

#include "About.h"
#include "Animate.h"
#include "ArchiveSource.h"
#include "ArchiveTree.h"
#include "ErrorReport.h"
#include "FileSet.h"
#include "HelpKey.h"
#include "RadioGroup.h"
#include "Selection.h"
#include "Splash.h"
#include "Status.h"
#include "UiPaths.h"
#include "UserDate.h"
#include "Version.h"

#include "IniFile.h"
#include "tessarnpro.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

// The single main window, set by its constructor and cleared by its destructor; the help key
// handler reads it to find the current page.
TMainForm *MainForm = nullptr;

namespace {

struct TPageTitle
{
    const char *page;
    const char *title;
};

// Title label text for each notebook page, looked up by the page's object name; pageTitle gives an
// empty string for a page that is not listed.
constexpr TPageTitle PageTitles[] = {
    {"BackupInclude", "Do quê fazer backup:"}, {"BackupExclude", "O quê não fazer backup:"},
    {"BackupWhere", "Aonde fazer backup:"},    {"BackupHow", "Como fazer backup:"},
    {"RestoreFrom", "Restaurar de:"},          {"RestoreWhat", "Quê backup restaurar:"},
    {"RestoreHow", "Como restaurar:"},         {"VerifyWhat", "Quê backup verificar:"},
    {"VerifyHow", "Como verificar:"},
};

// The panel colour for each main tab, in tab order: backup, restore, verify.
const QColor TabColours[] = {QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x00), QColor(0x80, 0x00, 0x80)};

QString pageTitle(const QString &page)
{
    for (const TPageTitle &entry : PageTitles) {
        if (page == QLatin1String(entry.page))
            return QString::fromUtf8(entry.title);
    }
    return QString();
}

// A field enabled in the window colour, or disabled in the button colour.
void setFieldEnabled(QWidget *field, bool enabled)
{
    field->setEnabled(enabled);
    // Only the Base role changes: the field shows the button colour while disabled and the window
    // colour again once enabled.
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base,
                     QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button));
    field->setPalette(colours);
}

// A read-only field in the button colour.
void paintButtonFace(QWidget *field)
{
    QPalette face = field->palette();
    face.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    field->setPalette(face);
}

// A computer with a stack of disks beside it, on the wizard's coloured panel.
QPixmap panelPicture()
{
    // The picture is drawn at run time: a monitor with its screen on a base, and three squares,
    // each 4 pixels right, 10 pixels down and 40 units lighter than the one before.
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
    painter.drawRect(8, 10, 60, 44);
    painter.setBrush(QColor(0x00, 0x80, 0x80));
    painter.drawRect(14, 16, 48, 32);
    painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
    painter.drawRect(2, 60, 72, 16);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor(0x20 + 40 * i, 0x20 + 40 * i, 0x60 + 40 * i));
        painter.drawRect(62 + 4 * i, 50 + 10 * i, 26, 26);
    }
    return picture;
}

void trim(QLineEdit *field)
{
    // Removes surrounding whitespace from the field in place, before its text is checked.
    field->setText(field->text().trimmed());
}

// Busy cursor and status text for the time of one action.
class TBusy
{
public:
    // The destructor undoes the cursor and the message, so they also go away when the action
    // throws.
    TBusy(QStatusBar *bar, const QString &text)
        : m_bar(bar)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bar->showMessage(text);
        // The status bar is repainted at once because the action that follows blocks the event
        // loop, and the message would not appear otherwise.
        m_bar->repaint();
    }
    ~TBusy()
    {
        m_bar->clearMessage();
        QApplication::restoreOverrideCursor();
    }
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    QStatusBar *m_bar;
};

} // namespace

// Maps image indexes to the platform's icons; an index outside the three known ones gives an empty
// icon.
QIcon ImageListIcon(TImageIndex index)
{
    QFileIconProvider icons;
    switch (index) {
    case ImgDrive:
        return icons.icon(QFileIconProvider::Drive);
    case ImgFolder:
        return icons.icon(QFileIconProvider::Folder);
    case ImgFile:
        return icons.icon(QFileIconProvider::File);
    }
    return QIcon();
}

TMainForm::TMainForm(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    // Set first, so that code run from the constructor can already reach this window through
    // MainForm.
    MainForm = this;
    // buildForm creates the controls with setupUi, and connectHandlers needs them, so this order
    // must stay.
    buildForm();
    connectHandlers();

    // No application display name: the platform would append it to every
    // window's title, and the titles are the windows' own captions.
    setWindowTitle(VersionInfo().FileDescription);
    WriteRegistryPath();
    // The help file's location is derived from the program's own path.
    THelpKeyHandler::Install(HelpFilePath(QCoreApplication::applicationFilePath()));

    MainPage->setCurrentIndex(0);
    BackupNotebook->setCurrentIndex(0);
    RestoreNotebook->setCurrentIndex(0);
    VerifyNotebook->setCurrentIndex(0);
    // Called explicitly to set the panel colour and buttons for the first tab, because setting an
    // index that is already current emits no change signal.
    MainPageChange();
    // The first argument names a file set to load. RunFileSetCommand refreshes the wizard itself,
    // so only the other branch calls RefreshWizard.
    if (!arguments.isEmpty())
        RunFileSetCommand(
            [&](TFileSetModule &module) { ShowLoadedFileSet(module.LoadFileSet(arguments.first())); });
    else
        RefreshWizard();
    NextButton->setFocus();
}

TMainForm::~TMainForm()
{
    // Cleared only while it still points to this window.
    if (MainForm == this)
        MainForm = nullptr;
}

// The form declares the controls; here they get what depends on the running
// system: the panel picture, the default destination, the larger title font
// and the colours of fields that start disabled or read-only.
void TMainForm::buildForm()
{
    // Creates every widget that the form declares; all later steps use these members.
    setupUi(this);
    Panel->setPixmap(panelPicture());
    BackupLocationEdit->setText(DefaultBackupLocation());
    for (QLabel *title : {BackupTitleLabel, RestoreTitleLabel, VerifyTitleLabel}) {
        QFont font = title->font();
        font.setPointSize(font.pointSize() + 2);
        title->setFont(font);
    }
    // These fields start disabled, to match the unchecked FTP, encryption and special-date
    // settings.
    for (QLineEdit *field :
         {backuphostnameedit, backupftpportnumber, backupftpusername, backupftppassword, restorehostname,
          restoreport, restoreusername, restoreftppassword, verifyhostname, verifyport, verifyusername,
          verifyftppassword, BackupSpecialDateEdit, BackupPasswordEdit})
        setFieldEnabled(field, false);
    paintButtonFace(RestoreCommentEdit);
    paintButtonFace(VerifyCommentEdit);
    // The animation sits over the page and is shown only while an archive is being read.
    Animate->SetClip(TAnimate::TClip::FindFolder);
    Animate->move(296, 248);
    // Centres the window on the primary screen's available area; with no screen the window stays
    // where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMainForm::connectHandlers()
{
    connect(MainPage, &QTabWidget::currentChanged, this, &TMainForm::MainPageChange);
    connect(PreviousButton, &QPushButton::clicked, this, &TMainForm::PreviousNextClick);
    connect(NextButton, &QPushButton::clicked, this, &TMainForm::PreviousNextClick);
    connect(BackupIncludeAddButton, &QPushButton::clicked, this, &TMainForm::BackupIncludeAddButtonClick);
    connect(BackupIncludeRemoveButton, &QPushButton::clicked, this,
            &TMainForm::BackupIncludeRemoveButtonClick);
    connect(BackupIncludeClearButton, &QPushButton::clicked, this, &TMainForm::BackupIncludeClearButtonClick);
    connect(BackupExcludeAddButton, &QPushButton::clicked, this, &TMainForm::BackupExcludeAddButtonClick);
    connect(BackupExcludeRemoveButton, &QPushButton::clicked, this,
            &TMainForm::BackupExcludeRemoveButtonClick);
    connect(BackupExcludeClearButton, &QPushButton::clicked, this, &TMainForm::BackupExcludeClearButtonClick);
    // Both a change of the current entry and a click refresh the Remove and Clear buttons.
    for (QTreeWidget *list : {BackupIncludeTree, BackupExcludeTree}) {
        connect(list, &QTreeWidget::currentItemChanged, this, &TMainForm::RefreshWizard);
        connect(list, &QTreeWidget::itemClicked, this, &TMainForm::RefreshWizard);
    }
    connect(BackupLocationButton, &QPushButton::clicked, this, &TMainForm::BackupLocationButtonClick);
    connect(RestoreSetButton, &QPushButton::clicked, this, &TMainForm::RestoreSetButtonClick);
    connect(RestoreLocationButton, &QPushButton::clicked, this, &TMainForm::RestoreLocationButtonClick);
    connect(VerifySetButton, &QPushButton::clicked, this, &TMainForm::VerifySetButtonClick);
    connect(BackupToTapeCheck, &QCheckBox::toggled, this, &TMainForm::BackupToTapeCheckClick);
    connect(backupToFTPCheck, &QCheckBox::toggled, this, &TMainForm::backupToFTPCheckClick);
    connect(BackupUseEncryptionCheck, &QCheckBox::toggled, this, &TMainForm::BackupUseEncryptionCheckClick);
    connect(BackupModeGroup, &TRadioGroup::Changed, this, &TMainForm::BackupModeGroupClick);
    connect(RestoreFromTapeCheck, &QCheckBox::toggled, this, &TMainForm::RestoreFromTapeCheckClick);
    connect(RestoreFromFTPCheck, &QCheckBox::toggled, this, &TMainForm::RestoreFromFTPCheckClick);
    connect(RestoreToOriginalCheck, &QCheckBox::toggled, this, &TMainForm::RestoreToOriginalCheckClick);
    connect(VerifyTapeCheck, &QCheckBox::toggled, this, &TMainForm::VerifyTapeCheckClick);
    connect(verifyftpcheck, &QCheckBox::toggled, this, &TMainForm::verifyftpcheckClick);
    // Each toggle runs under a busy cursor because a large folder's subtree can take time; Toggle
    // updates SelectedRestoreFiles itself.
    connect(RestoreTree, &TArchiveTree::ToggleRequested, this, [this](QTreeWidgetItem *node) {
        TBusy busy(statusBar(), QStringLiteral("Selecionando arquivos..."));
        RestoreTree->Toggle(node, SelectedRestoreFiles);
    });
    connect(FileOpen, &QAction::triggered, this, &TMainForm::FileOpenClick);
    connect(FileSave, &QAction::triggered, this, &TMainForm::FileSaveClick);
    connect(FileClose, &QAction::triggered, this, &TMainForm::FileCloseClick);
    connect(HelpAbout, &QAction::triggered, this, &TMainForm::HelpAboutClick);
}

void TMainForm::WriteRegistryPath()
{
    // The key's name ends with the program's internal name; the file it is written to comes from
    // RegistryFilePath.
    const QString key = QStringLiteral("Software\\Velkor\\") + VersionInfo().InternalName;
    try {
        // The settings file's folder is created first so that the write can open the file.
        QDir().mkpath(QFileInfo(RegistryFilePath()).path());
        IniFile(RegistryFilePath())
            .writeString(key, QStringLiteral("Path"), QCoreApplication::applicationFilePath());
    } catch (const IniError &) {
        // A failure is reported but does not stop the window from opening.
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Unable to open/create registry key:\nHKEY_CURRENT_USER\\")
                                  + key);
    }
}

void TMainForm::setVisible(bool visible)
{
    // On the first show only, waits for the splash screen before the window appears.
    if (visible && !isVisible())
        WaitForSplash();
    QMainWindow::setVisible(visible);
}

TOperation TMainForm::ActiveOperation() const
{
    // Tab index 1 is restore and 2 is verify; 0 and any other index, -1 included, count as backup.
    switch (MainPage->currentIndex()) {
    case 1:
        return TOperation::Restore;
    case 2:
        return TOperation::Verify;
    default:
        return TOperation::Backup;
    }
}

QStackedWidget *TMainForm::ActiveNotebook() const
{
    switch (ActiveOperation()) {
    case TOperation::Restore:
        return RestoreNotebook;
    case TOperation::Verify:
        return VerifyNotebook;
    case TOperation::Backup:
        break;
    }
    return BackupNotebook;
}

QString TMainForm::CurrentPageName() const
{
    // The page name is the current notebook page's object name, which ValidatePage and the help
    // topics compare against.
    return ActiveNotebook()->currentWidget()->objectName();
}

void TMainForm::RefreshWizard()
{
    QStackedWidget *notebook = ActiveNotebook();
    PreviousButton->setEnabled(notebook->currentIndex() > 0);
    // Indexed by TOperation: 0 backup, 1 restore, 2 verify.
    static const char *const StartCaptions[] = {"&Iniciar Backup", "&Iniciar Restore", "&Iniciar Verify"};
    // On the last page, the caption changes only while it still reads the Next caption; on any
    // other page it is set back to the Next caption.
    if (notebook->currentIndex() == notebook->count() - 1) {
        if (NextButton->text() == QStringLiteral("&Próximo Item"))
            NextButton->setText(QString::fromUtf8(StartCaptions[static_cast<int>(ActiveOperation())]));
    } else {
        NextButton->setText(QStringLiteral("&Próximo Item"));
    }
    // All three title labels are updated, not only the active tab's, so each tab already shows its
    // title when it is switched to.
    BackupTitleLabel->setText(pageTitle(BackupNotebook->currentWidget()->objectName()));
    RestoreTitleLabel->setText(pageTitle(RestoreNotebook->currentWidget()->objectName()));
    VerifyTitleLabel->setText(pageTitle(VerifyNotebook->currentWidget()->objectName()));
    BackupIncludeRemoveButton->setEnabled(BackupIncludeTree->currentItem() != nullptr);
    BackupIncludeClearButton->setEnabled(BackupIncludeTree->topLevelItemCount() > 0);
    BackupExcludeRemoveButton->setEnabled(BackupExcludeTree->currentItem() != nullptr);
    BackupExcludeClearButton->setEnabled(BackupExcludeTree->topLevelItemCount() > 0);
}

void TMainForm::MainPageChange()
{
    QPalette colours = Panel->palette();
    // The index is clamped to 0..2 so that -1 still picks a colour.
    colours.setColor(QPalette::Window, TabColours[qBound(0, MainPage->currentIndex(), 2)]);
    Panel->setPalette(colours);
    // Switching tabs starts that tab's wizard again at its first page.
    ActiveNotebook()->setCurrentIndex(0);
    RefreshWizard();
}

void TMainForm::PreviousNextClick()
{
    QStackedWidget *notebook = ActiveNotebook();
    // One handler serves both buttons; any sender other than PreviousButton counts as Next.
    const bool next = sender() != PreviousButton;
    if (next) {
        // Only Next validates; when a page is refused, its message is shown and the wizard stays
        // on that page.
        try {
            if (!ValidatePage())
                return;
        } catch (const TUserError &error) {
            ShowStandardError(error.text());
            return;
        } catch (const std::exception &error) {
            ShowStandardError(QString::fromStdString(error.what()));
            return;
        }
    }
    if (!next && notebook->currentIndex() > 0)
        notebook->setCurrentIndex(notebook->currentIndex() - 1);
    if (next) {
        // Next on the last page runs the job instead of moving on.
        if (notebook->currentIndex() < notebook->count() - 1)
            notebook->setCurrentIndex(notebook->currentIndex() + 1);
        else
            OpenStatusWindow();
    }
    RefreshWizard();
    NextButton->setFocus();
}

bool TMainForm::ValidatePage()
{
    const QString pageName = CurrentPageName();
    // refuse moves focus to the control at fault and throws, so nothing after a refuse call runs;
    // PreviousNextClick catches the error and shows the message.
    const auto refuse = [](QWidget *focus, const QString &text) {
        focus->setFocus();
        throw TUserError(text);
    };
    // An enabled folder field must name a folder that exists or is created now.
    const auto folderAccepted = [&refuse](QLineEdit *field, const QString &emptyText) {
        // A disabled field, such as the location for a tape backup or for a restore to the
        // original place, is not checked.
        if (!field->isEnabled())
            return true;
        if (field->text().isEmpty())
            refuse(field, emptyText);
        // When the folder neither exists nor is created, the page is refused with false and no
        // message of its own.
        if (CheckDirectoryOrCreate(field->text()))
            return true;
        field->setFocus();
        return false;
    };
    if (pageName == QLatin1String("BackupInclude")) {
        if (BackupIncludeTree->topLevelItemCount() == 0)
            refuse(BackupIncludeAddButton, QStringLiteral("É necessário selecionar arquivo(s)"));
    } else if (pageName == QLatin1String("BackupWhere")) {
        trim(BackupLocationEdit);
        trim(BackupBaseNameEdit);
        if (!folderAccepted(BackupLocationEdit, QStringLiteral("É necessário definir destino do Backup")))
            return false;
        if (BackupBaseNameEdit->isEnabled()) {
            if (BackupBaseNameEdit->text().isEmpty())
                refuse(BackupBaseNameEdit, QStringLiteral("Defina o nome base do Backup"));
            if (!IsValidBaseName(BackupBaseNameEdit->text()))
                refuse(BackupBaseNameEdit, QStringLiteral("Nome base contém caracteres inválidos"));
        }
    } else if (pageName == QLatin1String("BackupHow")) {
        trim(BackupPasswordEdit);
        if (BackupPasswordEdit->isEnabled() && BackupPasswordEdit->text().isEmpty())
            refuse(BackupPasswordEdit, QStringLiteral("É necessário senha quando usar encriptação"));
        // Mode item 3 is the special backup, which needs a date that ReadUserDate can read.
        if (BackupModeGroup->ItemIndex() == 3 && !ReadUserDate(BackupSpecialDateEdit->text()).isValid())
            refuse(BackupSpecialDateEdit, QStringLiteral("Data inválida"));
    } else if (pageName == QLatin1String("RestoreFrom")) {
        trim(RestoreSetEdit);
        if (RestoreSetEdit->isEnabled() && RestoreSetEdit->text().isEmpty())
            refuse(RestoreSetEdit, QStringLiteral("Configuração de Backup necessária"));
        // Leaving the source page reads the archive; if the read fails, the wizard stays on this
        // page.
        return ReadArchiveContents();
    } else if (pageName == QLatin1String("RestoreWhat")) {
        if (SelectedRestoreFiles.isEmpty())
            refuse(RestoreTree, QStringLiteral("Seleção de arquvo necessária"));
    } else if (pageName == QLatin1String("RestoreHow")) {
        trim(RestorePasswordEdit);
        trim(RestoreLocationEdit);
        return folderAccepted(RestoreLocationEdit,
                              QStringLiteral("Local para restauração de Backup necessário."));
    } else if (pageName == QLatin1String("VerifyWhat")) {
        trim(VerifySetEdit);
        if (VerifySetEdit->isEnabled()) {
            if (VerifySetEdit->text().isEmpty())
                refuse(VerifySetEdit, QStringLiteral("Configuração de Backup requerida"));
            // The set must be named by its first volume, ending in ".001"; for example,
            // "Backup.002" is refused.
            if (!VerifySetEdit->text().endsWith(QLatin1String(".001")))
                refuse(VerifySetEdit, QStringLiteral("Configuração de Backup requer .001 como extensão"));
        }
        return ReadArchiveContents();
    }
    return true;
}

TArchiveSourceControls TMainForm::ArchiveSource(TOperation operation) const
{
    // Restore gets its own controls; any other operation, backup included, gets the verify tab's
    // controls.
    if (operation == TOperation::Restore)
        return {RestoreSetEdit,       RestoreSetButton,    RestorePasswordEdit,
                RestoreFromTapeCheck, RestoreFromFTPCheck, restorehostname,
                restoreport,          restoreusername,     restoreftppassword};
    return {VerifySetEdit,  VerifySetButton, VerifyPasswordEdit, VerifyTapeCheck,  verifyftpcheck,
            verifyhostname, verifyport,      verifyusername,     verifyftppassword};
}

bool TMainForm::ReadArchiveContents()
{
    const bool restoreTab = ActiveOperation() == TOperation::Restore;
    const TArchiveSourceControls source = ArchiveSource(ActiveOperation());

    // This cleanup runs on every return, success included: it stops and hides the animation and
    // empties the restore selection, which matches the rebuilt tree because its nodes start
    // unticked.
    struct TReadCleanup
    {
        TMainForm *form;
        bool restoreTab;
        ~TReadCleanup()
        {
            form->Animate->Stop();
            form->Animate->hide();
            if (restoreTab)
                form->SelectedRestoreFiles.clear();
        }
    } cleanup{this, restoreTab};
    TBusy busy(statusBar(), QStringLiteral("Solicitando informações de configuração..."));
    Animate->show();
    Animate->Start();
    repaint();
    // The old tree is cleared before the read, so a failed read leaves it empty instead of showing
    // an earlier archive's files.
    if (restoreTab)
        RestoreTree->clear();

    TTessarnPro engine;
    engine.SpanDisks = true;
    ApplyArchiveLocation(engine, ReadArchiveLocation(source));
    // Answers the engine's disk prompts during the read.
    engine.OnDiskPrompt = [this](const std::string &prompt) {
        const auto answer = QMessageBox::information(this, windowTitle(), QString::fromStdString(prompt),
                                                     QMessageBox::Ok | QMessageBox::Abort);
        // Only Abort stops the read; OK answers AW_IGNORE.
        return answer == QMessageBox::Abort ? AW_ABORT : AW_IGNORE;
    };

    const int code = engine.ReadArchiveInfo();
    if (code != 0) {
        // For tape the first sentence ends with "."; otherwise " for," and a line break come
        // before the set path.
        const QString where = source.TapeCheck->isChecked() ? QStringLiteral(".") : QStringLiteral(" for,\n");
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Não foi possível recuperar informações de Backup") + where
                                  + source.SetEdit->text() + QStringLiteral("\n\n")
                                  + PortugueseErrorText(code));
        return false;
    }
    // An encrypted archive read without a password would only give garbage:
    // ask for it now, before anything is restored or verified.
    if (engine.ArchiveEncrypted() && source.PasswordEdit->text().isEmpty()) {
        // Cancelling the prompt, or entering an empty password, keeps the wizard on this page with
        // the password field focused.
        bool given = false;
        const QString password = QInputDialog::getText(
            this, windowTitle(), QStringLiteral("Este Backup foi encriptado. Digite a senha:"),
            QLineEdit::Password, QString(), &given);
        if (!given || password.isEmpty()) {
            source.PasswordEdit->setFocus();
            return false;
        }
        // The password is stored in the field, so the job later built from these controls carries
        // it.
        source.PasswordEdit->setText(password);
    }
    const QFileInfo firstVolume(source.SetEdit->text());
    // The creation date is the first volume's modification time; a source with no local file, such
    // as tape or FTP, shows the current time.
    const QDateTime created =
        firstVolume.isFile() ? firstVolume.lastModified() : QDateTime::currentDateTime();
    const QString dateText = QStringLiteral("Criado: ") + ShowUserDate(created);
    (restoreTab ? RestoreCommentEdit : VerifyCommentEdit)->setText(QString::fromStdString(engine.Comment));
    (restoreTab ? RestoreDateLabel : VerifyDateLabel)->setText(dateText);
    if (restoreTab) {
        QStringList paths;
        // Paths reach the tree in the order FileEntries gives them.
        for (const TArchiveEntry &entry : engine.FileEntries())
            paths << QString::fromStdString(entry.Path);
        RestoreTree->Build(paths);
    }
    return true;
}

namespace {

// The texts of the top-level entries, in list order, as std strings.
std::vector<std::string> listEntries(const QTreeWidget *list)
{
    std::vector<std::string> entries;
    entries.reserve(std::size_t(list->topLevelItemCount()));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        entries.push_back(list->topLevelItem(i)->text(0).toStdString());
    return entries;
}

} // namespace

// Only the active tab's controls are read; fields that belong to the other operations keep their
// defaults.
TBackupJob TMainForm::CurrentJob() const
{
    TBackupJob job;
    job.Operation = ActiveOperation();
    switch (job.Operation) {
    case TOperation::Backup:
        job.CreateLog = BackupCreateLogCheck->isChecked();
        job.SkipLocks = BackupSkipLocksCheck->isChecked();
        job.IncludeNames = listEntries(BackupIncludeTree);
        job.ExcludeNames = listEntries(BackupExcludeTree);
        job.Destination = BackupLocationEdit->text().toStdString();
        job.BaseName = BackupBaseNameEdit->text().toStdString();
        job.Comment = BackupCommentEdit->text().toStdString();
        // Radio indexes are clamped: no chosen item (-1) gives 0, the first mode, and anything
        // above 3 gives 3.
        job.Mode = static_cast<TBackupMode>(qBound(0, BackupModeGroup->ItemIndex(), 3));
        // The date is read only for the special mode; in any other mode SpecialDate stays 0.
        if (job.Mode == BM_Special)
            job.SpecialDate = DateToEngineDate(ReadUserDate(BackupSpecialDateEdit->text()));
        job.Compression = static_cast<TCompressData>(qBound(0, BackupCompressionGroup->ItemIndex(), 2));
        job.Encrypt = BackupUseEncryptionCheck->isChecked();
        job.Password = BackupPasswordEdit->text().toStdString();
        job.HiddenFiles = BackupHiddenFilesCheck->isChecked();
        job.OpenFiles = BackupOpenFilesCheck->isChecked();
        job.EraseTarget = BackupEraseTargetCheck->isChecked();
        job.VerifyAfter = BackupVerifyCheck->isChecked();
        job.KeepArchiveFlags = BackupKeepArchiveFlagsCheck->isChecked();
        job.ToTape = BackupToTapeCheck->isChecked();
        job.ToFtp = backupToFTPCheck->isChecked();
        job.Ftp =
            ReadFtpConnection(backuphostnameedit, backupftpportnumber, backupftpusername, backupftppassword);
        break;
    case TOperation::Restore:
        job.CreateLog = RestoreCreateLogCheck->isChecked();
        job.SkipLocks = RestoreSkipLocksCheck->isChecked();
        // The source is read from the controls again, which includes a password typed into the
        // prompt during ReadArchiveContents.
        job.Source = ReadArchiveLocation(ArchiveSource(TOperation::Restore));
        for (const QString &path : SelectedRestoreFiles)
            job.SelectedFiles.push_back(path.toStdString());
        job.RestoreToOriginal = RestoreToOriginalCheck->isChecked();
        job.RestoreTo = RestoreLocationEdit->text().toStdString();
        job.RestoreAttributes = RestoreAttributesCheck->isChecked();
        job.RestoreMode = static_cast<TRestoreMode>(qBound(0, RestoreModeGroup->ItemIndex(), 2));
        break;
    case TOperation::Verify:
        // A verify job carries no skip-locks setting.
        job.CreateLog = VerifyCreateLogCheck->isChecked();
        job.Source = ReadArchiveLocation(ArchiveSource(TOperation::Verify));
        break;
    }
    return job;
}

void TMainForm::OpenStatusWindow()
{
    // Modal: the wizard waits until the status window closes.
    TStatusForm status(this, CurrentJob());
    status.exec();
}

QTreeWidgetItem *TMainForm::AddListEntry(QTreeWidget *list, const QString &text, TImageIndex picture)
{
    // The list takes ownership of the new item.
    auto *item = new QTreeWidgetItem(list);
    item->setText(0, text);
    item->setIcon(0, ImageListIcon(picture));
    return item;
}

void TMainForm::AddListEntryFromPicker(QTreeWidget *list)
{
    const QString result = SelectPath(TSelectionMode::Files, QString());
    // An empty result or the bare " /S" text adds nothing.
    if (result.isEmpty() || result == QLatin1String(" /S"))
        return;
    // Duplicates are found by comparing the exact entry text.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == result) {
            QMessageBox::critical(this, windowTitle(),
                                  QStringLiteral("Seleção duplicada de arquivos não é permitida."));
            return;
        }
    }
    // Any path that is not an existing file, a mask included, gets the folder picture.
    QTreeWidgetItem *item = AddListEntry(list, result, QFileInfo(result).isFile() ? ImgFile : ImgFolder);
    list->setCurrentItem(item);
    list->setFocus();
    RefreshWizard();
}

void TMainForm::RemoveSelectedEntry(QTreeWidget *list)
{
    // Deleting the item removes it from the list; with no current item this deletes null, which
    // does nothing.
    delete list->currentItem();
    list->setFocus();
    RefreshWizard();
}

void TMainForm::ClearEntries(QTreeWidget *list)
{
    list->clear();
    list->setFocus();
    RefreshWizard();
}

void TMainForm::BackupIncludeAddButtonClick()
{
    AddListEntryFromPicker(BackupIncludeTree);
}
void TMainForm::BackupIncludeRemoveButtonClick()
{
    RemoveSelectedEntry(BackupIncludeTree);
}
void TMainForm::BackupIncludeClearButtonClick()
{
    ClearEntries(BackupIncludeTree);
}
void TMainForm::BackupExcludeAddButtonClick()
{
    AddListEntryFromPicker(BackupExcludeTree);
}
void TMainForm::BackupExcludeRemoveButtonClick()
{
    RemoveSelectedEntry(BackupExcludeTree);
}
void TMainForm::BackupExcludeClearButtonClick()
{
    ClearEntries(BackupExcludeTree);
}

void TMainForm::FillFromPicker(QLineEdit *field, TSelectionMode mode)
{
    const QString result = SelectPath(mode, field->text());
    // A cancelled picker, which gives an empty result, leaves the field's text as it was.
    if (!result.isEmpty())
        field->setText(result);
    RefreshWizard();
}

void TMainForm::BackupLocationButtonClick()
{
    FillFromPicker(BackupLocationEdit, TSelectionMode::BackupTarget);
}
void TMainForm::RestoreSetButtonClick()
{
    FillFromPicker(RestoreSetEdit, TSelectionMode::Archive);
}
void TMainForm::RestoreLocationButtonClick()
{
    FillFromPicker(RestoreLocationEdit, TSelectionMode::RestoreTarget);
}
void TMainForm::VerifySetButtonClick()
{
    FillFromPicker(VerifySetEdit, TSelectionMode::Archive);
}

void TMainForm::BackupToTapeCheckClick()
{
    // A tape backup has no folder or base name to give.
    const bool disk = !BackupToTapeCheck->isChecked();
    setFieldEnabled(BackupLocationEdit, disk);
    BackupLocationButton->setEnabled(disk);
    setFieldEnabled(BackupBaseNameEdit, disk);
}

void TMainForm::backupToFTPCheckClick()
{
    const bool ftp = backupToFTPCheck->isChecked();
    if (ftp) {
        // FTP and tape exclude each other. Unchecking tape runs the tape handler if tape was
        // checked, and both fields are then enabled again regardless.
        BackupToTapeCheck->setChecked(false);
        setFieldEnabled(BackupLocationEdit, true);
        setFieldEnabled(BackupBaseNameEdit, true);
    }
    for (QLineEdit *field : {backuphostnameedit, backupftpportnumber, backupftpusername, backupftppassword})
        setFieldEnabled(field, ftp);
}

void TMainForm::BackupUseEncryptionCheckClick()
{
    setFieldEnabled(BackupPasswordEdit, BackupUseEncryptionCheck->isChecked());
}

void TMainForm::BackupModeGroupClick()
{
    // Item 3 is the special mode; focus moves to the date field only when that field is visible.
    if (BackupModeGroup->ItemIndex() == 3) {
        setFieldEnabled(BackupSpecialDateEdit, true);
        if (BackupSpecialDateEdit->isVisible())
            BackupSpecialDateEdit->setFocus();
    } else {
        setFieldEnabled(BackupSpecialDateEdit, false);
        // Leaving the special mode clears the date, so an old date is not carried into a later
        // special backup.
        BackupSpecialDateEdit->clear();
    }
}

namespace {

// Tape: there is no archive path to give.
void sourceTapeBoxChanged(const TArchiveSourceControls &source)
{
    // A tape source has no set path to give.
    const bool disk = !source.TapeCheck->isChecked();
    setFieldEnabled(source.SetEdit, disk);
    source.SetButton->setEnabled(disk);
}

void sourceFtpBoxChanged(const TArchiveSourceControls &source)
{
    const bool ftp = source.FtpCheck->isChecked();
    // As for backup, FTP unchecks tape, and that runs the tape handler if tape was checked.
    if (ftp)
        source.TapeCheck->setChecked(false);
    for (QLineEdit *field : {source.HostEdit, source.PortEdit, source.UserEdit, source.FtpPasswordEdit})
        setFieldEnabled(field, ftp);
}

} // namespace

void TMainForm::RestoreFromTapeCheckClick()
{
    sourceTapeBoxChanged(ArchiveSource(TOperation::Restore));
}
void TMainForm::RestoreFromFTPCheckClick()
{
    sourceFtpBoxChanged(ArchiveSource(TOperation::Restore));
}
void TMainForm::VerifyTapeCheckClick()
{
    sourceTapeBoxChanged(ArchiveSource(TOperation::Verify));
}
void TMainForm::verifyftpcheckClick()
{
    sourceFtpBoxChanged(ArchiveSource(TOperation::Verify));
}

void TMainForm::RestoreToOriginalCheckClick()
{
    // A restore to the original place needs no target folder.
    setFieldEnabled(RestoreLocationEdit, !RestoreToOriginalCheck->isChecked());
    RestoreLocationButton->setEnabled(!RestoreToOriginalCheck->isChecked());
}

namespace {

// A loaded entry shows the drive picture when it is a mask.
TImageIndex pictureForLoadedEntry(const QString &entry)
{
    // "*.tmp" or "file?.txt" gets the drive picture, and anything else gets the folder picture; a
    // loaded entry is not checked against the disk.
    return entry.contains(QLatin1Char('*')) || entry.contains(QLatin1Char('?')) ? ImgDrive : ImgFolder;
}

QStringList entryTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

} // namespace

TFileSet TMainForm::BackupFileSet() const
{
    TFileSet set;
    set.Include = entryTexts(BackupIncludeTree);
    set.Exclude = entryTexts(BackupExcludeTree);
    set.BackupToTape = BackupToTapeCheck->isChecked();
    set.Location = BackupLocationEdit->text();
    set.BaseName = BackupBaseNameEdit->text();
    // The radio indexes are saved as they are, unclamped, so they are -1 when no item is chosen.
    set.Mode = BackupModeGroup->ItemIndex();
    set.Compression = BackupCompressionGroup->ItemIndex();
    set.OpenFiles = BackupOpenFilesCheck->isChecked();
    set.SkipLocks = BackupSkipLocksCheck->isChecked();
    set.HiddenFiles = BackupHiddenFilesCheck->isChecked();
    set.EraseTarget = BackupEraseTargetCheck->isChecked();
    set.Encryption = BackupUseEncryptionCheck->isChecked();
    set.Verify = BackupVerifyCheck->isChecked();
    set.CreateLog = BackupCreateLogCheck->isChecked();
    set.Password = BackupPasswordEdit->text();
    set.Comment = BackupCommentEdit->text();
    return set;
}

// Entries add to the lists; every other control takes the set's value, in
// the order that lets each box's handler enable the fields after it.
void TMainForm::ShowFileSet(const TFileSet &set)
{
    // Entries are appended to what the lists already hold, and the first entry becomes current so
    // that Remove is enabled.
    for (const auto &[list, entries] :
         {std::pair{BackupIncludeTree, &set.Include}, {BackupExcludeTree, &set.Exclude}}) {
        for (const QString &entry : *entries)
            AddListEntry(list, entry, pictureForLoadedEntry(entry));
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0));
    }
    // Tape is set before the location and base name, so its handler has enabled or disabled those
    // fields before they get their text.
    BackupToTapeCheck->setChecked(set.BackupToTape);
    BackupLocationEdit->setText(set.Location);
    BackupBaseNameEdit->setText(set.BaseName);
    BackupModeGroup->SetItemIndex(set.Mode);
    BackupCompressionGroup->SetItemIndex(set.Compression);
    BackupOpenFilesCheck->setChecked(set.OpenFiles);
    BackupSkipLocksCheck->setChecked(set.SkipLocks);
    BackupHiddenFilesCheck->setChecked(set.HiddenFiles);
    BackupEraseTargetCheck->setChecked(set.EraseTarget);
    // Encryption is set before the password, so the password field is enabled first.
    BackupUseEncryptionCheck->setChecked(set.Encryption);
    BackupVerifyCheck->setChecked(set.Verify);
    BackupCreateLogCheck->setChecked(set.CreateLog);
    BackupPasswordEdit->setText(set.Password);
    BackupCommentEdit->setText(set.Comment);
}

void TMainForm::ShowLoadedFileSet(const std::optional<TFileSet> &set)
{
    // A cancelled open changes nothing.
    if (set)
        ShowFileSet(*set);
}

// A file-set command; its error is reported and the wizard shows what it loaded.
void TMainForm::RunFileSetCommand(const std::function<void(TFileSetModule &)> &command)
{
    // Only TUserError is caught here; the wizard is refreshed after a success or a reported error.
    try {
        TFileSetModule module(this);
        command(module);
    } catch (const TUserError &error) {
        ShowStandardError(error.text());
    }
    RefreshWizard();
}

void TMainForm::FileOpenClick()
{
    RunFileSetCommand([this](TFileSetModule &module) { ShowLoadedFileSet(module.LoadFileSet(QString())); });
}

void TMainForm::FileSaveClick()
{
    // Saves what the backup tab currently shows.
    RunFileSetCommand([this](TFileSetModule &module) { module.SaveFileSet(QString(), BackupFileSet()); });
}

void TMainForm::FileCloseClick()
{
    close();
}

void TMainForm::HelpAboutClick()
{
    TAboutForm about(this);
    about.exec();
}
