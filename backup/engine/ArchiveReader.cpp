/*
 * Opens the archive stream, checks the header and loads the file table into the run's report, then
 * extracts files in table order by reading block headers and data up to each end marker. Without
 * read-ahead, ExtractFile reads, decodes and checksums one block at a time on the caller's thread,
 * gathering output in output_ for the sink. After ReadAhead, ExtractAhead fills a ring of batches
 * from the stream on the caller's thread, the ring's workers decode them, and the caller takes
 * parts from the oldest batch in order. A read error stays in its batch and is rethrown once that
 * batch's last part has been taken.
 */
#include "ArchiveReader.h"

#include "ArchiveStream.h"
#include "BatchRing.h"
#include "BlockBatches.h"
#include "BlockCodec.h"
#include "Blowunit.h"
#include "ormbib32.h"
#include "RunContext.h"
#include "tsnerrors.h"

#include <cstring>
#include <exception>

// Read-ahead state. The codecs are indexed by worker so that each ring worker decodes with its
// own.
struct TArchiveReader::TAhead
{
    // Per file, whether its bytes may be wanted. A file marked false is still read, and its part
    // is decoded later only if a sink asks for it.
    std::vector<bool> decode;
    std::size_t reading = 0; // the file being read ahead
    bool stopped = false; // a read failed: nothing more is read
    std::size_t nextPart = 0; // of the oldest batch, the next to extract
    std::vector<std::unique_ptr<TBlockCodec>> codecs;
    // Last: its workers stop before the codecs go.
    std::unique_ptr<TBatchRing<TDecodeBatch>> ring;
};

TArchiveReader::TArchiveReader(TRunContext &run)
    : run_(run)
{
    const TRunSettings &settings = run_.Settings();
    // Only disk spanning waits for a volume; tape and FTP open their medium directly.
    if (settings.SpanDisks && !settings.BackupToTape && !settings.BackupToFTP)
        run_.WaitForFirstVolume();
    stream_ = std::make_unique<TArchiveStream>(
        run_, TStreamMode::Read, AddTrailingBackslash(settings.BackupDestination) + settings.ArchiveBaseName);

    std::uint8_t headerBytes[ArchiveHeaderSize];
    stream_->ReadData(headerBytes, sizeof headerBytes);
    header_ = TArchiveHeader::Unpack(headerBytes);
    // Checked before the count and entries are read, so they are never taken from bytes that are
    // not an archive.
    if (header_.Magic != ArchiveMagic)
        throw ETsn_NoProperBackup("Magic number not found");
    run_.Report().ArchiveEncrypted = header_.Encrypted;

    std::uint8_t countBytes[FileCountSize];
    stream_->ReadData(countBytes, sizeof countBytes);
    const std::int32_t count = UnpackFileCount(countBytes);
    auto &entries = run_.Report().FileEntries;
    entries.clear();
    // Entries are read one by one: a damaged count runs into the end of the
    // archive instead of reserving memory for it.
    for (std::int32_t i = 0; i < count; ++i) {
        entries.push_back(stream_->ReadEntry());
        // Converted at once, so the report's paths are UTF-8 whichever form the table used.
        entries.back().Path = ArchiveNameToUtf8(entries.back().Path);
    }

    // The header decides: an encrypted archive is deciphered even when the
    // caller did not ask for it (with no key the cipher keeps its initial tables).
    if (header_.Encrypted) {
        run_.Cipher().SetKey(settings.EncryptData ? settings.EncryptKey : std::string());
        run_.Cipher().SetupKey();
        cipher_ = &run_.Cipher();
    }
    // The caller-thread codec. Read-ahead workers get their own, since each codec owns a
    // stored-data buffer (StoredBuffer).
    codec_ = std::make_unique<TBlockCodec>(0, cipher_);
}

TArchiveReader::~TArchiveReader() = default;

void TArchiveReader::ReadAhead(unsigned threads, std::vector<bool> decode)
{
    auto ahead = std::make_unique<TAhead>();
    ahead->decode = std::move(decode);
    for (unsigned worker = 0; worker < threads; ++worker)
        ahead->codecs.push_back(std::make_unique<TBlockCodec>(0, cipher_));
    const bool encrypted = header_.Encrypted;
    // The lambda captures the codecs vector by address, which stays valid because the TAhead is
    // moved as a pointer, never copied.
    ahead->ring = std::make_unique<TBatchRing<TDecodeBatch>>(
        threads, BatchesPerWorker,
        [codecs = &ahead->codecs, encrypted](unsigned worker, TDecodeBatch &batch) {
            DecodeBatch(*(*codecs)[worker], encrypted, batch);
        },
        DecodeWakeBacklog);
    ahead_ = std::move(ahead);
}

