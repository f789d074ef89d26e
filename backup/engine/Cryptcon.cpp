/*
 * Runs a descendant's block cipher over one call's input. Encrypt and Decrypt both go through Run,
 * which sets up the key and the IV register unless keepKey is set, copies the input into the data
 * area, then enciphers or deciphers it. ECB and CBC fill the data with zeros to whole blocks and
 * pass each block through the work block that EncryptBlock and DecryptBlock act on; CFB takes no
 * fill. The IV register carries the chaining from one call, or one file chunk, to the next.
 */
#include "Cryptcon.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

namespace {

struct FileCloser
{
    // unique_ptr calls this only for a non-null file, so a failed fopen needs no check here.
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

TCrypto::~TCrypto()
{
    // The key text must not outlive the cipher in memory.
    std::fill(key_.begin(), key_.end(), '\0');
    // The empty asm reads the buffer and clobbers memory, so the compiler cannot drop the zeroing
    // stores as dead before the string is freed.
    asm volatile("" : : "r"(key_.data()) : "memory");
}

void TCrypto::Encrypt(bool keepKey)
{
    Run(false, keepKey);
}

void TCrypto::Decrypt(bool keepKey)
{
    Run(true, keepKey);
}

// The key and IV must be set before any block runs; with keepKey the previous schedule and IV
// register go on unchanged, so CBC and CFB chain across calls.
void TCrypto::Run(bool decrypting, bool keepKey)
{
    if (!keepKey) {
        SetupKey();
        if (CipherMode != ECBMode)
            LoadIVector();
    }
    switch (InputType) {
    case SourceByteArray:
        CopyInput();
        break;
    case SourceString:
        if (decrypting)
            return; // strings are only ever enciphered
        // Checked on the string, before the cast to 16 bits could wrap a longer length.
        if (InputString.size() > MaxInputLength)
            throw ECryptoError("Input longer than 4096 bytes");
        InputLength = std::uint16_t(InputString.size());
        std::memcpy(data_.data(), InputString.data(), InputLength);
        break;
    case SourceFile:
        RunFile(decrypting);
        return;
    }
    if (decrypting)
        DecipherBuffer();
    else
        EncipherBuffer();
}

void TCrypto::CopyInput()
{
    if (InputLength > MaxInputLength)
        throw ECryptoError("Input longer than 4096 bytes");
    if (InputLength > 0)
        std::memcpy(data_.data(), InputBuffer, InputLength);
}

void TCrypto::LoadIVector()
{
    if (IVector.empty())
        MakeIVector();
    // Only the first blockSize_ bytes are used; longer vectors are cut.
    if (IVector.size() < blockSize_)
        throw ECryptoError("Initialisation vector shorter than one block");
    ivRegister_.assign(IVector.begin(), IVector.begin() + blockSize_);
}

void TCrypto::MakeIVector()
{
    // Yields blockSize_ characters from '!' (33) to '}' (125).
    std::mt19937 random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> printable(0, 92);
    IVector.clear();
    for (std::uint8_t i = 0; i < blockSize_; ++i)
        IVector.push_back(char(33 + printable(random)));
}

// data_ has 8 spare bytes past MaxInputLength, so 4093 bytes grow to 4096, and with an 8-byte
// block the fill never writes past data_.
void TCrypto::PadToBlocks()
{
    while (InputLength % blockSize_ != 0)
        data_[InputLength++] = 0;
}

// CFB takes no fill: the last piece may be shorter than a block. The IV
// register follows the cipher text of each whole piece.
void TCrypto::RunCFB(bool decrypting)
{
    std::uint8_t *work = work_.data();
    for (std::size_t at = 0; at < InputLength; at += blockSize_) {
        const std::size_t n = std::min<std::size_t>(blockSize_, InputLength - at);
        const bool whole = n == blockSize_;
        // In CFB both directions only encipher: the register becomes the keystream for this piece.
        std::memcpy(work, ivRegister_.data(), blockSize_);
        EncryptBlock();
        // Taken before the output, which may share the input's buffer.
        if (decrypting && whole)
            std::memcpy(ivRegister_.data(), data_.data() + at, blockSize_);
        for (std::size_t k = 0; k < n; ++k)
            OutputBuffer[at + k] = data_[at + k] ^ work[k];
        if (!decrypting && whole)
            std::memcpy(ivRegister_.data(), OutputBuffer + at, blockSize_);
    }
}

void TCrypto::EncipherBuffer()
{
    if (CipherMode == CFBMode)
        return RunCFB(false);
    std::uint8_t *work = work_.data();
    PadToBlocks();
    for (std::size_t at = 0; at < InputLength; at += blockSize_) {
        std::memcpy(work, data_.data() + at, blockSize_);
        if (CipherMode == CBCMode)
            for (std::size_t k = 0; k < blockSize_; ++k)
                work[k] ^= ivRegister_[k];
        EncryptBlock();
        if (CipherMode == CBCMode)
            std::memcpy(ivRegister_.data(), work, blockSize_);
        std::memcpy(OutputBuffer + at, work, blockSize_);
    }
}

void TCrypto::DecipherBuffer()
{
    if (CipherMode == CFBMode)
        return RunCFB(true);
    std::uint8_t *work = work_.data();
    PadToBlocks();
    for (std::size_t at = 0; at < InputLength; at += blockSize_) {
        std::memcpy(work, data_.data() + at, blockSize_);
        DecryptBlock();
        if (CipherMode == CBCMode) {
            for (std::size_t k = 0; k < blockSize_; ++k)
                work[k] ^= ivRegister_[k];
            // Reads the cipher text from data_, which still holds this block's input even when
            // OutputBuffer is data_.
            std::memcpy(ivRegister_.data(), data_.data() + at, blockSize_);
        }
        std::memcpy(OutputBuffer + at, work, blockSize_);
    }
}

void TCrypto::RunFile(bool decrypting)
{
    FilePtr in(std::fopen(InputFilePath.c_str(), "rb"));
    if (!in)
        throw std::system_error(errno, std::generic_category(), InputFilePath);
    FilePtr out(std::fopen(OutputFilePath.c_str(), "w+b"));
    if (!out)
        throw std::system_error(errno, std::generic_category(), OutputFilePath);
    // Input and output share data_, so each chunk is transformed in place.
    InputBuffer = data_.data();
    OutputBuffer = data_.data();
    for (;;) {
        const std::size_t n = std::fread(data_.data(), 1, MaxInputLength, in.get());
        if (std::ferror(in.get()))
            throw std::system_error(EIO, std::generic_category(), InputFilePath);
        InputLength = std::uint16_t(n);
        if (decrypting)
            DecipherBuffer();
        else
            EncipherBuffer();
        // InputLength may have grown to whole blocks, so ECB and CBC write the filled last chunk.
        if (std::fwrite(data_.data(), 1, InputLength, out.get()) != InputLength)
            throw std::system_error(EIO, std::generic_category(), OutputFilePath);
        // A short read marks the end; a file of exactly 4096·k bytes ends with one zero-length
        // pass that writes nothing.
        if (n < MaxInputLength)
            break;
    }
    if (std::fflush(out.get()) != 0)
        throw std::system_error(errno, std::generic_category(), OutputFilePath);
}
