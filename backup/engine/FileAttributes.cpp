/*
 * Maps between stat data and the archive's attribute bits. Reading builds the bits from mode, name
 * and the archive flag, and restoring changes only write permission.
 */
#include "FileAttributes.h"

#include <cerrno>
#include <sys/stat.h>

std::uint32_t AttributesFromStat(const std::string &fileName, const struct stat &info, bool archiveBit)
{
    std::uint32_t attributes = 0;
    if ((info.st_mode & S_IWUSR) == 0)
        attributes |= faReadOnly;
    const auto slash = fileName.rfind('/');
    // Takes the first character of the last path component, so "dir/.profile" gives '.'; an empty
    // name or one ending in '/' gives the terminating null.
    const char first = fileName[slash == std::string::npos ? 0 : slash + 1];
    if (first == '.')
        attributes |= faHidden;
    if (S_ISDIR(info.st_mode))
        attributes |= faDirectory;
    if (archiveBit)
        attributes |= faArchive;
    return attributes == 0 ? faNormal : attributes;
}

int ApplyAttributes(int fd, std::uint32_t attributes)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return errno;
    // Keeps only the permission bits; clearing read-only gives back owner write alone.
    mode_t mode = info.st_mode & 07777;
    if (attributes & faReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (mode != (info.st_mode & 07777) && ::fchmod(fd, mode) != 0)
        return errno;
    return 0;
}
