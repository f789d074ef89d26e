#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace office {

// Placeholder text as typed in the template, and the value that replaces it.
using FieldValues = QList<QPair<QString, QString>>;

// Fills a letter template (DOCX or ODT, told apart by its contents) and
// stores the result at outputPath.
//
// Every occurrence of each placeholder in the body, headers and footers is
// replaced, also where the word processor split it over several runs of
// differently formatted text. The document is scanned once, so a value that
// happens to contain another placeholder's text is kept as typed. Where two
// placeholders start at the same place the longer one wins. Values are plain
// text: XML-escaped, tabs and line breaks become the document's own tab and
// line-break marks, runs of spaces are kept; characters XML cannot hold are
// dropped. Every other entry of the package is copied unchanged.
//
// The new file is written beside outputPath and renamed over it only when
// complete, so a failure (missing or damaged template, full disk) leaves the
// previous file as it was. Throws OfficeError with a Portuguese message.
void fillTemplate(const QString &templatePath, const QString &outputPath, const FieldValues &values);

} // namespace office
