/*
 * Keeps a settings file as a list of lines, each with its own line ending, and reads or edits it
 * by line index so untouched lines go back unchanged. blocksOf locates every header of a section
 * and findKey searches only the first such block, which is how reads and writes agree on the first
 * of repeated sections and keys. Each writer validates its input, then beginChange reloads the
 * file, the lines are edited, and endChange saves; inside beginUpdate/endUpdate the reload happens
 * once at the start and the save once at the end, counted by m_updateDepth. The encoding and line
 * ending found by load are reused by encoded and appendLine.
 */
#include "IniFile.h"

#include "Windows1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Stripped before decoding and put back by encoded for a file that came with it.
constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[name]" with optional blanks around; the name is what lies between the
// brackets, trimmed.
bool parseHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    // Text after the first "]" is ignored, so "[Net] ; note" names Net; "[]" gives an empty name,
    // which no writer accepts.
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool parseKeyValue(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    // Lines rejected above never count as keys even with "=" in them, so ";a=1" stays a comment
    // and "[x=1]" stays a header.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

void checkSectionName(const QString &section)
{
    const QString t = section.trimmed();
    // A "]" would end the header early and a line break would split it, so the file would not read
    // back as written.
    if (t.isEmpty() || hasLineBreak(t) || t.contains(u']'))
        throw IniError(
            QStringLiteral("Nome de seção inválido no arquivo de configurações: \"%1\"").arg(section));
}

void checkKeyName(const QString &key)
{
    const QString t = key.trimmed();
    // A key starting with ";" or "[" would read back as a comment or header, and an "=" would move
    // the split between key and value.
    if (t.isEmpty() || hasLineBreak(t) || t.contains(u'=') || t.startsWith(u';') || t.startsWith(u'['))
        throw IniError(QStringLiteral("Nome de chave inválido no arquivo de configurações: \"%1\"").arg(key));
}

void checkValue(const QString &key, const QString &value)
{
    if (hasLineBreak(value))
        throw IniError(QStringLiteral("O valor da chave \"%1\" não pode ter quebras de linha.").arg(key));
}

} // namespace

IniError::IniError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString IniError::message() const
{
    return QString::fromUtf8(what());
}

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    // A file that cannot be read reads as empty, like a missing one; the
    // first write reports the problem instead of overwriting the file.
    try {
        load();
    } catch (const IniError &) {
        m_lines.clear();
    }
}

