// What must never happen to the user's files: a restore that fails for any
// reason (wrong or missing password, a file that could not be read at backup,
// a damaged or cut archive, a link planted in the destination) leaves the
// files already there untouched and does not end as a clean success; a
// backup that dies half-way leaves the previous archive of that name whole.
#include "EngineFixture.h"

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class TsnRestoreSafety : public TsnEngine
{
protected:
    void SetUp() override
    {
        TsnEngine::SetUp();
        WriteBytes(source / "ata.txt", TextBytes(9000, 2));
        WriteBytes(source / "sub" / "foto.bin", NoiseBytes(20000, 3));
        tmp = root / "tmp";
        fs::create_directories(tmp);
        setenv("TMP", tmp.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TMP");
        TsnEngine::TearDown();
    }

    // The user's current files where the restore will write.
    void PlaceOriginals()
    {
        fs::remove_all(root / "restored");
        WriteBytes(Restored(source / "ata.txt"), "original ata");
        WriteBytes(Restored(source / "sub" / "foto.bin"), "original foto");
    }

    void ExpectOriginalsUntouched()
    {
        EXPECT_TRUE(ReadBytes(Restored(source / "ata.txt")) == "original ata");
        EXPECT_TRUE(ReadBytes(Restored(source / "sub" / "foto.bin")) == "original foto");
    }

    fs::path tmp;
};

TEST_F(TsnRestoreSafety, EveryFailedRestoreKeepsTheOriginalsAndSaysSo)
{
    struct Case
    {
        const char *what;
        std::function<void()> prepare; // makes the archive and sets the engine for the restore
        bool archiveBad = true; // verify must fail too
    };
    const fs::path volume = archives / "Backup.001";
    auto backup = [&](TCompressData compression, const std::string &key) {
        engine.CompressData = compression;
        engine.EncryptData = !key.empty();
        engine.EncryptKey = key;
        engine.IncludeNames = {source.string() + "/*.* /S"};
        ASSERT_EQ(engine.Backup(), 0) << Log();
    };
    auto wrongPassword = [&](TCompressData compression) {
        return [&, compression] {
            backup(compression, "a-senha-certa");
            engine.EncryptKey = "a-senha-errada";
        };
    };
    auto flipByte = [&](std::size_t offset) {
        std::string bytes = ReadBytes(volume);
        bytes[offset] ^= 0x01;
        WriteBytes(volume, bytes);
    };
    // Someone replaced a folder on the way with a link to where it went,
    // with the originals in it.
    const fs::path elsewhere = root / "elsewhere";
    auto linkedFolder = [&](const fs::path &folder) {
        return [&, folder] {
            backup(CDM_NoCompression, "");
            fs::remove_all(elsewhere);
            fs::rename(folder, elsewhere);
            fs::create_directory_symlink(elsewhere, folder);
        };
    };
    auto namesElsewhere = [&] {
        std::size_t names = 0;
        if (fs::exists(elsewhere))
            for ([[maybe_unused]] const auto &entry : fs::recursive_directory_iterator(elsewhere))
                ++names;
        return names;
    };
    const std::size_t dataStart = ArchiveHeaderSize + 4 + 2 * ArchiveEntrySize;
    const Case cases[] = {
        {"wrong password, stored", wrongPassword(CDM_NoCompression)},
        {"wrong password, quick", wrongPassword(CDM_QuickCompression)},
        {"wrong password, max", wrongPassword(CDM_MaxCompression)},
        {"no password for an encrypted archive",
         [&] {
             backup(CDM_NoCompression, "a-senha-certa");
             engine.EncryptData = false;
             engine.EncryptKey.clear();
         }},
        {"files unreadable at backup",
         [&] {
             engine.HandleOpenError = AW_IGNORE;
             const LockedFile ata(source / "ata.txt"), foto(source / "sub" / "foto.bin");
             backup(CDM_NoCompression, "");
             EXPECT_EQ(engine.Statistic().FilesFailed, 2) << "counted as not backed up";
             engine.HandleOpenError = AW_RETRY;
         }},
        {"a flipped byte in stored data",
         [&] {
             backup(CDM_NoCompression, "");
             flipByte(dataStart + BlockHeaderSize + 100);
             // foto.bin follows ata.txt's three blocks and its end marker.
             flipByte(dataStart + 4 * BlockHeaderSize + 9000 + BlockHeaderSize + 100);
         }},
        {"a truncated volume",
         [&] {
             backup(CDM_NoCompression, "");
             fs::resize_file(volume, 4096);
         }},
        {"a damaged block header",
         [&] {
             backup(CDM_QuickCompression, "");
             flipByte(dataStart + 6);
         }},
        {"a linked folder in the destination", linkedFolder(Restored(source / "ata.txt").parent_path()),
         false},
        {"a linked folder right below the destination",
         linkedFolder(root / "restored" / *root.relative_path().begin()), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(archives);
        PlaceOriginals();
        c.prepare();
        if (HasFatalFailure())
            return;

        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(threads);
            engine.Threads = threads;
            const int descriptors = OpenDescriptors();
            const std::size_t names = namesElsewhere();
            const int code = RestoreAll();
            EXPECT_TRUE(code != 0 || engine.Statistic().FilesFailed > 0) << "a clean success\n" << Log();
            EXPECT_GT(engine.Statistic().FilesFailed, 0) << Log();
            EXPECT_EQ(std::size_t(engine.Statistic().FilesFailed), engine.FailedFiles().size());
            ExpectOriginalsUntouched();
            EXPECT_EQ(namesElsewhere(), names) << "nothing written through the link";

            const int verified = engine.Verify();
            if (c.archiveBad) {
                EXPECT_NE(verified, 0) << Log();
                EXPECT_GT(engine.Statistic().FilesFailed, 0);
            }
            EXPECT_TRUE(fs::is_empty(tmp)) << "no extracted copy left behind";
            EXPECT_EQ(OpenDescriptors(), descriptors) << "every descriptor closed";
        }
        engine.Threads = 0;

        engine.EncryptData = false;
        engine.EncryptKey.clear();
    }
}

TEST_F(TsnRestoreSafety, ADamagedFileIsKeptBesideTheGoodOneAndUnderItsNameWhenNothingWasThere)
{
    engine.IncludeNames = {source.string() + "/*.* /S"};
    ASSERT_EQ(engine.Backup(), 0);
    std::string bytes = ReadBytes(archives / "Backup.001");
    const std::size_t dataStart = ArchiveHeaderSize + 4 + 2 * ArchiveEntrySize;
    bytes[dataStart + BlockHeaderSize + 1] ^= 0x40; // in ata.txt
    WriteBytes(archives / "Backup.001", bytes);

    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        engine.Threads = threads;
        fs::remove_all(root / "restored");
        WriteBytes(Restored(source / "ata.txt"), "original ata");
        EXPECT_EQ(RestoreAll(), 0);
        EXPECT_EQ(engine.Statistic().FilesFailed, 1);
        ASSERT_EQ(engine.FailedFiles().size(), 1u);
        EXPECT_EQ(engine.FailedFiles()[0].Reason, TFileFailure::Damaged);
        EXPECT_EQ(ReadBytes(Restored(source / "ata.txt")), "original ata");
        std::string expected = TextBytes(9000, 2);
        expected[1] ^= 0x40;
        EXPECT_TRUE(ReadBytes(Restored(source / "ata.txt").string() + ".danificado") == expected)
            << "the rest of the file is not lost";
        EXPECT_TRUE(ReadBytes(Restored(source / "sub" / "foto.bin")) == NoiseBytes(20000, 3));

        fs::remove_all(root / "restored");
        EXPECT_EQ(RestoreAll(), 0);
        EXPECT_TRUE(ReadBytes(Restored(source / "ata.txt")) == expected);
        EXPECT_FALSE(fs::exists(Restored(source / "ata.txt").string() + ".danificado"));
    }
}

