// The archive as one file on an FTP server, sent or fetched record by record
// over one passive data connection.
#include "ArchiveMedium.h"
#include "ormtcpip.h"
#include "tessarnpro.h"
#include "tsnerrors.h"

namespace {

class TFtpMedium : public TArchiveMedium {
public:
    TFtpMedium(TTessarnPro &engine, TStreamMode mode, const std::string &archivePath)
        : mode_(mode)
    {
        const TFTPConnection &connection = engine.FTPConnection;
        try {
            client_.ConnectServer(connection.HostName, connection.UserName, connection.Password,
                                  connection.Port);
            if (mode == TStreamMode::Write)
                client_.StoreFile(archivePath);
            else
                client_.RetrieveFile(archivePath);
        } catch (const TOrmFTPException &) {
            throw ETsn_FTPError(TsnText::FtpConnection);
        }
    }

    void WriteRecord(const std::uint8_t *record) override
    {
        const int size = static_cast<int>(ArchiveRecordSize);
        if (client_.SendData(record, size) < size)
            throw ETsn_DiskFullError(TsnText::DiskFull);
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
            } catch (const TOrmFTPException &error) {
                client_.Disconnect();
                throw ETsn_FTPError(error.what());
            }
        } else {
            // A reader stops at the archive's last record, or earlier when it
            // only wanted the file table; the server may call that an aborted
            // transfer. What was read has been checked by the reader itself.
            try {
                client_.CloseTransfer();
            } catch (const TOrmFTPException &) {
            }
        }
        client_.Disconnect();
    }

    void Abandon() noexcept override { client_.Disconnect(); }

private:
    TStreamMode mode_;
    TOrm_FTP client_;
};

} // namespace

std::unique_ptr<TArchiveMedium> CreateFtpMedium(TTessarnPro &engine, TStreamMode mode,
                                                const std::string &archivePath)
{
    return std::make_unique<TFtpMedium>(engine, mode, archivePath);
}
