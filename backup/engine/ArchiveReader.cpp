#include "ArchiveReader.h"

#include "ArchiveStream.h"
#include "BlockCodec.h"
#include "Blowunit.h"
#include "ormbib32.h"
#include "tessarnpro.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::uint8_t *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        length -= std::size_t(n);
    }
    return true;
}

} // namespace

TArchiveReader::TArchiveReader(TTessarnPro &engine)
    : engine_(engine)
{
    if (engine_.SpanDisks && !engine_.BackupToTape && !engine_.BackupToFTP)
        engine_.WaitForFirstVolume();
    stream_ = std::make_unique<TArchiveStream>(engine_, TStreamMode::Read,
                                               AddTrailingBackslash(engine_.BackupDestination)
                                                   + engine_.ArchiveBaseName);

    std::uint8_t headerBytes[ArchiveHeaderSize];
    stream_->ReadData(headerBytes, sizeof headerBytes);
    header_ = TArchiveHeader::Unpack(headerBytes);
    if (header_.Magic != ArchiveMagic)
        throw ETsn_NoProperBackup("Magic number not found");

    std::uint8_t countBytes[FileCountSize];
    stream_->ReadData(countBytes, sizeof countBytes);
    const std::int32_t count = UnpackFileCount(countBytes);
    auto &entries = engine_.fileEntries_;
    entries.clear();
    // Entries are read one by one: a damaged count runs into the end of the
    // archive instead of reserving memory for it.
    for (std::int32_t i = 0; i < count; ++i) {
        entries.push_back(stream_->ReadEntry());
        entries.back().Path = ArchiveNameToUtf8(entries.back().Path);
    }

    // The header decides: an encrypted archive is deciphered even when the
    // caller did not ask for it (with no key the cipher keeps its initial tables).
    const TBlowFish *cipher = nullptr;
    if (header_.Encrypted) {
        engine_.cipher_->SetKey(engine_.EncryptData ? engine_.EncryptKey : std::string());
        engine_.cipher_->SetupKey();
        cipher = engine_.cipher_.get();
    }
    codec_ = std::make_unique<TBlockCodec>(0, cipher);
}

TArchiveReader::~TArchiveReader() = default;

TArchiveReader::Extracted TArchiveReader::ExtractFile(int fd)
{
    Extracted result;
    std::size_t pending = 0; // decoded bytes waiting in output_
    auto flush = [&] {
        if (pending > 0 && result.writeError == 0 && !WriteAll(fd, output_.data(), pending))
            result.writeError = errno;
        pending = 0;
    };
    std::uint8_t headerBytes[BlockHeaderSize];
    for (;;) {
        stream_->ReadData(headerBytes, sizeof headerBytes);
        const TBlockHeader block = TBlockHeader::Unpack(headerBytes);
        if (!block.IsPlausible())
            throw ETsn_BackupReadError(TsnText::BlockHeaderDamaged);
        if (block.IsEndMarker())
            break;
        stream_->ReadData(codec_->StoredBuffer(), std::size_t(block.DataLength(header_.Encrypted)));
        if (fd < 0 || result.writeError != 0)
            continue;
        const std::uint8_t *bytes = Decode(block);
        result.size += std::uint64_t(block.RawLength);
        result.crc = Crc32Update(result.crc, bytes, std::size_t(block.RawLength));
        if (pending + std::size_t(block.RawLength) > output_.size())
            flush();
        std::memcpy(output_.data() + pending, bytes, std::size_t(block.RawLength));
        pending += std::size_t(block.RawLength);
    }
    if (fd >= 0)
        flush();
    if (stream_->IsTape())
        stream_->EndRecord();
    return result;
}

const std::uint8_t *TArchiveReader::Decode(const TBlockHeader &block)
{
    try {
        const std::uint8_t *bytes = codec_->Decode(block, header_.Encrypted);
        if (block.Compressed)
            passwordChecked_ = true;
        return bytes;
    } catch (const ETsn_ZipError &) {
        if (header_.Encrypted)
            throw ETsn_ZipError(
                "Decompressed block has not the right length: the password is probably wrong");
        throw;
    }
}

void TArchiveReader::SpaceFilemarks(std::int32_t count)
{
    stream_->SpaceFilemarks(count);
}

void TArchiveReader::UnloadTape()
{
    stream_->UnloadTape();
}

bool TArchiveReader::IsTape() const
{
    return stream_->IsTape();
}

void TArchiveReader::Close()
{
    stream_->Release();
}
