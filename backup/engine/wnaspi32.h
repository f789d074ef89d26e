// SCSI tape access for the backup engine: TASPI32 sends command blocks through
// the SCSI driver library (platform/scsi), TSCSITape drives a sequential-access
// device with fixed-length blocks on top of it.
//
// Every command waits for its completion on the calling thread; while it
// waits, the caller's message hook runs, so a window stays alive during a
// rewind that takes minutes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace scsi {
class AspiLibrary;
}

class TASPIException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Directions of ExecSCSICommand.
inline constexpr int SCSI_DIR_IN = 1;
inline constexpr int SCSI_DIR_OUT = 2;

// Command status, as ExecSCSICommand and the tape operations return it:
// 0 completed, 8 aborted, 9 any other failure, otherwise byte 2 of the
// device's sense data (file mark 0x80, end of medium 0x40, incorrect length
// 0x20, sense key in the low four bits).
inline constexpr int SCSI_STATUS_OK = 0;
inline constexpr int SCSI_STATUS_ABORTED = 8;
inline constexpr int SCSI_STATUS_FAILED = 9;
inline constexpr int SCSI_STATUS_FILEMARK = 0x80;

class TASPI32
{
public:
    using MessageHook = std::function<void()>;

    // Loads the driver library for the configured tape device (VESMAR_TAPE);
    // raises TASPIException when none is configured.
    explicit TASPI32(MessageHook processMessages = {});
    // Over a library of the caller's choosing.
    TASPI32(std::unique_ptr<scsi::AspiLibrary> library, MessageHook processMessages);
    ~TASPI32();

    TASPI32(const TASPI32 &) = delete;
    TASPI32 &operator=(const TASPI32 &) = delete;

    [[nodiscard]] bool ManagerPresent() const { return managerPresent_; }
    int HostAdapterCount() const { return hostAdapterCount_; }

    int ExecSCSICommand(int target, void *data, std::uint32_t dataLength, int direction,
                        const std::uint8_t *cdb, int cdbLength);
    // Peripheral device type (0 to 31) of the target, or -1.
    int InquiryDeviceType(int target);
    // First target from 0 to 7 holding a sequential-access device, or -1.
    int FindTapeTarget();

private:
    std::unique_ptr<scsi::AspiLibrary> library_;
    MessageHook processMessages_;
    bool managerPresent_ = false;
    int hostAdapterCount_ = 0;
};

class TSCSITape
{
public:
    explicit TSCSITape(TASPI32::MessageHook processMessages = {});
    explicit TSCSITape(std::unique_ptr<TASPI32> driver);
    ~TSCSITape();

    TSCSITape(const TSCSITape &) = delete;
    TSCSITape &operator=(const TSCSITape &) = delete;

    // 0, or -1 no driver manager, -2 no host adapter, -3 no tape drive.
    int OpenTape();
    // One fixed block. -1 (nothing sent) when length exceeds the block length.
    int WriteTapeBlock(const void *data, int length);
    // One fixed block, passing over file marks. count is length when a block
    // was read and 0 otherwise; the result is the command status.
    int ReadTapeBlock(void *area, int length, int &count);
    int WriteTapeFilemark();
    // Makes the drive write its buffered blocks to the medium.
    int FlushTapeBuffer();
    // MODE SELECT with the given block length; the status of the command, -1
    // when no drive has been found.
    int SetTapeBlockSize(int length);
    int UnloadTape();
    int SpaceFilemarks(int count);
    int RewindTape(bool wait);

    int Target() const { return target_; }
    int BlockLength() const { return blockLength_; }

private:
    using CommandBlock = std::array<std::uint8_t, 6>;
    int Send(const CommandBlock &cdb, void *data = nullptr, std::uint32_t dataLength = 0,
             int direction = SCSI_DIR_IN);

    std::unique_ptr<TASPI32> driver_;
    int target_ = -1;
    int blockLength_ = 0;
};
