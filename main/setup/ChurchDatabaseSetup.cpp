/*
 * Carries out the setup steps, each reporting failure as returned text and success as an empty
 * one. run() and runOnServer() follow one order: check the password, refuse when data already
 * exist, load the schema from the program's resources, make the photo folder, create the database
 * with ADMIN added inside the creation callback, and only then write the settings. When a later
 * step fails, the folders and files made along the way are removed again, but only those that did
 * not exist before. Every path is derived from programFolder, so it must be set before any call.
 */
#include "ChurchDatabaseSetup.h"

#include "AppPaths.h"
#include "Database.h"
#include "FrmDM.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "PasswordRule.h"
#include "ServerCopy.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace {

// The section and keys of the settings file that setup reads and writes: the database file, the
// photo folder and the server connection.
const QString Section = QStringLiteral("BaseDados");
const QString PathKey = QStringLiteral("wcaminho");
const QString PhotosKey = QStringLiteral("wcaminho_fotos");
const QString ServerKey = QStringLiteral("wservidor");

using Settings = QList<QPair<QString, QString>>; // key and value in [BaseDados]

// A missing or unreadable resource and an empty one both give an empty array, and every caller
// treats empty as "not available in this program".
QByteArray resource(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every right, and the member register not read-only: "SIM" in SO_CONSULTA
// would take away the right to change members. Added only while the table
// has no user, so a second run never makes a second ADMIN.
void addAdministrator(Database &db, const QString &password)
{
    QSqlQuery insert(db.connection());
    // INSERT ... SELECT ... WHERE NOT EXISTS does the check and the insert in one statement, so no
    // earlier count can go stale before the row is added.
    insert.prepare(QStringLiteral("INSERT INTO TBL_ACESSO (USUARIO, SENHA, MEMBROS, TRATAMENTOS, GRUPOS, "
                                  "CADUSERS, ENTRADA, SAIDA, SO_CONSULTA) "
                                  "SELECT 'ADMIN', ?, 'SIM', 'SIM', 'SIM', 'SIM', 'SIM', 'SIM', 'NAO' "
                                  "WHERE NOT EXISTS (SELECT 1 FROM TBL_ACESSO)"));
    insert.addBindValue(PasswordHash::hash(password));
    if (!insert.exec())
        throw DatabaseError(insert.lastError());
    // Zero rows means a user was already there; it is raised as an error so the caller's creation
    // or transaction does not end as a success.
    if (insert.numRowsAffected() != 1)
        throw DatabaseError(
            QStringLiteral("O banco de dados já tem usuários: o usuário ADMIN não foi criado."));
}

// The default settings the file lacks, with the given keys of [BaseDados],
// in one save. A file that does not exist yet starts as a copy of the
// defaults, comments included. The file is its owner's only from its first
// byte: Vesmar keeps the mail password and the SMS token in it.
void writeSettings(const QString &settingsPath, const Settings &database)
{
    const QByteArray defaults = resource(QStringLiteral(":/Vesmar.ini.default"));
    if (defaults.isEmpty())
        throw IniError(
            QStringLiteral("Os textos padrão do Vesmar.ini não estão disponíveis neste programa."));
    // NewOnly makes the open fail if the file appears between the exists check and the open,
    // instead of overwriting it, and the owner-only permissions are set as it is created.
    if (!QFileInfo::exists(settingsPath)) {
        QFile file(settingsPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
            || file.write(defaults) != defaults.size() || !file.flush())
            throw IniError(
                QStringLiteral("Não foi possível gravar \"%1\": %2").arg(settingsPath, file.errorString()));
    }
    // The defaults are read by the same rules as any settings file.
    QTemporaryFile copy;
    if (!copy.open() || copy.write(defaults) != defaults.size() || !copy.flush())
        throw IniError(QStringLiteral("Não foi possível ler os textos padrão do Vesmar.ini: %1")
                           .arg(copy.errorString()));
    // IniFile reads from a path, hence the temporary copy, which QTemporaryFile deletes when this
    // function returns.
    const IniFile standard(copy.fileName());

    IniFile ini(settingsPath);
    ini.setOwnerOnly(true);
    ini.beginUpdate();
    // Only keys missing from the file are filled in, so values a church changed survive; the given
    // [BaseDados] keys are then written over whatever is there, e.g. an old wcaminho is replaced
    // by the new database path.
    for (const QString &section : standard.sections())
        for (const IniFile::KeyValue &entry : standard.sectionValues(section))
            if (!ini.valueExists(section, entry.first))
                ini.writeString(section, entry.first, entry.second);
    for (const auto &[key, value] : database)
        ini.writeString(Section, key, value);
    ini.endUpdate();
}

// Copies `source` to `target` unless `target` exists. The copy is written
// under a temporary name beside it and renamed, and the rename never
// replaces a file, so one made meanwhile is kept too.
QString copyIfAbsent(const QString &source, const QString &target)
{
    // An existing target counts as success, so running the install again is harmless.
    if (QFileInfo::exists(target))
        return {};
    const QByteArray bytes = resource(source);
    if (bytes.isEmpty())
        return QStringLiteral("A carta de exemplo \"%1\" não está disponível neste programa.")
            .arg(QFileInfo(source).fileName());
    // The template puts the temporary file in the target's own folder, so the rename stays within
    // one file system.
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()
        || !copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
        || !copy.rename(target))
        return QStringLiteral("Não foi possível gravar \"%1\": %2").arg(target, copy.errorString());
    // After the rename the file under the target name must outlive this object; on any failure
    // above, auto-removal deletes the partial temporary file instead.
    copy.setAutoRemove(false);
    return {};
}

} // namespace

