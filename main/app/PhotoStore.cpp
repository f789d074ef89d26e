/*
 * Copies member and asset photos into the photo folder named in the settings file and gives each
 * one a free file name of its own, which is what the FOTO columns store relative to that folder.
 * It also deletes a photo once no row still names it. store() reads a picture file, and
 * storeImage() encodes a QImage as JPEG. Both first call requireConfigured(), clean the wanted
 * name with safePhotoName() and then go through placeFreeName(). placeFreeName() writes a
 * temporary file in the folder and renames it to the first variant name that is unused. Every
 * failure is thrown as a PhotoStoreError carrying the text to show the user.
 */
#include "PhotoStore.h"

#include "AppPaths.h"
#include "Database.h"
#include "Dataset.h"
#include "IniFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The message is kept as UTF-8, so what() returns it in that encoding.
PhotoStoreError::PhotoStoreError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

namespace {

// More variants than any folder will hold; past them the folder is
// unusable and the user is told so instead of looping for ever.
constexpr int kMaxVariants = 10000;
constexpr int kMaxNameLength = 100;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Moves `from` to `to` only while `to` does not exist. Removable disks
// formatted as FAT have no hard links and older kernels no RENAME_NOREPLACE,
// so both are tried; each fails with EEXIST when the name was taken meanwhile.
int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the move fail with EEXIST rather than overwrite. EINVAL means the
    // file system does not support the flag and ENOSYS means the kernel lacks the call, and only
    // those two fall through to the hard-link attempt.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // link() also fails with EEXIST when the target exists. Once it succeeds, the source name is
    // dropped so that only the target remains.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

bool sameBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Comparing the sizes first means a file of a different length is never read.
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

// The wanted name keeps its own extension, otherwise it takes the source's: "joao" with source
// "/tmp/x.png" gives "joao.png".
QString withExtensionOf(const QString &name, const QString &source)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    const QString suffix = QFileInfo(source).suffix();
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

// Inserts the number before the extension: ("foto.jpg", 3) gives "foto (3).jpg" and ("foto", 2)
// gives "foto (2)". Because the test is dot > 0, a leading dot is not taken as an extension.
QString variant(const QString &name, int number)
{
    if (number == 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(extension);
}

} // namespace

QString safePhotoName(const QString &wanted)
{
    // Only the part after the last slash or backslash is kept. When there is neither, cut is -1
    // and the whole text is used.
    const int cut = std::max(wanted.lastIndexOf(QLatin1Char('/')), wanted.lastIndexOf(QLatin1Char('\\')));
    QString name;
    for (const QChar c : QStringView(wanted).mid(cut + 1)) {
        if (c.category() != QChar::Other_Control)
            name += c;
    }
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("foto");
    // A leading dot would hide the file from the user's file manager.
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("foto"));
    // FOTO holds 254 characters and file systems 255 bytes: long names are
    // cut before their extension.
    if (name.size() > kMaxNameLength) {
        // For a 120-character name ending in ".jpeg", this keeps the first 95 characters and adds
        // ".jpeg", giving 100 characters.
        const QString extension = QFileInfo(name).suffix().left(8);
        name = extension.isEmpty()
            ? name.left(kMaxNameLength).trimmed()
            : name.left(kMaxNameLength - extension.size() - 1).trimmed() + QLatin1Char('.') + extension;
    }
    return name;
}

bool isPictureFileName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
        || suffix == QLatin1String("png");
}