void IniFile::load()
{
    m_lines.clear();
    m_encoding = Encoding::Utf8;
    m_eol = QStringLiteral("\n");

    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("Não foi possível ler o arquivo de configurações \"%1\": %2")
                           .arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();

    QString text;
    const bool bom = bytes.startsWith(kUtf8Bom);
    // The text counts as UTF-8 only if the whole byte array decodes without error; otherwise every
    // byte, a BOM included, is decoded again as Windows-1252, which maps every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    text = utf8.decode(bom ? bytes.mid(kUtf8Bom.size()) : bytes);
    if (utf8.hasError()) {
        text = Windows1252::decode(bytes);
        m_encoding = Encoding::Windows1252;
    } else {
        m_encoding = bom ? Encoding::Utf8Bom : Encoding::Utf8;
    }

    // Splits on "\n" only, keeping a "\r" just before it as the line's ending: "a=1\r\nb=2" gives
    // ("a=1", "\r\n") and ("b=2", ""), and a file ending in a newline gives no extra empty line.
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf(u'\n', start);
        if (nl < 0) {
            m_lines.append({text.mid(start), QString()});
            break;
        }
        const bool crlf = nl > start && text.at(nl - 1) == u'\r';
        const qsizetype end = crlf ? nl - 1 : nl;
        m_lines.append({text.mid(start, end - start), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        start = nl + 1;
    }
    // New lines take the ending of the first line, so a CRLF file stays CRLF; an empty file or a
    // single unterminated line keeps "\n".
    if (!m_lines.isEmpty() && !m_lines.first().eol.isEmpty())
        m_eol = m_lines.first().eol;
}

QByteArray IniFile::encoded()
{
    QString text;
    for (const Line &line : std::as_const(m_lines))
        text += line.text + line.eol;

    // When the text has a character outside the code page, m_encoding switches to UTF-8 and this
    // save is written as UTF-8 without a BOM.
    if (m_encoding == Encoding::Windows1252) {
        if (const auto bytes = Windows1252::encode(text))
            return *bytes;
        m_encoding = Encoding::Utf8;
    }
    const QByteArray utf8 = text.toUtf8();
    return m_encoding == Encoding::Utf8Bom ? kUtf8Bom.toByteArray() + utf8 : utf8;
}

void IniFile::save()
{
    const QByteArray bytes = encoded();
    // QSaveFile writes to a temporary and replaces the target only at commit; when the lambda
    // throws before that, the uncommitted temporary is discarded and the old file stays.
    QSaveFile file(m_path);
    const auto fail = [&] {
        throw IniError(QStringLiteral("Não foi possível gravar o arquivo de configurações \"%1\": %2")
                           .arg(m_path, file.errorString()));
    };
    // Unbuffered, so an error of the disk (full, over quota, too large)
    // shows in write() and cancels the commit; a buffered write that fails
    // only while the file is being closed would go unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail();
    // Set before any data is written, so the settings never sit in the new file with wider rights.
    if (m_ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
    if (file.write(bytes) != bytes.size())
        fail();
    if (!file.commit())
        fail();
}

void IniFile::beginChange()
{
    // Inside a batch the lines already hold its earlier edits, and reloading would drop them.
    if (m_updateDepth == 0)
        load();
}

void IniFile::endChange()
{
    // Outside a batch each change saves at once; inside one it only marks the batch for the single
    // save at endUpdate.
    if (m_updateDepth == 0)
        save();
    else
        m_dirty = true;
}

void IniFile::beginUpdate()
{
    if (m_updateDepth == 0) {
        load();
        m_dirty = false;
    }
    ++m_updateDepth;
}

void IniFile::endUpdate()
{
    // An unmatched endUpdate does nothing instead of driving the depth below zero.
    if (m_updateDepth == 0)
        return;
    // Only the outermost endUpdate saves, and only when a change was made.
    if (--m_updateDepth == 0 && m_dirty) {
        m_dirty = false;
        save();
    }
}

QList<IniFile::Block> IniFile::blocksOf(const QString &section) const
{
    const QString wanted = section.trimmed();
    QList<Block> blocks;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (!parseHeader(m_lines.at(i).text, &name))
            continue;
        // A header of any name closes the block still open, so a block runs from its header to the
        // next header.
        if (!blocks.isEmpty() && blocks.last().end < 0)
            blocks.last().end = i;
        if (sameName(name, wanted))
            blocks.append({i, -1});
    }
    // The last open block runs to the end: headers [A] at 0, [B] at 3 and [a] at 5 in a 7-line
    // file give A the blocks {0,3} and {5,7}.
    if (!blocks.isEmpty() && blocks.last().end < 0)
        blocks.last().end = m_lines.size();
    return blocks;
}

qsizetype IniFile::findKey(const Block &block, const QString &key) const
{
    const QString wanted = key.trimmed();
    for (qsizetype i = block.header + 1; i < block.end; ++i) {
        QString name;
        if (parseKeyValue(m_lines.at(i).text, &name, nullptr) && sameName(name, wanted))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QList<Block> blocks = blocksOf(section);
    if (blocks.isEmpty())
        return defaultValue;
    const qsizetype i = findKey(blocks.first(), key);
    if (i < 0)
        return defaultValue;
    QString name, value;
    parseKeyValue(m_lines.at(i).text, &name, &value);
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as the empty string, which fails toInt like "12abc", "0x10" or a number
    // beyond int range, so each gives the default.
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default goes through as 1 or 0, so a missing or non-numeric value returns it, and "2" or
    // "-1" read as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString &section) const
{
    return !blocksOf(section).isEmpty();
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const QList<Block> blocks = blocksOf(section);
    return !blocks.isEmpty() && findKey(blocks.first(), key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        QString name;
        // The first spelling met is kept; later headers differing only in case add nothing.
        if (parseHeader(line.text, &name) && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    for (const KeyValue &kv : sectionValues(section)) {
        if (!names.contains(kv.first, Qt::CaseInsensitive))
            names.append(kv.first);
    }
    return names;
}

QList<IniFile::KeyValue> IniFile::sectionValues(const QString &section) const
{
    QList<KeyValue> values;
    const QList<Block> blocks = blocksOf(section);
    if (blocks.isEmpty())
        return values;
    const Block &block = blocks.first();
    for (qsizetype i = block.header + 1; i < block.end; ++i) {
        QString key, value;
        if (parseKeyValue(m_lines.at(i).text, &key, &value))
            values.append({key, value});
    }
    return values;
}

void IniFile::appendLine(qsizetype at, const QString &text)
{
    // A last line saved without an ending gets one before a line goes after it; otherwise the two
    // would join into one line on disk.
    if (at > 0 && m_lines.at(at - 1).eol.isEmpty())
        m_lines[at - 1].eol = m_eol;
    m_lines.insert(at, {text, m_eol});
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    checkSectionName(section);
    checkKeyName(key);
    checkValue(key, value);
    beginChange();

    const QList<Block> blocks = blocksOf(section);
    // The value follows "=" directly, with no blank added.
    const QString newLine = key.trimmed() + u'=' + value;
    if (blocks.isEmpty()) {
        appendLine(m_lines.size(), u'[' + section.trimmed() + u']');
        appendLine(m_lines.size(), newLine);
    } else if (const qsizetype i = findKey(blocks.first(), key); i >= 0) {
        // Keep the key as the file spells it and any blank after "=".
        QString &text = m_lines[i].text;
        const qsizetype eq = text.indexOf(u'=');
        // "Port =  80" set to 81 becomes "Port =  81".
        qsizetype valueStart = eq + 1;
        while (valueStart < text.size() && text.at(valueStart).isSpace())
            ++valueStart;
        text = text.left(valueStart) + value;
    } else {
        // After the section's last key, so blank lines and comments that
        // introduce the next section stay with it.
        const Block &block = blocks.first();
        // Starts just below the header, so a section without keys gets the new key as its first
        // line.
        qsizetype at = block.header + 1;
        for (qsizetype j = block.header + 1; j < block.end; ++j) {
            QString name;
            if (parseKeyValue(m_lines.at(j).text, &name, nullptr))
                at = j + 1;
        }
        // With [A], x=1, a blank line, ";note" and [B], the new key goes between x=1 and the blank
        // line.
        appendLine(at, newLine);
    }
    endChange();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    beginChange();
    const QList<Block> blocks = blocksOf(section);
    // A missing section or key leaves the lines as they are and nothing is saved.
    const qsizetype i = blocks.isEmpty() ? -1 : findKey(blocks.first(), key);
    if (i < 0)
        return;
    m_lines.removeAt(i);
    endChange();
}

void IniFile::eraseSection(const QString &section)
{
    beginChange();
    const QList<Block> blocks = blocksOf(section);
    if (blocks.isEmpty())
        return;
    // Removing from the last block backwards keeps the earlier blocks' indices valid.
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it)
        m_lines.remove(it->header, it->end - it->header);
    endChange();
}
