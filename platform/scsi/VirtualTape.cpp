/*
 * Emulates a tape drive over a file: a 24-byte header with a magic value, a format version and a
 * capacity, then records laid end to end. A block is a type byte, a little-endian length and a
 * CRC-32, followed by its data; a file mark is a single type byte. open checks the header and scan
 * builds records_, an index of the complete records; position_ indexes records_, so reads and
 * spaces walk the index and touch the file only for block data. execute dispatches the commands,
 * and writes go through appendRecords, which cuts the file at the write position and keeps the
 * file, fileSize_ and the index in step.
 */
#include "VirtualTape.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace scsi {
namespace {

using namespace TapeOpcode;

constexpr char Magic[8] = {'V', 'E', 'S', 'M', 'A', 'R', 'T', 'P'};
constexpr std::uint32_t FormatVersion = 1;
// Bytes 0-7 magic, 8-11 version, 12-15 zero, 16-23 capacity as two little-endian halves.
constexpr std::uint64_t HeaderSize = 24;
// One type byte, four length bytes and four CRC bytes.
constexpr std::uint64_t BlockRecordHeader = 9; // type, length, CRC
constexpr std::uint8_t BlockType = 'B';
constexpr std::uint8_t FilemarkType = 'F';
// The largest block length MODE SELECT accepts, 1,048,576 bytes.
constexpr std::uint32_t MaxBlockLength = 1u << 20;

// Least significant byte first: 0x00000200 is stored as 00 02 00 00.
void putLe32(std::uint8_t *at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getLe32(const std::uint8_t *at)
{
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16
        | std::uint32_t{at[3]} << 24;
}

// CDB counts and descriptor lengths are big-endian: 00 02 00 gives 512.
std::uint32_t getBe24(const std::uint8_t *at)
{
    return std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2];
}

std::uint32_t checksum(const std::uint8_t *data, std::size_t length)
{
    // zlib's CRC-32 started from 0; write stores the same value that read checks.
    return static_cast<std::uint32_t>(::crc32(0L, data, static_cast<uInt>(length)));
}

// Moves the whole length with pread or pwrite, resuming after interruptions
// and short transfers.
template<class Transfer, class Byte>
bool transferAt(Transfer transfer, int fd, Byte *bytes, std::size_t length, std::uint64_t offset)
{
    while (length > 0) {
        const ssize_t done = transfer(fd, bytes, length, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        // A transfer of zero bytes, such as a pread at end of file, counts as failure and ends the
        // loop.
        if (done <= 0)
            return false;
        bytes += done;
        length -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}

bool readAt(int fd, void *buffer, std::size_t length, std::uint64_t offset)
{
    return transferAt(::pread, fd, static_cast<std::uint8_t *>(buffer), length, offset);
}

bool writeAt(int fd, const void *buffer, std::size_t length, std::uint64_t offset)
{
    return transferAt(::pwrite, fd, static_cast<const std::uint8_t *>(buffer), length, offset);
}

CommandOutcome illegalRequest(std::uint8_t asc)
{
    return CommandOutcome::checkCondition(SenseKey::IllegalRequest, asc, 0);
}

// Additional sense codes used below.
constexpr std::uint8_t AscInvalidOpcode = 0x20;
constexpr std::uint8_t AscInvalidFieldInCdb = 0x24;
constexpr std::uint8_t AscInvalidFieldInParameters = 0x26;

CommandOutcome endOfDataReached()
{
    return CommandOutcome::checkCondition(SenseKey::BlankCheck, 0x00, 0x05);
}

} // namespace

bool VirtualTape::format(const std::string &path, std::uint64_t capacityBytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::uint8_t header[HeaderSize]{};
    std::memcpy(header, Magic, sizeof Magic);
    putLe32(header + 8, FormatVersion);
    // A capacity of 0 puts no limit on appended bytes.
    putLe32(header + 16, static_cast<std::uint32_t>(capacityBytes));
    putLe32(header + 20, static_cast<std::uint32_t>(capacityBytes >> 32));
    // The header is flushed before close; the result is true only when write, flush and close all
    // succeed.
    const bool written = writeAt(fd, header, sizeof header, 0) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

std::unique_ptr<VirtualTape> VirtualTape::open(const std::string &path)
{
    struct stat info
    {
    };
    // A missing file is created as an empty tape with no capacity limit; any other stat error, or
    // a failed format, gives null.
    if (::stat(path.c_str(), &info) != 0 && (errno != ENOENT || !format(path, 0)))
        return nullptr;

    bool writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // Permission and read-only file system errors fall back to a read-only tape, whose writes
    // answer DataProtect.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return nullptr;

    std::uint8_t header[HeaderSize];
    // A short file, a wrong magic value or another format version is refused.
    if (!readAt(fd, header, sizeof header, 0) || std::memcmp(header, Magic, sizeof Magic) != 0
        || getLe32(header + 8) != FormatVersion) {
        ::close(fd);
        return nullptr;
    }
    const std::uint64_t capacity = getLe32(header + 16) | std::uint64_t{getLe32(header + 20)} << 32;
    std::unique_ptr<VirtualTape> tape(new VirtualTape(fd, writable, capacity));
    // The tape already owns fd_, so dropping it on a failed scan closes the file.
    if (!tape->scan())
        return nullptr;
    return tape;
}

VirtualTape::VirtualTape(int fd, bool writable, std::uint64_t capacity)
    : fd_(fd)
    , writable_(writable)
    , capacity_(capacity)
{ }

VirtualTape::~VirtualTape()
{
    ::close(fd_);
}

// Builds the record index. A record cut short at the end of the file (a
// write that never finished) is not part of the recorded data.
bool VirtualTape::scan()
{
    struct stat info
    {
    };
    if (::fstat(fd_, &info) != 0)
        return false;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    // fileSize_ covers the whole file, including cut-short or unknown bytes after the last indexed
    // record, so the next append knows to cut them away.
    fileSize_ = fileSize;
    std::uint64_t offset = HeaderSize;
    while (offset < fileSize) {
        std::uint8_t head[BlockRecordHeader];
        // Near the end fewer than nine bytes may remain; only those are read, which is enough to
        // see a one-byte file mark.
        const std::size_t headLength =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, fileSize - offset));
        if (!readAt(fd_, head, headLength, offset))
            return false;
        if (head[0] == FilemarkType) {
            records_.push_back({offset, true, 0});
            offset += 1;
            continue;
        }
        // An unknown type byte or a block header cut short ends the index there.
        if (head[0] != BlockType || headLength < BlockRecordHeader)
            break;
        const std::uint32_t length = getLe32(head + 1);
        // A block whose data runs past the end of the file is a write that never finished, and it
        // ends the index.
        if (offset + BlockRecordHeader + length > fileSize)
            break;
        records_.push_back({offset, false, length});
        offset += BlockRecordHeader + length;
    }
    return true;
}

std::uint64_t VirtualTape::endOf(std::size_t index) const
{
    const Record &record = records_[index];
    // A block at offset 24 with length 512 ends at 24 + 9 + 512 = 545, where the next record
    // starts.
    return record.offset + (record.fileMark ? 1 : BlockRecordHeader + record.length);
}

CommandOutcome VirtualTape::execute(const Command &command)
{
    const std::uint8_t opcode = command.cdb[0];
    if (opcode == Inquiry)
        return inquiry(command);
    if (opcode == LoadUnload)
        return loadUnload(command);
    // Every other command needs a loaded medium; Inquiry and LoadUnload, handled above, do not.
    if (!loaded_)
        return CommandOutcome::checkCondition(SenseKey::NotReady, 0x3A, 0x00);
    // The remaining commands read CDB bytes up to index 4, so shorter blocks are refused.
    if (command.cdbLength < 6)
        return illegalRequest(AscInvalidFieldInCdb);

    switch (opcode) {
    case Rewind:
        // Rewind only moves before the first record; the file is not touched.
        position_ = 0;
        return CommandOutcome::good();
    case Read6:
        return read(command);
    case Write6:
        return write(command);
    case WriteFilemarks6:
        return writeFilemarks(command);
    case Space6:
        return space(command);
    case ModeSelect6:
        return modeSelect(command);
    default:
        return illegalRequest(AscInvalidOpcode);
    }
}

CommandOutcome VirtualTape::inquiry(const Command &command)
{
    if (command.direction != DataDirection::In || command.cdbLength < 6)
        return illegalRequest(AscInvalidFieldInCdb);
    std::array<std::uint8_t, 36> answer{};
    answer[0] = 0x01; // sequential-access device
    answer[1] = 0x80; // removable medium
    answer[2] = 0x02;
    answer[3] = 0x02;
    // Additional length 31: the bytes after byte 4 of the 36-byte answer.
    answer[4] = static_cast<std::uint8_t>(answer.size() - 5);
    std::memcpy(&answer[8], "VESMAR  VIRTUAL TAPE    1.0 ", 28);
    // The least of the allocation length in CDB byte 4, the buffer length and 36.
    const std::size_t length = std::min<std::size_t>({command.cdb[4], command.dataLength, answer.size()});
    std::copy_n(answer.begin(), length, command.data);
    return CommandOutcome::good();
}

CommandOutcome VirtualTape::loadUnload(const Command &command)
{
    if (command.cdbLength < 6)
        return illegalRequest(AscInvalidFieldInCdb);
    // Bit 0 of byte 4 set loads, clear unloads; both leave the tape at its beginning.
    loaded_ = (command.cdb[4] & 0x01) != 0;
    position_ = 0;
    return CommandOutcome::good();
}

CommandOutcome VirtualTape::modeSelect(const Command &command)
{
    // CDB byte 4 is the parameter list length; the list's four-byte header must fit in it, and the
    // buffer must hold it.
    const std::size_t listLength = command.cdb[4];
    if (command.direction != DataDirection::Out || command.dataLength < listLength || listLength < 4)
        return illegalRequest(AscInvalidFieldInCdb);
    const std::uint8_t *list = command.data;
    const std::uint8_t descriptorLength = list[3];
    // Without a block descriptor the block length stays as it was.
    if (descriptorLength == 0)
        return CommandOutcome::good();
    if (descriptorLength != 8 || listLength < 12)
        return illegalRequest(AscInvalidFieldInParameters);
    // The descriptor follows the four-byte header and its last three bytes, list bytes 9-11, hold
    // the block length; 0 is accepted, after which READ and WRITE are refused until a non-zero
    // length is set.
    const std::uint32_t length = getBe24(list + 9);
    if (length > MaxBlockLength)
        return illegalRequest(AscInvalidFieldInParameters);
    blockLength_ = length;
    return CommandOutcome::good();
}

CommandOutcome VirtualTape::read(const Command &command)
{
    const bool fixed = (command.cdb[1] & FixedBlocks) != 0;
    const std::uint32_t count = getBe24(command.cdb + 2);
    // Only fixed-block transfers are served, and the buffer must hold the count: 4 blocks of 512
    // bytes need at least 2048.
    if (!fixed || blockLength_ == 0 || command.direction != DataDirection::In
        || command.dataLength < std::uint64_t{count} * blockLength_)
        return illegalRequest(AscInvalidFieldInCdb);

    for (std::uint32_t i = 0; i < count; ++i) {
        // Running off the recorded data stops the transfer; blocks already read stay in the
        // buffer.
        if (position_ == records_.size())
            return endOfDataReached();
        // position_ moves past the record before it is checked, so a file mark or a wrong-length
        // block is passed over and the next read starts after it.
        const Record record = records_[position_++];
        if (record.fileMark)
            return CommandOutcome::checkCondition(SenseKey::NoSense, 0x00, 0x01, SenseFilemark);
        if (record.length != blockLength_)
            return CommandOutcome::checkCondition(SenseKey::NoSense, 0x00, 0x00, SenseIncorrectLength);
        std::uint8_t *into = command.data + std::size_t{i} * blockLength_;
        std::uint8_t crc[4];
        // The stored CRC sits at offset + 5, after type and length; the data starts at offset + 9.
        if (!readAt(fd_, crc, sizeof crc, record.offset + 5)
            || !readAt(fd_, into, record.length, record.offset + BlockRecordHeader)
            || checksum(into, record.length) != getLe32(crc))
            return CommandOutcome::checkCondition(SenseKey::MediumError, 0x11, 0x00);
    }
    return CommandOutcome::good();
}

CommandOutcome VirtualTape::write(const Command &command)
{
    const bool fixed = (command.cdb[1] & FixedBlocks) != 0;
    const std::uint32_t count = getBe24(command.cdb + 2);
    if (!fixed || blockLength_ == 0 || command.direction != DataDirection::Out
        || command.dataLength != std::uint64_t{count} * blockLength_)
        return illegalRequest(AscInvalidFieldInCdb);

    // The whole transfer is encoded first and appended in one write, so a refused or failed append
    // adds no block.
    std::vector<std::uint8_t> bytes;
    std::vector<Record> records;
    bytes.reserve(count * (BlockRecordHeader + blockLength_));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t *block = command.data + std::size_t{i} * blockLength_;
        // Offsets are relative to bytes; appendRecords adds the file position where they land.
        records.push_back({bytes.size(), false, blockLength_});
        std::uint8_t head[BlockRecordHeader];
        head[0] = BlockType;
        putLe32(head + 1, blockLength_);
        putLe32(head + 5, checksum(block, blockLength_));
        bytes.insert(bytes.end(), head, head + sizeof head);
        bytes.insert(bytes.end(), block, block + blockLength_);
    }
    return appendRecords(bytes, records);
}

