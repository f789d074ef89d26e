#include "FileHandle.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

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
        if (errno != EEXIST) {
            error_ = errno;
            return;
        }
    }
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
    name_.clear();
    return true;
}
