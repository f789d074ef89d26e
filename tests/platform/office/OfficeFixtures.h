/*
 * Each package is a list of named entries, and the entries are turned into a zip file, or read
 * back out of one, with every entry's compression method kept. The XML builders only join byte
 * strings, so any fragment passed in is inserted as it is and must already be escaped and
 * well-formed. wordPackage ties its parts together by fixed names: the section properties point at
 * rId1, and the document relationships map rId1 to header1.xml. The archive and file helpers
 * report problems through gtest assertions, while xmlProblem and run report theirs in the value
 * they return.
 */
#pragma once
// Builds small DOCX/ODT packages with libzip and reads packages back, so the
// tests see exactly what a word processor would find in the files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace officetest {

// One archive member, in the form writeZip takes and readZip returns. name is the path inside the
// archive, kept as UTF-8, and stored marks a member kept uncompressed (ZIP_CM_STORE) instead of
// deflated.
struct PackedEntry
{
    QString name;
    QByteArray data;
    bool stored = false;
};

// Writes the entries in list order to a new archive, replacing any file already at path. A gtest
// ASSERT here only returns from this helper, so a caller that must stop after a failure has to
// check HasFatalFailure itself.
inline void writeZip(const QString &path, const QList<PackedEntry> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "zip_open " << error;
    for (const PackedEntry &entry : entries) {
        // libzip does not copy this buffer and reads it only at zip_close, so each entry's data
        // must stay alive until then; the const reference to entries keeps it alive.
        zip_source_t *source =
            zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        // The method is set after the member is added, so each member is compressed according to
        // its own stored flag.
        zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 0);
    }
    // zip_close is where libzip compresses and writes the data, so a bad source only shows up
    // here.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Reads every member in index order. ZIP_CHECKCONS makes libzip refuse an archive whose directory
// and headers disagree. EXPECT is used instead of ASSERT because ASSERT only works in functions
// returning void; on failure an empty list comes back.
inline QList<PackedEntry> readZip(const QString &path)
{
    QList<PackedEntry> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << "cannot read " << path.toStdString() << ": " << error;
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The buffer is sized from the member's uncompressed size, and stored reflects the
        // member's compression method, so a test can check which members were left uncompressed.
        PackedEntry entry{QString::fromUtf8(stat.name), QByteArray(qsizetype(stat.size), '\0'),
                          stat.comp_method == ZIP_CM_STORE};
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // A short read is recorded against the member's name, and the rest of the buffer stays
        // zero bytes.
        EXPECT_EQ(zip_fread(file, entry.data.data(), stat.size), zip_int64_t(stat.size)) << stat.name;
        zip_fclose(file);
        entries.append(entry);
    }
    // The archive was opened read-only, so discarding closes it without writing anything back.
    zip_discard(archive);
    return entries;
}

// Returns the data of the first member with exactly this name. When no member matches, a non-fatal
// failure is recorded and an empty array comes back, so the test carries on.
inline QByteArray entryData(const QList<PackedEntry> &entries, const QString &name)
{
    for (const PackedEntry &entry : entries)
        if (entry.name == name)
            return entry.data;
    ADD_FAILURE() << "no entry " << name.toStdString();
    return {};
}

// Names come out in archive order, so a package's member list can be compared as a whole.
inline QStringList entryNames(const QList<PackedEntry> &entries)
{
    QStringList names;
    for (const PackedEntry &entry : entries)
        names << entry.name;
    return names;
}

// Empty when `xml` is well-formed, else the parser's complaint.
inline QString xmlProblem(const QByteArray &xml)
{
    // The reader only finds an error when it reaches it, so it reads to the end, which also
    // catches a document that is cut short.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

// The text a reader sees in a part: character data only, markup dropped.
inline QString characterData(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // QXmlStreamReader resolves entity references and reports CDATA sections as Characters, so
    // both count as text here.
    QString text;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::Characters)
            text += reader.text();
    return text;
}

