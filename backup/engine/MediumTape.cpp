// The archive on a SCSI tape: one 4096-byte tape block per record, a file
// mark after each archived file. Every failed transfer is an error of the
// run: a record the drive did not take, or did not hand back, never passes
// as written or read.
#include "ArchiveMedium.h"
#include "RunContext.h"
#include "tsnerrors.h"
#include "wnaspi32.h"

namespace {

constexpr int BlankCheck = 0x08; // sense key: the recorded data has ended

bool IsEndOfData(int status)
{
    return status > 0 && (status & 0x0F) == BlankCheck;
}

class TTapeMedium : public TArchiveMedium
{
public:
    TTapeMedium(TRunContext &run, TStreamMode mode)
        : mode_(mode)
    {
        // While the drive works (a rewind can take minutes) the windows stay alive.
        auto processMessages = [&run] {
            if (run.Events().OnProcessMessages)
                run.Events().OnProcessMessages();
        };
        try {
            tape_ = std::make_unique<TSCSITape>(processMessages);
        } catch (const TASPIException &) {
            throw ETsn_CreateStreamError(TsnText::CreateStream);
        }
        switch (tape_->OpenTape()) {
        case -1:
            throw ETsn_TapeError("ASPI-Manager not found");
        case -2:
            throw ETsn_TapeError("No SCSI host adapter found");
        case -3:
            throw ETsn_TapeError("No SCSI tape drive found");
        default:
            break;
        }
        if (tape_->RewindTape(true) != SCSI_STATUS_OK)
            throw ETsn_TapeError("Tape could not be rewound");
        // A drive left at another block length would write nothing the
        // archive needs: refuse to go on rather than record file marks only.
        if (tape_->SetTapeBlockSize(static_cast<int>(ArchiveRecordSize)) != SCSI_STATUS_OK)
            throw ETsn_TapeError("Tape block length could not be set");
    }

    bool IsTape() const override { return true; }

    void WriteRecord(const std::uint8_t *record) override
    {
        if (tape_->WriteTapeBlock(record, static_cast<int>(ArchiveRecordSize)) != SCSI_STATUS_OK)
            throw ETsn_TapeError("Tape error during write of archive");
    }

    void ReadRecord(std::uint8_t *record) override
    {
        int count = 0;
        const int status = tape_->ReadTapeBlock(record, static_cast<int>(ArchiveRecordSize), count);
        if (IsEndOfData(status))
            throw ETsn_BackupReadError(TsnText::EarlyEndOfFile);
        if (status != SCSI_STATUS_OK || count != static_cast<int>(ArchiveRecordSize))
            throw ETsn_TapeError("Tape error during read of archive");
    }

    void WriteFileMark() override
    {
        if (tape_->WriteTapeFilemark() != SCSI_STATUS_OK)
            throw ETsn_TapeError(TsnText::FilemarkWrite);
    }

    void SpaceFilemarks(std::int32_t count) override
    {
        const int status = tape_->SpaceFilemarks(count);
        if (IsEndOfData(status))
            throw ETsn_BackupReadError(TsnText::EarlyEndOfFile);
        if (status != SCSI_STATUS_OK)
            throw ETsn_TapeError("Tape error during space over filemarks");
    }

    // An unload writes what the drive still buffers before the cartridge
    // comes out; one that fails leaves that to Close.
    void Unload() override { unloaded_ = tape_->UnloadTape() == SCSI_STATUS_OK; }

    void Close() override
    {
        if (mode_ == TStreamMode::Write && !unloaded_ && tape_->FlushTapeBuffer() != SCSI_STATUS_OK)
            throw ETsn_TapeError("Tape error during write of archive");
        tape_.reset(); // rewinds without waiting
    }

    void Abandon() noexcept override
    {
        try {
            tape_.reset();
        } catch (...) {
            // Nothing left to tell: the run has already failed.
        }
    }

private:
    TStreamMode mode_;
    std::unique_ptr<TSCSITape> tape_;
    bool unloaded_ = false;
};

} // namespace

std::unique_ptr<TArchiveMedium> CreateTapeMedium(TRunContext &run, TStreamMode mode)
{
    return std::make_unique<TTapeMedium>(run, mode);
}
