/*
 * Opens a path with OpenForReading and hands the descriptor and info to KeepIfRegular; the
 * engine's constructor and destructor are the defaults.
 */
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
    return KeepIfRegular(OpenForReading(path), info);
}

TTessarnPro::TTessarnPro() = default;

TTessarnPro::~TTessarnPro() = default;
