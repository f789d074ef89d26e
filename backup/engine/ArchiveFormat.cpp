/*
 * Converts the archive's header, table entries, file count and block headers to and from fixed
 * little-endian byte layouts, field by field through the byte helpers below. It also converts
 * table names between UTF-8 and their stored 8-bit form. Each Pack fills a zero-initialised array,
 * so padding and unused string bytes come out as zero. Each Unpack reads fixed offsets and clamps
 * string lengths to their field. Names go in through ArchiveNameFromUtf8, which picks Windows-1252
 * or UTF-8 so that ArchiveNameToUtf8 reads them back unchanged; the header comment follows the
 * same rule, with a cut to its capacity.
 */
#include "ArchiveFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

// Writes v least significant byte first whatever the host's byte order; e.g. 0x11223344 becomes 44
// 33 22 11.
void PutU32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

std::uint32_t GetU32(const std::uint8_t *p)
{
    // Each byte is widened to uint32 before its shift, so the shift by 24 acts on an unsigned
    // 32-bit value rather than a promoted int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

void PutDouble(std::uint8_t *p, double v)
{
    // The IEEE bits go out as two little-endian words, low word first, and GetDouble reassembles
    // them the same way, so the value round-trips bit for bit.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    PutU32(p, std::uint32_t(bits));
    PutU32(p + 4, std::uint32_t(bits >> 32));
}

double GetDouble(const std::uint8_t *p)
{
    return std::bit_cast<double>(std::uint64_t(GetU32(p)) | std::uint64_t(GetU32(p + 4)) << 32);
}

// A length byte followed by a fixed capacity; unused bytes are zero.
void PutShortString(std::uint8_t *p, const std::string &text, std::size_t capacity)
{
    // A longer text is cut to capacity bytes with no regard to character boundaries; the length
    // byte holds n because both capacities passed in this file are at most 255. The field takes
    // capacity + 1 bytes.
    const std::size_t n = std::min(text.size(), capacity);
    p[0] = std::uint8_t(n);
    std::copy_n(text.data(), n, p + 1);
    // Zero-fills the rest of the field; e.g. "ab" with capacity 128 writes 2, 'a', 'b' and 126
    // zeros.
    std::memset(p + 1 + n, 0, capacity - n);
}

// A damaged length byte cannot reach past the field.
std::string GetShortString(const std::uint8_t *p, std::size_t capacity)
{
    // e.g. a length byte of 200 in the 128-byte path field reads just 128 bytes.
    const std::size_t n = std::min<std::size_t>(p[0], capacity);
    return std::string(reinterpret_cast<const char *>(p + 1), n);
}

} // namespace

// Layout: magic at 0..3, the three flags as 0/1 bytes at 4..6, then the comment's length byte and
// 255 bytes at 7..262, filling all 263 bytes.
std::array<std::uint8_t, ArchiveHeaderSize> TArchiveHeader::Pack() const
{
    std::array<std::uint8_t, ArchiveHeaderSize> out{};
    PutU32(out.data(), Magic);
    out[4] = Compressed ? 1 : 0;
    out[5] = Encrypted ? 1 : 0;
    out[6] = Spanned ? 1 : 0;
    PutShortString(out.data() + 7, Comment, ArchiveCommentCapacity);
    return out;
}

TArchiveHeader TArchiveHeader::Unpack(const std::uint8_t *bytes)
{
    TArchiveHeader h;
    h.Magic = GetU32(bytes);
    // Any non-zero flag byte counts as set.
    h.Compressed = bytes[4] != 0;
    h.Encrypted = bytes[5] != 0;
    h.Spanned = bytes[6] != 0;
    h.Comment = GetShortString(bytes + 7, ArchiveCommentCapacity);
    return h;
}

// Layout: the path's length byte and 128 bytes at 0..128, then size, CRC and attributes at 129,
// 133 and 137. The date's 8 bytes sit at 141..148, and byte 149, the Skip mark, is always written
// as 0.
std::array<std::uint8_t, ArchiveEntrySize> TArchiveEntry::Pack() const
{
    std::array<std::uint8_t, ArchiveEntrySize> out{};
    PutShortString(out.data(), Path, ArchivePathCapacity);
    PutU32(out.data() + 129, Size);
    PutU32(out.data() + 133, Crc);
    PutU32(out.data() + 137, Attributes);
    PutDouble(out.data() + 141, Date);
    out[149] = 0;
    return out;
}

TArchiveEntry TArchiveEntry::Unpack(const std::uint8_t *bytes)
{
    TArchiveEntry e;
    e.Path = GetShortString(bytes, ArchivePathCapacity);
    e.Size = GetU32(bytes + 129);
    e.Crc = GetU32(bytes + 133);
    e.Attributes = GetU32(bytes + 137);
    e.Date = GetDouble(bytes + 141);
    // Skip is never taken from the medium, so every loaded entry starts at 0.
    e.Skip = 0;
    return e;
}

std::array<std::uint8_t, FileCountSize> PackFileCount(std::int32_t count)
{
    std::array<std::uint8_t, FileCountSize> out{};
    // A negative count passes through the unsigned cast and comes back as the same negative value
    // from UnpackFileCount.
    PutU32(out.data(), std::uint32_t(count));
    return out;
}

std::int32_t UnpackFileCount(const std::uint8_t *bytes)
{
    return std::int32_t(GetU32(bytes));
}

