// Archives kept in the source tree (archives/ beside this file): written once
// by the engine from a fixed tree, they must read back the same for as long as
// the format lives. The tree was /tmp/amostra: ata.txt (TextBytes(5000, 11)),
// vazio.txt (empty) and fotos/culto.bin (NoiseBytes(9000, 12)), all dated
// 2026-01-01 00:00 UTC; each archive's comment is "Amostra <name>".
//   stored     no compression, CRCs
//   quick      quick compression
//   encrypted  maximum compression, key "chave-da-amostra"
//   spanned    no compression, two volumes
//   damaged    stored with one bit of ata.txt's data flipped
// Hostile inputs, and those found by scripts/fuzz-archive, go to
// archives/fuzz/: each must be read, restored and verified without a crash or
// anything left behind.
#include "EngineFixture.h"

namespace {

fs::path Samples()
{
    return fs::path(std::getenv("VESMAR_SOURCE_DIR")) / "tests" / "backup" / "engine" / "archives";
}

class TsnSampleArchive : public TsnEngine
{
protected:
    void UseSample(const std::string &name, const std::string &key = {})
    {
        engine.BackupDestination = Samples().string();
        engine.ArchiveBaseName = name;
        engine.SpanDisks = true;
        engine.EncryptData = !key.empty();
        engine.EncryptKey = key;
        engine.OnNextDisk = [](std::int32_t, TReaction &reaction) { reaction = AW_ABORT; };
    }

    std::string RestoredSample(const std::string &name) const
    {
        return ReadBytes(root / "restored" / "tmp" / "amostra" / name);
    }
};

TEST_F(TsnSampleArchive, EachSampleReadsBackAsItWasWritten)
{
    const struct
    {
        const char *name;
        const char *key;
        bool damaged;
    } samples[] = {
        {"stored", "", false},  {"quick", "", false},  {"encrypted", "chave-da-amostra", false},
        {"spanned", "", false}, {"damaged", "", true},
    };
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.name);
        UseSample(sample.name, sample.key);
        ASSERT_EQ(engine.ReadArchiveInfo(), 0);
        EXPECT_EQ(engine.Comment, std::string("Amostra ") + (sample.damaged ? "stored" : sample.name));
        EXPECT_EQ(engine.ArchiveEncrypted(), *sample.key != 0);
        ASSERT_EQ(engine.FileEntries().size(), 3u);
        EXPECT_EQ(engine.FileEntries()[0].Path, "/tmp/amostra/ata.txt");
        EXPECT_EQ(engine.FileEntries()[0].Date, 46023.0) << "2026-01-01";

        fs::remove_all(root / "restored");
        EXPECT_EQ(RestoreAll(), 0) << Log();
        EXPECT_EQ(engine.Statistic().FilesFailed, sample.damaged ? 1 : 0) << Log();
        std::string ata = TextBytes(5000, 11);
        if (sample.damaged)
            ata[10] ^= 0x20; // kept under its name: nothing was there
        EXPECT_TRUE(RestoredSample("ata.txt") == ata);
        EXPECT_TRUE(fs::exists(root / "restored" / "tmp" / "amostra" / "vazio.txt"));
        EXPECT_TRUE(RestoredSample("vazio.txt").empty());
        EXPECT_TRUE(RestoredSample("fotos/culto.bin") == NoiseBytes(9000, 12));
    }
}

TEST_F(TsnSampleArchive, TheEncryptedSampleWithAWrongKeyRestoresNothing)
{
    UseSample("encrypted", "chave-errada-123");
    EXPECT_EQ(RestoreAll(), 3);
    EXPECT_FALSE(fs::exists(root / "restored" / "tmp" / "amostra" / "ata.txt"));
    EXPECT_NE(Log().find("the password is probably wrong"), std::string::npos) << Log();
}

TEST_F(TsnSampleArchive, FuzzFindingsAreReadWithoutHarm)
{
    const fs::path findings = Samples() / "fuzz";
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    fs::create_directories(archives);
    setenv("TMP", tmp.c_str(), 1);
    for (const auto &finding : fs::directory_iterator(findings)) {
        SCOPED_TRACE(finding.path().string());
        fs::copy_file(finding.path(), archives / "finding", fs::copy_options::overwrite_existing);
        engine.BackupDestination = archives.string();
        engine.ArchiveBaseName = "finding";
        engine.SpanDisks = false;
        try {
            EXPECT_NE(RestoreAll(), 0);
            EXPECT_NE(engine.Verify(), 0);
        } catch (const ETsn_Error &) { }
        EXPECT_TRUE(fs::is_empty(tmp));
    }
    unsetenv("TMP");
}

} // namespace
