// Displays of the tests' own for what a program or the run command does with
// the display in DISPLAY: an X server (Xvfb) that lets in only clients with
// its key, a listener on loopback that takes connections as an X server
// would and never answers (an ssh forwarding whose far end is gone), and a
// forwarding on loopback to an X server that answers late or drops a
// connection as it resets.
#pragma once

#include "tests/support/Shell.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ndtest {

// Xvfb on a free display number, with a key of its own. `Keys()` is a key
// file that holds it, `NoKeys()` one that holds none and `WrongKeys()` one
// with another key for the display. Empty `Name()` when it did not start.
class KeyedDisplay {
public:
    explicit KeyedDisplay(const std::filesystem::path& folder) : folder_(folder) {
        std::random_device random;
        char key[33];
        std::snprintf(key, sizeof key, "%08x%08x%08x%08x", random(), random(), random(), random());
        const std::string server = (folder_ / "server.keys").string();
        Shell("xauth -q -f '" + server + "' add :0 . " + key);
        std::ofstream empty(NoKeys()); // a key file with no key in it
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, fds[1], 3);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3",   "-auth",
                                         server, "-nolisten",  "tcp", "-screen",
                                         "0",    "640x480x24"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", &files, &attr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        ::close(fds[1]);
        // Xvfb writes its number once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid_ > 0 && std::chrono::steady_clock::now() < end &&
               number.find('\n') == std::string::npos && ::poll(&p, 1, 1000) >= 0) {
            char buf[16];
            const ssize_t n =
                (p.revents & (POLLIN | POLLHUP)) ? ::read(fds[0], buf, sizeof buf) : 0;
            if (n < 0 || ((p.revents & POLLHUP) && n == 0))
                break;
            number.append(buf, static_cast<size_t>(n > 0 ? n : 0));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return;
        name_ = ":" + number.substr(0, number.find('\n'));
        key_ = key;
        Shell("xauth -q -f '" + Keys() + "' add " + name_ + " . " + key);
        Shell("xauth -q -f '" + WrongKeys() + "' add " + name_ +
              " . 00112233445566778899aabbccddeeff");
    }
    ~KeyedDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    KeyedDisplay(const KeyedDisplay&) = delete;
    KeyedDisplay& operator=(const KeyedDisplay&) = delete;

    const std::string& Name() const { return name_; }
    std::string Keys() const { return (folder_ / "client.keys").string(); }
    std::string NoKeys() const { return (folder_ / "no.keys").string(); }
    std::string WrongKeys() const { return (folder_ / "wrong.keys").string(); }
    // Adds the display's key to `Keys()` for another display name (one that
    // forwards to this display).
    void AddKeyFor(const std::string& name) const {
        Shell("xauth -q -f '" + Keys() + "' add " + name + " . " + key_);
    }

private:
    std::filesystem::path folder_;
    std::string name_;
    std::string key_;
    pid_t pid_ = 0;
};

// A listening TCP socket on 127.0.0.1 at the port of the first X display
// number from `first` to before `end` whose port is free (6000 + n), named
// "127.0.0.1:n" in `name`; -1 when none was free.
inline int ListenAsADisplay(int first, int end, std::string& name) {
    for (int n = first; n < end; ++n) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(6000 + n));
        ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd, 8) == 0) {
            name = "127.0.0.1:" + std::to_string(n);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// A TCP listener on 127.0.0.1 at the port of an X display (6000 + n) that
// takes every connection and never answers: `Name()` is "127.0.0.1:n",
// empty when no such port was free; `Taken()` counts the connections.
class SilentDisplay {
public:
    SilentDisplay() {
        listener_ = ListenAsADisplay(50, 100, name_);
        if (listener_ >= 0)
            thread_ = std::thread([this] {
                while (!stop_) {
                    pollfd p{listener_, POLLIN, 0};
                    if (::poll(&p, 1, 100) <= 0)
                        continue;
                    const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (c >= 0) {
                        connections_.push_back(c);
                        ++taken_;
                    }
                }
            });
    }
    ~SilentDisplay() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int c : connections_)
            ::close(c);
        if (listener_ >= 0)
            ::close(listener_);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    const std::string& Name() const { return name_; }
    int Taken() const { return taken_; }

private:
    int listener_ = -1;
    std::string name_;
    std::vector<int> connections_; // held open, never answered
    std::atomic<bool> stop_{false};
    std::atomic<int> taken_{0};
    std::thread thread_;
};

