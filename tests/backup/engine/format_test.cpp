// The archive's bytes, its checksum and its cipher, each against values
// computed outside this code: the layout by hand, the CRC with zlib, the
// ciphertext with OpenSSL's Blowfish, the vectors from Eric Young's table.
#include "EngineFixture.h"

#include "Blowunit.h"
#include "ormbib32.h"

#include <sys/time.h>

namespace {

// Turns a string of hex digit pairs into the bytes they stand for, two digits per byte; an empty
// string gives no bytes, and a pair that begins with a non-hex digit makes std::stoi throw.
std::string Hex(const std::string &hex)
{
    std::string bytes;
    // The bound drops a trailing odd digit: "ABC" gives the single byte 0xAB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

using TsnGoldenArchive = TsnEngine;

TEST_F(TsnGoldenArchive, ThirteenByteFileEncryptedOnDiskIsExactlyTheLaidOutBytes)
{
    const fs::path file = source / "carta.txt";
    WriteBytes(file, "Hello, igreja");
    // Access and modification times are both pinned, so the date stored in the entry does not
    // depend on when the test runs.
    const timeval when[2] = {{1709820309, 0}, {1709820309, 0}}; // 2024-03-07 14:05:09 UTC
    ASSERT_EQ(utimes(file.c_str(), when), 0);
    engine.IncludeNames = {source.string() + "/*.*"};
    engine.EncryptData = true;
    engine.EncryptKey = "0123456789abcdef";
    engine.Comment = "Igreja";
    ASSERT_EQ(engine.Backup(), 0) << Log();

    std::string expected;
    expected += Hex("DDCCBB7A") + Hex("00") + Hex("01") + Hex("01"); // magic, compressed, encrypted, spanned
    // The comment field is a length byte followed by 255 bytes of text and zero fill (1 + 6 + 249
    // = 256 bytes in all).
    expected += char(6) + std::string("Igreja") + std::string(249, '\0');
    expected += Hex("01000000"); // one file
    const std::string path = file.string();
    // The path field is a length byte and 128 bytes of path and zero fill, so this layout holds
    // only while the fixture's path is shorter than 128 characters.
    expected += char(path.size()) + path + std::string(128 - path.size(), '\0');
    expected += Hex("0D000000"); // size 13
    expected += Hex("A2463BFA"); // ~crc32("Hello, igreja") = 0xFA3B46A2
    expected += Hex("20000000"); // archive bit: never backed up before
    expected += Hex("0CA0DEC7D225E640"); // 45358.586898148 = 2024-03-07 14:05:08
    expected += Hex("00");
    expected += Hex("0D000000") + Hex("0D000000") + Hex("00") + Hex("00");
    expected += Hex("BEDD78D8A59B5507697CB5F2A00549CA"); // Blowfish-ECB of the 13 bytes + 3 zeros
    expected += std::string(10, '\0'); // end marker
    // The volume is filled with 0xFF up to 4096 bytes, and the size check below proves that fill
    // is present.
    expected += std::string(4096 - expected.size(), '\xFF');

    const std::string archive = ReadBytes(archives / "Backup.001");
    ASSERT_EQ(archive.size(), 4096u);
    // Comparing byte by byte with ASSERT stops at the first mismatch and reports its offset,
    // instead of dumping two 4096-byte strings.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(std::uint8_t(archive[i]), std::uint8_t(expected[i])) << "byte " << i;
}

TEST(TsnChecksum, IsTheComplementOfTheUsualCrc32)
{
    // The standard CRC-32 of "abc" is 0x352441C2; this is its bitwise complement.
    EXPECT_EQ(Crc32Update(Crc32Start, "abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(Crc32Update(Crc32Start, "", 0), 0xFFFFFFFFu);
    // Running over pieces gives the same as over the whole.
    EXPECT_EQ(Crc32Update(Crc32Update(Crc32Start, "a", 1), "bc", 2), 0xCADBBE3Du);
    // An unreadable file gives the same value as empty input, so this checksum alone cannot tell a
    // missing file from an empty one.
    EXPECT_EQ(FileCrc32("/nonexistent/file"), 0xFFFFFFFFu);
}

struct BlowfishVector
{
    // All three fields are hex strings; keys may be 8, 16 or 24 bytes long.
    const char *key, *plain, *cipher;
};

// Each vector enciphers one 8-byte block in ECB, then deciphers it in place to check both
// directions.
TEST(TsnBlowfish, GivesThePublishedTestVectors)
{
    const BlowfishVector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.key);
        TBlowFish cipher;
        cipher.SetKey(Hex(v.key));
        cipher.SetupKey();
        std::string block = Hex(v.plain);
        auto *bytes = reinterpret_cast<std::uint8_t *>(block.data());
        cipher.EncryptECB(bytes, 8);
        EXPECT_EQ(block, Hex(v.cipher));
        cipher.DecryptECB(bytes, 8);
        EXPECT_EQ(block, Hex(v.plain));
    }
}

TEST(TsnBlowfish, KeysOutsideEightToSixtyFiveCharactersLeaveTheInitialTables)
{
    // Enciphers a zero pair under the given key; a result equal to the empty key's means the key
    // left the tables as they were initialised.
    auto encipherZero = [](const std::string &key) {
        TBlowFish cipher;
        cipher.SetKey(key);
        cipher.SetupKey();
        std::uint32_t l = 0, r = 0;
        cipher.EncipherPair(l, r);
        return std::pair(l, r);
    };
    const auto initial = encipherZero("");
    // The lengths 7 and 66 fall outside and 8 and 65 inside, so accepted keys run from 8 to 65
    // characters inclusive, the same bound the engine uses when it refuses a 66-character
    // password.
    EXPECT_EQ(encipherZero(std::string(7, 'k')), initial);
    EXPECT_EQ(encipherZero(std::string(66, 'k')), initial);
    EXPECT_NE(encipherZero(std::string(8, 'k')), initial);
    EXPECT_NE(encipherZero(std::string(65, 'k')), initial);
}

TEST(TsnBlowfish, BlockModesFillAsTheComponentPromises)
{
    TBlowFish cipher;
    cipher.SetKey("chave-de-teste");
    const std::string plain = "thirteen byte";
    std::uint8_t out[32] = {};
    cipher.InputBuffer = reinterpret_cast<const std::uint8_t *>(plain.data());
    cipher.OutputBuffer = out;

    cipher.CipherMode = ECBMode;
    cipher.InputLength = 13;
    // In ECB mode, Encrypt rewrites InputLength itself, rounding 13 up to the next whole block,
    // 16.
    cipher.Encrypt(false);
    EXPECT_EQ(cipher.InputLength, 16) << "ECB fills to whole blocks with zeros";
    std::uint8_t back[32] = {};
    cipher.InputBuffer = out;
    cipher.OutputBuffer = back;
    cipher.Decrypt(false);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 16), plain + std::string(3, '\0'));

