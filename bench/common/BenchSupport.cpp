/*
 * Helpers shared by the benchmarks: they set up a church database in a temporary home, time work
 * as the median of several runs, read resident memory, step a statement bare through SQLite or
 * libpq as a baseline, and make an outside PDF with enscript and ps2pdf. installChurch sets the
 * home, creates the database file from the schema and the caller's rows, then writes its path into
 * the settings, so it runs before anything opens the database. stepBare chooses the server path or
 * SQLite by the connection. OutsidePdfTime holds an outside PDF's time beside a start-up figure
 * taken from a one-line run.
 */
#include "BenchSupport.h"

#include <AppPaths.h>
#include <Database.h>
#include <IniFile.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <ServerLogin.h>
#include <SqlParameters.h>
#include <SqliteHandle.h>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

void preferOffscreen()
{
    // A platform the caller already chose is left alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void createChurchDatabase(const QString &path, const std::function<void(Database &)> &fill)
{
    QFile schema(QStringLiteral(VESMAR_RESOURCES_DIR "/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("schema.sql not found");
    QString error;
    // An empty fill leaves the tables as the schema makes them.
    const auto addRows = [&fill](Database &db) {
        if (fill)
            fill(db);
    };
    if (!Database::createFile(path, QString::fromUtf8(schema.readAll()), addRows, &error))
        qFatal("%s", qPrintable(error));
}

void useChurchDatabase(const QString &path)
{
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"), path);
}

QString installChurch(const QString &home, const std::function<void(Database &)> &fill)
{
    AppPaths::setHome(home);
    QString path = home + QStringLiteral("/igreja.db");
    createChurchDatabase(path, fill);
    useChurchDatabase(path);
    return path;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The upper middle when the count is even: sorted {1, 2, 3, 4} gives 3; with three runs it is
    // the second fastest.
    return values[values.size() / 2];
}

double medianMs(const std::function<void()> &work, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(elapsedMs(timer));
    }
    return median(std::move(times));
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

namespace {

// "?" marks outside quoted text become libpq's $1, $2...
QByteArray numbered(const QString &positionalSql)
{
    QString sql;
    QChar quote;
    int next = 1;
    for (const QChar c : positionalSql) {
        // Inside quotes only the same quote closes, so a ? there stays literal: "SELECT '?', ?"
        // becomes "SELECT '?', $1".
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            sql += u'$' + QString::number(next++);
            continue;
        }
        sql += c;
    }
    return sql.toUtf8();
}

// stepBare() on a server: the statement with its values as text through
// libpq's PQexecParams, every column of every row read.
int stepBareOnServer(Database &db, const QString &sql, const Parameters &parameters,
                     const std::function<void(const QStringList &columns)> &row)
{
    const NamedStatement statement = NamedStatement::parse(sql);
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    // Reserved so push_back never moves the buffers whose constData pointers are kept in values.
    texts.reserve(statement.parameterNames.size());
    for (const QString &name : statement.parameterNames) {
        const auto given = std::find_if(parameters.cbegin(), parameters.cend(),
                                        [&](const auto &parameter) { return parameter.first == name; });
        // A name with no given value, or a null value, is sent as a null pointer, which libpq
        // takes as SQL NULL.
        const QVariant value = given == parameters.cend() ? QVariant() : toSqlValue(given->second);
        texts.push_back(value.isNull() ? QByteArray() : value.toString().toUtf8());
        values.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    PGconn *server = postgresHandle(db.connection());
    if (!server)
        qFatal("no PostgreSQL connection");
    // PQclear frees the result whichever way the function returns.
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
        PQexecParams(server, numbered(statement.positionalSql).constData(), int(values.size()), nullptr,
                     values.data(), nullptr, nullptr, 0),
        PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        qFatal("%s", PQresultErrorMessage(result.get()));
    const int rows = PQntuples(result.get());
    QStringList columns;
    for (int r = 0; r < rows; ++r) {
        columns.clear();
        // Every value is read as text; libpq gives an empty string for a NULL.
        for (int c = 0; c < PQnfields(result.get()); ++c)
            columns.append(QString::fromUtf8(PQgetvalue(result.get(), r, c)));
        if (row)
            row(columns);
    }
    return rows;
}

} // namespace

int stepBare(Database &db, const QString &sql, const Parameters &parameters,
             const std::function<void(const QStringList &columns)> &row)
{
    if (db.isServer())
        return stepBareOnServer(db, sql, parameters, row);
    sqlite3 *handle = sqliteHandle(db.connection());
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (!handle
        || sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        qFatal("%s", handle ? sqlite3_errmsg(handle) : "no SQLite connection");
    for (const auto &[name, value] : parameters) {
        // Parameter names are looked up with a leading colon, as in :ID; a name the statement
        // lacks gives index 0.
        const int at = sqlite3_bind_parameter_index(statement, (':' + name).toUtf8().constData());
        if (at == 0)
            continue; // a value the statement does not use
        // Int, LongLong and Bool bind as integers and anything else as text; SQLITE_TRANSIENT
        // makes SQLite copy the temporary UTF-8 buffer before it is freed.
        if (!value.isValid() || value.isNull())
            sqlite3_bind_null(statement, at);
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                 || value.typeId() == QMetaType::Bool)
            sqlite3_bind_int64(statement, at, value.toLongLong());
        else
            sqlite3_bind_text(statement, at, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    int rows = 0;
    const int columns = sqlite3_column_count(statement);
    QStringList values;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        // Without a callback each column is still fetched as text, so the timing includes the same
        // conversion work.
        if (!row) {
            for (int c = 0; c < columns; ++c)
                (void)sqlite3_column_text(statement, c);
            continue;
        }
        values.clear();
        for (int c = 0; c < columns; ++c)
            values.append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
        row(values);
    }
    // Any code but SQLITE_DONE after the loop means stepping failed.
    if (step != SQLITE_DONE)
        qFatal("%s", sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    return rows;
}

Parameters parameters(const QHash<QString, QVariant> &values)
{
    Parameters list;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        list.append({it.key(), it.value()});
    return list;
}

int outsidePdf(const QStringList &lines, const QString &pdf, int pages, bool landscape)
{
    pages = std::max(pages, 1);
    // Lines are spread evenly over the pages, rounded up: 1000 lines on 3 pages gives 334 a page.
    const int perPage = std::max(1, int((lines.size() + pages - 1) / pages));
    // enscript's A4 holds about 794 points of lines upright and 570 across,
    // a line taking the type's size and 1.4 points more.
    const double height = landscape ? 570 : 794;
    // Upright with 100 lines a page: 794 / 100 = 7.94, less 1.4 is 6.54, floored to tenths is 6.5.
    // With 50 lines it would be 14.4, capped at 8.
    const double size = std::min(8.0, std::floor((height / perPage - 1.4) * 10) / 10);
    QProcess pipeline;
    // The PDF's path reaches sh as $1 rather than inside the command text, so spaces in it stay
    // intact. iconv's //TRANSLIT gives letters beyond Latin-1 near forms before enscript reads
    // them.
    pipeline.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("iconv -f UTF-8 -t LATIN1//TRANSLIT | enscript -B -c -M A4 -X latin1 "
                                   "-f Courier%1 -L %2 %3 -o - | ps2pdf - \"$1\"")
                        .arg(size)
                        .arg(perPage)
                        .arg(landscape ? QStringLiteral("-r") : QString()),
                    QStringLiteral("sh"), pdf});
    if (!pipeline.waitForStarted())
        qFatal("sh did not start");
    pipeline.write(lines.join(u'\n').toUtf8());
    pipeline.closeWriteChannel();
    const bool finished = pipeline.waitForFinished(-1);
    const QString said = QString::fromLocal8Bit(pipeline.readAllStandardError());
    if (!finished || pipeline.exitCode() != 0 || !QFile::exists(pdf))
        qFatal("enscript | ps2pdf failed: %s", qPrintable(said));
    // enscript tells what it made: "[ 97 pages * 1 copy ] left in -".
    const QRegularExpressionMatch made = QRegularExpression(QStringLiteral("\\[ (\\d+) page")).match(said);
    // 0 when enscript's message holds no page count.
    return made.hasMatch() ? made.captured(1).toInt() : 0;
}

void OutsidePdfTime::measureStartUp(const QString &pdf, bool landscape, int runs)
{
    // One line of "-" on one page leaves little but the tools' fixed cost to time.
    startUpMs = medianMs([&] { outsidePdf({QStringLiteral("-")}, pdf, 1, landscape); }, runs);
}

QString OutsidePdfTime::describe(int ourPages) const
{
    return QStringLiteral("%1 ms, %2 pages (ours %3), %4 ms of it start-up")
        .arg(ms, 0, 'f', 1)
        .arg(pages)
        .arg(ourPages)
        .arg(startUpMs, 0, 'f', 1);
}

QString OutsidePdfTime::compare(double ourMs) const
{
    // With ms 300, startUpMs 100 and ours 400: 1.33x the whole and 2.00x the time past start-up.
    // When ms is no more than startUpMs, the second ratio is not formed.
    const QString past = ms > startUpMs
        ? QStringLiteral("%1x its time past start-up").arg(ourMs / (ms - startUpMs), 0, 'f', 2)
        : QStringLiteral("its time past start-up too small to compare");
    return QStringLiteral("%1x enscript | ps2pdf, %2").arg(ourMs / ms, 0, 'f', 2).arg(past);
}

} // namespace bench
