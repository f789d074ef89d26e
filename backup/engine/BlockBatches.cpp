/*
 * Runs the workers' share of a batch. The caller sizes an encode batch with Fits and Add and fills
 * input, then EncodeBatch cuts each part into blocks with its codec and packs them back to back
 * into output, with offsets in blockStart. For a restore, the caller fills the stored blocks and
 * parts, and DecodeBatch turns each wanted part into file bytes in plain, recording how far
 * decoding got.
 */
#include "BlockBatches.h"

#include "BlockCodec.h"
#include "ormbib32.h"
#include "tsnerrors.h"

#include <cstring>

// Keeps the batch totals that Fits checks in step with parts, because input, blockStart and output
// have fixed sizes.
TEncodeBatch::TPart &TEncodeBatch::Add(std::size_t file, std::size_t length)
{
    TPart &part = parts.emplace_back();
    part.file = file;
    part.length = length;
    this->length += length;
    blocks += BlocksOf(length);
    return part;
}

void EncodeBatch(TBlockCodec &codec, bool encrypted, TEncodeBatch &batch)
{
    std::size_t out = 0;
    // block runs across all parts, so each part's firstBlock indexes the one shared blockStart
    // array.
    std::size_t block = 0;
    const std::uint8_t *input = batch.input.data();
    for (TEncodeBatch::TPart &part : batch.parts) {
        part.firstBlock = block;
        for (std::size_t at = 0; at < part.length; at += BlockDataSize) {
            // With 4096-byte blocks, a 10000-byte part gives chunks of 4096, 4096 and 1808.
            const auto length = std::int32_t(std::min<std::size_t>(BlockDataSize, part.length - at));
            const TBlockCodec::Block encoded = codec.Encode(input + at, length);
            // Block i occupies output from blockStart[i] up to blockStart[i+1], its packed header
            // first.
            batch.blockStart[block++] = out;
            encoded.header.PackTo(batch.output.data() + out);
            out += BlockHeaderSize;
            const auto stored = std::size_t(encoded.header.DataLength(encrypted));
            std::memcpy(batch.output.data() + out, encoded.data, stored);
            out += stored;
        }
        // The CRC is taken over the file bytes in input, not over the encoded output.
        if (part.wantCrc)
            part.crc = Crc32Update(Crc32Start, input, part.length);
        input += part.length;
    }
    // The closing entry gives the last block its end.
    batch.blockStart[block] = out;
}

void DecodePart(TBlockCodec &codec, bool encrypted, TDecodeBatch &batch, TDecodeBatch::TPart &part)
{
    // A batch is reused from the ring, so the worker's fields are reset before decoding.
    part.decoded = 0;
    part.length = 0;
    part.inflated = false;
    std::uint8_t *plain = batch.plain.data() + part.plainStart;
    for (; part.decoded < part.blocks; ++part.decoded) {
        const std::size_t block = part.firstBlock + part.decoded;
        const TBlockHeader &header = batch.headers[block];
        const std::size_t start = batch.storedStart[block];
        // The codec decodes only from its own buffer, so the block's stored bytes are copied
        // there.
        std::memcpy(codec.StoredBuffer(), batch.stored.data() + start, batch.storedStart[block + 1] - start);
        try {
            const std::uint8_t *bytes = codec.Decode(header, encrypted);
            std::memcpy(plain + part.length, bytes, std::size_t(header.RawLength));
        } catch (const ETsn_ZipError &) {
            // A block that does not inflate ends the part: decoded stays below blocks, and length
            // and crc cover only the blocks before it.
            break;
        }
        part.length += std::size_t(header.RawLength);
        part.inflated = part.inflated || header.Compressed;
    }
    part.crc = Crc32Update(Crc32Start, plain, part.length);
}

void DecodeBatch(TBlockCodec &codec, bool encrypted, TDecodeBatch &batch)
{
    for (TDecodeBatch::TPart &part : batch.parts)
        if (part.decode)
            DecodePart(codec, encrypted, batch, part);
}
