// Restore, verify and archive info: the runs that read an archive.
#include "ArchiveReader.h"
#include "ArchiveState.h"
#include "FileAttributes.h"
#include "RunFrame.h"
#include "Blowunit.h"
#include "Wildcards.h"
#include "ormbib32.h"
#include "profilog.h"
#include "tessarnpro.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string CreationError(int error)
{
    return "File I/O error (#" + std::to_string(error) + ") during creation of temporary file";
}

constexpr const char *WriteAllError = "Error writing data file couldn\u00b4\u00b4t write all bytes";

bool HasParentStep(const std::string &path)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0 &&
            (end == std::string::npos ? path.size() - start : end - start) == 2)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// A file written beside its target under a private name; it takes the
// target's name only once it is complete and checked, and disappears
// otherwise, so a damaged archive never replaces a good file.
class TPendingFile {
public:
    explicit TPendingFile(const std::string &target)
    {
        const auto slash = target.rfind('/');
        const std::string folder = target.substr(0, slash + 1);
        if (folder.size() > 1 && !ForceDirectories(folder.substr(0, folder.size() - 1))) {
            error_ = errno;
            return;
        }
        name_ = folder + "." + target.substr(slash + 1) + ".restore-XXXXXX";
        fd_ = ::mkstemp(name_.data());
        if (fd_ < 0) {
            error_ = errno;
            name_.clear();
            return;
        }
        // A file written over keeps who may read it (a private file stays
        // private) and only becomes writable, as a cleared read-only
        // attribute makes it; a new file gets what the user's umask allows.
        struct stat existing {};
        if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(fd_, (existing.st_mode & 0777) | S_IWUSR);
        else
            ::fchmod(fd_, mode_t(CreationMode(0666)));
    }
    ~TPendingFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    int fd() const { return fd_; }
    int error() const { return error_; }
    const std::string &name() const { return name_; }

    // Closes the file; false (with errno) when its data did not reach the disk.
    bool Finish()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool Commit(const std::string &target)
    {
        if (std::rename(name_.c_str(), target.c_str()) != 0)
            return false;
        name_.clear();
        return true;
    }

private:
    std::string name_;
    int fd_ = -1;
    int error_ = 0;
};

void SetFileTimes(const std::string &path, TDateTime date)
{
    const std::time_t t = UnixFromOleDate(date);
    if (t == std::time_t(-1))
        return; // no date to give: the file keeps the time of its writing
    const timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void CheckReadParameters(const TTessarnPro &e, bool checkExtensionFirst)
{
    // Restore checks the extension after the key, verify before its length.
    auto extension = [&] {
        if (e.SpanDisks && e.ArchiveBaseName.find('.') != std::string::npos)
            throw ETsn_ParameterError("In multi disk spanning mode no extension must be given");
    };
    if (!e.BackupToTape && (e.BackupDestination.empty() || e.ArchiveBaseName.empty()))
        throw ETsn_ParameterError("Provide location of backup data");
    if (e.EncryptData && e.EncryptKey.empty())
        throw ETsn_ParameterError("Provide password to decrypt data");
    if (checkExtensionFirst)
        extension();
    if (e.EncryptData && e.EncryptKey.size() < TBlowFish::MinKeyLength)
        throw ETsn_WrongPassword("Password provided too short (<8 chars)");
    if (e.EncryptData && e.EncryptKey.size() > TBlowFish::MaxKeyLength)
        throw ETsn_WrongPassword("Password too long (>65 chars)");
    if (!checkExtensionFirst)
        extension();
}

// Restore and verify count the archived size of each entry they processed.
void CountEntryDone(TTessarnPro &engine, const TArchiveEntry &entry, const char *abortText)
{
    TBackupStatistic &stat = engine.Statistic();
    stat.BytesWritten += entry.Size;
    ++stat.FilesDone;
    stat.Percent = RoundedPercent(stat.BytesWritten, stat.TotalBytes);
    ReportFileDone(engine, entry, abortText);
}

} // namespace

class TRestoreRun {
public:
    explicit TRestoreRun(TTessarnPro &engine) : e_(engine) {}

