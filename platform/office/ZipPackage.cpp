/*
 * Wraps libzip to load every entry of a ZIP package into memory and to rebuild a package from
 * those entries as bytes. read() opens the file with consistency checks, then readEntry() reads
 * each entry's name, compression method, time and full data, and treats a short read or a CRC
 * mismatch as damage. toBytes() builds a new archive inside a growing memory source, adds the
 * directories and files in list order with their compression and times, closes it, and reads the
 * finished bytes back out of that source.
 */
#include "ZipPackage.h"

#include "OfficeError.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace office {

namespace {

struct ArchiveCloser
{
    // zip_discard frees an archive without writing anything. That suits the read-only archive, and
    // also the in-memory one when building fails before zip_close.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

QString damaged(const QString &path, const char *detail)
{
    return QStringLiteral("O arquivo %1 está danificado ou não é um documento (%2).")
        .arg(QFileInfo(path).fileName(), QString::fromUtf8(detail));
}

ZipEntry readEntry(zip_t *archive, zip_uint64_t index, const QString &path)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw OfficeError(damaged(path, zip_strerror(archive)));

    ZipEntry entry;
    entry.name = QString::fromUtf8(zip_get_name(archive, index, ZIP_FL_ENC_GUESS));
    // An entry whose compression method is unknown counts as compressed, so toBytes() deflates it.
    entry.stored = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE;
    // Zero means that no time is known; toBytes() then does not set a time and leaves the
    // library's own.
    entry.modified = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0;
    // A name ending in '/' is a directory: no data is read for it, and toBytes() recreates it with
    // zip_dir_add.
    if (entry.name.endsWith(QLatin1Char('/')))
        return entry;

    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw OfficeError(damaged(path, zip_strerror(archive)));
    entry.data.resize(qsizetype(stat.size));
    // A short or failed read is a damaged file. libzip compares the CRC only
    // once a read reaches the end, hence the extra read that must return 0.
    const zip_int64_t got = zip_fread(file, entry.data.data(), stat.size);
    char beyond;
    // For a 3-byte entry, got must be 3 and the extra read must return 0; a CRC mismatch makes
    // that extra read return -1 instead.
    const bool complete = got >= 0 && zip_uint64_t(got) == stat.size && zip_fread(file, &beyond, 1) == 0;
    // The error text is copied before zip_fclose, which frees the file and the error that belongs
    // to it.
    const QString detail = complete ? QString() : QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    if (!complete)
        throw OfficeError(damaged(path, detail.toUtf8().constData()));
    return entry;
}

} // namespace

ZipPackage ZipPackage::read(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw OfficeError(QStringLiteral("O arquivo %1 não foi encontrado.").arg(path));

    int error = 0;
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        const QString detail = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        throw OfficeError(damaged(path, detail.toUtf8().constData()));
    }

    ZipPackage package;
    // A negative count leaves the loop with nothing to do, which gives an empty package.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        package.m_entries.append(readEntry(archive.get(), zip_uint64_t(i), path));
    return package;
}

const ZipEntry *ZipPackage::find(const QString &name) const
{
    for (const ZipEntry &entry : m_entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

QByteArray ZipPackage::toBytes() const
{
    const auto fail = [](zip_error_t *error) {
        const QString detail = QString::fromUtf8(zip_error_strerror(error));
        throw OfficeError(QStringLiteral("Não foi possível montar o documento: %1").arg(detail));
    };

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        fail(&error);
    // The buffer outlives the archive: its bytes are read after zip_close().
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> bufferOwner(buffer, zip_source_free);
    Archive archive(zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
    if (!archive)
        fail(&error);
    // The extra reference lets zip_close free the archive's sources without freeing this buffer;
    // bufferOwner releases it once the bytes have been read.
    zip_source_keep(buffer);

    for (const ZipEntry &entry : m_entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index;
        if (entry.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(archive.get(), name.constData(), ZIP_FL_ENC_GUESS);
        } else {
            zip_source_t *data =
                zip_source_buffer(archive.get(), entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
            if (!data)
                fail(zip_get_error(archive.get()));
            index = zip_file_add(archive.get(), name.constData(), data, ZIP_FL_ENC_GUESS);
            // A source the archive did not take is still owned here, so it is freed; the index
            // check below then reports the error.
            if (index < 0)
                zip_source_free(data);
            else if (zip_set_file_compression(archive.get(), zip_uint64_t(index),
                                              entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0)
                     != 0)
                fail(zip_get_error(archive.get()));
        }
        if (index < 0)
            fail(zip_get_error(archive.get()));
        if (entry.modified != 0)
            zip_file_set_mtime(archive.get(), zip_uint64_t(index), entry.modified, 0);
    }

    if (zip_close(archive.get()) != 0)
        fail(zip_get_error(archive.get()));
    (void)archive.release(); // zip_close freed it

    zip_stat_t stat;
    zip_stat_init(&stat);
    // The stat gives the size of the finished archive, and the source must be opened before it can
    // be read back from the start.
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0)
        fail(zip_source_error(buffer));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    if (got < 0 || zip_uint64_t(got) != stat.size)
        fail(zip_source_error(buffer));
    return bytes;
}

} // namespace office
