#include "ServerSchemaUpgrade.h"

#include "DatabaseError.h"
#include "ServerScript.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// How long an opening waits for another computer's upgrade.
constexpr int UpgradeWaitMs = 5 * 60 * 1000;

// A sentence to go inside another one.
QString clause(QString sentence)
{
    if (sentence.endsWith(u'.'))
        sentence.chop(1);
    return sentence;
}

// The work inside the transaction; false with `why` set when anything
// fails (the caller rolls back).
class Steps
{
public:
    Steps(const QSqlDatabase &db, const DatabaseFormat &format)
        : m_db(db)
        , m_query(db)
        , m_format(format)
    { }

    bool run(QString *why)
    {
        // Waiting for another upgrade is not waiting for a user's write:
        // the session's lock timeout comes back once the lock is held.
        QString sessionTimeout;
        if (!exec(QStringLiteral("SELECT current_setting('lock_timeout')"), why))
            return false;
        m_query.next();
        sessionTimeout = m_query.value(0).toString();
        if (!exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(UpgradeWaitMs), why)
            || !exec(QStringLiteral("LOCK TABLE DATABASE_FORMAT IN EXCLUSIVE MODE"), why))
            return false;
        {
            // A statement of its own, given up at once: the server forgets a
            // prepared statement only while the transaction is sound.
            QSqlQuery restore(m_db);
            restore.prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"));
            restore.addBindValue(sessionTimeout);
            if (!restore.exec()) {
                *why = DatabaseError(restore).userMessage();
                return false;
            }
        }

        // What another computer did while this one waited counts.
        if (!exec(QStringLiteral("SELECT VERSION FROM DATABASE_FORMAT"), why))
            return false;
        const int current = m_query.next() ? m_query.value(0).toInt() : 0;
        if (current == m_format.version)
            return true;
        if (current > m_format.version) {
            *why = QStringLiteral("outro programa já o atualizou para a versão %1, mais nova que a deste "
                                  "programa")
                       .arg(current);
            return false;
        }
        const std::vector<SchemaStep> steps = m_format.serverStepsAfter(current);
        if (steps.empty()) {
            *why = QStringLiteral("este programa não sabe atualizar a versão %1 no servidor").arg(current);
            return false;
        }
        for (const SchemaStep &step : steps)
            try {
                runServerScript(m_db, step.sql);
            } catch (const DatabaseError &e) {
                *why = QStringLiteral("passo %1: %2").arg(step.version).arg(clause(e.userMessage()));
                return false;
            }
        return exec(QStringLiteral("UPDATE DATABASE_FORMAT SET VERSION = %1").arg(m_format.version), why);
    }

private:
    bool exec(const QString &sql, QString *why) { return m_query.exec(sql) || failed(why); }
    bool failed(QString *why) const
    {
        *why = DatabaseError(m_query).userMessage();
        return false;
    }

    QSqlDatabase m_db;
    QSqlQuery m_query;
    const DatabaseFormat &m_format;
};

} // namespace

bool upgradeServerSchema(const QSqlDatabase &db, const QString &description, int fromVersion,
                         const DatabaseFormat &format, QString *error, const UpgradeObserver &observer)
{
    const auto failed = [&](const QString &why) {
        *error = QStringLiteral("Não foi possível atualizar o banco de dados \"%1\" da versão %2 para a "
                                "versão %3: %4.")
                     .arg(description)
                     .arg(fromVersion)
                     .arg(format.version)
                     .arg(clause(why));
        return false;
    };
    UpgradeProgress progress{UpgradeProgress::Stage::Upgrading, description, fromVersion, format.version};
    if (observer)
        observer(progress);
    // Whatever way this ends, the observer hears that it is over.
    struct Ending
    {
        const UpgradeObserver &observer;
        UpgradeProgress &progress;
        ~Ending()
        {
            progress.stage = UpgradeProgress::Stage::Finished;
            if (observer)
                observer(progress);
        }
    } ending{observer, progress};

    QSqlDatabase connection = db;
    if (!connection.transaction())
        return failed(DatabaseError(connection.lastError()).userMessage());
    QString why;
    if (!Steps(db, format).run(&why)) {
        connection.rollback();
        return failed(clause(why) + QStringLiteral("; nada foi alterado"));
    }
    if (!connection.commit()) {
        why = DatabaseError(connection.lastError()).userMessage();
        connection.rollback();
        return failed(why);
    }
    return true;
}
