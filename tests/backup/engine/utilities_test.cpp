// The small routines whose output users see or files depend on: size texts,
// volume numbers, the run log's insert-in-front, deleting by mask, dates.
#include "EngineFixture.h"

#include "ormbib32.h"
#include "profilog.h"

#include <clocale>
#include <cmath>
#include <optional>
#include <regex>
#include <sstream>
#include <system_error>

namespace {

TEST(TsnFormatByteCount, SwitchesUnitsAtTheDocumentedLimits)
{
    // The C numeric locale is set so the decimal point is a dot whatever locale the run inherits;
    // otherwise a text such as 2.0k could come out with a comma.
    std::setlocale(LC_NUMERIC, "C");
    // Below 2048 the count is printed bare, right-aligned in six columns. From 2048 it is divided
    // by 1024 with one decimal and a k, so 3072 gives 3.0k. From 2097152 (2048 × 1024) it is shown
    // in M, while 2097151 still shows 2048.0k. Negative counts stay bare.
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "     0"},        {1500, "  1500"},     {2047, "  2047"},
        {2048, "   2.0k"},    {3072, "   3.0k"},    {2097151, "2048.0k"},
        {2097152, "   2.0M"}, {5242880, "   5.0M"}, {-5, "    -5"},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(FormatByteCount(n), text) << n;
}

TEST(TsnSmallRoutines, PadCutAndSeparate)
{
    // ZeroPad only widens: 1 padded to 3 gives 001, while 1000, already longer than 3, comes back
    // whole and is not cut.
    EXPECT_EQ(ZeroPad(1, 3, "0"), "001");
    EXPECT_EQ(ZeroPad(1000, 3, "0"), "1000");
    EXPECT_EQ(LeftChars("abcdef", 2), "ab");
    // Asking for more characters than the text holds returns the whole text.
    EXPECT_EQ(RightChars("abcdef", 10), "abcdef");
    // An empty path stays empty rather than becoming the root folder.
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("/data"), "/data/");
    EXPECT_EQ(AddTrailingBackslash("/data/"), "/data/");
}

TEST(TsnDates, DosAndOleFormsRoundTrip)
{
    // The round trips run first in a zone other than UTC; tzset makes the C library read TZ again.
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    // 1709820309 is odd, so both round trips are expected to give 1709820308, since the DOS form
    // keeps seconds in steps of two.
    const std::time_t t = 1709820309; // odd second: cut to the even one
    EXPECT_EQ(UnixFromOleDate(OleDateFromUnix(t)), t - 1);
    EXPECT_EQ(UnixFromDosDateTime(DosDateTimeFromUnix(t)), t - 1);
    // DOS dates begin in 1980, so the epoch has no DOS form and the all-ones value comes back.
    EXPECT_EQ(DosDateTimeFromUnix(0), 0xFFFFFFFFu) << "1970 has no DOS form";
    setenv("TZ", "UTC", 1);
    tzset();
    // Under UTC the epoch is day 25569 of the OLE calendar; the same offset is used in the next
    // test.
    EXPECT_DOUBLE_EQ(OleDateFromUnix(0), 25569.0);
    // A damaged archive's date is no date, never undefined arithmetic.
    for (double damaged : {std::nan(""), 1e300, -1e300, 3e6})
        EXPECT_EQ(UnixFromOleDate(damaged), std::time_t(-1)) << damaged;
}

