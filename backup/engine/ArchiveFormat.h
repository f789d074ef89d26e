// The on-medium records of a backup archive: the archive header, the file
// table entries and the block headers. Every record is packed little-endian
// and converted field by field, so the layout never depends on the compiler.
//
// Logical stream of an archive:
//   header (263) | file count (int32) | count x entry (150) |
//   per entry: data blocks (block header + data) ... end marker (10 zero bytes)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using TDateTime = double; // days since 1899-12-30, time of day as the fraction

inline constexpr std::uint32_t ArchiveMagic = 0x7ABBCCDDu;
inline constexpr std::size_t ArchiveHeaderSize = 263;
inline constexpr std::size_t ArchiveEntrySize = 150;
inline constexpr std::size_t BlockHeaderSize = 10;
inline constexpr std::size_t ArchiveCommentCapacity = 255;
inline constexpr std::size_t ArchivePathCapacity = 128;
// File bytes per data block; also the largest stored length of a block.
inline constexpr std::int32_t BlockDataSize = 4096;

struct TArchiveHeader
{
    std::uint32_t Magic = ArchiveMagic;
    bool Compressed = false;
    bool Encrypted = false;
    bool Spanned = false;
    std::string Comment; // cut to 255 bytes when packed

    std::array<std::uint8_t, ArchiveHeaderSize> Pack() const;
    static TArchiveHeader Unpack(const std::uint8_t *bytes);
};

// One file of the archive's table.
struct TArchiveEntry
{
    std::string Path; // absolute POSIX path, at most 128 bytes as stored
    std::uint32_t Size = 0; // low 32 bits of the size when scanned
    std::uint32_t Crc = 0; // FileCrc32 of the contents; 0 without CRCs
    std::uint32_t Attributes = 0; // Windows attribute bits (see FileAttributes.h)
    TDateTime Date = 0; // last write, local time, 2-second resolution
    std::uint8_t Skip = 0; // written as 0; the restore's selection mark

    std::array<std::uint8_t, ArchiveEntrySize> Pack() const;
    static TArchiveEntry Unpack(const std::uint8_t *bytes);
};

// The file count between the header and the table: a little-endian int32.
inline constexpr std::size_t FileCountSize = 4;
std::array<std::uint8_t, FileCountSize> PackFileCount(std::int32_t count);
std::int32_t UnpackFileCount(const std::uint8_t *bytes);

struct TBlockHeader
{
    std::int32_t RawLength = 0; // file bytes the block stands for (0: end marker)
    std::int32_t StoredLength = 0; // significant data bytes that follow (0: end of file)
    bool Compressed = false; // data is a zlib stream of the file bytes

    [[nodiscard]] bool IsEndMarker() const { return StoredLength == 0; }
    // Both lengths within 0..4096; anything else is a damaged header.
    [[nodiscard]] bool IsPlausible() const;
    // Bytes that follow the header on the medium.
    std::int32_t DataLength(bool encrypted) const;

    void PackTo(std::uint8_t *bytes) const;
    static TBlockHeader Unpack(const std::uint8_t *bytes);
};

// StoredLength raised to the cipher's 8-byte blocks.
constexpr std::int32_t RoundUpToCipherBlock(std::int32_t n)
{
    return (n + 7) & ~7;
}

// Names in the table are 8-bit text: archives made on Windows hold them in
// its code page (Windows-1252); ours too when the name fits it, else UTF-8
// (ArchiveNameFromUtf8). A name that is valid UTF-8 is taken as it is; any
// other is read as Windows-1252.
std::string ArchiveNameToUtf8(const std::string &stored);

// How a name goes into the table. Windows1252: every character has a place in
// that code page, one byte each, as the Windows program wrote them (ASCII names
// are unchanged). Utf8: some character has none, or the code-page bytes would
// read back as a different UTF-8 name; the Windows program will show such a
// name garbled. AsIs: the name is not UTF-8 text; its bytes are kept.
enum class TNameStorage : std::uint8_t { Windows1252, Utf8, AsIs };
struct TStoredName
{
    std::string Bytes;
    TNameStorage Storage;
};
TStoredName ArchiveNameFromUtf8(const std::string &name);

// The header's comment in the code page as names are (ArchiveNameFromUtf8),
// cut to the field's capacity; a comment kept in UTF-8 is cut between
// characters. Read back with ArchiveNameToUtf8.
std::string ArchiveCommentFromUtf8(const std::string &comment);
