/*
 * Sends SCSI command blocks through the driver library and builds tape operations on top of them.
 * TASPI32 packs each command into an ExecRequest for host adapter 0 and LUN 0. When the library
 * reports a request pending, it waits in slices, running the message hook between them, then maps
 * the request status to the SCSI_STATUS values. TSCSITape sends six-byte commands to target_,
 * which stays -1 until OpenTape finds the first sequential-access target and sets the block
 * length.
 */
#include "wnaspi32.h"

#include "AspiLibrary.h"

#include <algorithm>
#include <chrono>

namespace {

// Targets 0 to 7 are searched, inclusive.
constexpr int MaxTarget = 7;
constexpr int SequentialAccessDevice = 1;
constexpr int InquiryLength = 32;
// Block length OpenTape asks the drive for.
constexpr int DefaultBlockLength = 8192;
// How often the message hook runs while a command is under way.
constexpr std::chrono::milliseconds MessageInterval(20);

using namespace scsi::TapeOpcode;
using scsi::FixedBlocks;
// Bit 0 of byte 1: the drive reports completion at once instead of when the operation ends.
constexpr std::uint8_t Immediate = 0x01;

// A 6-byte command whose bytes 2 to 4 carry a count, most significant first.
std::array<std::uint8_t, 6> countCommand(std::uint8_t opcode, std::uint8_t byte1, std::uint32_t count)
{
    // A count of 1 gives bytes 0, 0, 1; 0x012345 gives 0x01, 0x23, 0x45. Bits above the low 24 are
    // dropped.
    return {opcode,
            byte1,
            static_cast<std::uint8_t>(count >> 16),
            static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(count),
            0};
}

} // namespace

// --- TASPI32 -----------------------------------------------------------------

TASPI32::TASPI32(MessageHook processMessages)
    : TASPI32(scsi::AspiLibrary::load(), std::move(processMessages))
{ }

// A null library raises TASPIException before any call is made through it.
TASPI32::TASPI32(std::unique_ptr<scsi::AspiLibrary> library, MessageHook processMessages)
    : library_(std::move(library))
    , processMessages_(std::move(processMessages))
{
    if (!library_)
        throw TASPIException("ASPI-Driver DLL (wnaspi32.dll) not found");
    // Bits 8 to 15 hold a status and the low byte the adapter count, e.g. 0x0302 gives status 3
    // and 2 adapters. The count is kept only when the status is not FailedInit; otherwise it stays
    // 0 and managerPresent_ false.
    const std::uint32_t info = library_->GetASPI32SupportInfo();
    if (((info >> 8) & 0xFF) != scsi::RequestStatus::FailedInit) {
        managerPresent_ = true;
        hostAdapterCount_ = static_cast<int>(info & 0xFF);
    }
}

TASPI32::~TASPI32() = default;

int TASPI32::ExecSCSICommand(int target, void *data, std::uint32_t dataLength, int direction,
                             const std::uint8_t *cdb, int cdbLength)
{
    scsi::ExecRequest request{};
    request.command = scsi::ExecScsiCommand;
    request.hostAdapter = 0;
    request.flags = direction == SCSI_DIR_OUT ? scsi::RequestDataOut : scsi::RequestDataIn;
    request.target = static_cast<std::uint8_t>(target);
    request.lun = 0;
    request.dataLength = dataLength;
    request.data = static_cast<std::uint8_t *>(data);
    request.senseLength = scsi::RequestSenseLength;
    // The clamp keeps the copy to at most 16 bytes, and a negative length copies none.
    request.cdbLength = static_cast<std::uint8_t>(std::clamp(cdbLength, 0, 16));
    std::copy_n(cdb, request.cdbLength, request.cdb);

    std::uint32_t status = library_->SendASPI32Command(&request);
    // Only a pending request is waited for. Any other status comes back from the send call itself
    // and is mapped at once.
    if (status == scsi::RequestStatus::Pending) {
        // Each wait lasts at most MessageInterval, so the hook runs about every 20 ms. The loop
        // ends only when waitForRequest reports the request done.
        while (!library_->waitForRequest(&request, MessageInterval)) {
            if (processMessages_)
                processMessages_();
        }
        status = request.status.load();
    }

    switch (status) {
    case scsi::RequestStatus::Completed:
        return SCSI_STATUS_OK;
    case scsi::RequestStatus::Aborted:
        return SCSI_STATUS_ABORTED;
    case scsi::RequestStatus::Error:
        // On a device error the result is byte 2 of the sense data, which carries the file mark,
        // end-of-medium and length bits and the sense key.
        return request.sense[2];
    default:
        return SCSI_STATUS_FAILED;
    }
}

int TASPI32::InquiryDeviceType(int target)
{
    std::uint8_t answer[InquiryLength]{};
    const std::uint8_t cdb[6] = {Inquiry, 0, 0, 0, InquiryLength, 0};
    if (ExecSCSICommand(target, answer, sizeof answer, SCSI_DIR_IN, cdb, sizeof cdb) != SCSI_STATUS_OK)
        return -1;
    // The low five bits of byte 0 give the peripheral device type; a failed command gives -1
    // instead.
    return answer[0] & 0x1F;
}

