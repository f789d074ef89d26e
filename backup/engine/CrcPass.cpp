#include "CrcPass.h"

#include "FileHandle.h"
#include "TaskRunner.h"
#include "ormbib32.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pieces are large enough that opening the file per piece costs nothing
// beside reading it, and that a disk reads long runs.
constexpr std::int64_t PieceSize = 4 << 20;
constexpr std::size_t ReadSize = 1 << 16;
constexpr std::int64_t ToTheEnd = -1;

struct TPiece
{
    std::size_t file;
    std::int64_t offset;
    std::int64_t length; // ToTheEnd for a file's last piece
    // Results.
    bool opened = false;
    std::uint32_t crc = Crc32Start;
    std::int64_t read = 0;
};

// The file is read as FileCrc32 reads it (regular files only, never
// blocking), from offset to the piece's end or, for the last piece, to
// wherever the file ends now.
void ReadPiece(const std::string &path, TPiece &piece, std::vector<std::uint8_t> &buffer)
{
    const TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info
    {
    };
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    piece.opened = true;
    for (;;) {
        std::size_t wanted = buffer.size();
        if (piece.length != ToTheEnd)
            wanted = std::size_t(std::min<std::int64_t>(std::int64_t(wanted), piece.length - piece.read));
        if (wanted == 0)
            return;
        const ssize_t n = ::pread(file.get(), buffer.data(), wanted, piece.offset + piece.read);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        piece.crc = Crc32Update(piece.crc, buffer.data(), std::size_t(n));
        piece.read += n;
    }
}

} // namespace

void TakeFileCrcs(std::vector<TArchiveEntry> &entries, unsigned threads,
                  const std::function<void()> &afterEachFile)
{
    if (entries.empty())
        return;
    // The table's size is only a guide to cutting (it holds the low 32 bits):
    // the last piece of every file reads to its real end.
    std::vector<TPiece> pieces;
    std::vector<std::size_t> firstPiece;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        firstPiece.push_back(pieces.size());
        const std::int64_t count = std::max<std::int64_t>(1, std::int64_t(entries[i].Size) / PieceSize);
        for (std::int64_t k = 0; k < count; ++k)
            pieces.push_back({i, k * PieceSize, k + 1 == count ? ToTheEnd : PieceSize});
    }
    firstPiece.push_back(pieces.size());

    std::vector<std::vector<std::uint8_t>> buffers(threads, std::vector<std::uint8_t>(ReadSize));
    TTaskRunner runner(threads, pieces.size(), [&](unsigned worker, std::uint64_t task) {
        TPiece &piece = pieces[std::size_t(task)];
        ReadPiece(entries[piece.file].Path, piece, buffers[worker]);
    });
    runner.Release(pieces.size());

    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint32_t crc = Crc32Start;
        for (std::size_t p = firstPiece[i]; p < firstPiece[i + 1]; ++p) {
            runner.Wait(p);
            const TPiece &piece = pieces[p];
            // A file that cannot be opened counts as empty, as in FileCrc32;
            // one that ends early ends with the piece that reached its end.
            if (!piece.opened) {
                crc = Crc32Start;
                break;
            }
            crc = Crc32Combine(crc, piece.crc, piece.read);
            if (piece.length != ToTheEnd && piece.read < piece.length)
                break;
        }
        entries[i].Crc = crc;
        afterEachFile();
    }
}
