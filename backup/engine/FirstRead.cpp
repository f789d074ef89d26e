#include "FirstRead.h"

#include "FileHandle.h"
#include "TaskRunner.h"
#include "ormbib32.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pieces are large enough that opening the file per piece costs nothing
// beside reading it, and that a disk reads long runs. Small files go to a
// thread in groups of up to GroupFiles files or PieceSize bytes: a task
// handed over costs more than reading one of them.
constexpr std::int64_t PieceSize = 4 << 20;
constexpr std::size_t GroupFiles = 64;
constexpr std::size_t ReadSize = 1 << 16;
constexpr std::int64_t ToTheEnd = -1;
constexpr std::size_t NotKept = std::size_t(-1);

struct TPiece
{
    std::size_t file;
    std::int64_t offset;
    std::int64_t length; // ToTheEnd for a file's last piece
    std::size_t keepAt = NotKept; // where the whole file goes in the arena, when it may be kept
    // Results.
    bool opened = false;
    bool kept = false;
    std::uint32_t crc = Crc32Start;
    std::int64_t read = 0;
};

// Reads from the piece's offset into buffer, to the piece's end or, for a
// last piece, to wherever the file ends now.
void ReadOn(int fd, TPiece &piece, std::vector<std::uint8_t> &buffer)
{
    for (;;) {
        std::size_t wanted = buffer.size();
        if (piece.length != ToTheEnd)
            wanted = std::size_t(std::min<std::int64_t>(std::int64_t(wanted), piece.length - piece.read));
        if (wanted == 0)
            return;
        const ssize_t n = ::pread(fd, buffer.data(), wanted, piece.offset + piece.read);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        piece.crc = Crc32Update(piece.crc, buffer.data(), std::size_t(n));
        piece.read += n;
    }
}

// A small file, whole, in one read of one byte more than the table lists
// (a file of that size ends there): true when it came so.
bool ReadWhole(int fd, std::uint32_t size, std::uint8_t *room, TPiece &piece)
{
    ssize_t n = 0;
    do
        n = ::read(fd, room, std::size_t(size) + 1);
    while (n < 0 && errno == EINTR);
    if (n != ssize_t(size))
        return false;
    piece.crc = Crc32Update(Crc32Start, room, size);
    piece.read = size;
    return true;
}

// The file is opened as FileCrc32 opens it (never blocking). A small file
// (room for it given) that another program does not hold locked, unless
// such files are taken, is read whole into room and kept. Any other, or one
// that did not come whole, is read as FileCrc32 reads it: a regular file
// only, from its start to wherever it ends now.
void ReadPiece(const TArchiveEntry &entry, bool takeLocked, std::uint8_t *room, TPiece &piece,
               TFolderOfFiles &folder, std::vector<std::uint8_t> &buffer)
{
    const TFileHandle file(folder.Open(entry.Path));
    if (!file.valid())
        return;
    if (room != nullptr && (takeLocked || ::flock(file.get(), LOCK_SH | LOCK_NB) == 0)
        && ReadWhole(file.get(), entry.Size, room, piece)) {
        piece.opened = piece.kept = true;
        return;
    }
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    piece.opened = true;
    ReadOn(file.get(), piece, buffer);
}

// How the files are read: each cut into pieces (the table's size is only a
// guide to cutting, as it holds the low 32 bits: the last piece of every file
// reads to its real end), the pieces grouped into tasks, and the small files
// given room in the arena, the first in the table first.
struct TPlan
{
    std::vector<TPiece> pieces;
    std::vector<std::size_t> firstPiece; // of each file, then the end
    std::vector<std::size_t> taskStart; // the first piece of each task, then the end
    std::size_t keptBytes = 0;