// The earlier windows wrote archives without file CRCs: in such an archive
// only a compressed block that inflates proves the password. Until one has,
// a file that exists is never replaced by what was decrypted: the restored
// bytes go beside it, and take its place once a later block proves the
// password. A file that was not there is restored as always.
TEST_F(TsnEngine, WithoutChecksumsAnUncheckedPasswordNeverReplacesAFile)
{
    struct Case
    {
        const char *what;
        TCompressData compression;
        const char *key; // empty: restored without a password
        int code;
        bool replaced; // the existing files hold the archived bytes afterwards
        std::vector<const char *> beside; // files kept as "<name>.restaurado"
    };
    const Case cases[] = {
        {"stored, wrong password",
         CDM_NoCompression,
         "a-senha-errada",
         0,
         false,
         {"1-foto.bin", "2-ata.txt"}},
        {"stored, no password", CDM_NoCompression, "", 0, false, {"1-foto.bin", "2-ata.txt"}},
        {"stored, right password", CDM_NoCompression, "a-senha-certa", 0, false, {"1-foto.bin", "2-ata.txt"}},
        // The photo's blocks do not compress: they are stored, and decrypted
        // before the text's first block fails to inflate.
        {"quick, wrong password", CDM_QuickCompression, "a-senha-errada", 3, false, {"1-foto.bin"}},
        {"quick, right password", CDM_QuickCompression, "a-senha-certa", 0, true, {}},
    };
    const std::string foto = NoiseBytes(9000, 4), ata = TextBytes(9000, 5), nova = NoiseBytes(300, 6);
    for (const Case &c : cases)
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(threads);
            engine.Threads = threads;
            fs::remove_all(source);
            WriteBytes(source / "1-foto.bin", foto);
            WriteBytes(source / "2-ata.txt", ata);
            WriteBytes(source / "3-nova.bin", nova);
            engine.IncludeNames = {source.string() + "/*.*"};
            engine.CompressData = c.compression;
            engine.NoFileCRCs = true;
            engine.EncryptData = true;
            engine.EncryptKey = "a-senha-certa";
            ASSERT_EQ(engine.Backup(), 0) << Log();

            WriteBytes(source / "1-foto.bin", "original foto");
            WriteBytes(source / "2-ata.txt", "original ata");
            fs::remove(source / "3-nova.bin");
            engine.EncryptData = *c.key != 0;
            engine.EncryptKey = c.key;
            engine.IncludeNames = {"*"};
            engine.RecurseSubDir = true;
            engine.RedirectRestore = false;
            EXPECT_EQ(engine.Restore(), c.code) << Log();

            EXPECT_TRUE(ReadBytes(source / "1-foto.bin") == (c.replaced ? foto : "original foto"));
            EXPECT_TRUE(ReadBytes(source / "2-ata.txt") == (c.replaced ? ata : "original ata"));
            EXPECT_EQ(fs::exists(source / "3-nova.bin"), c.code == 0) << "a new file is restored as always";
            std::size_t unchecked = 0;
            for (const auto &failure : engine.FailedFiles())
                if (failure.Reason == TFileFailure::PasswordUnchecked) {
                    ++unchecked;
                    EXPECT_EQ(failure.KeptAs, failure.Path + ".restaurado");
                }
            EXPECT_EQ(unchecked, c.beside.size());
            for (const char *name : {"1-foto.bin", "2-ata.txt"}) {
                const bool kept = std::find_if(c.beside.begin(), c.beside.end(),
                                               [&](const char *b) { return std::string(b) == name; })
                    != c.beside.end();
                EXPECT_EQ(fs::exists(source / (std::string(name) + ".restaurado")), kept) << name;
            }
            if (!c.beside.empty()) {
                EXPECT_EQ(engine.Statistic().FilesFailed, int(engine.FailedFiles().size()));
                EXPECT_NE(Log().find("holds no file checksums and the password could not be checked"),
                          std::string::npos)
                    << Log();
                EXPECT_NE(Log().find((source / "1-foto.bin").string() + " was restored beside it as "
                                     + (source / "1-foto.bin.restaurado").string()),
                          std::string::npos)
                    << Log();
            }
            if (c.replaced) {
                EXPECT_EQ(engine.Statistic().FilesFailed, 0) << Log();
            }
            // A second restore beside the first copy never replaces it either.
            if (c.code == 0 && !c.beside.empty()) {
                const std::string first = ReadBytes(source / "1-foto.bin.restaurado");
                EXPECT_EQ(engine.Restore(), 0);
                EXPECT_TRUE(ReadBytes(source / "1-foto.bin.restaurado") == first);
                EXPECT_TRUE(fs::exists(source / "1-foto.bin.restaurado-2"));
            }
        }
}

