// Whole backup, verify and restore runs of the engine on an FTP server
// (pyftpdlib on 127.0.0.1) and on the virtual tape.
#include "AspiLibrary.h"
#include "FtpServer.h"
#include "MediaTestSupport.h"
#include "VirtualTape.h"
#include "tessarnpro.h"
#include "wnaspi32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr const char *Key = "correct horse battery";

void writeFile(const fs::path &path, const std::vector<char> &bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that deflate does not shrink, so the archive stays as large as the files.
std::vector<char> noise(std::size_t size, std::uint32_t state)
{
    std::vector<char> bytes(size);
    for (auto &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::vector<char> text(std::size_t size)
{
    const std::string line = "Ata da assembleia ordinaria, lida e aprovada por todos os membros.\n";
    std::vector<char> bytes;
    while (bytes.size() < size)
        bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.resize(size);
    return bytes;
}

class MediaRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(source_);
        fs::create_directories(restored_);
    }
    void TearDown() override { ::unsetenv(scsi::TapeDeviceVariable); }

    // Several MiB in files of every kind: empty, tiny, text, incompressible.
    void makeFiles()
    {
        files_ = {
            {"empty.dat", {}},
            {"tiny.txt", text(13)},
            {"minutes.txt", text(700 * 1024 + 5)},
            {"photos.bin", noise(3 * 1024 * 1024 + 1, 1)},
            {"ledger.bin", noise(2 * 1024 * 1024, 2)},
        };
        for (const auto &[name, bytes] : files_)
            writeFile(source_ / name, bytes);
    }

    void setUpEngine(TTessarnPro &engine)
    {
        engine.IncludeNames = {(source_ / "*.*").string()};
        engine.CompressData = CDM_MaxCompression;
        engine.EncryptData = true;
        engine.EncryptKey = Key;
        engine.RedirectRestore = true;
        engine.RestoreTo = restored_.string();
    }

    void useFtp(TTessarnPro &engine, const std::string &password = FtpServer::Password)
    {
        setUpEngine(engine);
        engine.BackupToFTP = true;
        engine.FTPConnection = {"127.0.0.1", server_->port(), FtpServer::User, password};
        engine.BackupDestination = "sets";
        engine.ArchiveBaseName = "weekly.arc";
    }

    void useTape(TTessarnPro &engine)
    {
        setUpEngine(engine);
        engine.BackupToTape = true;
    }

    FtpServer &startServer(std::vector<std::string> options = {})
    {
        server_ = std::make_unique<FtpServer>(root_ / "server", std::move(options));
        EXPECT_TRUE(server_->running());
        fs::create_directories(root_ / "server" / "sets");
        return *server_;
    }

    // The server dies while the engine sends its 64th block, as a crash or a
    // pulled cable would.
    void stopServerDuring(TTessarnPro &engine)
    {
        engine.OnNextBlock = [this, blocks = 0](const std::string &, std::int64_t, std::int64_t) mutable {
            if (++blocks == 64)
                server_->stop();
        };
    }

    fs::path remoteArchive() const { return root_ / "server" / "sets" / "weekly.arc"; }

    fs::path restoredPath(const std::string &name) const
    {
        return restored_ / fs::relative(source_ / name, "/");
    }

    void expectRestored(const std::vector<std::string> &names)
    {
        for (const auto &[name, bytes] : files_) {
            SCOPED_TRACE(name);
            const bool wanted = std::find(names.begin(), names.end(), name) != names.end();
            EXPECT_EQ(fs::exists(restoredPath(name)), wanted);
            if (wanted) {
                EXPECT_EQ(fileBytes(restoredPath(name)), bytes);
            }
        }
    }

    std::vector<std::string> allNames() const
    {
        std::vector<std::string> names;
        names.reserve(files_.size());
        for (const auto &file : files_)
            names.push_back(file.first);
        return names;
    }

    void useCartridge(const fs::path &path) { ::setenv(scsi::TapeDeviceVariable, path.c_str(), 1); }

    TestFolder folder_{"media-runs"};
    const fs::path root_ = folder_.path();
    const fs::path source_ = root_ / "source";
    const fs::path restored_ = root_ / "restored";
    std::vector<std::pair<std::string, std::vector<char>>> files_;
    std::unique_ptr<FtpServer> server_;
};

// --- FTP -----------------------------------------------------------------------

TEST_F(MediaRunTest, FtpBackupVerifyAndRestoreGiveBackEveryFile)
{
    makeFiles();
    startServer();
    TTessarnPro engine;
    useFtp(engine);

    ASSERT_EQ(engine.Backup(), 0);
    ASSERT_TRUE(fs::exists(remoteArchive()));
    EXPECT_EQ(fs::file_size(remoteArchive()) % 4096, 0u);
    EXPECT_GT(fs::file_size(remoteArchive()), 5u * 1024 * 1024);

    // Reads only the table and leaves the rest of the file on the server.
    TTessarnPro info;
    useFtp(info);
    ASSERT_EQ(info.ReadArchiveInfo(), 0);
    EXPECT_EQ(info.FileEntries().size(), files_.size());

    EXPECT_EQ(engine.Verify(), 0);
    ASSERT_EQ(engine.Restore(), 0);
    expectRestored(allNames());
}

TEST_F(MediaRunTest, FtpLogInRefusedEndsWithTheFtpCode)
{
    makeFiles();
    startServer();
    TTessarnPro engine;
    useFtp(engine, "wrong password");
    EXPECT_EQ(engine.Backup(), 15);
    EXPECT_FALSE(fs::exists(remoteArchive()));
    EXPECT_EQ(engine.Restore(), 15);
    EXPECT_EQ(engine.Verify(), 15);
}

TEST_F(MediaRunTest, FtpServerStoppedInTheMiddleOfABackup)
{
    makeFiles();
    startServer();
    TTessarnPro engine;
    useFtp(engine);
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = (root_ / "run.log").string();
    stopServerDuring(engine);
    // A lost connection, not a full disk.
    EXPECT_EQ(engine.Backup(), 15);
    std::ifstream log(root_ / "run.log", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(text.find("Backup aborted due to Error during FTP communication occured"), std::string::npos);
    // The server could not be asked to remove the unfinished upload: the
    // user learns where it stays.
    EXPECT_TRUE(fs::exists(remoteArchive().string() + ".partial"));
    EXPECT_NE(
        text.find("The unfinished upload sets/weekly.arc.partial could not be removed from the FTP server"),
        std::string::npos)
        << text;
}

TEST_F(MediaRunTest, FtpServerThatCannotStoreTheArchiveEndFailsTheBackup)
{
    makeFiles();
    startServer();
    TTessarnPro first;
    useFtp(first);
    ASSERT_EQ(first.Backup(), 0);
    const auto size = fs::file_size(remoteArchive());
    fs::remove(remoteArchive());

    // The same archive again; the server runs out of space on its last record
    // and answers the end of the transfer with 426.
    server_.reset();
    startServer({"--fail-after", std::to_string(size - 100)});
    TTessarnPro engine;
    useFtp(engine);
    EXPECT_EQ(engine.Backup(), 15);
}

// A backup that does not reach its end leaves the previous archive of that
// name on the server as it was, and nothing of the new one once the server
// answers again.
TEST_F(MediaRunTest, FtpFailedBackupKeepsThePreviousArchive)
{
    makeFiles();
    startServer();
    TTessarnPro first;
    useFtp(first);
    ASSERT_EQ(first.Backup(), 0);
    const std::vector<char> previous = fileBytes(remoteArchive());
    writeFile(source_ / "new.bin", noise(1024 * 1024, 7));

    {
        // The server dies in the middle of the upload.
        TTessarnPro engine;
        useFtp(engine);
        stopServerDuring(engine);
        EXPECT_NE(engine.Backup(), 0);
        EXPECT_TRUE(fileBytes(remoteArchive()) == previous);
    }
    {
        // The server runs out of space: the unfinished upload is removed.
        server_.reset();
        startServer({"--fail-after", std::to_string(previous.size())});
        TTessarnPro engine;
        useFtp(engine);
        EXPECT_NE(engine.Backup(), 0);
        EXPECT_TRUE(fileBytes(remoteArchive()) == previous);
        EXPECT_FALSE(fs::exists(remoteArchive().string() + ".partial"));
    }
    server_.reset();
    startServer();
    TTessarnPro engine;
    useFtp(engine);
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_GT(fs::file_size(remoteArchive()), previous.size());
    EXPECT_FALSE(fs::exists(remoteArchive().string() + ".partial"));
}

TEST_F(MediaRunTest, FtpArchiveCutShortOnTheServer)
{
    makeFiles();
    startServer();
    TTessarnPro engine;
    useFtp(engine);
    ASSERT_EQ(engine.Backup(), 0);
    fs::resize_file(remoteArchive(), fs::file_size(remoteArchive()) / 2);

    EXPECT_EQ(engine.Restore(), 9);
    EXPECT_NE(engine.Verify(), 0);
}

// --- any number of threads -----------------------------------------------------

// On FTP and tape, as on disk, many threads write what one thread writes, and
// a connection dropped half-way ends both runs alike, with no archive.
TEST_F(MediaRunTest, EveryMediumGetsTheSameBytesWithAnyNumberOfThreads)
{
    makeFiles();
    struct Case
    {
        const char *name;
        bool tape;
        bool dropped;
    };
    const Case cases[] = {{"FTP", false, false}, {"tape", true, false}, {"FTP dropped", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, std::vector<char>>> runs;
        for (const unsigned threads : {1u, 5u}) {
            TTessarnPro engine;
            engine.Threads = threads;
            engine.KeepArchiveFlags = true; // the next run finds the same archive states
            const fs::path cartridge = root_ / ("cartridge-" + std::to_string(threads) + ".tape");
            if (c.tape) {
                useCartridge(cartridge);
                useTape(engine);
            } else {
                server_.reset();
                fs::remove_all(root_ / "server");
                startServer();
                useFtp(engine);
            }
            if (c.dropped)
                stopServerDuring(engine);
            const int code = engine.Backup();
            const fs::path written = c.tape ? cartridge : remoteArchive();
            runs.emplace_back(code, fs::exists(written) ? fileBytes(written) : std::vector<char>());
        }
        EXPECT_EQ(runs[1].first, runs[0].first);
        EXPECT_EQ(runs[0].first == 0, !c.dropped);
        EXPECT_EQ(runs[0].second.empty(), c.dropped);
        EXPECT_TRUE(runs[1].second == runs[0].second) << "the archives differ";
    }
}

// --- tape ----------------------------------------------------------------------

TEST_F(MediaRunTest, TapeBackupPutsAMarkAfterEachFileAndRestoresOneFromTheMiddle)
{
    makeFiles();
    useCartridge(root_ / "cartridge.tape");
    TTessarnPro engine;
    useTape(engine);
    engine.EjectTape = true; // the cartridge comes out once the archive is on it
    ASSERT_EQ(engine.Backup(), 0);
    const auto table = engine.FileEntries();
    ASSERT_EQ(table.size(), files_.size());

    {
        TSCSITape tape;
        ASSERT_EQ(tape.OpenTape(), 0);
        ASSERT_EQ(tape.RewindTape(true), 0);
        EXPECT_EQ(tape.SpaceFilemarks(static_cast<int>(files_.size())), 0);
        EXPECT_NE(tape.SpaceFilemarks(1), 0); // nothing after the last file's mark
    }

    EXPECT_EQ(engine.Verify(), 0);

    const std::string middle = fs::path(table[table.size() / 2].Path).filename().string();
    engine.IncludeNames = {(source_ / middle).string()};
    ASSERT_EQ(engine.Restore(), 0);
    expectRestored({middle});

    engine.IncludeNames = {(source_ / "*.*").string()};
    fs::remove_all(restored_);
    ASSERT_EQ(engine.Restore(), 0);
    expectRestored(allNames());
}

TEST_F(MediaRunTest, TapeMediumErrorEndsTheRunWithTheTapeCode)
{
    makeFiles();
    const fs::path cartridge = root_ / "cartridge.tape";
    useCartridge(cartridge);
    TTessarnPro engine;
    useTape(engine);
    ASSERT_EQ(engine.Backup(), 0);

    // A damaged spot in the middle of the recording.
    {
        std::fstream file(cartridge, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(fs::file_size(cartridge) / 2));
        const char damage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        file.write(damage, sizeof damage);
    }
    EXPECT_EQ(engine.Restore(), 10);
    EXPECT_EQ(engine.Verify(), 10);
}

TEST_F(MediaRunTest, TapeThatRunsFullIsAFailedBackup)
{
    makeFiles();
    const fs::path cartridge = root_ / "small.tape";
    ASSERT_TRUE(scsi::VirtualTape::format(cartridge.string(), 1024 * 1024));
    useCartridge(cartridge);
    TTessarnPro engine;
    useTape(engine);
    EXPECT_EQ(engine.Backup(), 10);
}

TEST_F(MediaRunTest, TapeThatCannotBeReached)
{
    makeFiles();
    struct Case
    {
        const char *name;
        const char *device; // nullptr: none configured
        int code;
    };
    std::ofstream(root_ / "notes.txt") << "not a cartridge";
    const std::string notes = (root_ / "notes.txt").string();
    const std::vector<Case> cases = {
        {"no tape device configured", nullptr, 7},
        {"device that does not answer", notes.c_str(), 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.device)
            ::setenv(scsi::TapeDeviceVariable, c.device, 1);
        else
            ::unsetenv(scsi::TapeDeviceVariable);
        TTessarnPro engine;
        useTape(engine);
        EXPECT_EQ(engine.Backup(), c.code);
    }
}

} // namespace
