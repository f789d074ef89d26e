/*
 * Reads and writes backup file sets as INI files with the sections ID, Include, Exclude, Where and
 * How. Reading and writing share the HowOptions table of key names and member pointers, so a
 * boolean option added there is read and written under the same key. Loading first checks that
 * section ID marks the file as one of this program's sets. Saving erases each section before
 * rewriting it, so stale keys do not survive, and any IniError reaches the caller as a TUserError.
 */
#include "FileSet.h"

#include "ErrorReport.h"
#include "UiPaths.h"
#include "Version.h"

#include "IniFile.h"

#include <QFileDialog>
#include <QFileInfo>

const char *const TFileSetModule::DialogFilter = "File Sets (*.SET *.set);;All Files (*)";

namespace {

const QString SectionId = QStringLiteral("ID");
const QString SectionInclude = QStringLiteral("Include");
const QString SectionExclude = QStringLiteral("Exclude");
const QString SectionWhere = QStringLiteral("Where");
const QString SectionHow = QStringLiteral("How");

// Pairs an INI key name with a pointer to the TFileSet member that the key stores.
struct TBoolKey
{
    const char *key;
    bool TFileSet::*value;
};

// The options of section How, in the order they are written and read.
const TBoolKey HowOptions[] = {
    {"BackupOpenFiles", &TFileSet::OpenFiles},     {"SkipLocks", &TFileSet::SkipLocks},
    {"BackupHiddenFiles", &TFileSet::HiddenFiles}, {"EraseTarget", &TFileSet::EraseTarget},
    {"Encryption", &TFileSet::Encryption},         {"Verify", &TFileSet::Verify},
    {"CreateLog", &TFileSet::CreateLog},
};

// Only the values are kept, in the section's order; the key names (Files0, Files1, ...) are not
// looked at.
QStringList loadEntries(const IniFile &file, const QString &section)
{
    QStringList entries;
    for (const IniFile::KeyValue &line : file.sectionValues(section))
        entries << line.second;
    return entries;
}

void saveEntries(IniFile &file, const QString &section, const QStringList &entries)
{
    // Erasing first drops entries left from a longer earlier list: three entries write Files0 to
    // Files2, and no Files3 remains.
    file.eraseSection(section);
    for (int i = 0; i < entries.size(); ++i)
        file.writeString(section, QStringLiteral("Files") + QString::number(i), entries[i]);
}

} // namespace

TFileSetModule::TFileSetModule(QWidget *dialogParent)
    : m_parent(dialogParent)
{ }

std::optional<TFileSet> TFileSetModule::LoadFileSet(const QString &fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        // Only an existing file can be chosen; cancelling, or accepting with no file selected,
        // returns no set.
        QFileDialog OpenDialog(m_parent, QStringLiteral("Abrir Arquivo de Configuração de Backup"), QString(),
                               QString::fromLatin1(DialogFilter));
        OpenDialog.setObjectName(QStringLiteral("OpenDialog"));
        OpenDialog.setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialog.setFileMode(QFileDialog::ExistingFile);
        OpenDialog.setDefaultSuffix(QStringLiteral("set"));
        if (OpenDialog.exec() != QDialog::Accepted || OpenDialog.selectedFiles().isEmpty())
            return std::nullopt;
        name = OpenDialog.selectedFiles().first();
    }
    // The file's existence is checked before the INI file is opened, so a mistyped name gets its
    // own message instead of the "not a valid file set" one.
    if (!QFileInfo(name).isFile())
        throw TUserError(name + QStringLiteral("\nThis file cannot be found.\n")
                         + QStringLiteral("Make sure that the correct path and filename are given"));
    const IniFile file(name);
    // The marker is a boolean key in section ID named after the program's internal name; a file
    // without it, or with it false, is refused.
    if (!file.readBool(SectionId, VersionInfo().InternalName, false))
        throw TUserError(name + QStringLiteral("\nThis is not a valid file set"));

    TFileSet set;
    set.Include = loadEntries(file, SectionInclude);
    set.Exclude = loadEntries(file, SectionExclude);
    set.BackupToTape = file.readBool(SectionWhere, QStringLiteral("BackupToTape"), false);
    set.Location = file.readString(SectionWhere, QStringLiteral("Location"), DefaultBackupLocation());
    // Each missing key falls back to the TFileSet default already in set, so a file written with
    // fewer keys still loads.
    set.BaseName = file.readString(SectionWhere, QStringLiteral("BaseName"), set.BaseName);
    set.Mode = file.readInteger(SectionHow, QStringLiteral("Mode"), set.Mode);
    set.Compression = file.readInteger(SectionHow, QStringLiteral("Compression"), set.Compression);
    // set.*option.value is the bool member that the table row points to, so one loop reads every
    // How option.
    for (const TBoolKey &option : HowOptions)
        set.*option.value = file.readBool(SectionHow, QLatin1String(option.key), set.*option.value);
    // Unlike the other strings, the password is read without a fallback argument.
    set.Password = file.readString(SectionHow, QStringLiteral("Password"));
    set.Comment = file.readString(SectionHow, QStringLiteral("Comment"), set.Comment);
    return set;
}

void TFileSetModule::SaveFileSet(const QString &fileName, const TFileSet &set)
{
    QString name = fileName;
    if (name.isEmpty()) {
        QFileDialog SaveDialog(m_parent, QStringLiteral("Gravar Configurações de Backup"),
                               QStringLiteral("Untitled.SET"), QString::fromLatin1(DialogFilter));
        SaveDialog.setObjectName(QStringLiteral("SaveDialog"));
        SaveDialog.setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog.setDefaultSuffix(QStringLiteral("SET"));
        if (SaveDialog.exec() != QDialog::Accepted || SaveDialog.selectedFiles().isEmpty())
            return;
        name = SaveDialog.selectedFiles().first();
    }
    // Everything from opening the file to endUpdate is inside the try, so any IniError becomes a
    // TUserError with the same message.
    try {
        IniFile file(name);
        // The password is kept in the clear (the file format has no other
        // place for it), so such a file is readable by its owner only.
        file.setOwnerOnly(!set.Password.isEmpty());
        // All writes between beginUpdate and endUpdate form one update of the file.
        file.beginUpdate();
        // Erasing ID before writing the marker drops any other keys that the section held.
        file.eraseSection(SectionId);
        file.writeBool(SectionId, VersionInfo().InternalName, true);
        saveEntries(file, SectionInclude, set.Include);
        saveEntries(file, SectionExclude, set.Exclude);
        file.eraseSection(SectionWhere);
        file.writeBool(SectionWhere, QStringLiteral("BackupToTape"), set.BackupToTape);
        file.writeString(SectionWhere, QStringLiteral("Location"), set.Location);
        file.writeString(SectionWhere, QStringLiteral("BaseName"), set.BaseName);
        file.eraseSection(SectionHow);
        file.writeInteger(SectionHow, QStringLiteral("Mode"), set.Mode);
        file.writeInteger(SectionHow, QStringLiteral("Compression"), set.Compression);
        for (const TBoolKey &option : HowOptions)
            file.writeBool(SectionHow, QLatin1String(option.key), set.*option.value);
        file.writeString(SectionHow, QStringLiteral("Password"), set.Password);
        file.writeString(SectionHow, QStringLiteral("Comment"), set.Comment);
        file.endUpdate();
    } catch (const IniError &error) {
        throw TUserError(error.message());
    }
}
