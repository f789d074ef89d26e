/*
 * Fills a DOCX or ODT letter template. It reads the whole ZIP package into memory, decides the
 * format from the package's entries, passes each XML part that holds text through
 * fillPlaceholders, and writes the rebuilt package atomically. A part that fails to parse is
 * reported again with the template's file name and the part's name.
 */
#include "TemplateMerge.h"

#include "AtomicFile.h"
#include "OfficeError.h"
#include "PlaceholderFill.h"
#include "ZipPackage.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace office {

namespace {

// The parts of each format that hold text a letter shows: the body and, for
// DOCX, headers, footers and notes (ODT keeps those in styles.xml).
bool holdsLetterText(TextMarkup markup, const QString &entryName)
{
    if (markup == TextMarkup::OpenDocument)
        return entryName == u"content.xml" || entryName == u"styles.xml";
    // The pattern is static, so it is compiled only once. It matches header.xml, header1.xml and
    // footnotes.xml, but not media or comment parts.
    static const QRegularExpression wordParts(
        QStringLiteral("^word/(document|header\\d*|footer\\d*|footnotes|endnotes)\\.xml$"));
    return wordParts.match(entryName).hasMatch();
}

TextMarkup markupOf(const ZipPackage &package, const QString &templatePath)
{
    // When a mimetype entry is present it decides the format on its own: an OpenDocument package
    // of another kind is refused even if it also contains word/document.xml.
    if (const ZipEntry *mimetype = package.find(QStringLiteral("mimetype"))) {
        if (mimetype->data.startsWith("application/vnd.oasis.opendocument.text"))
            return TextMarkup::OpenDocument;
    } else if (package.find(QStringLiteral("word/document.xml"))) {
        return TextMarkup::WordprocessingML;
    }
    throw OfficeError(QStringLiteral("O modelo %1 não é um documento de texto DOCX ou ODT.")
                          .arg(QFileInfo(templatePath).fileName()));
}

} // namespace

void fillTemplate(const QString &templatePath, const QString &outputPath, const FieldValues &values)
{
    ZipPackage package = ZipPackage::read(templatePath);
    const TextMarkup markup = markupOf(package, templatePath);

    for (ZipEntry &entry : package.entries()) {
        if (!holdsLetterText(markup, entry.name))
            continue;
        try {
            entry.data = fillPlaceholders(entry.data, markup, values);
        } catch (const OfficeError &error) {
            throw OfficeError(QStringLiteral("O modelo %1 está danificado (%2): %3")
                                  .arg(QFileInfo(templatePath).fileName(), entry.name, error.message()));
        }
    }

    if (markup == TextMarkup::OpenDocument) {
        // ODF readers identify the file by a stored "mimetype" as its first entry.
        auto &entries = package.entries();
        const auto mimetype = std::find_if(entries.begin(), entries.end(),
                                           [](const ZipEntry &e) { return e.name == u"mimetype"; });
        // markupOf returns OpenDocument only after finding a mimetype entry, so the iterator is
        // valid here. The entry is copied before erase() because erasing invalidates the iterator.
        ZipEntry first = *mimetype;
        first.stored = true;
        entries.erase(mimetype);
        entries.prepend(first);
    }

    writeFileAtomically(outputPath, package.toBytes());
}

} // namespace office
