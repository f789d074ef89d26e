/*
 * Stands in for the Windows archive attribute on POSIX. A file counts as changed unless its path
 * is recorded with the same inode, size and nanosecond mtime it had when its bit was cleared. The
 * record is loaded from a text file on construction and updated in memory by ClearArchiveBit. Save
 * writes it back only when something changed, through a temporary file renamed over the old one.
 */
#include "ArchiveState.h"

#include "ormbib32.h"
#include "RunContext.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

TArchiveState::TArchiveState(std::string storePath)
    : storePath_(storePath.empty() ? DefaultStorePath() : std::move(storePath))
{
    Load();
}

// XDG_DATA_HOME first, then HOME, then /tmp; an empty variable counts as unset.
std::string TArchiveState::DefaultStorePath()
{
    std::string base;
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = data;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/TesDemo/archive-state";
}

TFileSignature TFileSignature::Of(const struct stat &info)
{
    return {std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool TArchiveState::ArchiveBit(const std::string &path, const struct stat &info) const
{
    const auto found = cleared_.find(path);
    // Any change of inode, size or mtime sets the bit again; e.g. a file replaced by rename gets a
    // new inode even when its size and time match.
    return found == cleared_.end() || !(found->second == TFileSignature::Of(info));
}

void TArchiveState::ClearArchiveBit(const std::string &path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return; // as on Windows: an attribute that cannot be written stays as it is
    ClearArchiveBit(path, TFileSignature::Of(info));
}

void TArchiveState::ClearArchiveBit(const std::string &path, const TFileSignature &asSaved)
{
    // A path cleared twice keeps the last signature.
    cleared_[path] = asSaved;
    dirty_ = true;
}

// One line per file: inode, size, mtime in ns, a tab, then the path (paths
// may hold blanks, never a newline that we would write back: such names are
// skipped on save).
void TArchiveState::Load()
{
    std::ifstream in(storePath_);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        TFileSignature s;
        std::istringstream fields(line.substr(0, tab));
        // Lines that lack a tab or whose numbers do not parse are dropped, which leaves those
        // files with their bit set.
        if (fields >> s.inode >> s.size >> s.mtimeNs)
            cleared_[line.substr(tab + 1)] = s;
    }
}

void TArchiveState::SaveFor(TRunContext &run)
{
    if (!Save())
        run.NoteWarning(TRunWarning::ArchiveStateNotSaved,
                        "The archive state could not be written to " + storePath_
                            + ": the next incremental or differential backup takes every file again");
}

bool TArchiveState::Save()
{
    if (!dirty_)
        return true;
    const auto slash = storePath_.rfind('/');
    // The directory is created owner-only.
    if (slash != std::string::npos && !ForceDirectories(storePath_.substr(0, slash), 0700))
        return false;
    std::string temporary = storePath_ + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    std::FILE *out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    for (const auto &[path, s] : cleared_) {
        if (path.find('\n') != std::string::npos)
            continue;
        std::fprintf(out, "%llu %lld %lld\t%s\n", static_cast<unsigned long long>(s.inode),
                     static_cast<long long>(s.size), static_cast<long long>(s.mtimeNs), path.c_str());
    }
    // Data is flushed and synced before the rename, so the file that replaces the store is
    // complete.
    const bool written = std::fflush(out) == 0 && ::fsync(fd) == 0;
    // On any failure the temporary file is removed and dirty_ stays set, so a later Save tries
    // again.
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), storePath_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}
