// Which files a backup takes: include and exclude masks, subfolder markers,
// hidden files, special files and paths too long for the archive.
#include "EngineFixture.h"

#include "Wildcards.h"

#include <algorithm>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

TEST(TsnWildcards, MatchWithoutBacktracking)
{
    struct Case
    {
        const char *pattern, *name;
        bool matches;
    };
    // Traced against these cases, * stops at the first dot and a pattern that runs out counts as a
    // match: "*.txt" takes "a.txt.old" because nothing follows "txt", but fails "a.b.txt", where
    // ".b" meets "txt". Letters match regardless of case, and an empty pattern matches every name.
    const Case cases[] = {
        {"*.txt", "a.txt", true},       {"*.txt", "a.txt.old", true}, {"*.txt", "a.b.txt", false},
        {"abc", "abcdef", true},        {"a*", "a", false},           {"*", "anything", true},
        {"*.*", "noext", false},        {"", "whatever", true},       {"*.TXT", "Carta.txt", true},
        {"c?rta.*", "carta.doc", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

// The cases require the marker to be split off, with trailing spaces dropped, when a space or a
// wildcard mask comes before it; a plain path whose last component is s or S stays whole and is
// not recursive.
TEST(TsnWildcards, SubfolderMarkerIsNotAPathEndingInS)
{
    struct Case
    {
        const char *line, *mask;
        bool recursive;
    };
    const Case cases[] = {
        {"/data/*.* /S", "/data/*.*", true},
        {"/data/*.*/s", "/data/*.*", true},
        {"/data/*.tmp   /S  ", "/data/*.tmp", true},
        {"/srv/data/s", "/srv/data/s", false},
        {"/home/ana/docs/S", "/home/ana/docs/S", false},
        {"/data/*.*", "/data/*.*", false},
    };
    for (const Case &c : cases) {
        const TMaskLine line = SplitRecursiveMarker(c.line);
        EXPECT_EQ(line.mask, c.mask) << c.line;
        EXPECT_EQ(line.recursive, c.recursive) << c.line;
    }
}

// A mask without a folder matches the name in any folder. A mask with a folder matches only
// directly in it unless the last argument asks for subfolders. A bare folder with a trailing slash
// matches everything in it, ignoring case.
TEST(TsnWildcards, ExcludeMasksFollowFolders)
{
    EXPECT_TRUE(MatchesExclude("*.bak", "/any/where/x.bak", false));
    EXPECT_TRUE(MatchesExclude("/data/*.tmp", "/data/x.tmp", false));
    EXPECT_FALSE(MatchesExclude("/data/*.tmp", "/data/sub/x.tmp", false));
    EXPECT_TRUE(MatchesExclude("/data/*.tmp", "/data/sub/x.tmp", true));
    EXPECT_TRUE(MatchesExclude("/DATA/", "/data/a.txt", false));
}

// A full path with no wildcard must match exactly, with case, and is not matched as a prefix.
// Wildcard masks and trailing-slash folders keep the looser rules of WildcardMatch and
// MatchesExclude.
TEST(TsnWildcards, SelectionOfAFullPathNamesThatFileOnly)
{
    struct Case
    {
        const char *pattern, *path;
        bool recursive, selected;
    };
    const Case cases[] = {
        {"/work/b.txt", "/work/b.txt", false, true},     {"/work/b.txt", "/work/b.txt.old", false, false},
        {"/work/b.txt", "/work/B.TXT", false, false},    {"/work/b.txt", "/other/work/b.txt", true, false},
        {"/work/*.txt", "/work/b.txt.old", false, true}, // masks keep their rules
        {"/work/", "/work/B.TXT", false, true},          {"/work/*.*", "/work/sub/c.txt", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesSelection(c.pattern, c.path, c.recursive), c.selected)
            << c.pattern << " ~ " << c.path;
}

class TsnScan : public TsnEngine
{
protected:
    // Paths relative to the source tree, sorted, so comparisons don't depend on the order of the
    // archive's entries.
    std::vector<std::string> Taken() const
    {
        std::vector<std::string> paths;
        for (const auto &entry : engine.FileEntries())
            paths.push_back(fs::path(entry.Path).lexically_relative(source).string());
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

TEST_F(TsnScan, IncludeAndExcludeMasksPickTheFiles)
{
    for (const char *name : {"a.txt", "b.tmp", "notes", "sub/c.txt", "sub/d.tmp", "sub/deeper/e.txt",
                             ".config/f.txt", "s/g.txt"})
        WriteBytes(source / name, name);
    engine.BackupHiddenSysFiles = false;
    // The expected list holds "notes" although WildcardMatch alone rejects "*.*" against a name
    // without a dot, so an include mask of "*.*" takes such files too.
    engine.IncludeNames = {source.string() + "/*.* /S"};
    engine.ExcludeNames = {source.string() + "/*.tmp /S"};
    ASSERT_EQ(engine.Backup(), 0) << Log();
    // Dot folders are entered; only dot files count as hidden.
    EXPECT_EQ(Taken(),
              (std::vector<std::string>{".config/f.txt", "a.txt", "notes", "s/g.txt", "sub/c.txt",
                                        "sub/deeper/e.txt"}));

    // Without the marker only the top level is taken, and the "/s" entry names a folder s without
    // a trailing slash, so s/g.txt is still left out.
    engine.IncludeNames = {source.string() + "/*.*", source.string() + "/s"};
    engine.ExcludeNames = {};
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_EQ(Taken(), (std::vector<std::string>{"a.txt", "b.tmp", "notes"}))
        << "a folder named s is no subfolder marker";
}

TEST_F(TsnScan, AFilePickedByNameIsFoundWhateverCharactersItHolds)
{
    for (const char *name : {"Ata [2024].txt", "Ata 2.txt", "back\\slash.txt", "notes"})
        WriteBytes(source / name, name);
    // Brackets are matched as plain characters, not as a set, and a backslash is part of the name
    // rather than an escape; ? and * still work beside them.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"Ata [2024].txt", {"Ata [2024].txt"}},
        {"back\\slash.txt", {"back\\slash.txt"}},
        {"Ata ?.txt", {"Ata 2.txt"}},
        {"*].txt", {"Ata [2024].txt"}},
        {"notes", {"notes"}},
    };
    for (const auto &[mask, taken] : cases) {
        SCOPED_TRACE(mask);
        engine.IncludeNames = {(source / mask).string()};
        ASSERT_EQ(engine.Backup(), 0) << Log();
        EXPECT_EQ(Taken(), taken);
    }
}

TEST_F(TsnScan, RestoringOneTickedFileLeavesItsLookalikesAlone)
{
    for (const char *name : {"b.txt", "b.txt.old", "B.TXT"})
        WriteBytes(source / name, name);
    ASSERT_EQ(engine.Backup(), 0) << Log();

    // At restore time IncludeNames picks entries from the archive just written, under the
    // exact-path rule above, with the output redirected below root/restored.
    engine.IncludeNames = {(source / "b.txt").string()};
    engine.RedirectRestore = true;
    engine.RestoreTo = (root / "restored").string();
    ASSERT_EQ(engine.Restore(), 0) << Log();
    EXPECT_EQ(ReadBytes(Restored(source / "b.txt")), "b.txt");
    EXPECT_FALSE(fs::exists(Restored(source / "b.txt.old")));
    EXPECT_FALSE(fs::exists(Restored(source / "B.TXT")));
}

TEST_F(TsnScan, HiddenFilesNeedTheirOption)
{
    WriteBytes(source / ".profile", "hidden");
    WriteBytes(source / "visible.txt", "visible");
    engine.IncludeNames = {source.string() + "/*.*"};
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(Taken(), std::vector<std::string>{"visible.txt"});
    engine.BackupHiddenSysFiles = true;
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(Taken(), (std::vector<std::string>{".profile", "visible.txt"}));
    // FileEntries keeps archive order, unlike Taken, so entry 0 is expected to be .profile, which
    // must carry bit 0x02 in Attributes.
    EXPECT_EQ(engine.FileEntries()[0].Attributes & 0x02u, 0x02u);
}

TEST_F(TsnScan, FilesTheArchiveCannotHoldAreLeftOutWithAWarning)
{
    WriteBytes(source / "plain.txt", "plain");
    ASSERT_EQ(mkfifo((source / "pipe").c_str(), 0600), 0);
    // Two folder names of 60 characters each plus the file name make a path longer than an archive
    // entry can hold.
    const fs::path deep = source / std::string(60, 'd') / std::string(60, 'e') / "long-name.txt";
    WriteBytes(deep, "too long");
    std::vector<TWarningType> warnings;
    engine.OnWarning = [&](TWarningType type, const std::string &, TReaction &) { warnings.push_back(type); };
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_EQ(Taken(), std::vector<std::string>{"plain.txt"});
    // The FIFO and the long path each give one warning through OnWarning, and the log counts both.
    EXPECT_EQ(warnings.size(), 2u);
    const std::string log = Log();
    EXPECT_NE(log.find("WARNING :" + (source / "pipe").string() + " is no regular file"), std::string::npos)
        << log;
    EXPECT_NE(log.find("WARNING :" + deep.string() + " has a path too long"), std::string::npos) << log;
    EXPECT_NE(log.find("Warnings during backup: 2"), std::string::npos);
}

TEST_F(TsnScan, NothingLeftMeansNoArchiveAndAMissingIncludeIsAWarning)
{
    engine.IncludeNames = {(root / "missing").string() + "/*.*"};
    // A missing include is only a warning: Backup still returns 0, and with nothing to save no
    // archives folder is created.
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_FALSE(fs::exists(archives));
    const std::string log = Log();
    EXPECT_NE(log.find("WARNING :" + (root / "missing").string() + "/*.* was not found"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Backed up 0 files"), std::string::npos);
}

TEST_F(TsnScan, ParameterChecksComeFirst)
{
    struct Case
    {
        std::function<void()> set;
        int code;
        const char *text;
    };
    const Case cases[] = {
        {[&] { engine.IncludeNames = {}; }, 1, "No files to backup"},
        {[&] { engine.ArchiveBaseName = "Backup.bak"; }, 1, "In multi disk spanning mode"},
        {[&] {
             engine.VerifyDuringBackup = true;
             engine.BackupToTape = true;
         },
         1, "Can"},
    };
    // Each case starts from the same valid settings, so only the one bad value it sets can cause
    // the code 1 result.
    for (const Case &c : cases) {
        engine.IncludeNames = {source.string() + "/*.*"};
        engine.ArchiveBaseName = "Backup";
        engine.VerifyDuringBackup = false;
        engine.BackupToTape = false;
        c.set();
        EXPECT_EQ(engine.Backup(), c.code) << c.text;
        EXPECT_NE(Log().find("Backup aborted due to Error due to illegal values of parameters"),
                  std::string::npos);
    }
}

} // namespace

namespace {

TEST_F(TsnScan, BackupModesChooseByArchiveStateOrDate)
{
    WriteBytes(source / "old.txt", "old");
    WriteBytes(source / "new.txt", "new");
    const timeval past[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01
    utimes((source / "old.txt").c_str(), past);
    ASSERT_EQ(engine.Backup(), 0); // full: both saved
    // Rewriting after the full backup marks new.txt as changed, while old.txt keeps its past date
    // and its saved state.
    WriteBytes(source / "new.txt", "newer");

    // Differential never clears the state, so it takes the change each time.
    engine.BackupMode = BM_Differential;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(engine.Backup(), 0);
        EXPECT_EQ(Taken(), std::vector<std::string>{"new.txt"});
    }
    engine.BackupMode = BM_Special;
    // old.txt is dated 36526, one day before this limit, so only new.txt is at or after it.
    engine.SpecialBackupDate = 36526 + 1; // 2000-01-02
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(Taken(), std::vector<std::string>{"new.txt"});
    engine.SpecialBackupDate = 36526; // 2000-01-01: "at or after"
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(Taken(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

// With VerifyDuringBackup set, the run must neither log a verification nor count verified bytes.
TEST_F(TsnScan, VerifyDuringBackupClaimsNoVerification)
{
    WriteBytes(source / "a.txt", "a");
    engine.VerifyDuringBackup = true;
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(Log().find("verified"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Verifying"), std::string::npos);
    EXPECT_EQ(engine.Statistic().BytesVerified, 0);
}

} // namespace
