// A real FTP server (pyftpdlib, ftp_server.py beside this file) on
// 127.0.0.1 for one test: own temp root, one account, free port.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

class FtpServer
{
public:
    static constexpr const char *User = "backup";
    static constexpr const char *Password = "s3cret-pw";

    // options: extra arguments of ftp_server.py ("--no-password", ...).
    FtpServer(const std::filesystem::path &root, std::vector<std::string> options = {})
        : root_(root)
    {
        std::filesystem::create_directories(root_);
        std::vector<std::string> args = {"/usr/bin/python3", std::string(MEDIA_TEST_DIR) + "/ftp_server.py",
                                         "--root",           root_.string(),
                                         "--user",           User,
                                         "--password",       Password};
        args.insert(args.end(), options.begin(), options.end());

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            std::vector<char *> argv;
            argv.reserve(args.size() + 1);
            for (auto &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        port_ = readPort(out[0]);
        ::close(out[0]);
    }

    ~FtpServer() { stop(); }

    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    int port() const { return port_; }
    bool running() const { return pid_ > 0 && port_ > 0; }
    const std::filesystem::path &root() const { return root_; }

    // Ends the server at once, as a crash or a pulled cable would; its
    // sockets are closed by the time this returns.
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // The server prints "PORT <n>" once it listens; give it ten seconds.
    static int readPort(int fd)
    {
        std::string text;
        for (int attempt = 0; attempt < 100 && text.find('\n') == std::string::npos; ++attempt) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char buffer[64];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        if (text.rfind("PORT ", 0) != 0)
            return 0;
        return std::stoi(text.substr(5));
    }

    std::filesystem::path root_;
    pid_t pid_ = -1;
    int port_ = 0;
};
