// The archive as one file on an FTP server, sent or fetched record by record
// over one passive data connection. An upload goes to "<name>.partial" and
// takes the archive's name only when the server has stored it whole, so a
// previous archive of that name survives a failed or interrupted backup.
#include "ArchiveMedium.h"
#include "ormtcpip.h"
#include "RunContext.h"
#include "tsnerrors.h"

namespace {

class TFtpMedium : public TArchiveMedium
{
public:
    TFtpMedium(TRunContext &run, TStreamMode mode, const std::string &archivePath)
        : run_(run)
        , mode_(mode)
        , name_(archivePath)
        , partialName_(archivePath + ".partial")
    {
        const TFTPConnection &connection = run.Settings().FTPConnection;
        try {
            client_.ConnectServer(connection.HostName, connection.UserName, connection.Password,
                                  connection.Port);
            if (mode == TStreamMode::Write)
                client_.StoreFile(partialName_);
            else
                client_.RetrieveFile(archivePath);
        } catch (const TOrmFTPException &) {
            throw ETsn_FTPError(TsnText::FtpConnection);
        }
    }

    void WriteRecord(const std::uint8_t *record) override
    {
        const int size = static_cast<int>(ArchiveRecordSize);
        // A send that stops short means the server or the network is gone:
        // a lost connection, not a full disk.
        if (client_.SendData(record, size) < size)
            throw ETsn_FTPError(TsnText::FtpConnectionLost);
    }

    void ReadRecord(std::uint8_t *record) override
    {
        const int size = static_cast<int>(ArchiveRecordSize);
        if (client_.ReceiveData(record, size) < size)
            throw ETsn_BackupReadError(TsnText::EarlyEndOfFile);
    }

    void Close() override
    {
        if (mode_ == TStreamMode::Write) {
            // Only the server's closing reply says the file was stored whole.
            try {
                client_.CloseTransfer();
                client_.RenameFile(partialName_, name_);
            } catch (const TOrmFTPException &error) {
                Abandon();
                throw ETsn_FTPError(error.what());
            }
        } else {
            // A reader stops at the archive's last record, or earlier when it
            // only wanted the file table; the server may call that an aborted
            // transfer. What was read has been checked by the reader itself.
            try {
                client_.CloseTransfer();
            } catch (const TOrmFTPException &) { }
        }
        client_.Disconnect();
    }

    // An unfinished upload is removed from the server when it still answers;
    // one that stays there is named in the run's log.
    void Abandon() noexcept override
    {
        if (mode_ == TStreamMode::Write && !abandoned_) {
            abandoned_ = true;
            try {
                client_.CloseTransfer();
            } catch (const TOrmFTPException &) { }
            // A server that no longer answers (or refuses) keeps the
            // "<name>.partial" upload, which never takes the archive's name.
            if (!client_.DeleteFile(partialName_)) {
                try {
                    run_.LogLine("The unfinished upload " + partialName_
                                 + " could not be removed from the FTP server");
                } catch (const std::exception &) {
                    // Only a failed run abandons its archive: a log that cannot
                    // take the line changes nothing of that.
                }
            }
        }
        client_.Disconnect();
    }

private:
    TRunContext &run_;
    TStreamMode mode_;
    std::string name_;
    std::string partialName_;
    bool abandoned_ = false;
    TOrm_FTP client_;
};

} // namespace

std::unique_ptr<TArchiveMedium> CreateFtpMedium(TRunContext &run, TStreamMode mode,
                                                const std::string &archivePath)
{
    return std::make_unique<TFtpMedium>(run, mode, archivePath);
}