PhotoStore PhotoStore::fromSettings()
{
    const IniFile ini(AppPaths::settingsFile());
    return PhotoStore(ini.readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos")));
}

PhotoStore::PhotoStore(const QString &folder)
    : m_folder(folder.trimmed())
{
    // Trailing slashes are dropped but a lone "/" is kept, which is why pathOf() does not add a
    // second slash for it.
    while (m_folder.size() > 1 && m_folder.endsWith(QLatin1Char('/')))
        m_folder.chop(1);
}

QString PhotoStore::notConfiguredText()
{
    return QStringLiteral("A pasta das fotos não foi definida. Informe-a na janela Dados da Igreja.");
}

QString PhotoStore::pathOf(const QString &name) const
{
    if (name.isEmpty() || !isConfigured())
        return {};
    return m_folder == QLatin1String("/") ? m_folder + name : m_folder + QLatin1Char('/') + name;
}

void PhotoStore::requireConfigured() const
{
    if (!isConfigured())
        throw PhotoStoreError(notConfiguredText());
    if (!QFileInfo(m_folder).isDir())
        throw PhotoStoreError(QStringLiteral("A pasta das fotos \"%1\" não existe.").arg(m_folder));
}

QString PhotoStore::store(const QString &sourceFile, const QString &wantedName) const
{
    requireConfigured();
    const QFileInfo source(sourceFile);
    // A file that already sits in the photo folder is not copied again: its own name is returned.
    if (source.isFile() && source.canonicalPath() == QFileInfo(m_folder).canonicalFilePath())
        return source.fileName();

    QFile file(sourceFile);
    if (!file.open(QIODevice::ReadOnly))
        throw PhotoStoreError(
            QStringLiteral("Não foi possível ler a foto \"%1\": %2").arg(sourceFile, file.errorString()));
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The check runs on the same bytes that will be written. canRead() only tests that some image
    // format recognises them.
    if (file.error() != QFileDevice::NoError || !QImageReader(&buffer).canRead())
        throw PhotoStoreError(
            QStringLiteral("O arquivo \"%1\" não é uma imagem que o programa consiga ler.").arg(sourceFile));
    return placeFreeName(bytes, safePhotoName(withExtensionOf(wantedName, sourceFile)));
}

QString PhotoStore::storeImage(const QImage &image, const QString &wantedName, int quality) const
{
    requireConfigured();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (image.isNull() || !writer.write(image))
        throw PhotoStoreError(
            QStringLiteral("Não foi possível converter a imagem em JPEG: %1").arg(writer.errorString()));
    QString name = safePhotoName(wantedName);
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    return placeFreeName(bytes, name);
}

QString PhotoStore::placeFreeName(const QByteArray &bytes, const QString &safeName) const
{
    for (int number = 1; number <= kMaxVariants; ++number) {
        QString name = variant(safeName, number);
        const QString target = pathOf(name);
        // QFileInfo::exists() is false for a dangling symlink, so isSymLink() catches that case
        // too. A taken name holding identical bytes is reused, so storing the same photo twice
        // yields one file.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            if (sameBytes(target, bytes))
                return name;
            continue;
        }

        // The temporary file is created in the target folder so the rename stays on one file
        // system. Its leading dot keeps it out of sight.
        QTemporaryFile copy(m_folder + QStringLiteral("/.foto-XXXXXX"));
        if (!copy.open())
            throw PhotoStoreError(QStringLiteral("Não foi possível gravar na pasta das fotos \"%1\": %2")
                                      .arg(m_folder, copy.errorString()));
        // The data is synced to disk before the rename, and the size on disk is checked again, so
        // a short write never gets a photo's name.
        const bool written = copy.write(bytes) == bytes.size() && copy.flush() && ::fsync(copy.handle()) == 0;
        if (!written || QFileInfo(copy.fileName()).size() != bytes.size())
            throw PhotoStoreError(
                QStringLiteral("Não foi possível gravar a foto \"%1\" na pasta das fotos: %2")
                    .arg(name, copy.errorString()));
        copy.close();
        const int error = renameNoReplace(copy.fileName(), target);
        if (error == 0) {
            // The temporary file has been moved under its new name, so auto-removal is switched
            // off for it. On every other path it is deleted when copy goes out of scope.
            copy.setAutoRemove(false);
            return name;
        }
        if (error != EEXIST)
            throw PhotoStoreError(
                QStringLiteral("Não foi possível gravar a foto \"%1\" na pasta das fotos: %2")
                    .arg(name, systemError(error)));
        // Taken meanwhile by another copy: try the next free name.
    }
    throw PhotoStoreError(
        QStringLiteral("Não há nome livre para a foto \"%1\" na pasta das fotos.").arg(safeName));
}

bool PhotoStore::removeIfUnused(const QString &name, Database &database) const
{
    // Only a bare file name is accepted: anything with a path separator, control characters or
    // spaces at the ends differs from its safePhotoName() form and is refused.
    if (name.isEmpty() || !isConfigured() || safePhotoName(name) != name)
        return false;
    for (const char *table : {"TBL_MEMBROS", "TBL_BENS_PATRIMONIAIS"}) {
        Dataset uses(&database);
        // The table names come from the fixed list above; the name is bound.
        uses.setSql(
            QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE FOTO = :FOTO").arg(QLatin1String(table)));
        uses.setParam(QStringLiteral("FOTO"), name);
        uses.open();
        // A single use in either table keeps the file.
        if (uses.asInteger(QStringLiteral("N")) > 0)
            return false;
    }
    // This is false when the file could not be removed, for example because it was already gone.
    return QFile::remove(pathOf(name));
}
