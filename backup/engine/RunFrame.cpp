/*
 * Turns engine exceptions into a run's result code according to the run's kind. It guards the run
 * body so that the closing callback and the completion of the log happen on every way out. It also
 * holds the percent and per-file progress helpers that the operations share.
 */
#include "RunFrame.h"

#include "tsnerrors.h"

#include <cmath>

int TRunFrame::ResultCode(int code, TRunKind kind)
{
    // A code passes through only for the kinds that can raise it, e.g. 98 stays 98 in a backup and
    // becomes -1 in a restore; 99 always passes on.
    switch (code) {
    case 11: // a file could not be written: only restore and verify write files
        return kind == TRunKind::Restore || kind == TRunKind::Verify ? code : -1;
    case 12:
    case 13:
    case 14:
        return kind == TRunKind::ArchiveInfo ? -1 : code;
    case 98:
        return kind == TRunKind::Backup ? code : -1;
    case 99:
        return -1;
    default:
        return code;
    }
}

int TRunFrame::Run(const std::function<void()> &body, const std::function<void(int)> &closing)
{
    int code = 0;
    try {
        body();
    } catch (const ETsn_Error &error) {
        code = ResultCode(error.Code(), run_.Kind());
        if (code < 0) {
            closing(99);
            run_.CompleteLog();
            throw;
        }
    } catch (...) {
        closing(99);
        run_.CompleteLog();
        throw;
    }
    // closing runs before CompleteLog, so it can still write to the log.
    closing(code);
    run_.CompleteLog();
    return code;
}

std::int32_t RoundedPercent(std::int64_t part, std::int64_t total)
{
    if (total <= 0)
        return 100;
    // E.g. 1 of 8 gives 12.5, which rounds to 12.
    return std::int32_t(std::nearbyint(double(part) * 100.0 / double(total)));
}

void ReportFileDone(TRunContext &run, const TArchiveEntry &entry, const char *abortText)
{
    TBackupStatistic &stat = run.Report().Statistic;
    stat.CurrentFile = entry.Path;
    stat.CurrentFileSize = entry.Size;
    run.ProcessMessages();
    if (run.Events().OnStatistic) {
        bool cancel = false;
        run.Events().OnStatistic(stat, cancel);
        if (cancel)
            throw ETsn_UserAbortion(abortText);
    }
}
