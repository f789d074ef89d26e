// TOrm_FTP against a real FTP server on 127.0.0.1.
#include "FtpServer.h"
#include "MediaTestSupport.h"
#include "ormtcpip.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Record size in bytes; transfers below send and read in this size and check each call's count
// against it.
constexpr int Record = 4096;

// Byte i is (i*131 + variant) mod 251; with variant 1 the bytes run 1, 132, 12 (263 mod 251). The
// period of 251 is not a divisor of 4096, so two records of one file differ, and each variant
// gives a different file.
std::vector<char> pattern(std::size_t size, int variant)
{
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(variant)) % 251);
    return bytes;
}

// A socket listening on 127.0.0.1 at a free port (given back in port), or -1.
int loopbackListener(int &port)
{
    // The address is zeroed, so its port is 0 and bind takes any free port; getsockname then reads
    // back which one was chosen.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 4) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

class FtpClientTest : public ::testing::Test
{
protected:
    FtpServer &start(std::vector<std::string> options = {})
    {
        // The new server starts on the same root folder before the assignment ends the previous
        // one; a failed start fails the test but still returns the server, whose port is then 0.
        server_ = std::make_unique<FtpServer>(root_ / "server", std::move(options));
        EXPECT_TRUE(server_->running());
        return *server_;
    }

    void connect(TOrm_FTP &client)
    {
        client.ConnectServer("127.0.0.1", FtpServer::User, FtpServer::Password, server_->port());
    }

    // The message of the exception the call raises, or "" when it raises none.
    template<class Call> static std::string failure(Call &&call)
    {
        // Only TOrmFTPException is caught; any other exception leaves the test.
        try {
            call();
        } catch (const TOrmFTPException &error) {
            return error.what();
        }
        return {};
    }

    // Declared before root_ and server_, so the folder exists when root_ copies its path and is
    // removed only after the server has been killed.
    TestFolder folder_{"ftp-client"};
    const fs::path root_ = folder_.path();
    std::unique_ptr<FtpServer> server_;
};

TEST_F(FtpClientTest, StoresAndFetchesBackTheSameFileUnderTheSamePath)
{
    start();
    fs::create_directories(root_ / "server" / "sets");
    // Each pair holds the name given to the client and where the file must land under the server
    // root; the leading slash shows an absolute name resolving against that root.
    const std::vector<std::pair<std::string, fs::path>> names = {
        {"plain.arc", "plain.arc"},
        {"sets/nested.arc", "sets/nested.arc"},
        {"/sets/absolute.arc", "sets/absolute.arc"},
    };
    int variant = 0;
    for (const auto &[remote, onServer] : names) {
        SCOPED_TRACE(remote);
        // A new variant per name, so a file holding another file's bytes fails the comparison.
        const std::vector<char> data = pattern(3 * Record, ++variant);
        {
            // A separate client uploads and is destroyed before the server's copy is read, then a
            // fresh client downloads.
            TOrm_FTP client;
            connect(client);
            client.StoreFile(remote);
            for (int at = 0; at < 3 * Record; at += Record)
                ASSERT_EQ(client.SendData(data.data() + at, Record), Record);
            client.CloseTransfer();
        }
        EXPECT_EQ(fileBytes(root_ / "server" / onServer), data);

        TOrm_FTP client;
        connect(client);
        client.RetrieveFile(remote);
        std::vector<char> back(3 * Record);
        for (int at = 0; at < 3 * Record; at += Record)
            ASSERT_EQ(client.ReceiveData(back.data() + at, Record), Record);
        char more;
        // After exactly three records a further read must give 0, so the download carries nothing
        // extra.
        EXPECT_EQ(client.ReceiveData(&more, 1), 0);
        client.CloseTransfer();
        EXPECT_EQ(back, data);
    }
}

TEST_F(FtpClientTest, LogInOutcomes)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> serverOptions;
        std::string password;
        // Expected exception message; an empty string means the log-in must succeed.
        std::string expected; // "" : logged in
    };
    const std::vector<Case> cases = {
        {"right password", {}, FtpServer::Password, ""},
        {"wrong password", {}, "not-the-password", "PASS resulted in 530"},
        {"no password asked", {"--no-password"}, "", ""},
        {"greeting of several lines", {"--long-banner"}, FtpServer::Password, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the server with its own options.
        start(c.serverOptions);
        TOrm_FTP client;
        const std::string message =
            failure([&] { client.ConnectServer("127.0.0.1", FtpServer::User, c.password, server_->port()); });
        EXPECT_EQ(message, c.expected);
        // No message may echo the password; for the empty password, which find would match at
        // position 0, a control byte is searched for instead.
        EXPECT_EQ(message.find(c.password.empty() ? "\x01" : c.password), std::string::npos);
        // A log-in reported as successful must also accept a store command.
        if (c.expected.empty()) { // the session really is usable
            EXPECT_EQ(failure([&] { client.StoreFile("probe"); }), "");
        }
    }
}

TEST_F(FtpClientTest, ConnectionFailures)
{
    start();
    const int livePort = server_->port();
    // The port was live a moment ago, so the connect is refused at once rather than timing out.
    server_->stop(); // nobody listens there any more

    TOrm_FTP noHost;
    // The empty host fails at name resolution, before any socket is opened; both messages are
    // compared exactly.
    EXPECT_EQ(failure([&] { noHost.ConnectServer("", FtpServer::User, FtpServer::Password, livePort); }),
              "Couldn't resolve hostname ");
    TOrm_FTP refused;
    EXPECT_EQ(
        failure([&] { refused.ConnectServer("127.0.0.1", FtpServer::User, FtpServer::Password, livePort); }),
        "Couldnt open output socket");
}

