// Many threads write the archive that one thread writes, byte for byte, with
// the same events and log; and a run that fails on the way (a file that
// cannot be opened or changed, a full disk, a refused disk, a cancel) ends
// as the one-thread run ends, leaving no part of an archive behind.
#include "EngineFixture.h"

#include <map>
#include <memory>
#include <sstream>
#include <sys/time.h>

namespace {

// Odd, so that neither the ring of batches nor the file pieces of the
// checksum pass line up with the threads.
constexpr unsigned ManyThreads = 5;

struct TRunOutcome
{
    int code = 0;
    std::map<std::string, std::string> archiveFiles; // name -> bytes, volumes on the shelf included
    std::vector<std::string> logLines; // without the lines that carry times
    std::vector<std::string> events;
    std::vector<std::string> failed;
};

class TsnThreads : public TsnEngine
{
protected:
    // Files at the edges of blocks and of a 64 KiB read, one large file
    // mixing text and noise over several checksum pieces, and many small
    // files, so a batch ring holds many file ends at once.
    void MakeCorpus()
    {
        static const std::string mixed =
            TextBytes(4 << 20, 11) + NoiseBytes(4 << 20, 12) + TextBytes(1 << 20, 13);
        const std::vector<std::pair<fs::path, std::string>> files = {
            {source / "empty.txt", ""},
            {source / "one.txt", "x"},
            {source / "block.txt", TextBytes(4096)},
            {source / "block-and-one.bin", NoiseBytes(4097)},
            {source / "read.txt", TextBytes(65536, 2)},
            {source / "read-and-one.txt", TextBytes(65537, 3)},
            {source / "large" / "mixed.dat", mixed},
        };
        for (const auto &[path, bytes] : files)
            WriteBytes(path, bytes);
        for (unsigned i = 0; i < 120; ++i)
            WriteBytes(source / ("small" + std::to_string(i % 4)) / ("f" + std::to_string(i) + ".txt"),
                       TextBytes(i * 97 % 9000, i));
        // The table holds the dates: the same for every run.
        const timeval fixed[2] = {{1600000000, 0}, {1600000000, 0}};
        for (const auto &entry : fs::recursive_directory_iterator(source))
            utimes(entry.path().c_str(), fixed);
    }

