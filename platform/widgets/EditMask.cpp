/*
 * Translates a designer mask, "pattern;keep-literals;blank", into a QLineEdit input mask plus one
 * literal-or-slot flag per shown position. The input mask's own escapes and case markers do not
 * shift those flags. storedValue walks the displayed text against the flags to drop blanks and,
 * when asked, literals. Example: "00000\-999;1;_" becomes "99999-000;_", with five slot flags, one
 * literal and three slots.
 */
#include "EditMask.h"

namespace {

// Characters Qt reads as mask characters; as literals they need a backslash.
bool isQtMaskCharacter(QChar c)
{
    return QStringView(u"AaNnXx90DdHhBb#><!\\[]{};").contains(c);
}

QChar qtSlotFor(QChar designer)
{
    switch (designer.unicode()) {
    case '0':
        return QLatin1Char('9');
    case '9':
        return QLatin1Char('0');
    case '#':
        return QLatin1Char('#');
    case 'L':
        return QLatin1Char('A');
    case 'l':
        return QLatin1Char('a');
    case 'A':
        return QLatin1Char('N');
    case 'a':
        return QLatin1Char('n');
    case 'C':
        return QLatin1Char('X');
    case 'c':
        return QLatin1Char('x');
    default:
        return QChar();
    }
}

// Splits at the semicolons that are not escaped by a backslash.
QStringList splitFields(QStringView mask)
{
    // Starts with one empty field, so a mask without semicolons yields a single field and "a;;b"
    // yields three. Escaped pairs keep their backslash for the pattern loop to read.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('\\') && i + 1 < mask.size()) {
            fields.back() += mask[i];
            fields.back() += mask[++i];
        } else if (mask[i] == QLatin1Char(';')) {
            fields.append(QString());
        } else {
            fields.back() += mask[i];
        }
    }
    return fields;
}

} // namespace

EditMask EditMask::fromDesigner(QStringView designerMask)
{
    EditMask mask;
    const QStringList fields = splitFields(designerMask);
    const QString &pattern = fields.value(0);
    // An empty pattern leaves the mask empty, and storedValue then returns the text unchanged.
    if (pattern.isEmpty())
        return mask;
    if (fields.size() > 1 && !fields[1].isEmpty())
        mask.m_keepLiterals = fields[1] != QLatin1String("0");
    if (fields.size() > 2 && !fields[2].isEmpty())
        mask.m_blank = fields[2].at(0);

    auto addLiteral = [&mask](QChar c) {
        if (isQtMaskCharacter(c))
            mask.m_inputMask += QLatin1Char('\\');
        mask.m_inputMask += c;
        mask.m_literalAt.append(true);
    };

    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            addLiteral(pattern[++i]);
        } else if (c == QLatin1Char('<') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('>')) {
            mask.m_inputMask += QLatin1Char('!');
            ++i;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            mask.m_inputMask += c;
        } else if (c == QLatin1Char('!')) {
            continue;
        } else if (c == QLatin1Char('_')) {
            addLiteral(QLatin1Char(' '));
        } else if (const QChar slot = qtSlotFor(c); !slot.isNull()) {
            mask.m_inputMask += slot;
            mask.m_literalAt.append(false);
        } else {
            addLiteral(c);
        }
    }
    // Qt reads the character after ';' as its blank, so the editor shows the same blank
    // storedValue removes.
    mask.m_inputMask += QLatin1Char(';');
    mask.m_inputMask += mask.m_blank;
    return mask;
}

QString EditMask::storedValue(const QString &displayText) const
{
    if (isEmpty())
        return displayText;
    QString value;
    bool typedSomething = false;
    for (qsizetype i = 0; i < displayText.size(); ++i) {
        // Positions past the flag list count as input slots.
        const bool literal = i < m_literalAt.size() && m_literalAt[i];
        const QChar c = displayText[i];
        if (literal) {
            if (m_keepLiterals)
                value += c;
        } else if (c != m_blank) {
            value += c;
            typedSomething = true;
        }
    }
    // With keep-literals, "123__-___" gives "123-". "_____-___" holds no typed character and gives
    // an empty value.
    return typedSomething ? value : QString();
}
