#include "SgDevice.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace scsi {
namespace {

constexpr unsigned char CheckConditionStatus = 0x02;
constexpr int FirstSgIoVersion = 30000;

// Rewinding, spacing and unloading move the whole tape: give them an hour.
// Everything else ends within minutes even on a slow drive.
unsigned int timeoutFor(std::uint8_t opcode)
{
    switch (opcode) {
    case 0x01: // REWIND
    case 0x11: // SPACE
    case 0x1B: // LOAD/UNLOAD
    case 0x10: // WRITE FILEMARKS (may flush the drive's buffer)
        return 60u * 60u * 1000u;
    default:
        return 5u * 60u * 1000u;
    }
}

} // namespace

// Drives may answer in descriptor format; callers read the fixed format's
// byte 2 (flags and sense key), so build that from the descriptors.
SenseData fixedFormatSense(const std::uint8_t *raw, std::size_t length)
{
    SenseData fixed{};
    if (length == 0)
        return fixed;
    const std::uint8_t responseCode = raw[0] & 0x7F;
    if (responseCode != 0x72 && responseCode != 0x73) {
        std::copy_n(raw, std::min(length, fixed.size()), fixed.begin());
        return fixed;
    }
    fixed[0] = 0x70;
    if (length > 3) {
        fixed[2] = raw[1] & 0x0F;
        fixed[12] = raw[2];
        fixed[13] = raw[3];
    }
    // Stream-commands descriptor (type 4) carries the file-mark, end-of-medium
    // and incorrect-length bits in the same positions as fixed byte 2.
    const std::size_t end = length > 7 ? std::min<std::size_t>(length, 8u + raw[7]) : 0;
    std::size_t at = 8;
    while (at + 1 < end) {
        const std::size_t descriptorLength = raw[at + 1] + 2u;
        if (raw[at] == 0x04 && at + 3 < end)
            fixed[2] |= raw[at + 3] & 0xE0;
        at += descriptorLength;
    }
    fixed[7] = static_cast<std::uint8_t>(fixed.size() - 8);
    return fixed;
}

std::unique_ptr<SgDevice> SgDevice::open(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    int version = 0;
    if (::ioctl(fd, SG_GET_VERSION_NUM, &version) < 0 || version < FirstSgIoVersion) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SgDevice>(new SgDevice(fd));
}

SgDevice::~SgDevice()
{
    ::close(fd_);
}

CommandOutcome SgDevice::execute(const Command &command)
{
    unsigned char sense[32]{};
    sg_io_hdr_t header{};
    header.interface_id = 'S';
    header.cmdp = const_cast<unsigned char *>(command.cdb);
    header.cmd_len = static_cast<unsigned char>(command.cdbLength);
    header.dxferp = command.data;
    header.dxfer_len = static_cast<unsigned int>(command.dataLength);
    switch (command.direction) {
    case DataDirection::None:
        header.dxfer_direction = SG_DXFER_NONE;
        break;
    case DataDirection::In:
        header.dxfer_direction = SG_DXFER_FROM_DEV;
        break;
    case DataDirection::Out:
        header.dxfer_direction = SG_DXFER_TO_DEV;
        break;
    }
    header.sbp = sense;
    header.mx_sb_len = sizeof sense;
    header.timeout = timeoutFor(command.cdb[0]);

    int result;
    do {
        result = ::ioctl(fd_, SG_IO, &header);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return CommandOutcome::transportFailure();
    if ((header.info & SG_INFO_OK_MASK) == SG_INFO_OK)
        return CommandOutcome::good();
    // Only a device's CHECK CONDITION with sense data says what went wrong;
    // adapter and driver failures (time-outs, resets) carry none.
    const bool checkCondition = (header.status & 0x7E) == CheckConditionStatus;
    if (header.host_status != 0 || !checkCondition || header.sb_len_wr == 0)
        return CommandOutcome::transportFailure();
    return {CommandOutcome::Kind::CheckCondition, fixedFormatSense(sense, header.sb_len_wr)};
}

} // namespace scsi
