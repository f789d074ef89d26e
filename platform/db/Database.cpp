#include "Database.h"

#include "FileSystemType.h"
#include "SchemaUpgrade.h"
#include "ServerSchemaUpgrade.h"
#include "ServerScript.h"
#include "ServerLogin.h"
#include "SqliteHandle.h"
#include "Transaction.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>

#include <array>
#include <optional>
#include <stdexcept>

#include <libpq-fe.h>
#include <poll.h>
#include <sys/stat.h>

namespace {

constexpr int BusyTimeoutMs = 5000;

QString notOurDatabase(const QString &path, const QString &owner)
{
    return QStringLiteral("O arquivo \"%1\" não é um banco de dados do %2.").arg(path, owner);
}

QString newerThanTheProgram(const QString &path, const DatabaseFormat &format, int version)
{
    return QStringLiteral("O banco de dados \"%1\" foi gravado por uma versão mais nova do %2 "
                          "(versão %3 do banco de dados; este programa conhece até a %4). "
                          "Atualize o programa para usá-lo.")
        .arg(path, format.owner)
        .arg(version)
        .arg(format.version);
}

// For a reader, which never upgrades.
QString olderThanTheProgram(const QString &path, const DatabaseFormat &format)
{
    return QStringLiteral("O banco de dados \"%1\" é de uma versão anterior do %2: "
                          "abra o %2 uma vez para atualizar o banco de dados.")
        .arg(path, format.owner);
}

QStringView utf16View(const void *text, int bytes)
{
    return QStringView(static_cast<const char16_t *>(text), bytes / 2);
}

int comparePortuguese(void *collator, int bytes1, const void *text1, int bytes2, const void *text2)
{
    return static_cast<const QCollator *>(collator)->compare(utf16View(text1, bytes1),
                                                             utf16View(text2, bytes2));
}

void destroyCollator(void *collator)
{
    delete static_cast<QCollator *>(collator);
}

QString foldedByUnicode(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            result += c;
    return result.toLower();
}

// The text in lower case without accents. A search over a column without a
// folded copy (the neighbourhood) folds every row: a text of the first 256
// code points, as Portuguese text is, folds a character at a time through a
// table made by the full rule itself (each of them decomposes and changes
// case on its own), any other text by the rule.
QString folded(QStringView text)
{
    // What the rule makes of each of the first 256 code points, or
    // kByTheRule where that is not one character.
    static constexpr char16_t kByTheRule = 0xFFFF;
    static const std::array<char16_t, 256> latin1 = [] {
        std::array<char16_t, 256> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto c = static_cast<char16_t>(i);
            const QString one = foldedByUnicode(QStringView(&c, 1));
            table.at(i) = one.size() == 1 ? one.at(0).unicode() : kByTheRule;
        }
        return table;
    }();
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= latin1.size() || latin1.at(c) == kByTheRule)
            return foldedByUnicode(text);
        result[i] = QChar(latin1.at(c));
    }
    return result;
}

void foldFunction(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const void *text = sqlite3_value_text16(args[0]);
    const int bytes = sqlite3_value_bytes16(args[0]);
    const QString result = folded(utf16View(text, bytes));
    sqlite3_result_text16(context, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
}

DatabaseFormat checked(DatabaseFormat format)
{
    if (!format.isComplete())
        throw std::invalid_argument("Database: a database format needs an application id, a schema version "
                                    "and the name of the program that owns it");
    return format;
}

// A function-local static: a program may give its format during static
// initialisation.
std::optional<DatabaseFormat> &givenDefault()
{
    static std::optional<DatabaseFormat> format;
    return format;
}

UpgradeObserver &upgradeObserver()
{
    static UpgradeObserver observer;
    return observer;
}

// Something waits to be read on `socket`, its end included.
bool hasInput(int socket)
{
    pollfd waiting{socket, POLLIN, 0};
    return socket >= 0 && ::poll(&waiting, 1, 0) > 0;
}

} // namespace

