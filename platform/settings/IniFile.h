#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A write to a settings file that could not be done; the file on disk is
// left as it was. what() holds the text to show the user (UTF-8).
class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString &message);
    QString message() const;
};

// An INI settings file with the rules of the Windows profile functions the
// programs were written against:
//  - section and key names compare without regard to case;
//  - a value is the raw text after the first "=" (surrounding blanks
//    dropped), never split on commas nor unquoted;
//  - a missing file, section or key reads as the default;
//  - the first of repeated sections or keys is the one read and written;
//  - lines starting with ";" are comments, lines without "=" are ignored.
//
// Every change is written to disk at once (or at endUpdate(), for a batch):
// the file is read again, the one line is replaced (or the key or section
// appended) and everything else stays byte for byte, comments, order and
// CRLF line ends included. The file is replaced atomically, so a failed
// write raises IniError and leaves the old file whole.
//
// Files are read as UTF-8, or as Windows-1252 when the bytes are not valid
// UTF-8 (files written by Windows tools), and written back in the encoding
// they came in. A Windows-1252 file that is given a character that code page
// cannot hold is written as UTF-8 rather than losing the character.
//
// Reads see the file as it was when the object was made or last wrote:
// make one object per operation, as the programs do.
class IniFile
{
public:
    using KeyValue = QPair<QString, QString>;

    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, optionally signed; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer where anything other than 0 is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Section names in file order, each once, spelt as in the file.
    QStringList sections() const;
    // Key names of the section in file order, each once.
    QStringList keys(const QString &section) const;
    // Every key line of the section in file order, repeated keys included.
    QList<KeyValue> sectionValues(const QString &section) const;

    // The writers raise IniError when the file cannot be written, and also
    // when a name or value would change the file's structure (a line break,
    // a key with "=" or starting with ";" or "[", a section with "]").
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    // Removes every section of that name with all its lines.
    void eraseSection(const QString &section);

    // Collects the changes until endUpdate(), which writes them in one save.
    // The file is read again at beginUpdate(). If endUpdate() is never
    // reached (an error on the way), nothing is written.
    void beginUpdate();
    void endUpdate();

    // Saves the file readable and writable by its owner only, for files that
    // hold passwords. Kept for the life of the object; a file that already
    // has these rights keeps them on every later write.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

private:
    enum class Encoding { Utf8, Utf8Bom, Windows1252 };

    struct Line
    {
        QString text;
        QString eol; // "\r\n", "\n", or empty for a last line without one
    };

    struct Block // a section: its header line and the lines up to the next header
    {
        qsizetype header = -1;
        qsizetype end = -1;
    };

    void load();
    void save();
    void beginChange();
    void endChange();
    QList<Block> blocksOf(const QString &section) const;
    qsizetype findKey(const Block &block, const QString &key) const;
    void appendLine(qsizetype at, const QString &text);
    QByteArray encoded();

    QString m_path;
    QList<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    QString m_eol = QStringLiteral("\n");
    int m_updateDepth = 0;
    bool m_dirty = false; // changes made during beginUpdate()/endUpdate()
    bool m_ownerOnly = false;
};
