#include "FileSet.h"

#include "ErrorReport.h"
#include "Main.h"
#include "RadioGroup.h"
#include "UiPaths.h"
#include "Version.h"

#include "IniFile.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

const char *const TFileSetModule::DialogFilter = "File Sets (*.SET *.set);;All Files (*)";

namespace {

const QString SectionId = QStringLiteral("ID");
const QString SectionInclude = QStringLiteral("Include");
const QString SectionExclude = QStringLiteral("Exclude");
const QString SectionWhere = QStringLiteral("Where");
const QString SectionHow = QStringLiteral("How");

struct TBoolKey
{
    const char *key;
    QCheckBox *TMainForm::*box;
    bool defaultValue;
};

// The option boxes of section How, in the order they are written and read.
const TBoolKey HowOptions[] = {
    {"BackupOpenFiles", &TMainForm::BackupOpenFilesCheck, true},
    {"SkipLocks", &TMainForm::BackupSkipLocksCheck, false},
    {"BackupHiddenFiles", &TMainForm::BackupHiddenFilesCheck, true},
    {"EraseTarget", &TMainForm::BackupEraseTargetCheck, true},
    {"Encryption", &TMainForm::BackupUseEncryptionCheck, false},
    {"Verify", &TMainForm::BackupVerifyCheck, false},
    {"CreateLog", &TMainForm::BackupCreateLogCheck, false},
};

// A loaded entry shows the drive picture when it is a mask.
TImageIndex pictureForLoadedEntry(const QString &entry)
{
    return entry.contains(QLatin1Char('*')) || entry.contains(QLatin1Char('?')) ? ImgDrive : ImgFolder;
}

void loadEntries(const IniFile &file, const QString &section, QTreeWidget *list)
{
    for (const IniFile::KeyValue &line : file.sectionValues(section))
        TMainForm::AddListEntry(list, line.second, pictureForLoadedEntry(line.second));
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

void saveEntries(IniFile &file, const QString &section, const QTreeWidget *list)
{
    file.eraseSection(section);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        file.writeString(section, QStringLiteral("Files") + QString::number(i), list->topLevelItem(i)->text(0));
}

} // namespace

TFileSetModule::TFileSetModule(TMainForm *owner)
    : m_form(owner)
{
}

void TFileSetModule::LoadFileSet(const QString &fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        QFileDialog OpenDialog(m_form, QStringLiteral("Abrir Arquivo de Configuração de Backup"), QString(),
                               QString::fromLatin1(DialogFilter));
        OpenDialog.setObjectName(QStringLiteral("OpenDialog"));
        OpenDialog.setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialog.setFileMode(QFileDialog::ExistingFile);
        OpenDialog.setDefaultSuffix(QStringLiteral("set"));
        if (OpenDialog.exec() != QDialog::Accepted || OpenDialog.selectedFiles().isEmpty())
            return;
        name = OpenDialog.selectedFiles().first();
    }
    if (!QFileInfo(name).isFile())
        throw TUserError(name + QStringLiteral("\nThis file cannot be found.\n")
                         + QStringLiteral("Make sure that the correct path and filename are given"));
    const IniFile file(name);
    if (!file.readBool(SectionId, VersionInfo().InternalName, false))
        throw TUserError(name + QStringLiteral("\nThis is not a valid file set"));

    loadEntries(file, SectionInclude, m_form->BackupIncludeTree);
    loadEntries(file, SectionExclude, m_form->BackupExcludeTree);

    m_form->BackupToTapeCheck->setChecked(file.readBool(SectionWhere, QStringLiteral("BackupToTape"), false));
    m_form->BackupLocationEdit->setText(
        file.readString(SectionWhere, QStringLiteral("Location"), DefaultBackupLocation()));
    m_form->BackupBaseNameEdit->setText(file.readString(SectionWhere, QStringLiteral("BaseName"), QStringLiteral("Backup")));

    // Values outside the groups' ranges leave no item chosen, as an unknown
    // index does in the radio groups the values came from.
    m_form->BackupModeGroup->SetItemIndex(file.readInteger(SectionHow, QStringLiteral("Mode"), 0));
    m_form->BackupCompressionGroup->SetItemIndex(file.readInteger(SectionHow, QStringLiteral("Compression"), 1));
    for (const TBoolKey &option : HowOptions)
        (m_form->*option.box)->setChecked(file.readBool(SectionHow, QLatin1String(option.key), option.defaultValue));
    m_form->BackupPasswordEdit->setText(file.readString(SectionHow, QStringLiteral("Password")));
    m_form->BackupCommentEdit->setText(file.readString(SectionHow, QStringLiteral("Comment"), QStringLiteral("Backup")));
}

void TFileSetModule::SaveFileSet(const QString &fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        QFileDialog SaveDialog(m_form, QStringLiteral("Gravar Configurações de Backup"), QStringLiteral("Untitled.SET"),
                               QString::fromLatin1(DialogFilter));
        SaveDialog.setObjectName(QStringLiteral("SaveDialog"));
        SaveDialog.setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog.setDefaultSuffix(QStringLiteral("SET"));
        if (SaveDialog.exec() != QDialog::Accepted || SaveDialog.selectedFiles().isEmpty())
            return;
        name = SaveDialog.selectedFiles().first();
    }
    try {
        IniFile file(name);
        // The password is kept in the clear (the file format has no other
        // place for it), so such a file is readable by its owner only.
        file.setOwnerOnly(!m_form->BackupPasswordEdit->text().isEmpty());
        file.beginUpdate();
        file.eraseSection(SectionId);
        file.writeBool(SectionId, VersionInfo().InternalName, true);
        saveEntries(file, SectionInclude, m_form->BackupIncludeTree);
        saveEntries(file, SectionExclude, m_form->BackupExcludeTree);
        file.eraseSection(SectionWhere);
        file.writeBool(SectionWhere, QStringLiteral("BackupToTape"), m_form->BackupToTapeCheck->isChecked());
        file.writeString(SectionWhere, QStringLiteral("Location"), m_form->BackupLocationEdit->text());
        file.writeString(SectionWhere, QStringLiteral("BaseName"), m_form->BackupBaseNameEdit->text());
        file.eraseSection(SectionHow);
        file.writeInteger(SectionHow, QStringLiteral("Mode"), m_form->BackupModeGroup->ItemIndex());
        file.writeInteger(SectionHow, QStringLiteral("Compression"), m_form->BackupCompressionGroup->ItemIndex());
        for (const TBoolKey &option : HowOptions)
            file.writeBool(SectionHow, QLatin1String(option.key), (m_form->*option.box)->isChecked());
        file.writeString(SectionHow, QStringLiteral("Password"), m_form->BackupPasswordEdit->text());
        file.writeString(SectionHow, QStringLiteral("Comment"), m_form->BackupCommentEdit->text());
        file.endUpdate();
    } catch (const IniError &error) {
        throw TUserError(error.message());
    }
}
