// Damaged archives, wrong passwords, failing targets and hostile paths: each
// ends with its code and text, and no good file is ever replaced or written
// outside the destination; what a destination refuses is never dropped.
#include "EngineFixture.h"

#include "ArchiveFormat.h"
#include "FileAttributes.h"
#include "ormbib32.h"

#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace {

class TsnDamagedArchive : public TsnEngine
{
protected:
    void SetUp() override
    {
        TsnEngine::SetUp();
        engine.SpanDisks = false;
        engine.ArchiveBaseName = "Backup.tsn";
        WriteBytes(source / "a.txt", TextBytes(9000));
        WriteBytes(source / "b.bin", NoiseBytes(5000));
        engine.CompressData = CDM_QuickCompression;
        ASSERT_EQ(engine.Backup(), 0) << Log();
        archive = archives / "Backup.tsn";
    }

    void Damage(std::size_t offset, char value)
    {
        std::string bytes = ReadBytes(archive);
        bytes[offset] = value;
        WriteBytes(archive, bytes);
    }

    static constexpr std::size_t TableStart = ArchiveHeaderSize + 4;
    static constexpr std::size_t DataStart = TableStart + 2 * ArchiveEntrySize;
    fs::path archive;
};

TEST_F(TsnDamagedArchive, EachDamageEndsWithItsCodeAndKeepsTheGoodFile)
{
    struct Case
    {
        const char *what;
        std::function<void()> damage;
        int code;
        const char *logText;
        const char *damagedFile;
        int verifyCode;
    };
    const Case cases[] = {
        {"magic", [&] { Damage(0, 0x00); }, 8, "contained no valid header", "a.txt", 8},
        {"block header", [&] { Damage(DataStart + 3, 0x7F); }, 9, "Error during read of a backup archive",
         "a.txt", 9},
        {"zlib data", [&] { Damage(DataStart + BlockHeaderSize + 20, '\x5A'); }, 3,
         "Internal error compressing the data", "a.txt", 3},
        {"truncated", [&] { fs::resize_file(archive, 4096 + 100); }, 9, "Early end of file detected", "b.bin",
         9},
        {"stored CRC", [&] { Damage(TableStart + 133, '\x01'); }, 0,
         "Error (CRC checksum is different from original file and data most likely damaged) occured during "
         "restore",
         "a.txt", 98},
    };
    // Verify meets the same damage: it fails, and leaves neither an
    // extracted copy nor an open descriptor behind.
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    setenv("TMP", tmp.c_str(), 1);
    auto descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const std::string good = ReadBytes(archive);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(archive, good);
        c.damage();
        fs::remove_all(root / "restored");
        WriteBytes(Restored(source / c.damagedFile), "good content");
        EXPECT_EQ(RestoreAll(), c.code);
        EXPECT_NE(Log().find(c.logText), std::string::npos) << Log();
        EXPECT_EQ(ReadBytes(Restored(source / c.damagedFile)), "good content");
        EXPECT_FALSE(TreeHoldsPartialFiles(root / "restored"));
        const auto open = descriptors();
        EXPECT_EQ(engine.Verify(), c.verifyCode) << Log();
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_EQ(descriptors(), open);
    }
    unsetenv("TMP");
}

TEST_F(TsnDamagedArchive, WrongPasswordNeverReplacesAFile)
{
    engine.EncryptData = true;
    engine.EncryptKey = "the-right-key";
    ASSERT_EQ(engine.Backup(), 0);
    for (TCompressData compression : {CDM_QuickCompression, CDM_NoCompression}) {
        SCOPED_TRACE(int(compression));
        WriteBytes(Restored(source / "a.txt"), "good content");
        engine.CompressData = compression;
        engine.IncludeNames = {source.string() + "/*.*"};
        ASSERT_EQ(engine.Backup(), 0);
        engine.EncryptKey = "the-wrong-key";
        fs::remove(Restored(source / "b.bin"));
        fs::remove(Restored(source / "a.txt.danificado"));
        const int code = RestoreAll();
        // Compressed blocks fail to inflate; stored ones fail their checksum
        // and are kept aside, counted as failed.
        EXPECT_EQ(code, compression == CDM_NoCompression ? 0 : 3) << Log();
        EXPECT_EQ(engine.Statistic().FilesFailed, compression == CDM_NoCompression ? 2 : 1);
        EXPECT_EQ(ReadBytes(Restored(source / "a.txt")), "good content");
        EXPECT_EQ(fs::exists(Restored(source / "a.txt.danificado")), compression == CDM_NoCompression);
        EXPECT_EQ(fs::exists(Restored(source / "b.bin")), compression == CDM_NoCompression);
        if (compression != CDM_NoCompression) {
            EXPECT_NE(Log().find("the password is probably wrong"), std::string::npos) << Log();
        }
        EXPECT_FALSE(TreeHoldsPartialFiles(root / "restored"));
        engine.EncryptKey = "the-right-key";
    }
}

