#include "BlockBatches.h"

#include "BlockCodec.h"
#include "ormbib32.h"
#include "tsnerrors.h"

#include <cstring>

void EncodeBatch(TBlockCodec &codec, bool encrypted, TEncodeBatch &batch)
{
    std::size_t out = 0;
    batch.blocks = 0;
    for (std::size_t at = 0; at < batch.length; at += BlockDataSize) {
        const auto length = std::int32_t(std::min<std::size_t>(BlockDataSize, batch.length - at));
        const TBlockCodec::Block block = codec.Encode(batch.input.data() + at, length);
        batch.blockStart[batch.blocks++] = out;
        block.header.PackTo(batch.output.data() + out);
        out += BlockHeaderSize;
        const auto stored = std::size_t(block.header.DataLength(encrypted));
        std::memcpy(batch.output.data() + out, block.data, stored);
        out += stored;
    }
    batch.blockStart[batch.blocks] = out;
    if (batch.wantCrc)
        batch.crc = Crc32Update(Crc32Start, batch.input.data(), batch.length);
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
