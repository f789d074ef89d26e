/*
 * Implements the path picker dialog and the free helpers it uses. The mode fixes the dialog's
 * captions, file mask, whether the file list is enabled and whether the include-sub-folders box is
 * shown. The drive combo, folder tree and file list all follow m_drive and m_directory:
 * switchDrive and OpenDirectory rebuild both views, a tree click refills only the file list, and
 * folderChanged or a file click writes the choice into SelectionEdit. OKButtonClick checks that
 * text for each mode before accepting, and Result adds " /S" for recursion.
 */
#include "Selection.h"

#include "ErrorReport.h"
#include "UiPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>

namespace {

constexpr int PathRole = Qt::UserRole;

struct TModeTexts
{
    const char *caption;
    const char *label;
    bool fileListEnabled;
    const char *mask;
    bool includeBoxShown;
};

// Fields in order: caption, label, file list enabled, mask, include box shown. The two target
// modes choose a folder, so their file list is disabled. The last return covers values outside the
// enum.
TModeTexts modeTexts(TSelectionMode mode)
{
    switch (mode) {
    case TSelectionMode::Archive:
        return {"Selecione conf. de Backup", "Def. de Backup:", true, "*.001", false};
    case TSelectionMode::Files:
        return {"Selecione Arquivo(s)", "Arquivo(s):", true, "*.*", true};
    case TSelectionMode::BackupTarget:
        return {"Selecione destino do Backup", "Backup em:", false, "*.*", false};
    case TSelectionMode::RestoreTarget:
        return {"Selecione destino da restauração", "Restaurar em:", false, "*.*", false};
    }
    return {"Selecione", "Seleção:", true, "*.*", false};
}

// "*.*" stands for every name, with or without an extension.
QStringList nameFiltersFor(const QString &mask)
{
    return {mask == QLatin1String("*.*") ? QStringLiteral("*") : mask};
}

QString mountRootOf(const QString &path)
{
    // Climbs with FolderPart until an existing path is found. For example, a target folder not yet
    // created under a mounted stick resolves to the stick's existing folder, and then to that
    // volume's root.
    QString existing = path.isEmpty() ? QDir::currentPath() : path;
    while (!existing.isEmpty() && !QFileInfo(existing).exists())
        existing = FolderPart(existing.endsWith(QLatin1Char('/')) ? existing.chopped(1) : existing);
    const QString root = QStorageInfo(existing.isEmpty() ? QStringLiteral("/") : existing).rootPath();
    return root.isEmpty() ? QStringLiteral("/") : root;
}

bool isUnder(const QString &folder, const QString &root)
{
    // The root is compared with a trailing slash, so a sibling such as /media/usb2 does not count
    // as lying under /media/usb.
    return root == QLatin1String("/") || folder == root || folder.startsWith(WithTrailingSlash(root));
}

QString parentFolder(const QString &folder)
{
    // An empty result ends the upward walk in fillDirectoryTree. The last character of
    // FolderPart's result is dropped unless that result is a single character.
    if (folder == QLatin1String("/"))
        return QString();
    const QString parent = FolderPart(folder);
    return parent.size() > 1 ? parent.chopped(1) : parent;
}

} // namespace

QStringList MountedDriveRoots()
{
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !QFileInfo(root).isDir() || roots.contains(root))
            continue;
        // Volumes whose device is not a /dev/ path, such as kernel pseudo file systems, are kept
        // only when mounted under one of the listed folders.
        const bool disk = volume.device().startsWith("/dev/");
        const bool removableMountPoint = root.startsWith(QLatin1String("/media/"))
            || root.startsWith(QLatin1String("/mnt/")) || root.startsWith(QLatin1String("/run/media/"));
        if (disk || removableMountPoint)
            roots << root;
    }
    return roots;
}