// An encrypted archive without file CRCs, restored to the archived places
// and verified there: unless a compressed block inflates, nothing in the
// run proves the password, whether the files were there or not. Such a run
// never ends as a clean success, and says why; files that were not there are
// written all the same (nothing is there to keep), files that were are kept.
TEST_F(TsnEngine, WithoutChecksumsAnUnprovenPasswordIsNeverACleanSuccess)
{
    const std::string foto = NoiseBytes(9000, 4), ata = TextBytes(9000, 5);
    const fs::path fotoPath = source / "1-foto.bin", ataPath = source / "2-ata.txt";
    auto warned = [&] {
        return std::ranges::find(engine.Warnings(), TRunWarning::PasswordNotChecked)
            != engine.Warnings().end();
    };
    for (const bool present : {false, true})
        for (const TCompressData compression : {CDM_NoCompression, CDM_QuickCompression})
            for (const bool rightKey : {true, false})
                for (const unsigned threads : {1u, 4u}) {
                    SCOPED_TRACE(present ? "files present" : "files absent");
                    SCOPED_TRACE(compression == CDM_NoCompression ? "store" : "quick");
                    SCOPED_TRACE(rightKey ? "right key" : "wrong key");
                    SCOPED_TRACE(threads);
                    const bool proven = compression == CDM_QuickCompression && rightKey;
                    // The photo's blocks do not compress: with a wrong key it is
                    // decrypted before the text's first block fails to inflate.
                    const int failsWith = compression == CDM_QuickCompression && !rightKey ? 3 : 0;
                    engine.Threads = threads;
                    fs::remove_all(source);
                    WriteBytes(fotoPath, foto);
                    WriteBytes(ataPath, ata);
                    engine.IncludeNames = {source.string() + "/*.*"};
                    engine.RecurseSubDir = false;
                    engine.CompressData = compression;
                    engine.NoFileCRCs = true;
                    engine.EncryptData = true;
                    engine.EncryptKey = "a-senha-certa";
                    ASSERT_EQ(engine.Backup(), 0) << Log();

                    fs::remove(fotoPath);
                    fs::remove(ataPath);
                    if (present) {
                        WriteBytes(fotoPath, "original foto");
                        WriteBytes(ataPath, "original ata");
                    }
                    engine.EncryptKey = rightKey ? "a-senha-certa" : "a-senha-errada";
                    engine.IncludeNames = {"*"};
                    engine.RecurseSubDir = true;
                    engine.RedirectRestore = false;
                    EXPECT_EQ(engine.Restore(), failsWith) << Log();
                    EXPECT_EQ(warned(), !proven) << Log();
                    const std::string log = Log();
                    if (proven) {
                        EXPECT_TRUE(ReadBytes(fotoPath) == foto);
                        EXPECT_TRUE(ReadBytes(ataPath) == ata);
                        EXPECT_TRUE(engine.FailedFiles().empty()) << log;
                        EXPECT_NE(log.find(ataPath.string() + " successfully restored"), std::string::npos)
                            << log;
                        EXPECT_EQ(log.find("could not be checked"), std::string::npos) << log;
                    } else {
                        EXPECT_EQ(log.find("successfully restored"), std::string::npos) << log;
                        EXPECT_NE(log.find("WARNING :The password could not be checked"), std::string::npos)
                            << log;
                    }
                    if (!proven && present) {
                        EXPECT_EQ(ReadBytes(fotoPath), "original foto");
                        EXPECT_EQ(ReadBytes(ataPath), "original ata");
                        EXPECT_TRUE(fs::exists(fotoPath.string() + ".restaurado"));
                        EXPECT_FALSE(engine.FailedFiles().empty());
                    }
                    if (!proven && !present) {
                        // Written, and said to be in doubt.
                        EXPECT_EQ(ReadBytes(fotoPath) == foto, rightKey);
                        EXPECT_EQ(fs::file_size(fotoPath), foto.size());
                        EXPECT_NE(log.find(fotoPath.string() + " restored to " + fotoPath.string()
                                           + ", but the password could not be checked"),
                                  std::string::npos)
                            << log;
                        EXPECT_EQ(fs::exists(ataPath), failsWith == 0);
                        if (failsWith == 0) {
                            EXPECT_EQ(ReadBytes(ataPath) == ata, rightKey);
                            EXPECT_TRUE(engine.FailedFiles().empty()) << "nothing was there to keep";
                        }
                    }

                    // What the restore wrote matches what the same key decrypts:
                    // without proof of the key that says nothing.
                    const int verified = engine.Verify();
                    if (failsWith != 0) {
                        EXPECT_EQ(verified, failsWith);
                        continue;
                    }
                    EXPECT_EQ(verified, present && !proven ? TsnVerificationFailed : 0) << Log();
                    EXPECT_EQ(warned(), !proven) << Log();
                    EXPECT_EQ(Log().find("could not be checked") != std::string::npos, !proven) << Log();
                }
}

