// scripts/run.sh as the README has a new user run it, on a machine without a
// display and without a session bus: the first run (no settings beside the
// program yet) starts the demo and says where its files go; Ctrl+C (SIGINT to
// the script's whole process group, as a terminal sends it) ends the program
// by its close, then the emulator and the virtual display, nothing of the run
// is left and the script ends by SIGINT. The other ways to end it (a signal
// to the script alone, timeout, SIGKILL) close the program and leave nothing
// either; a second run on the same build, an emulator that cannot start and
// a display that does not answer are told in one line.
//
// The build is a copy of what a build of the run command's targets puts
// beside the program, taken from this build; ND_RUN_BUILD_DIR points the
// script at it, so that it does not set up and build a tree of its own.
#include "tests/e2e/RunCommandBuild.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The file's bytes; empty when it cannot be read, as a process's file under
// /proc when the process ends while it is read.
std::string ReadFile(const fs::path& p) {
    try {
        return ndtest::ReadWholeFile(p);
    } catch (const std::exception&) {
        return {};
    }
}

using ndtest::WaitFor;

// The processes (pid -> name) whose environment holds `mark`, zombies left
// out: the run's processes, whichever session or group they moved to.
std::map<pid_t, std::string> ProcessesMarked(const std::string& mark) {
    std::map<pid_t, std::string> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (dirent* e = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        const fs::path dir = fs::path("/proc") / e->d_name;
        const std::string env = '\0' + ReadFile(dir / "environ");
        if (env.find('\0' + mark + '\0') == std::string::npos)
            continue;
        const std::string stat = ReadFile(dir / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z')
            continue;
        std::string name = ReadFile(dir / "comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        found[pid] = name;
    }
    ::closedir(proc);
    return found;
}

bool Named(const std::map<pid_t, std::string>& processes, const std::string& name) {
    for (const auto& [pid, n] : processes)
        if (n == name)
            return true;
    return false;
}

class RunScript : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(ND_NINJA).empty())
            GTEST_SKIP() << "reads the graph of a Ninja build";
        if (Shell("for p in Xvfb xauth python3 setsid; do command -v $p; done | wc -l") != "4\n")
            GTEST_SKIP() << "needs Xvfb, xauth, python3 and setsid, as the script does";
        build_ = fs::path(dir_.Dir()) / "build";
        const fs::path bin = build_ / "bin";
        const auto files = ndtest::RuntimeFilesOf(ndtest::RunCommandTargets(ND_SOURCE_DIR),
                                                  ND_NINJA, ND_BUILD_DIR, ND_RUNTIME);
        for (const std::string& f : files) {
            fs::create_directories((bin / f).parent_path());
            fs::copy_file(fs::path(ND_RUNTIME) / f, bin / f);
        }
        ASSERT_TRUE(fs::exists(bin / "ctrl-emulator"));
        mark_ = "ND_RUN_SCRIPT_TEST=" + dir_.Dir();
    }
    void TearDown() override {
        // Whatever a failed run left.
        for (const auto& [pid, name] : ProcessesMarked(mark_))
            ::kill(pid, SIGKILL);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    // Starts `scripts/run.sh` from the source folder as a new session (its
    // own process group) without a display or a session bus, its output in
    // `out`; `vars` add to the environment, `wrapper` comes before the
    // script's name (such as timeout and its arguments).
    pid_t Spawn(const std::vector<std::string>& vars, std::vector<std::string> wrapper = {},
                const std::string& out = "out.txt") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "XAUTHORITY" &&
                name != "QT_QPA_PLATFORM" && name != "ND_RUN_BUILD_DIR" &&
                name != "DBUS_SESSION_BUS_ADDRESS")
                env.push_back(v);
        }
        env.push_back("ND_RUN_BUILD_DIR=" + build_.string());
        env.push_back(mark_);
        env.insert(env.end(), vars.begin(), vars.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        wrapper.push_back("scripts/run.sh");
        std::vector<char*> argv;
        for (auto& a : wrapper)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t set;
        sigemptyset(&set);
        posix_spawnattr_setsigmask(&attr, &set);
        for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM})
            sigaddset(&set, sig);
        posix_spawnattr_setsigdefault(&attr, &set);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addchdir_np(&files, ND_SOURCE_DIR);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        const std::string path = (fs::path(dir_.Dir()) / out).string();
        posix_spawn_file_actions_addopen(&files, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        EXPECT_EQ(spawned, 0);
        return spawned == 0 ? pid : 0;
    }
    void Start(const std::vector<std::string>& vars, std::vector<std::string> wrapper = {}) {
        pid_ = Spawn(vars, std::move(wrapper));
        ASSERT_GT(pid_, 0);
        group_ = pid_; // a session and process group of its own
    }
    // The demo's variables on a port of the test's own.
    std::vector<std::string> Demo() {
        port_ = ndtest::FreeUdpPort();
        EXPECT_NE(port_, 0);
        return {"ND_EMULATOR_PORT=" + std::to_string(port_), "ND_SPINDLES=1,2",
                "ND_PERIOD_MS=2000"};
    }

    // Waits until the program, the display and the emulator run and the
    // program polls the emulator: its message loop runs, and a signal now
    // finds its close ready.
    void WaitUntilPolling() {
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto run = ProcessesMarked(mark_);
                return (Named(run, "nutdesk") && Named(run, "Xvfb") &&
                        Named(run, "ctrl-emulator") &&
                        ReadFile(build_ / "ctrl-emulator.log").find(" frame ") !=
                            std::string::npos) ||
                       Ended();
            },
            90s))
            << "the program does not poll the emulator\n"
            << Output();
        ASSERT_FALSE(Ended()) << "the script ended (wait status " << status_ << "):\n" << Output();
    }

    // What the program's close saves: the window settings and the program's
    // settings.
    void ExpectClosed() {
        const fs::path bin = build_ / "bin";
        const std::string forms = ReadFile(bin / "Forms.gin");
        EXPECT_NE(forms.find("FormWidth="), std::string::npos) << forms << Output();
        EXPECT_NE(forms.find("WindowState="), std::string::npos) << forms;
        EXPECT_NE(ReadFile(bin / "nutdesk.gin").find("[TWinComms]"), std::string::npos);
    }
    void ExpectNothingLeft() {
        for (const auto& [pid, name] : ProcessesMarked(mark_))
            ADD_FAILURE() << "left running: " << name << " (" << pid << ")\n" << Output();
    }

    std::string Output() const { return dir_.Read("out.txt"); }

    // Whether the script has ended; its wait status in `status_` then.
    bool Ended() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            pid_ = 0;
        return pid_ == 0;
    }

    TempDir dir_;
    fs::path build_;
    std::string mark_;
    pid_t pid_ = 0;
    pid_t group_ = 0;
    int status_ = 0;
    int port_ = 0;
};

