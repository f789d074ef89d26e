// Names in the archive's table: Windows-1252 when every character has a place
// in it (as the Windows program wrote them), else UTF-8 with a warning in the
// log; either way a restore gives back the name the file had.
#include "EngineFixture.h"

#include <algorithm>

namespace {

struct NameCase
{
    std::string name; // local name, UTF-8
    std::string stored; // bytes the table must hold for it
    bool warned; // stored in UTF-8, so the log warns
};

class TsnNames : public TsnEngine
{
protected:
    void SetUp() override
    {
        TsnEngine::SetUp();
        engine.SpanDisks = false;
    }

    std::string Archive() const { return ReadBytes(archives / "Backup"); }

    static bool Holds(const std::string &bytes, const std::string &part)
    {
        return bytes.find(part) != std::string::npos;
    }

    std::string Warning(const std::string &name) const
    {
        return "WARNING :" + (source / name).string() + " is stored in UTF-8";
    }
};

TEST_F(TsnNames, NamesAreStoredInWindows1252WhenTheyFitAndComeBackUnchanged)
{
    const std::vector<NameCase> cases = {
        {"ata.txt", "ata.txt", false},
        {"Relat\xC3\xB3rio Mar\xC3\xA7o.txt", "Relat\xF3rio Mar\xE7o.txt", false},
        {"D\xC3\xADzimo \xE2\x82\xAC 10.txt", "D\xEDzimo \x80 10.txt", false}, // "Dízimo € 10.txt"
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", true}, // "日本.txt"
        // "Ã©.txt": its code-page bytes C3 A9 would read back as "é.txt".
        {"\xC3\x83\xC2\xA9.txt", "\xC3\x83\xC2\xA9.txt", true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        WriteBytes(source / cases[i].name, "file " + std::to_string(i));

    ASSERT_EQ(engine.Backup(), 0) << Log();
    EXPECT_EQ(engine.Statistic().FilesFailed, 0);
    const std::string archive = Archive();
    const std::string log = Log();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const NameCase &c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string prefix = source.string() + "/";
        EXPECT_TRUE(Holds(archive, prefix + c.stored)) << "table bytes";
        if (c.stored != c.name) {
            EXPECT_FALSE(Holds(archive, prefix + c.name)) << "the UTF-8 form is not stored";
        }
        EXPECT_EQ(Holds(log, Warning(c.name)), c.warned) << log;
    }

    ASSERT_EQ(engine.ReadArchiveInfo(), 0);
    std::vector<std::string> listed;
    for (const auto &entry : engine.FileEntries())
        listed.push_back(entry.Path);
    ASSERT_EQ(RestoreAll(), 0) << Log();
    EXPECT_EQ(engine.Statistic().FilesFailed, 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const fs::path original = source / cases[i].name;
        EXPECT_NE(std::find(listed.begin(), listed.end(), original.string()), listed.end());
        EXPECT_EQ(ReadBytes(Restored(original)), "file " + std::to_string(i));
    }
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(Restored(source)), {}),
              std::ptrdiff_t(cases.size()))
        << "no file restored under another name";
}

// The comment is read as the names are: "dízimos" written by the Windows
// program in its code page shows as "dízimos", not "d\uFFFDzimos".
TEST_F(TsnNames, TheCommentIsStoredAndReadAsTheNames)
{
    const std::string longUtf8 = std::string(254, 'x') + "\xE6\x97\xA5"; // 日 does not fit whole
    const struct
    {
        std::string comment; // as the user typed it, UTF-8
        std::string stored; // bytes of the header's field
        std::string readBack;
    } cases[] = {
        {"D\xC3\xADzimos de mar\xC3\xA7o", "D\xEDzimos de mar\xE7o", "D\xC3\xADzimos de mar\xC3\xA7o"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {longUtf8, std::string(254, 'x'), std::string(254, 'x')},
    };
    WriteBytes(source / "ata.txt", "ata");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        engine.Comment = c.comment;
        ASSERT_EQ(engine.Backup(), 0) << Log();
        const std::string header = Archive().substr(0, ArchiveHeaderSize);
        EXPECT_EQ(std::size_t(static_cast<unsigned char>(header[7])), c.stored.size());
        EXPECT_EQ(header.substr(8, c.stored.size()), c.stored);
        engine.Comment.clear();
        ASSERT_EQ(engine.ReadArchiveInfo(), 0);
        EXPECT_EQ(engine.Comment, c.readBack);
    }
}

// The table's field holds 128 bytes: an accented name counts one byte per
// character in Windows-1252, a name stored in UTF-8 its UTF-8 bytes.
TEST_F(TsnNames, ThePathLimitCountsTheStoredBytes)
{
    const std::size_t room = 128 - (source.string() + "/").size();
    ASSERT_GT(room, 10u);
    std::string fits, over;
    for (std::size_t i = 0; i + 4 < room; ++i)
        fits += "\xC3\xB3"; // "ó": two bytes here, one in the table
    fits += ".txt";
    over = "\xC3\xB3" + fits;
    // "日" is three bytes in UTF-8; one byte too many.
    std::string wide = "\xE6\x97\xA5";
    wide += std::string(room - 3 + 1 - 4, 'a') + ".txt";
    ASSERT_GT((source / fits).string().size(), 128u) << "longer than the field as UTF-8";
    WriteBytes(source / fits, "fits");
    WriteBytes(source / over, "over");
    WriteBytes(source / wide, "wide");

    ASSERT_EQ(engine.Backup(), 0) << Log();
    ASSERT_EQ(engine.FailedFiles().size(), 2u) << Log();
    std::vector<std::string> failed;
    for (const auto &failure : engine.FailedFiles()) {
        EXPECT_EQ(failure.Reason, TFileFailure::PathTooLong);
        failed.push_back(failure.Path);
    }
    std::sort(failed.begin(), failed.end());
    std::vector<std::string> expected = {(source / over).string(), (source / wide).string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(failed, expected);

    ASSERT_EQ(RestoreAll(), 0) << Log();
    EXPECT_EQ(ReadBytes(Restored(source / fits)), "fits");
}

} // namespace
