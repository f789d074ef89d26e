// A tape drive with its cartridge kept in one file, for machines without a
// drive and for tests. It answers the sequential-access commands the backup
// program sends, with the sense data a drive would give: file marks met,
// end of data, end of medium, damaged blocks, write protection.
//
// File layout (little-endian):
//   header   "VESMARTP", u32 version (1), u32 reserved, u64 capacity in bytes
//            of recorded data (0: as much as the file system holds)
//   records  'B' u32 length, u32 CRC-32 of the data, data    one tape block
//            'F'                                               one file mark
// The end of the file is the end of the recorded data. A block whose CRC does
// not match reads as a medium error, as a damaged spot on a real tape does.
#pragma once

#include "ScsiDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scsi {

class VirtualTape : public ScsiDevice
{
public:
    // Opens the cartridge file, creating an empty unlimited one when the
    // path does not exist yet. Null when it cannot be opened or created, or
    // when the file is not a cartridge (nothing else is ever overwritten).
    static std::unique_ptr<VirtualTape> open(const std::string &path);
    // Writes a new, empty cartridge of the given capacity, replacing the file.
    [[nodiscard]] static bool format(const std::string &path, std::uint64_t capacityBytes);

    ~VirtualTape() override;

    CommandOutcome execute(const Command &command) override;

private:
    struct Record
    {
        std::uint64_t offset; // of the record's type byte
        bool fileMark;
        std::uint32_t length; // data bytes of a block
    };

    VirtualTape(int fd, bool writable, std::uint64_t capacity);
    [[nodiscard]] bool scan();
    std::uint64_t endOf(std::size_t index) const;

    CommandOutcome inquiry(const Command &command);
    CommandOutcome modeSelect(const Command &command);
    CommandOutcome read(const Command &command);
    CommandOutcome write(const Command &command);
    CommandOutcome writeFilemarks(const Command &command);
    CommandOutcome space(const Command &command);
    CommandOutcome loadUnload(const Command &command);

    CommandOutcome appendRecords(const std::vector<std::uint8_t> &bytes, const std::vector<Record> &records);

    int fd_;
    bool writable_;
    std::uint64_t capacity_;
    bool loaded_ = true;
    std::uint32_t blockLength_ = 0; // 0: variable blocks, set by MODE SELECT
    std::uint64_t fileSize_ = 0;
    std::vector<Record> records_;
    std::size_t position_ = 0; // index of the next record
};

} // namespace scsi