bool TBlockHeader::IsPlausible() const
{
    // The lengths come straight from the medium and are checked before any BlockDataSize buffer is
    // filled. A negative value from a damaged header fails here instead of becoming a huge size_t.
    if (RawLength < 0 || RawLength > BlockDataSize || StoredLength < 0 || StoredLength > BlockDataSize)
        return false;
    // A data block stands for at least one byte, and stored bytes that are not
    // a zlib stream are the file bytes themselves.
    if (StoredLength > 0 && (RawLength == 0 || (!Compressed && StoredLength != RawLength)))
        return false;
    return true;
}

std::int32_t TBlockHeader::DataLength(bool encrypted) const
{
    // Encrypted data is padded to the cipher's 8-byte blocks; e.g. a stored length of 13 takes 16
    // bytes after the header, of which 13 are significant.
    return encrypted ? RoundUpToCipherBlock(StoredLength) : StoredLength;
}

void TBlockHeader::PackTo(std::uint8_t *bytes) const
{
    // Layout: raw length at 0..3, stored length at 4..7, compressed flag at 8, byte 9 always zero.
    PutU32(bytes, std::uint32_t(RawLength));
    PutU32(bytes + 4, std::uint32_t(StoredLength));
    bytes[8] = Compressed ? 1 : 0;
    bytes[9] = 0;
}

TBlockHeader TBlockHeader::Unpack(const std::uint8_t *bytes)
{
    TBlockHeader h;
    h.RawLength = std::int32_t(GetU32(bytes));
    h.StoredLength = std::int32_t(GetU32(bytes + 4));
    h.Compressed = bytes[8] != 0;
    return h;
}

namespace {

// The code points of text, or nothing when it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(const std::string &text)
{
    std::u32string codes;
    codes.reserve(text.size());
    std::size_t i = 0;
    // Lead bytes 0x80..0xC1 (continuation bytes and overlong two-byte leads) and those above 0xF4
    // are rejected. For the rest, the lead's payload bits are kept and each continuation byte adds
    // six more.
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            codes += char32_t(c);
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // e.g. E2 82 AC: 0x2 from the lead, then 0x02 and 0x2C, gives code 0x20AC.
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)))
            || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return std::nullopt;
        codes += char32_t(code);
        i += length;
    }
    return codes;
}

bool IsAscii(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsValidUtf8(const std::string &text)
{
    // The ASCII scan spares building the code-point string in the common case.
    return IsAscii(text) || DecodeUtf8(text).has_value();
}

void AppendUtf8(std::string &out, std::uint32_t code)
{
    // Handles codes below 0x10000 only, which covers every value passed here: a byte, or an entry
    // of Windows1252High.
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Windows-1252 bytes 0x80..0x9F; the five it leaves undefined keep their value.
constexpr std::uint16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a character, or nothing when it has no place there.
std::optional<char> Windows1252Byte(char32_t code)
{
    // ASCII and 0xA0..0xFF have the same code point and byte in Windows-1252, so only 0x80..0x9F
    // needs the table; e.g. U+0081 is found at index 1 and gives byte 0x81.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return char(code);
    for (std::size_t i = 0; i < std::size(Windows1252High); ++i) {
        if (Windows1252High[i] == code)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

std::string ArchiveNameToUtf8(const std::string &stored)
{
    // Valid UTF-8 wins even for an archive from Windows, so a code-page name whose bytes happen to
    // form UTF-8 reads as that UTF-8.
    if (IsValidUtf8(stored))
        return stored;
    std::string text;
    text.reserve(stored.size() * 2);
    for (const char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80..0x9F go through the table and every other byte is its own code point; e.g.
        // 0xE9 becomes U+00E9, written as C3 A9.
        AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : byte);
    }
    return text;
}

std::string ArchiveCommentFromUtf8(const std::string &comment)
{
    const TStoredName stored = ArchiveNameFromUtf8(comment);
    std::string bytes = stored.Bytes;
    if (bytes.size() <= ArchiveCommentCapacity)
        return bytes;
    // While the first dropped byte is a continuation byte, the cut moves back, so the kept part
    // ends before a whole character. Windows-1252 and as-is bytes are cut at exactly 255.
    std::size_t cut = ArchiveCommentCapacity;
    if (stored.Storage == TNameStorage::Utf8)
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
    bytes.resize(cut);
    return bytes;
}

TStoredName ArchiveNameFromUtf8(const std::string &name)
{
    // Plain ASCII, as most names are, is the same in both.
    if (IsAscii(name))
        return {name, TNameStorage::Windows1252};
    const auto codes = DecodeUtf8(name);
    // Text that is not UTF-8 has no code points to map, so its bytes are stored untouched.
    if (!codes)
        return {name, TNameStorage::AsIs};
    std::string bytes;
    bytes.reserve(codes->size());
    for (const char32_t code : *codes) {
        const auto byte = Windows1252Byte(code);
        // A single character outside Windows-1252 sends the whole name to UTF-8.
        if (!byte)
            return {name, TNameStorage::Utf8};
        bytes += *byte;
    }
    // Bytes such as "\xC3\xA9" ("Ã©") would read back as UTF-8 ("é"): such a
    // name keeps its UTF-8 form so that it is restored under its own name.
    if (bytes != name && IsValidUtf8(bytes))
        return {name, TNameStorage::Utf8};
    return {std::move(bytes), TNameStorage::Windows1252};
}
