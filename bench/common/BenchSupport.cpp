#include "BenchSupport.h"

#include <AppPaths.h>
#include <Database.h>
#include <IniFile.h>

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace bench {

void preferOffscreen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void createChurchDatabase(const QString &path, const std::function<void(Database &)> &fill)
{
    QFile schema(QStringLiteral(VESMAR_RESOURCES_DIR "/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("schema.sql not found");
    QString error;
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
    const QString path = home + QStringLiteral("/igreja.db");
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

} // namespace bench