Database::Database(const QString &connectionName, DatabaseFormat format)
    : m_name(connectionName)
    , m_format(checked(std::move(format)))
{ }

void Database::setDefaultFormat(DatabaseFormat format)
{
    givenDefault() = checked(std::move(format));
}

void Database::setUpgradeObserver(UpgradeObserver observer)
{
    upgradeObserver() = std::move(observer);
}

DatabaseFormat Database::defaultFormat()
{
    const std::optional<DatabaseFormat> &given = givenDefault();
    if (!given)
        throw std::logic_error("Database: a connection was made before the program gave its database format "
                               "(Database::setDefaultFormat at start)");
    return *given;
}

Database::~Database()
{
    close();
}

bool Database::fail(const QString &message)
{
    close();
    m_lastError = message;
    return false;
}

bool Database::open(const QString &path, Access access)
{
    close();
    m_lastError.clear();
    m_upgradeBackup.clear();
    m_needsUpgrade = false;
    m_access = access;
    m_onNetwork = false;
    m_server = false;

    if (path.trimmed().isEmpty())
        return fail(QStringLiteral("O caminho do banco de dados não foi informado."));
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("O arquivo \"%1\" não existe.").arg(path));
    if (!info.isFile() || info.size() == 0)
        return fail(notOurDatabase(path, m_format.owner));

    // "mode=rw"/"mode=ro" make SQLite refuse to create the file, so a file
    // removed between the check above and here still gives no new database.
    QUrl uri = QUrl::fromLocalFile(info.absoluteFilePath());
    uri.setQuery(access == Access::ReadOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(options);
        if (!db.open())
            return fail(DatabaseError(db.lastError()).userMessage());
        if (!installTextRules(db))
            return fail(QStringLiteral("Não foi possível preparar a conexão com o banco de dados."));
        m_nativePath = QFile::encodeName(info.absoluteFilePath());
        struct stat opened
        {
        };
        if (::stat(m_nativePath.constData(), &opened) != 0)
            return fail(QStringLiteral("O arquivo \"%1\" não existe.").arg(path));
        m_device = opened.st_dev;
        m_inode = opened.st_ino;
        m_handle = sqliteHandle(db);
        sqlite3_commit_hook(m_handle, refuseCommitToAnotherFile, this);
    }
    m_path = info.absoluteFilePath();
    int version = 0;
    if (!checkVersion(&version))
        return false;
    // An upgrade runs in the journal the file has on a local disk (one that
    // fails leaves the file as it was, byte for byte), never in WAL on a share.
    m_onNetwork = FileSystemType::isOnNetwork(m_path);
    if (m_onNetwork && !chooseJournal())
        return false;
    if (version < m_format.version) {
        // Named only once the upgrade it was made for is done.
        QString error;
        QString backup;
        if (!upgradeSchema(QSqlDatabase::database(m_name, false), m_path, version, m_format, &error, &backup,
                           upgradeObserver()))
            return fail(error);
        m_upgradeBackup = backup;
    }
    if (!m_onNetwork && !chooseJournal())
        return false;

    QSqlQuery pragma(QSqlDatabase::database(m_name, false));
    if (!pragma.exec(access == Access::ReadWrite ? QStringLiteral("PRAGMA foreign_keys=ON")
                                                 : QStringLiteral("PRAGMA query_only=ON")))
        return fail(DatabaseError(pragma.lastError()).userMessage());
    return true;
}

bool Database::openServer(const QString &connection, Access access)
{
    int version = 0;
    if (!connectServer(connection, access) || !checkServerFormat(&version))
        return false;
    if (version == m_format.version)
        return true;
    if (access == Access::ReadOnly) {
        m_needsUpgrade = true;
        return fail(olderThanTheProgram(m_path, m_format));
    }
    QString error;
    if (!upgradeServerSchema(QSqlDatabase::database(m_name, false), m_path, version, m_format, &error,
                             upgradeObserver()))
        return fail(error);
    return true;
}

