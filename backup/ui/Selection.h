// The path picker: a window that lets the user choose an archive, a set of
// files or a folder from the mounted volumes, their folder tree and the files
// of a folder, and the checks that accept a choice.
#pragma once

#include "ui_Selection.h"

#include <QDialog>
#include <QString>

enum class TSelectionMode : unsigned char {
    Archive = 0, // first volume of an archive (restore and verify)
    Files = 1, // files or a mask, optionally with sub-folders
    BackupTarget = 2, // destination folder of a backup
    RestoreTarget = 3, // folder a restore writes into
};

class TSelectionForm : public QDialog, public Ui::TSelectionForm
{
    Q_OBJECT
public:
    explicit TSelectionForm(TSelectionMode mode, QWidget *parent = nullptr);

    // Places the drive list, folder tree and file list on the start path
    // (empty: the current folder).
    void SetStartPath(const QString &startPath);

    // The chosen text as the caller receives it after OK.
    QString Result() const;

    // The volume whose folder tree is shown.
    QString CurrentDrive() const { return m_drive; }
    QString CurrentDirectory() const { return m_directory; }

    // Opens a folder in the folder tree (same as the user activating it).
    bool OpenDirectory(const QString &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void OKButtonClick();
    void DriveComboBoxChange();
    void DirectoryListBoxClick(QTreeWidgetItem *item);
    void DirectoryListBoxActivate(QTreeWidgetItem *item);
    void FileListBoxClick();

private:
    void applyMode();
    bool switchDrive(const QString &drive);
    void fillDirectoryTree();
    void fillFileList();
    void folderChanged(const QString &folder);
    void selectDriveInList(const QString &drive);

    TSelectionMode m_mode;
    QString m_mask;
    QString m_drive;
    QString m_directory;
};

// Shows the picker in the given mode, starting at startPath, and returns the
// chosen path, or "" when the user cancels. In the files mode the result ends
// in " /S" when sub-folders are to be included.
QString SelectPath(TSelectionMode mode, const QString &startPath);

// True when the folder exists; otherwise asks whether to create it (with every
// missing folder above it) and returns whether it exists afterwards.
bool CheckDirectoryOrCreate(const QString &path);

// True for a mounted volume's root and for any existing folder.
bool DirectoryOrDriveExists(const QString &path);

// True when anything in folder (ending in "/") matches mask, in the folder
// itself or, with recurse, in any folder below it. "*.*" matches every name,
// and the folder's own "." entry counts.
bool FindFilesRecursive(const QString &folder, const QString &mask, bool recurse);

// FindFilesRecursive with the busy cursor shown while it searches.
bool FindFilesRecursiveWithCursor(const QString &folder, const QString &mask, bool recurse);

// False when the name holds any of \ / : * ? " < > |.
bool IsValidBaseName(const QString &name);

// Roots of the mounted volumes a user would back up to or from: "/" and the
// disks (removable ones included).
QStringList MountedDriveRoots();