// Each file goes to its own folder below the destination, whatever folder
// the file before it went to; none leads outside.
TEST_F(TsnEngine, ArchivesMadeOnWindowsRestoreBelowTheDestination)
{
    engine.SpanDisks = false;
    engine.ArchiveBaseName = "windows";
    const struct
    {
        std::string archived; // names in the Windows code page
        std::string data;
        std::string lands; // below the destination; empty: refused
    } cases[] = {
        {"C:\\Dados\\Relat\xF3rio.txt", "relatorio", "Dados/Relat\xC3\xB3rio.txt"},
        {"C:\\Dados\\2024\\jan.txt", "jan", "Dados/2024/jan.txt"},
        {"\\\\servidor\\pasta\\A\xE7\xE3o.doc", "acao", "servidor/pasta/A\xC3\xA7\xC3\xA3o.doc"},
        {"D:\\..\\fora.txt", "fora", ""},
        {"C:\\Dados\\.\\2024\\fev.txt", "fev", "Dados/2024/fev.txt"},
        {"\\\\servidor\\Dados\\2024\\mar.txt", "mar", "servidor/Dados/2024/mar.txt"},
        {"C:\\topo.txt", "topo", "topo.txt"},
        {"/dados/utf8-\xC3\xA7.txt", "utf8", "dados/utf8-\xC3\xA7.txt"},
        {"C:\\Dados\\2024\\abr.txt", "abr", "Dados/2024/abr.txt"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto &c : cases)
        files.emplace_back(c.archived, c.data);
    WriteBytes(archives / "windows", HandMadeArchive(files));

    EXPECT_EQ(RestoreAll(), 0) << Log();
    EXPECT_EQ(engine.Statistic().FilesFailed, 1);
    const fs::path inside = root / "restored";
    std::ptrdiff_t restored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archived);
        if (c.lands.empty())
            continue;
        EXPECT_EQ(ReadBytes(inside / c.lands), c.data);
        ++restored;
    }
    EXPECT_EQ(std::count_if(fs::recursive_directory_iterator(inside), {},
                            [](const fs::directory_entry &entry) { return entry.is_regular_file(); }),
              restored)
        << "no file anywhere else";
    EXPECT_FALSE(fs::exists(root / "fora.txt"));
}

