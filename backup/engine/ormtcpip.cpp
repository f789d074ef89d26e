#include "ormtcpip.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace {

constexpr int ConnectionFailedCode = 999;

void closeSocket(int &socket, int how)
{
    if (socket < 0)
        return;
    ::shutdown(socket, how);
    ::close(socket);
    socket = -1;
}

// A control line must stay one line: a CR or LF in a name, user or password
// would let it carry further commands to the server.
void requireSingleLine(const std::string &text)
{
    if (text.find_first_of("\r\n") != std::string::npos)
        throw TOrmFTPException("Line break in FTP command argument");
}

int replyCode(const std::string &line)
{
    int code = 0;
    if (line.size() < 3)
        return ConnectionFailedCode;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return ConnectionFailedCode;
    }
    std::from_chars(line.data(), line.data() + 3, code);
    return code;
}

bool waitFor(int socket, short events, std::chrono::milliseconds timeout)
{
    pollfd entry{socket, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

TOrm_FTP::TOrm_FTP() = default;

TOrm_FTP::~TOrm_FTP()
{
    Disconnect();
}

void TOrm_FTP::Disconnect()
{
    closeSocket(data_, SHUT_WR);
    closeSocket(control_, SHUT_WR);
}

bool TOrm_FTP::ResolveHost(const std::string &host)
{
    if (host.empty())
        return false;
    if (::inet_pton(AF_INET, host.c_str(), &address_) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *answer = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &answer) != 0 || !answer)
        return false;
    address_ = reinterpret_cast<const sockaddr_in *>(answer->ai_addr)->sin_addr;
    ::freeaddrinfo(answer);
    return true;
}

// Connects to the server's address on the given port within the time-out;
// the socket then blocks, each send and receive at most for the time-out.
int TOrm_FTP::OpenSocket(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    peer.sin_addr = address_;

    bool connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0;
    if (!connected && errno == EINPROGRESS && waitFor(socket, POLLOUT, timeout_)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout_);
    const timeval limit{static_cast<time_t>(seconds.count()),
                        static_cast<suseconds_t>((timeout_ - seconds).count() * 1000)};
    if (!connected || ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) & ~O_NONBLOCK) != 0
        || ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0
        || ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

void TOrm_FTP::ConnectServer(const std::string &host, const std::string &userName,
                             const std::string &password, int port)
{
    requireSingleLine(userName);
    requireSingleLine(password);
    port_ = port;
    if (!ResolveHost(host))
        throw TOrmFTPException("Couldn't resolve hostname " + host);
    control_ = OpenSocket(port_);
    if (control_ < 0)
        throw TOrmFTPException("Couldnt open output socket");
    ReadReply(); // greeting

    // A server that needs no password logs the user in at once (230).
    const int userReply = Command("USER " + userName);
    if (userReply != 230) {
        if (userReply > 200 && userReply != 331)
            throw TOrmFTPException("USER resulted in " + std::to_string(userReply));
        RequireReply("PASS " + password, "PASS", 230);
    }
    RequireReply("TYPE I", "TYPE I", 200);
}

// Sends a command and raises "<label> resulted in <code>" when the reply
// code is above highestGood. The label never holds the argument, so the
// password stays out of every message.
void TOrm_FTP::RequireReply(const std::string &line, const char *label, int highestGood)
{
    const int code = Command(line);
    if (code > highestGood)
        throw TOrmFTPException(std::string(label) + " resulted in " + std::to_string(code));
}

// The data connection goes to the server the control connection reached,
// whatever host the PASV reply names: a reply must not send the archive to a
// third machine. Only the port is taken from the reply.
void TOrm_FTP::EnterPassiveMode()
{
    if (Command("PASV") != 227)
        throw TOrmFTPException("FTP" + replyText_);

    const auto open = replyText_.find('(');
    const auto close = replyText_.find(')', open == std::string::npos ? 0 : open);
    std::vector<int> numbers;
    if (open != std::string::npos && close != std::string::npos) {
        const char *at = replyText_.data() + open + 1;
        const char *end = replyText_.data() + close;
        while (at < end) {
            int value = -1;
            const auto [next, error] = std::from_chars(at, end, value);
            if (error != std::errc() || value < 0 || value > 255)
                break;
            numbers.push_back(value);
            at = next;
            if (at < end && *at == ',')
                ++at;
            else
                break;
        }
    }
    if (numbers.size() != 6 || (numbers[4] == 0 && numbers[5] == 0))
        throw TOrmFTPException("Couldnt open output socket");
    data_ = OpenSocket(numbers[4] * 256 + numbers[5]);
    if (data_ < 0)
        throw TOrmFTPException("Couldnt open output socket");
}

void TOrm_FTP::StoreFile(const std::string &name)
{
    requireSingleLine(name);
    EnterPassiveMode();
    RequireReply("TYPE I", "TYPE I", 200);
    RequireReply("STOR " + name, "STOR", 200);
}

// Fetches the file under the path StoreFile was given: from the log-in
// folder, change into the path's folder (when it has one) and fetch the name.
void TOrm_FTP::RetrieveFile(const std::string &path)
{
    requireSingleLine(path);
    connectionEnded_ = false;
    const auto split = path.find_last_of("/\\:");
    const std::string folder = split == std::string::npos ? std::string() : path.substr(0, split + 1);
    const std::string name = split == std::string::npos ? path : path.substr(split + 1);
    if (!folder.empty())
        RequireReply("CWD " + folder, "CWD", 299);
    EnterPassiveMode();
    RequireReply("TYPE I", "TYPE I", 200);
    RequireReply("RETR " + name, "RETR", 200);
}

int TOrm_FTP::SendData(const void *bytes, int count)
{
    if (data_ < 0)
        return -1;
    const auto *from = static_cast<const char *>(bytes);
    int sent = 0;
    while (sent < count) {
        const ssize_t put = ::send(data_, from + sent, static_cast<std::size_t>(count - sent), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return sent > 0 ? sent : -1;
        sent += static_cast<int>(put);
    }
    return sent;
}

int TOrm_FTP::ReceiveData(void *area, int count)
{
    if (data_ < 0)
        return 0;
    auto *into = static_cast<char *>(area);
    int total = 0;
    while (total < count) {
        const ssize_t got = ::recv(data_, into + total, static_cast<std::size_t>(count - total), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) // end of the file, a dropped connection or the time-out
            break;
        total += static_cast<int>(got);
    }
    return total;
}

void TOrm_FTP::CloseTransfer()
{
    if (data_ < 0)
        return; // no transfer open, no reply to wait for
    closeSocket(data_, SHUT_RDWR);
    const int code = ReadReply();
    if (code > 299)
        throw TOrmFTPException("Close file resulted in " + std::to_string(code));
}

void TOrm_FTP::RenameFile(const std::string &from, const std::string &to)
{
    requireSingleLine(from);
    requireSingleLine(to);
    const int code = Command("RNFR " + from);
    if (code != 350)
        throw TOrmFTPException("RNFR resulted in " + std::to_string(code));
    RequireReply("RNTO " + to, "RNTO", 299);
}

bool TOrm_FTP::DeleteFile(const std::string &name)
{
    requireSingleLine(name);
    const int code = Command("DELE " + name);
    return code >= 200 && code <= 299;
}

void TOrm_FTP::SendCommand(const std::string &line)
{
    std::size_t sent = 0;
    while (control_ >= 0 && sent < line.size()) {
        const ssize_t put = ::send(control_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            connectionEnded_ = true;
            return;
        }
        sent += static_cast<std::size_t>(put);
    }
}

int TOrm_FTP::Command(const std::string &line)
{
    SendCommand(line + "\r\n");
    return ReadReply();
}

bool TOrm_FTP::ReadReplyLine(std::string &line)
{
    line.clear();
    while (!connectionEnded_ && control_ >= 0) {
        // A line without end, or a reply that goes on for ever, is a server
        // that cannot be talked to.
        if (line.size() >= MaxReplyLine || std::chrono::steady_clock::now() > replyDeadline_) {
            connectionEnded_ = true;
            break;
        }
        char byte;
        const ssize_t got = ::recv(control_, &byte, 1, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) { // closed, failed, or silent for the whole time-out
            connectionEnded_ = true;
            break;
        }
        if (byte == '\n')
            return true;
        if (byte != '\r')
            line += byte;
    }
    return false;
}

// A reply is one line "NNN text", or a first line "NNN-text" followed by
// any lines up to one that starts with the same "NNN " (RFC 959). A reply
// cut off by a lost connection counts as code 999.
int TOrm_FTP::ReadReply()
{
    replyDeadline_ = std::chrono::steady_clock::now() + timeout_;
    std::string line;
    if (!ReadReplyLine(line))
        return ConnectionFailedCode;
    const int code = replyCode(line);
    replyText_ = line.size() > 4 ? line.substr(4) : std::string();
    if (code != ConnectionFailedCode && line.size() > 3 && line[3] == '-') {
        const std::string last = line.substr(0, 3) + " ";
        do {
            if (!ReadReplyLine(line))
                return ConnectionFailedCode;
        } while (line.compare(0, 4, last) != 0);
    }
    return code;
}
