// TASPI32 and TSCSITape over the driver library and the virtual tape.
#include "AspiLibrary.h"
#include "MediaTestSupport.h"
#include "wnaspi32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Block length in bytes that the tests set on the drive and use for each block they write and
// read. The second test also writes a block twice this size to show that it is refused.
constexpr int Block = 4096;

class ScsiTapeTest : public ::testing::Test
{
protected:
    // Each test points the tape device variable at the cartridge file in its own test folder, and
    // TearDown removes the variable again so that no later test inherits it.
    void SetUp() override { ::setenv(scsi::TapeDeviceVariable, cartridge_.c_str(), 1); }
    void TearDown() override { ::unsetenv(scsi::TapeDeviceVariable); }

    static std::vector<std::uint8_t> block(std::uint8_t fill)
    {
        return std::vector<std::uint8_t>(Block, fill);
    }

    TestFolder folder_{"scsi-tape"};
    // This member is declared after folder_, so folder_ is already constructed when this
    // initializer asks it for its path.
    const std::string cartridge_ = (folder_.path() / "cartridge.tape").string();
};

TEST_F(ScsiTapeTest, OpeningReportsWhatIsMissing)
{
    ::unsetenv(scsi::TapeDeviceVariable);
    // With the device variable unset, constructing the tape throws the driver-not-found error.
    // Opening is never reached.
    try {
        TSCSITape tape;
        FAIL() << "a tape without any configured device";
    } catch (const TASPIException &error) {
        EXPECT_STREQ(error.what(), "ASPI-Driver DLL (wnaspi32.dll) not found");
    }

    // The device file exists but holds text rather than a cartridge. Construction succeeds, but
    // OpenTape fails and no target is reported.
    std::ofstream(cartridge_) << "not a cartridge";
    ::setenv(scsi::TapeDeviceVariable, cartridge_.c_str(), 1);
    TSCSITape unusable;
    EXPECT_EQ(unusable.OpenTape(), -1);
    EXPECT_EQ(unusable.Target(), -1);
}

TEST_F(ScsiTapeTest, WritesFilesWithMarksAndReadsThemBackPassingTheMarks)
{
    {
        TSCSITape tape;
        ASSERT_EQ(tape.OpenTape(), 0);
        EXPECT_EQ(tape.Target(), 0);
        EXPECT_EQ(tape.BlockLength(), 8192);
        ASSERT_EQ(tape.RewindTape(true), 0);
        ASSERT_EQ(tape.SetTapeBlockSize(Block), 0);
        // File n holds n blocks, each filled with byte n. Reading back should give 1, 2, 2, 3, 3,
        // 3, with the filemarks passed without a block.
        for (std::uint8_t file = 1; file <= 3; ++file) {
            for (int i = 0; i < file; ++i)
                ASSERT_EQ(tape.WriteTapeBlock(block(file).data(), Block), 0);
            ASSERT_EQ(tape.WriteTapeFilemark(), 0);
        }
        // The buffer is flushed before this tape object leaves scope and a second one opens the
        // same cartridge.
        ASSERT_EQ(tape.FlushTapeBuffer(), 0);
    }

    TSCSITape tape;
    ASSERT_EQ(tape.OpenTape(), 0);
    ASSERT_EQ(tape.SetTapeBlockSize(Block), 0);
    std::vector<std::uint8_t> area(Block);
    std::vector<std::uint8_t> seen;
    int count = -1;
    // Reading stops at the first nonzero return. By then count has dropped to 0.
    while (tape.ReadTapeBlock(area.data(), Block, count) == 0) {
        EXPECT_EQ(count, Block);
        seen.push_back(area[0]);
    }
    EXPECT_EQ(count, 0); // the end of the data is no block
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 2, 2, 3, 3, 3}));

    ASSERT_EQ(tape.RewindTape(true), 0);
    // Spacing two filemarks from the start skips files 1 and 2, so the next block read is the
    // first block of file 3, filled with 3.
    ASSERT_EQ(tape.SpaceFilemarks(2), 0);
    ASSERT_EQ(tape.ReadTapeBlock(area.data(), Block, count), 0);
    EXPECT_EQ(area[0], 3);
    EXPECT_NE(tape.SpaceFilemarks(5), 0); // past the last mark
}

TEST_F(ScsiTapeTest, ABlockLengthTheDriveRefusesIsNotTakenOn)
{
    TSCSITape tape;
    ASSERT_EQ(tape.OpenTape(), 0);
    ASSERT_EQ(tape.SetTapeBlockSize(Block), 0);
    // 2 << 20 is 2 MiB, which is sent and refused by the drive. 16 << 20 is 16,777,216, which is
    // 2^24 and does not fit in three bytes (at most 2^24 - 1), so it fails with -1 before any
    // command is sent.
    EXPECT_NE(tape.SetTapeBlockSize(2 << 20), 0); // beyond what the drive takes
    EXPECT_EQ(tape.SetTapeBlockSize(16 << 20), -1); // beyond the command's three bytes
    // Neither refused length replaced the 4096 set just before.
    EXPECT_EQ(tape.BlockLength(), Block);

    // A block longer than the block length is not sent at all.
    const std::vector<std::uint8_t> big(2 * Block, 9);
    EXPECT_EQ(tape.WriteTapeBlock(big.data(), 2 * Block), -1);
    ASSERT_EQ(tape.RewindTape(true), 0);
    std::vector<std::uint8_t> area(Block);
    int count = -1;
    // The tape was rewound right after the refused write, so nothing is there to read and count
    // stays 0.
    EXPECT_NE(tape.ReadTapeBlock(area.data(), Block, count), 0);
    EXPECT_EQ(count, 0);
}

// A device whose command ends only once the caller's message hook has run a
// few times: it shows that a long command (a rewind, say) keeps the window alive.
class PatientDevice : public scsi::ScsiDevice
{
public:
    explicit PatientDevice(const std::atomic<int> &hookRuns)
        : hookRuns_(hookRuns)
    { }
    // Waits in 10 ms steps, up to 500 steps (about 5 s), until the hook has run three times. It
    // then reports success either way, so the test cannot hang.
    scsi::CommandOutcome execute(const scsi::Command &) override
    {
        for (int i = 0; i < 500 && hookRuns_.load() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return scsi::CommandOutcome::good();
    }

private:
    const std::atomic<int> &hookRuns_;
};

TEST_F(ScsiTapeTest, TheMessageHookRunsWhileACommandIsUnderWay)
{
    std::atomic<int> hookRuns{0};
    auto library = std::make_unique<scsi::AspiLibrary>(std::make_unique<PatientDevice>(hookRuns));
    TASPI32 driver(std::move(library), [&hookRuns] { ++hookRuns; });
    // Opcode 0x01 is the six-byte SCSI REWIND command. It carries no data, so the buffer is null
    // with length 0.
    const std::uint8_t rewind[6] = {0x01, 0, 0, 0, 0, 0};
    EXPECT_EQ(driver.ExecSCSICommand(0, nullptr, 0, SCSI_DIR_IN, rewind, 6), 0);
    EXPECT_GE(hookRuns.load(), 3);
}

} // namespace
