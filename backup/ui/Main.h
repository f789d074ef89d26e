// TesDemo's main window: a wizard with a Backup, a Restore and a Verify tab.
// Each tab is a row of pages the user fills in; every page is checked when it
// is left forwards, and Next on a tab's last page runs the operation in the
// status window, which reads this window's controls.
#pragma once

#include "ui_Main.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>

class TFileSetModule;
struct TArchiveSourceControls;
struct TBackupJob;
struct TFileSet;
enum class TOperation : quint8;
enum class TSelectionMode : unsigned char;

// Pictures of the include, exclude and restore lists (the restore tree's
// tick boxes are the view's own check indicators).
enum TImageIndex { ImgDrive = 0, ImgFolder = 1, ImgFile = 2 };

class TMainForm : public QMainWindow, public Ui::TMainForm
{
    Q_OBJECT
public:
    // arguments: the command line after the program name; a first argument
    // is loaded as a file set.
    explicit TMainForm(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The operation of the active tab.
    TOperation ActiveOperation() const;

    // Page names of the active tab's current page ("BackupWhere" ...).
    QString CurrentPageName() const;

    // The controls naming the archive on the restore or verify tab.
    TArchiveSourceControls ArchiveSource(TOperation operation) const;

    // The active tab's operation with what its pages say: what the status
    // window runs.
    TBackupJob CurrentJob() const;

    // The backup tab as a file set, and a file set shown in the backup tab
    // (its entries are added to the lists).
    TFileSet BackupFileSet() const;
    void ShowFileSet(const TFileSet &set);

    // Appends an entry to the include or exclude list with the given picture.
    static QTreeWidgetItem *AddListEntry(QTreeWidget *list, const QString &text, TImageIndex picture);

    // Sorted full paths of the files ticked in the restore tree.
    QStringList SelectedRestoreFiles;

public slots:
    void RefreshWizard();
    void PreviousNextClick();
    void MainPageChange();
    void BackupIncludeAddButtonClick();
    void BackupIncludeRemoveButtonClick();
    void BackupIncludeClearButtonClick();
    void BackupExcludeAddButtonClick();
    void BackupExcludeRemoveButtonClick();
    void BackupExcludeClearButtonClick();
    void BackupLocationButtonClick();
    void RestoreSetButtonClick();
    void RestoreLocationButtonClick();
    void VerifySetButtonClick();
    void BackupToTapeCheckClick();
    void backupToFTPCheckClick();
    void BackupUseEncryptionCheckClick();
    void BackupModeGroupClick();
    void RestoreFromTapeCheckClick();
    void RestoreFromFTPCheckClick();
    void RestoreToOriginalCheckClick();
    void VerifyTapeCheckClick();
    void verifyftpcheckClick();
    void FileOpenClick();
    void FileSaveClick();
    void FileCloseClick();
    void HelpAboutClick();

public:
    void setVisible(bool visible) override;

private:
    void buildForm();
    void connectHandlers();
    void WriteRegistryPath();
    void RunFileSetCommand(const std::function<void(TFileSetModule &)> &command);
    void ShowLoadedFileSet(const std::optional<TFileSet> &set);

    // Throws TUserError for a check that fails with a text; returns false for
    // a silent stop (the routine that refused has already told the user).
    bool ValidatePage();
    bool ReadArchiveContents();
    void OpenStatusWindow();
    void AddListEntryFromPicker(QTreeWidget *list);
    // A path button: the picker starts at the field's text and a choice replaces it.
    void FillFromPicker(QLineEdit *field, TSelectionMode mode);
    void RemoveSelectedEntry(QTreeWidget *list);
    void ClearEntries(QTreeWidget *list);
    QStackedWidget *ActiveNotebook() const;
};

// The one main window, while it exists.
extern TMainForm *MainForm;

// Icons of the include, exclude and restore lists, by picture index.
QIcon ImageListIcon(TImageIndex index);
