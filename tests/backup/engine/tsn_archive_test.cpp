// tsn-archive, the engine from the command line: it never makes an
// unencrypted archive when a key was meant, and a run where files failed or
// were refused, or whose password nothing proved, does not exit 0.
#include "EngineFixture.h"

#include <sys/wait.h>

namespace {

struct ToolRun
{
    int status = -1;
    std::string errors; // what it wrote to stderr
};

ToolRun RunTool(const std::vector<std::string> &args, const fs::path &scratch)
{
    const char *folder = std::getenv("VESMAR_BIN_DIR");
    if (folder == nullptr) {
        ADD_FAILURE() << "VESMAR_BIN_DIR is not set: run the test through ctest";
        return {};
    }
    const std::string tool = std::string(folder) + "/tsn-archive";
    const fs::path errors = scratch / "stderr.txt";
    std::string command = "'" + tool + "'";
    for (const auto &arg : args)
        command += " '" + arg + "'";
    command += " >/dev/null 2>'" + errors.string() + "'";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadBytes(errors);
    return run;
}

TEST_F(TsnEngine, CommandLineToolRefusesEmptyKeysAndReportsFailedFiles)
{
    WriteBytes(source / "a.txt", "a");
    const std::string archive = (archives / "Backup").string();
    const std::string state = (root / "tool-state").string();

    WriteBytes(root / "empty.key", "");
    const ToolRun empty = RunTool(
        {"backup", source.string(), archive, "--key-file", (root / "empty.key").string(), "--state", state},
        root);
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.errors.find("holds no key"), std::string::npos) << empty.errors;
    EXPECT_FALSE(fs::exists(archive + ".001"));

    // A key file saved with a Windows line end: the line end is not the key.
    WriteBytes(root / "windows.key", "chave-da-igreja\r\n");
    WriteBytes(root / "plain.key", "chave-da-igreja");
    ASSERT_EQ(RunTool({"backup", source.string(), archive, "--key-file", (root / "windows.key").string(),
                       "--state", state, "--comment", "Culto"},
                      root)
                  .status,
              0);
    const ToolRun restored = RunTool(
        {"restore", archive + ".001", (root / "out").string(), "--key-file", (root / "plain.key").string()},
        root);
    EXPECT_EQ(restored.status, 0) << restored.errors;
    EXPECT_NE(restored.errors.find("restore: 1 file(s) done, 0 failed"), std::string::npos)
        << restored.errors;
    EXPECT_EQ(ReadBytes(root / "out" / source.relative_path() / "a.txt"), "a");
    engine.ArchiveBaseName = "Backup";
    ASSERT_EQ(engine.ReadArchiveInfo(), 0);
    EXPECT_EQ(engine.Comment, "Culto");

    // A hostile single-file archive: the escaping entry is refused and said.
    WriteBytes(archives / "hostile.arc", HandMadeArchive({{"/../escape.txt", "x"}, {"/ok.txt", "ok"}}));
    const ToolRun hostile =
        RunTool({"restore", (archives / "hostile.arc").string(), (root / "out2").string()}, root);
    EXPECT_EQ(hostile.status, 97) << hostile.errors;
    EXPECT_NE(hostile.errors.find("1 failed"), std::string::npos) << hostile.errors;
    EXPECT_EQ(ReadBytes(root / "out2" / "ok.txt"), "ok");
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
}

// What went wrong is said as it is: a wrong password, a full disk.
TEST_F(TsnEngine, CommandLineToolSaysAWrongPasswordAndAFullDiskPlainly)
{
    WriteBytes(source / "ata.txt", TextBytes(20000));
    WriteBytes(source / "foto.bin", NoiseBytes(60000));
    const std::string archive = (archives / "Backup").string();
    const std::string state = (root / "tool-state").string();
    WriteBytes(root / "right.key", "chave-da-igreja");
    WriteBytes(root / "wrong.key", "outra-chave-qualquer");
    ASSERT_EQ(RunTool({"backup", source.string(), archive, "--compress", "quick", "--key-file",
                       (root / "right.key").string(), "--state", state},
                      root)
                  .status,
              0);
    const ToolRun wrong = RunTool(
        {"restore", archive, (root / "out").string(), "--key-file", (root / "wrong.key").string()}, root);
    EXPECT_EQ(wrong.status, 3);
    EXPECT_NE(wrong.errors.find("the password is probably wrong"), std::string::npos) << wrong.errors;
    EXPECT_EQ(wrong.errors.find("Internal error"), std::string::npos) << wrong.errors;

    // Without CRCs and compression nothing can prove the key: the files are
    // written where nothing was, and the run has an exit status of its own.
    const std::string plain = (archives / "Plain").string();
    ASSERT_EQ(RunTool({"backup", source.string(), plain, "--compress", "none", "--no-crc", "--key-file",
                       (root / "right.key").string(), "--state", state},
                      root)
                  .status,
              0);
    for (const char *key : {"right.key", "wrong.key"}) {
        SCOPED_TRACE(key);
        const fs::path out = root / "unchecked" / key;
        const ToolRun restored =
            RunTool({"restore", plain, out.string(), "--key-file", (root / key).string()}, root);
        EXPECT_EQ(restored.status, 96) << restored.errors;
        EXPECT_NE(restored.errors.find("the password could not be checked"), std::string::npos)
            << restored.errors;
        EXPECT_EQ(ReadBytes(out / source.relative_path() / "foto.bin").size(), 60000u);
    }

    fs::remove_all(archives);
    ToolRun full;
    {
        const FileSizeLimit limit(4 * 4096); // inherited by the tool
        full = RunTool({"backup", source.string(), archive, "--state", state}, root);
    }
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.errors.find("disk full: no room for volume 2 in " + archives.string()), std::string::npos)
        << full.errors;
    EXPECT_EQ(full.errors.find("missing"), std::string::npos) << full.errors;
    EXPECT_EQ(full.errors.find("Abortion"), std::string::npos) << full.errors;
}

// Multi-volume archives for tests and benchmarks: volumes of the size asked
// (whole records), side by side, read back without any question.
TEST_F(TsnEngine, CommandLineToolWritesVolumesOfAGivenSize)
{
    WriteBytes(source / "foto.bin", NoiseBytes(100000));
    WriteBytes(source / "ata.txt", TextBytes(30000));
    const std::string archive = (archives / "Backup").string();
    const std::string state = (root / "tool-state").string();
    EXPECT_EQ(RunTool({"backup", source.string(), archive, "--volume-size", "5x"}, root).status, 1);
    const ToolRun backup =
        RunTool({"backup", source.string(), archive, "--state", state, "--volume-size", "20000"}, root);
    ASSERT_EQ(backup.status, 0) << backup.errors;
    std::vector<std::uintmax_t> sizes;
    for (int n = 1; fs::exists(archive + ".00" + std::to_string(n)); ++n)
        sizes.push_back(fs::file_size(archive + ".00" + std::to_string(n)));
    ASSERT_EQ(sizes.size(), 8u); // 135 KiB of records in volumes of 16 KiB (20000 rounded down)
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], 4u * 4096) << i;
    EXPECT_GT(sizes.back(), 0u);
    EXPECT_LE(sizes.back(), 4u * 4096);

    const ToolRun restored = RunTool({"restore", archive, (root / "out").string()}, root);
    ASSERT_EQ(restored.status, 0) << restored.errors;
    EXPECT_TRUE(ReadBytes(root / "out" / source.relative_path() / "foto.bin") == NoiseBytes(100000));
    EXPECT_TRUE(ReadBytes(root / "out" / source.relative_path() / "ata.txt") == TextBytes(30000));
}

} // namespace
