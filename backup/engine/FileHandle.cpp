/*
 * Opens files for reading without blocking and caches the last folder's descriptor, so files of
 * one folder open relative to it. Temporary files are created under exclusive random names, and
 * the destructor unlinks them unless Keep renamed them. TFileHandle's Close reports the close
 * result, while Reset ignores it.
 */
#include "FileHandle.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int ReadingFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

} // namespace

int OpenForReading(const std::string &path)
{
    return ::open(path.c_str(), ReadingFlags);
}

int KeepIfRegular(int fd, struct stat *info)
{
    TFileHandle file(fd);
    struct stat opened
    {
    };
    // On any failure the TFileHandle closes fd as it leaves scope; only success releases it to the
    // caller.
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return -1;
    if (info != nullptr)
        *info = opened;
    return file.Release();
}

int TFolderOfFiles::Open(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return OpenForReading(path);
    // The folder keeps its trailing slash, so "/a/b" caches "/a/".
    const std::string_view folder(path.data(), slash + 1);
    if (folder != path_) {
        path_.assign(folder);
        folder_ = TFileHandle(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    // A folder that failed to open stays cached as invalid, so later files of that folder also
    // fall back to their full path.
    if (!folder_.valid())
        return OpenForReading(path);
    return ::openat(folder_.get(), path.c_str() + slash + 1, ReadingFlags);
}

void TFileHandle::Reset() noexcept
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

bool TFileHandle::Close()
{
    if (fd_ < 0)
        return true;
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

namespace {

// The names' letters come from one generator per thread, seeded once by the
// system: opening the system's random source for every file of a restore
// cost more than the name was worth. A name taken anyway is only tried again
// (O_EXCL), so guessing one gains nothing.
std::mt19937 &NameRandom()
{
    thread_local std::mt19937 random{std::random_device{}()};
    return random;
}

} // namespace

TTemporaryFile::TTemporaryFile(int folderFd, const std::string &prefix)
    : folder_(folderFd)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 &random = NameRandom();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += Letters[random() % (sizeof Letters - 1)];
        const int fd =
            ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            file_ = TFileHandle(fd);
            name_ = std::move(name);
            return;
        }
        // Only a name collision retries; any other error ends with error_ set and no file.
        if (errno != EEXIST) {
            error_ = errno;
            return;
        }
    }
    // Every one of the 100 attempts collided.
    error_ = EEXIST;
}

TTemporaryFile::~TTemporaryFile()
{
    file_.Reset();
    if (!name_.empty())
        ::unlinkat(folder_, name_.c_str(), 0);
}

bool TTemporaryFile::Finish()
{
    return file_.Close();
}

bool TTemporaryFile::Keep(const std::string &target, bool replace)
{
    const int result = replace
        ? ::renameat(folder_, name_.c_str(), folder_, target.c_str())
        : ::renameat2(folder_, name_.c_str(), folder_, target.c_str(), RENAME_NOREPLACE);
    if (result != 0)
        return false;
    // Cleared so the destructor no longer unlinks the file, which now lives under target.
    name_.clear();
    return true;
}
