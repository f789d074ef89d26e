#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <ctime>

namespace office {

// The entries of a ZIP package (DOCX, ODT) held in memory, in their stored
// order, so a few can be changed and the whole written out again.
struct ZipEntry
{
    QString name;
    QByteArray data;
    bool stored = false; // written uncompressed (ODF requires it of "mimetype")
    std::time_t modified = 0;
};

class ZipPackage
{
public:
    // Reads and checks every entry (CRC included); throws OfficeError naming
    // `path` when the file is missing or damaged.
    static ZipPackage read(const QString &path);

    // The package as ZIP bytes, entries in their order.
    QByteArray toBytes() const;

    QList<ZipEntry> &entries() { return m_entries; }
    const QList<ZipEntry> &entries() const { return m_entries; }
    const ZipEntry *find(const QString &name) const;

private:
    QList<ZipEntry> m_entries;
};

} // namespace office