TEST_F(RunScript, AFirstRunWithoutADisplayCollectsAndCtrlCEndsItByItsClose) {
    // Without a session bus the toolkit would start one through dbus-launch,
    // which outlives the program: the machine has it (dbus-x11, among the
    // packages the scripts install), so the run meets that case.
    EXPECT_TRUE(fs::exists("/usr/bin/dbus-launch")) << "dbus-x11 is not installed";
    ASSERT_NO_FATAL_FAILURE(Start(Demo()));

    // One line says how to stop the demo and where its files go: on a first
    // run the program's own default, "Data" beside it.
    const std::string said = "Stop it with Ctrl+C; collected files go to ";
    std::string out;
    ASSERT_TRUE(WaitFor(
        [&] {
            out = Output();
            const size_t line = out.find(said);
            return (line != std::string::npos && out.find('\n', line) != std::string::npos) ||
                   Ended();
        },
        60s))
        << out;
    ASSERT_FALSE(Ended()) << "the script ended (wait status " << status_ << "):\n" << out;
    const size_t at = out.find(said) + said.size();
    const std::string line = out.substr(at, out.find('\n', at) - at);
    ASSERT_GE(line.size(), 2u);
    ASSERT_EQ(line.substr(line.size() - 2), "/.") << line;
    const fs::path data = line.substr(0, line.size() - 2);
    EXPECT_EQ(data, fs::canonical(build_ / "bin") / "Data");

    // The demo collects from the emulator into that folder.
    std::map<pid_t, std::string> run;
    ASSERT_TRUE(WaitFor(
        [&] {
            run = ProcessesMarked(mark_);
            return Named(run, "nutdesk") && Named(run, "Xvfb") && Named(run, "ctrl-emulator");
        },
        60s))
        << "the program, the display and the emulator do not all run\n"
        << Output();
    ASSERT_FALSE(Ended()) << Output();
    auto collected = [&](const char* extension, uintmax_t record) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data, ec)) {
            const uintmax_t size = fs::file_size(e.path(), ec);
            if (!ec && e.path().extension() == extension && size >= 2 * record)
                return e.path();
        }
        return fs::path();
    };
    ASSERT_TRUE(WaitFor(
        [&] { return !collected(".gnd", 120).empty() && !collected(".ggi", 136).empty(); }, 60s))
        << Output();

    // Ctrl+C. Until the program has ended, the display and the emulator it
    // talks to in its close stay.
    ASSERT_FALSE(Ended()) << Output();
    ASSERT_EQ(::kill(-group_, SIGINT), 0);
    std::string outlived;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto now = ProcessesMarked(mark_);
            if (Named(now, "nutdesk"))
                for (const char* other : {"Xvfb", "ctrl-emulator"})
                    if (!Named(now, other) && outlived.empty())
                        outlived = other;
            return Ended();
        },
        60s))
        << "the script did not end\n"
        << Output();
    EXPECT_EQ(outlived, "") << "ended before the program";
    // Once everything is closed the script ends by SIGINT, so that a calling
    // shell stops (a loop over runs does not start the next one).
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGINT) << status_ << "\n" << Output();
    EXPECT_EQ(Output().find("connection broke"), std::string::npos) << Output();

    // What the close saves: the window settings, the program's settings and
    // the data folder, which is the one the script named.
    ExpectClosed();
    const fs::path bin = build_ / "bin";
    EXPECT_NE(ReadFile(bin / "FolderSetting.gin").find("Folder=" + data.string() + "\r\n"),
              std::string::npos)
        << ReadFile(bin / "FolderSetting.gin");
    const fs::path gnd = collected(".gnd", 120);
    ASSERT_FALSE(gnd.empty());
    EXPECT_EQ(fs::file_size(gnd) % 120, 0u);
    EXPECT_FALSE(collected(".ggi", 136).empty());

    // Nothing of the run is left: not the program, the display or the
    // emulator, nor anything they started (a session bus).
    ExpectNothingLeft();
}

