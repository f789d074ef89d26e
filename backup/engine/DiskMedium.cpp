// Disk medium: one archive file, or with SpanDisks numbered volumes
// (base.001, base.002 ...) on disks that the user changes when one is full.
#include "ArchiveMedium.h"

#include "FileHandle.h"

#include "ormbib32.h"
#include "RunContext.h"
#include "tsnerrors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool FileExists(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

bool IsVolumeExtension(const std::string &extension)
{
    if (extension.size() < 3)
        return false;
    for (char c : extension)
        if (c < '0' || c > '9')
            return false;
    return true;
}

class TDiskMedium final : public TArchiveMedium
{
public:
    TDiskMedium(TRunContext &run, TStreamMode mode, const std::string &baseName)
        : run_(run)
        , mode_(mode)
        , baseName_(baseName)
        , span_(run.Settings().SpanDisks)
        , volumeLimit_(
              run.Settings().SpanDisks && run.Settings().VolumeSize > 0
                  ? std::max<std::int64_t>(run.Settings().VolumeSize / std::int64_t(ArchiveRecordSize), 1)
                      * std::int64_t(ArchiveRecordSize)
                  : 0)
    {
        const auto slash = baseName_.rfind('/');
        if (slash == std::string::npos || !ForceDirectories(baseName_.substr(0, slash)))
            throw ETsn_CreateStreamError(TsnText::CreateStream);
        if (mode_ == TStreamMode::Read) {
            fd_ = TFileHandle(::open(VolumeName(volume_).c_str(), O_RDONLY | O_CLOEXEC));
        } else {
            fd_ = TFileHandle(CreateVolume());
        }
        if (!fd_.valid())
            throw ETsn_CreateStreamError(TsnText::CreateStream);
    }

    bool IsOpen() const override { return fd_.valid(); }

    void WriteRecord(const std::uint8_t *record) override
    {
        std::memcpy(batch_.data() + used_, record, ArchiveRecordSize);
        used_ += ArchiveRecordSize;
        if (used_ == batch_.size())
            FlushBatch();
    }

    void ReadRecord(std::uint8_t *record) override
    {
        for (;;) {
            if (used_ - offset_ >= ArchiveRecordSize) {
                std::memcpy(record, batch_.data() + offset_, ArchiveRecordSize);
                offset_ += ArchiveRecordSize;
                return;
            }
            std::memmove(batch_.data(), batch_.data() + offset_, used_ - offset_);
            used_ -= offset_;
            offset_ = 0;
            const std::size_t got = ReadSome(batch_.data() + used_, batch_.size() - used_);
            if (got > 0) {
                used_ += got;
                continue;
            }
            // The volume ends here. A record cut short by a full disk was
            // written again, whole, at the start of the next volume: the
            // bytes of it read here are dropped.
            if (!span_)
                throw ETsn_BackupReadError(TsnText::EarlyEndOfFile);
            used_ = 0;
            ++volume_;
            CloseVolume();
            OpenNextVolumeForReading();
        }
    }

    void Close() override
    {
        if (mode_ == TStreamMode::Write)
            FlushBatch();
        if (!fd_.valid())
            return;
        if (mode_ == TStreamMode::Read) {
            fd_.Reset();
            return;
        }
        if (!CompleteVolume(false))
            throw ETsn_DiskFullError(TsnText::DiskFull);
        // Only now, with the new archive complete, do the previous archive's
        // volumes go.
        for (const auto &volume : setAside_)
            ::unlink(volume.aside.c_str());
        setAside_.clear();
        ClearTargetFolder();
        created_.clear();
    }

    void Abandon() noexcept override
    {
        fd_.Reset();
        if (!partialName_.empty())
            ::unlink(partialName_.c_str());
        // An unfinished set of volumes cannot be restored; its completed
        // volumes still within reach go, so nobody mistakes them for an archive.
        for (const auto &name : created_)
            ::unlink(name.c_str());
        created_.clear();
        // The previous archive's volumes that were set aside and are still
        // within reach take their names back.
        for (auto volume = setAside_.rbegin(); volume != setAside_.rend(); ++volume)
            ::rename(volume->aside.c_str(), volume->name.c_str());
        setAside_.clear();
    }

private:
    std::string VolumeName(std::int32_t n) const
    {
        return span_ ? baseName_ + "." + ZeroPad(n, 3, "0") : baseName_;
    }

