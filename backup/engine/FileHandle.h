// The engine's one owner of an open file descriptor, and a private file
// written under a temporary name that disappears unless it is kept. Every
// way out of a run (a return, an engine exception, a cancel) closes what it
// opened and removes what it did not finish.
#pragma once

#include <string>
#include <sys/stat.h>
#include <utility>

class TFileHandle
{
public:
    TFileHandle() = default;
    explicit TFileHandle(int fd)
        : fd_(fd)
    { }
    ~TFileHandle() { Reset(); }
    TFileHandle(const TFileHandle &) = delete;
    TFileHandle &operator=(const TFileHandle &) = delete;
    TFileHandle(TFileHandle &&other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    { }
    TFileHandle &operator=(TFileHandle &&other) noexcept
    {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Closes now; false (with errno) when the system reports that written
    // data did not reach the file. Closing nothing succeeds.
    [[nodiscard]] bool Close();
    // Closes a descriptor that was only read from, or whose file is given up:
    // nobody waits for the result.
    void Reset() noexcept;
    // Hands the descriptor to the caller, who closes it.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// How the engine opens a file it reads: never blocking, so that a FIFO
// found under an archived name cannot stall the run.
int OpenForReading(const std::string &path);
// fd when it is a regular file (info, when given, receives it as opened);
// otherwise fd is closed and the result is -1.
int KeepIfRegular(int fd, struct stat *info);

// The folder of the file opened last, open: files of one folder mostly come
// one after the other, and opening each by its name in the folder spares
// the system walking the whole path again.
class TFolderOfFiles
{
public:
    // Opens path as OpenForReading does.
    int Open(const std::string &path);

private:
    std::string path_; // ending with "/"
    TFileHandle folder_;
};

// A file created with O_EXCL under "<prefix>XXXXXX" (mode 0600) in a folder
// given as an open descriptor (or AT_FDCWD for prefix's own folder). It is
// removed when the object goes, unless Keep renamed it into place.
class TTemporaryFile
{
public:
    TTemporaryFile() = default;
    // Check valid() and error() afterwards.
    TTemporaryFile(int folderFd, const std::string &prefix);
    ~TTemporaryFile();
    TTemporaryFile(const TTemporaryFile &) = delete;
    TTemporaryFile &operator=(const TTemporaryFile &) = delete;

    [[nodiscard]] bool valid() const { return file_.valid(); }
    int fd() const { return file_.get(); }
    int error() const { return error_; }
    // The name as created (relative to the folder descriptor).
    const std::string &name() const { return name_; }

    // Closes the file; false when its data did not reach the disk.
    [[nodiscard]] bool Finish();
    // Gives the file the name target in the same folder and stops removing
    // it; false with errno on failure. Without replace, a name already taken
    // fails with EEXIST.
    [[nodiscard]] bool Keep(const std::string &target, bool replace = true);

private:
    TFileHandle file_;
    int folder_ = -1;
    std::string name_;
    int error_ = 0;
};