int TASPI32::FindTapeTarget()
{
    // Returns the lowest matching target, so with tape drives at 3 and 5 the result is 3.
    for (int target = 0; target <= MaxTarget; ++target) {
        if (InquiryDeviceType(target) == SequentialAccessDevice)
            return target;
    }
    return -1;
}

// --- TSCSITape ---------------------------------------------------------------

TSCSITape::TSCSITape(TASPI32::MessageHook processMessages)
    : driver_(std::make_unique<TASPI32>(std::move(processMessages)))
{ }

TSCSITape::TSCSITape(std::unique_ptr<TASPI32> driver)
    : driver_(std::move(driver))
{ }

// Rewinds without waiting, and only when OpenTape found a drive; the result is ignored.
TSCSITape::~TSCSITape()
{
    if (target_ >= 0)
        RewindTape(false);
}

int TSCSITape::Send(const CommandBlock &cdb, void *data, std::uint32_t dataLength, int direction)
{
    return driver_->ExecSCSICommand(target_, data, dataLength, direction, cdb.data(),
                                    static_cast<int>(cdb.size()));
}

int TSCSITape::OpenTape()
{
    if (!driver_->ManagerPresent())
        return -1;
    if (driver_->HostAdapterCount() == 0)
        return -2;
    // target_ must be set before SetTapeBlockSize, which refuses while it is -1. If the block size
    // command fails, blockLength_ stays 0, so WriteTapeBlock refuses every positive length.
    const int target = driver_->FindTapeTarget();
    if (target < 0)
        return -3;
    target_ = target;
    SetTapeBlockSize(DefaultBlockLength);
    return 0;
}

int TSCSITape::WriteTapeBlock(const void *data, int length)
{
    // Nothing is sent when length is larger than the accepted block length; e.g. 9000 against 8192
    // gives -1.
    if (length > blockLength_)
        return -1;
    // Asks for one fixed block. The cast only meets Send's signature, since this direction sends
    // the data out.
    return Send(countCommand(Write6, FixedBlocks, 1), const_cast<void *>(data),
                static_cast<std::uint32_t>(length), SCSI_DIR_OUT);
}

int TSCSITape::ReadTapeBlock(void *area, int length, int &count)
{
    int status;
    do {
        // The command is repeated while the status is exactly 0x80. A sense byte with further bits
        // set, such as file mark plus end of medium, ends the loop.
        status =
            Send(countCommand(Read6, FixedBlocks, 1), area, static_cast<std::uint32_t>(length), SCSI_DIR_IN);
    } while (status == SCSI_STATUS_FILEMARK);
    count = status == SCSI_STATUS_OK ? length : 0;
    return status;
}

int TSCSITape::WriteTapeFilemark()
{
    // Writes one file mark with the immediate bit, so the call returns before the mark is on the
    // medium.
    return Send(countCommand(WriteFilemarks6, Immediate, 1));
}

int TSCSITape::FlushTapeBuffer()
{
    // A count of zero file marks writes no mark; it only makes the drive empty its buffer.
    return Send(countCommand(WriteFilemarks6, 0, 0));
}

int TSCSITape::SetTapeBlockSize(int length)
{
    // The length travels in three bytes: a longer one would reach the drive
    // cut down to another length (0: variable blocks).
    if (target_ < 0 || length <= 0 || length > 0xFFFFFF)
        return -1;
    const auto value = static_cast<std::uint32_t>(length);
    // The last three bytes carry the length, most significant first; 8192 gives 0x00, 0x20, 0x00.
    std::uint8_t parameters[12] = {0,
                                   0,
                                   0x10,
                                   8,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value)};
    const int status =
        Send({ModeSelect6, 0, 0, 0, sizeof parameters, 0}, parameters, sizeof parameters, SCSI_DIR_OUT);
    // The length the drive did not accept is not the one it writes with.
    if (status == SCSI_STATUS_OK)
        blockLength_ = length;
    return status;
}

int TSCSITape::UnloadTape()
{
    if (target_ < 0)
        return -1;
    return Send({LoadUnload, 0, 0, 0, 0, 0});
}

int TSCSITape::SpaceFilemarks(int count)
{
    if (target_ < 0)
        return -1;
    int status;
    do {
        // The count is cast to unsigned, and countCommand keeps its low 24 bits, so -1 goes out as
        // FF FF FF. The command is repeated while the status is exactly the file-mark value.
        status = Send(countCommand(Space6, scsi::SpaceOverFilemarks, static_cast<std::uint32_t>(count)));
    } while (status == SCSI_STATUS_FILEMARK);
    return status;
}

int TSCSITape::RewindTape(bool wait)
{
    // Without wait the immediate bit is set and the drive answers before the tape is back at the
    // start.
    return Send({Rewind, static_cast<std::uint8_t>(wait ? 0 : Immediate), 0, 0, 0, 0});
}