QString checkAdminPassword(const QString &password)
{
    return PasswordRule::problem(password, QStringLiteral("ADMIN"));
}

QString ChurchDatabaseSetup::databasePath() const
{
    return QDir(programFolder).filePath(QStringLiteral("DataBase/Vesmar.db"));
}

QString ChurchDatabaseSetup::settingsPath() const
{
    return QDir(programFolder).filePath(QStringLiteral("Vesmar.ini"));
}

QString ChurchDatabaseSetup::photoFolder() const
{
    // With the final "/" that the church data window also writes.
    return QFileInfo(databasePath()).absolutePath() + QStringLiteral("/Fotos/");
}

QString ChurchDatabaseSetup::letterFolder() const
{
    return QFileInfo(databasePath()).absolutePath() + QStringLiteral("/Doctos/");
}

// A named path that no longer exists falls back to the default, so a stale setting does not hide a
// database in the program folder.
QString ChurchDatabaseSetup::existingDatabase() const
{
    QString named = IniFile(settingsPath()).readString(Section, PathKey);
    if (!named.isEmpty() && QFileInfo::exists(named))
        return named;
    return QFileInfo(databasePath()).absoluteFilePath();
}

ChurchDatabaseSetup::Situation ChurchDatabaseSetup::situation() const
{
    const QString database = existingDatabase();
    // Opening read-only means looking never changes the file. A file that will not open, or a
    // count that fails, is taken as InUse, so an uncertain case leads to doing nothing; only a
    // count that succeeds and returns zero gives NoUserLeft.
    if (!QFileInfo::exists(database))
        return Situation::NewDatabase;
    Database db(QStringLiteral("vesmar-setup-usuarios"));
    if (!db.open(database, Database::Access::ReadOnly))
        return Situation::InUse;
    QSqlQuery users(db.connection());
    if (users.exec(QStringLiteral("SELECT count(*) FROM TBL_ACESSO")) && users.next()
        && users.value(0).toInt() == 0)
        return Situation::NoUserLeft;
    return Situation::InUse;
}

QString ChurchDatabaseSetup::existingData() const
{
    // The default file is checked first, even when the settings name another one.
    const QString database = QFileInfo(databasePath()).absoluteFilePath();
    if (QFileInfo::exists(database))
        return QStringLiteral("O banco de dados \"%1\" já existe e não será substituído.").arg(database);
    return databaseInSettings();
}

