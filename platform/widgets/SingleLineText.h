#pragma once

#include <QString>

// What a one-line text field stores of what was typed or pasted into it:
// every control character (a TAB, a line break, the others below 32) and
// the line and paragraph separators become a space, as the field shows
// them. Anything pasted from a spreadsheet or a mail stays one plain line
// in the church database.
QString singleLineText(QString text);