    explicit TPlan(const std::vector<TArchiveEntry> &entries)
    {
        firstPiece.reserve(entries.size() + 1);
        pieces.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            firstPiece.push_back(pieces.size());
            const std::int64_t count = std::max<std::int64_t>(1, std::int64_t(entries[i].Size) / PieceSize);
            for (std::int64_t k = 0; k < count; ++k)
                pieces.push_back({i, k * PieceSize, k + 1 == count ? ToTheEnd : PieceSize});
            // Room for the byte that finds the file's end, too.
            if (entries[i].Size > 0 && entries[i].Size <= TFirstRead::KeptFileLimit
                && keptBytes + entries[i].Size + 1 <= TFirstRead::KeptBytesLimit) {
                pieces.back().keepAt = keptBytes;
                keptBytes += entries[i].Size + 1;
            }
        }
        firstPiece.push_back(pieces.size());
        GroupIntoTasks(entries);
    }

    [[nodiscard]] std::size_t Tasks() const { return taskStart.size() - 1; }

private:
    // A task is a piece of a file of several, or a group of whole files.
    void GroupIntoTasks(const std::vector<TArchiveEntry> &entries)
    {
        taskStart.reserve(pieces.size() + 1);
        bool grouping = false; // the last task is a group that takes more files
        std::int64_t groupBytes = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t count = firstPiece[i + 1] - firstPiece[i];
            const std::int64_t size = entries[i].Size;
            if (count == 1 && grouping && groupBytes + size <= PieceSize
                && firstPiece[i] - taskStart.back() < GroupFiles) {
                groupBytes += size;
                continue;
            }
            for (std::size_t k = 0; k < count; ++k)
                taskStart.push_back(firstPiece[i] + k);
            grouping = count == 1;
            groupBytes = size;
        }
        taskStart.push_back(pieces.size());
    }
};

// The file's checksum from its pieces' (first to end).
std::uint32_t JoinedCrc(const std::vector<TPiece> &pieces, std::size_t first, std::size_t end)
{
    std::uint32_t crc = Crc32Start;
    for (std::size_t p = first; p < end; ++p) {
        const TPiece &piece = pieces[p];
        // A file that cannot be opened counts as empty, as in FileCrc32;
        // one that ends early ends with the piece that reached its end.
        if (!piece.opened)
            return Crc32Start;
        crc = Crc32Combine(crc, piece.crc, piece.read);
        if (piece.length != ToTheEnd && piece.read < piece.length)
            break;
    }
    return crc;
}

} // namespace

TFirstRead::TFirstRead(std::vector<TArchiveEntry> &entries, unsigned threads, bool takeLocked,
                       const std::function<void()> &afterEachFile)
{
    if (entries.empty())
        return;
    TPlan plan(entries);
    arena_ = std::make_unique_for_overwrite<std::uint8_t[]>(plan.keptBytes);
    kept_.resize(entries.size());
    std::vector<std::vector<std::uint8_t>> buffers(threads, std::vector<std::uint8_t>(ReadSize));
    auto readTask = [&](unsigned worker, std::size_t task) {
        TFolderOfFiles folder;
        for (std::size_t p = plan.taskStart[task]; p < plan.taskStart[task + 1]; ++p) {
            TPiece &piece = plan.pieces[p];
            std::uint8_t *room = piece.keepAt != NotKept ? arena_.get() + piece.keepAt : nullptr;
            ReadPiece(entries[piece.file], takeLocked, room, piece, folder, buffers[worker]);
        }
    };
    // One thread reads on the caller's.
    std::optional<TTaskRunner> runner;
    if (threads > 1) {
        runner.emplace(threads, plan.Tasks(),
                       [&](unsigned worker, std::uint64_t task) { readTask(worker, std::size_t(task)); });
        runner->Release(plan.Tasks());
    }
    std::size_t done = 0; // tasks
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t end = plan.firstPiece[i + 1];
        for (; done < plan.Tasks() && plan.taskStart[done] < end; ++done)
            if (runner)
                runner->Wait(done);
            else
                readTask(0, done);
        entries[i].Crc = JoinedCrc(plan.pieces, plan.firstPiece[i], end);
        // Only a file of one piece is kept.
        if (const TPiece &piece = plan.pieces[end - 1]; piece.kept) {
            kept_[i].bytes = arena_.get() + piece.keepAt;
            kept_[i].size = entries[i].Size;
        }
        afterEachFile();
    }
}
