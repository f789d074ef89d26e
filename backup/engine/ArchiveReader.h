// Reading side of an archive, shared by restore, verify and archive info:
// opens the stream, checks the header, loads the table and extracts one
// file's data at a time. Extraction always reads a file's blocks up to its
// end marker, so one file's failure never shifts the next file's data.
#pragma once

#include "ArchiveFormat.h"
#include "ormbib32.h"

#include <cstdint>
#include <memory>
#include <vector>

class TRunContext;
class TArchiveStream;
class TBlockCodec;
class TBlowFish;

// Receives a file's bytes from TArchiveReader::ExtractFile, in order, as they
// are decoded.
class TExtractSink
{
public:
    virtual void Take(const std::uint8_t *data, std::size_t length) = 0;

protected:
    TExtractSink() = default;
    ~TExtractSink() = default;
    TExtractSink(const TExtractSink &) = default;
    TExtractSink &operator=(const TExtractSink &) = default;
};

class TArchiveReader
{
public:
    // Waits for the first volume when spanning disks, opens the stream, checks
    // the magic number and reads the table into the run's report (FileEntries).
    explicit TArchiveReader(TRunContext &run);
    ~TArchiveReader();

    const TArchiveHeader &Header() const { return header_; }

    struct Extracted
    {
        std::uint32_t crc = Crc32Start; // of the bytes extracted
        std::uint64_t size = 0; // bytes extracted

        // The bytes are not what the entry lists: a file cut short (it could
        // not be read at backup) or damaged. The CRC counts only when the
        // entry holds one.
        [[nodiscard]] bool Differs(const TArchiveEntry &entry) const
        {
            return std::uint32_t(size) != entry.Size || (entry.Crc != 0 && crc != entry.Crc);
        }
    };

    // From now on the archive is read ahead of ExtractFile and the blocks
    // are decrypted, inflated and checksummed on threads (at most a few
    // batches per thread ahead); ExtractFile only writes. decode[i]: file i's
    // bytes may be wanted. Not on tape, where files passed over are not read.
    // A failure met while reading ahead is raised by the ExtractFile of the
    // file where it was met, as it would have been without reading ahead.
    void ReadAhead(unsigned threads, std::vector<bool> decode);
    // Reads one file's blocks and gives their bytes to sink (none when sink
    // is null: the file is passed over, not decoded). A block that does not
    // inflate raises ETsn_ZipError (in an encrypted archive, most likely a
    // wrong password).
    Extracted ExtractFile(TExtractSink *sink);
    // The password is right as far as anything can tell: the archive is not
    // encrypted, or a compressed block of it inflated to its length (a wrong
    // key gives no valid zlib stream). In an archive without file CRCs this
    // is the only proof there is.
    [[nodiscard]] bool PasswordChecked() const { return !header_.Encrypted || passwordChecked_; }
    // Another proof: a file CRC that matched counts for the rest of the run.
    void NoteExtracted(const TArchiveEntry &entry, const Extracted &extracted)
    {
        passwordChecked_ = passwordChecked_ || (entry.Crc != 0 && !extracted.Differs(entry));
    }
    // On tape: moves over the files that were passed over.
    void SpaceFilemarks(std::int32_t count);
    void UnloadTape();
    [[nodiscard]] bool IsTape() const;
    // Closes the stream after the last file; throws when it cannot be closed.
    void Close();

private:
    struct TAhead;
    const std::uint8_t *Decode(const TBlockHeader &block);
    [[noreturn]] void ThrowDecodeError() const;
    Extracted ExtractAhead(TExtractSink *sink);
    void ReadAheadBatch();

    TRunContext &run_;
    std::unique_ptr<TArchiveStream> stream_;
    std::unique_ptr<TBlockCodec> codec_;
    const TBlowFish *cipher_ = nullptr;
    TArchiveHeader header_;
    bool passwordChecked_ = false;
    // Extracted bytes go to the sink in pieces of this size.
    std::vector<std::uint8_t> output_ = std::vector<std::uint8_t>(16 * BlockDataSize);
    // Last: its workers stop before anything they use goes.
    std::unique_ptr<TAhead> ahead_;
};
