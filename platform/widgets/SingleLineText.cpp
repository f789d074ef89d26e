/*
 * Replaces each control, line-separator or paragraph-separator character with a space, so the
 * length stays the same.
 */
#include "SingleLineText.h"

QString singleLineText(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}