TEST_F(FtpClientTest, ASilentServerEndsInATimeOutInsteadOfAHang)
{
    // Accepts the connection (the kernel does it) and never says a word.
    int port = 0;
    // The kernel completes the handshake into the backlog without accept(), so the client connects
    // but never gets a greeting.
    const int listener = loopbackListener(port);
    ASSERT_GE(listener, 0);

    TOrm_FTP client;
    // The time-out bounds each wait for a reply; running out shows as reply code 999 on USER.
    client.SetTimeout(std::chrono::milliseconds(200));
    EXPECT_EQ(failure([&] { client.ConnectServer("127.0.0.1", FtpServer::User, FtpServer::Password, port); }),
              "USER resulted in 999");
    ::close(listener);
}

// A server that never ends its greeting: an endless multi-line reply, or
// bytes without a line end. The client gives up instead of hanging.
TEST_F(FtpClientTest, AnEndlessReplyEndsTheConnection)
{
    const std::pair<const char *, std::string> talkers[] = {
        {"endless lines", "220-Welcome\r\n"},
        {"no line end", std::string(4096, 'x')},
    };
    for (const auto &[what, chunk] : talkers) {
        SCOPED_TRACE(what);
        int port = 0;
        const int listener = loopbackListener(port);
        ASSERT_GE(listener, 0);
        std::thread talker([listener, chunk = chunk] {
            const int peer = ::accept(listener, nullptr, nullptr);
            // The multi-line talker sends its opening 220- line and then repeats a continuation
            // line that never closes the reply; the other sends nothing first and then repeats its
            // run of x without a line end.
            const std::string first = chunk.rfind("220-", 0) == 0 ? chunk : std::string();
            ::send(peer, first.data(), first.size(), MSG_NOSIGNAL);
            const std::string more = chunk.rfind("220-", 0) == 0 ? std::string("still talking\r\n") : chunk;
            // Sends until the peer goes away; MSG_NOSIGNAL makes the broken connection an error
            // return instead of a SIGPIPE that would end the test process.
            while (::send(peer, more.data(), more.size(), MSG_NOSIGNAL) > 0) { }
            ::close(peer);
        });

        TOrm_FTP client;
        client.SetTimeout(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            failure([&] { client.ConnectServer("127.0.0.1", FtpServer::User, FtpServer::Password, port); }),
            "USER resulted in 999");
        // Closing the client's socket makes the talker's send fail, which lets join return.
        client.Disconnect();
        talker.join();
        ::close(listener);
        // Well above the 300 ms time-out, yet short enough to catch a client that keeps reading.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(FtpClientTest, TheDataConnectionGoesToTheControlPeerWhateverPasvNames)
{
    // The reply names 127.0.0.2, where nothing listens; the data must still
    // reach the server the client logged in to.
    start({"--pasv-host", "127.0.0.2"});
    const std::vector<char> data = pattern(Record, 7);
    TOrm_FTP client;
    connect(client);
    client.StoreFile("elsewhere.arc");
    ASSERT_EQ(client.SendData(data.data(), Record), Record);
    client.CloseTransfer();
    EXPECT_EQ(fileBytes(root_ / "server" / "elsewhere.arc"), data);
}

TEST_F(FtpClientTest, AnUploadTheServerCannotStoreFailsAtItsClose)
{
    // The server refuses to store the file; SendData's count is not checked, since the refusal
    // must surface as 426 when the transfer is closed.
    start({"--fail-after", "0"});
    const std::vector<char> data = pattern(Record, 3);
    TOrm_FTP client;
    connect(client);
    client.StoreFile("full.arc");
    client.SendData(data.data(), Record);
    EXPECT_EQ(failure([&] { client.CloseTransfer(); }), "Close file resulted in 426");
}

TEST_F(FtpClientTest, ADownloadCutByTheServerComesBackShort)
{
    start();
    // 16 MiB (16 << 20 bytes), far more than socket buffers hold, so killing the server after one
    // record leaves most of the file unsent.
    const std::vector<char> data = pattern(16 << 20, 5);
    std::ofstream(root_ / "server" / "big.arc", std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));

    TOrm_FTP client;
    connect(client);
    client.RetrieveFile("big.arc");
    std::vector<char> record(Record);
    ASSERT_EQ(client.ReceiveData(record.data(), Record), Record);
    server_->stop();

    // What the kernel buffered still arrives; then the records come up short.
    std::size_t total = Record;
    int got;
    // Reads whole records until one comes back short or empty; got holds that last count, added to
    // the total.
    while ((got = client.ReceiveData(record.data(), Record)) == Record)
        total += Record;
    EXPECT_LT(total + static_cast<std::size_t>(got), data.size());
}

TEST_F(FtpClientTest, NamesCannotSmuggleFurtherCommands)
{
    start();
    std::ofstream(root_ / "server" / "keep.txt") << "keep";
    TOrm_FTP client;
    connect(client);
    // A CR LF in a file name or a password is refused before anything is sent, so no DELE reaches
    // the server and keep.txt survives.
    EXPECT_EQ(failure([&] { client.StoreFile("x\r\nDELE keep.txt"); }), "Line break in FTP command argument");
    TOrm_FTP other;
    EXPECT_EQ(failure([&] {
                  other.ConnectServer("127.0.0.1", FtpServer::User, "pw\r\nDELE keep.txt", server_->port());
              }),
              "Line break in FTP command argument");
    EXPECT_TRUE(fs::exists(root_ / "server" / "keep.txt"));
}

} // namespace
