// The archive bit of every file, kept by the engine because Linux files have
// none. A file "has its archive bit set" unless the store holds its current
// signature (inode, size, modification time): writing the file, replacing it
// or restoring it changes the signature and so sets the bit again, as on
// Windows. Clearing the bit records the signature.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <sys/stat.h>

class TRunContext;

// One version of a file: a new version has another inode, size or
// modification time.
struct TFileSignature
{
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;

    static TFileSignature Of(const struct stat &info);
    bool operator==(const TFileSignature &) const = default;
};

class TArchiveState
{
public:
    // An empty path selects the user's data folder.
    explicit TArchiveState(std::string storePath);

    static std::string DefaultStorePath();

    [[nodiscard]] bool ArchiveBit(const std::string &path, const struct stat &info) const;
    void ClearArchiveBit(const std::string &path);
    // Clears the bit of the file as it was when saved: a change made since
    // then sets it again at once.
    void ClearArchiveBit(const std::string &path, const TFileSignature &asSaved);
    // Writes the store atomically (beside it, then renamed); false on failure.
    [[nodiscard]] bool Save();
    // Save, and a warning of the engine's run when it fails.
    void SaveFor(TRunContext &run);

private:
    void Load();

    std::string storePath_;
    std::map<std::string, TFileSignature> cleared_;
    bool dirty_ = false;
};
