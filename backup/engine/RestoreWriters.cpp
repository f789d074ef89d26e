#include "RestoreWriters.h"

#include "FileAttributes.h"
#include "Wildcards.h"
#include "ormbib32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Returns 0, or the errno of the call that failed.
int SetFileTimes(int fd, TDateTime date)
{
    const std::time_t t = UnixFromOleDate(date);
    if (t == std::time_t(-1))
        return 0; // no date to give: the file keeps the time of its writing
    const timespec times[2] = {{t, 0}, {t, 0}};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

TFileOutcome Failure(TFileFailure reason, int error, std::string text)
{
    TFileOutcome outcome;
    outcome.kind = TFileOutcome::TKind::Failed;
    outcome.reason = reason;
    outcome.error = error;
    outcome.text = std::move(text);
    return outcome;
}

// Pieces of file bytes a writer holds at most, and files it is given ahead:
// enough for a whole group of small files (see TWriterPool::EndOpen), so the
// caller rarely waits for a piece (1 MiB a writer).
constexpr std::size_t PiecesPerWriter = 16;
constexpr std::size_t PieceSize = 16 * BlockDataSize;
constexpr unsigned FilesPerWriter = 8;

} // namespace

void TFileWriter::Begin(const TArchiveEntry &entry, const TRestoreTarget &target)
{
    entry_ = &entry;
    target_ = target;
    name_ = NamePart(target.relative);
    exists_ = false;
    writeError_ = 0;
    attributeError_ = 0;
    failed_.reset();
    file_.reset();
    try {
        const int folder = folders_.Open(target);
        folder_ = folder;
        struct stat existing
        {
        };
        // In a folder made in this run, only files this run put there, or
        // that another program put there since, can hold the name: rare
        // enough that the look-up (an eighth of a small file's time) waits
        // until the file takes its name without replacing another (Finish).
        looked_ = !folders_.MadeHere();
        exists_ = looked_ && ::fstatat(folder, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        file_.emplace(folder, "." + name_ + ".restore-");
        if (!file_->valid()) {
            const int error = file_->error();
            file_.reset();
            failed_ = Failure(TFileFailure::CannotWrite, error, CreationError(error));
            return;
        }
        // A new file is private to the user (the archive carries no
        // permissions); a file written over keeps its own.
        if (exists_ && S_ISREG(existing.st_mode)
            && ::fchmod(file_->fd(), (existing.st_mode & 0777) | S_IWUSR) != 0)
            attributeError_ = errno;
    } catch (const ERestoreFailure &error) {
        failed_ = Failure(error.Reason(), error.Error(), error.what());
    }
}

void TFileWriter::Take(const std::uint8_t *data, std::size_t length)
{
    if (!file_ || writeError_ != 0)
        return;
    while (length > 0) {
        const ssize_t n = ::write(file_->fd(), data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            writeError_ = n == 0 ? ENOSPC : errno;
            return;
        }
        data += n;
        length -= std::size_t(n);
    }
}

TFileOutcome TFileWriter::End(const TArchiveReader::Extracted &extracted, bool passwordChecked)
{
    // Begin leaves either a failure or the private file.
    TFileOutcome outcome = failed_ ? std::move(*failed_)
        : file_                    ? Finish(*file_, extracted, passwordChecked)
                                   : Failure(TFileFailure::CannotWrite, EBADF, WriteAllError);
    outcome.attributeError = attributeError_;
    Abandon();
    return outcome;
}

void TFileWriter::Abandon()
{
    file_.reset();
    failed_.reset();
}

TFileOutcome TFileWriter::Finish(TTemporaryFile &file, const TArchiveReader::Extracted &extracted,
                                 bool passwordChecked)
{
    if (writeError_ != 0)
        return Failure(TFileFailure::CannotWrite, writeError_, WriteAllError);
    const int attributes = restoreAttributes_ ? ApplyAttributes(file.fd(), entry_->Attributes) : 0;
    const int times = SetFileTimes(file.fd(), entry_->Date);
    if (attributeError_ == 0)
        attributeError_ = attributes != 0 ? attributes : times;
    // A file that replaces another has its data sent to the disk before
    // taking the name (the file system would do it within the rename,
    // holding the folder's lock, so writers of one folder would wait for
    // each other); a crash never finds the name holding a file without data.
    if (exists_)
        ::sync_file_range(file.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!file.Finish())
        return Failure(TFileFailure::CannotWrite, errno, WriteAllError);
    if (extracted.Differs(*entry_))
        return KeepDamaged(file, std::uint32_t(extracted.size) != entry_->Size);
    if (!looked_) {
        if (file.Keep(name_, false)) {
            TFileOutcome restored;
            restored.kind = TFileOutcome::TKind::Restored;
            return restored;
        }
        if (errno != EEXIST || !TakeOverExisting(file))
            return Failure(TFileFailure::CannotWrite, errno, WriteAllError);
    }
    if (entry_->Crc == 0 && exists_ && entry_->Size > 0 && !passwordChecked)
        return KeepUnchecked(file);
    // The file replaced is let go only after the rename, outside the
    // folder's lock: freeing it may wait for its data still on the way to
    // the disk.
    const TFileHandle replaced(exists_ ? ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                                       : -1);
    if (!file.Keep(name_))
        return Failure(TFileFailure::CannotWrite, errno, WriteAllError);
    TFileOutcome restored;
    restored.kind = TFileOutcome::TKind::Restored;
    return restored;
}

bool TFileWriter::TakeOverExisting(const TTemporaryFile &file)
{
    exists_ = true;
    struct stat existing
    {
    };
    if (::fstatat(folder_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        existing.st_mode = 0; // gone again: the file takes the name as a new one
    // Opened for reading: its own permissions may no longer let it be written.
    TFileHandle again(::openat(folder_, file.name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!again.valid())
        return false;
    // The first error counts, as at Begin and Finish.
    int error = 0;
    if (S_ISREG(existing.st_mode) && ::fchmod(again.get(), (existing.st_mode & 0777) | S_IWUSR) != 0)
        error = errno;
    const int attributes = restoreAttributes_ ? ApplyAttributes(again.get(), entry_->Attributes) : 0;
    if (attributeError_ == 0)
        attributeError_ = error != 0 ? error : attributes;
    ::sync_file_range(again.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    again.Reset();
    return true;
}

// What a damaged file held is kept for the user to look at: under the
// file's own name when nothing was there, else beside it as
// "<name>.danificado". The good file stays as it was.
TFileOutcome TFileWriter::KeepDamaged(TTemporaryFile &file, bool shortFile)
{
    TFileOutcome outcome =
        Failure(TFileFailure::Damaged, 0,
                shortFile ? "Restored file has not the size of the original file and data most likely damaged"
                          : "CRC checksum is different from original file and data most likely damaged");
    std::string keptAs = name_;
    if (!file.Keep(name_, false)) {
        keptAs = name_ + ".danificado";
        if (!file.Keep(keptAs))
            return outcome;
    }
    const std::string path = target_.Path();
    outcome.note =
        "Damaged data of " + path + " kept as " + path.substr(0, path.size() - name_.size()) + keptAs;
    return outcome;
}

// A restored file of an encrypted archive that nothing has checked yet: no
// CRC of its own, and no compressed block so far has proved the password.
// Decrypted with a wrong password its bytes are noise of the right size, so
// it does not replace the file that is there: it is kept beside it, under a
// name of its own, until a compressed block proves the password or the run
// ends.
TFileOutcome TFileWriter::KeepUnchecked(TTemporaryFile &file)
{
    std::string keptAs = name_ + ".restaurado";
    for (int n = 2; !file.Keep(keptAs, false); ++n) {
        if (errno != EEXIST || n > 99)
            return Failure(TFileFailure::CannotWrite, errno, WriteAllError);
        keptAs = name_ + ".restaurado-" + std::to_string(n);
    }
    TFileOutcome outcome;
    outcome.kind = TFileOutcome::TKind::KeptBeside;
    outcome.keptAs = std::move(keptAs);
    return outcome;
}

struct TWriterPool::TCommand
{
    enum class TKind : std::uint8_t { Begin, Bytes, End, Abandon };
    TKind kind = TKind::Begin;
    // Begin
    const TArchiveEntry *entry = nullptr;
    // A copy: a file given up may go from the caller's list before its
    // writer gets to it.
    TRestoreTarget target;
    std::shared_ptr<TWrittenFile> file;
    // Bytes: a piece of the writer's, and how much of it holds file bytes
    std::size_t piece = 0;
    std::size_t length = 0;
    // End
    TArchiveReader::Extracted extracted;
    bool passwordChecked = false;
};

struct TWriterPool::TWriter
{
    explicit TWriter(bool restoreAttributes)
        : file(restoreAttributes)
    {
        // Not cleared: a piece's memory is touched first when it is filled,
        // and the pieces taken back last are given again first, so a run
        // that needs few of them never touches the others.
        for (std::size_t piece = 0; piece < PiecesPerWriter; ++piece) {
            pieces.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(PieceSize));
            freePieces.push_back(PiecesPerWriter - 1 - piece);
        }
    }

    TFileWriter file;
    std::deque<TCommand> commands;
    std::condition_variable wake;
    std::vector<std::unique_ptr<std::uint8_t[]>> pieces;
    std::vector<std::size_t> freePieces;
    unsigned files = 0; // given, not yet done
    // The file being written (from its Begin on the writer's thread).
    std::shared_ptr<TWrittenFile> inHand;
    std::exception_ptr fatal;
    std::thread thread;
};

TWriterPool::TWriterPool(unsigned writers, bool restoreAttributes)
{
    for (unsigned i = 0; i < writers; ++i)
        writers_.push_back(std::make_unique<TWriter>(restoreAttributes));
    for (auto &writer : writers_)
        writer->thread = std::thread([this, w = writer.get()] { Serve(*w); });
}

TWriterPool::~TWriterPool()
{
    {
        const std::lock_guard lock(mutex_);
        givingUp_ = true;
        stopping_ = true;
    }
    for (auto &writer : writers_) {
        writer->wake.notify_one();
        writer->thread.join();
    }
}

std::shared_ptr<const TWrittenFile> TWriterPool::Begin(const TArchiveEntry &entry,
                                                       const TRestoreTarget &target)
{
    if (open_ != nullptr)
        Abandon();
    auto file = std::make_shared<TWrittenFile>();
    std::unique_lock lock(mutex_);
    // The writer of the last file takes the next one while it has room, so
    // it is woken once for several small files (see EndOpen).
    if (current_ == nullptr || current_->files >= FilesPerWriter) {
        auto least = [this] {
            return std::min_element(writers_.begin(), writers_.end(),
                                    [](const auto &a, const auto &b) { return a->files < b->files; })
                ->get();
        };
        WaitFor(lock, [&] { return least()->files < FilesPerWriter; });
        current_ = least();
    }
    ++current_->files;
    TCommand command;
    command.entry = &entry;
    command.target = target;
    command.file = file;
    current_->commands.push_back(std::move(command));
    open_ = file.get();
    openPieces_ = 0;
    return file;
}

void TWriterPool::Take(const std::uint8_t *data, std::size_t length)
{
    TWriter &writer = *current_;
    while (length > 0) {
        std::size_t piece = 0;
        {
            std::unique_lock lock(mutex_);
            WaitFor(lock, [&] { return !writer.freePieces.empty(); });
            piece = writer.freePieces.back();
            writer.freePieces.pop_back();
        }
        // The piece is the caller's until pushed.
        const std::size_t n = std::min(length, PieceSize);
        std::memcpy(writer.pieces[piece].get(), data, n);
        TCommand command;
        command.kind = TCommand::TKind::Bytes;
        command.piece = piece;
        command.length = n;
        // The first piece waits for the file's end like its beginning; a
        // larger file is written as its pieces come.
        Push(writer, std::move(command), ++openPieces_ > 1);
        data += n;
        length -= n;
    }
}

void TWriterPool::End(const TArchiveReader::Extracted &extracted, bool passwordChecked)
{
    TCommand command;
    command.kind = TCommand::TKind::End;
    command.extracted = extracted;
    command.passwordChecked = passwordChecked;
    EndOpen(std::move(command));
}

void TWriterPool::Abandon()
{
    TCommand command;
    command.kind = TCommand::TKind::Abandon;
    EndOpen(std::move(command));
}

void TWriterPool::EndOpen(TCommand command)
{
    // Waking a sleeping writer costs the caller a system call, about as
    // much as writing a small file: a writer is woken once it holds as many
    // files as it may, or for a file of several pieces, or when the caller
    // is about to wait (WaitFor). A writer that is awake takes what comes.
    bool wake = openPieces_ > 1;
    {
        const std::lock_guard lock(mutex_);
        wake = wake || current_->files >= FilesPerWriter;
    }
    Push(*current_, std::move(command), wake);
    open_ = nullptr;
}

void TWriterPool::Push(TWriter &writer, TCommand command, bool wake)
{
    {
        const std::lock_guard lock(mutex_);
        writer.commands.push_back(std::move(command));
    }
    if (wake)
        writer.wake.notify_one();
}

template<class TReady> void TWriterPool::WaitFor(std::unique_lock<std::mutex> &lock, TReady ready)
{
    if (ready())
        return;
    // Whatever is given to a writer that was not woken for it.
    for (auto &writer : writers_)
        if (!writer->commands.empty())
            writer->wake.notify_one();
    callerWake_.wait(lock, ready);
}

const TFileOutcome &TWriterPool::Wait(const TWrittenFile &file)
{
    if (&file == open_)
        Abandon();
    std::unique_lock lock(mutex_);
    WaitFor(lock, [&] { return file.done_; });
    return file.outcome_;
}

bool TWriterPool::Done(const TWrittenFile &file)
{
    const std::lock_guard lock(mutex_);
    return file.done_;
}

void TWriterPool::GiveUpUnfinished()
{
    const std::lock_guard lock(mutex_);
    givingUp_ = true;
}

void TWriterPool::Settle(TWriter &writer, TFileOutcome outcome)
{
    if (!writer.inHand)
        return;
    writer.inHand->outcome_ = std::move(outcome);
    writer.inHand->done_ = true;
    writer.inHand.reset();
    --writer.files;
}

void TWriterPool::SettleAll(TWriter &writer)
{
    writer.file.Abandon();
    Settle(writer, {});
    for (TCommand &command : writer.commands)
        if (command.kind == TCommand::TKind::Begin) {
            writer.inHand = std::move(command.file);
            Settle(writer, {});
        }
    writer.commands.clear();
}

void TWriterPool::Serve(TWriter &writer)
{
    for (;;) {
        TCommand command;
        bool givingUp = false;
        {
            std::unique_lock lock(mutex_);
            writer.wake.wait(lock, [&] { return !writer.commands.empty() || stopping_; });
            if (stopping_) {
                SettleAll(writer); // what is unfinished goes with the writer
                callerWake_.notify_all();
                return;
            }
            command = std::move(writer.commands.front());
            writer.commands.pop_front();
            givingUp = givingUp_;
            if (command.kind == TCommand::TKind::Begin) {
                // A file still in hand was never ended: it is given up.
                Settle(writer, {});
                writer.inHand = std::move(command.file);
            }
        }
        TFileOutcome outcome;
        try {
            switch (command.kind) {
            case TCommand::TKind::Begin:
                writer.file.Abandon(); // of a file that was never ended
                writer.fatal = nullptr;
                if (!givingUp)
                    writer.file.Begin(*command.entry, command.target);
                break;
            case TCommand::TKind::Bytes:
                if (!givingUp && !writer.fatal)
                    writer.file.Take(writer.pieces[command.piece].get(), command.length);
                break;
            case TCommand::TKind::End:
                if (givingUp || writer.fatal)
                    writer.file.Abandon();
                else
                    outcome = writer.file.End(command.extracted, command.passwordChecked);
                outcome.fatal = writer.fatal;
                break;
            case TCommand::TKind::Abandon:
                writer.file.Abandon();
                break;
            }
        } catch (...) {
            writer.file.Abandon();
            writer.fatal = std::current_exception();
            // A failure while ending is the file's outcome.
            outcome.fatal = writer.fatal;
        }
        if (command.kind == TCommand::TKind::Begin)
            continue;
        {
            const std::lock_guard lock(mutex_);
            if (command.kind == TCommand::TKind::Bytes)
                writer.freePieces.push_back(command.piece);
            else
                Settle(writer, std::move(outcome));
        }
        callerWake_.notify_all();
    }
}