TEST_F(TsnEngine, ANameCannotForgeLinesOfTheLog)
{
    engine.SpanDisks = false;
    engine.ArchiveBaseName = "crafted";
    WriteBytes(archives / "crafted", HandMadeArchive({{"/dados/a\nRestore ended at forged\x01.txt", "x"}}));
    EXPECT_EQ(RestoreAll(), 0);
    const std::string log = Log();
    EXPECT_EQ(log.find("\nRestore ended at forged"), std::string::npos) << log;
    EXPECT_NE(log.find("a\\nRestore ended at forged\\x01.txt successfully restored"), std::string::npos)
        << log;
}

// The previous archive of the same name stays whole until the new one is.
class TsnReplacement : public TsnEngine
{
protected:
    void SetUp() override
    {
        TsnEngine::SetUp();
        WriteBytes(source / "old.txt", "the previous archive");
        ASSERT_EQ(engine.Backup(), 0) << Log();
        fs::remove(source / "old.txt");
        WriteBytes(source / "new.bin", NoiseBytes(200000, 9));
        engine.EraseTargetDir = true;
    }

    // A backup run in a child killed outright half-way through the file: no
    // clean-up runs.
    void KillABackupHalfWay()
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine.OnNextBlock = [](const std::string &, std::int64_t done, std::int64_t) {
                if (done > 100000)
                    raise(SIGKILL);
            };
            engine.Backup();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    void ExpectThePreviousArchive()
    {
        ASSERT_EQ(engine.ReadArchiveInfo(), 0);
        ASSERT_EQ(engine.FileEntries().size(), 1u);
        EXPECT_EQ(engine.FileEntries()[0].Path, (source / "old.txt").string());
        ASSERT_EQ(RestoreAll(), 0) << Log();
        EXPECT_EQ(engine.Statistic().FilesFailed, 0);
        EXPECT_EQ(ReadBytes(Restored(source / "old.txt")), "the previous archive");
    }
};

TEST_F(TsnReplacement, AKilledBackupLeavesThePreviousArchive)
{
    KillABackupHalfWay();
    ExpectThePreviousArchive();
}

