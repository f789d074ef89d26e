// Writing restored files. A TFileWriter writes one file at a time beside its
// target under a private name, and gives it the target's name only once it
// is complete and checked, so a damaged archive never replaces a good file.
// TWriterPool runs writers on threads of their own, each owning whole files,
// while the run reads and decodes the archive in its order and counts and
// logs each file's outcome in that order.
#pragma once

#include "ArchiveFormat.h"
#include "ArchiveReader.h"
#include "FileHandle.h"
#include "RestoreFolders.h"
#include "RunContext.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

inline constexpr const char *WriteAllError = "Error writing data file couldn\u00b4\u00b4t write all bytes";

// What became of one file of a restore.
struct TFileOutcome
{
    enum class TKind : std::uint8_t {
        Untouched, // nothing was written: passed over, or given up when the run stopped
        Restored,
        KeptBeside, // the password is unchecked: written beside the target as keptAs
        Failed,
    };
    TKind kind = TKind::Untouched;
    // Failed: the reason counted and the text logged; note, when not empty,
    // is logged first (where the damaged data was kept).
    TFileFailure reason = TFileFailure::CannotWrite;
    int error = 0;
    std::string text;
    std::string note;
    std::string keptAs; // a name in the target's folder
    // Written, but it did not take the archived attributes and date or the
    // permissions of the file it replaces (the errno of the first refusal):
    // a warning for the file, whose bytes are whole.
    int attributeError = 0;
    // Anything else that went wrong writing it (no memory): the run ends
    // with it when the file's turn comes.
    std::exception_ptr fatal;
};

class TFileWriter final : public TExtractSink
{
public:
    explicit TFileWriter(bool restoreAttributes)
        : restoreAttributes_(restoreAttributes)
    { }

    // Opens the target's folder and creates the private file beside it. A
    // failure there is the file's outcome; its bytes are still decoded and
    // checked, as for any file the run meant to write.
    void Begin(const TArchiveEntry &entry, const TRestoreTarget &target);
    // Writes, up to the first failure.
    void Take(const std::uint8_t *data, std::size_t length) override;
    // passwordChecked: whether anything proved the password up to this
    // file's end (its own blocks and CRC included).
    TFileOutcome End(const TArchiveReader::Extracted &extracted, bool passwordChecked);
    // The private file goes; the target stays as it was.
    void Abandon();

private:
    // The private file made by Begin, whole: it takes the target's name, or
    // one beside it.
    TFileOutcome Finish(TTemporaryFile &file, const TArchiveReader::Extracted &extracted,
                        bool passwordChecked);
    TFileOutcome KeepDamaged(TTemporaryFile &file, bool shortFile);
    // The private file, closed, made ready to replace a file found under
    // the target's name as Begin would have made it; false with errno.
    bool TakeOverExisting(const TTemporaryFile &file);
    TFileOutcome KeepUnchecked(TTemporaryFile &file);

    bool restoreAttributes_;
    TRestoreFolders folders_;
    const TArchiveEntry *entry_ = nullptr;
    TRestoreTarget target_;
    int folder_ = -1; // the target's, open in folders_
    std::string name_; // the target's name in its folder
    bool exists_ = false;
    // Whether the target's name was looked up at Begin: in a folder this
    // writer made it is not, and a name found taken shows when the file
    // takes it (TakeOverExisting).
    bool looked_ = false;
    std::optional<TTemporaryFile> file_;
    std::optional<TFileOutcome> failed_; // at Begin
    int writeError_ = 0;
    int attributeError_ = 0; // the first, see TFileOutcome::attributeError
};

// A file handed to the writers. Its outcome is final once done; the pool
// settles every file it is given, whichever way the file ends (written,
// given up, its writer failing, the pool stopping), so a wait for one
// always ends.
class TWrittenFile
{
    friend class TWriterPool;
    TFileOutcome outcome_;
    bool done_ = false; // under the pool's lock
};

// Writer threads. The caller begins a file, gives its bytes to Sink(), and
// ends (or abandons) it before beginning the next; it reads each file's
// outcome through Wait, in any order. Two files with the same target, or
// one inside the other's folder, must not be written at once: the caller
// waits for the first. Memory stays bounded: each writer holds a few pieces
// of file bytes and a few files.
class TWriterPool final : private TExtractSink
{
public:
    TWriterPool(unsigned writers, bool restoreAttributes);
    // Files not yet done are given up (their private files removed).
    ~TWriterPool();
    TWriterPool(const TWriterPool &) = delete;
    TWriterPool &operator=(const TWriterPool &) = delete;

    // entry stays in place until the file is done. A file begun before and
    // not yet ended is given up.
    std::shared_ptr<const TWrittenFile> Begin(const TArchiveEntry &entry, const TRestoreTarget &target);
    // Where the bytes of the file begun last go.
    TExtractSink &Sink() { return *this; }
    void End(const TArchiveReader::Extracted &extracted, bool passwordChecked);
    // The file begun last is given up (the run cannot follow the archive):
    // it is done, untouched.
    void Abandon();
    // The file's outcome, once its writer is through with it. The file
    // begun last, if not yet ended, is given up first: its writer would
    // wait for bytes that never come.
    const TFileOutcome &Wait(const TWrittenFile &file);
    bool Done(const TWrittenFile &file);
    // Files that have not yet taken their target's name are given up: the
    // run stops.
    void GiveUpUnfinished();

private:
    struct TCommand;
    struct TWriter;

    void Take(const std::uint8_t *data, std::size_t length) override;
    // The end of the file begun last (End or Abandon).
    void EndOpen(TCommand command);
    // wake: the writer is woken for it now.
    void Push(TWriter &writer, TCommand command, bool wake);
    // Waits on the caller's side until ready(), having woken first every
    // writer with something to do.
    template<class TReady> void WaitFor(std::unique_lock<std::mutex> &lock, TReady ready);
    void Serve(TWriter &writer);
    // The one place where a file becomes done (under the lock): the writer
    // is through with the file it holds.
    void Settle(TWriter &writer, TFileOutcome outcome);
    // The writer stops: the file it holds and those queued for it are done.
    void SettleAll(TWriter &writer);

    std::mutex mutex_;
    std::condition_variable callerWake_;
    std::vector<std::unique_ptr<TWriter>> writers_;
    TWriter *current_ = nullptr; // the writer of the file begun last
    // The file begun last while not yet ended or abandoned (caller's thread).
    const TWrittenFile *open_ = nullptr;
    std::size_t openPieces_ = 0; // pieces of it given so far
    bool givingUp_ = false;
    bool stopping_ = false;
};
