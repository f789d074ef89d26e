#include "ChurchDatabaseSetup.h"

#include "Database.h"
#include "IniFile.h"
#include "PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The login window's password box takes at most this many characters.
constexpr int MaxPasswordLength = 20;

const QString Section = QStringLiteral("BaseDados");
const QString PathKey = QStringLiteral("wcaminho");

QString readSchema()
{
    QFile file(QStringLiteral(":/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void addAdministrator(Database &db, const QString &password)
{
    // Every window open, and the member register not read-only: "SIM" in
    // SO_CONSULTA would take away the right to change members.
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral(
        "INSERT INTO TBL_ACESSO (USUARIO, SENHA, MEMBROS, TRATAMENTOS, GRUPOS, CADUSERS, ENTRADA, SAIDA, SO_CONSULTA) "
        "VALUES ('ADMIN', ?, 'SIM', 'SIM', 'SIM', 'SIM', 'SIM', 'SIM', 'NAO')"));
    insert.addBindValue(PasswordHash::hash(password));
    if (!insert.exec())
        throw DatabaseError(insert.lastError().text());
}

} // namespace

QString checkAdminPassword(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("A senha do usuário ADMIN não pode ficar em branco.");
    if (password.size() > MaxPasswordLength)
        return QStringLiteral("A senha do usuário ADMIN deve ter no máximo %1 caracteres.").arg(MaxPasswordLength);
    return {};
}

QString ChurchDatabaseSetup::databasePath() const
{
    return QDir(programFolder).filePath(QStringLiteral("DataBase/Vesmar.db"));
}

QString ChurchDatabaseSetup::settingsPath() const
{
    return QDir(programFolder).filePath(QStringLiteral("Vesmar.ini"));
}

QString ChurchDatabaseSetup::run() const
{
    if (const QString problem = checkAdminPassword(adminPassword); !problem.isEmpty())
        return problem;
    const QString database = QFileInfo(databasePath()).absoluteFilePath();
    if (QFileInfo::exists(database))
        return QStringLiteral("O banco de dados \"%1\" já existe e não será substituído.").arg(database);

    const QString current = IniFile(settingsPath()).readString(Section, PathKey);
    if (!current.isEmpty() && QFileInfo::exists(current))
        return QStringLiteral("\"%1\" já aponta para o banco de dados \"%2\", que não será abandonado.")
            .arg(settingsPath(), current);

    const QString schema = readSchema();
    if (schema.isEmpty())
        return QStringLiteral("O modelo do banco de dados não está disponível neste programa.");
    const QString folder = QFileInfo(database).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(folder);

    QString error;
    const QString password = adminPassword;
    if (!Database::createFile(database, schema, [&](Database &db) { addAdministrator(db, password); }, &error))
        return error;

    try {
        IniFile(settingsPath()).writeString(Section, PathKey, database);
    } catch (const IniError &e) {
        // Without the settings the new file is of no use; take it away so
        // that the setup can simply be run again.
        QFile::remove(database);
        return e.message();
    }
    return {};
}
