// TBlowFish: the published Blowfish cipher (64-bit blocks, 16 rounds,
// key-dependent S-boxes) on top of TCrypto.
#pragma once

#include "Cryptcon.h"

#include <array>
#include <cstddef>
#include <cstdint>

class TBlowFish final : public TCrypto
{
public:
    // Keys outside these lengths leave the cipher on its initial tables.
    static constexpr std::size_t MinKeyLength = 8;
    static constexpr std::size_t MaxKeyLength = 65;

    TBlowFish();
    ~TBlowFish() override;

    void EncryptBlock() override;
    void DecryptBlock() override;
    void SetupKey() override;

    // ECB over whole 8-byte blocks in place: the engine's hot path.
    void EncryptECB(std::uint8_t *data, std::size_t length) const;
    void DecryptECB(std::uint8_t *data, std::size_t length) const;

    void EncipherPair(std::uint32_t &left, std::uint32_t &right) const;
    void DecipherPair(std::uint32_t &left, std::uint32_t &right) const;

private:
    void ResetTables();
    template<bool Decipher> void RunECB(std::uint8_t *data, std::size_t length) const;
    std::uint32_t F(std::uint32_t x) const;

    std::array<std::uint32_t, 18> p_{};
    std::array<std::array<std::uint32_t, 256>, 4> s_{};
};