    TRunOutcome BackupWith(unsigned threads, const std::function<void()> &arrange, rlim_t fileLimit = 0)
    {
        fs::remove_all(archives);
        fs::remove_all(shelf);
        fs::create_directories(shelf);
        fs::remove_all(source);
        // A new archive state too: every file is due, as in the first run.
        fs::remove_all(root / "state");
        MakeCorpus();
        holder.reset();

        TRunOutcome run;
        engine.Threads = threads;
        engine.OnNextBlock = [&](const std::string &name, std::int64_t done, std::int64_t total) {
            run.events.push_back("block " + name + " " + std::to_string(done) + "/" + std::to_string(total));
        };
        engine.OnStatistic = [&](TBackupStatistic &stat, bool &) {
            run.events.push_back("file " + stat.CurrentFile + " " + std::to_string(stat.FilesDone) + " "
                                 + std::to_string(stat.BytesRead) + " " + std::to_string(stat.Percent));
        };
        // Changing the disk: the full volume leaves the drive.
        engine.OnNextDisk = [&](std::int32_t disk, TReaction &reaction) {
            run.events.push_back("disk " + std::to_string(disk));
            for (const auto &entry : fs::directory_iterator(archives))
                fs::rename(entry.path(), shelf / entry.path().filename());
            reaction = AW_IGNORE;
        };
        engine.OnCantOpenFile = nullptr;
        engine.OnEndFileScan = nullptr;
        arrange();
        run.code =
            fileLimit > 0 ? UnderFileSizeLimit(fileLimit, [&] { return engine.Backup(); }) : engine.Backup();
        holder.reset();

        for (const fs::path &folder : {archives, shelf})
            if (fs::exists(folder))
                for (const auto &entry : fs::directory_iterator(folder))
                    run.archiveFiles[entry.path().filename().string()] = ReadBytes(entry.path());
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);)
            if (!line.starts_with("Start backup") && !line.starts_with("Backup ended at")
                && !line.starts_with("Backed up at"))
                run.logLines.push_back(line);
        for (const auto &failure : engine.FailedFiles())
            run.failed.push_back(failure.Path + " " + std::to_string(int(failure.Reason)));
        return run;
    }

    static void ExpectSameRun(const TRunOutcome &one, const TRunOutcome &many)
    {
        EXPECT_EQ(many.code, one.code);
        EXPECT_EQ(many.logLines, one.logLines);
        EXPECT_EQ(many.failed, one.failed);
        EXPECT_EQ(many.events, one.events);
        ASSERT_EQ(many.archiveFiles.size(), one.archiveFiles.size());
        for (const auto &volume : one.archiveFiles) {
            const std::string &name = volume.first;
            const std::string &bytes = volume.second;
            SCOPED_TRACE(name);
            EXPECT_TRUE(many.archiveFiles.contains(name));
            EXPECT_TRUE(many.archiveFiles.contains(name) && many.archiveFiles.at(name) == bytes)
                << "the volume's bytes differ" << [&] {
                       const std::string &other = many.archiveFiles.at(name);
                       std::size_t at = 0;
                       while (at < bytes.size() && at < other.size() && bytes[at] == other[at])
                           ++at;
                       return " at " + std::to_string(at) + " of " + std::to_string(bytes.size()) + "/"
                           + std::to_string(other.size());
                   }();
        }
    }

    void SetUp() override
    {
        TsnEngine::SetUp();
        shelf = root / "shelf";
    }

    fs::path shelf; // where full volumes go when the disk is changed
    std::unique_ptr<LockedFile> holder;
};

TEST_F(TsnThreads, EverySettingGivesTheSameArchiveWithAnyNumberOfThreads)
{
    struct Case
    {
        const char *name;
        TCompressData compression;
        bool encrypted;
        bool crcs;
        bool volumes;
    };
    const Case cases[] = {
        {"store", CDM_NoCompression, false, true, false},
        {"store, no CRCs", CDM_NoCompression, false, false, false},
        {"quick", CDM_QuickCompression, false, true, false},
        {"quick + key", CDM_QuickCompression, true, true, false},
        {"max", CDM_MaxCompression, false, true, false},
        {"max + key, no CRCs", CDM_MaxCompression, true, false, false},
        {"store + key, volumes", CDM_NoCompression, true, true, true},
        {"quick, volumes, no CRCs", CDM_QuickCompression, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto arrange = [&] {
            engine.CompressData = c.compression;
            engine.EncryptData = c.encrypted;
            engine.EncryptKey = "chave-da-tesouraria";
            engine.NoFileCRCs = !c.crcs;
            engine.BackupHiddenSysFiles = true;
        };
        const rlim_t volumeSize = c.volumes ? 1 << 20 : 0;
        const TRunOutcome one = BackupWith(1, arrange, volumeSize);
        ASSERT_EQ(one.code, 0) << Log();
        ASSERT_EQ(one.failed.size(), 0u);
        EXPECT_EQ(one.archiveFiles.size() > 2, c.volumes);
        ExpectSameRun(one, BackupWith(ManyThreads, arrange, volumeSize));
    }
    // Threads 0 takes one per core: the same bytes again.
    const auto arrange = [&] { engine.CompressData = CDM_QuickCompression; };
    ExpectSameRun(BackupWith(1, arrange), BackupWith(0, arrange));
}

TEST_F(TsnThreads, AFailingRunEndsAsTheOneThreadRunEnds)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        int code;
        rlim_t fileLimit;
    };
    const fs::path middle = source / "small2" / "f50.txt";
    const fs::path large = source / "large" / "mixed.dat";
    const auto lock = [&](TReaction answer) {
        return [&, answer] {
            holder = std::make_unique<LockedFile>(middle);
            engine.OnCantOpenFile = [answer](const std::string &, TReaction &reaction) { reaction = answer; };
        };
    };
    const Case cases[] = {
        {"locked file given up", lock(AW_IGNORE), 0, 0},
        {"locked file ends the run", lock(AW_ABORT), 4, 0},
        {"file removed after the scan",
         [&] { engine.OnEndFileScan = [&](const std::string &, TReaction &) { fs::remove(middle); }; }, 0, 0},
        {"file cut short after the scan",
         [&] {
             engine.OnEndFileScan = [&](const std::string &, TReaction &) {
                 fs::resize_file(large, 5 << 20);
             };
         },
         0, 0},
        {"cancel after a file",
         [&] {
             engine.OnStatistic = [&, files = 0](TBackupStatistic &, bool &cancel) mutable {
                 cancel = ++files == 60;
             };
         },
         12, 0},
        {"full disk", [&] { engine.SpanDisks = false; }, 2, 1 << 20},
        {"next disk refused",
         [&] { engine.OnNextDisk = [](std::int32_t, TReaction &reaction) { reaction = AW_ABORT; }; }, 12,
         1 << 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine.SpanDisks = true;
        engine.CompressData = CDM_QuickCompression;
        const TRunOutcome one = BackupWith(1, c.arrange, c.fileLimit);
        EXPECT_EQ(one.code, c.code) << Log();
        const TRunOutcome many = BackupWith(ManyThreads, c.arrange, c.fileLimit);
        ExpectSameRun(one, many);
        for (const auto &[name, bytes] : many.archiveFiles) {
            EXPECT_EQ(name.find(".partial-"), std::string::npos) << name;
            if (c.code != 0) {
                EXPECT_FALSE(name.starts_with("Backup")) << "a failed run leaves no volume: " << name;
            }
        }
        if (c.code == 0) {
            EXPECT_EQ(many.failed.size(), 1u);
        }
    }
}

