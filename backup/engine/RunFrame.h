// What the four engine operations share: the guard that turns the engine's
// exceptions into the run's result code and completes the run's log.
#pragma once

#include "RunContext.h"

#include <cstdint>
#include <functional>

class TRunFrame
{
public:
    explicit TRunFrame(TRunContext &run)
        : run_(run)
    { }

    // Runs body inside the guard, then closing(code) on every way out (with
    // 99 when the exception passes on), then completes the log. Returns the
    // code, or rethrows what this run does not turn into a code.
    int Run(const std::function<void()> &body, const std::function<void(int code)> &closing);

    // The result code of an engine exception in this run, or -1 when it passes on.
    static int ResultCode(int exceptionCode, TRunKind kind);

private:
    TRunContext &run_;
};

// part x 100 / total to the nearest integer (halves to even); 100 when there
// is nothing to count.
std::int32_t RoundedPercent(std::int64_t part, std::int64_t total);

// After each file of a run: names it in the statistic, lets pending messages
// run and raises OnStatistic; a cancel there ends the run with abortText.
void ReportFileDone(TRunContext &run, const TArchiveEntry &entry, const char *abortText);
