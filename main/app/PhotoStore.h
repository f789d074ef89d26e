#pragma once

#include <QString>

#include <stdexcept>

class Database;
class QImage;

// A photo action that could not be done; userMessage() says why in words a
// secretary understands (the folder is not set, the picture cannot be read,
// the folder cannot be written).
class PhotoStoreError : public std::runtime_error
{
public:
    explicit PhotoStoreError(const QString &message);
    QString userMessage() const { return QString::fromUtf8(what()); }
};

// The folder of member and asset photos (setting wcaminho_fotos of section
// BaseDados). Rows keep a photo as a bare file name (column FOTO), and every
// window reads and writes those files only through this class:
//   - a name joins the folder with exactly one "/";
//   - a picture is copied in under a safe name (no folder parts, no "..", no
//     control characters) that no other file uses: a name already taken by a
//     different file becomes "NOME (2).jpg", so one member's photo never
//     replaces another's;
//   - the copy is written beside its final name, checked, and linked into
//     place only if that name is still free, so a failed or concurrent copy
//     never leaves half a picture under a name a row points to;
//   - a file is deleted only when no member and no asset names it any more
//     (members and assets share the folder).
class PhotoStore
{
public:
    static PhotoStore fromSettings();
    explicit PhotoStore(const QString &folder);

    bool isConfigured() const { return !m_folder.isEmpty(); }
    static QString notConfiguredText();
    QString folder() const { return m_folder; }

    // The file of a stored name; empty for an empty name or an unset folder.
    QString pathOf(const QString &name) const;

    // Copies the picture `sourceFile` into the folder and returns the bare
    // name to store in FOTO. `wantedName` gives the name (its folder parts
    // are dropped; without an extension the source's is used). A file that
    // already lies in the folder is not copied: its own name is returned; a
    // file with the same bytes already under the wanted name is reused.
    QString store(const QString &sourceFile, const QString &wantedName) const;

    // Writes `image` as a baseline JPEG of the given quality under a free
    // name made from `wantedName` (".jpg" added when it has no extension).
    QString storeImage(const QImage &image, const QString &wantedName, int quality = 90) const;

    // Deletes the stored file `name` when no row of TBL_MEMBROS or
    // TBL_BENS_PATRIMONIAIS names it; true when it was deleted.
    bool removeIfUnused(const QString &name, Database &database) const;

private:
    void requireConfigured() const;
    QString placeFreeName(const QByteArray &bytes, const QString &safeName) const;

    QString m_folder;
};

// A name as a file of the photo folder may carry it: the last path part of
// `wanted`, without control characters, "/" or "\\", never "." or ".." and
// never empty ("foto" then, extension kept).
QString safePhotoName(const QString &wanted);

// Pictures the photo buttons accept: .jpg, .jpeg or .png, in any case.
bool isPictureFileName(const QString &name);