// Restore and verify read the archive ahead and decode it on the workers:
// the same files, log, events and failures as one thread, whatever the
// archive holds. A failure met while reading ahead (a damaged block header,
// the archive's end) surfaces at the file where it was met.
class TsnThreadsReading : public TsnThreads
{
protected:
    void SetUp() override
    {
        TsnThreads::SetUp();
        setenv("TMP", (root / "tmp").c_str(), 1);
        fs::create_directories(root / "tmp");
        engine.SpanDisks = false;
        engine.ArchiveBaseName = "Backup.tsn";
        engine.EncryptData = true;
        engine.EncryptKey = "chave-da-tesouraria";
        engine.CompressData = CDM_QuickCompression;
        engine.OnNextDisk = nullptr;
        MakeCorpus();
        ASSERT_EQ(engine.Backup(), 0) << Log();
        archive = archives / "Backup.tsn";
        intact = ReadBytes(archive);
    }

    void TearDown() override
    {
        unsetenv("TMP");
        TsnThreads::TearDown();
    }

    // Where the n-th block header of the archive starts, or the first
    // compressed one from there.
    std::size_t BlockOffset(std::size_t n, bool compressed = false) const
    {
        std::size_t at = ArchiveHeaderSize + FileCountSize + ArchiveEntrySize * engine.FileEntries().size();
        for (std::size_t seen = 0;; ++seen) {
            const TBlockHeader header =
                TBlockHeader::Unpack(reinterpret_cast<const std::uint8_t *>(&intact[at]));
            if (seen >= n && (header.Compressed || !compressed))
                return at;
            at += BlockHeaderSize + std::size_t(header.DataLength(true));
        }
    }

