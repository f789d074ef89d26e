// The first read of a backup's files, before the table is written: the
// table holds every file's checksum and comes before the data, and the
// medium is written in one pass. It runs on several threads: a large file is
// cut into pieces read side by side whose checksums are joined, so one big
// file keeps every thread busy too, and small files go to the threads in
// groups. A small file is read whole, as the data pass would read it, and
// its bytes are kept (up to a bound) for the data pass, which then does not
// open it again: for a small file, opening and reading it costs far more
// than its bytes.
#pragma once

#include "ArchiveFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TFirstRead
{
public:
    // A small file as the data pass would have read it: opened, locked
    // unless open files are taken, and read whole at the size the table
    // lists (checked by a read of one byte more, which finds the file's end
    // there). It was read as the scan found it, or in a version the scan
    // did not see: the scan's signature is the one to keep, so a file
    // changed since the scan is due again.
    struct TKept
    {
        const std::uint8_t *bytes = nullptr;
        std::uint32_t size = 0;
    };

    // Sets Crc of every entry, each as FileCrc32 gives it (or, for a kept
    // file, of the bytes kept). takeLocked: a file another program holds
    // locked is kept too (else it is left to the data pass, which asks).
    // afterEachFile runs on the caller's thread once per file, in table
    // order, as the files' checksums become known.
    TFirstRead(std::vector<TArchiveEntry> &entries, unsigned threads, bool takeLocked,
               const std::function<void()> &afterEachFile);
    TFirstRead(const TFirstRead &) = delete;
    TFirstRead &operator=(const TFirstRead &) = delete;

    // Entry index's bytes, or null when the data pass reads the file itself.
    [[nodiscard]] const TKept *Kept(std::size_t index) const
    {
        return index < kept_.size() && kept_[index].bytes != nullptr ? &kept_[index] : nullptr;
    }

    // Files of 1 to this many bytes are kept, as long as all kept bytes stay
    // within KeptBytesLimit (the first in the table first). Keeping a file
    // costs memory written once: a page fault for every 4 KiB, which on a
    // virtual machine costs more than the system calls of reading a small
    // file again (a 128 MiB corpus of 1-96 KiB files, keeping up to 64 KiB:
    // 0.5 s more system time in a run of 2.3 s).
    static constexpr std::uint32_t KeptFileLimit = BlockDataSize;
    static constexpr std::size_t KeptBytesLimit = 16 << 20;

private:
    std::unique_ptr<std::uint8_t[]> arena_; // the kept bytes, one file after the other
    std::vector<TKept> kept_; // per entry; bytes null when not kept
};
