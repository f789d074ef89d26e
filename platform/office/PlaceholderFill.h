#pragma once
#include "TemplateMerge.h"

#include <QByteArray>

namespace office {

// The two document vocabularies a letter template may be written in.
enum class TextMarkup {
    WordprocessingML, // DOCX: text in <w:t> inside <w:p>
    OpenDocument, // ODT: text in <text:p>/<text:h> and their spans
};

// Replaces the placeholders in one XML part of a document (see fillTemplate()
// for the rules) and returns the new part. Only the text of the changed
// pieces is rewritten: every other byte of the part is kept as it was.
// `replacements`, when given, receives how many placeholders were replaced.
// Throws OfficeError when the part is not well-formed UTF-8 XML.
QByteArray fillPlaceholders(const QByteArray &xml, TextMarkup markup, const FieldValues &values,
                            int *replacements = nullptr);

} // namespace office