    // overOld: the restore writes over files that are there, which it
    // replaces only with what it checked.
    TRunOutcome ReadWith(unsigned threads, bool restore, rlim_t fileLimit, bool overOld = false)
    {
        TRunOutcome run;
        fs::remove_all(root / "restored");
        if (overOld)
            for (const auto &entry : fs::recursive_directory_iterator(source))
                if (entry.is_regular_file())
                    WriteBytes(Restored(entry.path()), "old " + entry.path().filename().string());
        engine.Threads = threads;
        engine.OnStatistic = [&](TBackupStatistic &stat, bool &) {
            run.events.push_back("file " + stat.CurrentFile + " " + std::to_string(stat.FilesDone) + " "
                                 + std::to_string(stat.BytesWritten) + " " + std::to_string(stat.Percent));
        };
        const auto read = [&] { return restore ? RestoreAll() : engine.Verify(); };
        run.code = fileLimit > 0 ? UnderFileSizeLimit(fileLimit, read) : read();
        if (fs::exists(root / "restored"))
            for (const auto &entry : fs::recursive_directory_iterator(root / "restored"))
                if (entry.is_regular_file())
                    run.archiveFiles[entry.path().string()] = ReadBytes(entry.path());
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);)
            if (!line.starts_with("Start ") && !line.starts_with("Restore ended at")
                && !line.starts_with("Verify ended at"))
                run.logLines.push_back(line);
        for (const auto &failure : engine.FailedFiles())
            run.failed.push_back(failure.Path + " " + std::to_string(int(failure.Reason)));
        EXPECT_TRUE(fs::is_empty(root / "tmp")) << "verify leaves no copy behind";
        return run;
    }

    fs::path archive;
    std::string intact;
};

TEST_F(TsnThreadsReading, RestoreAndVerifyEndAsTheOneThreadRunsEnd)
{
    struct Case
    {
        const char *name;
        std::function<void(std::string &)> damage;
        const char *key;
        int restoreCode;
        rlim_t fileLimit; // for the restored files
        bool overOld = false; // the restored files are there already
    };
    const std::size_t middle = BlockOffset(1500);
    const std::size_t packed = BlockOffset(1500, true);
    const Case cases[] = {
        {"intact", [](std::string &) {}, "chave-da-tesouraria", 0, 0},
        {"intact, over the files", [](std::string &) {}, "chave-da-tesouraria", 0, 0, true},
        {"block header", [&](std::string &bytes) { bytes[middle + 5] = 0x7F; }, "chave-da-tesouraria", 9, 0},
        {"block data", [&](std::string &bytes) { bytes[packed + BlockHeaderSize + 9] ^= 0x5A; },
         "chave-da-tesouraria", 3, 0},
        {"block data, over the files",
         [&](std::string &bytes) { bytes[packed + BlockHeaderSize + 9] ^= 0x5A; }, "chave-da-tesouraria", 3,
         0, true},
        {"stored checksum",
         [&](std::string &bytes) {
             bytes[ArchiveHeaderSize + FileCountSize + 40 * ArchiveEntrySize + 133] ^= 1;
         },
         "chave-da-tesouraria", 0, 0},
        {"cut short", [&](std::string &bytes) { bytes.resize(middle / 4096 * 4096); }, "chave-da-tesouraria",
         9, 0},
        {"wrong password", [](std::string &) {}, "senha-errada-da-igreja", 3, 0},
        {"full disk", [](std::string &) {}, "chave-da-tesouraria", 0, 1 << 20},
        {"full disk, over the files", [](std::string &) {}, "chave-da-tesouraria", 0, 1 << 20, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = intact;
        c.damage(bytes);
        WriteBytes(archive, bytes);
        engine.EncryptKey = c.key;
        for (const bool restore : {true, false}) {
            SCOPED_TRACE(restore ? "restore" : "verify");
            const TRunOutcome one = ReadWith(1, restore, c.fileLimit, c.overOld);
            if (restore) {
                EXPECT_EQ(one.code, c.restoreCode) << Log();
            }
            ExpectSameRun(one, ReadWith(ManyThreads, restore, c.fileLimit, c.overOld));
        }
    }
}

// Files of the same name from many folders restored into one (FlatRestore)
// are written one after the other in the archive's order, however many
// threads write: the last one's bytes stay.
TEST_F(TsnThreadsReading, FilesOfOneTargetAreWrittenInTheArchivesOrder)
{
    fs::remove_all(source);
    for (unsigned i = 0; i < 40; ++i)
        WriteBytes(source / ("pasta" + std::to_string(i)) / "ata.txt", TextBytes(3000 + i * 50, i));
    engine.EncryptData = false;
    ASSERT_EQ(engine.Backup(), 0) << Log();
    const fs::path last = engine.FileEntries().back().Path;
    engine.FlatRestore = true;
    for (const unsigned threads : {1u, ManyThreads}) {
        SCOPED_TRACE(threads);
        fs::remove_all(root / "restored");
        engine.Threads = threads;
        EXPECT_EQ(RestoreAll(), 0) << Log();
        EXPECT_TRUE(ReadBytes(root / "restored" / "ata.txt") == ReadBytes(last)) << "the last one wins";
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "restored"), fs::directory_iterator()), 1);
    }
}