// A restored file's date is what mktime makes of the archived local time,
// also where the clocks were changed: local times that never were (the
// hour skipped) and those that were twice (the hour repeated).
TEST(TsnDates, LocalTimesBecomeWhatMktimeMakesOfThem)
{
    struct Zone
    {
        const char *name;
        int year; // with changes of the clocks
    };
    // Brazil's clocks moved at midnight; Lord Howe's by half an hour.
    const Zone zones[] = {
        {"America/Sao_Paulo", 2017}, {"Europe/Berlin", 2023}, {"Australia/Lord_Howe", 2023}};
    // For each zone the whole year is walked, and UnixFromOleDate is compared with mktime given
    // the same wall-clock fields and tm_isdst set to -1. This leaves the choice for skipped and
    // repeated hours to the C library.
    for (const Zone &zone : zones) {
        SCOPED_TRACE(zone.name);
        setenv("TZ", zone.name, 1);
        tzset();
        std::tm first{};
        first.tm_year = zone.year - 1900;
        first.tm_mday = 1;
        // Every half hour of the year, at an odd minute and an even second.
        const double start = double(timegm(&first)) / 86400.0 + 25569.0;
        int mismatches = 0;
        // 366 × 48 is 17568 half hours, a leap year's worth; the loop stops after five mismatches
        // so a broken conversion does not flood the output.
        for (int step = 0; step < 366 * 48 && mismatches < 5; ++step) {
            // Step 3 adds 3 × 1800 + 444 = 5844 seconds, which is 01:37:24 on 1 January.
            const double date = start + (step * 1800 + 7 * 60 + 24) / 86400.0;
            // The date is turned back into seconds as if it were UTC, so gmtime_r recovers the
            // wall-clock fields it encodes; llround drops the floating-point fraction.
            const std::time_t asUtc = std::time_t(std::llround((date - 25569.0) * 86400.0));
            std::tm tm{};
            gmtime_r(&asUtc, &tm);
            tm.tm_isdst = -1;
            const std::time_t expected = std::mktime(&tm);
            if (UnixFromOleDate(date) != expected) {
                ++mismatches;
                ADD_FAILURE() << "local " << asUtc << ": " << UnixFromOleDate(date) << " instead of "
                              << expected;
            }
        }
    }
    // TZ goes back to UTC so later tests in the process do not inherit the last zone.
    setenv("TZ", "UTC", 1);
    tzset();
}

using TsnLogFile = TsnEngine;

TEST_F(TsnLogFile, InsertBeforeLinePutsNewLinesInFront)
{
    const fs::path path = root / "test.log";
    auto tenLines = [&] {
        TLogFile log(path.string());
        log.OpenNew();
        for (int i = 1; i <= 10; ++i)
            log.WriteLine("old " + std::to_string(i));
    };
    // Each case pairs the line to insert before with how the file must start. Cases 0 and 1 both
    // put the new lines at the very front, and case 4 puts them after three old lines, so lines
    // count from 1.
    const std::pair<int, std::string> cases[] = {
        {0, "new 1\r\nnew 2\r\nold 1\r\n"},
        {1, "new 1\r\nnew 2\r\nold 1\r\n"},
        {4, "old 1\r\nold 2\r\nold 3\r\nnew 1\r\nnew 2\r\nold 4\r\n"},
    };
    for (const auto &[line, start] : cases) {
        SCOPED_TRACE(line);
        // The log is rebuilt with ten lines before each case, because the previous case left
        // twelve.
        tenLines();
        {
            TLogFile log(path.string());
            // Before OpenAppend nothing is open: LineCount reports -1, and the next WriteLine must
            // not reach the file, which the check for lost below confirms.
            EXPECT_EQ(log.LineCount(), -1);
            log.WriteLine("lost: nothing is open");
            log.OpenAppend();
            log.InsertBeforeLine(line);
            log.WriteLine("new 1");
            log.WriteLine("new 2");
            log.Release();
        }
        const std::string text = ReadBytes(path);
        EXPECT_EQ(text.substr(0, start.size()), start);
        // Ten old lines plus two new ones make 12.
        EXPECT_EQ(CountTextLines(path.string()), 12);
        EXPECT_EQ(text.find("lost"), std::string::npos);
        EXPECT_NE(text.find("old 10\r\n"), std::string::npos);
    }
    // The held-back copy is gone.
    for (const auto &entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find("test.log."), std::string::npos);
}

