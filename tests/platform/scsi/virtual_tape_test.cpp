// The virtual tape driven through the driver library, command block by
// command block, as the tape module drives a real drive.
#include "AspiLibrary.h"
#include "VirtualTape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace scsi;

namespace {

// Every block in these tests is written and read at this length, and the fixed-block helpers below
// always move exactly one block of it.
constexpr std::uint32_t BlockLength = 512;

// What a test inspects after a command: the request's status, byte 2 of the sense data (the sense
// key in its low four bits, with the file mark, end-of-medium and incorrect-length flags above
// them) and byte 12, the additional sense code.
struct Reply
{
    std::uint8_t status;
    std::uint8_t senseByte2;
    std::uint8_t asc;
};

class VirtualTapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the current test's name, so separate runs and
        // separate tests never share a cartridge. Removing the folder first clears anything an
        // interrupted earlier run left behind.
        dir_ = fs::temp_directory_path()
            / ("vtape-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "cartridge.tape").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void openLibrary()
    {
        // The earlier library is dropped before the next one loads, so two libraries never exist
        // at once over the same cartridge file. Tests call this a second time to reopen the
        // cartridge the way a later run would find it.
        library_.reset();
        library_ = AspiLibrary::load(path_);
        ASSERT_TRUE(library_);
    }

    // Fills a value-initialized request, so every field not set here starts at zero, and copies
    // the command block into it. When SendASPI32Command answers Pending, the loop polls
    // waitForRequest in 100 ms slices until the request ends, with no overall limit. Any other
    // answer means the request has already finished, and its status and sense bytes are read from
    // it.
    Reply send(std::vector<std::uint8_t> cdb, std::uint8_t flags = 0, std::uint8_t *data = nullptr,
               std::uint32_t length = 0, std::uint8_t target = 0)
    {
        ExecRequest request{};
        request.command = ExecScsiCommand;
        request.flags = flags;
        request.target = target;
        request.data = data;
        request.dataLength = length;
        request.senseLength = RequestSenseLength;
        request.cdbLength = static_cast<std::uint8_t>(cdb.size());
        std::copy(cdb.begin(), cdb.end(), request.cdb);
        if (library_->SendASPI32Command(&request) == RequestStatus::Pending)
            while (!library_->waitForRequest(&request, std::chrono::milliseconds(100))) { }
        return {request.status.load(), request.sense[2], request.sense[12]};
    }

    Reply setBlockLength(std::uint32_t length)
    {
        // The parameter list is a four-byte header whose last byte announces one eight-byte block
        // descriptor. The descriptor's last three bytes hold the block length, most significant
        // first: 512 becomes 0x00 0x02 0x00 in bytes 9 to 11.
        std::uint8_t list[12] = {0, 0, 0x10, 8, 0, 0, 0, 0, 0};
        list[9] = static_cast<std::uint8_t>(length >> 16);
        list[10] = static_cast<std::uint8_t>(length >> 8);
        list[11] = static_cast<std::uint8_t>(length);
        return send({0x15, 0, 0, 0, 12, 0}, RequestDataOut, list, sizeof list);
    }
    Reply writeBlock(std::uint8_t fill, std::uint32_t length = BlockLength)
    {
        std::vector<std::uint8_t> block(length, fill);
        return send({0x0A, 1, 0, 0, 1, 0}, RequestDataOut, block.data(), length);
    }
    Reply readBlock(std::vector<std::uint8_t> &block)
    {
        // The buffer is resized to one block and zeroed before every read, so no bytes from an
        // earlier read stay in it.
        block.assign(BlockLength, 0);
        return send({0x08, 1, 0, 0, 1, 0}, RequestDataIn, block.data(), BlockLength);
    }
    // Writes one file mark. There is no data phase, so the flags and the buffer keep their
    // defaults.
    Reply writeFilemark() { return send({0x10, 1, 0, 0, 1, 0}); }
    Reply rewind() { return send({0x01, 0, 0, 0, 0, 0}); }
    Reply space(std::uint32_t count)
    {
        // Byte 1 set to 1 counts file marks rather than blocks. The count goes into bytes 2 to 4,
        // most significant first, so only its low 24 bits are sent.
        return send({0x11, 1, static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 8),
                     static_cast<std::uint8_t>(count), 0});
    }

