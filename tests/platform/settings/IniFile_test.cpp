/*
 * Drives IniFile over real files in a temporary folder. Reading follows profile rules: names match
 * without regard to case, and unreadable lines are skipped. Each write reads the file on disk
 * again and changes only the lines it must, keeping line ends, spacing, encoding and permissions.
 * The tests also check that names or values that would change the file's structure are refused,
 * that a batch between beginUpdate and endUpdate is one save, and that a failed or impossible save
 * raises IniError and leaves the old file as it was.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// A settings file as a Windows tool leaves it: CRLF, Windows-1252 accents,
// commas and quotes in values, mixed-case names, comments, a blank line
// between sections and a repeated key.
const QByteArray kWindowsFile = "; Configura\xe7\xf5"
                                "es do Vesmar\r\n"
                                "orphan=before any section\r\n"
                                "[BaseDados]\r\n"
                                "wCaminho=C:\\Vesmar\\DataBase\\Igreja.mdb\r\n"
                                "wcaminho_fotos=C:\\Vesmar\\Fotos\\\r\n"
                                "\r\n"
                                "; textos da tela de entrada\r\n"
                                "[Mensagens]\r\n"
                                "M1=Bem-vindo \xe0 Igreja, irm\xe3o\r\n"
                                "  M2  =   \"Jo\xe3o 3,16\"  \r\n"
                                "Versiculo=Porque Deus amou o mundo de tal maneira, que deu o seu Filho\r\n"
                                "L1=primeiro\r\n"
                                "l1=segundo\r\n"
                                "L2=\r\n"
                                "sem igual\r\n";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Returns "<missing>" when the file cannot be opened, so a comparison with expected content
    // fails visibly instead of matching an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Vesmar.ini");
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(IniFileTest, ReadsWindowsFileByProfileRules)
{
    writeAll(path, kWindowsFile);
    const IniFile ini(path);

    struct Case
    {
        const char *section, *key, *expected;
    };
    // Section and key names match without regard to case. Spaces around a key and its value are
    // trimmed, but quotes stay part of the value. Of two keys that differ only in case, the first
    // wins, and an empty value reads as empty rather than as the default. A line without "=" and a
    // line before the first section cannot be read at all.
    const Case cases[] = {
        {"BaseDados", "wcaminho", "C:\\Vesmar\\DataBase\\Igreja.mdb"},
        {"basedados", "WCAMINHO_FOTOS", "C:\\Vesmar\\Fotos\\"},
        {"Mensagens", "M1", "Bem-vindo à Igreja, irmão"},
        {"Mensagens", "m2", "\"João 3,16\""},
        {"Mensagens", "Versiculo", "Porque Deus amou o mundo de tal maneira, que deu o seu Filho"},
        {"Mensagens", "L1", "primeiro"},
        {"Mensagens", "L2", ""},
        {"Mensagens", "L3", "<default>"},
        {"Mensagens", "sem igual", "<default>"},
        {"dados", "wnome", "<default>"},
        {"", "orphan", "<default>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }

    // sections and keys return names spelled as in the file, and keys lists L1 only once.
    // sectionValues keeps every key line, six here, with the repeated key at index 4 in its own
    // spelling.
    EXPECT_EQ(ini.sections(), QStringList({"BaseDados", "Mensagens"}));
    EXPECT_EQ(ini.keys("MENSAGENS"), QStringList({"M1", "M2", "Versiculo", "L1", "L2"}));
    const QList<IniFile::KeyValue> lines = ini.sectionValues("Mensagens");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.at(4), IniFile::KeyValue("l1", "segundo"));
    EXPECT_TRUE(ini.valueExists("mensagens", "l2"));
    EXPECT_FALSE(ini.valueExists("Mensagens", "L3"));
    EXPECT_FALSE(ini.sectionExists("dados"));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    IniFile ini(path);
    // Constructing the object and reading a missing file return defaults and create nothing. The
    // first write creates the file with LF line ends.
    EXPECT_EQ(ini.readString("BaseDados", "wcaminho"), QString());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    ini.writeString("BaseDados", "wcaminho", "/srv/igreja.db");
    EXPECT_EQ(readAll(path), "[BaseDados]\nwcaminho=/srv/igreja.db\n");
}

TEST_F(IniFileTest, WriteChangesOneLineAndKeepsTheRestByteForByte)
{
    writeAll(path, kWindowsFile);
    IniFile ini(path);
    // The existing key keeps the file's spelling, wCaminho. For M2, the spaces before the value
    // are kept, while the trailing spaces went away with the old value. A new key goes after the
    // section's last key, before the blank line, and a new section is appended with CRLF like the
    // rest of the file.
    ini.writeString("BASEDADOS", "WCAMINHO", "D:\\Nova\\Igreja.mdb"); // existing key
    ini.writeString("Mensagens", "m2", "Salmo 23, 1"); // spacing kept
    ini.writeString("BaseDados", "wNovo", "sim"); // new key, before the blank line
    ini.writeString("dados", "A1B2", "F00D"); // new section at the end

    QByteArray expected = kWindowsFile;
    expected.replace("wCaminho=C:\\Vesmar\\DataBase\\Igreja.mdb\r\n", "wCaminho=D:\\Nova\\Igreja.mdb\r\n");
    expected.replace("  M2  =   \"Jo\xe3o 3,16\"  \r\n", "  M2  =   Salmo 23, 1\r\n");
    expected.replace("wcaminho_fotos=C:\\Vesmar\\Fotos\\\r\n",
                     "wcaminho_fotos=C:\\Vesmar\\Fotos\\\r\nwNovo=sim\r\n");
    expected += "[dados]\r\nA1B2=F00D\r\n";
    EXPECT_EQ(readAll(path), expected);

    // The file is still Windows-1252: an accented value goes in as one byte.
    ini.writeString("Mensagens", "L2", "ação");
    // The accented value is written as single bytes in the file's code page. Rereading the file
    // with a new object still decodes the old accented line correctly.
    EXPECT_TRUE(readAll(path).contains("L2=a\xe7\xe3o\r\n"));
    EXPECT_EQ(IniFile(path).readString("Mensagens", "M1"), "Bem-vindo à Igreja, irmão");
}

TEST_F(IniFileTest, KeepsTheFileEncodingAndNeverLosesACharacter)
{
    struct Case
    {
        const char *name;
        QByteArray original;
        QString value;
        QByteArray expectedLine;
        bool becomesUtf8;
    };
    // In the last case, a character that the code page cannot hold turns the whole file into
    // UTF-8. The j value, written in the old code page, is converted too, so it still reads the
    // same.
    const Case cases[] = {
        {"utf8 stays utf8", "[S]\nk=ã\n", "ç", "k=\xc3\xa7\n", false},
        {"bom kept", "\xEF\xBB\xBF[S]\nk=x\n", "ç", "k=\xc3\xa7\n", false},
        {"1252 euro stays one byte", "[S]\nk=\xe3\n", "€", "k=\x80\n", false},
        {"1252 file given a character outside the code page", "[S]\nj=\xe3\nk=x\n", "Ω", "k=\xce\xa9\n",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path, c.original);
        IniFile(path).writeString("S", "k", c.value);
        const QByteArray bytes = readAll(path);
        EXPECT_TRUE(bytes.contains(c.expectedLine)) << bytes.toStdString();
        // A byte order mark is written only when the original file started with one.
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.original.startsWith("\xEF\xBB\xBF"));
        const IniFile reread(path);
        EXPECT_EQ(reread.readString("S", "k"), c.value);
        if (c.becomesUtf8) {
            EXPECT_EQ(reread.readString("S", "j"), "ã");
        }
    }
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    writeAll(
        path,
        "[Include]\nFiles0=/a\nFiles1=/b\n[Where]\nLocation=/x\n[include]\nFiles9=/old\n[How]\nMode=1\n");
    IniFile ini(path);
    // Erasing matches the name without regard to case and removes both sections spelled Include.
    // Deleting a section's last key keeps the empty [How] header. A missing key or section is
    // ignored without an error.
    ini.eraseSection("INCLUDE");
    ini.deleteKey("how", "MODE");
    ini.deleteKey("How", "Missing");
    ini.eraseSection("Missing");
    EXPECT_EQ(readAll(path), "[Where]\nLocation=/x\n[How]\n");
}

TEST_F(IniFileTest, BatchOfChangesIsOneSave)
{
    writeAll(path, "[Include]\nFiles0=/old\n[Other]\nkeep=1\n");
    IniFile ini(path);
    // Between beginUpdate and endUpdate the changes are held back, and endUpdate saves them once.
    // The erased Include section comes back at the end, after [Other], and the boolean is saved as
    // 1.
    ini.beginUpdate();
    ini.eraseSection("Include");
    for (int i = 0; i < 3; ++i)
        ini.writeString("Include", QStringLiteral("Files%1").arg(i), QStringLiteral("/d%1 /S").arg(i));
    ini.writeBool("How", "Verify", true);
    ini.writeInteger("How", "Mode", 3);
    EXPECT_EQ(readAll(path), "[Include]\nFiles0=/old\n[Other]\nkeep=1\n")
        << "nothing written before endUpdate";
    ini.endUpdate();
    EXPECT_EQ(
        readAll(path),
        "[Other]\nkeep=1\n[Include]\nFiles0=/d0 /S\nFiles1=/d1 /S\nFiles2=/d2 /S\n[How]\nVerify=1\nMode=3\n");
}

TEST_F(IniFileTest, EachWriteStartsFromTheFileOnDisk)
{
    // Both objects exist before either one writes. The second write keeps the first one's key
    // because every write reads the file on disk again.
    IniFile first(path);
    IniFile second(path);
    first.writeString("BaseDados", "wcaminho", "/a.db");
    second.writeString("BaseDados", "wcaminho_fotos", "/fotos/");
    const IniFile reread(path);
    EXPECT_EQ(reread.readString("BaseDados", "wcaminho"), "/a.db");
    EXPECT_EQ(reread.readString("BaseDados", "wcaminho_fotos"), "/fotos/");
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    writeAll(path, "[How]\nMode=3\nNeg=-5\nText=abc\nEmpty=\nYes=1\nNo=0\nTwo=2\n");
    const IniFile ini(path);
    struct Case
    {
        const char *key;
        int asInteger;
        bool asBool;
    };
    // A value that is not an integer, is empty or is missing gives the default 7. readBool treats
    // 0 as false and any other integer as true, and it returns its default for text, as the last
    // check shows with false.
    const Case cases[] = {
        {"Mode", 3, true}, {"Neg", -5, true}, {"Text", 7, true}, {"Empty", 7, true},
        {"Yes", 1, true},  {"No", 0, false},  {"Two", 2, true},  {"Missing", 7, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ini.readInteger("How", c.key, 7), c.asInteger) << c.key;
        EXPECT_EQ(ini.readBool("How", c.key, true), c.asBool) << c.key;
    }
    EXPECT_FALSE(ini.readBool("How", "Text", false));
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldChangeTheFileStructure)
{
    const QByteArray original = "[S]\nk=v\n";
    writeAll(path, original);
    struct Case
    {
        const char *section, *key, *value;
    };
    // Written as given, each case would add a line, a key, a comment or a section, or would name
    // nothing. Every one is refused with IniError, and the file keeps its original bytes.
    const Case cases[] = {
        {"S", "k", "one\ntwo=injected"}, {"S", "k", "one\rtwo"}, {"S", "a=b", "v"},
        {"S", ";comment", "v"},          {"S", "[T]", "v"},      {"S", "", "v"},
        {"S", "two\nlines", "v"},        {"S]x", "k", "v"},      {"", "k", "v"},
    };
    IniFile ini(path);
    for (const Case &c : cases)
        EXPECT_THROW(ini.writeString(c.section, c.key, c.value), IniError) << c.section << "/" << c.key;
    EXPECT_EQ(readAll(path), original);
}

TEST_F(IniFileTest, FailedSaveLeavesTheOldFileWhole)
{
    const QByteArray original = "[BaseDados]\r\nwcaminho=C:\\igreja.mdb\r\n";
    writeAll(path, original);

    // Cap the size of files this process may write: the new file cannot be
    // written out, whoever runs the test (root included).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit capped = saved;
    // The 1024-byte cap is smaller than the 4096-character value, so the save cannot finish. With
    // SIGXFSZ ignored just above, going past the cap makes the write fail with an error instead of
    // ending the process. The limit is restored before the checks.
    capped.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    try {
        IniFile(path).writeString("BaseDados", "wcaminho", QString(4096, u'x'));
        ADD_FAILURE() << "the save should have failed";
    } catch (const IniError &e) {
        // The error's message names the file that could not be saved.
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(readAll(path), original);
    // Hidden files are listed too, so any temporary file left behind by the failed save would
    // appear here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("Vesmar.ini"))
        << "no temporary file left behind";
}

TEST_F(IniFileTest, UnwritablePlacesRaiseErrors)
{
    // Both a missing parent folder and a path that is itself a folder raise IniError, and the
    // folder is not replaced.
    const QString cases[] = {
        dir.filePath("missing-folder/Vesmar.ini"),
        dir.path(), // a folder where the file should be
    };
    for (const QString &target : cases) {
        IniFile ini(target);
        EXPECT_THROW(ini.writeString("S", "k", "v"), IniError) << target.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST_F(IniFileTest, OwnerOnlyFilesStaySo)
{
    IniFile secret(path);
    // The first save makes the file readable and writable by its owner only. A later save through
    // another object, never told this, keeps those permissions.
    secret.setOwnerOnly(true);
    secret.writeString("dados", "A1", "B2");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(path) & (ownerOnly | others), ownerOnly);

    IniFile(path).writeString("BaseDados", "wcaminho", "/a.db");
    EXPECT_EQ(QFile::permissions(path) & (ownerOnly | others), ownerOnly);
}

} // namespace
