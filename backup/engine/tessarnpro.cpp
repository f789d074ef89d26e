#include "tessarnpro.h"

#include "ArchiveStream.h"
#include "Blowunit.h"
#include "FileHandle.h"
#include "ormbib32.h"
#include "profilog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int TTessarnPro::OpenRegularFile(const std::string &path)
{
    // Non-blocking, so that a FIFO found under an archived name cannot stall the run.
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info
    {
    };
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return file.Release();
}

TTessarnPro::TTessarnPro() = default;

TTessarnPro::~TTessarnPro() = default;

int TTessarnPro::CompareFiles(const std::string &first, const std::string &second)
{
    // Opened for reading only: a read-only file compares like any other.
    const TFileHandle fileA(OpenRegularFile(first));
    if (!fileA.valid())
        return 1;
    const TFileHandle fileB(OpenRegularFile(second));
    if (!fileB.valid())
        return 2;
    const int a = fileA.get(), b = fileB.get();
    int result = 0;
    struct stat sa
    {
    }, sb{};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) {
        result = 4;
    } else if (sa.st_size != sb.st_size) {
        result = 3;
    } else {
        static thread_local char bufferA[65536], bufferB[65536];
        for (;;) {
            const ssize_t na = ::read(a, bufferA, sizeof bufferA);
            if (na == 0)
                break;
            ssize_t nb = 0;
            while (na > 0 && nb < na) {
                const ssize_t n = ::read(b, bufferB + nb, std::size_t(na - nb));
                if (n <= 0)
                    break;
                nb += n;
            }
            if (na < 0 || nb != na) {
                result = 4;
                break;
            }
            if (std::memcmp(bufferA, bufferB, std::size_t(na)) != 0) {
                result = 3;
                break;
            }
        }
    }
    return result;
}

std::string TTessarnPro::GetTempDirectory()
{
    std::string folder;
    for (const char *name : {"TMP", "TEMP", "TMPDIR"})
        if (const char *value = std::getenv(name); value && *value) {
            folder = std::string(value).substr(0, 255);
            break;
        }
    if (folder.empty())
        folder = "/tmp";
    // A folder that cannot be made shows when the temporary file is created
    // there, with that error.
    static_cast<void>(ForceDirectories(folder, 0700));
    return folder;
}