TSelectionForm::TSelectionForm(TSelectionMode mode, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setupUi(this);
    DriveComboBox->addItems(MountedDriveRoots());

    connect(OKButton, &QPushButton::clicked, this, &TSelectionForm::OKButtonClick);
    connect(DriveComboBox, &QComboBox::activated, this, &TSelectionForm::DriveComboBoxChange);
    connect(DirectoryListBox, &QTreeWidget::itemClicked, this, &TSelectionForm::DirectoryListBoxClick);
    connect(DirectoryListBox, &QTreeWidget::itemActivated, this, &TSelectionForm::DirectoryListBoxActivate);
    connect(FileListBox, &QListWidget::itemClicked, this, &TSelectionForm::FileListBoxClick);
    // Connected to both signals so that keyboard moves in the list update the selection too, not
    // just clicks.
    connect(FileListBox, &QListWidget::currentRowChanged, this, &TSelectionForm::FileListBoxClick);
    DirectoryListBox->installEventFilter(this);
    applyMode();
}

void TSelectionForm::applyMode()
{
    const TModeTexts texts = modeTexts(m_mode);
    setWindowTitle(QString::fromUtf8(texts.caption));
    SelectionLabel->setText(QString::fromUtf8(texts.label));
    m_mask = QString::fromUtf8(texts.mask);
    FileListBox->setEnabled(texts.fileListEnabled);
    IncludeCheck->setVisible(texts.includeBoxShown);
}

void TSelectionForm::SetStartPath(const QString &startPath)
{
    QString folder;
    QString fileName;
    if (startPath.isEmpty()) {
        folder = QDir::currentPath();
    } else if (QFileInfo(startPath).isDir()) {
        folder = startPath;
    } else {
        folder = FolderPart(startPath);
        fileName = NamePart(startPath);
    }
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);

    // Setting "/" first gives DriveComboBoxChange a previous drive to fall back on if the start
    // drive is not ready and the user cancels.
    switchDrive(QStringLiteral("/"));
    const QString drive = mountRootOf(folder.isEmpty() ? QDir::currentPath() : folder);
    selectDriveInList(drive);
    DriveComboBoxChange();

    // When the user cancelled onto another drive, the start folder and file are not on the shown
    // volume, so they are ignored.
    if (m_drive == drive) {
        if (!folder.isEmpty())
            OpenDirectory(folder);
        if (!fileName.isEmpty()) {
            if (fileName.contains(QLatin1Char('*')) || fileName.contains(QLatin1Char('?'))) {
                m_mask = fileName;
                fillFileList();
                folderChanged(m_directory);
            } else {
                // Selecting the item fires currentRowChanged, which writes the file's full path
                // into SelectionEdit.
                const QList<QListWidgetItem *> found = FileListBox->findItems(fileName, Qt::MatchExactly);
                if (!found.isEmpty())
                    FileListBox->setCurrentItem(found.first());
            }
        }
    }
}

void TSelectionForm::selectDriveInList(const QString &drive)
{
    int index = DriveComboBox->findText(drive);
    // A start path can lie on a volume that MountedDriveRoots filtered out; it is added to the
    // list so it can still be shown.
    if (index < 0) {
        DriveComboBox->addItem(drive);
        index = DriveComboBox->count() - 1;
    }
    DriveComboBox->setCurrentIndex(index);
}

// Resets the folder to the volume root and rebuilds both views. It leaves SelectionEdit to the
// caller's folderChanged.
bool TSelectionForm::switchDrive(const QString &drive)
{
    const QFileInfo root(drive);
    if (!root.isDir() || !root.isReadable())
        return false;
    m_drive = drive;
    m_directory = drive;
    fillDirectoryTree();
    fillFileList();
    return true;
}

void TSelectionForm::DriveComboBoxChange()
{
    const QString previous = m_drive;
    // Retry tries the same entry again. Cancel falls back to the previous drive and loops once
    // more to switch to it. Cancel gives up, leaving m_drive as it was, when there was no previous
    // drive or the failing one was it.
    for (;;) {
        const QString wanted = DriveComboBox->currentText();
        if (switchDrive(wanted)) {
            folderChanged(m_directory);
            return;
        }
        const auto answer = QMessageBox::critical(
            this, ApplicationTitle(),
            wanted + QStringLiteral(" não disponível.\n\nO dispositivo não está pronto."),
            QMessageBox::Retry | QMessageBox::Cancel);
        if (answer != QMessageBox::Retry) {
            if (previous.isEmpty() || previous == wanted)
                return;
            selectDriveInList(previous);
        }
    }
}