inline QStringList filesIn(const QString &folder)
{
    // Only plain files are listed: hidden ones are included, subfolders are left out, and names
    // are sorted, so a comparison does not depend on directory order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    // When the file cannot be opened, the failure is recorded and the empty result of readAll is
    // returned.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open returns from this helper only, and the file is left unwritten.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Runs a program to its end; the exit code, or -1 when it did not run.
inline int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
               int timeoutMs = 120'000)
{
    QProcess process;
    // Standard error is merged into standard output, so output holds both in the order the program
    // wrote them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that does not start and one that outlasts timeoutMs are treated alike: the process
    // is killed and waited for, -1 is returned, and output is left untouched.
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    // A crash also gives -1; otherwise the program's own exit code comes back.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// --- Word (DOCX) -------------------------------------------------------------

inline const char *WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Wraps inner in a root element with the w prefix and also binds r for relationship ids. root goes
// in unescaped, so "hdr" gives <w:hdr ...>inner</w:hdr>.
inline QByteArray wordPart(const char *root, const QByteArray &inner)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:") + root
        + " xmlns:w=\"" + WordNs
        + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + inner
        + "</w:" + root + ">";
}

inline QByteArray wordDocument(const QByteArray &body)
{
    // The section properties after the body point the default header at rId1, which wordPackage's
    // document relationships map to header1.xml.
    return wordPart("document",
                    "<w:body>" + body
                        + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
                          "</w:sectPr></w:body>");
}

// A relationships part with one relationship, Id "rId1".
inline QByteArray relationship(const char *type, const char *target)
{
    // type is appended to the office-document relationship namespace, so "header" gives a Type
    // ending in relationships/header; target is relative to the part that owns these
    // relationships.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/")
        + type + "\" Target=\"" + target + "\"/></Relationships>";
}

// A DOCX package: the body paragraphs, a header paragraph and a picture that
// must come through untouched.
inline QList<PackedEntry> wordPackage(const QByteArray &body, const QByteArray &header)
{
    // Defaults give content types to the rels, xml and png extensions, so only the document and
    // the header need overrides.
    const QByteArray contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/header1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/></Types>";
    const QByteArray packageRels = relationship("officeDocument", "word/document.xml");
    const QByteArray documentRels = relationship("header", "header1.xml");
    // The picture is an 8-byte PNG signature followed by 3000 pattern bytes with values from 0 to
    // 250, 3008 bytes in all. It is compared byte for byte, not decoded.
    QByteArray picture("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 3000; ++i)
        picture.append(char((i * 7919) % 251));
    // The picture is the only member written stored; every other member is deflated.
    return {{QStringLiteral("[Content_Types].xml"), contentTypes},
            {QStringLiteral("_rels/.rels"), packageRels},
            {QStringLiteral("word/document.xml"), wordDocument(body)},
            {QStringLiteral("word/_rels/document.xml.rels"), documentRels},
            {QStringLiteral("word/header1.xml"), wordPart("hdr", header)},
            {QStringLiteral("word/media/image1.png"), picture, true}};
}

// --- OpenDocument (ODT) -----------------------------------------------------

inline const char *OdfNamespaces = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                                   " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                                   " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                                   " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
                                   " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
                                   " office:version=\"1.3\"";

// paragraphs goes unescaped straight into office:text.
inline QByteArray odfContent(const QByteArray &paragraphs)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") + OdfNamespaces
        + "><office:body><office:text>" + paragraphs
        + "</office:text></office:body></office:document-content>";
}

inline QList<PackedEntry> odfPackage(const QByteArray &paragraphs, const QByteArray &headerParagraph)
{
    // The manifest lists the package root with the text media type, plus content.xml and
    // styles.xml.
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.3\">"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    // The header paragraph sits in the Standard master page's header, so it is text that lives
    // outside content.xml.
    const QByteArray styles =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") + OdfNamespaces
        + "><office:master-styles><style:master-page style:name=\"Standard\"><style:header>" + headerParagraph
        + "</style:header></style:master-page></office:master-styles></office:document-styles>";
    // The mimetype member comes first and is stored, as the OpenDocument package format requires;
    // writeZip keeps list order, so it stays first.
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true},
            {QStringLiteral("META-INF/manifest.xml"), manifest},
            {QStringLiteral("content.xml"), odfContent(paragraphs)},
            {QStringLiteral("styles.xml"), styles}};
}

} // namespace officetest
