// The restore's writer threads settle every file they are given, however it
// ends: a wait for a file always ends, and a file given up leaves nothing.
// Neither they nor the decoding workers are woken for every piece of work,
// so each test also checks that work given without a wake is done once the
// caller waits for it.
#include "EngineFixture.h"

#include "RestoreWriters.h"
#include "TaskRunner.h"

#include <atomic>
#include <stdexcept>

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

TEST_F(TsnWriterPool, SmallFilesGivenWithoutAWaitAreAllWritten)
{
    // More small files than two writers take ahead, none waited for until
    // the end: the caller waits for room on the way.
    TWriterPool pool(2, false);
    std::vector<TRestoreTarget> targets(37, target);
    std::vector<std::shared_ptr<const TWrittenFile>> files;
    TArchiveReader::Extracted small;
    small.size = 100;
    small.crc = Crc32Update(Crc32Start, bytes.data(), 100);
    TArchiveEntry smallEntry = entry;
    smallEntry.Size = 100;
    smallEntry.Crc = small.crc;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        targets[i].relative = "f" + std::to_string(i) + ".txt";
        files.push_back(
            EndsWithin(std::chrono::seconds(10), [&] { return pool.Begin(smallEntry, targets[i]); }));
        Give(pool, 100);
        pool.End(small, true);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(EndsWithin(std::chrono::seconds(10), [&] { return pool.Wait(*files[i]).kind; }),
                  TFileOutcome::TKind::Restored);
        EXPECT_EQ(ReadBytes(root / "out" / targets[i].relative), bytes.substr(0, 100));
    }
}

TEST(TsnTaskRunner, TasksBelowTheWakeBacklogRunOnceWaitedFor)
{
    std::vector<std::atomic<int>> runs(8);
    TTaskRunner runner(
        3, runs.size(),
        [&](unsigned, std::uint64_t task) {
            ++runs[task];
            if (task == 5)
                throw std::runtime_error("task 5");
        },
        100);
    // One at a time, never as many as wake a worker.
    for (std::uint64_t task = 0; task < runs.size(); ++task) {
        runner.Release(task + 1);
        if (task % 3 == 0)
            EndsWithin(std::chrono::seconds(10), [&] {
                runner.Wait(task);
                return 0;
            });
    }
    for (std::uint64_t task = 0; task < runs.size(); ++task) {
        if (task == 5)
            EXPECT_THROW(EndsWithin(std::chrono::seconds(10),
                                    [&] {
                                        runner.Wait(task);
                                        return 0;
                                    }),
                         std::runtime_error);
        else if (task % 3 != 0)
            EndsWithin(std::chrono::seconds(10), [&] {
                runner.Wait(task);
                return 0;
            });
        EXPECT_EQ(runs[task].load(), 1) << "task " << task;
    }
}

} // namespace
