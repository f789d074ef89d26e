/*
 * Blowfish over 8-byte blocks read as two big-endian words. ResetTables loads the initial P-array
 * and S-boxes. SetupKey mixes the base class's key into them and then rebuilds every entry by
 * repeated encipherment. After that, the const ECB routines only read the tables, which lets one
 * key schedule serve several codecs. The destructor zeroes the schedule.
 */
#include "Blowunit.h"

#include "BlowfishTables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The first byte becomes the most significant, so the word order matches StoreBigEndian.
std::uint32_t LoadBigEndian(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8
        | std::uint32_t(p[3]);
}

void StoreBigEndian(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

} // namespace

TBlowFish::TBlowFish()
    : TCrypto(8)
{
    ResetTables();
}

TBlowFish::~TBlowFish()
{
    // The key schedule is as secret as the key itself.
    p_.fill(0);
    for (auto &box : s_)
        box.fill(0);
    // The empty asm takes both arrays' addresses and clobbers memory, so the zeroing stores cannot
    // be dropped as dead writes.
    asm volatile("" : : "r"(p_.data()), "r"(s_.data()) : "memory");
}

void TBlowFish::ResetTables()
{
    std::copy(std::begin(BlowfishInitialP), std::end(BlowfishInitialP), p_.begin());
    for (std::size_t box = 0; box < 4; ++box)
        std::copy_n(BlowfishInitialS + 256 * box, 256, s_[box].begin());
}

inline std::uint32_t TBlowFish::F(std::uint32_t x) const
{
    // Each byte of x, top byte first, selects an entry from its own S-box.
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void TBlowFish::EncipherPair(std::uint32_t &left, std::uint32_t &right) const
{
    // The loop runs the 16 rounds two at a time. Returning r as left and l as right undoes the
    // last round's swap.
    std::uint32_t l = left ^ p_[0];
    std::uint32_t r = right;
    for (int round = 1; round < 17; round += 2) {
        r ^= F(l) ^ p_[round];
        l ^= F(r) ^ p_[round + 1];
    }
    r ^= p_[17];
    left = r;
    right = l;
}

void TBlowFish::DecipherPair(std::uint32_t &left, std::uint32_t &right) const
{
    // Same rounds with the P-array walked from 17 down to 0.
    std::uint32_t l = left ^ p_[17];
    std::uint32_t r = right;
    for (int round = 16; round > 0; round -= 2) {
        r ^= F(l) ^ p_[round];
        l ^= F(r) ^ p_[round - 1];
    }
    r ^= p_[0];
    left = r;
    right = l;
}

void TBlowFish::SetupKey()
{
    ResetTables();
    const std::string &key = Key();
    // A key outside the allowed length leaves the initial tables in place.
    if (key.size() < MinKeyLength || key.size() > MaxKeyLength)
        return;
    std::vector<std::uint8_t> bytes(key.begin(), key.end());
    std::size_t at = 0;
    for (auto &word : p_) {
        std::uint32_t data = 0;
        for (int k = 0; k < 4; ++k) {
            data = data << 8 | bytes[at];
            // Key bytes are used cyclically: with a 5-byte key, the first P word takes bytes 0 to
            // 3 and the second takes 4, 0, 1, 2.
            at = (at + 1) % bytes.size();
        }
        word ^= data;
    }
    std::uint32_t left = 0, right = 0;
    // A zero block is enciphered again and again, and each output replaces the next two entries.
    // Later steps therefore already use the updated entries, P first and then the S-boxes in
    // order.
    for (std::size_t i = 0; i < p_.size(); i += 2) {
        EncipherPair(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (auto &box : s_)
        for (std::size_t i = 0; i < box.size(); i += 2) {
            EncipherPair(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    std::fill(bytes.begin(), bytes.end(), 0);
    // The key copy is wiped, and the barrier keeps that wipe.
    asm volatile("" : : "r"(bytes.data()) : "memory");
}

void TBlowFish::EncryptBlock()
{
    // Works in place on the base class's 8-byte work block.
    EncryptECB(WorkBlock(), 8);
}

void TBlowFish::DecryptBlock()
{
    DecryptECB(WorkBlock(), 8);
}

// Two independent blocks per step: each block's rounds form one long chain
// of dependent table look-ups, and interleaving two chains lets the processor
// overlap them. Deciphering is enciphering with the P-array read backwards.
template<bool Decipher> void TBlowFish::RunECB(std::uint8_t *data, std::size_t length) const
{
    // Decipher mirrors the P index, so one loop serves both directions.
    auto p = [this](int i) { return p_[Decipher ? 17 - i : i]; };
    std::size_t at = 0;
    for (; at + 16 <= length; at += 16) {
        std::uint32_t l1 = LoadBigEndian(data + at) ^ p(0), r1 = LoadBigEndian(data + at + 4);
        std::uint32_t l2 = LoadBigEndian(data + at + 8) ^ p(0), r2 = LoadBigEndian(data + at + 12);
        for (int round = 1; round < 17; round += 2) {
            r1 ^= F(l1) ^ p(round);
            r2 ^= F(l2) ^ p(round);
            l1 ^= F(r1) ^ p(round + 1);
            l2 ^= F(r2) ^ p(round + 1);
        }
        // Stores r before l, the same final swap as EncipherPair.
        StoreBigEndian(data + at, r1 ^ p(17));
        StoreBigEndian(data + at + 4, l1);
        StoreBigEndian(data + at + 8, r2 ^ p(17));
        StoreBigEndian(data + at + 12, l2);
    }
    // Handles a final whole 8-byte block left over after the 16-byte steps. Bytes past the last
    // whole 8-byte block are left as they are.
    for (; at + 8 <= length; at += 8) {
        std::uint32_t l = LoadBigEndian(data + at), r = LoadBigEndian(data + at + 4);
        if (Decipher)
            DecipherPair(l, r);
        else
            EncipherPair(l, r);
        StoreBigEndian(data + at, l);
        StoreBigEndian(data + at + 4, r);
    }
}

void TBlowFish::EncryptECB(std::uint8_t *data, std::size_t length) const
{
    RunECB<false>(data, length);
}

void TBlowFish::DecryptECB(std::uint8_t *data, std::size_t length) const
{
    RunECB<true>(data, length);
}
