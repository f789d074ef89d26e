// TOrm_FTP: a minimal FTP client (RFC 959) that moves one file per client
// over a passive-mode data connection in image type. The archive stream
// stores an archive with it (StoreFile, SendData..., CloseTransfer) or fetches
// one (RetrieveFile, ReceiveData..., CloseTransfer).
//
// Every connect, send and receive is bounded by the client's time-out, so a
// server that stops answering ends the transfer instead of hanging the run;
// a whole reply must also arrive within the time-out, and a reply line is at
// most MaxReplyLine bytes, so a server that talks without end cannot hang it
// either.
// The password is sent to the server and kept nowhere else.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

class TOrmFTPException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TOrm_FTP
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{30000};
    static constexpr std::size_t MaxReplyLine = 8192;

    TOrm_FTP();
    // Closes whatever connection is open (no QUIT: the server sees the close).
    ~TOrm_FTP();

    TOrm_FTP(const TOrm_FTP &) = delete;
    TOrm_FTP &operator=(const TOrm_FTP &) = delete;

    // Longest wait for a connect, a reply or a piece of data.
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Control connection and log-in; raises TOrmFTPException.
    void ConnectServer(const std::string &host, const std::string &userName, const std::string &password,
                       int port);
    // Starts an upload: the data connection is open and the server waits for data.
    void StoreFile(const std::string &name);
    // Starts a download of a file stored under the same name by StoreFile.
    void RetrieveFile(const std::string &path);
    // Bytes sent, or -1 when nothing could be sent.
    int SendData(const void *bytes, int count);
    // Receives until count bytes have arrived, the server ends the data
    // connection, or the time-out passes; the number of bytes received.
    int ReceiveData(void *area, int count);
    // Closes the data connection and checks the server's closing reply
    // (nothing when no transfer is open).
    void CloseTransfer();
    // Gives a stored file another name (RNFR/RNTO); raises TOrmFTPException.
    void RenameFile(const std::string &from, const std::string &to);
    // Removes a stored file; false when the server refused or is gone.
    [[nodiscard]] bool DeleteFile(const std::string &name);
    void Disconnect();

    const std::string &ReplyText() const { return replyText_; }

private:
    [[nodiscard]] bool ResolveHost(const std::string &host);
    int OpenSocket(int port);
    void EnterPassiveMode();
    void SendCommand(const std::string &line);
    int Command(const std::string &line);
    [[nodiscard]] bool ReadReplyLine(std::string &line);
    int ReadReply();
    void RequireReply(const std::string &line, const char *label, int highestGood);

    std::chrono::milliseconds timeout_ = DefaultTimeout;
    std::chrono::steady_clock::time_point replyDeadline_{};
    bool connectionEnded_ = false;
    std::string replyText_;
    int port_ = 0;
    in_addr address_{};
    int control_ = -1;
    int data_ = -1;
};