    // Cipher texts from OpenSSL's bf-cbc (over the zero-filled 16 bytes) and bf-cfb.
    const std::pair<TCipherMode, const char *> chained[] = {{CBCMode, "F9DF6B080D2D7D889A6773D2537CF6DD"},
                                                            {CFBMode, "FDEB6DB204A506C573191C74DD"}};
    cipher.SetKey("chave-de-teste16");
    for (const auto &[mode, expected] : chained) {
        SCOPED_TRACE(int(mode));
        cipher.CipherMode = mode;
        cipher.IVector = "12345678";
        cipher.InputBuffer = reinterpret_cast<const std::uint8_t *>(plain.data());
        cipher.OutputBuffer = out;
        cipher.InputLength = 13;
        cipher.Encrypt(false);
        // CFB keeps the 13-byte length while CBC pads to 16, so the length is read back after each
        // call.
        EXPECT_EQ(cipher.InputLength, mode == CFBMode ? 13 : 16);
        // The rewritten length is saved because Decrypt must be given the ciphertext's length, not
        // the plaintext's.
        const std::uint16_t length = cipher.InputLength;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(out), length), Hex(expected));
        cipher.InputBuffer = out;
        cipher.OutputBuffer = back;
        cipher.InputLength = length;
        cipher.Decrypt(false);
        // Only 13 bytes are compared, because a CBC round trip also gives back the 3 zero fill
        // bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 13), plain);
    }
}

} // namespace
