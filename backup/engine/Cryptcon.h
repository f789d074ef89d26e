// TCrypto: base of the 64-bit block ciphers. It keeps the key and the
// initialisation vector, takes its input from a byte area, a string or a file,
// and runs ECB, CBC or CFB over the cipher that a descendant supplies.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

enum TSourceType : std::uint8_t { SourceFile, SourceByteArray, SourceString };
enum TCipherMode : std::uint8_t { ECBMode, CBCMode, CFBMode };

class ECryptoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TCrypto
{
public:
    // Largest input of one call.
    static constexpr std::size_t MaxInputLength = 4096;

    virtual ~TCrypto();

    void SetKey(const std::string &key) { key_ = key; }
    TSourceType InputType = SourceByteArray;
    std::string InputFilePath;
    std::string OutputFilePath;
    std::string InputString;
    std::uint16_t InputLength = 0; // at most MaxInputLength for SourceByteArray
    TCipherMode CipherMode = ECBMode;
    std::string IVector;

    const std::uint8_t *InputBuffer = nullptr;
    std::uint8_t *OutputBuffer = nullptr; // InputLength rounded up to whole blocks

    // keepKey: reuse the key schedule of the previous call (the engine sets
    // the key up once per run and keeps it for every block).
    void Encrypt(bool keepKey);
    void Decrypt(bool keepKey);
    void LoadIVector();
    void MakeIVector();

    std::uint8_t BlockSize() const { return blockSize_; }

    virtual void EncryptBlock() = 0;
    virtual void DecryptBlock() = 0;
    virtual void SetupKey() = 0;

protected:
    explicit TCrypto(std::uint8_t blockSize)
        : blockSize_(blockSize)
    { }

    virtual void EncipherBuffer();
    virtual void DecipherBuffer();

    const std::string &Key() const { return key_; }
    std::uint8_t *WorkBlock() { return work_.data(); }
    std::uint8_t *Data() { return data_.data(); }

    // Zero bytes up to a whole number of blocks (ECB and CBC).
    void PadToBlocks();

private:
    void Run(bool decrypting, bool keepKey);
    void RunCFB(bool decrypting);
    void CopyInput();
    void RunFile(bool decrypting);

    std::uint8_t blockSize_;
    std::string key_;
    std::vector<std::uint8_t> ivRegister_;
    std::array<std::uint8_t, MaxInputLength + 8> data_{};
    std::array<std::uint8_t, 8> work_{};
};