bool TSelectionForm::OpenDirectory(const QString &folder)
{
    // Folders outside the current volume are refused, so the tree's upward chain always ends at
    // m_drive.
    if (!QFileInfo(folder).isDir() || !isUnder(folder, m_drive))
        return false;
    m_directory = folder;
    fillDirectoryTree();
    fillFileList();
    folderChanged(m_directory);
    return true;
}

// The tree shows the way from the volume's root down to the current folder,
// and the folders inside the current one.
void TSelectionForm::fillDirectoryTree()
{
    DirectoryListBox->clear();
    QStringList chain;
    // Stops at the drive or when parentFolder returns empty above "/". prepend keeps the order
    // root first; the root item shows its full path and deeper items only their names.
    for (QString folder = m_directory; !folder.isEmpty(); folder = parentFolder(folder)) {
        chain.prepend(folder);
        if (folder == m_drive)
            break;
    }
    QFileIconProvider icons;
    QTreeWidgetItem *parent = nullptr;
    for (const QString &folder : chain) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DirectoryListBox);
        item->setText(0, folder == m_drive ? folder : NamePart(folder));
        item->setData(0, PathRole, folder);
        item->setIcon(0, icons.icon(QFileIconProvider::Folder));
        item->setExpanded(true);
        parent = item;
    }
    // Reached only when m_directory is empty.
    if (!parent)
        return;
    const QDir current(m_directory);
    for (const QString &name :
         current.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        auto *item = new QTreeWidgetItem(parent);
        item->setText(0, name);
        item->setData(0, PathRole, WithTrailingSlash(m_directory) + name);
        item->setIcon(0, icons.icon(QFileIconProvider::Folder));
    }
    // The current folder is selected; its sub-folders hang under it, so a double click on one
    // opens it.
    DirectoryListBox->setCurrentItem(parent);
}

void TSelectionForm::fillFileList()
{
    // Without blocking, clear and setCurrentRow(-1) would fire currentRowChanged, and
    // FileListBoxClick would overwrite SelectionEdit.
    FileListBox->blockSignals(true);
    FileListBox->clear();
    QDir current(m_directory);
    current.setNameFilters(nameFiltersFor(m_mask));
    // Hidden and system files are listed, and the mask is matched case-sensitively.
    current.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    current.setSorting(QDir::Name);
    QFileIconProvider icons;
    for (const QFileInfo &file : current.entryInfoList())
        FileListBox->addItem(new QListWidgetItem(icons.icon(file), file.fileName()));
    FileListBox->setCurrentRow(-1);
    FileListBox->blockSignals(false);
}

void TSelectionForm::folderChanged(const QString &folder)
{
    QString text = folder;
    // Only the two file modes show folder plus mask. Archive always uses "*.001", even when
    // SetStartPath changed m_mask. Target modes show the bare folder.
    if (m_mode == TSelectionMode::Archive || m_mode == TSelectionMode::Files) {
        text = WithTrailingSlash(text);
        text += m_mode == TSelectionMode::Archive ? QStringLiteral("*.001") : m_mask;
    }
    SelectionEdit->setText(text);
    // A mask may span sub-folders, so the include box is usable again after FileListBoxClick
    // disabled it.
    if (m_mode == TSelectionMode::Files)
        IncludeCheck->setEnabled(true);
}

// A single click shows the folder's files; the tree itself is rebuilt only
// when the folder is opened (double click or Enter).
void TSelectionForm::DirectoryListBoxClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString folder = item->data(0, PathRole).toString();
    // Items whose folder has vanished since the tree was filled are ignored.
    if (!QFileInfo(folder).isDir())
        return;
    m_directory = folder;
    fillFileList();
    folderChanged(folder);
}

void TSelectionForm::DirectoryListBoxActivate(QTreeWidgetItem *item)
{
    if (item)
        OpenDirectory(item->data(0, PathRole).toString());
}

void TSelectionForm::FileListBoxClick()
{
    QListWidgetItem *item = FileListBox->currentItem();
    if (!item)
        return;
    SelectionEdit->setText(WithTrailingSlash(m_directory) + item->text());
    // A single file cannot recurse, so the box is disabled and Result then leaves out " /S".
    IncludeCheck->setEnabled(false);
}

