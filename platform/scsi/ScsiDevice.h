// One SCSI device as the driver layer sees it: a command block goes in, the
// device either completes it, answers CHECK CONDITION with sense data, or the
// transport fails without any answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scsi {

enum class DataDirection { None, In, Out };

// Operation codes of the sequential-access commands (6-byte forms) that the
// tape module sends and the virtual tape answers.
namespace TapeOpcode {
inline constexpr std::uint8_t Rewind = 0x01;
inline constexpr std::uint8_t Read6 = 0x08;
inline constexpr std::uint8_t Write6 = 0x0A;
inline constexpr std::uint8_t WriteFilemarks6 = 0x10;
inline constexpr std::uint8_t Space6 = 0x11;
inline constexpr std::uint8_t Inquiry = 0x12;
inline constexpr std::uint8_t ModeSelect6 = 0x15;
inline constexpr std::uint8_t LoadUnload = 0x1B;
} // namespace TapeOpcode

// Byte 1 of READ(6) and WRITE(6): the count is in blocks of the set length.
inline constexpr std::uint8_t FixedBlocks = 0x01;
// Byte 1 of SPACE(6): the count is in file marks.
inline constexpr std::uint8_t SpaceOverFilemarks = 0x01;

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

struct CommandOutcome
{
    enum class Kind { Good, CheckCondition, TransportFailure };
    Kind kind = Kind::Good;
    SenseData sense{};

    static CommandOutcome good() { return {}; }
    static CommandOutcome transportFailure() { return {Kind::TransportFailure, {}}; }
    // flags: any of SenseFilemark, SenseEndOfMedium, SenseIncorrectLength.
    static CommandOutcome checkCondition(SenseKey key, std::uint8_t asc, std::uint8_t ascq,
                                         std::uint8_t flags = 0);
};

struct Command
{
    const std::uint8_t *cdb = nullptr;
    std::size_t cdbLength = 0;
    DataDirection direction = DataDirection::None;
    std::uint8_t *data = nullptr;
    std::size_t dataLength = 0;
};

class ScsiDevice
{
public:
    virtual ~ScsiDevice() = default;
    // Runs one command to its end. Called from the driver's worker thread,
    // never for two commands at once.
    virtual CommandOutcome execute(const Command &command) = 0;
};

} // namespace scsi
