#include "tessarnpro.h"

#include "ArchiveStream.h"
#include "Blowunit.h"
#include "FileHandle.h"
#include "ormbib32.h"
#include "profilog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The prompt is a user-editable text: only %d, %s and %% are understood, so
// the text can never make the formatter read arguments that are not there.
std::string FormatPrompt(const std::string &format, std::int32_t disk, const std::string &drive)
{
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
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

} // namespace

int TTessarnPro::OpenRegularFile(const std::string &path)
{
    // Non-blocking, so that a FIFO found under an archived name cannot stall the run.
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info
    {
    };
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return file.Release();
}

TTessarnPro::TTessarnPro() = default;

TTessarnPro::~TTessarnPro() = default;

namespace {

// Archived names come from outside: a line break or other control character
// in one is written escaped, so a name cannot forge lines of the log.
std::string EscapeControlCharacters(const std::string &text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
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

void TTessarnPro::LogLine(const std::string &text)
{
    if (LogFileMode != LFM_NoLog && log_)
        log_->WriteLine(EscapeControlCharacters(text));
}

void TTessarnPro::NoteFailure(const std::string &path, TFileFailure reason, int error,
                              const std::string &text, const std::string &keptAs)
{
    report_.FailedFiles.push_back({path, reason, error, keptAs});
    report_.Statistic.FilesFailed = std::int32_t(report_.FailedFiles.size());
    if (!text.empty())
        LogLine("ERROR #" + std::to_string(report_.FailedFiles.size()) + ": " + text);
}

void TTessarnPro::NoteWarning(TRunWarning warning, const std::string &text)
{
    report_.Warnings.push_back(warning);
    LogLine("WARNING :" + text);
}

TReaction TTessarnPro::AskNextDisk(std::int32_t n)
{
    TReaction reaction = AW_IGNORE;
    if (OnNextDisk) {
        OnNextDisk(n, reaction);
        return reaction;
    }
    if (!OnDiskPrompt)
        return AW_ABORT;
    const std::string &format = Messages.empty() ? std::string(DefaultDiskPrompt) : Messages[0];
    return OnDiskPrompt(FormatPrompt(format, n, BackupDestination));
}

void TTessarnPro::WaitForFirstVolume()
{
    const auto slash = ArchiveBaseName.rfind('/');
    const std::string name = AddTrailingBackslash(BackupDestination)
        + ArchiveBaseName.substr(slash == std::string::npos ? 0 : slash + 1) + ".001";
    for (;;) {
        struct stat info
        {
        };
        if (::stat(name.c_str(), &info) == 0)
            return;
        if (AskNextDisk(1) != AW_IGNORE)
            throw ETsn_WrongMedium("Couldn\u00b4t detect first medium");
    }
}

int TTessarnPro::CompareFiles(const std::string &first, const std::string &second)
{
    // Opened for reading only: a read-only file compares like any other.
    const TFileHandle fileA(OpenRegularFile(first));
    if (!fileA.valid())
        return 1;
    const TFileHandle fileB(OpenRegularFile(second));
    if (!fileB.valid())
        return 2;
    const int a = fileA.get(), b = fileB.get();
    int result = 0;
    struct stat sa
    {
    }, sb{};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) {
        result = 4;
    } else if (sa.st_size != sb.st_size) {
        result = 3;
    } else {
        static thread_local char bufferA[65536], bufferB[65536];
        for (;;) {
            const ssize_t na = ::read(a, bufferA, sizeof bufferA);
            if (na == 0)
                break;
            ssize_t nb = 0;
            while (na > 0 && nb < na) {
                const ssize_t n = ::read(b, bufferB + nb, std::size_t(na - nb));
                if (n <= 0)
                    break;
                nb += n;
            }
            if (na < 0 || nb != na) {
                result = 4;
                break;
            }
            if (std::memcmp(bufferA, bufferB, std::size_t(na)) != 0) {
                result = 3;
                break;
            }
        }
    }
    return result;
}

std::string TTessarnPro::GetTempDirectory()
{
    std::string folder;
    for (const char *name : {"TMP", "TEMP", "TMPDIR"})
        if (const char *value = std::getenv(name); value && *value) {
            folder = std::string(value).substr(0, 255);
            break;
        }
    if (folder.empty())
        folder = "/tmp";
    // A folder that cannot be made shows when the temporary file is created
    // there, with that error.
    static_cast<void>(ForceDirectories(folder, 0700));
    return folder;
}

void TTessarnPro::ProcessMessages()
{
    if (RunInBackground && OnProcessMessages)
        OnProcessMessages();
}