// The ways a run is ended other than from its terminal: a signal to the
// script alone (kill PID, a service manager), timeout (which signals the
// script and its process group) and SIGKILL to the script. Each ends the
// program by its close, and then the emulator and the display.
struct Ending {
    const char* name;
    std::vector<std::string> wrapper; // before the script's name
    int signal;                       // sent to the process started
    int exitCode;                     // how that process ends: with this status,
    int killedBy;                     // or (not 0) by this signal
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class RunScriptEnding : public RunScript, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunScriptEnding, ClosesTheProgramThenStopsEverything) {
    const Ending& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Demo(), e.wrapper));
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());

    ASSERT_EQ(::kill(pid_, e.signal), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << "it did not end\n" << Output();
    if (e.killedBy != 0) {
        EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == e.killedBy) << status_;
    } else {
        EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == e.exitCode) << status_;
    }
    // Killed outright, the script cannot wait: the rest ends shortly after.
    if (e.signal == SIGKILL) {
        EXPECT_TRUE(WaitFor([&] { return ProcessesMarked(mark_).empty(); }, 60s));
    }
    ExpectNothingLeft();
    ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunScriptEnding,
    ::testing::Values(Ending{"TermToTheScript", {}, SIGTERM, 0, 0},
                      Ending{"HupToTheScript", {}, SIGHUP, 0, 0},
                      // What timeout does when its time is up.
                      Ending{"TimeoutRunsOut", {"timeout", "600"}, SIGALRM, 124, 0},
                      Ending{"KillToTheScript", {}, SIGKILL, 0, SIGKILL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunScript, ASecondRunOnTheSameBuildIsRefusedWithOneLineAndTheFirstGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Start(Demo()));
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
    const std::string log = ReadFile(build_ / "ctrl-emulator.log");

    const pid_t second = Spawn(Demo(), {}, "second.txt");
    ASSERT_GT(second, 0);
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(second, &status, WNOHANG) == second; }, 60s));
    const std::string said = dir_.Read("second.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("already runs"), std::string::npos) << said;
    EXPECT_NE(said.find("(process " + std::to_string(pid_) + ")"), std::string::npos) << said;

    // The first run goes on, its emulator's log not started anew.
    const auto run = ProcessesMarked(mark_);
    EXPECT_TRUE(Named(run, "nutdesk") && Named(run, "Xvfb") && Named(run, "ctrl-emulator"));
    EXPECT_EQ(ReadFile(build_ / "ctrl-emulator.log").substr(0, log.size()), log);
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << Output();
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_ << "\n" << Output();
    ExpectNothingLeft();
}

