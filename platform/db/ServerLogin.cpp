/*
 * Splits a PostgreSQL connection string into the host, port, database and user that QPSQL takes on
 * their own, plus a semicolon-joined list of the remaining options, and finds the libpq connection
 * beneath a Qt connection. parse hands the text to libpq's own parser, so the URI form and the
 * key=value form are read alike. description and applyTo only read the fields that parse filled.
 * Both postgresHandle overloads end in the driver version, which unwraps the driver's handle only
 * when its type name is a libpq connection pointer.
 */
#include "ServerLogin.h"

#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <memory>

#include <libpq-fe.h>

namespace {

// libpq's quoting of a value in a key=value string.
QString quoted(QString value)
{
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again: a'b\c becomes 'a\'b\\c'.
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'\'', QLatin1String("\\'"));
    return u'\'' + value + u'\'';
}

} // namespace

bool ServerLogin::parse(const QString &connection, ServerLogin *login, QString *error)
{
    if (connection.trimmed().isEmpty()) {
        *error = QStringLiteral("A conexão com o servidor do banco de dados não foi informada.");
        return false;
    }
    char *message = nullptr;
    // PQconninfoFree runs on every return below, including the refusals inside the loop.
    const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption *)> options(
        PQconninfoParse(connection.toUtf8().constData(), &message), PQconninfoFree);
    // On a null result libpq may leave its own error text in `message`; it is copied into the
    // error before it is freed.
    if (!options) {
        *error = QStringLiteral("A conexão com o servidor do banco de dados \"%1\" não está escrita como o "
                                "PostgreSQL espera: %2")
                     .arg(connection, QString::fromUtf8(message ? message : "").trimmed());
        PQfreemem(message);
        return false;
    }
    // Built locally and copied into *login only at the end, so a refused string leaves *login as
    // it was.
    ServerLogin result;
    QStringList extra;
    // The array has an entry per keyword libpq knows and ends at a null keyword; keywords the
    // string left unset have a null val and are skipped, so their defaults stay.
    for (const PQconninfoOption *option = options.get(); option->keyword; ++option) {
        if (!option->val)
            continue;
        const QLatin1String key(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        if (key == QLatin1String("password")) {
            *error =
                QStringLiteral("A conexão com o servidor do banco de dados não pode conter a senha: guarde-a "
                               "no arquivo .pgpass do usuário (ou no arquivo indicado por PGPASSFILE) e "
                               "tire-a da conexão.");
            return false;
        }
        if (key == QLatin1String("host")) {
            result.host = value;
        } else if (key == QLatin1String("port")) {
            bool number = false;
            // A port list such as "5432,5433" does not convert, so port stays -1 and the whole
            // list goes into the options for libpq to read.
            result.port = value.toInt(&number);
            if (!number) { // several ports for several hosts: libpq reads them
                result.port = -1;
                extra << QStringLiteral("port=") + quoted(value);
            }
        } else if (key == QLatin1String("dbname")) {
            result.database = value;
        } else if (key == QLatin1String("user")) {
            result.user = value;
        } else if (value.contains(u';')) {
            *error = QStringLiteral("O valor de \"%1\" na conexão com o servidor do banco de dados não pode "
                                    "conter ponto e vírgula.")
                         .arg(key);
            return false;
        } else {
            // Options are later joined with ';', which is why a value containing one is refused
            // just above.
            extra << key + u'=' + quoted(value);
        }
    }
    // For example sslmode=verify-full and connect_timeout=10 give
    // "sslmode='verify-full';connect_timeout='10'".
    result.options = extra.join(u';');
    *login = result;
    return true;
}

QString ServerLogin::description() const
{
    // With no host, no database and user vesmar this gives "vesmar em localhost"; with neither
    // name it is only the server.
    const QString server = host.isEmpty() ? QStringLiteral("localhost") : host;
    const QString name = database.isEmpty() ? user : database;
    return name.isEmpty() ? server : QStringLiteral("%1 em %2").arg(name, server);
}

void ServerLogin::applyTo(QSqlDatabase &db) const
{
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setConnectOptions(options);
}

pg_conn *postgresHandle(const QSqlDatabase &db)
{
    return db.isOpen() ? postgresHandle(db.driver()) : nullptr;
}

pg_conn *postgresHandle(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    // Qt names the type by libpq's struct, not its typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    // constData points at the stored pointer, so dereferencing it yields the PGconn pointer
    // itself.
    return *static_cast<PGconn *const *>(handle.constData());
}