    int Run()
    {
        TRunFrame frame(e_, TRunKind::Restore);
        return frame.Run([this] { Body(); }, [this](int code) { Closing(code); });
    }

private:
    void Body()
    {
        const std::string now = FormatDateTime(NowAsDateTime());
        if (e_.BackupToTape)
            e_.LogLine("Start restore from tape at " + now);
        else
            e_.LogLine("Start restore from " + e_.BackupDestination + " at " + now);
        if (e_.RedirectRestore)
            e_.LogLine("Restore to " + e_.RestoreTo + " instead of original locations");
        else
            e_.LogLine("Restore to original locations");
        e_.LogLine("");

        if (e_.RedirectRestore && e_.RestoreTo.empty())
            throw ETsn_ParameterError("Needs location to restore to");
        CheckReadParameters(e_, true);

        reader_ = std::make_unique<TArchiveReader>(e_);
        auto &entries = e_.fileEntries_;
        for (auto &entry : entries) {
            entry.Skip = 1;
            for (const auto &pattern : e_.IncludeNames)
                if (!pattern.empty() && MatchesSelection(pattern, entry.Path, e_.RecurseSubDir)) {
                    entry.Skip = 0;
                    break;
                }
        }

        auto &stat = e_.statistic_;
        stat = TBackupStatistic{};
        for (const auto &entry : entries)
            if (entry.Skip == 0)
                stat.TotalBytes += entry.Size;
        std::int32_t passOver = 0;
        e_.RestoreTo = AddTrailingBackslash(e_.RestoreTo);

        for (const auto &entry : entries) {
            if (entry.Skip != 0) {
                PassOver(passOver);
                continue;
            }
            const std::string target = TargetPath(entry.Path);
            if (!ShouldWrite(entry, target)) {
                PassOver(passOver);
            } else {
                if (reader_->IsTape() && passOver > 0)
                    reader_->SpaceFilemarks(passOver);
                passOver = 1;
                try {
                    RestoreOne(entry, target);
                } catch (const ETsn_FileWriteError &error) {
                    LogFailure(error, entry);
                } catch (const ETsn_CRCError &error) {
                    LogFailure(error, entry);
                } catch (const ETsn_BackupReadError &error) {
                    // The archive's data can no longer be followed: the
                    // files after this one cannot be found either.
                    LogFailure(error, entry);
                    throw;
                }
            }
            CountEntryDone(e_, entry, "Aborted by application/user");
        }
        if (e_.BackupToTape && e_.EjectTape)
            reader_->UnloadTape();
        reader_->Close();
        reader_.reset();
        if (state_)
            state_->Save();
    }

    TArchiveState &ArchiveState()
    {
        if (!state_)
            state_ = std::make_unique<TArchiveState>(e_.ArchiveStateFile);
        return *state_;
    }

    void PassOver(std::int32_t &passOver)
    {
        if (reader_->IsTape())
            ++passOver;
        else
            reader_->ExtractFile(-1);
    }

    // Empty when the archived path could lead outside the destination.
    std::string TargetPath(const std::string &path) const
    {
        if (path.empty() || path.find('\0') != std::string::npos || HasParentStep(path))
            return {};
        if (!e_.RedirectRestore)
            return path.front() == '/' ? path : std::string();
        std::string relative = path;
        relative.erase(0, relative.find_first_not_of('/'));
        if (e_.FlatRestore)
            relative = NamePart(relative);
        if (relative.empty() || relative.back() == '/')
            return {};
        return e_.RestoreTo + relative;
    }

    bool ShouldWrite(const TArchiveEntry &entry, const std::string &target) const
    {
        if (e_.RestoreMode == RM_All || target.empty())
            return true;
        struct stat info {};
        const bool exists = ::stat(target.c_str(), &info) == 0;
        if (exists && OleDateFromUnix(info.st_mtim.tv_sec) >= entry.Date)
            return false;
        return e_.RestoreMode == RM_NewerAndNew || exists;
    }

    void RestoreOne(const TArchiveEntry &entry, const std::string &target)
    {
        if (target.empty()) {
            reader_->ExtractFile(-1);
            throw ETsn_FileWriteError("Archived path leads outside the restore destination");
        }
        TPendingFile file(target);
        if (file.fd() < 0) {
            reader_->ExtractFile(-1);
            throw ETsn_FileWriteError(CreationError(file.error()));
        }
        const TArchiveReader::Extracted extracted = reader_->ExtractFile(file.fd());
        if (extracted.writeError != 0 || !file.Finish())
            throw ETsn_FileWriteError(WriteAllError);
        if (!e_.NoFileCRCs && extracted.crc != entry.Crc)
            throw ETsn_CRCError("CRC checksum is different from original file and data most likely damaged");
        if (e_.RestoreAttributes)
            ApplyAttributes(file.name(), entry.Attributes);
        SetFileTimes(file.name(), entry.Date);
        if (!file.Commit(target))
            throw ETsn_FileWriteError(WriteAllError);
        // Taking the archived attributes includes a cleared archive bit.
        if (e_.RestoreAttributes && (entry.Attributes & faArchive) == 0)
            ArchiveState().ClearArchiveBit(target);
        e_.LogLine(entry.Path + " successfully restored to " + target);
    }

    void LogFailure(const std::exception &error, const TArchiveEntry &entry)
    {
        e_.LogLine(std::string("Error (") + error.what() + ") occured during restore of " + entry.Path);
    }

    void Closing(int code)
    {
        reader_.reset();
        if (code != 0) {
            e_.LogLine(TsnErrorText(code));
        } else {
            e_.LogLine("");
            e_.LogLine("Restore ended at " + FormatDateTime(NowAsDateTime()));
        }
    }

    TTessarnPro &e_;
    std::unique_ptr<TArchiveReader> reader_;
    std::unique_ptr<TArchiveState> state_;
};

class TVerifyRun {
public:
    explicit TVerifyRun(TTessarnPro &engine) : e_(engine) {}

