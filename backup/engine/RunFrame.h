// What the four engine operations share: the log opened before the run and
// completed after it, and the guard that turns the engine's exceptions into
// the run's result code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TTessarnPro;
struct TArchiveEntry;

enum class TRunKind { Backup, Restore, Verify, ArchiveInfo };

class TRunFrame
{
public:
    // Opens the log as LogFileMode asks; a log that cannot be opened passes on.
    TRunFrame(TTessarnPro &engine, TRunKind kind);

    // Runs body inside the guard, then closing(code) on every way out (with
    // 99 when the exception passes on), then completes the log. Returns the
    // code, or rethrows what this run does not turn into a code.
    int Run(const std::function<void()> &body, const std::function<void(int code)> &closing);

    // The result code of an engine exception in this run, or -1 when it passes on.
    static int ResultCode(int exceptionCode, TRunKind kind);

private:
    void CompleteLog();

    TTessarnPro &engine_;
    TRunKind kind_;
};

// part x 100 / total to the nearest integer (halves to even); 100 when there
// is nothing to count.
std::int32_t RoundedPercent(std::int64_t part, std::int64_t total);

// After each file of a run: names it in the statistic, lets pending messages
// run and raises OnStatistic; a cancel there ends the run with abortText.
void ReportFileDone(TTessarnPro &engine, const TArchiveEntry &entry, const char *abortText);