TEST_F(TsnEngine, RestoreStaysInStepAfterAFileFails)
{
    WriteBytes(source / "first" / "a.txt", TextBytes(10000, 1));
    WriteBytes(source / "second.txt", TextBytes(10000, 2));
    ASSERT_EQ(engine.Backup(), 0) << Log();
    // The folder of the first target is taken by a plain file.
    WriteBytes(Restored(source / "first"), "in the way");
    EXPECT_EQ(RestoreAll(), 0);
    EXPECT_NE(Log().find("during creation of temporary file) occured during restore of "
                         + (source / "first" / "a.txt").string()),
              std::string::npos)
        << Log();
    EXPECT_EQ(ReadBytes(Restored(source / "second.txt")), TextBytes(10000, 2));
}

TEST_F(TsnEngine, RestoreStaysInStepWhenATargetFillsTheDisk)
{
    WriteBytes(source / "a-big.bin", NoiseBytes(300000));
    WriteBytes(source / "b-small.txt", TextBytes(3000));
    ASSERT_EQ(engine.Backup(), 0);
    // The big file cannot be written whole.
    const int code = UnderFileSizeLimit(100000, [&] { return RestoreAll(); });
    EXPECT_EQ(code, 0);
    EXPECT_NE(
        Log().find(
            "Error (Error writing data file couldn\u00b4\u00b4t write all bytes) occured during restore of "
            + (source / "a-big.bin").string()),
        std::string::npos)
        << Log();
    EXPECT_FALSE(fs::exists(Restored(source / "a-big.bin")));
    EXPECT_EQ(ReadBytes(Restored(source / "b-small.txt")), TextBytes(3000));
    EXPECT_FALSE(TreeHoldsPartialFiles(root / "restored"));
}