TEST_F(RunScript, AnEmulatorThatCannotStartLeavesTheUsersSettingsAsTheyAre) {
    // The user's settings, on another port than the demo's; the demo's port
    // is in use.
    const fs::path gin = build_ / "bin/nutdesk.gin";
    const std::string mine = "[Communication]\r\nMode=1\r\nLAN_IPAddress=127.0.0.2\r\n"
                             "LAN_PortNumber=5008\r\n";
    std::ofstream(gin, std::ios::binary) << mine;
    auto vars = Demo();
    const int taken = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port_));
    ::inet_pton(AF_INET, ndtest::kEmulatorAddress, &sa.sin_addr);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);

    ASSERT_NO_FATAL_FAILURE(Start(vars));
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << Output();
    ::close(taken);
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 1) << status_ << "\n" << Output();
    EXPECT_NE(Output().find("The emulator did not start"), std::string::npos) << Output();
    EXPECT_EQ(ReadFile(gin), mine);
    EXPECT_FALSE(fs::exists(build_ / "bin/ReceiveSetting.gdt"));
    ExpectNothingLeft();
}

TEST_F(RunScript, ADisplayThatDoesNotAnswerIsNamedAndTheRunGoesOnUnderTheVirtualOne) {
    // A display number nothing serves (no socket, no lock file).
    int number = 90;
    while (number < 200 && (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                            fs::exists("/tmp/.X" + std::to_string(number) + "-lock")))
        ++number;
    const std::string display = ":" + std::to_string(number);
    auto vars = Demo();
    vars.push_back("DISPLAY=" + display);
    ASSERT_NO_FATAL_FAILURE(Start(vars));
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
    const std::string out = Output();
    const size_t line = out.find("The display " + display + " does not answer");
    ASSERT_NE(line, std::string::npos) << out;
    EXPECT_NE(out.find("set DISPLAY", line), std::string::npos) << out;
    EXPECT_LT(out.find("set DISPLAY", line), out.find('\n', line)) << out;

    ASSERT_EQ(::kill(-group_, SIGINT), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << Output();
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGINT) << status_;
    ExpectNothingLeft();
    ExpectClosed();
}

} // namespace
