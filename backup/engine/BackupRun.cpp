// The backup run: scan the include masks, drop the excluded files, write the
// archive, then clear the archive state of the files that went into it.
#include "ArchiveState.h"
#include "ArchiveWriter.h"
#include "Blowunit.h"
#include "BatchRing.h"
#include "BlockBatches.h"
#include "BlockCodec.h"
#include "FileAttributes.h"
#include "FileHandle.h"
#include "FirstRead.h"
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
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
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

// A folder's names in order, each with the type the folder lists for it
// (DT_UNKNOWN where the file system does not say), and the folder itself,
// still open, so its files are looked at without walking the path again.
struct TFolderListing
{
    struct TName
    {
        std::string name;
        unsigned char type;
    };
    std::unique_ptr<DIR, int (*)(DIR *)> folder{nullptr, ::closedir};
    std::vector<TName> names; // none when the folder cannot be read

    int fd() const { return ::dirfd(folder.get()); }
};

TFolderListing ListFolder(const std::string &folder)
{
    TFolderListing listing;
    listing.folder.reset(::opendir(folder.c_str()));
    if (!listing.folder)
        return listing;
    while (const dirent *entry = ::readdir(listing.folder.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            listing.names.push_back({std::move(name), entry->d_type});
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const TFolderListing::TName &a, const TFolderListing::TName &b) { return a.name < b.name; });
    return listing;
}

// What a name of a folder is to the walk down the tree. The folder's list
// says which names are folders or links; only where it does not say is the
// name looked at. Linked folders are not followed: they could lead back up
// the tree.
enum class TBelow : std::uint8_t { Nothing, Folder, LinkedFolder };