// Wherever a refused path would have led, it lies in the test's own folder,
// where the test looks for it: the destination is as deep below the folder as
// the ".." steps go, the archived places are the folder's, and a relative
// path is resolved from a folder of its own.
TEST_F(TsnEngine, ArchivedPathsNeverLeadOutsideTheDestination)
{
    engine.SpanDisks = false;
    engine.ArchiveBaseName = "crafted";
    const fs::path inside = root / "one" / "two" / "restored";
    const fs::path ok = root / "data" / "ok.txt";
    const fs::path workingFolder = root / "working";
    fs::create_directories(workingFolder);
    const fs::path saved = fs::current_path();
    fs::current_path(workingFolder);
    auto escaped = [&] {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(root))
            if (entry.path().filename().string().starts_with("escape-"))
                names.push_back(entry.path().string());
        return names;
    };
    auto refused = [&] {
        std::size_t n = 0;
        for (std::size_t at = 0;
             (at = Log().find("leads outside the restore destination", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };

    WriteBytes(archives / "crafted",
               HandMadeArchive({{"/../../escape-1.txt", "x"},
                                {"/data/../../../escape-2.txt", "x"},
                                {"relative/inside.txt", "x"},
                                {std::string("/data/a\0b", 9), "x"},
                                {"/data/ok.txt", "inside"}}));
    engine.IncludeNames = {"*"};
    engine.RecurseSubDir = true;
    engine.RedirectRestore = true;
    engine.RestoreTo = inside.string();
    EXPECT_EQ(engine.Restore(), 0);
    EXPECT_EQ(ReadBytes(inside / "data" / "ok.txt"), "inside");
    EXPECT_EQ(refused(), 3u) << Log();
    EXPECT_TRUE(fs::exists(inside / "relative" / "inside.txt"));
    EXPECT_EQ(escaped(), std::vector<std::string>{});

    // Restoring to the archived places: a relative path is refused too.
    WriteBytes(archives / "crafted",
               HandMadeArchive({{root.string() + "/one/two/../../escape-3.txt", "x"},
                                {"relative/inside.txt", "x"},
                                {root.string() + std::string("/data/a\0b", 9), "x"},
                                {ok.string(), "inside"}}));
    engine.RedirectRestore = false;
    EXPECT_EQ(engine.Restore(), 0);
    EXPECT_EQ(refused(), 3u) << Log();
    EXPECT_EQ(ReadBytes(ok), "inside");
    EXPECT_TRUE(fs::is_empty(workingFolder));
    EXPECT_EQ(escaped(), std::vector<std::string>{});
    fs::current_path(saved);
}

// A refused path whose data then breaks off ends the run as any damaged
// file does, with one thread or many: the file is named in the log, the
// files before it are in place and logged, and the run ends (the writers
// never wait for it, as no writer has it).
TEST_F(TsnEngine, ARefusedPathWhereTheArchiveBreaksOffEndsTheRun)
{
    engine.SpanDisks = false;
    engine.ArchiveBaseName = "crafted";
    const std::string refusedPaths[] = {std::string("/data/a\0b", 9), "/../escape.txt"};
    for (const std::string &refused : refusedPaths)
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(refused);
            SCOPED_TRACE(threads);
            std::string bytes =
                HandMadeArchive({{"/data/first.txt", TextBytes(4000)}, {refused, "the refused file's data"}});
            // The end marker after the refused file's data reads as a block
            // longer than the archive.
            const std::size_t end = bytes.find("the refused file's data") + 23;
            std::fill_n(bytes.begin() + std::ptrdiff_t(end), BlockHeaderSize, '\x7F');
            WriteBytes(archives / "crafted", bytes);
            fs::remove_all(root / "restored");
            engine.Threads = threads;
            EXPECT_EQ(EndsWithin(std::chrono::seconds(20), [&] { return RestoreAll(); }), 9) << Log();
            EXPECT_TRUE(ReadBytes(root / "restored" / "data" / "first.txt") == TextBytes(4000));
            EXPECT_NE(Log().find("/data/first.txt successfully restored"), std::string::npos) << Log();
            EXPECT_NE(Log().find(") occured during restore of " + refused.substr(0, 7)), std::string::npos)
                << Log();
            EXPECT_EQ(engine.FailedFiles().size(), 1u);
            if (!engine.FailedFiles().empty()) {
                EXPECT_EQ(engine.FailedFiles().back().Path, refused);
            }
            EXPECT_FALSE(TreeHoldsPartialFiles(root / "restored"));
        }
}

TEST_F(TsnEngine, FullDiskWithoutSpanningKeepsThePreviousArchive)
{
    engine.SpanDisks = false;
    engine.ArchiveBaseName = "Backup.tsn";
    WriteBytes(archives / "Backup.tsn", "previous archive");
    WriteBytes(source / "big.bin", NoiseBytes(40000));
    const int code = UnderFileSizeLimit(3 * 4096, [&] { return engine.Backup(); });
    EXPECT_EQ(code, 2);
    EXPECT_NE(Log().find("Backup aborted due to Error due to a full disk"), std::string::npos) << Log();
    EXPECT_EQ(ReadBytes(archives / "Backup.tsn"), "previous archive");
    EXPECT_FALSE(TreeHoldsPartialFiles(archives));
}

TEST_F(TsnEngine, MissingNextVolumeEndsTheRunWhenTheUserGivesUp)
{
    WriteBytes(source / "big.bin", NoiseBytes(60000));
    engine.Comment = "Volumes";
    const fs::path shelf = root / "shelf";
    fs::create_directories(shelf);
    engine.OnNextDisk = [&](std::int32_t, TReaction &reaction) {
        for (const auto &entry : fs::directory_iterator(archives))
            fs::rename(entry.path(), shelf / entry.path().filename());
        reaction = AW_IGNORE;
    };
    const int code = UnderFileSizeLimit(5 * 4096, [&] { return engine.Backup(); });
    ASSERT_EQ(code, 0) << Log();
    ASSERT_TRUE(fs::exists(shelf / "Backup.002"));
    fs::rename(shelf / "Backup.001", archives / "Backup.001");

    std::vector<std::int32_t> asked;
    engine.OnNextDisk = [&](std::int32_t disk, TReaction &reaction) {
        asked.push_back(disk);
        reaction = asked.size() < 3 ? AW_IGNORE : AW_ABORT;
    };
    engine.Comment.clear();
    EXPECT_EQ(engine.ReadArchiveInfo(), 0);
    EXPECT_EQ(engine.Comment, "Volumes");
    ASSERT_EQ(engine.FileEntries().size(), 1u);

    EXPECT_EQ(RestoreAll(), 12);
    // Volume 1 is still in the drive: asked again until the user gives up.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{2, 2, 2}));
    EXPECT_NE(Log().find("Abortion by the calling application / user"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(Restored(source / "big.bin")));
}

TEST_F(TsnEngine, EraseTargetDirRemovesOnlyThisArchivesVolumes)
{
    WriteBytes(source / "a.txt", "a");
    for (const char *name :
         {"Backup.001", "Backup.002", "Backup.017", "other.txt", "Backupx.001", "Backup.txt"})
        WriteBytes(archives / name, "old");
    engine.EraseTargetDir = true;
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_FALSE(fs::exists(archives / "Backup.002"));
    EXPECT_FALSE(fs::exists(archives / "Backup.017"));
    EXPECT_NE(ReadBytes(archives / "Backup.001"), "old");
    for (const char *name : {"other.txt", "Backupx.001", "Backup.txt"})
        EXPECT_EQ(ReadBytes(archives / name), "old") << name;
}

TEST_F(TsnEngine, PasswordsTheCipherCannotUseAreRefused)
{
    WriteBytes(source / "a.txt", "a");
    engine.EncryptData = true;
    const std::pair<std::string, int> cases[] = {
        {"", 1}, {"short", 14}, {std::string(66, 'k'), 14}, {std::string(65, 'k'), 0}};
    for (const auto &[key, code] : cases) {
        SCOPED_TRACE(key);
        engine.EncryptKey = key;
        EXPECT_EQ(engine.Backup(), code);
        EXPECT_EQ(engine.Verify(), code == 0 ? 0 : code);
    }
}

TEST_F(TsnEngine, IncrementalTakesAgainAFileThatFailedBefore)
{
    WriteBytes(source / "kept.txt", "kept");
    WriteBytes(source / "locked.txt", "locked");
    engine.HandleOpenError = AW_IGNORE;
    {
        // Another program holds the file locked during the first backup.
        const LockedFile holder(source / "locked.txt");
        ASSERT_EQ(engine.Backup(), 0);
    }
    EXPECT_NE(
        Log().find("ERROR #1: File " + (source / "locked.txt").string() + " not backed up due to open error"),
        std::string::npos)
        << Log();

    engine.BackupMode = BM_Incremental;
    ASSERT_EQ(engine.Backup(), 0) << Log();
    ASSERT_EQ(engine.FileEntries().size(), 1u);
    EXPECT_EQ(engine.FileEntries()[0].Path, (source / "locked.txt").string());
    EXPECT_NE(Log().find("Found 2 files for backup. 1 files were unchanged"), std::string::npos) << Log();

    // Now both are saved: nothing changed, nothing to take.
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_TRUE(engine.FileEntries().empty());
    WriteBytes(source / "kept.txt", "changed");
    ASSERT_EQ(engine.Backup(), 0);
    ASSERT_EQ(engine.FileEntries().size(), 1u);
    EXPECT_EQ(engine.FileEntries()[0].Path, (source / "kept.txt").string());
}

// The archive state that cannot be written is not a clean run: the backup
// and the restore that write it end with a warning, counted and logged.
// A file another program holds locked is open elsewhere: it goes into the
// archive only when open files are taken, small (read whole before the
// table is written) or large (read for the table and again for its data).
TEST_F(TsnEngine, ALockedFileIsTakenOnlyWhenOpenFilesAreTaken)
{
    const fs::path small = source / "small.txt";
    const fs::path large = source / "large.txt";
    WriteBytes(small, "pequeno");
    WriteBytes(large, TextBytes(200000));
    engine.HandleOpenError = AW_IGNORE;
    const LockedFile smallHolder(small);
    const LockedFile largeHolder(large);
    for (const unsigned threads : {1u, 4u})
        for (const bool openFiles : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + (openFiles ? " threads, open files taken" : " threads"));
            engine.Threads = threads;
            engine.BackupOpenFiles = openFiles;
            engine.IncludeNames = {source.string() + "/*.* /S"};
            ASSERT_EQ(engine.Backup(), 0) << Log();
            std::vector<std::string> failed;
            for (const auto &failure : engine.FailedFiles())
                failed.push_back(failure.Path);
            if (!openFiles) {
                EXPECT_EQ(failed, (std::vector<std::string>{large.string(), small.string()}));
                continue;
            }
            EXPECT_TRUE(failed.empty()) << Log();
            fs::remove_all(root / "restored");
            ASSERT_EQ(RestoreAll(), 0) << Log();
            EXPECT_EQ(ReadBytes(Restored(small)), "pequeno");
            EXPECT_EQ(ReadBytes(Restored(large)), TextBytes(200000));
        }
}

TEST_F(TsnEngine, AnArchiveStateThatCannotBeSavedIsAWarning)
{
    WriteBytes(source / "ata.txt", "ata");
    // Saved once, the file is archived with its archive bit cleared: the
    // restore gives it back and writes the state.
    ASSERT_EQ(engine.Backup(), 0) << Log();
    ASSERT_EQ(engine.Backup(), 0) << Log();
    ASSERT_EQ(engine.FileEntries().at(0).Attributes & faArchive, 0u);

    WriteBytes(root / "in-the-way", "a file where the state's folder should be");
    const std::string good = engine.ArchiveStateFile;
    engine.ArchiveStateFile = (root / "in-the-way" / "archive-state").string();
    const char *logged = "WARNING :The archive state could not be written to ";
    engine.RestoreAttributes = true;
    ASSERT_EQ(RestoreAll(), 0) << Log();
    EXPECT_EQ(engine.Warnings(), std::vector<TRunWarning>{TRunWarning::ArchiveStateNotSaved});
    EXPECT_NE(Log().find(logged), std::string::npos) << Log();

    engine.IncludeNames = {source.string() + "/*.* /S"};
    engine.RedirectRestore = false;
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_EQ(engine.Warnings(), std::vector<TRunWarning>{TRunWarning::ArchiveStateNotSaved});
    EXPECT_NE(Log().find(logged), std::string::npos) << Log();
    EXPECT_NE(Log().find("Warnings during backup: 1"), std::string::npos) << Log();

    // A run that saves its state starts without the warnings of the last one.
    engine.ArchiveStateFile = good;
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_TRUE(engine.Warnings().empty());
}

TEST_F(TsnEngine, AFileChangedDuringTheBackupIsDueAgain)
{
    const fs::path busy = source / "busy.txt";
    const fs::path later = source / "later.txt";
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        engine.Threads = threads;
        engine.BackupMode = BM_Full;
        engine.IncludeNames = {source.string() + "/*.* /S"};
        WriteBytes(busy, "first");
        WriteBytes(later, "as read before the table");
        WriteBytes(source / "quiet.txt", "quiet");
        // Someone saves two files while the run goes on: one whose data is
        // in the archive, and one read for the table but not yet archived.
        // The archive holds what was read, whole, and both are due again.
        engine.OnStatistic = [&](TBackupStatistic &stat, bool &) {
            if (stat.CurrentFile == busy.string()) {
                WriteBytes(busy, "saved again while the backup ran");
                WriteBytes(later, "saved later");
            }
        };
        ASSERT_EQ(engine.Backup(), 0) << Log();
        EXPECT_TRUE(engine.FailedFiles().empty()) << Log();
        engine.OnStatistic = nullptr;
        ASSERT_EQ(RestoreAll(), 0) << Log();
        EXPECT_EQ(ReadBytes(Restored(later)), "as read before the table");
        EXPECT_EQ(ReadBytes(Restored(busy)), "first");

        engine.IncludeNames = {source.string() + "/*.* /S"};
        engine.BackupMode = BM_Incremental;
        ASSERT_EQ(engine.Backup(), 0) << Log();
        std::vector<std::string> due;
        for (const auto &entry : engine.FileEntries())
            due.push_back(entry.Path);
        EXPECT_EQ(due, (std::vector<std::string>{busy.string(), later.string()}));
    }
}

