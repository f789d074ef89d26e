#include "profilog.h"

#include "ormbib32.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowIo(const std::string &what)
{
    throw std::system_error(errno ? errno : EIO, std::generic_category(), what);
}

// Copies lines (or the rest of the file) from one stream to another.
void CopyLines(std::FILE *from, std::FILE *to, std::int32_t lines)
{
    int c;
    while (lines != 0 && (c = std::fgetc(from)) != EOF) {
        if (std::fputc(c, to) == EOF)
            ThrowIo("log");
        if (c == '\n' && lines > 0)
            --lines;
    }
}

} // namespace

TLogFile::TLogFile(std::string fileName)
    : fileName_(std::move(fileName))
{ }

TLogFile::~TLogFile()
{
    try {
        Release();
    } catch (...) {
        // A log that cannot be completed must not take the run down with it.
        DropHeldBack();
    }
}

void TLogFile::CloseLog()
{
    if (!log_)
        return;
    std::FILE *file = log_;
    log_ = nullptr;
    if (std::fclose(file) != 0)
        ThrowIo(fileName_);
}

void TLogFile::DropHeldBack()
{
    if (heldBack_) {
        std::fclose(heldBack_);
        heldBack_ = nullptr;
    }
    if (!heldBackName_.empty()) {
        ::unlink(heldBackName_.c_str());
        heldBackName_.clear();
    }
}

void TLogFile::CopyHeldBackRest()
{
    CopyLines(heldBack_, log_, -1);
    if (std::ferror(heldBack_))
        ThrowIo(heldBackName_);
}

void TLogFile::OpenNew()
{
    CloseLog();
    DropHeldBack();
    log_ = std::fopen(fileName_.c_str(), "wb");
    if (!log_)
        ThrowIo(fileName_);
    state_ = New;
}

void TLogFile::OpenAppend()
{
    if (state_ == New || state_ == Appending)
        return;
    if (state_ == Inserting) {
        CopyHeldBackRest();
        CloseLog();
        DropHeldBack();
    }
    log_ = std::fopen(fileName_.c_str(), "ab");
    if (!log_)
        ThrowIo(fileName_);
    state_ = Appending;
}

void TLogFile::InsertBeforeLine(std::int32_t n)
{
    if (state_ == Inserting) {
        // Lines inserted so far and the held-back rest become the new content.
        CopyHeldBackRest();
    }
    CloseLog();
    DropHeldBack();

    // The held-back copy lies beside the log, private to this process.
    std::string name = fileName_ + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        ThrowIo(name);
    heldBackName_ = name;
    heldBack_ = ::fdopen(fd, "w+b");
    if (!heldBack_) {
        ::close(fd);
        ThrowIo(name);
    }
    if (std::FILE *old = std::fopen(fileName_.c_str(), "rb")) {
        CopyLines(old, heldBack_, -1);
        std::fclose(old);
    }
    std::rewind(heldBack_);

    log_ = std::fopen(fileName_.c_str(), "wb");
    if (!log_)
        ThrowIo(fileName_);
    if (n > 1)
        CopyLines(heldBack_, log_, n - 1);
    state_ = Inserting;
}

void TLogFile::WriteLine(const std::string &text)
{
    if (!log_)
        return;
    if (std::fputs(text.c_str(), log_) == EOF || std::fputs("\r\n", log_) == EOF)
        ThrowIo(fileName_);
}

std::int32_t TLogFile::LineCount()
{
    if (state_ == Closed)
        return -1;
    if (log_ && std::fflush(log_) != 0)
        ThrowIo(fileName_);
    return CountTextLines(fileName_);
}

void TLogFile::Release()
{
    if (state_ == Inserting) {
        try {
            CopyHeldBackRest();
            CloseLog();
        } catch (...) {
            // The held-back copy may now be the only copy of the earlier
            // lines: it stays beside the log instead of being deleted.
            if (log_)
                std::fclose(log_);
            log_ = nullptr;
            std::fclose(heldBack_);
            heldBack_ = nullptr;
            heldBackName_.clear();
            state_ = Closed;
            throw;
        }
    }
    CloseLog();
    DropHeldBack();
    state_ = Closed;
}