TEST_F(TsnLogFile, EarlierLinesSurviveALogThatCannotBeCompleted)
{
    const fs::path path = root / "test.log";
    {
        TLogFile log(path.string());
        log.OpenNew();
        for (int i = 1; i <= 2000; ++i)
            log.WriteLine("old " + std::to_string(i));
    }
    {
        // The limit is set only after the summary is written, so it is the write-back of the 2000
        // earlier lines that hits it.
        std::optional<FileSizeLimit> full; // outlives the log
        TLogFile log(path.string());
        log.OpenAppend();
        log.InsertBeforeLine(0);
        log.WriteLine("summary");
        // The disk fills while the earlier lines are written back, and stays full.
        full.emplace(100);
        // Release must report the failed write-back by throwing, not return as if the log were
        // whole.
        EXPECT_THROW(log.Release(), std::system_error);
    }
    // A file named test.log. followed by more text must remain beside the log and still hold the
    // last old line.
    bool kept = false;
    for (const auto &entry : fs::directory_iterator(root))
        if (entry.path().filename().string().starts_with("test.log."))
            kept = kept || ReadBytes(entry.path()).find("old 2000\r\n") != std::string::npos;
    EXPECT_TRUE(kept) << "the earlier lines are kept beside the log";
}

// The log's lines with every date-time and the speed figure blanked out.
std::vector<std::string> LogLines(const std::string &text)
{
    // Dates are matched as slash-separated two-digit groups with a two- or four-digit year and an
    // optional time, so the expected lines stay fixed between runs.
    static const std::regex dateTime(R"(\d\d/\d\d/\d\d(\d\d)?( \d\d:\d\d:\d\d)?)");
    static const std::regex speed(R"(^Backed up at .* per Minute$)");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Every line must end in CR before the newline that getline strips; pop_back removes that
        // CR.
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
        line.pop_back();
        line = std::regex_replace(line, dateTime, "<when>");
        lines.push_back(std::regex_replace(line, speed, "Backed up at <speed> per Minute"));
    }
    return lines;
}

TEST_F(TsnEngine, RunLogsReadInTheirOrder)
{
    const std::string kept = (source / "a.txt").string(), locked = (source / "locked.txt").string();
    WriteBytes(kept, "abc");
    WriteBytes(locked, "locked");
    WriteBytes(root / "run.log", "earlier run\r\n");
    // Appending keeps the earlier run's text, and ignoring open errors lets the backup go past the
    // locked file, so Backup returns 0 and the log holds one error.
    engine.LogFileMode = LFM_Append;
    engine.HandleOpenError = AW_IGNORE;
    engine.IncludeNames = {source.string() + "/*.*"};
    {
        // Another program holds one file locked during the backup.
        const LockedFile holder(locked);
        // The lock holder lives only in this block, so the file is free again before the restore
        // below.
        ASSERT_EQ(engine.Backup(), 0);
    }
    // The summary goes in front of what the log held; this run's file lines come last.
    EXPECT_EQ(LogLines(Log()),
              (std::vector<std::string>{
                  "Start backup to " + archives.string() + "/Backup at <when>",
                  "Full backup performed",
                  "Backup ended at <when>",
                  "Errors during backup: 1",
                  "Backed up 1 files",
                  "     3 read",
                  "   4.0k written",
                  "No compression",
                  "Backed up at <speed> per Minute",
                  "earlier run",
                  "File " + kept + " backed up successfully",
                  "ERROR #1: File " + locked + " not backed up due to open error",
              }));

    // With CreateNew the restore log starts afresh and holds nothing from the backup.
    engine.LogFileMode = LFM_CreateNew;
    ASSERT_EQ(RestoreAll(), 0);
    const std::string restored = (root / "restored").string();
    EXPECT_EQ(LogLines(Log()),
              (std::vector<std::string>{
                  "Start restore from " + archives.string() + " at <when>",
                  "Restore to " + restored + " instead of original locations",
                  "",
                  kept + " successfully restored to " + Restored(kept).string(),
                  // Nothing was there: what the archive holds is kept under the name.
                  "Damaged data of " + Restored(locked).string() + " kept as " + Restored(locked).string(),
                  "Error (Restored file has not the size of the original file and data most likely damaged) "
                  "occured during restore of "
                      + locked,
                  "",
                  "Restore ended at <when>",
              }));

    // No archive named Missing exists, so Verify returns 13 and the log ends at the first-medium
    // message.
    engine.ArchiveBaseName = "Missing";
    EXPECT_EQ(engine.Verify(), 13);
    EXPECT_EQ(LogLines(Log()),
              (std::vector<std::string>{
                  "Start verification from " + archives.string() + " at <when>",
                  "",
                  "Failed to detect first medium",
              }));
}