QString ChurchDatabaseSetup::databaseInSettings() const
{
    const IniFile ini(settingsPath());
    // A server setting is checked before the path, so it refuses even when no file is named.
    if (const QString server = ini.readString(Section, ServerKey); !server.isEmpty())
        return QStringLiteral("\"%1\" já aponta para o banco de dados do servidor \"%2\", que não será "
                              "abandonado.")
            .arg(settingsPath(), server);
    const QString current = ini.readString(Section, PathKey);
    if (!current.isEmpty() && QFileInfo::exists(current))
        return QStringLiteral("\"%1\" já aponta para o banco de dados \"%2\", que não será abandonado.")
            .arg(settingsPath(), current);
    return {};
}

namespace {

QString serverSchema(QString *error)
{
    QString schema = QString::fromUtf8(resource(QStringLiteral(":/postgresql/schema.sql")));
    // The error is set only when the schema is empty; callers test the returned schema and then
    // read the error.
    if (schema.isEmpty())
        *error = QStringLiteral("O modelo do banco de dados do servidor não está disponível neste programa.");
    return schema;
}

// After the server committed: the database is there whatever happens to
// the settings, so a failure says how to point them by hand.
QString pointSettingsAtServer(const QString &settingsPath, const Settings &values, const QString &connection)
{
    try {
        writeSettings(settingsPath, values);
    } catch (const IniError &e) {
        // The message gives the exact key and value to add by hand, since the server database is
        // already committed.
        return QStringLiteral("O banco de dados do servidor está pronto, mas \"%1\" não foi gravado: %2 "
                              "Escreva nele, na seção [BaseDados], %3=%4")
            .arg(settingsPath, e.message(), ServerKey, connection);
    }
    return {};
}

} // namespace

QString ChurchDatabaseSetup::runOnServer(const QString &connection) const
{
    if (QString problem = checkAdminPassword(adminPassword); !problem.isEmpty())
        return problem;
    // Only the settings are checked, not a database file in the program folder, because the church
    // will use the server.
    if (QString existing = databaseInSettings(); !existing.isEmpty())
        return existing;
    QString error;
    const QString schema = serverSchema(&error);
    if (schema.isEmpty())
        return error;
    // The photo folder first, so that a church on the server never lacks
    // it; taken away again, with its DataBase folder, when nothing was made.
    const QString photos = photoFolder();
    // Whether the DataBase folder and Fotos existed beforehand is recorded, since mkpath may
    // create both and cleanup must remove only what it made.
    const QString photosParent = QFileInfo(databasePath()).absolutePath();
    const bool parentExisted = QFileInfo(photosParent).isDir();
    const bool photosExisted = QFileInfo(photos).isDir();
    if (!QDir().mkpath(photos))
        return QStringLiteral("Não foi possível criar a pasta das fotos \"%1\".").arg(photos);

    const QString password = adminPassword;
    if (!Database::createOnServer(
            connection, schema, [&](Database &db) { addAdministrator(db, password); }, &error)) {
        // The child is removed before its parent; rmdir removes only empty folders.
        if (!photosExisted)
            QDir().rmdir(photos);
        if (!parentExisted)
            QDir().rmdir(photosParent);
        return error;
    }
    // The settings get the server and the photo folder; wcaminho is left as it is.
    return pointSettingsAtServer(settingsPath(), {{ServerKey, connection}, {PhotosKey, photos}}, connection);
}

QString ChurchDatabaseSetup::fileToCopy(const QString &given) const
{
    // With nothing given, the path comes from the settings, and it may be empty itself.
    return given.isEmpty() ? IniFile(settingsPath()).readString(Section, PathKey) : given;
}

