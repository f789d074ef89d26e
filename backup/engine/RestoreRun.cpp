// Restore, verify and archive info: the runs that read an archive.
#include "ArchiveReader.h"
#include "ArchiveState.h"
#include "FileAttributes.h"
#include "RestoreFolders.h"
#include "RestoreWriters.h"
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
#include <deque>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How a file on disk compares with the bytes the archive holds for it.
enum class TComparison : std::uint8_t { Same, Missing, Differs, ReadError };

// Compares the extracted bytes with the file on disk as they come, piece by
// piece, so nothing is written anywhere. It takes every byte even after a
// difference: the caller still needs the archive's own check of the file.
class TCompareSink final : public TExtractSink
{
public:
    // buffer: where the disk's bytes are read to, the run's for all files;
    // folder: the run's, that opens the file.
    TCompareSink(const std::string &path, std::uint64_t archivedSize, std::vector<std::uint8_t> &buffer,
                 TFolderOfFiles &folder)
        : buffer_(buffer)
    {
        struct stat info
        {
        };
        disk_ = TFileHandle(KeepIfRegular(folder.Open(path), &info));
        if (!disk_.valid())
            result_ = TComparison::Missing;
        else if (std::uint64_t(info.st_size) != archivedSize)
            result_ = TComparison::Differs;
    }

    void Take(const std::uint8_t *data, std::size_t length) override
    {
        while (result_ == TComparison::Same && length > 0) {
            const std::size_t piece = std::min(length, buffer_.size());
            if (!ReadFull(piece))
                result_ = TComparison::ReadError;
            else if (std::memcmp(buffer_.data(), data, piece) != 0)
                result_ = TComparison::Differs;
            data += piece;
            length -= piece;
        }
    }