// A file whose name an earlier file of the same run took is written over it
// as over any file that was there, whether the run made the folder (where
// names are not looked up before the file is written) or found it: while
// nothing proved the password, the later one is kept beside.
TEST_F(TsnThreadsReading, ANameTakenInTheRunIsReplacedAsAnyOther)
{
    fs::remove_all(source);
    WriteBytes(source / "a" / "ata.txt", "primeira ata");
    WriteBytes(source / "b" / "ata.txt", "segunda ata");
    engine.CompressData = CDM_NoCompression;
    engine.NoFileCRCs = true;
    ASSERT_EQ(engine.Backup(), 0) << Log();
    engine.FlatRestore = true;
    for (const unsigned threads : {1u, ManyThreads})
        for (const bool folderThere : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + (folderThere ? " threads, folder there" : " threads"));
            engine.Threads = threads;
            fs::remove_all(root / "restored");
            if (folderThere)
                fs::create_directories(root / "restored");
            EXPECT_EQ(RestoreAll(), 0) << Log();
            EXPECT_EQ(ReadBytes(root / "restored" / "ata.txt"), "primeira ata");
            EXPECT_EQ(ReadBytes(root / "restored" / "ata.txt.restaurado"), "segunda ata");
            EXPECT_FALSE(TreeHoldsPartialFiles(root / "restored"));
        }
}

// A cancel ends the restore with its code; every file the run replaced is
// in the log, the others hold what they held, and no private file is left.
TEST_F(TsnThreadsReading, ACancelledRestoreSaysWhatItReplaced)
{
    for (const unsigned threads : {1u, ManyThreads}) {
        SCOPED_TRACE(threads);
        engine.Threads = threads;
        fs::remove_all(root / "restored");
        std::map<fs::path, std::string> before;
        for (const auto &entry : fs::recursive_directory_iterator(source))
            if (entry.is_regular_file()) {
                before[entry.path()] = "old " + entry.path().filename().string();
                WriteBytes(Restored(entry.path()), before[entry.path()]);
            }
        engine.OnStatistic = [](TBackupStatistic &stat, bool &cancel) { cancel = stat.FilesDone == 10; };
        EXPECT_EQ(RestoreAll(), 12) << Log();
        engine.OnStatistic = nullptr;
        const std::string log = Log();
        std::size_t replaced = 0;
        for (const auto &[path, old] : before) {
            const std::string now = ReadBytes(Restored(path));
            const bool logged = log.find(path.string() + " successfully restored") != std::string::npos;
            EXPECT_EQ(now != old, logged) << path;
            EXPECT_TRUE(now == old || now == ReadBytes(path)) << path;
            replaced += now != old ? 1 : 0;
        }
        EXPECT_GE(replaced, 10u);
        if (threads == 1) {
            EXPECT_EQ(replaced, 10u) << "one thread stops at the file it counted";
        }
        EXPECT_FALSE(TreeHoldsPartialFiles(root / "restored"));
    }
}

} // namespace
