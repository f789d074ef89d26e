#include "RestoreFolders.h"

#include "ormbib32.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

std::string CreationError(int error)
{
    return "File I/O error (#" + std::to_string(error) + ") during creation of temporary file";
}

int TRestoreFolders::Open(const TRestoreTarget &target)
{
    if (!rootFolder_.valid() || target.root != root_ || target.followLinks != followLinks_)
        OpenRoot(target);
    const std::string &path = target.relative;
    const std::size_t last = path.rfind('/');
    std::size_t depth = 0; // folders of path_ on target's way so far
    for (std::size_t start = 0; last != std::string::npos && start <= last;) {
        const std::size_t end = path.find('/', start);
        const std::string_view name(path.data() + start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (depth < path_.size() && path_[depth].name == name) {
            ++depth;
            continue;
        }
        // The way parts here: what lies below on the old way is no longer needed.
        path_.erase(path_.begin() + std::ptrdiff_t(depth), path_.end());
        const int parent = path_.empty() ? rootFolder_.get() : path_.back().handle.get();
        std::string folderName(name);
        bool made = false;
        TFileHandle folder = OpenBelow(parent, folderName, followLinks_, made);
        path_.push_back({std::move(folderName), std::move(folder), made});
        ++depth;
    }
    path_.erase(path_.begin() + std::ptrdiff_t(depth), path_.end());
    return path_.empty() ? rootFolder_.get() : path_.back().handle.get();
}

// The destination itself is the user's choice: made with its parents when
// missing, and reached as the system has it, links included.
void TRestoreFolders::OpenRoot(const TRestoreTarget &target)
{
    path_.clear();
    rootFolder_.Reset();
    rootMade_ = false;
    root_ = target.root;
    followLinks_ = target.followLinks;
    const std::string root = root_.size() > 1 ? root_.substr(0, root_.size() - 1) : root_;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    TFileHandle folder(::open(root.c_str(), flags));
    if (!folder.valid() && errno == ENOENT) {
        if (!ForceDirectories(root, 0700))
            throw ERestoreFailure(TFileFailure::CannotWrite, errno, CreationError(errno));
        folder = TFileHandle(::open(root.c_str(), flags));
        rootMade_ = true;
    }
    if (!folder.valid())
        throw ERestoreFailure(TFileFailure::CannotWrite, errno, CreationError(errno));
    rootFolder_ = std::move(folder);
}

// A folder is made only when it is missing, and opened without following a
// link unless the target follows them: below a chosen destination, a folder
// that is a link would carry the file outside it.
TFileHandle TRestoreFolders::OpenBelow(int parent, const std::string &name, bool followLinks, bool &made)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    TFileHandle folder(::openat(parent, name.c_str(), flags));
    if (!folder.valid() && errno == ENOENT) {
        made = ::mkdirat(parent, name.c_str(), 0700) == 0;
        if (!made && errno != EEXIST)
            throw ERestoreFailure(TFileFailure::CannotWrite, errno, CreationError(errno));
        folder = TFileHandle(::openat(parent, name.c_str(), flags));
    }
    if (folder.valid())
        return folder;
    const int error = errno;
    struct stat info
    {
    };
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        throw ERestoreFailure(TFileFailure::LinkInDestination, error,
                              "Folder " + name + " below the restore destination is a link");
    throw ERestoreFailure(TFileFailure::CannotWrite, error, CreationError(error));
}