TEST_F(TsnEngine, DeleteFilesByMaskLeavesFoldersAlone)
{
    WriteBytes(root / "del" / "a.tmp", "a");
    WriteBytes(root / "del" / "b.tmp", "b");
    WriteBytes(root / "del" / "keep.txt", "k");
    fs::create_directories(root / "del" / "dir.tmp");
    // Only a.tmp and b.tmp count: the folder dir.tmp matches the mask but is neither deleted nor
    // counted.
    EXPECT_EQ(DeleteFilesByMask((root / "del" / "*.tmp").string()), 2);
    EXPECT_TRUE(fs::exists(root / "del" / "keep.txt"));
    EXPECT_TRUE(fs::exists(root / "del" / "dir.tmp"));
    // A mask that matches nothing, and an empty mask, both return 0.
    EXPECT_EQ(DeleteFilesByMask((root / "del" / "*.none").string()), 0);
    EXPECT_EQ(DeleteFilesByMask(""), 0);
}

TEST(TsnErrorTexts, KnownAndUnknownCodes)
{
    // Known codes map to fixed texts; 0 and 16 have none and fall back to a text that carries the
    // number.
    EXPECT_EQ(TTessarnPro::ErrorText(12), "Abortion by the calling application / user");
    EXPECT_EQ(TTessarnPro::ErrorText(98), "Error during verification of files");
    EXPECT_EQ(TTessarnPro::ErrorText(0), "Other error (Error code 0)");
    EXPECT_EQ(TTessarnPro::ErrorText(16), "Other error (Error code 16)");
}

TEST(TsnDiskPrompt, DefaultLineIsFilledSafely)
{
    TTessarnPro engine;
    engine.BackupDestination = "/media/disco";
    std::string shown;
    engine.OnDiskPrompt = [&](const std::string &text) {
        shown = text;
        return AW_IGNORE;
    };
    TRunReport report;
    // The run context is built for an archive-info run just to reach AskNextDisk, which passes the
    // prompt to OnDiskPrompt and returns the callback's answer.
    TRunContext run(engine, engine, report, TRunKind::ArchiveInfo);
    EXPECT_EQ(run.AskNextDisk(2), AW_IGNORE);
    EXPECT_EQ(
        shown,
        "Please insert the Disk No. 2 into drive /media/disco and press OK or ABORT to stop processing");
    // A message set by the user is used as a format: %d takes the disk number, %s the destination
    // and %% one percent sign, while %n and %x, which no argument stands for, are copied
    // unchanged.
    engine.Messages = {"Disco %d em %s, 100%% %n%x"};
    EXPECT_EQ(run.AskNextDisk(3), AW_IGNORE);
    EXPECT_EQ(shown, "Disco 3 em /media/disco, 100% %n%x");
    engine.OnDiskPrompt = nullptr;
    // With no callback the prompt answers AW_ABORT at once.
    EXPECT_EQ(run.AskNextDisk(4), AW_ABORT) << "nobody to ask: never wait for ever";
}

} // namespace
