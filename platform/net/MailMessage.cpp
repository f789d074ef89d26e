/*
 * Builds the wire form of a plain-text mail. Header text goes through unchanged when it is short
 * printable ASCII, and otherwise becomes UTF-8 base64 encoded words folded onto continuation
 * lines. Display names stay bare, get quoted, or get encoded, and render writes its headers in a
 * fixed order followed by a CRLF-normalized UTF-8 body in base64 lines of 76 characters.
 * MailAddress::isValid admits only a narrow ASCII address, so it can go into SMTP commands and
 * headers unchanged.
 */
#include "MailMessage.h"

#include <QUuid>

#include <algorithm>
#include <cctype>

namespace {

// Longer ASCII text becomes encoded words, which can be folded, rather than one long header line.
constexpr qsizetype MaxPlainHeaderText = 76;
// 39 bytes make 52 base64 characters: with "=?UTF-8?B?" and "?=" a word
// is 64 characters, within the 75 RFC 2047 allows, and a header line that
// starts with "Subject: " stays within the 78 RFC 5322 recommends.
constexpr qsizetype MaxBytesPerWord = 39;
constexpr qsizetype MaxLine = 78;
// Room left on the first line of an address header for its name ("From: ").
constexpr qsizetype AddressHeaderName = 6;

// Tab counts as a control here: only 0x20 to 0x7e pass.
bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Line breaks and other controls have no place in a header's text; they
// would end the header (or start a forged one).
QString withoutControls(const QString &text)
{
    // C0 controls and DEL become spaces; every other character is kept.
    QString result = text;
    for (QChar &c : result)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return result;
}

bool isAtext(char c)
{
    // The cast keeps a negative char from reaching std::isalnum.
    return std::isalnum(static_cast<unsigned char>(c)) || QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(c);
}

// Example: a"b becomes "a\"b".
QByteArray quotedString(const QByteArray &text)
{
    QByteArray result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + '"';
}

// Each 76-character slice gets its own CRLF; empty data gives an empty result.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray result;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        result += encoded.mid(at, 76) + "\r\n";
    return result;
}

QByteArray withCrlf(const QString &text)
{
    // The order matters: CRLF first becomes LF so it is not doubled, then lone CR becomes LF, then
    // every LF becomes CRLF; "a\r\nb\rc\n" ends as "a\r\nb\r\nc\r\n".
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    unified.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return unified.toUtf8();
}

} // namespace

bool MailAddress::isValid() const
{
    if (address.size() > 254 || address.count(QLatin1Char('@')) != 1)
        return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Neither the local part nor the domain may be empty.
    if (at == 0 || at == address.size() - 1)
        return false;
    for (const QChar c : address) {
        const char ascii = c.toLatin1();
        // Characters above 0x7e are refused before toLatin1 is consulted; the rest must be atext,
        // '.' or '@'.
        if (c.unicode() > 0x7e || !(isAtext(ascii) || ascii == '.' || ascii == '@'))
            return false;
    }
    return true;
}

namespace MailFormat {

QByteArray encodedWords(const QString &text)
{
    const QString clean = withoutControls(text);
    // Text that holds "=?" is encoded, since a reader could take it for the start of an encoded
    // word.
    if (isPrintableAscii(clean) && clean.size() <= MaxPlainHeaderText && !clean.contains(QLatin1String("=?")))
        return clean.toLatin1();

    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        // A surrogate pair is one character: never split it between words.
        const qsizetype length = clean[i].isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray bytes = clean.mid(i, length).toUtf8();
        i += length - 1;
        // A character never straddles two words. Example: thirteen 3-byte characters fill 39 bytes
        // exactly, and the fourteenth starts the next word.
        if (chunk.size() + bytes.size() > MaxBytesPerWord) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        words.append(chunk);
    QByteArray result;
    for (const QByteArray &word : words) {
        // Words are joined by CRLF and a space, so each later word sits on a folded continuation
        // line.
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return result;
}

QByteArray mailbox(const MailAddress &mailbox)
{
    QByteArray address = mailbox.address.toLatin1();
    // A name that is empty after cleaning gives the bare address, without angle brackets.
    const QString name = withoutControls(mailbox.name).trimmed();
    if (name.isEmpty())
        return address;
    QByteArray phrase;
    if (isPrintableAscii(name) && name.size() <= MaxPlainHeaderText && !name.contains(QLatin1String("=?"))) {
        const QByteArray ascii = name.toLatin1();
        // Example: Ana Souza stays bare; "Souza, Ana" is quoted, because ',' is not atext.
        const bool plain =
            std::all_of(ascii.begin(), ascii.end(), [](char c) { return isAtext(c) || c == ' '; });
        phrase = plain ? ascii : quotedString(ascii);
    } else {
        phrase = encodedWords(name);
    }
    // A long name puts the address on a line of its own (a header fold).
    const qsizetype lastLine = phrase.size() - phrase.lastIndexOf('\n') - 1;
    // 3 counts " <" and ">". Example: a 60-character name and a 20-character address give 6 + 60 +
    // 20 + 3 = 89 > 78, so the address moves to a fold.
    const bool fold = AddressHeaderName + lastLine + address.size() + 3 > MaxLine;
    return phrase + (fold ? "\r\n <" : " <") + address + '>';
}

QByteArray render(const MailMessage &message, const MailAddress &to, const QDateTime &date)
{
    // A fresh UUID on each call gives every recipient's copy its own Message-ID, under the
    // sender's domain.
    const QString domain = message.from.address.section(QLatin1Char('@'), 1);
    const QByteArray messageId =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toLatin1();
    QByteArray text;
    text += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    text += "From: " + mailbox(message.from) + "\r\n";
    text += "To: " + mailbox(to) + "\r\n";
    text += "Subject: " + encodedWords(message.subject) + "\r\n";
    text += "Message-ID: <" + messageId + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "\r\n";
    // Base64 keeps every body line short and ASCII whatever the text holds.
    text += base64Lines(withCrlf(message.body));
    return text;
}

} // namespace MailFormat