// Enter in the folder tree opens the folder instead of accepting the window.
bool TSelectionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DirectoryListBox) {
        if (event->type() == QEvent::FocusIn)
            OKButton->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            OKButton->setDefault(true);
    }
    // The event is never consumed. The filter only toggles which button Enter triggers.
    return QDialog::eventFilter(watched, event);
}

QString TSelectionForm::Result() const
{
    QString result = SelectionEdit->text();
    if (m_mode == TSelectionMode::Files && !IncludeCheck->isHidden() && IncludeCheck->isEnabled()
        && IncludeCheck->isChecked())
        result += QStringLiteral(" /S");
    return result;
}

void TSelectionForm::OKButtonClick()
{
    const QString selection = SelectionEdit->text();
    switch (m_mode) {
    case TSelectionMode::Archive:
        if (!QFileInfo(selection).isFile() || selection.contains(QLatin1Char('*'))
            || selection.contains(QLatin1Char('?'))) {
            QMessageBox::critical(this, windowTitle(), QStringLiteral("Configuração de Backup não achada."));
            return;
        }
        break;
    case TSelectionMode::Files: {
        const bool recurse =
            !IncludeCheck->isHidden() && IncludeCheck->isEnabled() && IncludeCheck->isChecked();
        // The text is split into folder and mask, and the search uses the same recursion the box
        // requests.
        if (!FindFilesRecursiveWithCursor(FolderPart(selection), NamePart(selection), recurse)) {
            QMessageBox::critical(this, windowTitle(), QStringLiteral("Arquivo(s) não achado(s)."));
            return;
        }
        break;
    }
    case TSelectionMode::BackupTarget:
    case TSelectionMode::RestoreTarget:
        // Returning without accept keeps the dialog open so the user can correct the choice.
        if (!CheckDirectoryOrCreate(selection))
            return;
        break;
    }
    accept();
}

QString SelectPath(TSelectionMode mode, const QString &startPath)
{
    TSelectionForm form(mode, QApplication::activeWindow());
    form.SetStartPath(startPath);
    if (form.exec() != QDialog::Accepted)
        return QString();
    return form.Result();
}

bool DirectoryOrDriveExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    QString normalized = path;
    // One trailing slash is trimmed, except on "/", so "/media/usb/" matches the root "/media/usb"
    // in the list.
    if (normalized.size() > 1 && normalized.endsWith(QLatin1Char('/')))
        normalized.chop(1);
    return MountedDriveRoots().contains(normalized) || QFileInfo(normalized).isDir();
}

bool CheckDirectoryOrCreate(const QString &path)
{
    if (DirectoryOrDriveExists(path))
        return true;
    const QString caption = ActiveWindowCaption();
    const auto answer = QMessageBox::question(QApplication::activeWindow(), caption,
                                              QStringLiteral("Diretório não existe !\n\n") + path
                                                  + QStringLiteral("\n\nVocê gostaria de criá-lo ?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    // mkpath's result is not used; existence is checked again instead, and that decides the
    // answer.
    QDir().mkpath(path);
    if (DirectoryOrDriveExists(path))
        return true;
    QMessageBox::critical(QApplication::activeWindow(), caption,
                          QStringLiteral("Não foi possível criar diretório.\n\n") + path);
    return false;
}

bool FindFilesRecursive(const QString &folder, const QString &mask, bool recurse)
{
    // An empty folder means the current working folder.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!dir.entryList(nameFiltersFor(mask),
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::CaseSensitive)
             .isEmpty())
        return true;
    if (!recurse)
        return false;
    // Linked folders are not followed: a link back up the tree would never end.
    for (const QString &name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        // The search is depth-first and stops at the first match. Each level sets and restores its
        // own busy cursor, so the overrides stay balanced.
        if (FindFilesRecursiveWithCursor(WithTrailingSlash(folder) + name + QLatin1Char('/'), mask, true))
            return true;
    }
    return false;
}

bool FindFilesRecursiveWithCursor(const QString &folder, const QString &mask, bool recurse)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool found = FindFilesRecursive(folder, mask, recurse);
    QApplication::restoreOverrideCursor();
    return found;
}

bool IsValidBaseName(const QString &name)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    // An empty name has no character to reject, so it passes.
    for (const QChar c : name) {
        if (invalid.contains(c))
            return false;
    }
    return true;
}