bool Database::connectServer(const QString &connection, Access access)
{
    close();
    m_lastError.clear();
    m_upgradeBackup.clear();
    m_needsUpgrade = false;
    m_access = access;
    m_onNetwork = false;
    m_server = true;

    ServerLogin login;
    QString error;
    if (!ServerLogin::parse(connection, &login, &error))
        return fail(error);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (!db.isValid())
            return fail(QStringLiteral("Este computador não tem o acesso ao PostgreSQL instalado (pacote "
                                       "libqt6sql6-psql)."));
        login.applyTo(db);
        if (!db.open())
            error = DatabaseError(db.lastError()).userMessage();
    }
    if (!error.isEmpty()) // fail() removes the connection: no handle of it may be left
        return fail(error);
    m_path = login.description();
    if (!startServerSession(QSqlDatabase::database(m_name, false), &error))
        return fail(error);
    return true;
}

bool Database::startServerSession(const QSqlDatabase &db, QString *error) const
{
    // A write that waits for another user's lock gives up after as long as
    // one on the file would; the card printer's session cannot write at all.
    QSqlQuery session(db);
    if (!session.exec(QStringLiteral("SET lock_timeout = %1").arg(BusyTimeoutMs))
        || (m_access == Access::ReadOnly
            && !session.exec(QStringLiteral("SET default_transaction_read_only = on")))) {
        *error = DatabaseError(session).userMessage();
        return false;
    }
    return true;
}

void Database::reconnectWhenLost() const
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    pg_conn *server = postgresHandle(db.driver()); // none when making it again failed before
    // A connection the server closed shows as lost only once what it sent
    // last (its farewell, then the end) has been read; a statement still
    // under way is read by its own query.
    if (server && PQtransactionStatus(server) != PQTRANS_ACTIVE)
        for (int reads = 0; reads < 4 && PQstatus(server) == CONNECTION_OK && hasInput(PQsocket(server));
             ++reads)
            PQconsumeInput(server);
    if (server && PQstatus(server) == CONNECTION_OK)
        return;
    const QString how = server ? QString::fromUtf8(PQerrorMessage(server)).trimmed() : db.lastError().text();
    if (m_openTransactions > 0)
        throw DatabaseError::connectionLost(
            QStringLiteral("the connection to the server was lost inside a transaction: %1").arg(how));
    m_serverCatalog.forget();
    db.close();
    QString error;
    if (!db.open())
        throw DatabaseError::connectionLost(
            QStringLiteral("the connection to the server was lost and cannot be made again: %1")
                .arg(db.lastError().text()));
    if (!startServerSession(db, &error)) {
        db.close();
        throw DatabaseError::connectionLost(QStringLiteral("the connection to the server was made again, "
                                                           "and its session could not start: %1")
                                                .arg(error));
    }
}

void Database::refuseServerWithTables()
{
    // Tables, views and the like of any schema but the server's own.
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral(
            "SELECT count(*) FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') "
            "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%'"))
        || !query.next())
        throw DatabaseError(query);
    if (query.value(0).toInt() > 0) {
        const QString message =
            QStringLiteral("O banco de dados \"%1\" do servidor já tem tabelas e não será "
                           "substituído: informe um banco de dados vazio.")
                .arg(m_path);
        throw DatabaseError(message, message);
    }
}

bool Database::checkServerFormat(int *version)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.exec(QStringLiteral("SELECT APPLICATION_ID, VERSION FROM DATABASE_FORMAT")) || !query.next()
        || query.value(0).toInt() != m_format.applicationId)
        return fail(QStringLiteral("O banco de dados \"%1\" do servidor não é um banco de dados do %2.")
                        .arg(m_path, m_format.owner));
    *version = query.value(1).toInt();
    if (*version > m_format.version)
        return fail(newerThanTheProgram(m_path, m_format, *version));
    return true;
}

