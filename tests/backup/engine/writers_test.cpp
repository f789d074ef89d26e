// The restore's writer threads settle every file they are given, however it
// ends: a wait for a file always ends, and a file given up leaves nothing.
#include "EngineFixture.h"

#include "RestoreWriters.h"

namespace {

class TsnWriterPool : public TsnEngine
{
protected:
    void SetUp() override
    {
        TsnEngine::SetUp();
        target.root = (root / "out").string() + "/";
        target.relative = "ata.txt";
        fs::create_directories(root / "out");
        entry.Path = "/igreja/ata.txt";
        entry.Size = std::uint32_t(bytes.size());
        entry.Crc = Crc32Update(Crc32Start, bytes.data(), bytes.size());
        entry.Date = 45000;
        whole.size = bytes.size();
        whole.crc = entry.Crc;
    }

    void Give(TWriterPool &pool, std::size_t length)
    {
        pool.Sink().Take(reinterpret_cast<const std::uint8_t *>(bytes.data()), length);
    }

    const std::string bytes = TextBytes(70000);
    TRestoreTarget target;
    TArchiveEntry entry;
    TArchiveReader::Extracted whole;
};

TEST_F(TsnWriterPool, AFileWaitedForBeforeItsEndIsGivenUpNotWaitedForEver)
{
    TWriterPool pool(3, false);
    const auto open = pool.Begin(entry, target);
    Give(pool, 30000);
    const TFileOutcome outcome = EndsWithin(std::chrono::seconds(10), [&] { return pool.Wait(*open); });
    EXPECT_EQ(outcome.kind, TFileOutcome::TKind::Untouched);
    EXPECT_FALSE(fs::exists(root / "out" / "ata.txt"));
    EXPECT_FALSE(TreeHoldsPartialFiles(root / "out"));

    // The pool goes on: the next file is written whole.
    const auto next = pool.Begin(entry, target);
    Give(pool, bytes.size());
    pool.End(whole, true);
    EXPECT_EQ(pool.Wait(*next).kind, TFileOutcome::TKind::Restored);
    EXPECT_TRUE(ReadBytes(root / "out" / "ata.txt") == bytes);
}

TEST_F(TsnWriterPool, FilesGivenUpOrBegunOverAreDoneAndLeaveTheTargetAsItWas)
{
    WriteBytes(root / "out" / "ata.txt", "original");
    TWriterPool pool(2, false);
    // Begun over: the first file was never ended.
    const auto overtaken = pool.Begin(entry, target);
    Give(pool, 100);
    const auto abandoned = pool.Begin(entry, target);
    Give(pool, 100);
    pool.Abandon();
    // Ended after the run gave up.
    const auto late = pool.Begin(entry, target);
    Give(pool, bytes.size());
    pool.GiveUpUnfinished();
    pool.End(whole, true);
    for (const auto &file : {overtaken, abandoned, late}) {
        EXPECT_EQ(EndsWithin(std::chrono::seconds(10), [&] { return pool.Wait(*file).kind; }),
                  TFileOutcome::TKind::Untouched);
    }
    EXPECT_EQ(ReadBytes(root / "out" / "ata.txt"), "original");
    EXPECT_FALSE(TreeHoldsPartialFiles(root / "out"));
}

} // namespace