TEST_F(TsnEngine, AnArchiveInsideTheSavedFolderIsTakenAsItWasWhenOpened)
{
    WriteBytes(source / "a.txt", NoiseBytes(100000));
    // The volumes lie in a folder that the include mask covers.
    engine.BackupDestination = (source / "archives").string();
    ASSERT_EQ(engine.Backup(), 0) << Log();
    const auto firstVolume = fs::file_size(source / "archives" / "Backup.001");

    // Now the previous volume is listed, and the new one is written under its
    // name while it is read. A cap on file sizes stops a runaway run before
    // it fills the disk.
    const int code = UnderFileSizeLimit(16 << 20, [&] { return engine.Backup(); });
    ASSERT_EQ(code, 0) << Log();
    ASSERT_EQ(engine.FileEntries().size(), 2u);
    EXPECT_LT(fs::file_size(source / "archives" / "Backup.001"), 2 * firstVolume + 8192);
}

TEST_F(TsnEngine, ArchivesAndRestoredFilesAreNoMoreReadableThanTheUserAllows)
{
    WriteBytes(source / "private.txt", "private");
    WriteBytes(source / "new.txt", "new");
    engine.SpanDisks = false;
    engine.ArchiveBaseName = "Backup.tsn";
    auto permissions = [](const fs::path &path) {
        struct stat info
        {
        };
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    const mode_t saved = umask(077);
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_EQ(permissions(archives / "Backup.tsn"), 0600u);

    // A private file written over stays private; a new one is private to the
    // user whatever the umask (the archive carries no permissions).
    WriteBytes(Restored(source / "private.txt"), "old");
    fs::permissions(Restored(source / "private.txt"), fs::perms::owner_read | fs::perms::owner_write);
    umask(027);
    const int code = RestoreAll();
    umask(saved);
    ASSERT_EQ(code, 0) << Log();
    EXPECT_EQ(ReadBytes(Restored(source / "private.txt")), "private");
    EXPECT_EQ(permissions(Restored(source / "private.txt")), 0600u);
    EXPECT_EQ(permissions(Restored(source / "new.txt")), 0600u);
    EXPECT_EQ(permissions(Restored(source).parent_path()), 0700u);
}

// From now on this process's calls of the system call number fail with
// EPERM, as on a file system that refuses them (a FAT pendrive refuses
// permissions). Cannot be undone: for a child process.
void RefuseSystemCall(long number)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{};
    program.len = std::size(filter);
    program.filter = filter;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
        _exit(100);
}

