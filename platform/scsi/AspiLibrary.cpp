/*
 * Bridges the request-block interface to one ScsiDevice. SendASPI32Command checks a request and
 * hands it to a single worker thread through request_; the worker's serve loop runs it, and run
 * stores the final status and wakes the waiters. One mutex guards request_ and closing_; wake_
 * carries work to the worker and done_ tells callers a request ended, so at most one request is in
 * flight.
 */
#include "AspiLibrary.h"

#include "SgDevice.h"
#include "VirtualTape.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace scsi {

// Fixed format in 14 bytes: the additional length in byte 7 is 14 - 8 = 6; SenseFilemark with
// NoSense makes byte 2 0x80.
CommandOutcome CommandOutcome::checkCondition(SenseKey key, std::uint8_t asc, std::uint8_t ascq,
                                              std::uint8_t flags)
{
    CommandOutcome outcome{Kind::CheckCondition, {}};
    outcome.sense[0] = 0x70; // current error, fixed format
    outcome.sense[2] = static_cast<std::uint8_t>(flags | static_cast<std::uint8_t>(key));
    outcome.sense[7] = static_cast<std::uint8_t>(outcome.sense.size() - 8);
    outcome.sense[12] = asc;
    outcome.sense[13] = ascq;
    return outcome;
}

std::unique_ptr<AspiLibrary> AspiLibrary::load()
{
    // An unset and an empty variable both mean no tape device.
    const char *path = std::getenv(TapeDeviceVariable);
    if (!path || !*path)
        return nullptr;
    return load(path);
}

std::unique_ptr<AspiLibrary> AspiLibrary::load(const std::string &devicePath)
{
    struct stat info
    {
    };
    // If the device cannot be opened, the library is still built without one: GetASPI32SupportInfo
    // then reports FailedInit and execute requests are refused as InvalidAdapter.
    const bool characterDevice = ::stat(devicePath.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
    std::unique_ptr<ScsiDevice> device;
    if (characterDevice)
        device = SgDevice::open(devicePath);
    else
        device = VirtualTape::open(devicePath);
    return std::make_unique<AspiLibrary>(std::move(device));
}

AspiLibrary::AspiLibrary(std::unique_ptr<ScsiDevice> device)
    : device_(std::move(device))
    , worker_([this] { serve(); })
{ }

// closing_ is set under the lock so the worker's predicate sees it; serve checks request_ first,
// so a request already handed over still runs before the thread ends.
AspiLibrary::~AspiLibrary()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::uint32_t AspiLibrary::GetASPI32SupportInfo() const
{
    // Completed with one adapter reads 0x0101; no device gives 0xE400.
    if (!device_)
        return std::uint32_t{RequestStatus::FailedInit} << 8;
    return (std::uint32_t{RequestStatus::Completed} << 8) | 1u;
}

std::uint32_t AspiLibrary::SendASPI32Command(ExecRequest *request)
{
    // A refused request gets its final status at once and never passes through Pending.
    auto refuse = [request](std::uint8_t status) {
        request->status.store(status);
        return std::uint32_t{status};
    };
    if (request->command != ExecScsiCommand)
        return refuse(RequestStatus::InvalidCommand);
    if (!device_ || request->hostAdapter != 0)
        return refuse(RequestStatus::InvalidAdapter);
    if (request->target != 0 || request->lun != 0)
        return refuse(RequestStatus::NoDevice);
    if (request->cdbLength == 0 || request->cdbLength > sizeof request->cdb)
        return refuse(RequestStatus::InvalidCommand);

    {
        std::unique_lock lock(mutex_);
        // One command at a time: a caller that did not wait for its previous
        // request waits here.
        done_.wait(lock, [this] { return request_ == nullptr; });
        request->status.store(RequestStatus::Pending);
        request_ = request;
    }
    wake_.notify_all();
    return RequestStatus::Pending;
}

bool AspiLibrary::waitForRequest(const ExecRequest *request, std::chrono::milliseconds timeout)
{
    // run stores the status before notifying done_, and the predicate covers wakeups meant for
    // other requests.
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, timeout,
                          [request] { return request->status.load() != RequestStatus::Pending; });
}

void AspiLibrary::serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return request_ != nullptr || closing_; });
        // Closing with nothing handed over ends the thread.
        if (!request_)
            return;
        // request_ stays set while the command runs unlocked, so senders keep waiting and the
        // device never gets two commands at once.
        ExecRequest *request = request_;
        lock.unlock();
        run(request);
        lock.lock();
    }
}

void AspiLibrary::run(ExecRequest *request)
{
    Command command;
    command.cdb = request->cdb;
    command.cdbLength = request->cdbLength;
    command.data = request->data;
    // A null data pointer means no transfer, whatever dataLength says.
    command.dataLength = request->data ? request->dataLength : 0;
    if (command.dataLength == 0)
        command.direction = DataDirection::None;
    else if (request->flags & RequestDataOut)
        command.direction = DataDirection::Out;
    else
        command.direction = DataDirection::In;

    const CommandOutcome outcome = device_->execute(command);

    std::uint8_t status = RequestStatus::Completed;
    if (outcome.kind == CommandOutcome::Kind::CheckCondition) {
        // At most 14 bytes, and no more than the caller's senseLength.
        const std::size_t length = std::min<std::size_t>(request->senseLength, RequestSenseLength);
        std::copy_n(outcome.sense.begin(), length, request->sense);
        // Callers read the outcome from sense byte 2; an error whose byte 2
        // is empty would read as success, so it is reported as a failure.
        status = (length > 2 && outcome.sense[2] != 0) ? RequestStatus::Error : RequestStatus::DeviceFailure;
    } else if (outcome.kind == CommandOutcome::Kind::TransportFailure) {
        status = RequestStatus::DeviceFailure;
    }

    {
        // Status and request_ change under the lock before the notify, so waiters in both
        // SendASPI32Command and waitForRequest see them.
        std::lock_guard lock(mutex_);
        request->status.store(status);
        request_ = nullptr;
    }
    done_.notify_all();
}

} // namespace scsi
