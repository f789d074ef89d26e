/*
 * Implements the settings scrambler declared in the header. KeyStream holds the 16-bit running
 * key. appendScrambled and readUnscrambled each use the key's high byte as the mask, then advance
 * the key with the scrambled byte rather than the plain one. Because of that, a decoder reading
 * the same pairs in the same order rebuilds the encoder's key at every step. Codifica and
 * Decodifica fix the start key, and readDados and writeDados apply them to section dados.
 */
#include "Codifica.h"

#include <IniFile.h>

namespace {

constexpr quint16 kMultiplier = 0x9E37;
constexpr quint16 kAddend = 0x3C55;
constexpr QChar kWideMark = u'%';

constexpr QLatin1StringView kDadosSection("dados");

class KeyStream
{
public:
    explicit KeyStream(quint16 key)
        : m_key(key)
    { }

    quint8 mask() const { return quint8(m_key >> 8); }
    // quint16 wraps the sum and the product modulo 65536.
    void advance(quint8 output) { m_key = quint16((m_key + output) * kMultiplier + kAddend); }

private:
    quint16 m_key;
};

void appendScrambled(QString &out, quint8 byte, KeyStream &key)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // For a first character 'A' under kCodificaStartKey, the mask is 0x6B, and 0x41 ^ 0x6B = 0x2A,
    // written as '2A'.
    const quint8 o = byte ^ key.mask();
    out += QChar(digits[o >> 4]);
    out += QChar(digits[o & 0x0F]);
    key.advance(o);
}

quint8 readUnscrambled(const QString &scrambled, qsizetype at, KeyStream &key)
{
    const QStringView pair = QStringView(scrambled).mid(at, 2);
    bool ok = false;
    const uint v = pair.toUInt(&ok, 16);
    // toUInt accepts a sign or blanks; only two real digits make a pair.
    if (!ok || !pair.at(0).isLetterOrNumber() || !pair.at(1).isLetterOrNumber())
        throw CodificaError(QStringLiteral("Valor codificado inválido: \"%1\" não é um número hexadecimal.")
                                .arg(pair.toString()));
    const quint8 o = quint8(v);
    const quint8 plain = o ^ key.mask();
    key.advance(o);
    return plain;
}

} // namespace

CodificaError::CodificaError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString CodificaError::message() const
{
    return QString::fromUtf8(what());
}

QString CodificaTexto(const QString &text, quint16 startKey)
{
    KeyStream key(startKey);
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t code = c.unicode();
        if (code <= 0xFF) {
            appendScrambled(out, quint8(code), key);
        } else {
            // '%' is never a hexadecimal digit, so the decoder can tell the wide mark from a pair.
            out += kWideMark;
            appendScrambled(out, quint8(code >> 8), key);
            appendScrambled(out, quint8(code), key);
        }
    }
    return out;
}

QString DecodificaTexto(const QString &scrambled, quint16 startKey)
{
    KeyStream key(startKey);
    QString out;
    qsizetype i = 0;
    while (i + 1 < scrambled.size()) {
        if (scrambled.at(i) == kWideMark) {
            // The mark needs four digits after it, at i+1 to i+4; a shorter tail is refused.
            if (i + 4 >= scrambled.size())
                throw CodificaError(QStringLiteral("Valor codificado inválido: \"%1\" está incompleto.")
                                        .arg(scrambled.mid(i)));
            const quint8 high = readUnscrambled(scrambled, i + 1, key);
            const quint8 low = readUnscrambled(scrambled, i + 3, key);
            out += QChar(char16_t(high << 8 | low));
            i += 5;
        } else {
            out += QChar(char16_t(readUnscrambled(scrambled, i, key)));
            i += 2;
        }
    }
    return out;
}

QString Codifica(const QString &text)
{
    return CodificaTexto(text, kCodificaStartKey);
}

QString Decodifica(const QString &scrambled)
{
    return DecodificaTexto(scrambled, kCodificaStartKey);
}

QString readDados(const IniFile &ini, const QString &name)
{
    // The key name is scrambled too, so the lookup matches the entry that writeDados stored.
    return Decodifica(ini.readString(kDadosSection, Codifica(name)));
}

void writeDados(IniFile &ini, const QString &name, const QString &value)
{
    // This is set before writing, so the file is owner-only when the value lands.
    ini.setOwnerOnly(true);
    ini.writeString(kDadosSection, Codifica(name), Codifica(value));
}