// A display on 127.0.0.1 (at port 6000 + n) that passes each connection on
// to the local X server `server` (":N"), as an ssh forwarding does, and
// behaves as a loaded machine makes a server behave: the server's answers on
// each connection are held back for `answerAfter`, and within `resetFor`
// after its last client has left, a connection that comes is dropped (an X
// server that resets once its last client has gone drops a connection that
// comes as the reset begins; load widens that moment). `Name()` is
// "127.0.0.1:n", empty when no such port was free; `Dropped()` counts the
// connections dropped.
class ForwardedDisplay {
public:
    ForwardedDisplay(const std::string& server, std::chrono::milliseconds answerAfter,
                     std::chrono::milliseconds resetFor)
        : socket_("/tmp/.X11-unix/X" + server.substr(server.find(':') + 1)),
          answerAfter_(answerAfter), resetFor_(resetFor) {
        listener_ = ListenAsADisplay(100, 150, name_);
        if (listener_ >= 0)
            thread_ = std::thread([this] { Forward(); });
    }
    ~ForwardedDisplay() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (const Link& l : links_) {
            ::close(l.client);
            ::close(l.server);
        }
        if (listener_ >= 0)
            ::close(listener_);
    }
    ForwardedDisplay(const ForwardedDisplay&) = delete;
    ForwardedDisplay& operator=(const ForwardedDisplay&) = delete;

    const std::string& Name() const { return name_; }
    int Dropped() const { return dropped_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Link {
        int client;
        int server;
        Clock::time_point answersFrom;
    };

    // Copies what `from` has to `to`; false when either end is gone.
    static bool Pass(int from, int to) {
        char buf[16384];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::send(to, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }

    void Accept() {
        const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return;
        if (Clock::now() < dropUntil_) {
            ::close(c);
            ++dropped_;
            return;
        }
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        socket_.copy(sa.sun_path, sizeof sa.sun_path - 1);
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(c);
            if (s >= 0)
                ::close(s);
            return;
        }
        links_.push_back({c, s, Clock::now() + answerAfter_});
    }

    void Forward() {
        while (!stop_) {
            const auto now = Clock::now();
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Link& l : links_) {
                fds.push_back({l.client, POLLIN, 0});
                // Until then the server's answers wait where they are.
                fds.push_back({now < l.answersFrom ? -1 : l.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            std::vector<Link> open;
            for (size_t i = 0; i < links_.size(); ++i) {
                const Link& l = links_[i];
                const short fromClient = fds[1 + 2 * i].revents;
                const short fromServer = fds[2 + 2 * i].revents;
                const bool gone = (fromClient && !Pass(l.client, l.server)) ||
                                  (fromServer && !Pass(l.server, l.client));
                if (gone) {
                    ::close(l.client);
                    ::close(l.server);
                } else {
                    open.push_back(l);
                }
            }
            if (open.empty() && !links_.empty())
                dropUntil_ = Clock::now() + resetFor_;
            links_ = std::move(open);
            if (fds[0].revents & POLLIN)
                Accept();
        }
    }

    std::string socket_;
    std::chrono::milliseconds answerAfter_;
    std::chrono::milliseconds resetFor_;
    int listener_ = -1;
    std::string name_;
    std::vector<Link> links_;
    Clock::time_point dropUntil_;
    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0};
    std::thread thread_;
};

} // namespace ndtest
