// One SCSI device as the driver layer sees it: a command block goes in, the
// device either completes it, answers CHECK CONDITION with sense data, or the
// transport fails without any answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scsi {

enum class DataDirection { None, In, Out };

// Fixed-format sense data, as far as the driver interface hands it on.
using SenseData = std::array<std::uint8_t, 14>;

// Bits of sense byte 2 beside the sense key.
inline constexpr std::uint8_t SenseFilemark = 0x80;
inline constexpr std::uint8_t SenseEndOfMedium = 0x40;
inline constexpr std::uint8_t SenseIncorrectLength = 0x20;

enum class SenseKey : std::uint8_t {
    NoSense = 0x0,
    NotReady = 0x2,
    MediumError = 0x3,
    IllegalRequest = 0x5,
    DataProtect = 0x7,
    BlankCheck = 0x8,
    VolumeOverflow = 0xD,
};

struct CommandOutcome {
    enum class Kind { Good, CheckCondition, TransportFailure };
    Kind kind = Kind::Good;
    SenseData sense{};

    static CommandOutcome good() { return {}; }
    static CommandOutcome transportFailure() { return {Kind::TransportFailure, {}}; }
    // flags: any of SenseFilemark, SenseEndOfMedium, SenseIncorrectLength.
    static CommandOutcome checkCondition(SenseKey key, std::uint8_t asc, std::uint8_t ascq,
                                         std::uint8_t flags = 0);
};

struct Command {
    const std::uint8_t *cdb = nullptr;
    std::size_t cdbLength = 0;
    DataDirection direction = DataDirection::None;
    std::uint8_t *data = nullptr;
    std::size_t dataLength = 0;
};

class ScsiDevice {
public:
    virtual ~ScsiDevice() = default;
    // Runs one command to its end. Called from the driver's worker thread,
    // never for two commands at once.
    virtual CommandOutcome execute(const Command &command) = 0;
};

} // namespace scsi