// A destination that refuses permissions or dates takes the restored bytes
// all the same: each file that did not take its attributes, date or the
// permissions of the file it replaced is named in the log, and the run
// ends with a warning rather than a clean success.
TEST_F(TsnEngine, AttributesTheDestinationRefusesAreAWarningForTheFile)
{
    WriteBytes(source / "ata.txt", "ata");
    WriteBytes(source / "lista.txt", "lista");
    fs::permissions(source / "ata.txt", fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_EQ(engine.Backup(), 0) << Log();
    engine.RestoreAttributes = true;
    const struct
    {
        const char *what;
        long call;
    } cases[] = {
        // ata.txt was archived read-only; lista.txt is written over a file
        // whose permissions it takes.
        {"permissions refused", SYS_fchmod},
        {"dates refused", SYS_utimensat},
    };
    for (const auto &c : cases)
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(threads);
            fs::remove_all(root / "restored");
            WriteBytes(Restored(source / "lista.txt"), "old list");
            engine.Threads = threads;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                RefuseSystemCall(c.call);
                const int code = RestoreAll();
                const bool warned =
                    engine.Warnings() == std::vector<TRunWarning>{TRunWarning::AttributesNotSet};
                _exit(code == 0 && engine.FailedFiles().empty() && warned ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "not code 0, no failed file and the one warning: " << status << "\n"
                << Log();
            EXPECT_EQ(ReadBytes(Restored(source / "ata.txt")), "ata");
            EXPECT_EQ(ReadBytes(Restored(source / "lista.txt")), "lista");
            for (const char *name : {"ata.txt", "lista.txt"})
                EXPECT_NE(Log().find("The attributes, date or permissions of " + (source / name).string()
                                     + " could not be set (error #" + std::to_string(EPERM) + ")"),
                          std::string::npos)
                    << Log();
            EXPECT_NE(Log().find("WARNING :2 restored file(s) did not take"), std::string::npos) << Log();
        }
}

TEST_F(TsnEngine, RestoredFilesTakeBackTheirArchiveState)
{
    WriteBytes(source / "a.txt", "a");
    ASSERT_EQ(engine.Backup(), 0); // clears the state: a.txt is saved
    ASSERT_EQ(engine.Backup(), 0); // so this archive holds it without the archive bit
    EXPECT_EQ(engine.FileEntries()[0].Attributes & 0x20u, 0u);
    fs::remove(source / "a.txt");
    engine.IncludeNames = {"*"};
    engine.RestoreAttributes = true;
    ASSERT_EQ(engine.Restore(), 0) << Log();
    EXPECT_EQ(ReadBytes(source / "a.txt"), "a");
    engine.IncludeNames = {source.string() + "/*.*"};
    engine.BackupMode = BM_Incremental;
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_TRUE(engine.FileEntries().empty()) << "restored as saved: nothing to back up";
}

TEST_F(TsnEngine, ArchiveStateIsKeptWhenTheArchiveIsNotFinished)
{
    WriteBytes(source / "a.txt", "a");
    engine.OnStatistic = [](TBackupStatistic &, bool &cancel) { cancel = true; };
    EXPECT_EQ(engine.Backup(), 12);
    EXPECT_FALSE(fs::exists(archives / "Backup.001")) << "an unfinished archive is removed";
    engine.OnStatistic = nullptr;
    engine.BackupMode = BM_Incremental;
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(engine.FileEntries().size(), 1u);
}

TEST_F(TsnEngine, VerifyFindsMissingAndChangedFilesAndWritesNothing)
{
    WriteBytes(source / "same.txt", "same");
    WriteBytes(source / "changed.txt", "before");
    WriteBytes(source / "gone.txt", "gone");
    WriteBytes(source / "now-a-pipe.txt", "pipe");
    WriteBytes(source / "grown.txt", "grown");
    // Large enough to be compared in many pieces: the difference sits in the
    // last byte, the same bytes again in the piece before it.
    std::string large = NoiseBytes(300000, 7);
    WriteBytes(source / "large-same.bin", large);
    WriteBytes(source / "large-changed.bin", large);
    ASSERT_EQ(engine.Backup(), 0);
    WriteBytes(source / "changed.txt", "after!");
    fs::remove(source / "gone.txt");
    // A FIFO under an archived name must not stall the comparison.
    fs::remove(source / "now-a-pipe.txt");
    ASSERT_EQ(mkfifo((source / "now-a-pipe.txt").c_str(), 0600), 0);
    WriteBytes(source / "grown.txt", "grown and more");
    large.back() = char(large.back() ^ 1);
    WriteBytes(source / "large-changed.bin", large);
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    setenv("TMP", tmp.c_str(), 1);
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        engine.Threads = threads;
        EXPECT_EQ(engine.Verify(), 98);
        const std::string log = Log();
        EXPECT_NE(log.find("same.txt verified ok"), std::string::npos) << log;
        EXPECT_NE(log.find("large-same.bin verified ok"), std::string::npos) << log;
        EXPECT_NE(log.find("changed.txt differs from file on backup"), std::string::npos);
        EXPECT_NE(log.find("large-changed.bin differs from file on backup"), std::string::npos);
        EXPECT_NE(log.find("grown.txt differs from file on backup"), std::string::npos);
        EXPECT_NE(log.find("gone.txt file missing or locked during verification"), std::string::npos);
        EXPECT_NE(log.find("now-a-pipe.txt file missing or locked during verification"), std::string::npos);
        EXPECT_EQ(log.rfind("Verify ended at", 0), 0u) << "summary comes first";
        EXPECT_NE(log.find("5 file(s) did *not* verify"), std::string::npos) << log;
        EXPECT_EQ(engine.Statistic().FilesFailed, 5);
        EXPECT_TRUE(fs::is_empty(tmp)) << "verify writes no copy";
    }
    unsetenv("TMP");
}

} // namespace