TBelow KindBelow(int folder, const TFolderListing::TName &name)
{
    if (name.type == DT_DIR)
        return TBelow::Folder;
    struct stat info
    {
    };
    if ((name.type != DT_LNK && name.type != DT_UNKNOWN)
        || ::fstatat(folder, name.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return TBelow::Nothing;
    if (S_ISDIR(info.st_mode))
        return TBelow::Folder;
    if (S_ISLNK(info.st_mode) && ::fstatat(folder, name.name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode))
        return TBelow::LinkedFolder;
    return TBelow::Nothing;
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
        scanned_.clear();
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
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool excluded = std::any_of(
                settings_.ExcludeNames.begin(), settings_.ExcludeNames.end(), [&](const std::string &line) {
                    if (line.empty())
                        return false;
                    const TMaskLine exclude = SplitRecursiveMarker(line);
                    return MatchesExclude(exclude.mask, entries[i].Path,
                                          exclude.recursive || settings_.RecurseSubDir);
                });
            if (excluded)
                continue;
            if (kept != i) {
                entries[kept] = std::move(entries[i]);
                scanned_[kept] = scanned_[i];
            }
            ++kept;
        }
        entries.resize(kept);
        scanned_.resize(kept);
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
        TFolderListing listing = ListFolder(folder);
        for (const auto &[name, type] : listing.names) {
            if (!SearchMatch(NamePart(mask), name))
                continue;
            const std::string path = folder + name;
            struct stat info
            {
            };
            if (::fstatat(listing.fd(), name.c_str(), &info, 0) != 0) {
                struct stat link
                {
                };
                if (::fstatat(listing.fd(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISLNK(link.st_mode))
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
        std::vector<std::pair<std::string, TBelow>> below;
        for (const TFolderListing::TName &name : listing.names)
            if (const TBelow kind = KindBelow(listing.fd(), name); kind != TBelow::Nothing)
                below.emplace_back(name.name, kind);
        // Closed before going down: a deep tree does not hold a folder open per level.
        listing = {};
        for (const auto &[name, kind] : below) {
            const std::string path = folder + name;
            if (kind == TBelow::LinkedFolder)
                run_.LogLine("WARNING :" + path + " is a linked folder and was not followed");
            else
                added += ScanDirectory(std::string(path).append("/").append(namePart), true);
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
        scanned_.push_back(TFileSignature::Of(info));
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
        if (!settings_.NoFileCRCs)
            firstRead_ = std::make_unique<TFirstRead>(report_.FileEntries, threads, settings_.BackupOpenFiles,
                                                      [this] { run_.ProcessMessages(); });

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
                const TArchiveEntry &entry = report_.FileEntries[i];
                const TFirstRead::TKept *kept = Kept(i);
                savedAs_[i] =
                    kept != nullptr ? BackupKeptFile(entry, *kept, scanned_[i]) : BackupOneFile(entry);
                ReportFileDone(run_, entry, FileAbortText);
            }
        else
            BackupFilesInParallel(threads, level, cipher);
        firstRead_.reset();
        if (settings_.BackupToTape && settings_.EjectTape)
            writer_->UnloadTape();
        writer_->Close();
        writer_.reset();
        // Only now is every listed file really in a closed archive.
        if (!settings_.KeepArchiveFlags
            && (settings_.BackupMode == BM_Full || settings_.BackupMode == BM_Incremental))
            ClearArchiveBits();
    }

    // opened: the file as opened.
    TFileHandle OpenForBackup(const std::string &path, struct stat &opened)
    {
        for (int attempt = 0;; ++attempt) {
            TFileHandle file(TTessarnPro::OpenRegularFile(path, &opened));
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
    std::optional<TFileSignature> BackupOneFile(const TArchiveEntry &entry)
    {
        struct stat opened
        {
        };
        const TFileHandle file = OpenForBackup(entry.Path, opened);
        if (!file.valid()) {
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
        return FinishFile(entry, done, crc, TFileSignature::Of(opened));
    }

    // The data pass's share of a file the first read kept: its blocks. It
    // was read as scanned.
    std::optional<TFileSignature> BackupKeptFile(const TArchiveEntry &entry, const TFirstRead::TKept &kept,
                                                 const TFileSignature &scanned)
    {
        std::int64_t done = 0;
        for (std::size_t at = 0; at < kept.size; at += BlockDataSize) {
            const auto length = std::int32_t(std::min<std::size_t>(BlockDataSize, kept.size - at));
            writer_->WriteBlock(kept.bytes + at, length);
            done += length;
            run_.ProcessMessages();
            if (events_.OnNextBlock)
                events_.OnNextBlock(entry.Path, done, entry.Size);
        }
        writer_->EndFile();
        return FinishFile(entry, done, entry.Crc, scanned);
    }

    const TFirstRead::TKept *Kept(std::size_t index) const
    {
        return firstRead_ ? firstRead_->Kept(index) : nullptr;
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
        TParallelRead read;
        while (!read.Finished(report_.FileEntries.size()) || !pipeline.Empty()) {
            while (!pipeline.Full() && !read.Finished(report_.FileEntries.size()))
                FillBatch(pipeline, read);
            if (!pipeline.Empty())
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

    // Where the reading of the table's files stands.
    struct TParallelRead
    {
        std::size_t next = 0; // the next file to begin
        std::optional<TFileBeingRead> reading;

        [[nodiscard]] bool Finished(std::size_t files) const { return !reading && next == files; }
    };

    // Fills the next batch with what comes next in the table (files the
    // first read kept, reads of the others) and submits it. A file that
    // asks the caller something first has all that was read before it
    // written out.
    void FillBatch(TEncodeRing &pipeline, TParallelRead &read)
    {
        TEncodeBatch &batch = pipeline.Next();
        batch.Clear();
        const auto &entries = report_.FileEntries;
        while (!read.Finished(entries.size())) {
            if (read.reading) {
                const TRead result = ReadBatch(*read.reading, batch, pipeline);
                if (result == TRead::NoRoom)
                    break;
                if (result != TRead::More)
                    read.reading.reset();
                if (result == TRead::GivenUp)
                    return; // the batch went out with all before it
            } else if (const TFirstRead::TKept *kept = Kept(read.next)) {
                if (!batch.Fits(kept->size))
                    break;
                std::memcpy(batch.input.data() + batch.length, kept->bytes, kept->size);
                TEncodeBatch::TPart &part = batch.Add(read.next, kept->size);
                part.endsFile = true;
                part.wantCrc = entries[read.next].Crc != 0;
                part.opened = scanned_[read.next];
                ++read.next;
            } else {
                read.reading = OpenForParallelBackup(read.next);
                if (!read.reading) {
                    WriteAllBefore(batch, pipeline);
                    savedAs_[read.next] = BackupOneFile(entries[read.next]);
                    ReportFileDone(run_, entries[read.next], FileAbortText);
                    ++read.next;
                    return;
                }
                ++read.next;
            }
        }
        if (!batch.parts.empty())
            pipeline.Submit();
    }

    // The file open without questions, or nothing: then the file goes the
    // one-thread way, with its questions, after everything before it.
    std::optional<TFileBeingRead> OpenForParallelBackup(std::size_t index)
    {
        TFileBeingRead reading{index, {}, {}};
        reading.file =
            TFileHandle(TTessarnPro::OpenRegularFile(report_.FileEntries[index].Path, &reading.opened));
        if (reading.file.valid()
            && (settings_.BackupOpenFiles || ::flock(reading.file.get(), LOCK_SH | LOCK_NB) == 0))
            return reading;
        return std::nullopt;
    }

    enum class TRead : std::uint8_t {
        NoRoom, // the batch has no room for the next read
        More,
        Done, // read to its end
        GivenUp, // after a read error, once the batch and all before it were written
    };

    // Reads the file's next piece into the batch, as the one-thread loop
    // reads it.
    TRead ReadBatch(TFileBeingRead &reading, TEncodeBatch &batch, TEncodeRing &pipeline)
    {
        const TArchiveEntry &entry = report_.FileEntries[reading.index];
        const auto wanted = std::size_t(std::min<std::int64_t>(reading.opened.st_size - reading.done,
                                                               std::int64_t(TEncodeBatch::InputSize)));
        if (!batch.Fits(wanted))
            return TRead::NoRoom;
        ssize_t got = 0;
        if (wanted > 0)
            do
                got = ::read(reading.file.get(), batch.input.data() + batch.length, wanted);
            while (got < 0 && errno == EINTR);
        if (got < 0) {
            const int error = errno;
            WriteAllBefore(batch, pipeline);
            GiveUpAfterReadError(entry.Path, error);
            writer_->EndFile();
            written_ = {};
            ReportFileDone(run_, entry, FileAbortText);
            return TRead::GivenUp;
        }
        TEncodeBatch::TPart &part = batch.Add(reading.index, std::size_t(got));
        part.wantCrc = entry.Crc != 0;
        reading.done += got;
        part.endsFile = got == 0 || reading.done >= reading.opened.st_size;
        if (!part.endsFile)
            return TRead::More;
        part.opened = TFileSignature::Of(reading.opened);
        return TRead::Done;
    }

    // The batch being filled goes out, and everything read so far is written.
    void WriteAllBefore(const TEncodeBatch &batch, TEncodeRing &pipeline)
    {
        if (!batch.parts.empty())
            pipeline.Submit();
        while (!pipeline.Empty())
            WriteOldestBatch(pipeline);
    }

    void WriteOldestBatch(TEncodeRing &pipeline)
    {
        const TEncodeBatch &batch = pipeline.Oldest();
        for (const TEncodeBatch::TPart &part : batch.parts) {
            const TArchiveEntry &entry = report_.FileEntries[part.file];
            const std::size_t blocks = TEncodeBatch::BlocksOf(part.length);
            for (std::size_t b = 0; b < blocks; ++b) {
                const std::size_t at = part.firstBlock + b;
                writer_->WriteEncodedBlock(batch.output.data() + batch.blockStart[at],
                                           batch.blockStart[at + 1] - batch.blockStart[at]);
                written_.done +=
                    std::min<std::int64_t>(BlockDataSize, std::int64_t(part.length - b * BlockDataSize));
                run_.ProcessMessages();
                if (events_.OnNextBlock)
                    events_.OnNextBlock(entry.Path, written_.done, entry.Size);
            }
            if (part.wantCrc)
                written_.crc = Crc32Combine(written_.crc, part.crc, std::int64_t(part.length));
            if (!part.endsFile)
                continue;
            writer_->EndFile();
            savedAs_[part.file] = FinishFile(entry, written_.done, written_.crc, part.opened);
            written_ = {};
            ReportFileDone(run_, entry, FileAbortText);
        }
        pipeline.Release();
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
    std::optional<TFileSignature> FinishFile(const TArchiveEntry &entry, std::int64_t done, std::uint32_t crc,
                                             const TFileSignature &opened)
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
    std::vector<TFileSignature> scanned_; // each listed file as the scan found it
    std::vector<std::optional<TFileSignature>> savedAs_;
    // The small files' bytes, from the first read until the data pass is done.
    std::unique_ptr<TFirstRead> firstRead_;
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
