#pragma once

#include <atomic>

// Raised by the GUI thread, read by a transfer running elsewhere: libcurl's
// progress callback checks it at least once a second, so a cancelled
// transfer ends within about a second with NetError::Kind::Cancelled.
class CancelFlag
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};
