/*
 * Carries one run's settings, events and report, and owns its log and cipher. The constructor
 * resets the report's failure fields and opens the log. LogLine, NoteFailure and NoteWarning write
 * through that log until CompleteLog takes it away, and lines logged after that are dropped.
 * AskNextDisk turns to the caller's disk callback or to the formatted default prompt, and
 * WaitForFirstVolume repeats it until the first volume file exists.
 */
#include "RunContext.h"

#include "Blowunit.h"
#include "ormbib32.h"
#include "profilog.h"
#include "tsnerrors.h"

#include <sys/stat.h>

namespace {

// The prompt is a user-editable text: only %d, %s and %% are understood, so
// the text can never make the formatter read arguments that are not there.
std::string FormatPrompt(const std::string &format, std::int32_t disk, const std::string &drive)
{
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A '%' as the last character is copied, and otherwise the next character decides; unknown
        // pairs such as "%x" stay as they are. E.g. "Disk %d in %s" with disk 3 and drive "/mnt/"
        // gives "Disk 3 in /mnt/".
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        switch (format[++i]) {
        case 'd':
            text += std::to_string(disk);
            break;
        case 's':
            text += drive;
            break;
        case '%':
            text += '%';
            break;
        default:
            text += '%';
            text += format[i];
            break;
        }
    }
    return text;
}

// Archived names come from outside: a line break or other control character
// in one is written escaped, so a name cannot forge lines of the log.
std::string EscapeControlCharacters(const std::string &text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay intact; control bytes without
        // a short escape become hex, e.g. 0x01 as \x01.
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            escaped += "\\x";
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 15];
        }
    }
    return escaped;
}

} // namespace

TRunContext::TRunContext(const TRunSettings &settings, const TRunEvents &events, TRunReport &report,
                         TRunKind kind)
    : settings_(settings)
    , events_(events)
    , report_(report)
    , kind_(kind)
    , cipher_(std::make_unique<TBlowFish>())
{
    report_.FailedFiles.clear();
    report_.Warnings.clear();
    report_.ArchiveEncrypted = false;
    report_.Statistic.FilesFailed = 0;
    if (kind_ == TRunKind::ArchiveInfo || settings_.LogFileMode == LFM_NoLog)
        return;
    auto log = std::make_unique<TLogFile>(settings_.LogFileName);
    // Any mode other than LFM_CreateNew appends.
    if (settings_.LogFileMode == LFM_CreateNew)
        log->OpenNew();
    else
        log->OpenAppend();
    log_ = std::move(log);
}

TRunContext::~TRunContext() = default;

void TRunContext::CompleteLog()
{
    // Moving the log out leaves log_ null, so a second call does nothing; the log object is
    // destroyed when this method returns.
    auto log = std::move(log_);
    if (log)
        log->Release();
}

void TRunContext::LogLine(const std::string &text)
{
    if (settings_.LogFileMode != LFM_NoLog && log_)
        log_->WriteLine(EscapeControlCharacters(text));
}

void TRunContext::NoteFailure(const std::string &path, TFileFailure reason, int error,
                              const std::string &text, const std::string &keptAs)
{
    report_.FailedFiles.push_back({path, reason, error, keptAs});
    // FilesFailed follows the list's size, and the third failure of a run is logged as "ERROR #3".
    report_.Statistic.FilesFailed = std::int32_t(report_.FailedFiles.size());
    if (!text.empty())
        LogLine("ERROR #" + std::to_string(report_.FailedFiles.size()) + ": " + text);
}

void TRunContext::NoteWarning(TRunWarning warning, const std::string &text)
{
    report_.Warnings.push_back(warning);
    LogLine("WARNING :" + text);
}

TReaction TRunContext::AskNextDisk(std::int32_t n) const
{
    // An OnNextDisk handler that leaves the reaction untouched answers AW_IGNORE.
    TReaction reaction = AW_IGNORE;
    if (events_.OnNextDisk) {
        events_.OnNextDisk(n, reaction);
        return reaction;
    }
    if (!events_.OnDiskPrompt)
        return AW_ABORT;
    const std::vector<std::string> &messages = settings_.Messages;
    const std::string &format = messages.empty() ? std::string(DefaultDiskPrompt) : messages[0];
    return events_.OnDiskPrompt(FormatPrompt(format, n, settings_.BackupDestination));
}

void TRunContext::WaitForFirstVolume() const
{
    // The first volume is the base name without its folder plus ".001", e.g. "/home/u/Daily" gives
    // "Daily.001" in the destination.
    const std::string &baseName = settings_.ArchiveBaseName;
    const auto slash = baseName.rfind('/');
    const std::string name = AddTrailingBackslash(settings_.BackupDestination)
        + baseName.substr(slash == std::string::npos ? 0 : slash + 1) + ".001";
    for (;;) {
        struct stat info
        {
        };
        if (::stat(name.c_str(), &info) == 0)
            return;
        // Only AW_IGNORE looks again; AW_RETRY and AW_ABORT throw. With no handler at all,
        // AskNextDisk answers AW_ABORT, so the wait ends at once.
        if (AskNextDisk(1) != AW_IGNORE)
            throw ETsn_WrongMedium("Couldn\u00b4t detect first medium");
    }
}

void TRunContext::ProcessMessages() const
{
    if (settings_.RunInBackground && events_.OnProcessMessages)
        events_.OnProcessMessages();
}
