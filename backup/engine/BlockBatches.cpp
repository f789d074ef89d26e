#include "BlockBatches.h"

#include "BlockCodec.h"
#include "ormbib32.h"
#include "tsnerrors.h"

#include <cstring>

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
    std::size_t block = 0;
    const std::uint8_t *input = batch.input.data();
    for (TEncodeBatch::TPart &part : batch.parts) {
        part.firstBlock = block;
        for (std::size_t at = 0; at < part.length; at += BlockDataSize) {
            const auto length = std::int32_t(std::min<std::size_t>(BlockDataSize, part.length - at));
            const TBlockCodec::Block encoded = codec.Encode(input + at, length);
            batch.blockStart[block++] = out;
            encoded.header.PackTo(batch.output.data() + out);
            out += BlockHeaderSize;
            const auto stored = std::size_t(encoded.header.DataLength(encrypted));
            std::memcpy(batch.output.data() + out, encoded.data, stored);
            out += stored;
        }
        if (part.wantCrc)
            part.crc = Crc32Update(Crc32Start, input, part.length);
        input += part.length;
    }
    batch.blockStart[block] = out;
}

void DecodeBatch(TBlockCodec &codec, bool encrypted, TDecodeBatch &batch)
{
    batch.decoded = 0;
    batch.length = 0;
    batch.inflated = false;
    if (!batch.decode)
        return;
    for (; batch.decoded < batch.blocks; ++batch.decoded) {
        const TBlockHeader &header = batch.headers[batch.decoded];
        const std::size_t start = batch.storedStart[batch.decoded];
        std::memcpy(codec.StoredBuffer(), batch.stored.data() + start,
                    batch.storedStart[batch.decoded + 1] - start);
        try {
            const std::uint8_t *bytes = codec.Decode(header, encrypted);
            std::memcpy(batch.plain.data() + batch.length, bytes, std::size_t(header.RawLength));
        } catch (const ETsn_ZipError &) {
            break;
        }
        batch.length += std::size_t(header.RawLength);
        batch.inflated = batch.inflated || header.Compressed;
    }
    batch.crc = Crc32Update(Crc32Start, batch.plain.data(), batch.length);
}