    [[nodiscard]] TComparison Result() const { return result_; }

private:
    // False when the file gives fewer bytes than it had (it shrank) or fails.
    bool ReadFull(std::size_t length)
    {
        for (std::size_t done = 0; done < length;) {
            const ssize_t n = ::read(disk_.get(), buffer_.data() + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

    TFileHandle disk_;
    std::vector<std::uint8_t> &buffer_;
    TComparison result_ = TComparison::Same;
};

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

void CheckReadParameters(const TRunSettings &settings, bool checkExtensionFirst)
{
    // Restore checks the extension after the key, verify before its length.
    auto extension = [&] {
        if (settings.SpanDisks && settings.ArchiveBaseName.find('.') != std::string::npos)
            throw ETsn_ParameterError("In multi disk spanning mode no extension must be given");
    };
    if (!settings.BackupToTape && (settings.BackupDestination.empty() || settings.ArchiveBaseName.empty()))
        throw ETsn_ParameterError("Provide location of backup data");
    if (settings.EncryptData && settings.EncryptKey.empty())
        throw ETsn_ParameterError("Provide password to decrypt data");
    if (checkExtensionFirst)
        extension();
    if (settings.EncryptData && settings.EncryptKey.size() < TBlowFish::MinKeyLength)
        throw ETsn_WrongPassword("Password provided too short (<8 chars)");
    if (settings.EncryptData && settings.EncryptKey.size() > TBlowFish::MaxKeyLength)
        throw ETsn_WrongPassword("Password too long (>65 chars)");
    if (!checkExtensionFirst)
        extension();
}

// With more than one thread, the archive is read ahead and its blocks
// decoded on the workers (not on tape, where passed-over files are spaced
// over unread). decode(entry): whether the run may want the entry's bytes.
// Returns the threads that decode, 0 when none does.
template<class TDecode> unsigned ReadAheadOnThreads(TRunContext &run, TArchiveReader &reader, TDecode decode)
{
    const unsigned threads = run.Settings().Threads > 0 ? run.Settings().Threads : AvailableCores();
    if (threads == 1 || reader.IsTape())
        return 0;
    std::vector<bool> wanted;
    for (const auto &entry : run.Report().FileEntries)
        wanted.push_back(decode(entry));
    reader.ReadAhead(threads, std::move(wanted));
    return threads;
}

// The warning of a restore or verify of an encrypted archive that nothing
// in the run checked the password against (TRunWarning::PasswordNotChecked).
std::string PasswordNotCheckedText(const std::string &consequence)
{
    return "The password could not be checked (no file checksum matched, no compressed block inflated): "
        + consequence;
}

// Files of one block at most are written by the thread that reads the
// archive even when writers run beside it: handing such a file to a writer
// costs about as much as writing it, and writers creating small files side
// by side mostly wait for each other in the file system (50,000 files of
// 0-199 bytes into an empty folder, 2 cores: 3.1 s all through the writers,
// 2.6 s with these written here, as on one thread).
constexpr std::uint32_t PooledFileSize = BlockDataSize;

// Restore and verify count the archived size of each entry they processed.
void CountEntryDone(TRunContext &run, const TArchiveEntry &entry, const char *abortText)
{
    TBackupStatistic &stat = run.Report().Statistic;
    stat.BytesWritten += entry.Size;
    ++stat.FilesDone;
    stat.Percent = RoundedPercent(stat.BytesWritten, stat.TotalBytes);
    ReportFileDone(run, entry, abortText);
}

class TRestoreRun
{
public:
    explicit TRestoreRun(TRunContext &run)
        : run_(run)
        , settings_(run.Settings())
        , report_(run.Report())
    { }

    int Run()
    {
        TRunFrame frame(run_);
        return frame.Run([this] { Body(); }, [this](int code) { Closing(code); });
    }

private:
    // A restored file that waits for the password's proof: kept beside the
    // existing one (TFileWriter::KeepUnchecked), or written where nothing was.
    struct TUnchecked
    {
        const TArchiveEntry *entry;
        TRestoreTarget target;
        std::string keptAs; // name in the target's folder; empty: in its place
    };

    void Body()
    {
        const std::string now = FormatDateTime(NowAsDateTime());
        if (settings_.BackupToTape)
            run_.LogLine("Start restore from tape at " + now);
        else
            run_.LogLine("Start restore from " + settings_.BackupDestination + " at " + now);
        if (settings_.RedirectRestore)
            run_.LogLine("Restore to " + settings_.RestoreTo + " instead of original locations");
        else
            run_.LogLine("Restore to original locations");
        run_.LogLine("");

        if (settings_.RedirectRestore && settings_.RestoreTo.empty())
            throw ETsn_ParameterError("Needs location to restore to");
        CheckReadParameters(settings_, true);

        reader_ = std::make_unique<TArchiveReader>(run_);
        auto &entries = report_.FileEntries;
        for (auto &entry : entries) {
            entry.Skip = 1;
            for (const auto &pattern : settings_.IncludeNames)
                if (!pattern.empty() && MatchesSelection(pattern, entry.Path, settings_.RecurseSubDir)) {
                    entry.Skip = 0;
                    break;
                }
        }

        auto &stat = report_.Statistic;
        stat = TBackupStatistic{};
        for (const auto &entry : entries)
            if (entry.Skip == 0)
                stat.TotalBytes += entry.Size;
        std::int32_t passOver = 0;
        restoreTo_ = AddTrailingBackslash(settings_.RestoreTo);
        const unsigned threads =
            ReadAheadOnThreads(run_, *reader_, [](const TArchiveEntry &entry) { return entry.Skip == 0; });
        // The files are written on threads of their own when the archive is
        // decoded on threads: writing, not decoding, is then what a restore
        // waits for (a new file's inode, the data a replaced file's rename
        // sends to the disk). Twice as many writers as decoders: a writer
        // mostly waits for the file system, and while it waits another one
        // can take the next file (over existing files on ext4, 2 cores: 2.5 s
        // with 4 writers against 3.0 s with 2; into an empty folder the same).
        if (threads > 0)
            writers_ = std::make_unique<TWriterPool>(2 * threads, settings_.RestoreAttributes);

        try {
            for (const auto &entry : entries) {
                if (entry.Skip != 0) {
                    PassOver(passOver);
                    continue;
                }
                const TRestoreTarget target = TargetOf(entry.Path);
                if (target.valid())
                    WaitForTarget(target);
                if (!ShouldWrite(entry, target)) {
                    PassOver(passOver);
                    PassedOver(entry);
                } else {
                    if (reader_->IsTape() && passOver > 0)
                        reader_->SpaceFilemarks(passOver);
                    passOver = 1;
                    Write(entry, target);
                }
                CountReady(false);
            }
            CountReady(true);
        } catch (...) {
            GiveUpWriting();
            throw;
        }
        writers_.reset();
        if (settings_.BackupToTape && settings_.EjectTape)
            reader_->UnloadTape();
        reader_->Close();
        reader_.reset();
        if (state_)
            state_->SaveFor(run_);
    }

    // A file the run meant to write, or passed over, until it is counted.
    // It goes on the list once its outcome is final or a writer has it.
    struct TPendingFile
    {
        const TArchiveEntry *entry = nullptr;
        TRestoreTarget target; // invalid when passed over
        bool passwordChecked = false; // as it stood after this file
        TFileOutcome outcome; // final, unless a writer has the file
        std::shared_ptr<const TWrittenFile> written; // the writer's outcome
    };

    void PassedOver(const TArchiveEntry &entry)
    {
        TPendingFile &file = pending_.emplace_back();
        file.entry = &entry;
    }

    // Writes one file, on this thread or a writer's. Its bytes are decoded
    // and checked whether it can be written or not; a failure that leaves
    // the archive's data impossible to follow ends the run here, once the
    // files before it are counted.
    void Write(const TArchiveEntry &entry, const TRestoreTarget &target)
    {
        TPendingFile file;
        file.entry = &entry;
        file.target = target;
        TExtractSink *sink = nullptr;
        const bool pooled = target.valid() && writers_ && entry.Size > PooledFileSize;
        if (pooled) {
            file.written = writers_->Begin(entry, file.target);
            sink = &writers_->Sink();
        } else if (target.valid()) {
            writer_.Begin(entry, target);
            sink = &writer_;
        }
        auto giveUp = [&] {
            if (pooled)
                writers_->Abandon();
            else if (target.valid())
                writer_.Abandon();
        };
        TArchiveReader::Extracted extracted;
        try {
            extracted = reader_->ExtractFile(sink);
        } catch (const ETsn_Error &error) {
            giveUp();
            CountReady(true);
            // The archive's data can no longer be followed (or the user
            // stopped): the run ends with this file failed.
            LogFailure(error.what(), entry);
            run_.NoteFailure(entry.Path, TFileFailure::Damaged, 0, {});
            throw;
        } catch (...) {
            giveUp();
            throw;
        }
        if (!target.valid()) {
            file.outcome.kind = TFileOutcome::TKind::Failed;
            file.outcome.reason = TFileFailure::OutsideDestination;
            file.outcome.text = "Archived path leads outside the restore destination";
        } else {
            reader_->NoteExtracted(entry, extracted);
            file.passwordChecked = reader_->PasswordChecked();
            if (pooled)
                writers_->End(extracted, file.passwordChecked);
            else
                file.outcome = writer_.End(extracted, file.passwordChecked);
        }
        pending_.push_back(std::move(file));
    }

    // Two files with the same target, or one in the other's way, are
    // written one after the other, in the archive's order. So are all files
    // while restored files wait beside their targets for the password to
    // be proved (ReplaceWithChecked moves them when a file is counted).
    void WaitForTarget(const TRestoreTarget &target)
    {
        if (!writers_)
            return;
        const std::string path = target.Path();
        auto inTheWay = [&path](const TPendingFile &file) {
            if (!file.target.valid())
                return false;
            const std::string other = file.target.Path();
            const std::size_t shorter = std::min(path.size(), other.size());
            return path.compare(0, shorter, other, 0, shorter) == 0
                && (path.size() == other.size() || (path.size() > shorter ? path : other)[shorter] == '/');
        };
        while (!pending_.empty()
               && (keptBeside_ > 0 || std::any_of(pending_.begin(), pending_.end(), inTheWay)))
            CountOldest();
    }

    // Counts the files whose outcome is final, in the archive's order; with
    // wait, all of them.
    void CountReady(bool wait)
    {
        while (!pending_.empty()) {
            const TPendingFile &oldest = pending_.front();
            if (oldest.written && !wait && !writers_->Done(*oldest.written))
                return;
            CountOldest();
        }
    }

    void CountOldest()
    {
        if (pending_.front().written)
            pending_.front().outcome = writers_->Wait(*pending_.front().written);
        const TPendingFile file = std::move(pending_.front());
        pending_.pop_front();
        Report(file);
        CountEntryDone(run_, *file.entry, "Aborted by application/user");
    }

    // What became of a file, in the log and the failed files.
    void Report(const TPendingFile &file)
    {
        const TArchiveEntry &entry = *file.entry;
        const TFileOutcome &outcome = file.outcome;
        if (file.passwordChecked && !unchecked_.empty())
            ReplaceWithChecked();
        if (outcome.attributeError != 0
            && (outcome.kind == TFileOutcome::TKind::Restored
                || outcome.kind == TFileOutcome::TKind::KeptBeside)) {
            ++attributesNotSet_;
            run_.LogLine("The attributes, date or permissions of " + entry.Path + " could not be set (error #"
                         + std::to_string(outcome.attributeError) + "): its bytes are restored");
        }
        switch (outcome.kind) {
        case TFileOutcome::TKind::Untouched:
            break;
        case TFileOutcome::TKind::Restored:
            // Where nothing was, the file is written whatever proof is
            // still to come, but it is not reported restored before then.
            if (file.passwordChecked)
                Restored(entry, file.target, {});
            else
                unchecked_.push_back({&entry, file.target, {}});
            break;
        case TFileOutcome::TKind::KeptBeside: {
            unchecked_.push_back({&entry, file.target, outcome.keptAs});
            ++keptBeside_;
            const std::string path = file.target.Path();
            run_.LogLine("The password is not checked yet and " + path + " exists: " + entry.Path
                         + " was restored beside it as "
                         + path.substr(0, path.size() - NamePart(file.target.relative).size())
                         + outcome.keptAs);
            break;
        }
        case TFileOutcome::TKind::Failed:
            if (!outcome.note.empty())
                run_.LogLine(outcome.note);
            LogFailure(outcome.text, entry);
            run_.NoteFailure(entry.Path, outcome.reason, outcome.error, {});
            break;
        }
        if (outcome.fatal)
            std::rethrow_exception(outcome.fatal);
    }

    // The run stops (cancelled, the archive cannot be followed): files not
    // yet in place are given up, and those the writers already put in place
    // are reported, so the log says what the run changed.
    void GiveUpWriting() noexcept
    {
        if (!writers_)
            return;
        writers_->GiveUpUnfinished();
        try {
            for (TPendingFile &file : pending_) {
                if (file.written)
                    file.outcome = writers_->Wait(*file.written);
                if (file.outcome.kind != TFileOutcome::TKind::Untouched && !file.outcome.fatal)
                    Report(file);
            }
        } catch (...) {
            // Reporting failed as well: the run's own error is the one that counts.
        }
        pending_.clear();
        writers_.reset();
    }

    TArchiveState &ArchiveState()
    {
        if (!state_)
            state_ = std::make_unique<TArchiveState>(settings_.ArchiveStateFile);
        return *state_;
    }

    void PassOver(std::int32_t &passOver)
    {
        if (reader_->IsTape())
            ++passOver;
        else
            reader_->ExtractFile(nullptr);
    }

    // Invalid when the archived path could lead outside the destination.
    TRestoreTarget TargetOf(const std::string &path) const
    {
        TRestoreTarget target;
        if (path.empty() || path.find('\0') != std::string::npos)
            return target;
        if (!settings_.RedirectRestore) {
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
        if (settings_.FlatRestore)
            relative = NamePart(relative);
        if (relative.empty() || relative.back() == '/')
            return target;
        target.root = restoreTo_;
        target.relative = relative;
        return target;
    }

    bool ShouldWrite(const TArchiveEntry &entry, const TRestoreTarget &target) const
    {
        if (settings_.RestoreMode == RM_All || !target.valid())
            return true;
        struct stat info
        {
        };
        const bool exists = ::stat(target.Path().c_str(), &info) == 0;
        if (exists && OleDateFromUnix(info.st_mtim.tv_sec) >= entry.Date)
            return false;
        return settings_.RestoreMode == RM_NewerAndNew || exists;
    }

    void Restored(const TArchiveEntry &entry, const TRestoreTarget &target, const std::string &note)
    {
        // Taking the archived attributes includes a cleared archive bit.
        if (settings_.RestoreAttributes && (entry.Attributes & faArchive) == 0)
            ArchiveState().ClearArchiveBit(target.Path());
        run_.LogLine(entry.Path + " successfully restored to " + target.Path() + note);
    }

    // The password is proven: the files kept beside take their places, and
    // the files written where nothing was are restored.
    void ReplaceWithChecked()
    {
        keptBeside_ = 0;
        for (const TUnchecked &kept : std::exchange(unchecked_, {})) {
            if (kept.keptAs.empty()) {
                Restored(*kept.entry, kept.target, {});
                continue;
            }
            const std::string name = NamePart(kept.target.relative);
            try {
                const int folder = folders_.Open(kept.target);
                if (::renameat(folder, kept.keptAs.c_str(), folder, name.c_str()) != 0)
                    throw ERestoreFailure(TFileFailure::CannotWrite, errno, WriteAllError);
            } catch (const ERestoreFailure &error) {
                LogFailure(error.what(), *kept.entry);
                run_.NoteFailure(kept.entry->Path, error.Reason(), error.Error(), {}, KeptPath(kept));
                continue;
            }
            Restored(*kept.entry, kept.target, " (kept beside it until the password was proven)");
        }
    }

    static std::string KeptPath(const TUnchecked &kept)
    {
        const std::string path = kept.target.Path();
        return path.substr(0, path.size() - NamePart(kept.target.relative).size()) + kept.keptAs;
    }

    // Nothing proved the password by the run's end: the files still kept
    // beside are counted as not restored, the files written where nothing
    // was stay written, and the log says in plain words that all of them
    // must be looked at (with a wrong password they hold noise).
    void ReportUnchecked()
    {
        std::size_t kept = 0;
        std::size_t unchecked = 0;
        for (const TUnchecked &file : std::exchange(unchecked_, {})) {
            if (!file.keptAs.empty()) {
                ++kept;
                run_.NoteFailure(file.entry->Path, TFileFailure::PasswordUnchecked, 0, {}, KeptPath(file));
            } else if (file.entry->Size == 0) {
                Restored(*file.entry, file.target, {}); // no byte of it was decrypted
                continue;
            } else {
                run_.LogLine(file.entry->Path + " restored to " + file.target.Path()
                             + ", but the password could not be checked");
            }
            ++unchecked;
        }
        keptBeside_ = 0;
        if (kept > 0)
            run_.LogLine(
                "The archive holds no file checksums and the password could not be checked: "
                + std::to_string(kept)
                + " file(s) that exist were not replaced; the restored copies are beside them (.restaurado)");
        if (unchecked > 0)
            run_.NoteWarning(
                TRunWarning::PasswordNotChecked,
                PasswordNotCheckedText(std::to_string(unchecked)
                                       + " restored file(s) must be looked at before they are trusted"));
    }

    void LogFailure(const std::string &error, const TArchiveEntry &entry)
    {
        run_.LogLine("Error (" + error + ") occured during restore of " + entry.Path);
    }

    void Closing(int code)
    {
        reader_.reset();
        ReportUnchecked();
        if (attributesNotSet_ > 0)
            run_.NoteWarning(
                TRunWarning::AttributesNotSet,
                std::to_string(attributesNotSet_)
                    + " restored file(s) did not take their attributes, date or permissions (see above)");
        if (code != 0) {
            run_.LogLine(TsnErrorText(code));
        } else {
            run_.LogLine("");
            run_.LogLine("Restore ended at " + FormatDateTime(NowAsDateTime()));
        }
    }

    TRunContext &run_;
    const TRunSettings &settings_;
    TRunReport &report_;
    std::unique_ptr<TArchiveReader> reader_;
    std::unique_ptr<TArchiveState> state_;
    std::vector<TUnchecked> unchecked_; // in the archive's order
    std::size_t keptBeside_ = 0; // of unchecked_
    std::size_t attributesNotSet_ = 0; // files restored without them
    TRestoreFolders folders_; // for the files kept beside
    TFileWriter writer_{settings_.RestoreAttributes}; // with one thread
    std::deque<TPendingFile> pending_;
    // Last: its threads stop before the files they write go.
    std::unique_ptr<TWriterPool> writers_;
    std::string restoreTo_; // the chosen destination, ending with "/"
};

class TVerifyRun
{
public:
    explicit TVerifyRun(TRunContext &run)
        : run_(run)
        , settings_(run.Settings())
        , report_(run.Report())
    { }

    int Run()
    {
        TRunFrame frame(run_);
        return frame.Run([this] { Body(); }, [this](int code) { Closing(code); });
    }

    int Result(int code) const { return code == 0 && failed_ ? TsnVerificationFailed : code; }

private:
    void Body()
    {
        CheckReadParameters(settings_, false);
        const std::string now = FormatDateTime(NowAsDateTime());
        if (settings_.BackupToTape)
            run_.LogLine("Start verification from tape at " + now);
        else
            run_.LogLine("Start verification from " + settings_.BackupDestination + " at " + now);
        run_.LogLine("");

        reader_ = std::make_unique<TArchiveReader>(run_);
        auto &stat = report_.Statistic;
        stat = TBackupStatistic{};
        for (const auto &entry : report_.FileEntries)
            stat.TotalBytes += entry.Size;
        ReadAheadOnThreads(run_, *reader_, [](const TArchiveEntry &) { return true; });

        for (const auto &entry : report_.FileEntries) {
            bytesCompared_ = bytesCompared_ || entry.Size > 0;
            try {
                VerifyOne(entry);
            } catch (const ETsn_Error &error) {
                run_.LogLine(std::string("Error (") + error.what() + ") occured during verification of "
                             + entry.Path);
                run_.NoteFailure(entry.Path, TFileFailure::Damaged, 0, {});
                throw;
            }
            CountEntryDone(run_, entry, "Aborted by user/application");
        }
        passwordChecked_ = reader_->PasswordChecked();
        reader_->Close();
        reader_.reset();
    }

    // The archive's bytes are compared with the disk's as they are
    // decoded: nothing is extracted anywhere.
    void VerifyOne(const TArchiveEntry &entry)
    {
        TCompareSink sink(entry.Path, entry.Size, compared_, comparedFolder_);
        const TArchiveReader::Extracted extracted = reader_->ExtractFile(&sink);
        reader_->NoteExtracted(entry, extracted);
        // Bytes that are not what the table lists are damaged, whatever the
        // disk holds now.
        if (extracted.Differs(entry)) {
            Failed(entry, entry.Path + " is damaged in the archive", TFileFailure::Damaged, otherErrors_);
            return;
        }
        switch (sink.Result()) {
        case TComparison::Same:
            run_.LogLine(entry.Path + " verified ok");
            ++verified_;
            break;
        case TComparison::Missing:
            Failed(entry, entry.Path + " file missing or locked during verification", TFileFailure::Missing,
                   missing_);
            break;
        case TComparison::Differs:
            Failed(entry, entry.Path + " differs from file on backup", TFileFailure::Differs, different_);
            break;
        case TComparison::ReadError:
            Failed(entry, "Error during verification of " + entry.Path, TFileFailure::CannotWrite,
                   otherErrors_);
            break;
        }
    }

    void Failed(const TArchiveEntry &entry, const std::string &line, TFileFailure reason, int &counter)
    {
        run_.LogLine(line);
        ++counter;
        run_.NoteFailure(entry.Path, reason, 0, {});
        failed_ = true;
    }

    void Closing(int code)
    {
        reader_.reset();
        if (code != 0) {
            run_.LogLine(TsnErrorText(code));
            return;
        }
        if (run_.Log())
            run_.Log()->InsertBeforeLine(0);
        run_.LogLine("Verify ended at " + FormatDateTime(NowAsDateTime()));
        run_.LogLine(std::to_string(verified_) + " File(s) did verify successfully");
        const int notVerified = missing_ + different_ + otherErrors_;
        if (notVerified > 0) {
            run_.LogLine(std::to_string(notVerified)
                         + " file(s) did *not* verify successfully due to following reason(s):");
            if (missing_ > 0)
                run_.LogLine("   " + std::to_string(missing_) + " File(s) were missing on harddisk");
            if (different_ > 0)
                run_.LogLine("   " + std::to_string(different_) + " File(s) differed from original files");
            if (otherErrors_ > 0)
                run_.LogLine("   " + std::to_string(otherErrors_)
                             + " File(s) had other errors or were locked while being compared");
        }
        if (!passwordChecked_ && bytesCompared_)
            run_.NoteWarning(
                TRunWarning::PasswordNotChecked,
                PasswordNotCheckedText("a file that verified ok only matches what this password "
                                       "decrypts, and a difference may come from a wrong password"));
        if (notVerified > 0)
            run_.LogLine("");
    }

    TRunContext &run_;
    const TRunSettings &settings_;
    TRunReport &report_;
    std::unique_ptr<TArchiveReader> reader_;
    std::vector<std::uint8_t> compared_ = std::vector<std::uint8_t>(65536);
    TFolderOfFiles comparedFolder_; // where compared files are opened
    int verified_ = 0, missing_ = 0, different_ = 0, otherErrors_ = 0;
    bool failed_ = false;
    bool bytesCompared_ = false; // a file with data was decoded
    bool passwordChecked_ = true; // as the archive's reading ended
};

} // namespace

int TTessarnPro::Restore()
{
    TRunContext run(*this, *this, report_, TRunKind::Restore);
    return TRestoreRun(run).Run();
}

int TTessarnPro::Verify()
{
    TRunContext context(*this, *this, report_, TRunKind::Verify);
    TVerifyRun run(context);
    return run.Result(run.Run());
}

int TTessarnPro::ReadArchiveInfo()
{
    if (!BackupToTape && (BackupDestination.empty() || ArchiveBaseName.empty()))
        throw ETsn_ParameterError("Needs backup source to take backup stream from");
    if (!BackupToTape && !BackupToFTP && SpanDisks && ArchiveBaseName.find('.') != std::string::npos)
        throw ETsn_ParameterError("In multi disk spanning mode no extension must be given");
    TRunContext run(*this, *this, report_, TRunKind::ArchiveInfo);
    TRunFrame frame(run);
    return frame.Run(
        [this, &run] {
            TArchiveReader reader(run);
            // Read as the names are: the earlier program wrote Windows-1252.
            Comment = ArchiveNameToUtf8(reader.Header().Comment);
            reader.Close();
        },
        [](int) {});
}
