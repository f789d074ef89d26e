// What the four engine operations share: the log opened before the run and
// completed after it, and the guard that turns the engine's exceptions into
// the run's result code.
#pragma once

#include <functional>

class TTessarnPro;

enum class TRunKind { Backup, Restore, Verify, ArchiveInfo };

class TRunFrame {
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