    // Three tape files: blocks 1 1 | 2 | 3 3 3, each followed by a file mark.
    void recordThreeFiles()
    {
        // The block length is set once after loading. Each file's blocks use the file's number as
        // their fill byte, and the final rewind leaves the tape at its start for the test.
        openLibrary();
        ASSERT_EQ(setBlockLength(BlockLength).status, RequestStatus::Completed);
        const std::vector<std::vector<std::uint8_t>> files = {{1, 1}, {2}, {3, 3, 3}};
        for (const auto &file : files) {
            for (std::uint8_t fill : file)
                ASSERT_EQ(writeBlock(fill).status, RequestStatus::Completed);
            ASSERT_EQ(writeFilemark().status, RequestStatus::Completed);
        }
        ASSERT_EQ(rewind().status, RequestStatus::Completed);
    }

    fs::path dir_;
    std::string path_;
    std::unique_ptr<AspiLibrary> library_;
};

TEST_F(VirtualTapeTest, AnnouncesOneAdapterWithASequentialDeviceOnTargetZero)
{
    openLibrary();
    // The support info carries the status in bits 8 to 15 and the adapter count in the low byte;
    // exactly one adapter is expected.
    EXPECT_EQ(library_->GetASPI32SupportInfo(), (std::uint32_t{RequestStatus::Completed} << 8) | 1u);

    std::uint8_t answer[32]{};
    // The low five bits of byte 0 of the inquiry answer give the peripheral device type, where 1
    // means a sequential-access device. The last argument of send selects the target, and target 3
    // answers NoDevice.
    EXPECT_EQ(send({0x12, 0, 0, 0, 32, 0}, RequestDataIn, answer, 32).status, RequestStatus::Completed);
    EXPECT_EQ(answer[0] & 0x1F, 1);
    EXPECT_EQ(send({0x12, 0, 0, 0, 32, 0}, RequestDataIn, answer, 32, 3).status, RequestStatus::NoDevice);
}

TEST_F(VirtualTapeTest, ReadsBackWhatWasWrittenAndReportsFileMarksAndEndOfData)
{
    recordThreeFiles();
    std::vector<std::uint8_t> block;
    // A -1 marks a file mark. Reading over it fails with sense byte 2 equal to the file mark flag
    // alone, and the next read goes on with the following file's first block.
    const std::vector<int> expected = {1, 1, -1, 2, -1, 3, 3, 3, -1};
    for (int fill : expected) {
        const Reply reply = readBlock(block);
        if (fill < 0) {
            EXPECT_EQ(reply.status, RequestStatus::Error);
            EXPECT_EQ(reply.senseByte2, SenseFilemark);
        } else {
            ASSERT_EQ(reply.status, RequestStatus::Completed);
            EXPECT_EQ(block, std::vector<std::uint8_t>(BlockLength, static_cast<std::uint8_t>(fill)));
        }
    }
    // Nothing was recorded after the third file mark, so the read there reports the end of data as
    // BlankCheck.
    const Reply end = readBlock(block);
    EXPECT_EQ(end.status, RequestStatus::Error);
    EXPECT_EQ(end.senseByte2, static_cast<std::uint8_t>(SenseKey::BlankCheck));
}

