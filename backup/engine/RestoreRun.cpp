// Restore, verify and archive info: the runs that read an archive.
#include "ArchiveReader.h"
#include "ArchiveState.h"
#include "FileAttributes.h"
#include "RestoreFolders.h"
#include "RunFrame.h"
#include "TaskRunner.h"
#include "Blowunit.h"
#include "FileHandle.h"
#include "Wildcards.h"
#include "ormbib32.h"
#include "profilog.h"
#include "tessarnpro.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *WriteAllError = "Error writing data file couldn\u00b4\u00b4t write all bytes";

bool HasParentStep(const std::string &path)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0
            && (end == std::string::npos ? path.size() - start : end - start) == 2)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

void SetFileTimes(int fd, TDateTime date)
{
    const std::time_t t = UnixFromOleDate(date);
    if (t == std::time_t(-1))
        return; // no date to give: the file keeps the time of its writing
    const timespec times[2] = {{t, 0}, {t, 0}};
    ::futimens(fd, times);
}

// An archived Windows path ("C:\Data\a.txt", "\\server\share\a.txt") as a
// path below the restore destination ("Data/a.txt", "server/share/a.txt").
std::string RelativeFromArchived(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        path.erase(0, 2);
    path.erase(0, path.find_first_not_of('/'));
    return path;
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

// With more than one thread, the archive is read ahead and its blocks
// decoded on the workers (not on tape, where passed-over files are spaced
// over unread). decode(entry): whether the run may want the entry's bytes.
template<class TDecode>
void ReadAheadOnThreads(const TTessarnPro &engine, TArchiveReader &reader, TDecode decode)
{
    const unsigned threads = engine.Threads > 0 ? engine.Threads : AvailableCores();
    if (threads == 1 || reader.IsTape())
        return;
    std::vector<bool> wanted;
    for (const auto &entry : engine.FileEntries())
        wanted.push_back(decode(entry));
    reader.ReadAhead(threads, std::move(wanted));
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

class TRestoreRun
{
public:
    explicit TRestoreRun(TTessarnPro &engine)
        : e_(engine)
    { }

    int Run()
    {
        TRunFrame frame(e_, TRunKind::Restore);
        return frame.Run([this] { Body(); }, [this](int code) { Closing(code); });
    }

private:
    // A restored file kept beside the existing one (KeepUnchecked).
    struct TUnchecked
    {
        const TArchiveEntry *entry;
        TRestoreTarget target;
        std::string keptAs; // name in the target's folder
    };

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
        auto &entries = e_.report_.FileEntries;
        for (auto &entry : entries) {
            entry.Skip = 1;
            for (const auto &pattern : e_.IncludeNames)
                if (!pattern.empty() && MatchesSelection(pattern, entry.Path, e_.RecurseSubDir)) {
                    entry.Skip = 0;
                    break;
                }
        }

        auto &stat = e_.report_.Statistic;
        stat = TBackupStatistic{};
        for (const auto &entry : entries)
            if (entry.Skip == 0)
                stat.TotalBytes += entry.Size;
        std::int32_t passOver = 0;
        e_.RestoreTo = AddTrailingBackslash(e_.RestoreTo);
        ReadAheadOnThreads(e_, *reader_, [](const TArchiveEntry &entry) { return entry.Skip == 0; });

        for (const auto &entry : entries) {
            if (entry.Skip != 0) {
                PassOver(passOver);
                continue;
            }
            const TRestoreTarget target = TargetOf(entry.Path);
            if (!ShouldWrite(entry, target)) {
                PassOver(passOver);
            } else {
                if (reader_->IsTape() && passOver > 0)
                    reader_->SpaceFilemarks(passOver);
                passOver = 1;
                try {
                    RestoreOne(entry, target);
                    if (!unchecked_.empty() && reader_->PasswordChecked())
                        ReplaceWithChecked();
                } catch (const ERestoreFailure &error) {
                    LogFailure(error, entry);
                    e_.NoteFailure(entry.Path, error.Reason(), error.Error(), {});
                } catch (const ETsn_Error &error) {
                    // The archive's data can no longer be followed (or the
                    // user stopped): the run ends with this file failed.
                    LogFailure(error, entry);
                    e_.NoteFailure(entry.Path, TFileFailure::Damaged, 0, {});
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
            state_->SaveFor(e_);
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

    // Invalid when the archived path could lead outside the destination.
    TRestoreTarget TargetOf(const std::string &path) const
    {
        TRestoreTarget target;
        if (path.empty() || path.find('\0') != std::string::npos)
            return target;
        if (!e_.RedirectRestore) {
            // The archived places: only absolute paths, links followed as
            // the system has them.
            if (path.front() == '/' && !HasParentStep(path)) {
                target.root = "/";
                target.relative = path;
                target.relative.erase(0, path.find_first_not_of('/'));
                target.followLinks = true;
            }
            return target;
        }
        std::string relative = RelativeFromArchived(path);
        if (HasParentStep(relative))
            return target;
        if (e_.FlatRestore)
            relative = NamePart(relative);
        if (relative.empty() || relative.back() == '/')
            return target;
        target.root = e_.RestoreTo;
        target.relative = relative;
        return target;
    }

    bool ShouldWrite(const TArchiveEntry &entry, const TRestoreTarget &target) const
    {
        if (e_.RestoreMode == RM_All || !target.valid())
            return true;
        struct stat info
        {
        };
        const bool exists = ::stat(target.Path().c_str(), &info) == 0;
        if (exists && OleDateFromUnix(info.st_mtim.tv_sec) >= entry.Date)
            return false;
        return e_.RestoreMode == RM_NewerAndNew || exists;
    }

    // The file is written beside its target under a private name and takes
    // the target's name only once complete and checked, so a damaged archive
    // never replaces a good file. A new file is private to the user (the
    // archive carries no permissions); a file written over keeps its own.
    void RestoreOne(const TArchiveEntry &entry, const TRestoreTarget &target)
    {
        int folder = -1;
        try {
            if (!target.valid())
                throw ERestoreFailure(TFileFailure::OutsideDestination, 0,
                                      "Archived path leads outside the restore destination");
            folder = folders_.Open(target);
        } catch (const ERestoreFailure &) {
            reader_->ExtractFile(-1);
            throw;
        }
        const std::string name = NamePart(target.relative);
        struct stat existing
        {
        };
        const bool exists = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        TTemporaryFile file(folder, "." + name + ".restore-");
        if (!file.valid()) {
            reader_->ExtractFile(-1);
            throw ERestoreFailure(TFileFailure::CannotWrite, file.error(), CreationError(file.error()));
        }
        if (exists && S_ISREG(existing.st_mode))
            ::fchmod(file.fd(), (existing.st_mode & 0777) | S_IWUSR);

        const TArchiveReader::Extracted extracted = reader_->ExtractFile(file.fd());
        if (extracted.writeError != 0)
            throw ERestoreFailure(TFileFailure::CannotWrite, extracted.writeError, WriteAllError);
        if (e_.RestoreAttributes)
            ApplyAttributes(file.fd(), entry.Attributes);
        SetFileTimes(file.fd(), entry.Date);
        if (!file.Finish())
            throw ERestoreFailure(TFileFailure::CannotWrite, errno, WriteAllError);
        if (extracted.Differs(entry))
            KeepDamaged(file, name, target, std::uint32_t(extracted.size) != entry.Size);
        if (entry.Crc != 0)
            reader_->NotePasswordChecked();
        else if (exists && entry.Size > 0 && !reader_->PasswordChecked()) {
            KeepUnchecked(file, name, target, entry);
            return;
        }
        if (!file.Keep(name))
            throw ERestoreFailure(TFileFailure::CannotWrite, errno, WriteAllError);
        Restored(entry, target, {});
    }

    void Restored(const TArchiveEntry &entry, const TRestoreTarget &target, const std::string &note)
    {
        // Taking the archived attributes includes a cleared archive bit.
        if (e_.RestoreAttributes && (entry.Attributes & faArchive) == 0)
            ArchiveState().ClearArchiveBit(target.Path());
        e_.LogLine(entry.Path + " successfully restored to " + target.Path() + note);
    }

    // A restored file of an encrypted archive that nothing has checked yet:
    // no CRC of its own, and no compressed block so far has proved the
    // password. Decrypted with a wrong password its bytes are noise of the
    // right size, so it does not replace the file that is there: it is kept
    // beside it, under a name of its own, until a compressed block proves
    // the password (ReplaceWithChecked) or the run ends.
    void KeepUnchecked(TTemporaryFile &file, const std::string &name, const TRestoreTarget &target,
                       const TArchiveEntry &entry)
    {
        std::string keptAs = name + ".restaurado";
        for (int n = 2; !file.Keep(keptAs, false); ++n) {
            if (errno != EEXIST || n > 99)
                throw ERestoreFailure(TFileFailure::CannotWrite, errno, WriteAllError);
            keptAs = name + ".restaurado-" + std::to_string(n);
        }
        const std::string folder = target.Path().substr(0, target.Path().size() - name.size());
        unchecked_.push_back({&entry, target, keptAs});
        e_.LogLine("The password is not checked yet and " + target.Path() + " exists: " + entry.Path
                   + " was restored beside it as " + folder + keptAs);
    }

    // A compressed block proved the password: the files kept beside take
    // their places.
    void ReplaceWithChecked()
    {
        for (const TUnchecked &kept : std::exchange(unchecked_, {})) {
            const std::string name = NamePart(kept.target.relative);
            try {
                const int folder = folders_.Open(kept.target);
                if (::renameat(folder, kept.keptAs.c_str(), folder, name.c_str()) != 0)
                    throw ERestoreFailure(TFileFailure::CannotWrite, errno, WriteAllError);
            } catch (const ERestoreFailure &error) {
                LogFailure(error, *kept.entry);
                e_.NoteFailure(kept.entry->Path, error.Reason(), error.Error(), {}, KeptPath(kept));
                continue;
            }
            Restored(*kept.entry, kept.target,
                     " (kept beside it until a compressed block proved the password)");
        }
    }

    static std::string KeptPath(const TUnchecked &kept)
    {
        const std::string path = kept.target.Path();
        return path.substr(0, path.size() - NamePart(kept.target.relative).size()) + kept.keptAs;
    }

    // The files still kept beside when the run ends are counted, and the log
    // says why in plain words.
    void ReportUnchecked()
    {
        if (unchecked_.empty())
            return;
        for (const TUnchecked &kept : unchecked_)
            e_.NoteFailure(kept.entry->Path, TFileFailure::PasswordUnchecked, 0, {}, KeptPath(kept));
        e_.LogLine(
            "The archive holds no file checksums and the password could not be checked: "
            + std::to_string(unchecked_.size())
            + " file(s) that exist were not replaced; the restored copies are beside them (.restaurado)");
        unchecked_.clear();
    }

    // What a damaged file held is kept for the user to look at: under the
    // file's own name when nothing was there, else beside it as
    // "<name>.danificado". The good file stays as it was.
    [[noreturn]] void KeepDamaged(TTemporaryFile &file, const std::string &name, const TRestoreTarget &target,
                                  bool shortFile)
    {
        std::string keptAs = name;
        if (!file.Keep(name, false)) {
            keptAs = name + ".danificado";
            if (!file.Keep(keptAs))
                keptAs.clear();
        }
        if (!keptAs.empty())
            e_.LogLine("Damaged data of " + target.Path() + " kept as "
                       + target.Path().substr(0, target.Path().size() - name.size()) + keptAs);
        throw ERestoreFailure(
            TFileFailure::Damaged, 0,
            shortFile ? "Restored file has not the size of the original file and data most likely damaged"
                      : "CRC checksum is different from original file and data most likely damaged");
    }

    void LogFailure(const std::exception &error, const TArchiveEntry &entry)
    {
        e_.LogLine(std::string("Error (") + error.what() + ") occured during restore of " + entry.Path);
    }

    void Closing(int code)
    {
        reader_.reset();
        ReportUnchecked();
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
    std::vector<TUnchecked> unchecked_;
    TRestoreFolders folders_;
};

class TVerifyRun
{
public:
    explicit TVerifyRun(TTessarnPro &engine)
        : e_(engine)
    { }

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
        auto &stat = e_.report_.Statistic;
        stat = TBackupStatistic{};
        for (const auto &entry : e_.report_.FileEntries)
            stat.TotalBytes += entry.Size;
        const std::string temporary = TTessarnPro::GetTempDirectory() + "/tmpcompare-";
        ReadAheadOnThreads(e_, *reader_, [](const TArchiveEntry &) { return true; });

        for (const auto &entry : e_.report_.FileEntries) {
            try {
                VerifyOne(entry, temporary);
            } catch (const ETsn_FileWriteError &error) {
                e_.LogLine(std::string("Error (") + error.what() + ") occured during verifcation of "
                           + entry.Path);
                e_.NoteFailure(entry.Path, TFileFailure::CannotWrite, 0, {});
                ++otherErrors_;
                failed_ = true;
            } catch (const ETsn_Error &error) {
                e_.LogLine(std::string("Error (") + error.what() + ") occured during verification of "
                           + entry.Path);
                e_.NoteFailure(entry.Path, TFileFailure::Damaged, 0, {});
                throw;
            }
            CountEntryDone(e_, entry, "Aborted by user/application");
        }
        reader_->Close();
        reader_.reset();
    }

    // The extracted copy is private to this process and removed on every
    // way out, also when the archive turns out damaged half-way.
    void VerifyOne(const TArchiveEntry &entry, const std::string &prefix)
    {
        TTemporaryFile copy(AT_FDCWD, prefix);
        if (!copy.valid()) {
            reader_->ExtractFile(-1);
            throw ETsn_FileWriteError(CreationError(copy.error()));
        }
        const TArchiveReader::Extracted extracted = reader_->ExtractFile(copy.fd());
        if (extracted.writeError != 0 || !copy.Finish())
            throw ETsn_FileWriteError(WriteAllError);
        // A copy that is not what the table lists is damaged, whatever the
        // disk holds now.
        const int comparison =
            extracted.Differs(entry) ? 5 : TTessarnPro::CompareFiles(copy.name(), entry.Path);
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
        case 5:
            e_.LogLine(entry.Path + " is damaged in the archive");
            ++otherErrors_;
            break;
        default:
            e_.LogLine("Error during verification of " + entry.Path);
            ++otherErrors_;
            break;
        }
        static constexpr TFileFailure Reasons[] = {TFileFailure::Damaged,     TFileFailure::CannotWrite,
                                                   TFileFailure::Missing,     TFileFailure::Differs,
                                                   TFileFailure::CannotWrite, TFileFailure::Damaged};
        e_.NoteFailure(entry.Path, Reasons[std::clamp(comparison, 0, 5)], 0, {});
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
            e_.LogLine(std::to_string(notVerified)
                       + " file(s) did *not* verify successfully due to following reason(s):");
            if (missing_ > 0)
                e_.LogLine("   " + std::to_string(missing_) + " File(s) were missing on harddisk");
            if (different_ > 0)
                e_.LogLine("   " + std::to_string(different_) + " File(s) differed from original files");
            if (otherErrors_ > 0)
                e_.LogLine("   " + std::to_string(otherErrors_)
                           + " File(s) had other errors or were locked while being compared");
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
            // Read as the names are: the earlier program wrote Windows-1252.
            Comment = ArchiveNameToUtf8(reader.Header().Comment);
            reader.Close();
        },
        [](int) {});
}
