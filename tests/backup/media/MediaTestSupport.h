// Helpers shared by the media tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder per test under the system's temp folder, removed afterwards.
class TestFolder
{
public:
    // Joining prefix, process id and test name keeps concurrent test processes and tests from
    // sharing a folder; it must be built while a test runs, since current_test_info() is null
    // otherwise.
    explicit TestFolder(const std::string &prefix)
        : path_(std::filesystem::temp_directory_path()
                / (prefix + "-" + std::to_string(::getpid()) + "-"
                   + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // A folder left behind by the same process id and test name is cleared first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() { std::filesystem::remove_all(path_); }

    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Reads the whole file as raw bytes; a missing file gives an empty vector.
inline std::vector<char> fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
