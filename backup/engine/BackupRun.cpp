// The backup run: scan the include masks, drop the excluded files, write the
// archive, then clear the archive state of the files that went into it.
#include "ArchiveState.h"
#include "ArchiveWriter.h"
#include "Blowunit.h"
#include "CrcPass.h"
#include "BatchRing.h"
#include "BlockBatches.h"
#include "BlockCodec.h"
#include "FileAttributes.h"
#include "FileHandle.h"
#include "RunFrame.h"
#include "TaskRunner.h"
#include "Wildcards.h"
#include "ormbib32.h"
#include "profilog.h"
#include "tessarnpro.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int OpenRetryLimit = 20;
constexpr const char *FileAbortText = "User aborted backup operation";
constexpr std::size_t ReadAheadSize = TEncodeBatch::InputSize;

std::int64_t Milliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The names of a folder that match a file-search mask the way the shell's
// search does: "*.*" is every name, "x.*" also finds "x". Only "*" and "?"
// are wildcards: a file picked by name, such as "Ata [2024].doc", must find
// itself, so brackets and backslashes are taken literally.
bool SearchMatch(const std::string &mask, const std::string &name)
{
    if (mask == "*" || mask == "*.*")
        return true;
    if (mask.size() > 2 && mask.ends_with(".*") && name == mask.substr(0, mask.size() - 2))
        return true;
    std::string pattern;
    for (const char c : mask) {
        if (c == '[' || c == ']' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

std::vector<std::string> SortedFolderNames(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

using TEncodeRing = TBatchRing<TEncodeBatch>;

class TBackupRun
{
public:
    explicit TBackupRun(TRunContext &run)
        : run_(run)
        , settings_(run.Settings())
        , events_(run.Events())
        , report_(run.Report())
    { }

    int Run()
    {
        TRunFrame frame(run_);
        startDate_ = NowAsDateTime();
        startTick_ = Milliseconds();
        return frame.Run([this] { Body(); }, [this](int code) { Closing(code); });
    }

private:
    void Body()
    {
        CheckParameters();
        auto &stat = report_.Statistic;
        stat = TBackupStatistic{};
        unchanged_ = 0;

        Ask(events_.OnStartFileScan, "Terminated by user during file scan");
        report_.FileEntries.clear();
        state_ = std::make_unique<TArchiveState>(settings_.ArchiveStateFile);
        ScanIncludes();
        ApplyExcludes();
        WarnAboutUtf8Names();
        for (const auto &entry : report_.FileEntries)
            stat.TotalBytes += entry.Size;
        Ask(events_.OnEndFileScan, "Terminated by user by end of file scan");

        if (!report_.FileEntries.empty())
            WriteArchive();
        Summary();
    }

    void CheckParameters()
    {
        if (settings_.EncryptData && settings_.EncryptKey.empty())
            throw ETsn_ParameterError("No encryption key given");
        if (std::none_of(settings_.IncludeNames.begin(), settings_.IncludeNames.end(),
                         [](const std::string &line) { return !line.empty(); }))
            throw ETsn_ParameterError("No files to backup");
        if (!settings_.BackupToTape && !settings_.BackupToFTP && settings_.SpanDisks
            && settings_.ArchiveBaseName.find('.') != std::string::npos)
            throw ETsn_ParameterError("In multi disk spanning mode no extension must be given");
        if (settings_.VerifyDuringBackup && settings_.BackupToTape)
            throw ETsn_ParameterError("Can\u00b4t verify tape backups during tape writes");
        if (settings_.EncryptData && settings_.EncryptKey.size() < TBlowFish::MinKeyLength)
            throw ETsn_WrongPassword("Password too short");
        // The cipher cannot use a longer key; taking it would leave the data
        // readable by anyone.
        if (settings_.EncryptData && settings_.EncryptKey.size() > TBlowFish::MaxKeyLength)
            throw ETsn_WrongPassword("Password too long (>65 chars)");
    }

    void Ask(const TScanEvent &event, const char *abortText, const std::string &dir = {})
    {
        if (!event)
            return;
        TReaction reaction = AW_IGNORE;
        event(dir, reaction);
        if (reaction == AW_ABORT)
            throw ETsn_UserAbortion(abortText);
    }

    // A file left out with a warning is also a file the run failed to save.
    void Warn(TWarningType type, const std::string &at, const std::string &logText)
    {
        ++warnings_;
        if (type != MissingDir)
            run_.NoteFailure(at, type == PathTooLong ? TFileFailure::PathTooLong : TFileFailure::SpecialFile,
                             0, {});
        if (events_.OnWarning) {
            TReaction reaction = AW_IGNORE;
            events_.OnWarning(type, at, reaction);
            if (reaction == AW_ABORT)
                throw ETsn_UserAbortion("Terminated by user during file scan");
        }
        run_.LogLine("WARNING :" + logText);
    }

    void ScanIncludes()
    {
        for (const auto &line : settings_.IncludeNames) {
            if (line.empty())
                continue;
            const TMaskLine include = SplitRecursiveMarker(line);
            const int found = ScanDirectory(include.mask, settings_.RecurseSubDir || include.recursive);
            if (found == 0 && settings_.BackupMode == BM_Full && settings_.LogFileMode != LFM_NoLog)
                Warn(MissingDir, include.mask, include.mask + " was not found");
        }
    }

    void ApplyExcludes()
    {
        auto &entries = report_.FileEntries;
        for (const auto &line : settings_.ExcludeNames) {
            if (line.empty())
                continue;
            const TMaskLine exclude = SplitRecursiveMarker(line);
            const bool recursive = exclude.recursive || settings_.RecurseSubDir;
            std::erase_if(entries, [&](const TArchiveEntry &entry) {
                return MatchesExclude(exclude.mask, entry.Path, recursive);
            });
        }
    }

    // Names go into the table in Windows-1252 so the Windows program reads
    // them; one that cannot is stored in UTF-8, and the log says so.
    void WarnAboutUtf8Names()
    {
        for (const auto &entry : report_.FileEntries) {
            if (ArchiveNameFromUtf8(entry.Path).Storage != TNameStorage::Utf8)
                continue;
            ++warnings_;
            run_.LogLine(
                "WARNING :" + entry.Path
                + " is stored in UTF-8, not in Windows-1252: the Windows program shows its name garbled");
        }
    }

    int ScanDirectory(const std::string &mask, bool recursive)
    {
        run_.ProcessMessages();
        const std::string folder = FolderPart(mask);
        struct stat folderInfo
        {
        };
        if (folder.empty() || ::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
            return 0;
        std::string namePart = NamePart(mask);
        if (namePart.find('.') == std::string::npos)
            namePart += ".*";

        Ask(events_.OnScanNextDir, "Terminated by user during file scan", folder);
        int added = 0;
        const std::vector<std::string> names = SortedFolderNames(folder);
        for (const auto &name : names) {
            if (!SearchMatch(NamePart(mask), name))
                continue;
            const std::string path = folder + name;
            struct stat info
            {
            };
            if (::stat(path.c_str(), &info) != 0) {
                struct stat link
                {
                };
                if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                    run_.LogLine("WARNING :" + path + " is a link that leads nowhere and was not backed up");
                continue;
            }
            if (S_ISDIR(info.st_mode))
                continue;
            if (events_.OnScanNextFile) {
                TReaction reaction = AW_IGNORE;
                events_.OnScanNextFile(name, reaction);
                if (reaction == AW_ABORT)
                    throw ETsn_UserAbortion("Terminated by user during file scan");
                run_.ProcessMessages();
            }
            if (!S_ISREG(info.st_mode)) {
                Warn(SpecialFile, path, path + " is no regular file and was not backed up");
                continue;
            }
            if (TakeFile(path, name, info))
                ++added;
        }
        if (!recursive)
            return added;
        for (const auto &name : names) {
            const std::string path = folder + name;
            struct stat info
            {
            };
            // Linked folders are not followed: they could lead back up the tree.
            if (::lstat(path.c_str(), &info) != 0)
                continue;
            if (S_ISDIR(info.st_mode))
                added += ScanDirectory(std::string(path).append("/").append(namePart), true);
            else if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                run_.LogLine("WARNING :" + path + " is a linked folder and was not followed");
        }
        return added;
    }

    bool TakeFile(const std::string &path, const std::string &name, const struct stat &info)
    {
        const bool archiveBit = state_->ArchiveBit(path, info);
        const std::uint32_t attributes = AttributesFromStat(name, info, archiveBit);
        const TDateTime date = OleDateFromUnix(info.st_mtim.tv_sec);
        bool taken = true;
        switch (settings_.BackupMode) {
        case BM_Full:
            break;
        case BM_Incremental:
        case BM_Differential:
            taken = archiveBit;
            break;
        case BM_Special:
            taken = date >= settings_.SpecialBackupDate;
            break;
        }
        if (!taken) {
            ++unchanged_;
            return false;
        }
        if ((attributes & (faHidden | faSysFile)) && !settings_.BackupHiddenSysFiles)
            return false;
        // The limit counts the bytes the table stores, not the local UTF-8 ones.
        if (ArchiveNameFromUtf8(path).Bytes.size() > ArchivePathCapacity) {
            Warn(PathTooLong, path, path + " has a path too long for the archive and was not backed up");
            return false;
        }
        TArchiveEntry entry;
        entry.Path = path;
        entry.Size = std::uint32_t(info.st_size);
        entry.Crc = 0; // taken just before the table is written
        entry.Attributes = attributes;
        entry.Date = date;
        report_.FileEntries.push_back(std::move(entry));
        return true;
    }

    void WriteArchive()
    {
        if (settings_.SpanDisks && settings_.AskForFirstDisk && run_.AskNextDisk(1) == AW_ABORT)
            throw ETsn_UserAbortion("Terminated by user during disk change");

        const TBlowFish *cipher = nullptr;
        if (settings_.EncryptData) {
            run_.Cipher().SetKey(settings_.EncryptKey);
            run_.Cipher().SetupKey();
            cipher = &run_.Cipher();
        }
        const int level = settings_.CompressData == CDM_QuickCompression ? 1
            : settings_.CompressData == CDM_MaxCompression               ? 9
                                                                         : 0;
        const unsigned threads = settings_.Threads > 0 ? settings_.Threads : AvailableCores();
        // The table, which holds the CRCs, comes before the data and the
        // medium is written in one pass (volumes on changed disks, FTP,
        // tape), so a file's CRC cannot come from the read that archives it:
        // it is taken here, once the excludes have left only the files that
        // go into the archive, and before the medium is opened.
        if (!settings_.NoFileCRCs && threads == 1)
            for (auto &entry : report_.FileEntries) {
                entry.Crc = FileCrc32(entry.Path);
                run_.ProcessMessages();
            }
        else if (!settings_.NoFileCRCs)
            TakeFileCrcs(report_.FileEntries, threads, [this] { run_.ProcessMessages(); });

        writer_ = std::make_unique<TArchiveWriter>(run_, cipher, level);
        TArchiveHeader header;
        header.Compressed = level > 0;
        header.Encrypted = settings_.EncryptData;
        header.Spanned = settings_.SpanDisks;
        header.Comment = settings_.Comment;
        writer_->WriteHeader(header);
        startTick_ = Milliseconds();
        startDate_ = NowAsDateTime();
        writer_->WriteTable(report_.FileEntries);

        savedAs_.assign(report_.FileEntries.size(), std::nullopt);
        readAhead_.resize(ReadAheadSize);
        if (threads == 1)
            for (std::size_t i = 0; i < report_.FileEntries.size(); ++i) {
                savedAs_[i] = BackupOneFile(report_.FileEntries[i]);
                ReportFileDone(run_, report_.FileEntries[i], FileAbortText);
            }
        else
            BackupFilesInParallel(threads, level, cipher);
        if (settings_.BackupToTape && settings_.EjectTape)
            writer_->UnloadTape();
        writer_->Close();
        writer_.reset();
        // Only now is every listed file really in a closed archive.
        if (!settings_.KeepArchiveFlags
            && (settings_.BackupMode == BM_Full || settings_.BackupMode == BM_Incremental))
            ClearArchiveBits();
    }

    TFileHandle OpenForBackup(const std::string &path)
    {
        for (int attempt = 0;; ++attempt) {
            TFileHandle file(TTessarnPro::OpenRegularFile(path));
            openError_ = file.valid() ? EWOULDBLOCK : errno;
            // A file that another program holds locked is "open elsewhere";
            // it is read anyway only when BackupOpenFiles allows it.
            if (file.valid() && (settings_.BackupOpenFiles || ::flock(file.get(), LOCK_SH | LOCK_NB) == 0))
                return file;
            TReaction reaction = settings_.HandleOpenError;
            if (events_.OnCantOpenFile) {
                reaction = AW_RETRY;
                events_.OnCantOpenFile(path, reaction);
            } else if (reaction == AW_RETRY && attempt + 1 >= OpenRetryLimit) {
                // Nobody to ask: retrying for ever would hang the run.
                reaction = AW_IGNORE;
            }
            if (reaction == AW_IGNORE)
                return TFileHandle();
            if (reaction == AW_ABORT) {
                run_.NoteFailure(path, TFileFailure::CannotOpen, openError_,
                                 "Backup aborted due to open error of " + path);
                throw ETsn_FileOpenError("Could not open file " + path);
            }
        }
    }

    // When the whole file went into the archive: the file as it was opened.
    // A change made while or after it was read must leave it due for the
    // next incremental backup, so its archive state is cleared for this
    // version only.
    std::optional<struct stat> BackupOneFile(const TArchiveEntry &entry)
    {
        TFileHandle file = OpenForBackup(entry.Path);
        struct stat opened
        {
        };
        if (!file.valid() || ::fstat(file.get(), &opened) != 0) {
            run_.NoteFailure(entry.Path, TFileFailure::CannotOpen, openError_,
                             "File " + entry.Path + " not backed up due to open error");
            writer_->EndFile();
            return std::nullopt;
        }

        // The file is taken as long as it was when opened: a file that grows
        // while it is read (a log, or this very archive when its folder is
        // among the included ones) would otherwise be read for ever.
        std::int64_t done = 0;
        std::uint32_t crc = Crc32Start;
        for (;;) {
            const auto wanted =
                std::size_t(std::min<std::int64_t>(opened.st_size - done, std::int64_t(readAhead_.size())));
            ssize_t got = wanted == 0 ? 0 : ::read(file.get(), readAhead_.data(), wanted);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                GiveUpAfterReadError(entry.Path, errno);
                writer_->EndFile();
                return std::nullopt;
            }
            if (got == 0)
                break;
            if (entry.Crc != 0)
                crc = Crc32Update(crc, readAhead_.data(), std::size_t(got));
            for (ssize_t at = 0; at < got; at += BlockDataSize) {
                const auto length = std::int32_t(std::min<ssize_t>(BlockDataSize, got - at));
                writer_->WriteBlock(readAhead_.data() + at, length);
                done += length;
                run_.ProcessMessages();
                if (events_.OnNextBlock)
                    events_.OnNextBlock(entry.Path, done, entry.Size);
            }
        }
        writer_->EndFile();
        return FinishFile(entry, done, crc, opened);
    }

    // Many threads: this thread reads the files in table order into batches
    // that the workers encode, and writes the batches back in the same
    // order, so the archive holds exactly the bytes of the one-thread loop
    // (each read of up to 64 KiB is cut into blocks the same way). Whatever
    // asks the caller (an open or read error) first writes out all that was
    // read before it, so questions, log lines and progress events keep their
    // order too.
    void BackupFilesInParallel(unsigned threads, int level, const TBlowFish *cipher)
    {
        std::vector<std::unique_ptr<TBlockCodec>> codecs;
        for (unsigned worker = 0; worker < threads; ++worker)
            codecs.push_back(std::make_unique<TBlockCodec>(level, cipher));
        TEncodeRing pipeline(threads, BatchesPerWorker,
                             [&codecs, cipher](unsigned worker, TEncodeBatch &batch) {
                                 EncodeBatch(*codecs[worker], cipher != nullptr, batch);
                             });
        const auto &entries = report_.FileEntries;
        std::size_t next = 0;
        std::optional<TFileBeingRead> reading;
        for (;;) {
            while (!pipeline.Full() && (reading || next < entries.size())) {
                if (!reading)
                    reading = OpenForParallelBackup(next++, pipeline);
                else if (!ReadBatch(*reading, pipeline))
                    reading.reset();
            }
            if (pipeline.Empty())
                return;
            WriteOldestBatch(pipeline);
        }
    }

    struct TFileBeingRead
    {
        std::size_t index;
        TFileHandle file;
        struct stat opened;
        std::int64_t done = 0;
    };

    // The file open without questions, or nothing: then the file went the
    // one-thread way, with its questions, after everything before it.
    std::optional<TFileBeingRead> OpenForParallelBackup(std::size_t index, TEncodeRing &pipeline)
    {
        const TArchiveEntry &entry = report_.FileEntries[index];
        TFileBeingRead reading{index, TFileHandle(TTessarnPro::OpenRegularFile(entry.Path)), {}};
        if (reading.file.valid()
            && (settings_.BackupOpenFiles || ::flock(reading.file.get(), LOCK_SH | LOCK_NB) == 0)
            && ::fstat(reading.file.get(), &reading.opened) == 0)
            return reading;
        reading.file.Reset();
        WriteAllBatches(pipeline);
        savedAs_[index] = BackupOneFile(entry);
        ReportFileDone(run_, entry, FileAbortText);
        return std::nullopt;
    }

    // Reads the next batch of the file; false when the file is done with
    // (read to its end, or given up after a read error).
    [[nodiscard]] bool ReadBatch(TFileBeingRead &reading, TEncodeRing &pipeline)
    {
        const TArchiveEntry &entry = report_.FileEntries[reading.index];
        TEncodeBatch &batch = pipeline.Next();
        const auto wanted = std::size_t(
            std::min<std::int64_t>(reading.opened.st_size - reading.done, std::int64_t(batch.input.size())));
        const ssize_t got = wanted == 0 ? 0 : ::read(reading.file.get(), batch.input.data(), wanted);
        if (got < 0 && errno == EINTR)
            return true;
        if (got < 0) {
            const int error = errno;
            WriteAllBatches(pipeline);
            GiveUpAfterReadError(entry.Path, error);
            writer_->EndFile();
            written_ = {};
            ReportFileDone(run_, entry, FileAbortText);
            return false;
        }
        batch.file = reading.index;
        batch.length = std::size_t(got);
        batch.wantCrc = entry.Crc != 0;
        reading.done += got;
        batch.endsFile = got == 0 || reading.done >= reading.opened.st_size;
        if (batch.endsFile)
            batch.opened = reading.opened;
        const bool more = !batch.endsFile;
        pipeline.Submit();
        return more;
    }

    void WriteOldestBatch(TEncodeRing &pipeline)
    {
        const TEncodeBatch &batch = pipeline.Oldest();
        const TArchiveEntry &entry = report_.FileEntries[batch.file];
        for (std::size_t b = 0; b < batch.blocks; ++b) {
            writer_->WriteEncodedBlock(batch.output.data() + batch.blockStart[b],
                                       batch.blockStart[b + 1] - batch.blockStart[b]);
            written_.done +=
                std::min<std::int64_t>(BlockDataSize, std::int64_t(batch.length) - b * BlockDataSize);
            run_.ProcessMessages();
            if (events_.OnNextBlock)
                events_.OnNextBlock(entry.Path, written_.done, entry.Size);
        }
        if (batch.wantCrc)
            written_.crc = Crc32Combine(written_.crc, batch.crc, std::int64_t(batch.length));
        const bool endsFile = batch.endsFile;
        const std::size_t file = batch.file;
        const struct stat opened = batch.opened;
        pipeline.Release();
        if (!endsFile)
            return;
        writer_->EndFile();
        savedAs_[file] = FinishFile(entry, written_.done, written_.crc, opened);
        written_ = {};
        ReportFileDone(run_, entry, FileAbortText);
    }

    void WriteAllBatches(TEncodeRing &pipeline)
    {
        while (!pipeline.Empty())
            WriteOldestBatch(pipeline);
    }

    // A failed read: the file is given up (AW_IGNORE) or the run ends
    // (AW_RETRY, AW_ABORT: retrying a failing read could hang the run).
    void GiveUpAfterReadError(const std::string &path, int error)
    {
        TReaction reaction = settings_.HandleFileReadError;
        if (events_.OnCantReadFromFile) {
            reaction = AW_RETRY;
            events_.OnCantReadFromFile(path, reaction);
        }
        if (reaction == AW_IGNORE) {
            run_.NoteFailure(path, TFileFailure::CannotRead, error,
                             "File " + path + " not backed up due to read errors");
            return;
        }
        run_.NoteFailure(path, TFileFailure::CannotRead, error,
                         "Backup aborted due to read errors at file " + path);
        throw ETsn_FileReadError("Cannot read from file " + path);
    }

    // After a file's end marker: done bytes with checksum crc went into the
    // archive from the file as opened.
    std::optional<struct stat> FinishFile(const TArchiveEntry &entry, std::int64_t done, std::uint32_t crc,
                                          const struct stat &opened)
    {
        auto &stat = report_.Statistic;
        // The table, written before the data, says what the file held when
        // scanned; a file that changed since would not restore as listed.
        if (std::uint32_t(done) != entry.Size || (entry.Crc != 0 && crc != entry.Crc)) {
            run_.NoteFailure(entry.Path, TFileFailure::CannotRead, 0,
                             "File " + entry.Path
                                 + " changed while it was backed up and is not in the archive whole");
            return std::nullopt;
        }

        stat.BytesRead += entry.Size;
        stat.Percent = RoundedPercent(stat.BytesRead, stat.TotalBytes);
        run_.LogLine("File " + entry.Path + " backed up successfully");
        ++stat.FilesDone;
        return opened;
    }

    void ClearArchiveBits()
    {
        auto &stat = report_.Statistic;
        const auto &entries = report_.FileEntries;
        const std::int32_t count = std::int32_t(entries.size());
        for (std::int32_t i = 0; i < count; ++i) {
            if (events_.OnResetAttributes && i % 500 == 0) {
                stat.Percent = RoundedPercent(i + 1, count);
                stat.FilesDone = i;
                stat.CurrentFile = entries[std::size_t(i)].Path;
                bool cancel = false;
                events_.OnResetAttributes(stat, cancel);
                if (cancel) {
                    state_->SaveFor(run_);
                    throw ETsn_UserAbortion("User cancelled during resetting files attributes");
                }
                run_.ProcessMessages();
            }
            if (const auto &saved = savedAs_[std::size_t(i)])
                state_->ClearArchiveBit(entries[std::size_t(i)].Path, *saved);
        }
        stat.FilesDone = count;
        state_->SaveFor(run_);
    }

    void Summary()
    {
        if (settings_.LogFileMode == LFM_NoLog || !run_.Log())
            return;
        const auto &stat = report_.Statistic;
        run_.Log()->InsertBeforeLine(0);
        const std::string at = FormatDateTime(startDate_);
        if (settings_.BackupToTape)
            run_.LogLine("Start backup to tape at " + at);
        else
            run_.LogLine("Start backup to " + AddTrailingBackslash(settings_.BackupDestination)
                         + settings_.ArchiveBaseName + " at " + at);
        switch (settings_.BackupMode) {
        case BM_Full:
            run_.LogLine("Full backup performed");
            break;
        case BM_Incremental:
            run_.LogLine("Incremental backup performed");
            break;
        case BM_Differential:
            run_.LogLine("Differential backup performed");
            break;
        case BM_Special:
            run_.LogLine("Special backup (files newer than " + FormatDateTime(settings_.SpecialBackupDate)
                         + ")");
            break;
        }
        run_.LogLine("Backup ended at " + FormatDateTime(NowAsDateTime()));
        if (!report_.FailedFiles.empty())
            run_.LogLine("Errors during backup: " + std::to_string(report_.FailedFiles.size()));
        else
            run_.LogLine("No Errors during backup");
        const std::size_t warnings = std::size_t(warnings_) + report_.Warnings.size();
        if (warnings > 0)
            run_.LogLine("Warnings during backup: " + std::to_string(warnings));
        // FilesDone ends as the count of listed files once archive states are
        // cleared; the summary counts what the archive really holds, so a
        // file given up after an error is not reported as backed up.
        if (settings_.BackupMode == BM_Full) {
            const auto saved =
                std::ranges::count_if(savedAs_, [](const auto &file) { return file.has_value(); });
            run_.LogLine("Backed up " + std::to_string(saved) + " files");
        } else
            run_.LogLine("Found " + std::to_string(report_.FileEntries.size() + std::size_t(unchanged_))
                         + " files for backup. " + std::to_string(unchanged_)
                         + " files were unchanged and remained unsaved");
        run_.LogLine(FormatByteCount(stat.BytesRead) + " read");
        run_.LogLine(FormatByteCount(stat.BytesWritten) + " written");
        if (settings_.CompressData == CDM_NoCompression || stat.BytesRead == 0 || stat.BytesWritten == 0) {
            run_.LogLine("No compression");
        } else if (stat.BytesWritten >= stat.BytesRead) {
            run_.LogLine("Compression : 1:1 (no compression)");
        } else {
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%4.1f", double(stat.BytesRead) / double(stat.BytesWritten));
            run_.LogLine(std::string("Compression : 1:") + ratio);
        }
        const std::int64_t elapsed = std::max<std::int64_t>(1, Milliseconds() - startTick_);
        run_.LogLine("Backed up at "
                     + FormatByteCount(std::llround(double(stat.BytesRead) * 60000.0 / double(elapsed)))
                     + " per Minute");
    }

    void Closing(int code)
    {
        // A failed run leaves no half-written archive behind.
        writer_.reset();
        if (code != 0)
            run_.LogLine("Backup aborted due to " + TsnErrorText(code));
    }

    TRunContext &run_;
    const TRunSettings &settings_;
    const TRunEvents &events_;
    TRunReport &report_;
    std::unique_ptr<TArchiveState> state_;
    std::unique_ptr<TArchiveWriter> writer_;
    std::vector<std::optional<struct stat>> savedAs_;
    std::vector<std::uint8_t> readAhead_;
    // The file whose batches are being written (parallel backup).
    struct
    {
        std::int64_t done = 0;
        std::uint32_t crc = Crc32Start;
    } written_;
    int openError_ = 0; // errno of the last failed open
    int warnings_ = 0;
    int unchanged_ = 0;
    std::int64_t startTick_ = 0;
    TDateTime startDate_ = 0;
};

int TTessarnPro::Backup()
{
    TRunContext run(*this, *this, report_, TRunKind::Backup);
    return TBackupRun(run).Run();
}