TEST_F(VirtualTapeTest, SpacesForwardOverFileMarksAndStopsAtEndOfData)
{
    recordThreeFiles();
    // Starting from the beginning, spacing over two file marks lands on the first block of the
    // third file, whose fill byte is 3.
    ASSERT_EQ(space(2).status, RequestStatus::Completed);
    std::vector<std::uint8_t> block;
    ASSERT_EQ(readBlock(block).status, RequestStatus::Completed);
    EXPECT_EQ(block[0], 3);

    ASSERT_EQ(rewind().status, RequestStatus::Completed);
    // Only three file marks exist, so asking to space over four runs into the end of data and
    // fails with BlankCheck.
    const Reply beyond = space(4);
    EXPECT_EQ(beyond.status, RequestStatus::Error);
    EXPECT_EQ(beyond.senseByte2, static_cast<std::uint8_t>(SenseKey::BlankCheck));
}

TEST_F(VirtualTapeTest, KeepsTheRecordingAcrossReopeningAndCutsItWhereANewWriteStarts)
{
    recordThreeFiles();
    openLibrary(); // as the next run finds the cartridge
    // A reopened library knows no block length, so it is set again. Spacing over one file mark
    // then puts the tape at the first block of the second file, and writing there ends the
    // recording at the new block.
    ASSERT_EQ(setBlockLength(BlockLength).status, RequestStatus::Completed);
    ASSERT_EQ(space(1).status, RequestStatus::Completed);
    ASSERT_EQ(writeBlock(9).status, RequestStatus::Completed);
    ASSERT_EQ(rewind().status, RequestStatus::Completed);

    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> seen;
    Reply reply{};
    // The loop keeps reading while blocks come back or a file mark is met, recording 0xFF for each
    // mark. It stops at the end of data right after block 9: files two and three were cut, and no
    // mark follows block 9 because none was written.
    while ((reply = readBlock(block)).status == RequestStatus::Completed || reply.senseByte2 == SenseFilemark)
        seen.push_back(reply.status == RequestStatus::Completed ? block[0] : 0xFF);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 1, 0xFF, 9}));
}

TEST_F(VirtualTapeTest, RefusesTransfersThatDoNotMatchTheBlockLength)
{
    recordThreeFiles();
    // Fixed-block transfers before any block length is set.
    openLibrary();
    std::vector<std::uint8_t> block;
    // A freshly loaded library has no block length yet, so both fixed-block transfers are refused
    // with IllegalRequest.
    EXPECT_EQ(readBlock(block).senseByte2, static_cast<std::uint8_t>(SenseKey::IllegalRequest));
    EXPECT_EQ(writeBlock(7).senseByte2, static_cast<std::uint8_t>(SenseKey::IllegalRequest));

    // A data area shorter than one block.
    ASSERT_EQ(setBlockLength(BlockLength).status, RequestStatus::Completed);
    EXPECT_EQ(writeBlock(7, BlockLength / 2).senseByte2, static_cast<std::uint8_t>(SenseKey::IllegalRequest));

    // Blocks recorded with another length read as incorrect length.
    ASSERT_EQ(rewind().status, RequestStatus::Completed);
    // With the length set to 1024, reading the first block, which was recorded at 512, reports an
    // incorrect length.
    ASSERT_EQ(setBlockLength(BlockLength * 2).status, RequestStatus::Completed);
    std::vector<std::uint8_t> big(BlockLength * 2);
    const Reply reply = send({0x08, 1, 0, 0, 1, 0}, RequestDataIn, big.data(), BlockLength * 2);
    EXPECT_EQ(reply.status, RequestStatus::Error);
    EXPECT_EQ(reply.senseByte2, SenseIncorrectLength);
}

TEST_F(VirtualTapeTest, ADamagedBlockReadsAsAMediumError)
{
    recordThreeFiles();
    // The library is dropped before the cartridge file is changed by hand and loaded again.
    library_.reset();
    {
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(24 + 9 + 100); // inside the first block's data
        // The byte 0x55 differs from the fill byte 1 recorded at that place.
        file.put('\x55');
    }
    openLibrary();
    ASSERT_EQ(setBlockLength(BlockLength).status, RequestStatus::Completed);
    std::vector<std::uint8_t> block;
    const Reply reply = readBlock(block);
    EXPECT_EQ(reply.status, RequestStatus::Error);
    // Only the sense key in the low four bits is compared, so any flag bits reported with it do
    // not matter.
    EXPECT_EQ(reply.senseByte2 & 0x0F, static_cast<int>(SenseKey::MediumError));
}

