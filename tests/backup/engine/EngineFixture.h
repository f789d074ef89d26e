// Temporary folders, file helpers and an engine set up for one test.
#pragma once

#include "ArchiveFormat.h"
#include "ormbib32.h"
#include "tessarnpro.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Text-like data that deflate shrinks, and noise that it cannot.
inline std::string TextBytes(std::size_t n, unsigned variant = 1)
{
    static const char *words[] = {"igreja ", "membro ", "dizimo ", "backup ", "arquivo ", "\n"};
    std::string text;
    unsigned x = variant;
    while (text.size() < n) {
        x = x * 1103515245u + 12345u;
        text += words[(x >> 16) % 6];
    }
    text.resize(n);
    return text;
}

// A private file of a run (a restored file not yet in place, an archive
// not yet complete) left in folder.
inline bool TreeHoldsPartialFiles(const fs::path &folder)
{
    if (!fs::exists(folder))
        return false;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".restore-") != std::string::npos
            || entry.path().filename().string().find(".partial-") != std::string::npos)
            return true;
    return false;
}

inline std::string NoiseBytes(std::size_t n, unsigned variant = 7)
{
    std::string bytes(n, '\0');
    std::uint64_t x = variant * 0x9E3779B97F4A7C15ull + 1;
    for (auto &c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x >> 24);
    }
    return bytes;
}

// Caps the size of every file this process writes while the object lives:
// the disk "fills" once a file reaches the cap.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
};

// The result of run() with files capped at bytes.
template<class Run> int UnderFileSizeLimit(rlim_t bytes, Run run)
{
    const FileSizeLimit limit(bytes);
    return run();
}

// Another program holding a file locked, for as long as the object lives.
class LockedFile
{
public:
    explicit LockedFile(const fs::path &path)
        : fd_(open(path.c_str(), O_RDONLY))
    {
        EXPECT_EQ(flock(fd_, LOCK_EX), 0) << path;
    }
    ~LockedFile() { close(fd_); }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

private:
    int fd_;
};

// A plain archive written by hand: each entry with its data as one stored block.
inline std::string HandMadeArchive(const std::vector<std::pair<std::string, std::string>> &files)
{
    std::string bytes;
    const auto header = TArchiveHeader{}.Pack();
    bytes.append(header.begin(), header.end());
    const auto count = PackFileCount(std::int32_t(files.size()));
    bytes.append(count.begin(), count.end());
    for (const auto &[path, data] : files) {
        TArchiveEntry entry;
        entry.Path = path;
        entry.Size = std::uint32_t(data.size());
        entry.Crc = Crc32Update(Crc32Start, data.data(), data.size());
        entry.Date = 45000;
        const auto packed = entry.Pack();
        bytes.append(packed.begin(), packed.end());
    }
    for (const auto &[path, data] : files) {
        std::uint8_t block[BlockHeaderSize];
        TBlockHeader{std::int32_t(data.size()), std::int32_t(data.size()), false}.PackTo(block);
        bytes.append(reinterpret_cast<char *>(block), sizeof block);
        bytes += data;
        bytes += std::string(BlockHeaderSize, '\0');
    }
    bytes.resize((bytes.size() + 4095) / 4096 * 4096, '\xFF');
    return bytes;
}

// What work gives, run on a thread of its own. A run that is still going
// after limit waits for something that never comes: the test program ends
// there with a failure (the thread cannot be stopped), rather than holding
// up the suite until its time runs out.
template<class TWork> auto EndsWithin(std::chrono::seconds limit, TWork work)
{
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    std::thread thread(std::move(task));
    if (result.wait_for(limit) == std::future_status::timeout) {
        ADD_FAILURE() << "still running after " << limit.count() << " s: it waits for ever";
        std::fflush(stdout);
        std::_Exit(1);
    }
    thread.join();
    return result.get();
}

class TsnEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Archive dates are local time: pin the zone so expected bytes hold anywhere.
        setenv("TZ", "UTC", 1);
        tzset();
        std::string pattern = (fs::temp_directory_path() / "engine-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        source = root / "source";
        archives = root / "archives";
        fs::create_directories(source);
        engine.ArchiveStateFile = (root / "state" / "archive-state").string();
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = (root / "run.log").string();
        engine.BackupDestination = archives.string();
        engine.ArchiveBaseName = "Backup";
        engine.SpanDisks = true;
        engine.IncludeNames = {source.string() + "/*.* /S"};
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }

    std::string Log() const { return ReadBytes(root / "run.log"); }

    // Restores every file of the archive below root/restored.
    int RestoreAll()
    {
        engine.IncludeNames = {"*"};
        engine.RecurseSubDir = true;
        engine.RedirectRestore = true;
        engine.RestoreTo = (root / "restored").string();
        return engine.Restore();
    }

    fs::path Restored(const fs::path &original) const { return root / "restored" / original.relative_path(); }

    fs::path root, source, archives;
    TTessarnPro engine;
};