CommandOutcome VirtualTape::writeFilemarks(const Command &command)
{
    const std::uint32_t count = getBe24(command.cdb + 2);
    if (count == 0) {
        // No marks: the drive only writes out what it holds in its buffer.
        if (writable_ && ::fsync(fd_) != 0)
            return CommandOutcome::checkCondition(SenseKey::MediumError, 0x0C, 0x00);
        return CommandOutcome::good();
    }
    std::vector<std::uint8_t> bytes;
    std::vector<Record> records;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each mark is the type byte alone.
        records.push_back({bytes.size(), true, 0});
        bytes.push_back(FilemarkType);
    }
    return appendRecords(bytes, records);
}

// Writing on a tape ends the recorded data at the write position: whatever
// lay beyond it is gone, as on a real tape.
CommandOutcome VirtualTape::appendRecords(const std::vector<std::uint8_t> &bytes,
                                          const std::vector<Record> &records)
{
    if (!writable_)
        return CommandOutcome::checkCondition(SenseKey::DataProtect, 0x27, 0x00);

    // New records go where the record before position_ ends; at position 0 that is just after the
    // 24-byte header.
    const std::uint64_t start = position_ == 0 ? HeaderSize : endOf(position_ - 1);
    // Capacity counts bytes after the header: with capacity 1000 and start 900, one 512-byte block
    // needs 876 + 521 = 1397, so it is refused.
    if (capacity_ != 0 && start - HeaderSize + bytes.size() > capacity_)
        return CommandOutcome::checkCondition(SenseKey::VolumeOverflow, 0x00, 0x02, SenseEndOfMedium);
    // Everything from the write position on leaves the index before the file changes.
    records_.resize(position_);
    // Cutting the file costs a journal transaction: only when something lies
    // beyond the write position (older recording, or a record cut short).
    const bool cut = fileSize_ != start && ::ftruncate(fd_, static_cast<off_t>(start)) != 0;
    if (cut || !writeAt(fd_, bytes.data(), bytes.size(), start)) {
        // Keep the file equal to the index: a half-written record is dropped.
        fileSize_ = ::ftruncate(fd_, static_cast<off_t>(start)) == 0 ? start : fileSize_;
        return CommandOutcome::checkCondition(SenseKey::MediumError, 0x0C, 0x00);
    }
    fileSize_ = start + bytes.size();
    for (Record record : records) {
        record.offset += start;
        records_.push_back(record);
    }
    // The position ends after the last appended record, so a following write continues there.
    position_ = records_.size();
    return CommandOutcome::good();
}

CommandOutcome VirtualTape::space(const Command &command)
{
    // The code is in the low three bits of byte 1.
    const std::uint8_t code = command.cdb[1] & 0x07;
    std::uint32_t count = getBe24(command.cdb + 2);
    // Only forward over file marks: a negative count has its top bit set.
    if (code != SpaceOverFilemarks || (count & 0x800000u) != 0)
        return illegalRequest(AscInvalidFieldInCdb);
    // Blocks between marks are passed over without reading them; count drops only at a file mark,
    // and running off the data leaves position_ at the end.
    while (count > 0) {
        if (position_ == records_.size())
            return endOfDataReached();
        if (records_[position_++].fileMark)
            --count;
    }
    return CommandOutcome::good();
}

} // namespace scsi
