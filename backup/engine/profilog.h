// TLogFile: the run log. Besides creating and appending it can put a block of
// lines in front of what the file holds, so a run writes its per-file lines
// while it works and its summary at the end, yet the summary comes first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class TLogFile
{
public:
    explicit TLogFile(std::string fileName);
    // Completes the file (held-back lines go after the inserted ones).
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    void OpenNew();
    void OpenAppend();
    // Lines written from now on go before line n (1-based) of the file.
    void InsertBeforeLine(std::int32_t n);
    void WriteLine(const std::string &text);
    // Lines of the file on disk; -1 before it is opened.
    std::int32_t LineCount();
    // Completes and closes the file; throws std::system_error on failure.
    void Release();

    const std::string &FileName() const { return fileName_; }

private:
    enum State : std::uint8_t { Closed, New, Appending, Inserting };

    void CloseLog();
    void DropHeldBack();
    void CopyHeldBackRest();

    std::string fileName_;
    State state_ = Closed;
    std::FILE *log_ = nullptr;
    std::FILE *heldBack_ = nullptr;
    std::string heldBackName_;
};
