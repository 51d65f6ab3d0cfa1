// scripts/run.sh as the README has a new user run it, on a machine without a
// display and without a session bus: the first run (no settings beside the
// program yet) starts the demo and says where its files go; Ctrl+C (SIGINT to
// the script's whole process group, as a terminal sends it) ends the program
// by its close, then the emulator and the virtual display, nothing of the run
// is left and the script ends by SIGINT. The other ways to end it (a signal
// to the script alone, timeout, SIGKILL) close the program and leave nothing
// either, and a signal while it builds ends the build first; a second run on
// the same build, a lock another user left, an emulator that cannot start
// and a display that refuses the key or does not answer are told in one
// line.
//
// The build is a copy of what a build of the run command's targets puts
// beside the program, taken from this build; ND_RUN_BUILD_DIR points the
// script at it, so that it does not set up and build a tree of its own.
#include "tests/e2e/RunCommandBuild.h"
#include "tests/e2e/TestDisplays.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
    // script's name (such as timeout and its arguments). With `source_` set
    // the script of that tree runs as a new user runs it there: it sets up
    // and builds into that tree's own build folder.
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
        if (source_.empty())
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
        const std::string from = source_.empty() ? ND_SOURCE_DIR : source_.string();
        posix_spawn_file_actions_addchdir_np(&files, from.c_str());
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

    // Waits until the program, the display (the run's own virtual one unless
    // `virtualDisplay` is false) and the emulator run and the program polls
    // the emulator: its message loop runs, and a signal now finds its close
    // ready.
    void WaitUntilPolling(bool virtualDisplay = true) {
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto run = ProcessesMarked(mark_);
                return (Named(run, "nutdesk") && (Named(run, "Xvfb") || !virtualDisplay) &&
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
    fs::path source_; // empty: the source folder, run on a copy of its build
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
    int times = 1;                    // signals sent, 20 us apart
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
    for (int i = 1; i < e.times; ++i) {
        const auto next = std::chrono::steady_clock::now() + 20us;
        while (std::chrono::steady_clock::now() < next) {
        }
        ::kill(pid_, e.signal);
    }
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
                      Ending{"KillToTheScript", {}, SIGKILL, 0, SIGKILL},
                      // Signals close on each other's heels, as timeout's
                      // second one (to the group) comes while the script
                      // passes on the first.
                      Ending{"TermAfterTermToTheScript", {}, SIGTERM, 0, 0, 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunScript, ASecondRunOnTheSameBuildIsRefusedWithOneLineAndTheFirstGoesOn) {
    // The lock an earlier run left, naming its script: the new run writes
    // its own over it.
    std::ofstream(build_ / "run.lock") << "4194304\n";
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

// A display number nothing serves (no socket, no lock file).
std::string UnservedDisplay() {
    int number = 90;
    while (number < 200 && (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                            fs::exists("/tmp/.X" + std::to_string(number) + "-lock")))
        ++number;
    return ":" + std::to_string(number);
}

// The lines of `text` that hold `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find(part) != std::string::npos)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// What the run does with the display in DISPLAY. One that answers is used
// as it is. One that refuses this user's key (sudo from a desktop session,
// XAUTHORITY naming no key), one nobody serves and one that takes the
// connection and never answers (an ssh forwarding whose far end is gone)
// are named in one line with the cause and what to do, and the run goes on
// under a virtual display of its own; Ctrl+C then ends it as always. No line
// comes from the shell or a library.
enum class GivenDisplay { Answers, RefusesTheKey, NotServed, HoldsTheConnection };

struct DisplayCase {
    const char* name;
    GivenDisplay given;
    const char* cause; // the words of the line that names the display ("": no line)
    const char* todo;  // and what it says to do
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class RunScriptDisplay : public RunScript, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(RunScriptDisplay, IsUsedOrNamedInOneLineAndTheRunGoesOn) {
    const DisplayCase& c = GetParam();
    ndtest::KeyedDisplay keyed(dir_.Dir());
    ndtest::SilentDisplay silent;
    std::string display;
    auto vars = Demo();
    switch (c.given) {
    case GivenDisplay::Answers:
        display = keyed.Name();
        vars.push_back("XAUTHORITY=" + keyed.Keys());
        // A desktop's display comes with its session bus (without one the
        // toolkit would start one that outlives the run).
        vars.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
        break;
    case GivenDisplay::RefusesTheKey:
        display = keyed.Name();
        vars.push_back("XAUTHORITY=" + keyed.NoKeys());
        break;
    case GivenDisplay::NotServed:
        display = UnservedDisplay();
        break;
    case GivenDisplay::HoldsTheConnection:
        display = silent.Name();
        break;
    }
    ASSERT_FALSE(display.empty()) << "the test's display did not start";
    vars.push_back("DISPLAY=" + display);
    const bool virtualDisplay = c.given != GivenDisplay::Answers;
    ASSERT_NO_FATAL_FAILURE(Start(vars));
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling(virtualDisplay));

    const std::string out = Output();
    const auto named = LinesWith(out, "display " + display + " ");
    if (*c.cause) {
        ASSERT_EQ(named.size(), 1u) << out;
        EXPECT_EQ(named[0].find("The display " + display + " " + c.cause), 0u) << out;
        EXPECT_NE(named[0].find(c.todo), std::string::npos) << out;
        EXPECT_NE(named[0].find("running on a virtual display instead"), std::string::npos) << out;
    } else {
        EXPECT_TRUE(named.empty()) << out;
    }
    // The display's own reason for a refusal may be quoted in that line, but
    // no other line comes from the shell (a job's end) or a library.
    for (const char* foreign :
         {"scripts/run.sh: line", "Alarm clock", "Authorization required, but", "qt.qpa"})
        for (const std::string& line : LinesWith(out, foreign))
            EXPECT_TRUE(!named.empty() && line == named[0]) << foreign << "\n" << out;
    // The program runs on the display given, or on the run's own.
    std::string program;
    for (const auto& [pid, name] : ProcessesMarked(mark_))
        if (name == "nutdesk")
            program = '\0' + ReadFile(fs::path("/proc") / std::to_string(pid) / "environ");
    EXPECT_EQ(program.find('\0' + std::string("DISPLAY=") + display + '\0') != std::string::npos,
              !virtualDisplay)
        << out;
    EXPECT_EQ(Named(ProcessesMarked(mark_), "Xvfb"), virtualDisplay);

    ASSERT_EQ(::kill(-group_, SIGINT), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << Output();
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGINT) << status_;
    ExpectNothingLeft();
    ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(Displays, RunScriptDisplay,
                         ::testing::Values(DisplayCase{"Answers", GivenDisplay::Answers, "", ""},
                                           DisplayCase{"RefusesTheKey", GivenDisplay::RefusesTheKey,
                                                       "refuses the connection", "set XAUTHORITY"},
                                           DisplayCase{"NotServed", GivenDisplay::NotServed,
                                                       "does not answer", "set DISPLAY"},
                                           DisplayCase{"HoldsTheConnection",
                                                       GivenDisplay::HoldsTheConnection,
                                                       "does not answer", "set DISPLAY"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C while the script waits on a display that holds the connection and
// never answers ends the run at once by SIGINT: the user's settings are not
// touched and nothing of the run is left.
TEST_F(RunScript, CtrlCWhileADisplayHoldsTheConnectionEndsTheRunWithNothingWritten) {
    ndtest::SilentDisplay silent;
    ASSERT_FALSE(silent.Name().empty());
    const fs::path gin = build_ / "bin/nutdesk.gin";
    const std::string mine = "[Communication]\r\nMode=1\r\nLAN_IPAddress=127.0.0.2\r\n"
                             "LAN_PortNumber=5008\r\n";
    std::ofstream(gin, std::ios::binary) << mine;
    auto vars = Demo();
    vars.push_back("DISPLAY=" + silent.Name());
    ASSERT_NO_FATAL_FAILURE(Start(vars));
    ASSERT_TRUE(WaitFor([&] { return silent.Taken() > 0 || Ended(); }, 60s)) << Output();
    ASSERT_FALSE(Ended()) << Output();

    ASSERT_EQ(::kill(-group_, SIGINT), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << "it did not end\n" << Output();
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGINT) << status_ << "\n" << Output();
    EXPECT_EQ(ReadFile(gin), mine);
    EXPECT_FALSE(fs::exists(build_ / "bin/ReceiveSetting.gdt"));
    EXPECT_EQ(Output().find("virtual display"), std::string::npos) << Output();
    ExpectNothingLeft();
}

// A first run installs packages and builds for many minutes. SIGTERM or
// SIGHUP to the script alone then ends the build (or the install), and the
// script ends by that signal only once nothing of it runs any more, so that
// its lock on the build folder is held until then; Ctrl+C from the terminal
// ends both as before. The tree is a fresh one holding the real scripts, in
// which building the run command's targets (or installing a package) is a
// step that would take ten minutes.
struct BuildEnding {
    const char* name;
    bool installing; // the step is the install of a missing package
    int signal;
    bool toTheGroup; // sent to the script's process group, as a terminal does
};

void PrintTo(const BuildEnding& e, std::ostream* os) {
    *os << e.name;
}

class RunScriptBuilding : public RunScript, public ::testing::WithParamInterface<BuildEnding> {};

TEST_P(RunScriptBuilding, EndsTheBuildAndThenTheScript) {
    const BuildEnding& e = GetParam();
    if (Shell("{ command -v cmake; command -v ninja; } | wc -l") != "2\n")
        GTEST_SKIP() << "needs cmake and ninja, as scripts/setup.sh does";
    source_ = fs::path(dir_.Dir()) / "clone";
    fs::create_directories(source_ / "scripts");
    for (const char* f : {"run.sh", "setup.sh"})
        fs::copy_file(fs::path(ND_SOURCE_DIR) / "scripts" / f, source_ / "scripts" / f);
    std::ofstream(source_ / "scripts/packages.txt")
        << (e.installing ? "nd-stand-in-package\n" : "");
    // The step that takes its time (building a target, installing the
    // package) notes the signal that ends it and then takes a moment to end,
    // as a compiler or dpkg might.
    const fs::path tools = fs::path(dir_.Dir()) / "tools";
    const fs::path ended = fs::path(dir_.Dir()) / "ended.txt";
    fs::create_directories(tools);
    std::ofstream(tools / "step") << "#!/bin/sh\nsleep 600 &\nfor s in TERM HUP INT; do\n"
                                  << "    trap \"echo $s >> '" << ended.string()
                                  << "'; kill $!; sleep 1; exit 1\" $s\ndone\nwait\n";
    std::string targets;
    for (const std::string& t : ndtest::RunCommandTargets(ND_SOURCE_DIR))
        targets += " " + t;
    std::ofstream(source_ / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.16)\nproject(standin NONE)\nforeach(t" << targets
        << ")\n  add_custom_target(${t} COMMAND \"" << (tools / "step").string()
        << "\")\nendforeach()\n";
    // The package tools: apt-get is the step, and sudo (for a user other
    // than root) lets it run.
    fs::copy_file(tools / "step", tools / "apt-get");
    std::ofstream(tools / "sudo") << "#!/bin/sh\ncase \"$1\" in -n) shift ;; -v) exit 0 ;; esac\n"
                                     "exec \"$@\"\n";
    for (const char* t : {"step", "apt-get", "sudo"})
        fs::permissions(tools / t, fs::perms::owner_all);
    auto vars = Demo();
    if (e.installing)
        vars.push_back("PATH=" + tools.string() + ":" + std::getenv("PATH"));
    ASSERT_NO_FATAL_FAILURE(Start(vars));

    // The step runs (under ninja, when it builds).
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto run = ProcessesMarked(mark_);
            return (Named(run, "sleep") && (e.installing || Named(run, "ninja"))) || Ended();
        },
        120s))
        << Output();
    ASSERT_FALSE(Ended()) << "the script ended (wait status " << status_ << "):\n" << Output();

    ASSERT_EQ(::kill(e.toTheGroup ? -group_ : pid_, e.signal), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << "it did not end\n" << Output();
    // Nothing of the build outlives the script (and its lock).
    for (const auto& [pid, name] : ProcessesMarked(mark_))
        ADD_FAILURE() << "still running when the script ended: " << name << " (" << pid << ")";
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == e.signal) << status_ << "\n"
                                                                       << Output();
    // The step was ended by the signal (not killed outright), and the script
    // waited for it.
    const std::string notes = ReadFile(ended);
    const std::string name = e.signal == SIGTERM ? "TERM" : e.signal == SIGHUP ? "HUP" : "INT";
    EXPECT_EQ(notes.substr(0, name.size() + 1), name + "\n") << notes << Output();
    EXPECT_EQ(Output().find("scripts/run.sh: line"), std::string::npos) << Output();
}

INSTANTIATE_TEST_SUITE_P(Ways, RunScriptBuilding,
                         ::testing::Values(BuildEnding{"TermToTheScript", false, SIGTERM, false},
                                           BuildEnding{"HupToTheScript", false, SIGHUP, false},
                                           BuildEnding{"TermWhileInstalling", true, SIGTERM, false},
                                           BuildEnding{"CtrlC", false, SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lock on the build folder that another user's run left, which this user
// may not write, is named in one line with its owner and what to do.
TEST_F(RunScript, ALockThatAnotherUserLeftIsNamedInOneLine) {
    const fs::path lock = build_ / "run.lock";
    std::ofstream(lock) << "4194304\n";
    std::vector<std::string> wrapper;
    if (::geteuid() == 0) {
        // Root may write any file: the script runs as another user.
        if (Shell("command -v setpriv | wc -l") != "1\n")
            GTEST_SKIP() << "needs setpriv to run the script as another user than root";
        wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        fs::permissions(dir_.Dir(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    } else {
        fs::permissions(lock,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    const passwd* pw = ::getpwuid(st.st_uid);
    ASSERT_NE(pw, nullptr);
    const std::string owner = pw->pw_name;

    ASSERT_NO_FATAL_FAILURE(Start(Demo(), wrapper));
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << Output();
    const std::string said = Output();
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 1) << status_ << "\n" << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(lock.string() + " belongs to the user " + owner), std::string::npos)
        << said;
    EXPECT_NE(said.find("run the script as " + owner), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(build_ / "ctrl-emulator.log"));
    ExpectNothingLeft();
}

// Right after the script of a run is killed outright, its guard closes the
// program and stops the rest, holding the lock meanwhile: a run started then
// waits for that and goes on, rather than naming the dead script as running.
TEST_F(RunScript, ARunStartedWhileAKilledRunEndsWaitsForItAndGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Start(Demo()));
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
    pid_t first = 0;
    for (const auto& [pid, name] : ProcessesMarked(mark_))
        if (name == "nutdesk")
            first = pid;
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(pid_, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s));
    auto running = [](pid_t pid) {
        const std::string stat = ReadFile(fs::path("/proc") / std::to_string(pid) / "stat");
        const size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    };
    ASSERT_TRUE(running(first)) << "the killed run's program had closed already";

    pid_ = Spawn(Demo(), {}, "second.txt");
    ASSERT_GT(pid_, 0);
    group_ = pid_;
    const std::string started = "Emulator on 127.0.0.2:" + std::to_string(port_) + ",";
    ASSERT_TRUE(WaitFor(
        [&] { return dir_.Read("second.txt").find(started) != std::string::npos || Ended(); }, 90s))
        << dir_.Read("second.txt");
    ASSERT_FALSE(Ended()) << "the second run ended (wait status " << status_ << "):\n"
                          << dir_.Read("second.txt");
    // It went on only once the first run had ended.
    EXPECT_FALSE(running(first));
    EXPECT_EQ(dir_.Read("second.txt").find("already runs"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << dir_.Read("second.txt");
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_;
    ExpectNothingLeft();
    ExpectClosed();
}

} // namespace
