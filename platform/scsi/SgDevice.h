// A real drive behind the Linux SCSI generic driver (/dev/sgN).
#pragma once

#include "ScsiDevice.h"

#include <memory>
#include <string>

namespace scsi {

// Sense data as the driver interface hands it on (fixed format), from the
// fixed or descriptor format a drive answers in.
SenseData fixedFormatSense(const std::uint8_t *raw, std::size_t length);

class SgDevice : public ScsiDevice
{
public:
    // Null when the node cannot be opened or does not speak SG_IO.
    static std::unique_ptr<SgDevice> open(const std::string &path);
    ~SgDevice() override;

    CommandOutcome execute(const Command &command) override;

private:
    explicit SgDevice(int fd)
        : fd_(fd)
    { }
    int fd_;
};

} // namespace scsi
