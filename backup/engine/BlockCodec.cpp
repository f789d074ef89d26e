/*
 * Implements the per-worker block codec. The constructor opens the zlib streams once. Encode
 * deflates a chunk into stored_ and encrypts it there when a cipher is set. Decode expects the
 * caller to have copied a block into StoredBuffer first; it decrypts in place and inflates into
 * plain_. The pointers returned point into these buffers, so each result is overwritten by the
 * codec's next Encode or Decode.
 */
#include "BlockCodec.h"

#include "Blowunit.h"
#include "tsnerrors.h"

#include <cstring>
#include <new>
#include <zlib.h>

// The flags record which streams were initialised, so the destructor ends only those.
struct TBlockCodec::ZStreams
{
    z_stream deflater{};
    z_stream inflater{};
    bool deflating = false;
    bool inflating = false;
};

TBlockCodec::TBlockCodec(int level, const TBlowFish *cipher)
    : z_(std::make_unique<ZStreams>())
    , level_(level)
    , cipher_(cipher)
{
    // Level 0 stores every block, so no deflater is opened.
    if (level_ > 0) {
        if (deflateInit(&z_->deflater, level_) != Z_OK)
            throw std::bad_alloc();
        z_->deflating = true;
    }
    if (inflateInit(&z_->inflater) != Z_OK)
        throw std::bad_alloc();
    z_->inflating = true;
}

TBlockCodec::~TBlockCodec()
{
    if (z_->deflating)
        deflateEnd(&z_->deflater);
    if (z_->inflating)
        inflateEnd(&z_->inflater);
}

TBlockCodec::Block TBlockCodec::Encode(const std::uint8_t *chunk, std::int32_t length)
{
    Block block{};
    block.header.RawLength = length;
    block.header.StoredLength = length;
    block.header.Compressed = false;

    bool packed = false;
    // A one-byte chunk cannot shrink, and it would leave zero output space.
    if (level_ > 0 && length > 1) {
        // Only a result strictly shorter than the chunk is worth keeping, so
        // the output space stops one byte short of it.
        z_stream &z = z_->deflater;
        deflateReset(&z);
        z.next_in = const_cast<Bytef *>(chunk);
        z.avail_in = uInt(length);
        z.next_out = stored_.data();
        z.avail_out = uInt(length - 1);
        // Z_STREAM_END means the whole deflated stream fit into length-1 bytes; any other result
        // falls back to the raw copy below.
        if (deflate(&z, Z_FINISH) == Z_STREAM_END) {
            block.header.StoredLength = std::int32_t(z.total_out);
            block.header.Compressed = true;
            packed = true;
        }
    }
    if (!packed)
        std::memcpy(stored_.data(), chunk, std::size_t(length));

    if (cipher_) {
        const std::int32_t padded = RoundUpToCipherBlock(block.header.StoredLength);
        // stored_ is reused, so the fill up to the cipher-block boundary is zeroed rather than
        // encrypting bytes left over from an earlier block.
        std::memset(stored_.data() + block.header.StoredLength, 0,
                    std::size_t(padded - block.header.StoredLength));
        cipher_->EncryptECB(stored_.data(), std::size_t(padded));
    }
    block.data = stored_.data();
    return block;
}

const std::uint8_t *TBlockCodec::Decode(const TBlockHeader &header, bool encrypted)
{
    // Decryption runs only when the block is marked encrypted and this codec holds a cipher. It
    // covers the padded length.
    if (encrypted && cipher_)
        cipher_->DecryptECB(stored_.data(), std::size_t(header.DataLength(true)));
    if (!header.Compressed)
        return stored_.data();

    z_stream &z = z_->inflater;
    inflateReset(&z);
    z.next_in = stored_.data();
    z.avail_in = uInt(header.StoredLength);
    z.next_out = plain_.data();
    z.avail_out = uInt(BlockDataSize);
    const int result = inflate(&z, Z_FINISH);
    // A block counts as good only when inflate finished and produced exactly the header's raw
    // length. Output is capped at BlockDataSize.
    if (result != Z_STREAM_END || z.total_out != uLong(header.RawLength))
        throw ETsn_ZipError("Decompressed block has not the right length");
    return plain_.data();
}