bool Database::chooseJournal()
{
    QSqlQuery pragma(QSqlDatabase::database(m_name, false));
    if (m_access == Access::ReadOnly) {
        // A reader cannot change the journal: a file still in WAL on a share
        // waits for the owning program to switch it.
        if (!m_onNetwork)
            return true;
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode")) || !pragma.next())
            return fail(DatabaseError(pragma.lastError()).userMessage());
        if (pragma.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return true;
        return fail(
            QStringLiteral("O banco de dados \"%1\" está numa pasta compartilhada da rede e ainda não "
                           "foi preparado para ela: abra o %2 uma vez neste computador.")
                .arg(m_path, m_format.owner));
    }
    // WAL lets the card printer read while this program writes, on one
    // computer. The rollback journal is what a share can lock safely; the
    // switch away from WAL needs the file to itself.
    const QString wanted = m_onNetwork ? QStringLiteral("delete") : QStringLiteral("wal");
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=") + wanted) || !pragma.next())
        return fail(DatabaseError(pragma.lastError()).userMessage());
    if (pragma.value(0).toString().compare(wanted, Qt::CaseInsensitive) != 0)
        return fail(DatabaseError::translate(QStringLiteral("database is locked")));
    return true;
}

bool Database::checkVersion(int *version)
{
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next())
        return fail(notOurDatabase(m_path, m_format.owner));
    const int applicationId = query.value(0).toInt();
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return fail(notOurDatabase(m_path, m_format.owner));
    *version = query.value(0).toInt();
    query.finish();
    if (applicationId != m_format.applicationId || *version < 1)
        return fail(notOurDatabase(m_path, m_format.owner));
    if (*version > m_format.version)
        return fail(newerThanTheProgram(m_path, m_format, *version));
    if (*version < m_format.version && m_access == Access::ReadOnly) {
        m_needsUpgrade = true;
        return fail(olderThanTheProgram(m_path, m_format));
    }
    return true;
}

void Database::close()
{
    m_serverCatalog.forget();
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
    m_path.clear();
    m_handle = nullptr;
}

int Database::refuseCommitToAnotherFile(void *database)
{
    return static_cast<const Database *>(database)->stillTheFileAtPath() ? 0 : 1;
}