// What a killed run left beside its volumes goes with the next run of the
// same archive; another archive's fragments and those of a run still writing
// (it holds them locked) stay.
TEST_F(TsnReplacement, TheNextRunRemovesOnlyItsOwnStaleFragments)
{
    KillABackupHalfWay();
    std::vector<fs::path> killed;
    for (const auto &entry : fs::directory_iterator(archives))
        if (entry.path().filename().string().starts_with("Backup.001.partial-"))
            killed.push_back(entry.path());
    ASSERT_EQ(killed.size(), 1u) << "the killed run left its fragment";

    const std::vector<std::string> kept = {"Other.001.partial-abcdef", "Backup.txt.partial-abcdef",
                                           "Backup.001.partial-abc", "Backup.001.partial-writer"};
    for (const auto &name : kept)
        WriteBytes(archives / name, "not this run's to remove");
    const LockedFile running(archives / "Backup.001.partial-writer");
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_FALSE(fs::exists(killed[0]));
    EXPECT_NE(Log().find("Removed " + killed[0].string() + ", left by a backup that did not end"),
              std::string::npos)
        << Log();
    for (const auto &name : kept)
        EXPECT_TRUE(fs::exists(archives / name)) << name;
    ASSERT_EQ(engine.ReadArchiveInfo(), 0);
    EXPECT_EQ(engine.FileEntries().size(), 1u);
}

TEST_F(TsnReplacement, AFullDiskLeavesThePreviousArchive)
{
    engine.OnNextDisk = [](std::int32_t, TReaction &reaction) { reaction = AW_ABORT; };
    const int code = UnderFileSizeLimit(5 * 4096, [&] { return engine.Backup(); });
    EXPECT_EQ(code, 12) << Log();
    for (const auto &entry : fs::directory_iterator(archives))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
    ExpectThePreviousArchive();
}

// A disk that fills up while it holds the previous archive: the user is asked
// once per disk; removing the previous archive goes on on the same disk,
// keeping it goes on on the next disk. Either way the new archive is whole.
TEST_F(TsnReplacement, AFullDiskWithThePreviousArchiveLetsTheUserChoose)
{
    for (const TReaction answer : {AW_RETRY, AW_IGNORE}) {
        SCOPED_TRACE(int(answer));
        fs::remove_all(archives);
        WriteBytes(archives / "Backup.001", "previous volume 1");
        WriteBytes(archives / "Backup.002", "previous volume 2");
        std::vector<std::string> asked;
        engine.OnWarning = [&](TWarningType type, const std::string &at, TReaction &reaction) {
            if (type == NoRoomForPrevious) {
                asked.push_back(at);
                reaction = answer;
            }
        };
        const fs::path shelf = root / "shelf";
        fs::remove_all(shelf);
        fs::create_directories(shelf);
        engine.OnNextDisk = [&](std::int32_t, TReaction &reaction) {
            for (const auto &entry : fs::directory_iterator(archives))
                fs::rename(entry.path(), shelf / entry.path().filename());
            reaction = AW_IGNORE;
        };
        const int code = UnderFileSizeLimit(6 * 4096, [&] { return engine.Backup(); });
        ASSERT_EQ(code, 0) << Log();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), archives.string() + "/");
        EXPECT_EQ(asked.size(), 1u) << "the next disks hold no previous archive";
        EXPECT_EQ(Log().find("The previous archive was removed from") != std::string::npos,
                  answer == AW_RETRY);
        for (const auto &entry : fs::directory_iterator(shelf))
            fs::rename(entry.path(), archives / entry.path().filename());
        // Kept, the previous first volume stays on the first disk beside the
        // new one: that disk had left the drive when the archive was complete.
        EXPECT_EQ(fs::exists(archives / "Backup.001.previous"), answer == AW_IGNORE);
        if (answer == AW_IGNORE) {
            EXPECT_EQ(ReadBytes(archives / "Backup.001.previous"), "previous volume 1");
        }
        engine.OnNextDisk = [](std::int32_t, TReaction &reaction) { reaction = AW_ABORT; };
        fs::remove_all(root / "restored");
        ASSERT_EQ(RestoreAll(), 0) << Log();
        EXPECT_EQ(engine.Statistic().FilesFailed, 0);
        EXPECT_TRUE(ReadBytes(Restored(source / "new.bin")) == NoiseBytes(200000, 9));
        engine.IncludeNames = {source.string() + "/*.* /S"};
        engine.RedirectRestore = false;
    }
}

} // namespace
