#include "AtomicFile.h"

#include "OfficeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace office {

namespace {

OfficeError writeFailure(const QString &path, const QString &detail)
{
    return OfficeError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, detail));
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes "<name>.XXXXXX" beside the target, syncs it and
    // renames it on commit(); it removes that file when not committed.
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw writeFailure(path, file.errorString());
}

void produceFileAtomically(const QString &path, const std::function<void(const QString &)> &write)
{
    const QFileInfo target(path);
    // Created with mode 0666 so the user's umask applies, as to any file the
    // program writes (QTemporaryFile would leave it private to the owner).
    QString temporaryPath;
    for (int attempt = 0; temporaryPath.isEmpty(); ++attempt) {
        const QString candidate = target.absoluteFilePath()
            + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            temporaryPath = candidate;
        } else if (errno != EEXIST || attempt > 100) {
            throw writeFailure(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    const QByteArray from = QFile::encodeName(temporaryPath);
    auto removeTemporary = qScopeGuard([&] { ::unlink(from.constData()); });

    write(temporaryPath);

    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const int syncError = (fd < 0 || ::fsync(fd) != 0) ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (syncError != 0)
        throw writeFailure(path, QString::fromLocal8Bit(std::strerror(syncError)));
    if (std::rename(from.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw writeFailure(path, QString::fromLocal8Bit(std::strerror(errno)));
    removeTemporary.dismiss();
}

} // namespace office
