#include "RunFrame.h"

#include "Blowunit.h"
#include "profilog.h"
#include "tessarnpro.h"

#include <cmath>

TRunFrame::TRunFrame(TTessarnPro &engine, TRunKind kind)
    : engine_(engine)
    , kind_(kind)
{
    engine_.log_.reset();
    engine_.report_.FailedFiles.clear();
    engine_.report_.Warnings.clear();
    engine_.report_.ArchiveEncrypted = false;
    engine_.report_.Statistic.FilesFailed = 0;
    if (!engine_.cipher_)
        engine_.cipher_ = std::make_unique<TBlowFish>();
    if (kind_ == TRunKind::ArchiveInfo || engine_.LogFileMode == LFM_NoLog)
        return;
    auto log = std::make_unique<TLogFile>(engine_.LogFileName);
    if (engine_.LogFileMode == LFM_CreateNew)
        log->OpenNew();
    else
        log->OpenAppend();
    engine_.log_ = std::move(log);
}

int TRunFrame::ResultCode(int code, TRunKind kind)
{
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
        code = ResultCode(error.Code(), kind_);
        if (code < 0) {
            closing(99);
            CompleteLog();
            throw;
        }
    } catch (...) {
        closing(99);
        CompleteLog();
        throw;
    }
    closing(code);
    CompleteLog();
    return code;
}

void TRunFrame::CompleteLog()
{
    auto log = std::move(engine_.log_);
    if (log)
        log->Release();
}

std::int32_t RoundedPercent(std::int64_t part, std::int64_t total)
{
    if (total <= 0)
        return 100;
    return std::int32_t(std::nearbyint(double(part) * 100.0 / double(total)));
}

void ReportFileDone(TTessarnPro &engine, const TArchiveEntry &entry, const char *abortText)
{
    TBackupStatistic &stat = engine.Statistic();
    stat.CurrentFile = entry.Path;
    stat.CurrentFileSize = entry.Size;
    engine.ProcessMessages();
    if (engine.OnStatistic) {
        bool cancel = false;
        engine.OnStatistic(stat, cancel);
        if (cancel)
            throw ETsn_UserAbortion(abortText);
    }
}
