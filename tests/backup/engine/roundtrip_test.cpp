// Backup then restore and verify, over the compression, encryption and
// volume settings: every file must come back byte for byte, with its date
// and its read-only state.
#include "EngineFixture.h"

#include <sys/stat.h>
#include <sys/time.h>

namespace {

// One run's settings; the instantiation at the end turns `name` into the test's suffix.
struct RoundTripCase
{
    const char *name;
    TCompressData compression;
    bool encrypted;
    bool smallVolumes;
};

// `files` pairs each source path with the bytes it was written with, so one list drives both the
// writing and the comparison after restore.
class TsnRoundTrip : public TsnEngine, public ::testing::WithParamInterface<RoundTripCase>
{
protected:
    void MakeSourceTree()
    {
        // The sizes sit at zero, exactly 4096 and one byte past 4096, the unit the single volume's
        // length is checked against below. The two larger files go through a subfolder and a
        // hidden folder, which `BackupHiddenSysFiles` must include.
        files = {
            {source / "empty.txt", ""},
            {source / "one-block.txt", TextBytes(4096)},
            {source / "block-and-one.bin", NoiseBytes(4097)},
            {source / "letters" / "carta.txt", TextBytes(70000, 3)},
            {source / "letters" / ".hidden-folder" / "notes", TextBytes(5000, 4)},
            {source / "fotos" / "noise.jpg", NoiseBytes(50000, 5)},
        };
        for (const auto &[path, bytes] : files)
            WriteBytes(path, bytes);
        // Removing every write bit makes the file read-only; the `S_IWUSR` check after restore
        // expects that state back.
        fs::permissions(source / "one-block.txt",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // `utimes` takes access then modification time. The odd modification second, 946684801, is
        // rounded down to 946684800 by the archive's 2-second resolution, and the last check
        // expects exactly that.
        const timeval old[2] = {{946684800, 0}, {946684801, 0}}; // 2000-01-01 00:00:01
        utimes((source / "letters" / "carta.txt").c_str(), old);
    }

    std::vector<std::pair<fs::path, std::string>> files;
};

TEST_P(TsnRoundTrip, RestoresEveryFileExactly)
{
    const RoundTripCase &c = GetParam();
    MakeSourceTree();
    engine.CompressData = c.compression;
    engine.EncryptData = c.encrypted;
    engine.EncryptKey = "segredo-da-igreja";
    engine.BackupHiddenSysFiles = true;

    int disksAsked = 0;
    const fs::path shelf = root / "shelf";
    if (c.smallVolumes) {
        // Changing the disk: the full volume leaves the drive.
        engine.OnNextDisk = [&](std::int32_t disk, TReaction &reaction) {
            ++disksAsked;
            fs::create_directories(shelf);
            for (const auto &entry : fs::directory_iterator(archives))
                fs::rename(entry.path(), shelf / entry.path().filename());
            (void)disk;
            reaction = AW_IGNORE;
        };
    }
    {
        // The size limit lives only in this block, so it covers the backup but not the verify and
        // restore that follow.
        std::unique_ptr<FileSizeLimit> limit;
        if (c.smallVolumes)
            limit = std::make_unique<FileSizeLimit>(3 * 4096 + 1000);
        ASSERT_EQ(engine.Backup(), 0) << Log();
    }
    EXPECT_EQ(engine.Statistic().FilesDone, 6);
    if (c.smallVolumes) {
        EXPECT_GT(disksAsked, 3);
        // All volumes back in one folder: the reader goes through them unasked.
        for (const auto &entry : fs::directory_iterator(shelf))
            fs::rename(entry.path(), archives / entry.path().filename());
        // All volumes are back in `archives` by now, so any further disk request means one is
        // missing; aborting stops the reader from waiting.
        engine.OnNextDisk = [](std::int32_t, TReaction &reaction) { reaction = AW_ABORT; };
    } else {
        EXPECT_TRUE(fs::exists(archives / "Backup.001"));
        EXPECT_EQ(fs::file_size(archives / "Backup.001") % 4096, 0u);
    }

    // Verify runs before the restore, so it checks the archive on its own.
    EXPECT_EQ(engine.Verify(), 0) << Log();
    engine.RestoreAttributes = true;
    ASSERT_EQ(RestoreAll(), 0) << Log();
    for (const auto &[path, bytes] : files) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(fs::exists(Restored(path)));
        EXPECT_EQ(ReadBytes(Restored(path)), bytes);
        // Dates are kept at the 2-second resolution of the archive.
        EXPECT_GE(fs::last_write_time(Restored(path)), fs::last_write_time(path) - std::chrono::seconds(2));
        EXPECT_LE(fs::last_write_time(Restored(path)), fs::last_write_time(path));
    }
    struct stat info
    {
    };
    ASSERT_EQ(stat(Restored(source / "one-block.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IWUSR, 0u) << "read-only state restored";
    ASSERT_EQ(stat(Restored(source / "letters" / "carta.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 946684800) << "date at the 2-second resolution";
}

// Every compression mode is crossed with encryption on or off and single or small volumes, giving
// twelve cases.
INSTANTIATE_TEST_SUITE_P(
    TsnSettings, TsnRoundTrip,
    ::testing::Values(RoundTripCase{"Store", CDM_NoCompression, false, false},
                      RoundTripCase{"Quick", CDM_QuickCompression, false, false},
                      RoundTripCase{"Max", CDM_MaxCompression, false, false},
                      RoundTripCase{"StoreEncrypted", CDM_NoCompression, true, false},
                      RoundTripCase{"QuickEncrypted", CDM_QuickCompression, true, false},
                      RoundTripCase{"MaxEncrypted", CDM_MaxCompression, true, false},
                      RoundTripCase{"StoreVolumes", CDM_NoCompression, false, true},
                      RoundTripCase{"QuickVolumes", CDM_QuickCompression, false, true},
                      RoundTripCase{"MaxVolumes", CDM_MaxCompression, false, true},
                      RoundTripCase{"StoreEncryptedVolumes", CDM_NoCompression, true, true},
                      RoundTripCase{"QuickEncryptedVolumes", CDM_QuickCompression, true, true},
                      RoundTripCase{"MaxEncryptedVolumes", CDM_MaxCompression, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