// No password is checked here: no ADMIN is added, and the users come with the copied file.
QString ChurchDatabaseSetup::copyToServer(const QString &connection, const QString &file) const
{
    const IniFile ini(settingsPath());
    if (const QString server = ini.readString(Section, ServerKey); !server.isEmpty())
        return QStringLiteral("\"%1\" já aponta para o banco de dados do servidor \"%2\", que não será "
                              "abandonado.")
            .arg(settingsPath(), server);
    const QString source = fileToCopy(file);
    // Empty means that neither the caller nor the settings named a file.
    if (source.isEmpty())
        return QStringLiteral("Informe o arquivo do banco de dados a copiar: \"%1\" não aponta para nenhum.")
            .arg(settingsPath());
    QString error;
    const QString schema = serverSchema(&error);
    if (schema.isEmpty())
        return error;
    if (!ServerCopy::copyFile(source, churchDatabaseFormat(), connection, schema, &error))
        return error;
    // Only wservidor is written, and only after the copy succeeded, so a failed copy leaves the
    // settings pointing at the file.
    return pointSettingsAtServer(settingsPath(), {{ServerKey, connection}}, connection);
}

QString ChurchDatabaseSetup::run() const
{
    if (QString problem = checkAdminPassword(adminPassword); !problem.isEmpty())
        return problem;
    if (QString existing = existingData(); !existing.isEmpty())
        return existing;
    // An absolute path goes into the settings, so readers find the file whatever their working
    // folder.
    const QString database = QFileInfo(databasePath()).absoluteFilePath();

    const QString schema = QString::fromUtf8(resource(QStringLiteral(":/schema.sql")));
    if (schema.isEmpty())
        return QStringLiteral("O modelo do banco de dados não está disponível neste programa.");
    const QString folder = QFileInfo(database).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(folder);
    const QString photos = photoFolder();
    const bool photosExisted = QFileInfo(photos).isDir();
    if (!QDir().mkpath(photos))
        return QStringLiteral("Não foi possível criar a pasta das fotos \"%1\".").arg(photos);

    QString error;
    const QString password = adminPassword;
    if (!Database::createFile(
            database, schema, [&](Database &db) { addAdministrator(db, password); }, &error)) {
        if (!photosExisted)
            QDir().rmdir(photos);
        return error;
    }

    // Recorded before writing, so cleanup removes the settings file only when this call created
    // it.
    const bool settingsExisted = QFileInfo::exists(settingsPath());
    try {
        writeSettings(settingsPath(), {{PathKey, database}, {PhotosKey, photos}});
    } catch (const IniError &e) {
        // Without the settings the new file is of no use; take it away so
        // that the setup can simply be run again.
        QFile::remove(database);
        if (!settingsExisted)
            QFile::remove(settingsPath());
        if (!photosExisted)
            QDir().rmdir(photos);
        return e.message();
    }
    return {};
}

QString ChurchDatabaseSetup::recreateAdministrator() const
{
    if (QString problem = checkAdminPassword(adminPassword); !problem.isEmpty())
        return problem;
    Database db(QStringLiteral("vesmar-setup-admin"));
    // Opened with its default access, so the insert can be written. When users are present,
    // addAdministrator throws before commit and the transaction leaves the database unchanged.
    if (!db.open(existingDatabase()))
        return db.lastError();
    try {
        Transaction tx(db);
        addAdministrator(db, adminPassword);
        tx.commit();
    } catch (const DatabaseError &e) {
        return e.userMessage();
    }
    return {};
}

QString ChurchDatabaseSetup::installSampleLetters() const
{
    const QDir samples(QStringLiteral(":/doctos"));
    const QStringList names = samples.entryList(QDir::Files);
    if (names.isEmpty())
        return QStringLiteral("As cartas de exemplo não estão disponíveis neste programa.");
    const QString listFolder = dataFolder.isEmpty() ? AppPaths::dataFolder() : dataFolder;
    // Doctos.txt goes to the data folder and every other file to letterFolder(). The loop stops at
    // the first failure, and files already copied stay in place.
    for (const QString &name : names) {
        const QString folder = name == QLatin1String("Doctos.txt") ? listFolder : letterFolder();
        if (!QDir().mkpath(folder))
            return QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(folder);
        if (QString failure = copyIfAbsent(samples.filePath(name), QDir(folder).filePath(name));
            !failure.isEmpty())
            return failure;
    }
    return {};
}
