// The SCSI driver library the tape module talks to: one host adapter with one
// device on target 0, logical unit 0. The device is a tape drive behind Linux
// SCSI generic (/dev/sgN) or a virtual tape kept in a file; which one is named
// by the environment variable VESMAR_TAPE.
//
// Requests follow the driver's asynchronous model: SendASPI32Command starts a
// command and answers RequestStatus::Pending; the command runs on a worker
// thread (an SG_IO call can block for minutes while a drive rewinds) and the
// caller polls the request's status, which lets it keep its window alive.
#pragma once

#include "ScsiDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace scsi {

inline constexpr const char *TapeDeviceVariable = "VESMAR_TAPE";

// Values of ExecRequest::status and of the status byte of GetASPI32SupportInfo.
namespace RequestStatus {
inline constexpr std::uint8_t Pending = 0x00;
inline constexpr std::uint8_t Completed = 0x01;
inline constexpr std::uint8_t Aborted = 0x02;
inline constexpr std::uint8_t AbortFailed = 0x03;
inline constexpr std::uint8_t Error = 0x04; // the sense area says why
inline constexpr std::uint8_t InvalidCommand = 0x80;
inline constexpr std::uint8_t InvalidAdapter = 0x81;
inline constexpr std::uint8_t NoDevice = 0x82;
// The command did not complete and the device gave no usable sense data.
inline constexpr std::uint8_t DeviceFailure = 0x83;
inline constexpr std::uint8_t FailedInit = 0xE4;
} // namespace RequestStatus

inline constexpr std::uint8_t ExecScsiCommand = 2;
inline constexpr std::uint8_t RequestDataIn = 0x08;
inline constexpr std::uint8_t RequestDataOut = 0x10;
inline constexpr std::size_t RequestSenseLength = 14;

// Execute-SCSI-command request block. Zero it (value-initialise), fill it,
// hand it to SendASPI32Command and keep it alive until its status leaves
// Pending.
struct ExecRequest
{
    std::uint8_t command = 0;
    std::atomic<std::uint8_t> status{RequestStatus::Pending};
    std::uint8_t hostAdapter = 0;
    std::uint8_t flags = 0;
    std::uint8_t target = 0;
    std::uint8_t lun = 0;
    std::uint32_t dataLength = 0;
    std::uint8_t *data = nullptr;
    std::uint8_t senseLength = 0;
    std::uint8_t cdbLength = 0;
    std::uint8_t cdb[16]{};
    std::uint8_t sense[RequestSenseLength]{};
};

class AspiLibrary
{
public:
    // The library for the device named by VESMAR_TAPE; null when no tape
    // device is configured on this machine.
    static std::unique_ptr<AspiLibrary> load();
    // The library for the given device path; a character device is driven
    // through SG_IO, anything else is a virtual tape file.
    static std::unique_ptr<AspiLibrary> load(const std::string &devicePath);
    // A library over a device of the caller's making.
    explicit AspiLibrary(std::unique_ptr<ScsiDevice> device);
    ~AspiLibrary();

    AspiLibrary(const AspiLibrary &) = delete;
    AspiLibrary &operator=(const AspiLibrary &) = delete;

    // Status in bits 8-15 (Completed, or FailedInit when the device could
    // not be opened), number of host adapters in bits 0-7.
    std::uint32_t GetASPI32SupportInfo() const;
    // Starts the request. Answers Pending when it was started, otherwise the
    // final status, which is also stored in the request.
    std::uint32_t SendASPI32Command(ExecRequest *request);
    // Waits up to timeout for a started request to leave Pending; true when it has.
    [[nodiscard]] bool waitForRequest(const ExecRequest *request, std::chrono::milliseconds timeout);

private:
    void serve();
    void run(ExecRequest *request);

    std::unique_ptr<ScsiDevice> device_;
    std::mutex mutex_;
    std::condition_variable wake_; // a request was handed over, or the library closes
    std::condition_variable done_; // a request left Pending
    ExecRequest *request_ = nullptr; // handed over, not yet finished
    bool closing_ = false;
    std::thread worker_; // last: starts once everything it uses exists
};

} // namespace scsi
