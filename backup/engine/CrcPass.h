// The checksums of the files of a backup, taken before the table is written,
// on several threads: a large file is cut into pieces read side by side
// whose checksums are joined, so one big file keeps every thread busy too.
// Each Crc comes out as FileCrc32 gives it.
#pragma once

#include "ArchiveFormat.h"

#include <functional>
#include <vector>

// Sets Crc of every entry. afterEachFile runs on the caller's thread once per
// file, in table order, as the files' checksums become known.
void TakeFileCrcs(std::vector<TArchiveEntry> &entries, unsigned threads,
                  const std::function<void()> &afterEachFile);
