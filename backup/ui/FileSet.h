// File sets: the backup tab's selections and options kept in a small INI
// file (".SET"), saved and opened from the main window's File menu and given
// on the command line. The module reads and writes a plain TFileSet value;
// the main window shows it in, and takes it from, its backup tab.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// What a file set holds, as the file holds it: Mode and Compression are the
// radio groups' item indexes (a value outside their range chooses no item).
struct TFileSet
{
    QStringList Include;
    QStringList Exclude;
    bool BackupToTape = false;
    QString Location;
    QString BaseName = QStringLiteral("Backup");
    int Mode = 0;
    int Compression = 1;
    bool OpenFiles = true;
    bool SkipLocks = false;
    bool HiddenFiles = true;
    bool EraseTarget = true;
    bool Encryption = false;
    bool Verify = false;
    bool CreateLog = false;
    QString Password;
    QString Comment = QStringLiteral("Backup");
};

class TFileSetModule
{
public:
    // dialogParent: the window the file dialogs belong to.
    explicit TFileSetModule(QWidget *dialogParent);

    // Reads a file set; an empty name asks for the file first (nothing when
    // the user cancels). Throws TUserError when the file is missing or is no
    // file set.
    std::optional<TFileSet> LoadFileSet(const QString &fileName);

    // Writes the set to the file; an empty name asks for the file first.
    // Throws TUserError when the file cannot be written; the file on disk
    // then stays as it was.
    void SaveFileSet(const QString &fileName, const TFileSet &set);

    static const char *const DialogFilter;

private:
    QWidget *m_parent;
};