    int Run()
    {
        TRunFrame frame(e_, TRunKind::Verify);
        return frame.Run([this] { Body(); }, [this](int code) { Closing(code); });
    }

    int Result(int code) const { return code == 0 && failed_ ? TsnVerificationFailed : code; }

private:
    void Body()
    {
        CheckReadParameters(e_, false);
        const std::string now = FormatDateTime(NowAsDateTime());
        if (e_.BackupToTape)
            e_.LogLine("Start verification from tape at " + now);
        else
            e_.LogLine("Start verification from " + e_.BackupDestination + " at " + now);
        e_.LogLine("");

        reader_ = std::make_unique<TArchiveReader>(e_);
        auto &stat = e_.statistic_;
        stat = TBackupStatistic{};
        for (const auto &entry : e_.fileEntries_)
            stat.TotalBytes += entry.Size;
        const std::string temporary = TTessarnPro::GetTempDirectory() + "/tmpcompare-XXXXXX";

        for (const auto &entry : e_.fileEntries_) {
            try {
                VerifyOne(entry, temporary);
            } catch (const ETsn_FileWriteError &error) {
                e_.LogLine(std::string("Error (") + error.what() + ") occured during verifcation of " + entry.Path);
            } catch (const ETsn_BackupReadError &error) {
                e_.LogLine(std::string("Error (") + error.what() + ") occured during verification of " + entry.Path);
                throw;
            }
            CountEntryDone(e_, entry, "Aborted by user/application");
        }
        reader_->Close();
        reader_.reset();
    }

    // The extracted copy is private to this process and removed at once.
    void VerifyOne(const TArchiveEntry &entry, const std::string &pattern)
    {
        std::string name = pattern;
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            const int error = errno;
            reader_->ExtractFile(-1);
            throw ETsn_FileWriteError(CreationError(error));
        }
        const TArchiveReader::Extracted extracted = reader_->ExtractFile(fd);
        const bool closed = ::close(fd) == 0;
        if (extracted.writeError != 0 || !closed) {
            ::unlink(name.c_str());
            throw ETsn_FileWriteError(WriteAllError);
        }
        const int comparison = TTessarnPro::CompareFiles(name, entry.Path);
        ::unlink(name.c_str());
        switch (comparison) {
        case 0:
            e_.LogLine(entry.Path + " verified ok");
            ++verified_;
            return;
        case 1:
            e_.LogLine(entry.Path + " error during verification");
            ++otherErrors_;
            break;
        case 2:
            e_.LogLine(entry.Path + " file missing or locked during verification");
            ++missing_;
            break;
        case 3:
            e_.LogLine(entry.Path + " differs from file on backup");
            ++different_;
            break;
        default:
            e_.LogLine("Error during verification of " + entry.Path);
            ++otherErrors_;
            break;
        }
        failed_ = true;
    }

    void Closing(int code)
    {
        reader_.reset();
        if (code != 0) {
            e_.LogLine(TsnErrorText(code));
            return;
        }
        if (e_.log_)
            e_.log_->InsertBeforeLine(0);
        e_.LogLine("Verify ended at " + FormatDateTime(NowAsDateTime()));
        e_.LogLine(std::to_string(verified_) + " File(s) did verify successfully");
        const int notVerified = missing_ + different_ + otherErrors_;
        if (notVerified > 0) {
            e_.LogLine(std::to_string(notVerified) +
                       " file(s) did *not* verify successfully due to following reason(s):");
            if (missing_ > 0)
                e_.LogLine("   " + std::to_string(missing_) + " File(s) were missing on harddisk");
            if (different_ > 0)
                e_.LogLine("   " + std::to_string(different_) + " File(s) differed from original files");
            if (otherErrors_ > 0)
                e_.LogLine("   " + std::to_string(otherErrors_) +
                           " File(s) had other errors or were locked while being compared");
            e_.LogLine("");
        }
    }

    TTessarnPro &e_;
    std::unique_ptr<TArchiveReader> reader_;
    int verified_ = 0, missing_ = 0, different_ = 0, otherErrors_ = 0;
    bool failed_ = false;
};

int TTessarnPro::Restore()
{
    return TRestoreRun(*this).Run();
}

int TTessarnPro::Verify()
{
    TVerifyRun run(*this);
    return run.Result(run.Run());
}

int TTessarnPro::ReadArchiveInfo()
{
    if (!BackupToTape && (BackupDestination.empty() || ArchiveBaseName.empty()))
        throw ETsn_ParameterError("Needs backup source to take backup stream from");
    if (!BackupToTape && !BackupToFTP && SpanDisks && ArchiveBaseName.find('.') != std::string::npos)
        throw ETsn_ParameterError("In multi disk spanning mode no extension must be given");
    TRunFrame frame(*this, TRunKind::ArchiveInfo);
    return frame.Run(
        [this] {
            TArchiveReader reader(*this);
            Comment = reader.Header().Comment;
            reader.Close();
        },
        [](int) {});
}