// The blocks of the files being read ahead, as many as the batch holds.
void TArchiveReader::ReadAheadBatch()
{
    TAhead &ahead = *ahead_;
    TDecodeBatch &batch = ahead.ring->Next();
    batch.Clear();
    try {
        std::uint8_t headerBytes[BlockHeaderSize];
        // Packs consecutive files into one batch. A new part starts when the batch is empty or the
        // last part reached its end marker, and the loop stops when HasRoom refuses the next step.
        while (ahead.reading < ahead.decode.size()) {
            const bool newPart = batch.parts.empty() || batch.parts.back().endsFile;
            if (!batch.HasRoom(newPart))
                break;
            if (newPart) {
                TDecodeBatch::TPart &part = batch.parts.emplace_back();
                part.file = ahead.reading;
                part.decode = ahead.decode[ahead.reading];
                part.firstBlock = batch.blocks;
                part.plainStart = batch.plainBytes;
            }
            TDecodeBatch::TPart &part = batch.parts.back();
            stream_->ReadData(headerBytes, sizeof headerBytes);
            const TBlockHeader block = TBlockHeader::Unpack(headerBytes);
            if (!block.IsPlausible())
                throw ETsn_BackupReadError(TsnText::BlockHeaderDamaged);
            // An end marker adds no block, so a part may hold zero blocks, as an empty file does.
            if (block.IsEndMarker()) {
                part.endsFile = true;
                ++ahead.reading;
                continue;
            }
            // storedStart holds prefix offsets: block k's data lies between storedStart[k] and
            // storedStart[k+1]. e.g. from offset 0, encrypted blocks of 13 and 4096 stored bytes
            // end at 16 and 4112.
            const std::size_t at = batch.storedStart[batch.blocks];
            stream_->ReadData(batch.stored.data() + at, std::size_t(block.DataLength(header_.Encrypted)));
            batch.headers[batch.blocks] = block;
            batch.storedStart[++batch.blocks] = at + std::size_t(block.DataLength(header_.Encrypted));
            batch.plainBytes += std::size_t(block.RawLength);
            ++part.blocks;
        }
    } catch (...) {
        // The error is kept with the batch rather than thrown, so parts already read are still
        // handed out first; stopped ends further reading.
        batch.readError = std::current_exception();
        ahead.stopped = true;
    }
    // Submitted even after an error, so the parts read so far and the error reach ExtractAhead in
    // order.
    ahead.ring->Submit();
}

TArchiveReader::Extracted TArchiveReader::ExtractAhead(TExtractSink *sink)
{
    TAhead &ahead = *ahead_;
    Extracted result;
    for (;;) {
        // Refills the ring before taking the oldest batch, so workers decode ahead while the sink
        // writes.
        while (!ahead.ring->Full() && !ahead.stopped && ahead.reading < ahead.decode.size())
            ReadAheadBatch();
        if (ahead.ring->Empty())
            throw ETsn_BackupReadError(TsnText::EarlyEndOfFile); // more files asked for than listed
        TDecodeBatch &batch = ahead.ring->Oldest();
        // A batch that a read error ended before its first part holds none.
        TDecodeBatch::TPart *part =
            ahead.nextPart < batch.parts.size() ? &batch.parts[ahead.nextPart++] : nullptr;
        const bool endsFile = part != nullptr && part->endsFile;
        const std::exception_ptr readError = batch.readError;
        const bool last = ahead.nextPart >= batch.parts.size();
        bool damaged = false;
        if (part != nullptr && sink != nullptr) {
            // Parts of files marked false in ReadAhead were skipped by the workers; when a sink
            // wants them after all, they are decoded here on the caller's thread.
            if (!part->decode) {
                part->decode = true;
                DecodePart(*codec_, header_.Encrypted, batch, *part);
            }
            // A part is damaged unless each of its blocks decoded. Nothing of a damaged part
            // reaches the sink, and the decode error is raised after the batch is released.
            damaged = part->decoded < part->blocks;
            if (!damaged) {
                passwordChecked_ = passwordChecked_ || part->inflated;
                result.size += part->length;
                // Per-part CRCs are combined by length, so a file spread over several batches gets
                // the same CRC as one pass over its bytes.
                result.crc = Crc32Combine(result.crc, part->crc, std::int64_t(part->length));
                if (part->length > 0)
                    sink->Take(batch.plain.data() + part->plainStart, part->length);
            }
        }
        // Released before any throw, so the ring's order stays intact for the files that follow.
        if (last) {
            ahead.ring->Release();
            ahead.nextPart = 0;
        }
        if (damaged)
            ThrowDecodeError();
        if (last && readError)
            std::rethrow_exception(readError);
        // A file that spans batches continues with the next batch's first part.
        if (endsFile)
            break;
    }
    return result;
}

TArchiveReader::Extracted TArchiveReader::ExtractFile(TExtractSink *sink)
{
    if (ahead_)
        return ExtractAhead(sink);
    Extracted result;
    std::size_t pending = 0; // decoded bytes waiting in output_
    auto flush = [&] {
        if (pending > 0)
            sink->Take(output_.data(), pending);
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
        // With no sink the data is still read, so the stream reaches this file's end marker, but
        // nothing is decoded.
        if (sink == nullptr)
            continue;
        const std::uint8_t *bytes = Decode(block);
        result.size += std::uint64_t(block.RawLength);
        result.crc = Crc32Update(result.crc, bytes, std::size_t(block.RawLength));
        // output_ holds 16 blocks; flushing before it would overflow hands the sink pieces of at
        // most 65536 bytes.
        if (pending + std::size_t(block.RawLength) > output_.size())
            flush();
        std::memcpy(output_.data() + pending, bytes, std::size_t(block.RawLength));
        pending += std::size_t(block.RawLength);
    }
    if (sink != nullptr)
        flush();
    // Keeps the tape rule that each archived file ends on a record boundary.
    if (stream_->IsTape())
        stream_->EndRecord();
    return result;
}

const std::uint8_t *TArchiveReader::Decode(const TBlockHeader &block)
{
    try {
        const std::uint8_t *bytes = codec_->Decode(block, header_.Encrypted);
        // Only an inflated block proves the key: a stored block deciphers to some bytes under any
        // key.
        if (block.Compressed)
            passwordChecked_ = true;
        return bytes;
    } catch (const ETsn_ZipError &) {
        ThrowDecodeError();
    }
}

void TArchiveReader::ThrowDecodeError() const
{
    if (header_.Encrypted)
        throw ETsn_ZipError("Decompressed block has not the right length: the password is probably wrong");
    throw ETsn_ZipError("Decompressed block has not the right length");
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
    // Read-ahead is dropped first, so its workers stop before the stream is released.
    ahead_.reset();
    stream_->Release();
}
