// Where a restored file goes, and the folders that lead there.
//
// A restore writes thousands of files into few folders, one folder after the
// other (the archive lists a folder's files together). TRestoreFolders keeps
// the folders of the last file's path open, so the next file of the same
// folder costs no system call to reach it, and a folder is made once, when it
// is first missing. Every folder below a chosen destination is opened
// relative to the one above it without following a link, so no file is ever
// written through a link planted there.
#pragma once

#include "FileHandle.h"
#include "RunContext.h"

#include <stdexcept>
#include <string>
#include <vector>

// A folder the user chose (or "/" for the archived places) and the way below it.
struct TRestoreTarget
{
    std::string root; // ends with "/"
    std::string relative; // empty when the archived path may not be restored
    bool followLinks = false;

    [[nodiscard]] bool valid() const { return !relative.empty(); }
    [[nodiscard]] std::string Path() const { return root + relative; }
};

// A file that could not be restored, with the reason the run counts.
class ERestoreFailure : public std::runtime_error
{
public:
    ERestoreFailure(TFileFailure reason, int error, const std::string &text)
        : std::runtime_error(text)
        , reason_(reason)
        , error_(error)
    { }
    [[nodiscard]] TFileFailure Reason() const { return reason_; }
    [[nodiscard]] int Error() const { return error_; }

private:
    TFileFailure reason_;
    int error_;
};

// The engine's text for a file that could not be created (errno error).
std::string CreationError(int error);

class TRestoreFolders
{
public:
    // The open folder of target's file, valid until the next call; missing
    // folders are made, private to the user. Throws ERestoreFailure.
    int Open(const TRestoreTarget &target);
    // Whether the folder Open gave last was made by this object: it holds
    // only what was put there since.
    [[nodiscard]] bool MadeHere() const { return path_.empty() ? rootMade_ : path_.back().made; }

private:
    struct TOpenFolder
    {
        std::string name;
        TFileHandle handle;
        bool made = false;
    };

    void OpenRoot(const TRestoreTarget &target);
    // made: set when the folder was missing and is made now.
    static TFileHandle OpenBelow(int parent, const std::string &name, bool followLinks, bool &made);

    std::string root_;
    bool followLinks_ = false;
    TFileHandle rootFolder_;
    bool rootMade_ = false;
    std::vector<TOpenFolder> path_; // below the root, outermost first
};
