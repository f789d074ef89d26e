// Temporary folders, file helpers and an engine set up for one test.
#pragma once

#include "tessarnpro.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

class TsnEngine : public ::testing::Test {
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

    fs::path Restored(const fs::path &original) const
    {
        return root / "restored" / original.relative_path();
    }

    fs::path root, source, archives;
    TTessarnPro engine;
};
