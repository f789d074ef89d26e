// What the engine tells its caller while it runs and what the caller's
// answers do: the scan questions, the open-error question, the progress
// figures after each block and each file.
#include "EngineFixture.h"

namespace {

TEST_F(TsnEngine, AnAbortAnswerEndsTheBackupWithCode12)
{
    WriteBytes(source / "a.txt", "a");
    const auto abort = [](const std::string &, TReaction &reaction) { reaction = AW_ABORT; };
    const std::pair<const char *, std::function<void()>> answers[] = {
        {"start of scan", [&] { engine.OnStartFileScan = abort; }},
        {"folder", [&] { engine.OnScanNextDir = abort; }},
        {"file", [&] { engine.OnScanNextFile = abort; }},
        {"end of scan", [&] { engine.OnEndFileScan = abort; }},
        {"missing include",
         [&] {
             // The added include names a folder that does not exist, so this abort comes through
             // OnWarning.
             engine.IncludeNames.push_back((root / "missing").string() + "/*.*");
             engine.OnWarning = [](TWarningType, const std::string &, TReaction &reaction) {
                 reaction = AW_ABORT;
             };
         }},
        {"resetting archive state",
         [&] { engine.OnResetAttributes = [](TBackupStatistic &, bool &cancel) { cancel = true; }; }},
    };
    for (const auto &[what, answer] : answers) {
        SCOPED_TRACE(what);
        // Every handler is cleared and the include list reset before each case, so only the case's
        // own question answers abort.
        engine.OnStartFileScan = engine.OnScanNextDir = engine.OnEndFileScan = nullptr;
        engine.OnScanNextFile = nullptr;
        engine.OnWarning = nullptr;
        engine.OnResetAttributes = nullptr;
        engine.IncludeNames = {source.string() + "/*.*"};
        // Removed so the existence check below sees only this case's archive.
        fs::remove_all(archives);
        answer();
        // 12 is the code for an abort by the caller.
        EXPECT_EQ(engine.Backup(), 12);
        EXPECT_NE(Log().find("Backup aborted due to Abortion by the calling application / user"),
                  std::string::npos)
            << Log();
        // Only a cancel after the archive was written leaves it behind.
        EXPECT_EQ(fs::exists(archives / "Backup.001"), std::string(what) == "resetting archive state");
    }
}

TEST_F(TsnEngine, TheOpenErrorQuestionDecidesForTheFile)
{
    const fs::path locked = source / "locked.txt";
    WriteBytes(locked, "locked");
    WriteBytes(source / "other.txt", "other");
    // Held for the whole test, so both backups meet the locked file.
    const LockedFile holder(locked);

    // Retry asks again at once; ignore leaves the file's data out of the archive.
    std::vector<std::string> asked;
    engine.OnCantOpenFile = [&](const std::string &path, TReaction &reaction) {
        EXPECT_EQ(reaction, AW_RETRY) << "the question starts from retry";
        asked.push_back(path);
        // Sizes 1 and 2 retry and size 3 ignores, so the question comes three times.
        reaction = asked.size() < 3 ? AW_RETRY : AW_IGNORE;
    };
    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_EQ(asked, std::vector<std::string>(3, locked.string()));
    EXPECT_NE(Log().find("ERROR #1: File " + locked.string() + " not backed up due to open error"),
              std::string::npos);
    EXPECT_NE(Log().find("Errors during backup: 1"), std::string::npos);
    engine.NoFileCRCs = true; // the listed file has no data: it comes back empty
    ASSERT_EQ(RestoreAll(), 0) << Log();
    // The locked file is listed in the archive but has no data.
    EXPECT_EQ(ReadBytes(Restored(locked)), "");
    EXPECT_EQ(ReadBytes(Restored(source / "other.txt")), "other");

    // Abort ends the run.
    engine.IncludeNames = {source.string() + "/*.*"};
    engine.OnCantOpenFile = [](const std::string &, TReaction &reaction) { reaction = AW_ABORT; };
    // An abort on an open error ends with 4, not the 12 of the caller's abort.
    EXPECT_EQ(engine.Backup(), 4);
    EXPECT_NE(Log().find("ERROR #1: Backup aborted due to open error of " + locked.string()),
              std::string::npos);
    EXPECT_NE(Log().find("Backup aborted due to Error due to a file which was held open by another process"),
              std::string::npos)
        << Log();
}

TEST_F(TsnEngine, ProgressFiguresFollowEachBlockAndFile)
{
    const fs::path big = source / "a-big.bin", small = source / "b-small.txt";
    // Noise, so deflate cannot shrink the big file.
    WriteBytes(big, NoiseBytes(5000));
    WriteBytes(small, TextBytes(3000));
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> blocks;
    // done is the file's bytes so far, and total is the file's size.
    engine.OnNextBlock = [&](const std::string &name, std::int64_t done, std::int64_t total) {
        blocks.emplace_back(name, done, total);
    };
    std::vector<TBackupStatistic> afterFile;
    engine.OnStatistic = [&](TBackupStatistic &stat, bool &cancel) {
        EXPECT_FALSE(cancel);
        afterFile.push_back(stat);
    };
    ASSERT_EQ(engine.Backup(), 0) << Log();

    // 5000 bytes take two blocks, 4096 and then the last 904, while 3000 fits in one.
    EXPECT_EQ(blocks,
              (decltype(blocks){
                  {big.string(), 4096, 5000}, {big.string(), 5000, 5000}, {small.string(), 3000, 3000}}));
    ASSERT_EQ(afterFile.size(), 2u);
    // 5000 + 3000 bytes of the two files.
    EXPECT_EQ(afterFile[0].TotalBytes, 8000);
    EXPECT_EQ(afterFile[0].FilesDone, 1);
    EXPECT_EQ(afterFile[0].BytesRead, 5000);
    EXPECT_EQ(afterFile[0].Percent, 62); // 62.5 to the nearest even
    EXPECT_EQ(afterFile[0].CurrentFile, big.string());
    EXPECT_EQ(afterFile[0].CurrentFileSize, 5000);
    EXPECT_EQ(afterFile[1].FilesDone, 2);
    // 8000 of 8000 read.
    EXPECT_EQ(afterFile[1].Percent, 100);
    EXPECT_EQ(afterFile[1].CurrentFile, small.string());
    // Everything handed to the archive, the last record's fill included.
    EXPECT_EQ(engine.Statistic().BytesWritten, std::int64_t(fs::file_size(archives / "Backup.001")));

    // Restore counts the archived sizes of the selected files it processed.
    afterFile.clear();
    // Only the small file is selected.
    engine.IncludeNames = {small.string()};
    engine.RedirectRestore = true;
    engine.RestoreTo = (root / "restored").string();
    ASSERT_EQ(engine.Restore(), 0) << Log();
    ASSERT_EQ(afterFile.size(), 1u);
    // Only the selected file's 3000 bytes are counted.
    EXPECT_EQ(afterFile[0].TotalBytes, 3000);
    EXPECT_EQ(afterFile[0].BytesWritten, 3000);
    EXPECT_EQ(afterFile[0].FilesDone, 1);
    EXPECT_EQ(afterFile[0].Percent, 100);
    EXPECT_EQ(afterFile[0].CurrentFile, small.string());
    EXPECT_GT(afterFile[0].BytesRead, 8000) << "the passed-over file was read from the archive too";
}

} // namespace