bool Database::stillTheFileAtPath() const
{
    // SQLite compares the inode of its own open file with the one at its
    // path (and sees a path that is gone); the device is compared here.
    int moved = 1;
    if (sqlite3_file_control(m_handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        moved = 0; // a file system that cannot tell: the device check decides
    struct stat now
    {
    };
    return moved == 0 && ::stat(m_nativePath.constData(), &now) == 0 && quint64(now.st_dev) == m_device
        && quint64(now.st_ino) == m_inode;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && (m_server || QSqlDatabase::database(m_name, false).isOpen());
}

QSqlDatabase Database::connection() const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    if (m_server)
        reconnectWhenLost();
    return QSqlDatabase::database(m_name, false);
}

bool Database::installTextRules(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return false;

    auto *collator = new QCollator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    collator->setNumericMode(false);
    // When registering fails SQLite does not call destroyCollator: free it here.
    if (sqlite3_create_collation_v2(handle, "PTBR", SQLITE_UTF16, collator, comparePortuguese,
                                    destroyCollator)
        != SQLITE_OK) {
        delete collator;
        return false;
    }
    return sqlite3_create_function_v2(handle, "FOLD", 1,
                                      SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      foldFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

namespace {

// Runs a whole script (many statements) in one transaction on a connection.
bool runScript(const QSqlDatabase &db, const QString &script, QString *error)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle) {
        *error = QStringLiteral("Não foi possível criar o banco de dados.");
        return false;
    }
    const QByteArray text = QStringLiteral("BEGIN;\n%1\n;COMMIT;").arg(script).toUtf8();
    char *message = nullptr;
    if (sqlite3_exec(handle, text.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(handle));
    sqlite3_free(message);
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

bool Database::createFile(const QString &path, const QString &script,
                          const std::function<void(Database &)> &fill, QString *error)
{
    const DatabaseFormat format = defaultFormat(); // before anything is written
    QString message;
    const auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo::exists(path))
        return failed(QStringLiteral("O arquivo \"%1\" já existe e não será substituído.").arg(path));

    // Built beside the target under a temporary name, so a failure halfway
    // leaves no database that looks usable.
    QTemporaryFile reserve(QFileInfo(path).absoluteDir().filePath(QStringLiteral("novo-XXXXXX.db")));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        return failed(QStringLiteral("Não foi possível criar \"%1\": %2").arg(path, reserve.errorString()));
    const QString temporary = reserve.fileName();
    reserve.close();

    const QString scriptConnection = QStringLiteral("novo-script-") + temporary;
    bool built = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), scriptConnection);
        db.setDatabaseName(temporary);
        built = db.open() && installTextRules(db) && runScript(db, script, &message);
        if (!db.isOpen())
            message = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(scriptConnection);

    if (built) {
        Database database(QStringLiteral("novo-") + temporary, format);
        if (!database.open(temporary)) {
            message = database.lastError();
            built = false;
        } else {
            try {
                fill(database);
            } catch (const DatabaseError &e) {
                message = e.message();
                built = false;
            }
        }
    }
    // QFile::rename never replaces an existing file.
    if (built && !QFile::rename(temporary, path)) {
        message = QStringLiteral(
                      "Não foi possível criar \"%1\": o arquivo já existe ou a pasta não aceita escrita.")
                      .arg(path);
        built = false;
    }
    if (!built) {
        removeDatabaseFiles(temporary);
        return failed(message);
    }
    return true;
}

bool Database::createOnServer(const QString &connection, const QString &script,
                              const std::function<void(Database &)> &fill, QString *error)
{
    static int created = 0; // a connection name of its own for each
    Database db(QStringLiteral("novo-servidor-%1").arg(++created), defaultFormat());
    const auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!db.connectServer(connection, Access::ReadWrite))
        return failed(db.lastError());
    // PostgreSQL's schema changes are transactional: a failure anywhere
    // leaves the database as empty as it was.
    try {
        Transaction tx(db);
        db.refuseServerWithTables();
        runServerScript(db.connection(), script);
        fill(db);
        int version = 0;
        if (!db.checkServerFormat(&version)) // closed the connection: the server rolls back
            return failed(db.lastError());
        if (version != db.m_format.version)
            return failed(QStringLiteral("O roteiro do banco de dados do servidor cria a versão %1, e este "
                                         "programa grava a versão %2.")
                              .arg(version)
                              .arg(db.m_format.version));
        tx.commit();
    } catch (const DatabaseError &e) {
        return failed(e.userMessage());
    }
    return true;
}

bool Database::copyFile(const QString &from, const QString &to, QString *error)
{
    if (QFileInfo::exists(to)) {
        if (error)
            *error = QStringLiteral("O arquivo \"%1\" já existe e não será substituído.").arg(to);
        return false;
    }
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(source, BusyTimeoutMs); // a writer's commit under way
        rc = sqlite3_open_v2(QFile::encodeName(to).constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(target);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
    }
    sqlite3_close_v2(source);
    sqlite3_close_v2(target);
    if (rc == SQLITE_OK)
        return true;
    removeDatabaseFiles(to);
    if (error) {
        const QString technical = QString::fromUtf8(sqlite3_errstr(rc));
        const QString known = DatabaseError::translate(technical);
        *error = QStringLiteral("Não foi possível copiar \"%1\": %2")
                     .arg(from, known.isEmpty() ? technical : known);
    }
    return false;
}
