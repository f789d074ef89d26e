#include "tessarnpro.h"

#include "ArchiveStream.h"
#include "Blowunit.h"
#include "FileHandle.h"
#include "ormbib32.h"
#include "profilog.h"

#include <fcntl.h>
#include <sys/stat.h>

int TTessarnPro::OpenRegularFile(const std::string &path, struct stat *info)
{
    // Non-blocking, so that a FIFO found under an archived name cannot stall the run.
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat opened
    {
    };
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return -1;
    if (info != nullptr)
        *info = opened;
    return file.Release();
}

TTessarnPro::TTessarnPro() = default;

TTessarnPro::~TTessarnPro() = default;