    // Each volume is written beside its final name and only takes that name
    // once complete (when the run ends, or when its disk is full and is about
    // to be changed), so a run that fails or is killed leaves the previous
    // archive of that name intact, and no unfinished volume under its name.
    //
    // The volume being written is held locked for as long as it is written,
    // so a later run can tell the fragments of a run that was killed (which
    // nothing holds) from those of a run still going.
    int CreateVolume()
    {
        RemoveStaleFragments();
        for (int attempt = 0; attempt < 10; ++attempt) {
            partialName_ = VolumeName(volume_) + ".partial-XXXXXX";
            TFileHandle file(::mkstemp(partialName_.data()));
            if (!file.valid())
                break;
            struct stat opened
            {
            }, named{};
            // Another run's clean-up may have taken the unlocked file between
            // its creation and the lock: then it is made again.
            if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file.get(), &opened) == 0
                && ::lstat(partialName_.c_str(), &named) == 0 && opened.st_ino == named.st_ino) {
                ::fchmod(file.get(), mode_t(CreationMode(0644)));
                return file.Release();
            }
        }
        partialName_.clear();
        return -1;
    }

    // The fragments that runs of this archive left in the folder of the
    // volume to write when they were killed ("<name>[.NNN].partial-XXXXXX",
    // no lock held on them). Never another archive's, never a running one's.
    void RemoveStaleFragments() const
    {
        const auto slash = baseName_.rfind('/');
        const std::string folder = baseName_.substr(0, slash + 1);
        const std::string base = baseName_.substr(slash + 1);
        DIR *dir = ::opendir(folder.c_str());
        if (!dir)
            return;
        while (const dirent *entry = ::readdir(dir)) {
            if (!IsOwnFragment(entry->d_name, base))
                continue;
            const std::string path = folder + entry->d_name;
            const TFileHandle fragment(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
            struct stat info
            {
            };
            if (fragment.valid() && ::fstat(fragment.get(), &info) == 0 && S_ISREG(info.st_mode)
                && ::flock(fragment.get(), LOCK_EX | LOCK_NB) == 0) {
                ::unlink(path.c_str());
                run_.LogLine("Removed " + path + ", left by a backup that did not end");
            }
        }
        ::closedir(dir);
    }

    bool IsOwnFragment(const std::string &name, const std::string &base) const
    {
        static constexpr std::size_t RandomPart = 6; // mkstemp's XXXXXX
        const std::string marker = ".partial-";
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0)
            return false;
        std::string rest = name.substr(base.size());
        if (span_) {
            const auto dot = rest.find('.', 1);
            if (rest.empty() || rest[0] != '.' || dot == std::string::npos
                || !IsVolumeExtension(rest.substr(1, dot - 1)))
                return false;
            rest.erase(0, dot);
        }
        return rest.size() == marker.size() + RandomPart && rest.compare(0, marker.size(), marker) == 0;
    }

    // Syncs, names and closes the volume being written; false when its data
    // did not reach the disk or it could not take its name. A full volume
    // (more follow) takes its name before its disk leaves the drive; the
    // previous archive's volume of that name is then set aside, to be removed
    // once the new archive is complete or given back if the run fails.
    bool CompleteVolume(bool moreFollow)
    {
        // Closed (and so unlocked) only once it has its name: an unlocked
        // fragment is taken for a dead run's.
        if (::fsync(fd_.get()) != 0)
            return false;
        const std::string name = VolumeName(volume_);
        struct stat info
        {
        };
        if (moreFollow && ::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            const std::string aside = name + ".previous";
            if (std::rename(name.c_str(), aside.c_str()) != 0)
                return false;
            setAside_.push_back({name, aside});
        }
        if (std::rename(partialName_.c_str(), name.c_str()) != 0)
            return false;
        partialName_.clear();
        created_.push_back(name);
        return fd_.Close();
    }

    // The previous archive's volumes in the folder of the volume being
    // written: this archive's own names ("Backup.001" ...) that this run did
    // not write, and the volumes it set aside. Never other files.
    std::vector<std::string> PreviousVolumes() const
    {
        const auto slash = baseName_.rfind('/');
        const std::string folder = baseName_.substr(0, slash + 1);
        const std::string prefix = baseName_.substr(slash + 1) + ".";
        std::vector<std::string> found;
        if (DIR *dir = ::opendir(folder.c_str())) {
            while (const dirent *entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.rfind(prefix, 0) == 0 && IsVolumeExtension(name.substr(prefix.size())))
                    found.push_back(folder + name);
            }
            ::closedir(dir);
        }
        std::erase_if(found, [this](const std::string &path) {
            struct stat info
            {
            };
            return std::find(created_.begin(), created_.end(), path) != created_.end()
                || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode);
        });
        for (const auto &volume : setAside_)
            if (FileExists(volume.aside))
                found.push_back(volume.aside);
        return found;
    }

    // With EraseTargetDir, once the archive is complete, the previous
    // archive's volumes in the last volume's folder go.
    void ClearTargetFolder()
    {
        if (!run_.Settings().EraseTargetDir || !span_)
            return;
        for (const auto &path : PreviousVolumes())
            ::unlink(path.c_str());
    }

    // The disk is full while it still holds the previous archive: the user
    // chooses between removing it to go on on this disk (AW_RETRY), keeping
    // it and changing disks (AW_IGNORE, also when nobody is asked) and
    // stopping (AW_ABORT). Asked once per volume. True when room was made.
    bool MadeRoomFromPreviousArchive()
    {
        if (askedForRoom_ == volume_)
            return false;
        askedForRoom_ = volume_;
        const std::vector<std::string> previous = PreviousVolumes();
        if (previous.empty() || !run_.Events().OnWarning)
            return false;
        TReaction reaction = AW_IGNORE;
        run_.Events().OnWarning(NoRoomForPrevious, baseName_.substr(0, baseName_.rfind('/') + 1), reaction);
        if (reaction == AW_ABORT)
            throw ETsn_UserAbortion(TsnText::DiskChangeAbort);
        if (reaction != AW_RETRY)
            return false;
        for (const auto &path : previous)
            ::unlink(path.c_str());
        run_.LogLine("The previous archive was removed from " + baseName_.substr(0, baseName_.rfind('/') + 1)
                     + " to make room");
        std::erase_if(setAside_, [](const SetAside &volume) { return !FileExists(volume.aside); });
        return true;
    }

    // Records are written in batches (one system call per batch); when a
    // write fails part-way, the records that did not reach the volume whole
    // go to the next one.
    void FlushBatch()
    {
        std::size_t done = 0;
        while (done < used_) {
            std::size_t chunk = used_ - done;
            if (volumeLimit_ > 0) {
                if (volumeWritten_ >= volumeLimit_) {
                    NextVolumeInPlace();
                    continue;
                }
                chunk = std::min(chunk, std::size_t(volumeLimit_ - volumeWritten_));
            }
            const ssize_t n = ::write(fd_.get(), batch_.data() + done, chunk);
            if (n > 0) {
                done += std::size_t(n);
                volumeWritten_ += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (!span_) {
                used_ = 0;
                throw ETsn_DiskFullError(TsnText::DiskFull);
            }
            const std::size_t cut = done % ArchiveRecordSize;
            done -= cut;
            if (MadeRoomFromPreviousArchive()) {
                // Go on on this disk, from the last whole record.
                const off_t at = ::lseek(fd_.get(), 0, SEEK_CUR) - off_t(cut);
                if (at >= 0 && ::ftruncate(fd_.get(), at) == 0 && ::lseek(fd_.get(), at, SEEK_SET) == at) {
                    volumeWritten_ = at;
                    continue;
                }
                throw ETsn_DiskFullError(TsnText::DiskFull);
            }
            // The full volume is complete: it takes its name before its disk leaves.
            if (!CompleteVolume(true))
                throw ETsn_DiskFullError(TsnText::DiskFull);
            ++volume_;
            OpenNextVolumeForWriting();
            volumeWritten_ = 0;
        }
        used_ = 0;
        StartWriteBack();
    }

    // The disk takes the volume's data while the run goes on, a step at a
    // time, rather than all of it within the fsync that completes the
    // volume, when the run has nothing else to do.
    void StartWriteBack()
    {
        writeBackFrom_ = std::min(writeBackFrom_, volumeWritten_); // a new volume, or cut back
        if (volumeWritten_ - writeBackFrom_ < WriteBackStep)
            return;
        ::sync_file_range(fd_.get(), writeBackFrom_, volumeWritten_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
        writeBackFrom_ = volumeWritten_;
    }

    // Volumes of a set size (VolumeSize) follow each other in the same
    // folder: no disk is changed, nobody is asked.
    void NextVolumeInPlace()
    {
        if (!CompleteVolume(true))
            throw ETsn_DiskFullError(TsnText::DiskFull);
        ++volume_;
        fd_ = TFileHandle(CreateVolume());
        if (!fd_.valid())
            throw ETsn_CreateStreamError(TsnText::CreateStream);
        volumeWritten_ = 0;
    }

    std::size_t ReadSome(std::uint8_t *into, std::size_t wanted)
    {
        for (;;) {
            const ssize_t n = ::read(fd_.get(), into, wanted);
            if (n >= 0)
                return std::size_t(n);
            if (errno != EINTR)
                throw ETsn_BackupReadError(TsnText::ArchiveReadIo);
        }
    }

    void CloseVolume() { fd_.Reset(); }

    void OpenNextVolumeForWriting()
    {
        while (!fd_.valid()) {
            switch (run_.AskNextDisk(volume_)) {
            case AW_ABORT:
                throw ETsn_UserAbortion(TsnText::DiskChangeAbort);
            case AW_RETRY:
                continue;
            case AW_IGNORE:
                break;
            }
            // The previous volume still in place means the disk was not changed.
            if (FileExists(VolumeName(volume_ - 1)))
                continue;
            fd_ = TFileHandle(CreateVolume());
            if (!fd_.valid() && run_.Settings().HandleFileReadError == AW_ABORT)
                throw ETsn_CreateStreamError(TsnText::CreateStream);
        }
    }

    void OpenNextVolumeForReading()
    {
        while (!fd_.valid()) {
            const std::string name = VolumeName(volume_);
            if (!FileExists(name)) {
                if (run_.AskNextDisk(volume_) == AW_ABORT)
                    throw ETsn_UserAbortion(TsnText::DiskChangeAbort);
                if (!FileExists(name) && FileExists(VolumeName(volume_ - 1)))
                    continue;
            }
            fd_ = TFileHandle(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
            if (!fd_.valid() && run_.Settings().HandleFileReadError == AW_ABORT)
                throw ETsn_CreateStreamError(TsnText::CreateStream);
        }
    }

    TRunContext &run_;
    TStreamMode mode_;
    std::string baseName_;
    bool span_;
    std::int64_t volumeLimit_; // bytes per volume, 0: what the disk takes
    std::int64_t volumeWritten_ = 0; // bytes on the volume being written
    static constexpr std::int64_t WriteBackStep = std::int64_t(1) << 20;
    std::int64_t writeBackFrom_ = 0; // of the volume, where the disk's write was not started yet
    std::int32_t volume_ = 1;
    TFileHandle fd_;
    // Write: records not yet on the volume. Read: bytes read ahead, of which
    // offset_ are handed out.
    std::vector<std::uint8_t> batch_ = std::vector<std::uint8_t>(16 * ArchiveRecordSize);
    std::size_t used_ = 0;
    std::size_t offset_ = 0;
    std::string partialName_;
    // Volumes of this run that took their final names.
    std::vector<std::string> created_;
    struct SetAside
    {
        std::string name, aside;
    };
    std::vector<SetAside> setAside_;
    std::int32_t askedForRoom_ = 0; // the volume for which the user was last asked
};

} // namespace

std::unique_ptr<TArchiveMedium> CreateDiskMedium(TRunContext &run, TStreamMode mode,
                                                 const std::string &archivePath)
{
    return std::make_unique<TDiskMedium>(run, mode, archivePath);
}