TEST_F(VirtualTapeTest, AFullCartridgeReportsEndOfMediumAndKeepsWhatFitted)
{
    // The cartridge gets room for two times 512 plus 9 bytes, which holds two blocks, so the third
    // write overflows. The two blocks that fitted still read back, followed by the end of data.
    ASSERT_TRUE(VirtualTape::format(path_, 2 * (BlockLength + 9)));
    openLibrary();
    ASSERT_EQ(setBlockLength(BlockLength).status, RequestStatus::Completed);
    ASSERT_EQ(writeBlock(1).status, RequestStatus::Completed);
    ASSERT_EQ(writeBlock(2).status, RequestStatus::Completed);
    const Reply full = writeBlock(3);
    EXPECT_EQ(full.status, RequestStatus::Error);
    // The full write reports the end-of-medium flag together with VolumeOverflow as the sense key.
    EXPECT_EQ(full.senseByte2, SenseEndOfMedium | static_cast<std::uint8_t>(SenseKey::VolumeOverflow));

    ASSERT_EQ(rewind().status, RequestStatus::Completed);
    std::vector<std::uint8_t> block;
    EXPECT_EQ(readBlock(block).status, RequestStatus::Completed);
    EXPECT_EQ(readBlock(block).status, RequestStatus::Completed);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(readBlock(block).senseByte2, static_cast<std::uint8_t>(SenseKey::BlankCheck));
}

TEST_F(VirtualTapeTest, AnUnloadedCartridgeIsNotReadyUntilLoaded)
{
    recordThreeFiles();
    // Byte 4 of this command chooses the action: 0 unloads the cartridge, after which rewind fails
    // with NotReady, and 1 loads it again.
    ASSERT_EQ(send({0x1B, 0, 0, 0, 0, 0}).status, RequestStatus::Completed);
    const Reply reply = rewind();
    EXPECT_EQ(reply.status, RequestStatus::Error);
    EXPECT_EQ(reply.senseByte2, static_cast<std::uint8_t>(SenseKey::NotReady));
    ASSERT_EQ(send({0x1B, 0, 0, 0, 1, 0}).status, RequestStatus::Completed);
    EXPECT_EQ(rewind().status, RequestStatus::Completed);
}

TEST_F(VirtualTapeTest, AFileThatIsNotACartridgeIsNeitherUsedNorOverwritten)
{
    {
        std::ofstream other(path_, std::ios::binary);
        other << "precious data, not a tape";
    }
    // Loading over a file that is not a cartridge still returns a library. Its support info
    // reports FailedInit and the command is answered with InvalidAdapter, and reading the first
    // line back shows the file's bytes were left as written.
    openLibrary();
    EXPECT_EQ(library_->GetASPI32SupportInfo() >> 8, RequestStatus::FailedInit);
    EXPECT_EQ(send({0x01, 0, 0, 0, 0, 0}).status, RequestStatus::InvalidAdapter);
    std::ifstream check(path_);
    std::string content;
    std::getline(check, content);
    EXPECT_EQ(content, "precious data, not a tape");
}

TEST(TapeLibraryConfiguration, NoConfiguredDeviceMeansNoLibrary)
{
    ::unsetenv(TapeDeviceVariable);
    // Without an argument, load reads the device from TapeDeviceVariable. Both an unset and an
    // empty variable give no library, and the variable is left set to empty afterwards.
    EXPECT_EQ(AspiLibrary::load(), nullptr);
    ::setenv(TapeDeviceVariable, "", 1);
    EXPECT_EQ(AspiLibrary::load(), nullptr);
}

} // namespace
