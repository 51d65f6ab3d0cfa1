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
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/Processes.h"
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
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const fs::path& p) {
    return ndtest::ReadProcFile(p);
}

using ndtest::ProcessesMarked;
using ndtest::WaitFor;

bool Named(const std::map<pid_t, std::string>& processes, const std::string& name) {
    for (const auto& [pid, n] : processes)
        if (n == name)
            return true;
    return false;
}

// The state letter and the parent of process `pid` ('\0' when it has ended).
struct ProcState {
    char state = '\0';
    pid_t parent = 0;
};

ProcState StateOf(pid_t pid) {
    const std::string stat = ReadFile(fs::path("/proc") / std::to_string(pid) / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z')
        return {};
    return {stat[close + 2], static_cast<pid_t>(std::atoi(stat.c_str() + close + 4))};
}

bool Running(pid_t pid) {
    return StateOf(pid).state != '\0';
}

// Process `pid`'s start time (empty when it has gone): with the number, it
// tells a process from one that got its number later.
std::string StartTimeOf(pid_t pid) {
    const std::string stat = ReadFile(fs::path("/proc") / std::to_string(pid) / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    return field;
}

// The first process of `processes` whose parent is `parent` (0: none).
pid_t ChildOf(const std::map<pid_t, std::string>& processes, pid_t parent) {
    for (const auto& [pid, name] : processes)
        if (StateOf(pid).parent == parent)
            return pid;
    return 0;
}

// A stand-in for the shell at a terminal: a session leader whose
// controlling terminal (with "stty tostop") is the pseudo-terminal given,
// that starts the command in a process group of its own in the terminal's
// foreground, as job control does, writes the command's number into a
// file, and ends as the command ends (by its signal, or with its status).
constexpr const char* kTerminalShell = R"(import os, signal, sys, termios
slave, numbers, command = sys.argv[1], sys.argv[2], sys.argv[3:]
fd = os.open(slave, os.O_RDWR)
attrs = termios.tcgetattr(fd)
attrs[3] |= termios.TOSTOP
termios.tcsetattr(fd, termios.TCSANOW, attrs)
for target in (0, 1, 2):
    os.dup2(fd, target)
os.close(fd)
reading, writing = os.pipe()
pid = os.fork()
if pid == 0:
    os.close(writing)
    os.setpgid(0, 0)
    os.read(reading, 1)
    os.execvp(command[0], command)
os.close(reading)
try:
    os.setpgid(pid, pid)
except OSError:
    pass
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.tcsetpgrp(0, pid)
with open(numbers + ".new", "w") as f:
    f.write("%d\n" % pid)
os.rename(numbers + ".new", numbers)
os.write(writing, b"g")
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        break
if os.WIFSIGNALED(status):
    signal.signal(os.WTERMSIG(status), signal.SIG_DFL)
    os.kill(os.getpid(), os.WTERMSIG(status))
sys.exit(os.waitstatus_to_exitcode(status))
)";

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

// How a run is killed outright (SIGKILL): its script, the keeper of its run,
// its whole process group, the watcher of its build (the run's process in a
// session of its own), the keeper and the watcher, or every process of the
// run's own back to back, as `pkill -9 -f runner` does.
enum class Killed { Script, Keeper, Group, Watcher, KeeperAndWatcher, OwnProcesses };

// Whether the script itself is killed (then it cannot say a word).
bool ScriptKilled(Killed how) {
    return how == Killed::Script || how == Killed::Group || how == Killed::OwnProcesses;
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
        if (master_ >= 0)
            ::close(master_);
    }

    // Starts `scripts/run.sh` from the source folder as a new session (its
    // own process group) without a display or a session bus, its output in
    // `out`; `vars` add to the environment, `wrapper` comes before the
    // script's name (such as timeout and its arguments). With `source_` set
    // the script of that tree runs as a new user runs it there: it sets up
    // and builds into that tree's own build folder. With `cwd_` set it
    // starts in that folder instead. With `terminal` it runs at a terminal
    // of the test's own (`master_`), started by a stand-in for a shell
    // (kTerminalShell), which the returned number is then; the script's
    // own number, which is its process group's too, goes into `script_`.
    pid_t Spawn(const std::vector<std::string>& vars, std::vector<std::string> wrapper = {},
                const std::string& out = "out.txt", bool terminal = false) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "XAUTHORITY" &&
                name != "QT_QPA_PLATFORM" && name != "ND_RUN_BUILD_DIR" &&
                name != "DBUS_SESSION_BUS_ADDRESS" && name != "XDG_RUNTIME_DIR")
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
        const std::string from = source_.empty() ? ND_SOURCE_DIR : source_.string();
        wrapper.push_back(cwd_.empty() ? "scripts/run.sh" : from + "/scripts/run.sh");
        const fs::path numbers = fs::path(dir_.Dir()) / "script.pid";
        if (terminal) {
            master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            EXPECT_GE(master_, 0);
            if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
                return 0;
            ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
            const fs::path shell = fs::path(dir_.Dir()) / "terminal.py";
            std::ofstream(shell) << kTerminalShell;
            fs::permissions(shell,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            fs::remove(numbers);
            wrapper.insert(wrapper.begin(),
                           {ND_PYTHON, shell.string(), ::ptsname(master_), numbers.string()});
        }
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
        const std::string cwd = cwd_.empty() ? from : cwd_.string();
        posix_spawn_file_actions_addchdir_np(&files, cwd.c_str());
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
        if (spawned != 0)
            return 0;
        if (terminal) {
            script_ = 0;
            EXPECT_TRUE(WaitFor(
                [&] {
                    script_ = std::atoi(ReadFile(numbers).c_str());
                    return script_ > 0 || ::waitpid(pid, nullptr, WNOHANG) == pid;
                },
                60s));
            if (script_ <= 0)
                return 0;
        }
        return pid;
    }
    void Start(const std::vector<std::string>& vars, std::vector<std::string> wrapper = {},
               bool terminal = false) {
        pid_ = Spawn(vars, std::move(wrapper), "out.txt", terminal);
        ASSERT_GT(pid_, 0);
        // A session and process group of its own, or at the terminal the
        // script's own process group.
        group_ = terminal ? script_ : pid_;
        script_ = group_;
    }
    // Types `keys` at the terminal.
    void Type(const std::string& keys) {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // What the terminal shows: all it has been given so far.
    std::string Screen() {
        char buffer[4096];
        ssize_t got;
        while (master_ >= 0 && (got = ::read(master_, buffer, sizeof buffer)) > 0)
            screen_.append(buffer, static_cast<size_t>(got));
        return screen_;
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

    // Kills the run outright (see Killed): its script, its keeper (the
    // script's child), its whole process group, the watcher (the keeper's
    // child while it builds) or several of them, as kill -9 PID, kill -9
    // -PGID, timeout -s KILL or pkill -9 -f do. Returns once the script has
    // ended, or once the processes killed have gone while the script lives
    // on (it then waits for what is left of the run), with the script's
    // number; it is no longer the test's `pid_`.
    pid_t KillOutright(Killed how) {
        const pid_t script = pid_;
        const auto run = ProcessesMarked(mark_);
        const pid_t keeper = ChildOf(run, script);
        EXPECT_GT(keeper, 0) << "the script has no keeper";
        if (keeper <= 0)
            return 0;
        const pid_t watcher = ChildOf(run, keeper);
        std::vector<pid_t> killed;
        switch (how) {
        case Killed::Script:
            killed = {script};
            break;
        case Killed::Keeper:
            killed = {keeper};
            break;
        case Killed::Group:
            killed = {-group_};
            break;
        case Killed::Watcher:
            killed = {watcher};
            break;
        case Killed::KeeperAndWatcher:
            killed = {keeper, watcher};
            break;
        case Killed::OwnProcesses:
            for (const auto& [pid, name] : run)
                if (ReadFile(fs::path("/proc") / std::to_string(pid) / "cmdline")
                        .find("scripts/demo/runner.py") != std::string::npos)
                    killed.push_back(pid);
            break;
        }
        for (const pid_t pid : killed) {
            EXPECT_NE(pid, 0) << "no such process of the run";
            EXPECT_EQ(pid == 0 ? -1 : ::kill(pid, SIGKILL), 0) << pid;
        }
        if (ScriptKilled(how)) {
            EXPECT_TRUE(WaitFor([&] { return Ended(); }, 60s));
            EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL) << status_;
        } else {
            // Gone once their parents have taken their ends.
            for (const pid_t pid : killed)
                EXPECT_TRUE(WaitFor(
                    [&] { return !fs::exists(fs::path("/proc") / std::to_string(pid)); }, 60s))
                    << pid;
            pid_ = 0;
        }
        return script;
    }
    // The line and status of a script whose keeper (or watcher: `who`) was
    // killed outright, once it has ended.
    void ExpectKilledSaid(pid_t script, const std::string& out, const std::string& who = "keeper") {
        int status = 0;
        ASSERT_TRUE(WaitFor([&] { return ::waitpid(script, &status, WNOHANG) == script; }, 60s))
            << out;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL) << status;
        const std::string said = dir_.Read(out);
        const auto lines = LinesWith(said, "The " + who + " of the run (process ");
        ASSERT_EQ(lines.size(), 1u) << said;
        EXPECT_NE(lines[0].find(") ended by SIGKILL (signal 9); " +
                                std::string(who == "keeper" ? "what it had started" : "the build") +
                                " is ending as on SIGTERM."),
                  std::string::npos)
            << said;
    }
    // Whether the script whose keeper (or watcher: `who`) was killed
    // outright has said so in `out` while it still runs: at once, not once
    // the rest has ended.
    bool KilledSaidAtOnce(pid_t script, const std::string& out, const std::string& who = "keeper") {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(script), &info, WEXITED | WNOHANG | WNOWAIT) ==
                   0 &&
               info.si_pid == 0 &&
               !LinesWith(dir_.Read(out), "The " + who + " of the run (process ").empty();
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

    // What the script said (at the terminal, when it runs at one).
    std::string Output() { return master_ >= 0 ? Screen() : dir_.Read("out.txt"); }

    // Whether the script has ended; its wait status in `status_` then.
    bool Ended() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            pid_ = 0;
        return pid_ == 0;
    }

    TempDir dir_;
    fs::path source_; // empty: the source folder, run on a copy of its build
    fs::path cwd_;    // empty: the script starts in its tree
    fs::path build_;
    std::string mark_;
    pid_t pid_ = 0;
    pid_t group_ = 0;
    pid_t script_ = 0; // the script's own number
    int status_ = 0;
    int port_ = 0;
    int master_ = -1; // the terminal's far end, when the script runs at one
    std::string screen_;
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
    // The run's own three lines and no other (no runtime folder is set, as
    // for root in a container: the toolkit finds one all the same).
    const std::string all = Output();
    std::vector<std::string> lines;
    std::istringstream in(all);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u) << all;
    EXPECT_EQ(lines[0].find("Emulator on 127.0.0.2:"), 0u) << all;
    EXPECT_EQ(lines[1].find("Writing a demo settings set beside the program"), 0u) << all;
    EXPECT_EQ(lines[2].find("No display: running under Xvfb."), 0u) << all;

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
// program by its close, and then the emulator and the display. A program
// killed or crashed is said in one line of the script's own, which ends with
// 128 + the signal's number, as a shell would say it, and stops the rest.
enum class To { Script, Group, Program };

struct Ending {
    const char* name;
    std::vector<std::string> wrapper; // before the script's name
    int signal;                       // sent to the process started
    int exitCode;                     // how that process ends: with this status,
    int killedBy;                     // or (not 0) by this signal
    int times = 1;                    // signals sent, 20 us apart
    To to = To::Script;
    const char* says = ""; // the line the script says, when the program does not close
    // Run with core dumps on, in a folder of the test's own: the way the
    // run ends leaves none.
    bool cores = false;
    // Someone stopped the keeper of the run (SIGSTOP) before: the run ends
    // all the same.
    bool keeperStopped = false;
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class RunScriptEnding : public RunScript, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunScriptEnding, ClosesTheProgramThenStopsEverything) {
    const Ending& e = GetParam();
    // A crash leaves no core file behind; else the system's own core dumps
    // are on, as a developer's machine may have them, where the run starts.
    // (The hard limit stays, so that a later case may raise it again.)
    rlimit cores{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &cores), 0);
    cores.rlim_cur = 0;
    bool dumps = false;
    if (e.cores) {
        const rlimit all{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_CORE, &all) == 0)
            cores = all;
        cores.rlim_cur = cores.rlim_max;
        cwd_ = fs::path(dir_.Dir()) / "cwd";
        fs::create_directories(cwd_);
        // Whether a process ended by SIGQUIT there leaves a core dump (the
        // system's pattern may send them elsewhere or nowhere).
        const std::string quit =
            "cd '" + cwd_.string() + "' && ulimit -c " +
            (cores.rlim_cur == RLIM_INFINITY ? std::string("unlimited")
                                             : std::to_string(cores.rlim_cur / 1024)) +
            " && sh -c 'kill -QUIT $$'";
        Shell("(" + quit + ") 2>/dev/null");
        dumps = Shell("ls '" + cwd_.string() + "' | grep -c core") != "0\n";
        for (const auto& f : fs::directory_iterator(cwd_))
            fs::remove(f.path());
    }
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &cores), 0);
    ASSERT_NO_FATAL_FAILURE(Start(Demo(), e.wrapper));
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
    pid_t target = pid_;
    if (e.to == To::Program)
        for (const auto& [pid, name] : ProcessesMarked(mark_))
            if (name == "nutdesk")
                target = pid;
    ASSERT_TRUE(e.to != To::Program || target != pid_) << "the program does not run";

    if (e.keeperStopped) {
        const pid_t keeper = ChildOf(ProcessesMarked(mark_), pid_);
        ASSERT_GT(keeper, 0);
        ASSERT_EQ(::kill(keeper, SIGSTOP), 0);
        ASSERT_TRUE(WaitFor([&] { return StateOf(keeper).state == 'T'; }, 60s));
    }
    if (e.to == To::Group)
        target = -group_;
    ASSERT_EQ(::kill(target, e.signal), 0);
    for (int i = 1; i < e.times; ++i) {
        const auto next = std::chrono::steady_clock::now() + 20us;
        while (std::chrono::steady_clock::now() < next) {
        }
        ::kill(target, e.signal);
    }
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << "it did not end\n" << Output();
    if (e.killedBy != 0) {
        EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == e.killedBy) << status_;
    } else {
        EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == e.exitCode) << status_;
    }
    // Killed outright, the script cannot wait: the rest ends shortly after.
    if (e.signal == SIGKILL && e.to == To::Script) {
        EXPECT_TRUE(WaitFor([&] { return ProcessesMarked(mark_).empty(); }, 60s));
    }
    ExpectNothingLeft();
    const std::string out = Output();
    if (*e.says) {
        const auto said = LinesWith(out, "The program ended by ");
        ASSERT_EQ(said.size(), 1u) << out;
        EXPECT_EQ(said[0].find(e.says), 0u) << out;
    } else {
        ExpectClosed();
    }
    // No shell's job line, no core dump.
    for (const char* foreign : {"run.sh: line", "Killed", "Aborted", "core dumped"})
        EXPECT_EQ(out.find(foreign), std::string::npos) << foreign << "\n" << out;
    if (e.cores) {
        EXPECT_FALSE(WIFSIGNALED(status_) && WCOREDUMP(status_)) << "the script dumped core";
        for (const auto& f : fs::directory_iterator(cwd_))
            ADD_FAILURE() << "left in the folder the run started in: " << f.path();
        if (!dumps)
            std::cout << "[   NOTE   ] this system leaves no core dump in " << cwd_
                      << ": that the run leaves none says little here\n";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunScriptEnding,
    ::testing::Values(
        Ending{"TermToTheScript", {}, SIGTERM, 0, 0}, Ending{"HupToTheScript", {}, SIGHUP, 0, 0},
        // Sent to the script alone, not from its terminal:
        // the program did not get it, and closes all the same.
        Ending{"IntToTheScript", {}, SIGINT, 0, SIGINT},
        // What timeout does when its time is up.
        Ending{"TimeoutRunsOut", {"timeout", "600"}, SIGALRM, 124, 0},
        Ending{"KillToTheScript", {}, SIGKILL, 0, SIGKILL},
        // Signals close on each other's heels, as timeout's
        // second one (to the group) comes while the script
        // passes on the first.
        Ending{"TermAfterTermToTheScript", {}, SIGTERM, 0, 0, 400},
        // From the terminal: Ctrl+\ as Ctrl+C, which leaves
        // no core dump where core dumps are on.
        Ending{"CtrlBackslash", {}, SIGQUIT, 0, SIGQUIT, 1, To::Group, "", true},
        // The keeper stopped by someone (SIGSTOP): the
        // signal reaches it with SIGCONT.
        Ending{"CtrlCWithTheKeeperStopped", {}, SIGINT, 0, SIGINT, 1, To::Group, "", false, true},
        Ending{"TermToTheScriptWithTheKeeperStopped",
               {},
               SIGTERM,
               0,
               0,
               1,
               To::Script,
               "",
               false,
               true},
        // The out-of-memory killer, and a crash.
        Ending{"ProgramKilled",
               {},
               SIGKILL,
               128 + SIGKILL,
               0,
               1,
               To::Program,
               "The program ended by SIGKILL (signal 9)"},
        Ending{"ProgramAborts",
               {},
               SIGABRT,
               128 + SIGABRT,
               0,
               1,
               To::Program,
               "The program ended by SIGABRT (signal 6)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run started with Ctrl+C ignored (nohup, a background job of another
// script) keeps it ignored, in the program too: Ctrl+C ends nothing, and
// SIGTERM then ends the run by the program's close.
TEST_F(RunScript, ACtrlCTheRunWasStartedToIgnoreEndsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(Demo(), {"sh", "-c", "trap '' INT; exec \"$0\" \"$@\""}));
    ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
    ASSERT_EQ(::kill(-group_, SIGINT), 0);
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << "it did not end\n" << Output();
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_ << "\n" << Output();
    ExpectNothingLeft();
    ExpectClosed();
}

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

// Ctrl+C or Ctrl+\ at a stage between the build and the program ends the
// run at once by that signal: the check of a display that holds the
// connection and never answers, the key of the virtual display (xauth ends
// with status 0 on Ctrl+C) and the start of the virtual display. The user's
// settings are not touched, nothing of the run is left, and no line comes
// from the shell or names a wrong cause. The stand-ins wait until they are
// ended, as the real ones may on a loaded machine.
enum class Stage { DisplayCheck, DisplayKey, DisplayStart };

struct StageEnding {
    const char* name;
    Stage stage;
    int signal; // sent to the script's process group, as a terminal does
};

void PrintTo(const StageEnding& e, std::ostream* os) {
    *os << e.name;
}

class RunScriptStage : public RunScript, public ::testing::WithParamInterface<StageEnding> {};

TEST_P(RunScriptStage, EndsTheRunAtOnceWithNothingWritten) {
    const StageEnding& e = GetParam();
    ndtest::SilentDisplay silent;
    const fs::path gin = build_ / "bin/nutdesk.gin";
    const std::string mine = "[Communication]\r\nMode=1\r\nLAN_IPAddress=127.0.0.2\r\n"
                             "LAN_PortNumber=5008\r\n";
    std::ofstream(gin, std::ios::binary) << mine;
    auto vars = Demo();
    const fs::path tools = fs::path(dir_.Dir()) / "tools";
    const fs::path reached = fs::path(dir_.Dir()) / "reached";
    fs::create_directories(tools);
    // A stand-in notes the signal that ends it and waits for a line nobody
    // writes.
    const fs::path ended = fs::path(dir_.Dir()) / "ended";
    auto standIn = [&](const char* name, const std::string& onInt) {
        const std::string note = " >> '" + ended.string() + "'; ";
        std::ofstream(tools / name)
            << "#!/bin/sh\n"
            << "trap \"trap '' INT TERM; echo INT" << note << onInt << "\" INT\n"
            << "trap \"trap '' INT TERM; echo TERM" << note << "exit 1\" TERM\n"
            << ": > '" << reached.string() << "'\n"
            << "fifo=$(mktemp -u)\nmkfifo \"$fifo\"\nexec 4<> \"$fifo\"\nrm \"$fifo\"\n"
            << "read line <&4\n"; // (3 is where Xvfb says its display)
        fs::permissions(tools / name, fs::perms::owner_all);
    };
    if (e.stage == Stage::DisplayCheck) {
        ASSERT_FALSE(silent.Name().empty());
        vars.push_back("DISPLAY=" + silent.Name());
    } else if (e.stage == Stage::DisplayKey) {
        standIn("xauth", "exit 0"); // as xauth waiting for its lock, which Ctrl+C ends well
    } else {
        standIn("Xvfb", "exit 1"); // as an X server that takes its time to start
    }
    vars.push_back("PATH=" + tools.string() + ":" + std::getenv("PATH"));
    ASSERT_NO_FATAL_FAILURE(Start(vars));
    ASSERT_TRUE(WaitFor(
        [&] {
            return (e.stage == Stage::DisplayCheck ? silent.Taken() > 0 : fs::exists(reached)) ||
                   Ended();
        },
        60s))
        << Output();
    ASSERT_FALSE(Ended()) << Output();

    ASSERT_EQ(::kill(-group_, e.signal), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << "it did not end\n" << Output();
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == e.signal) << status_ << "\n"
                                                                       << Output();
    // The stand-in was ended by the run (the key's by Ctrl+C itself, or by
    // SIGTERM; the display, in a session of its own, by SIGTERM), not killed.
    if (e.stage != Stage::DisplayCheck) {
        const bool byCtrlC = e.stage == Stage::DisplayKey && e.signal == SIGINT;
        EXPECT_EQ(ReadFile(ended), byCtrlC ? "INT\n" : "TERM\n");
    }
    EXPECT_EQ(ReadFile(gin), mine);
    EXPECT_FALSE(fs::exists(build_ / "bin/ReceiveSetting.gdt"));
    for (const char* foreign : {"run.sh: line", "Quit", "core dumped", "does not answer",
                                "did not start", "could not", "No display"})
        EXPECT_EQ(Output().find(foreign), std::string::npos) << foreign << "\n" << Output();
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RunScriptStage,
    ::testing::Values(
        StageEnding{"CtrlCWhileADisplayHoldsTheConnection", Stage::DisplayCheck, SIGINT},
        StageEnding{"CtrlBackslashWhileADisplayHoldsTheConnection", Stage::DisplayCheck, SIGQUIT},
        StageEnding{"CtrlCWhileTheVirtualDisplaysKeyIsWritten", Stage::DisplayKey, SIGINT},
        StageEnding{"CtrlBackslashWhileTheVirtualDisplaysKeyIsWritten", Stage::DisplayKey, SIGQUIT},
        StageEnding{"CtrlCWhileTheVirtualDisplayStarts", Stage::DisplayStart, SIGINT},
        StageEnding{"CtrlBackslashWhileTheVirtualDisplayStarts", Stage::DisplayStart, SIGQUIT}),
    [](const auto& info) { return std::string(info.param.name); });

// The demo settings are written whole whatever signal comes meanwhile: the
// step that writes them runs with the terminal's signals ignored, and a
// signal that came then ends the run once they are written, before the
// program starts. The step here is a stand-in that notes how it was started
// and goes on only once the test lets it.
TEST_F(RunScript, ASignalWhileTheDemoSettingsAreWrittenEndsTheRunOnceTheyAreWhole) {
    ndtest::KeyedDisplay keyed(dir_.Dir());
    ASSERT_FALSE(keyed.Name().empty());
    source_ = fs::path(dir_.Dir()) / "clone";
    fs::create_directories(source_ / "scripts/demo");
    for (const char* f : {"run.sh", "demo/runner.py", "demo/display.py", "demo/data_folder.py"})
        fs::copy_file(fs::path(ND_SOURCE_DIR) / "scripts" / f, source_ / "scripts" / f);
    const fs::path started = fs::path(dir_.Dir()) / "started";
    const fs::path go = fs::path(dir_.Dir()) / "go";
    const fs::path written = fs::path(dir_.Dir()) / "written";
    std::ofstream(source_ / "scripts/demo/settings.py")
        << "import os, signal, time\n"
        << "ignored = [s.name for s in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM,\n"
        << "           signal.SIGHUP) if signal.getsignal(s) == signal.SIG_IGN]\n"
        << "open('" << started.string() << "', 'w').write(' '.join(ignored))\n"
        << "while not os.path.exists('" << go.string() << "'):\n"
        << "    time.sleep(0.05)\n"
        << "open('" << written.string() << "', 'w').close()\n";
    auto vars = Demo();
    vars.push_back("ND_RUN_BUILD_DIR=" + build_.string());
    vars.push_back("DISPLAY=" + keyed.Name());
    vars.push_back("XAUTHORITY=" + keyed.Keys());
    vars.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    ASSERT_NO_FATAL_FAILURE(Start(vars));
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(started).empty() || Ended(); }, 60s)) << Output();
    ASSERT_FALSE(Ended()) << Output();
    EXPECT_EQ(ReadFile(started), "SIGINT SIGQUIT SIGTERM SIGHUP");

    ASSERT_EQ(::kill(-group_, SIGINT), 0);
    std::ofstream(go).close();
    bool programSeen = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            programSeen = programSeen || Named(ProcessesMarked(mark_), "nutdesk");
            return Ended();
        },
        60s))
        << "it did not end\n"
        << Output();
    EXPECT_FALSE(programSeen);
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGINT) << status_ << "\n" << Output();
    EXPECT_TRUE(fs::exists(written));
    // The program did not start: it writes its settings as it closes.
    for (const char* file : {"bin/Forms.gin", "bin/nutdesk.gin"})
        EXPECT_FALSE(fs::exists(build_ / file)) << file;
    ExpectNothingLeft();
}

// A first run installs packages and builds for many minutes. The tree is a
// fresh one holding the real scripts, in which building each of the run
// command's targets (or installing a package) is a step that would take ten
// minutes. Each step notes when it starts and ends in `notes.txt`, and
// starts two helpers that note the signal that ends them: one in a session
// of its own, and one that leaves its session and its parent too, as a
// daemon does. On a signal the step notes it, starts one more process (as
// cmake may start ninja at that moment), takes a moment (`ends` seconds; a
// `held` one ends sooner once `release_` exists) and ends, as a compiler or
// dpkg might. A `stubborn` step also starts a
// process that ignores every signal but SIGKILL, and notes nothing. A step
// that is not `wild` starts no helper and nothing on a signal: everything
// it starts stays in its process group, as a compiler's processes do.
class RunScriptTree : public RunScript {
protected:
    // Makes the tree in `source_`; `step` is the body of the step (the
    // default one when empty).
    void MakeTree(bool installing, const std::string& step = {}, bool stubborn = false,
                  bool wild = true, int ends = 1, bool held = false) {
        if (Shell("{ command -v cmake; command -v ninja; } | wc -l") != "2\n")
            GTEST_SKIP() << "needs cmake and ninja, as scripts/setup.sh does";
        source_ = fs::path(dir_.Dir()) / "clone";
        fs::create_directories(source_ / "scripts/demo");
        for (const char* f : {"run.sh", "setup.sh", "demo/runner.py"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "scripts" / f, source_ / "scripts" / f);
        std::ofstream(source_ / "scripts/packages.txt")
            << (installing ? "nd-stand-in-package\n" : "");
        tools_ = fs::path(dir_.Dir()) / "tools";
        notes_ = fs::path(dir_.Dir()) / "notes.txt";
        fs::create_directories(tools_);
        const std::string notes = "'" + notes_.string() + "'";
        // The shell starts a command in the background with SIGINT
        // ignored: env gives it back, as a build's own processes have it.
        const std::string background = "env --default-signal=INT ";
        // Notes the first signal that ends it as "WHO SIGNAL".
        std::ofstream(tools_ / "helper")
            << "#!/bin/sh\nfor s in TERM HUP INT; do\n"
            << "    trap \"trap '' TERM HUP INT; echo $1 $s >> " << notes << "; exit 1\" $s\n"
            << "done\n"
            << background << "sleep 600 &\necho ready >> " << notes << "\nwait\n";
        const std::string helper = "'" + (tools_ / "helper").string() + "'";
        // The one started after the signal: a process that takes the
        // signal however early it comes, below one that ignores it and
        // notes how the first ended. It has the signal blocked from its
        // start and takes it with sigwait, which finds it pending whenever
        // it came: a handler with signal.pause() would miss one that came
        // just before the pause began (the interpreter runs the handler
        // only once the pause has ended). (A shell's child would ignore a
        // signal that came before its program ran, as the shell that
        // started it did.)
        std::ofstream(tools_ / "late")
            << "import os, signal, sys\n"
            << "names = {signal.SIGTERM: 'TERM', signal.SIGHUP: 'HUP', signal.SIGINT: 'INT'}\n"
            << "def note(line):\n"
            << "    with open(sys.argv[1], 'a') as f:\n"
            << "        f.write(line + '\\n')\n"
            << "signal.pthread_sigmask(signal.SIG_BLOCK, names)\n"
            << "pid = os.fork()\n"
            << "if pid == 0:\n"
            << "    note('late ' + names[signal.sigwait(names)])\n"
            << "    os._exit(1)\n"
            << "note('ended %d' % os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))\n";
        // On a signal: one more process, then a moment until it ends.
        // (The interpreter found at the build's configuration may lie where
        // a plain user cannot reach it: python3 on PATH serves then.)
        const std::string late = "'$py' '" + (tools_ / "late").string() + "' " + notes + " &";
        std::string standard =
            "py=python3\n[ -x '" + std::string(ND_PYTHON) + "' ] && py='" + ND_PYTHON + "'\n";
        release_ = fs::path(dir_.Dir()) / "release";
        std::string moment = "sleep " + std::to_string(ends);
        if (held)
            moment = "i=0; while [ ! -e '" + release_.string() + "' ] && [ \\$i -lt " +
                     std::to_string(10 * ends) + " ]; do sleep 0.1; i=\\$((i+1)); done";
        standard += "for s in TERM HUP INT; do\n    trap \"trap '' TERM HUP INT; " +
                    (wild ? late : std::string()) + " echo step $s >> " + notes + "; " + moment +
                    "; echo end >> " + notes + "; exit 1\" $s\ndone\n";
        if (stubborn)
            standard += "(trap '' TERM HUP INT QUIT; exec sleep 600) &\n";
        if (wild) {
            standard += "setsid " + background + helper + " session &\n";    // a session of its own
            standard += "(setsid " + background + helper + " detached &)\n"; // a daemon
        }
        standard += background + "sleep 600 &\n"; // a child
        // Waits for a line nobody writes: only a signal ends the step.
        standard += "fifo=$(mktemp -u)\nmkfifo \"$fifo\"\nexec 3<> \"$fifo\"\nrm \"$fifo\"\n";
        standard += "echo start >> " + notes + "\nread line <&3\n";
        std::ofstream(tools_ / "step") << "#!/bin/sh\n" << (step.empty() ? standard : step);
        std::string targets;
        for (const std::string& t : ndtest::RunCommandTargets(ND_SOURCE_DIR))
            targets += " " + t;
        std::ofstream(source_ / "CMakeLists.txt")
            << "cmake_minimum_required(VERSION 3.16)\nproject(standin NONE)\nforeach(t" << targets
            << ")\n  add_custom_target(${t} COMMAND \"" << (tools_ / "step").string()
            << "\")\nendforeach()\n";
        // The package tools: apt-get is the step, and sudo (for a user other
        // than root) lets it run; one that `asks` asks for the password at
        // the terminal first, as sudo does, and notes the answer.
        fs::copy_file(tools_ / "step", tools_ / "apt-get");
        const std::string valid = "'" + (fs::path(dir_.Dir()) / "sudo-valid").string() + "'";
        std::ofstream(tools_ / "sudo")
            << "#!/bin/sh\ncase \"$1\" in\n"
            << "-n) [ -n \"$ND_SUDO_ASKS\" ] && ! [ -e " << valid << " ] && exit 1; shift ;;\n"
            << "-v) [ -n \"$ND_SUDO_ASKS\" ] || exit 0\n"
            << "    printf 'password for sudo: ' > /dev/tty\n"
            << "    read answer < /dev/tty || exit 1\n"
            << "    echo \"asked $answer\" >> " << notes << "\n"
            << "    : > " << valid << "; exit 0 ;;\n"
            << "esac\nexec \"$@\"\n";
        for (const char* t : {"helper", "step", "apt-get", "sudo"})
            fs::permissions(tools_ / t, fs::perms::owner_all);
        installing_ = installing;
    }
    std::vector<std::string> Vars() {
        auto vars = Demo();
        if (installing_)
            vars.push_back("PATH=" + tools_.string() + ":" + std::getenv("PATH"));
        return vars;
    }
    // The lines of the notes.
    std::vector<std::string> Notes() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(notes_));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    int Count(const std::string& line) const {
        const auto notes = Notes();
        return static_cast<int>(std::count(notes.begin(), notes.end(), line));
    }
    // Waits until `steps` steps have started (under ninja, when it builds).
    void WaitUntilStepsRun(int steps) {
        ASSERT_TRUE(WaitFor(
            [&] {
                return (Count("start") >= steps &&
                        (installing_ || Named(ProcessesMarked(mark_), "ninja"))) ||
                       Ended();
            },
            120s))
            << Output();
        ASSERT_FALSE(Ended()) << "the script ended (wait status " << status_ << "):\n" << Output();
    }
    // The steps a build runs: one per target; one install.
    int Steps() const {
        return installing_ ? 1 : static_cast<int>(ndtest::RunCommandTargets(ND_SOURCE_DIR).size());
    }

    fs::path tools_;
    fs::path notes_;
    fs::path release_; // once made, a step that took a signal ends
    bool installing_ = false;
};

// While it installs or builds, a signal to the script alone (kill PID,
// timeout) or from the terminal (Ctrl+C, Ctrl+\, a hang-up) reaches every
// process of the build once, those that left its session and its parent and
// one started after the signal came too, and the script ends by that signal
// only once nothing of the build runs any more, so that its lock on the
// build folder is held until then; one that ignores the signal is killed
// after 10 seconds. Ctrl+\ reaches them as SIGTERM: no core dumps, no
// shell's job lines, no wrong cause. At a terminal that stops background
// writers (stty tostop), the build's output reaches it, the stop key
// (Ctrl+Z) stops every process of the build with the script, and the
// build goes on when the script is continued (fg), or ends at once by a
// signal sent with SIGCONT (kill %1); sudo asks for the password there.
enum class Stop {
    No,
    ThenGoOn, // Ctrl+Z, fg, and then the signal is typed
    ThenEnd,  // Ctrl+Z, and the signal comes with SIGCONT, as kill %1 sends it
    Watcher,  // someone stopped the watcher (SIGSTOP): the signal ends the run all the same
};

struct BuildEnding {
    const char* name;
    bool installing; // the step is the install of a missing package
    int signal;
    bool toTheGroup;   // sent to the script's process group, as a terminal does
    const char* noted; // the signal every step and helper notes
    // Run as a plain user, whom sudo asks at the terminal before the
    // install (the tests run as root: as nobody then).
    bool plainUser = false;
    // At a terminal of the test's own (with tostop), where the signal to
    // the group is typed; sudo asks for the password there.
    bool terminal = false;
    Stop stop = Stop::No;
    bool stubborn = false; // each step starts a process that ignores the signal
};

void PrintTo(const BuildEnding& e, std::ostream* os) {
    *os << e.name;
}

class RunScriptBuilding : public RunScriptTree, public ::testing::WithParamInterface<BuildEnding> {
protected:
    // Whether every process of the run is stopped but the watcher, which
    // ends what is left should the script be killed outright, and the
    // terminal's shell; `none`: whether none is.
    bool AllStopped(bool none = false) {
        const auto run = ProcessesMarked(mark_);
        const pid_t keeper = ChildOf(run, script_);
        const pid_t watcher = keeper > 0 ? ChildOf(run, keeper) : 0;
        if (watcher == 0)
            return false;
        for (const auto& [pid, name] : run) {
            const char state = StateOf(pid).state;
            if (pid != watcher && pid != pid_ && state != '\0' && (state == 'T') == none)
                return false;
        }
        return true;
    }
};

TEST_P(RunScriptBuilding, EndsTheBuildAndThenTheScript) {
    const BuildEnding& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeTree(e.installing, {}, e.stubborn));
    if (IsSkipped())
        return;
    std::vector<std::string> wrapper;
    if (e.plainUser && ::geteuid() == 0) {
        if (Shell("command -v setpriv | wc -l") != "1\n")
            GTEST_SKIP() << "needs setpriv to run the script as another user than root";
        Shell("chown -R 65534:65534 '" + dir_.Dir() + "'");
        wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    auto vars = Vars();
    if (e.terminal && e.installing)
        vars.push_back("ND_SUDO_ASKS=1");
    ASSERT_NO_FATAL_FAILURE(Start(vars, wrapper, e.terminal));
    if (e.terminal && e.installing) {
        ASSERT_TRUE(WaitFor(
            [&] { return Screen().find("password for sudo: ") != std::string::npos || Ended(); },
            60s))
            << Output();
        ASSERT_FALSE(Ended()) << Output();
        Type("secret\n");
        ASSERT_TRUE(WaitFor([&] { return Count("asked secret") == 1 || Ended(); }, 60s))
            << Output() << ReadFile(notes_);
    }
    ASSERT_NO_FATAL_FAILURE(WaitUntilStepsRun(Steps()));
    // Each step's helpers are ready for the signal.
    ASSERT_TRUE(WaitFor([&] { return Count("ready") >= 2 * Steps(); }, 60s));
    // The build said what it does, at whatever terminal.
    if (!e.installing) {
        EXPECT_NE(Output().find("-- Build files have been written to: "), std::string::npos)
            << Output();
    }

    const std::map<int, std::string> keys = {{SIGINT, "\x03"}, {SIGQUIT, "\x1c"}};
    if (e.stop == Stop::Watcher) {
        const auto run = ProcessesMarked(mark_);
        const pid_t watcher = ChildOf(run, ChildOf(run, script_));
        ASSERT_GT(watcher, 0);
        ASSERT_EQ(::kill(watcher, SIGSTOP), 0);
        ASSERT_TRUE(WaitFor([&] { return StateOf(watcher).state == 'T'; }, 60s));
    } else if (e.stop != Stop::No) {
        Type("\x1a");
        ASSERT_TRUE(WaitFor([&] { return AllStopped() || Ended(); }, 60s)) << "not all stopped\n"
                                                                           << Output();
        ASSERT_FALSE(Ended()) << Output();
        // And it stays so: no step goes on.
        const std::string notes = ReadFile(notes_);
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(AllStopped()) << "not all stopped";
        EXPECT_EQ(ReadFile(notes_), notes);
    }
    if (e.stop == Stop::ThenGoOn) {
        ASSERT_EQ(::kill(-group_, SIGCONT), 0);
        ASSERT_TRUE(WaitFor([&] { return AllStopped(true) || Ended(); }, 60s))
            << "not all continued\n"
            << Output();
        ASSERT_FALSE(Ended()) << Output();
    }
    const auto signalled = std::chrono::steady_clock::now();
    if (e.stop == Stop::ThenEnd) {
        ASSERT_EQ(::kill(-group_, e.signal), 0);
        ASSERT_EQ(::kill(-group_, SIGCONT), 0);
    } else if (e.terminal && e.toTheGroup) {
        Type(keys.at(e.signal));
    } else {
        ASSERT_EQ(::kill(e.toTheGroup ? -group_ : pid_, e.signal), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << "it did not end\n" << Output();
    const auto took = std::chrono::steady_clock::now() - signalled;
    // Nothing of the build outlives the script (and its lock).
    for (const auto& [pid, name] : ProcessesMarked(mark_))
        ADD_FAILURE() << "still running when the script ended: " << name << " (" << pid << ")";
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == e.signal) << status_ << "\n"
                                                                       << Output();
    // Every step and helper was ended by the signal (not killed outright),
    // and the script waited for the steps.
    const std::string noted = e.noted;
    for (const std::string who : {"step", "session", "detached", "late"})
        EXPECT_EQ(Count(who + " " + noted), Steps()) << who << "\n" << ReadFile(notes_);
    // The one started after the signal came ended too, by it, and was not
    // killed.
    EXPECT_EQ(Count("ended 1"), Steps()) << ReadFile(notes_);
    EXPECT_EQ(Count("end"), Steps()) << ReadFile(notes_);
    // Only what ignores the signal waits for the kill, 10 seconds on.
    if (e.stubborn) {
        EXPECT_GE(took, 10s);
    }
    // Nor does a shell's job line or a wrong cause come.
    for (const char* foreign :
         {"scripts/run.sh: line", "setup.sh: line", "Terminated", "Hangup", "Killed", "Quit",
          "core dumped", "could not install", "could not be stopped"})
        EXPECT_EQ(Output().find(foreign), std::string::npos) << foreign << "\n" << Output();
    // The packages are named once: where sudo asks, before it asks.
    if (e.installing) {
        EXPECT_EQ(LinesWith(Output(), "Installing: nd-stand-in-package").size(), 1u) << Output();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunScriptBuilding,
    ::testing::Values(
        BuildEnding{"TermToTheScript", false, SIGTERM, false, "TERM"},
        BuildEnding{"HupToTheScript", false, SIGHUP, false, "HUP"},
        BuildEnding{"IntToTheScript", false, SIGINT, false, "INT"},
        BuildEnding{"CtrlC", false, SIGINT, true, "INT"},
        BuildEnding{"CtrlBackslash", false, SIGQUIT, true, "TERM"},
        BuildEnding{"TermWhileInstalling", true, SIGTERM, false, "TERM"},
        BuildEnding{"CtrlCWhileInstalling", true, SIGINT, true, "INT"},
        BuildEnding{"HangUpWhileInstalling", true, SIGHUP, true, "HUP"},
        BuildEnding{"CtrlBackslashWhileInstalling", true, SIGQUIT, true, "TERM"},
        BuildEnding{"TermWhileInstallingAsAPlainUser", true, SIGTERM, false, "TERM", true},
        BuildEnding{"TermWithAStepThatIgnoresIt", false, SIGTERM, false, "TERM", false, false,
                    Stop::No, true},
        BuildEnding{"CtrlCAtATerminal", false, SIGINT, true, "INT", false, true},
        BuildEnding{"CtrlZThenFgThenCtrlBackslash", false, SIGQUIT, true, "TERM", false, true,
                    Stop::ThenGoOn},
        BuildEnding{"CtrlZThenKillInt", false, SIGINT, true, "INT", false, true, Stop::ThenEnd},
        BuildEnding{"CtrlCWithTheWatcherStopped", false, SIGINT, true, "INT", false, true,
                    Stop::Watcher},
        BuildEnding{"TermToTheScriptWithTheWatcherStopped", false, SIGTERM, false, "TERM", false,
                    false, Stop::Watcher},
        BuildEnding{"CtrlCAfterSudoAskedAtTheTerminal", true, SIGINT, true, "INT", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Processes of a run killed outright (SIGKILL, as kill -9, timeout -s KILL
// or pkill -9 -f do) while it builds or installs: the script, the keeper of
// its run, its whole process group, the watcher of the build, the keeper and
// the watcher, or every process of the run's own. What its run started ends
// as on SIGTERM (every step notes SIGTERM), what was killed is said at once
// by what is left of the run's own, and a run started in the same tree once
// the script has ended (while the rest still ends) builds only once nothing
// of the first run is left, instead of beside it; it says at once that it
// waits. With every process of the run's own killed, nothing is left to
// look for the build's processes: the system's signal to the build's
// process group ends it, which reaches a step whose processes all stay in
// its group (not `wild`, as a compiler's), which takes seconds to end
// there. A `stubborn` step starts a process that ignores SIGTERM, which
// holds the build folder until it is killed 10 seconds on.
struct KilledBuilding {
    const char* name;
    bool installing;
    Killed how;
    bool stubborn = false;
    bool wild = true;
    // Seconds a step takes to end on a signal: what is left of the run's
    // own is seen saying what was killed before it ends, whatever the load.
    int ends = 3;
    // The first run's steps end only once the second run has said that it
    // waits for them (or `ends` seconds on): that line comes while they are
    // left, however long the second run takes to start.
    bool held = false;
};

void PrintTo(const KilledBuilding& k, std::ostream* os) {
    *os << k.name;
}

class RunScriptKilledWhileBuilding : public RunScriptTree,
                                     public ::testing::WithParamInterface<KilledBuilding> {};

TEST_P(RunScriptKilledWhileBuilding, EndsTheBuildBeforeAnotherRunBuilds) {
    const KilledBuilding& k = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeTree(k.installing, {}, k.stubborn, k.wild, k.ends, k.held));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(Start(Vars()));
    ASSERT_NO_FATAL_FAILURE(WaitUntilStepsRun(Steps()));
    // The first run's processes (number -> start time), and how many steps
    // ended by SIGTERM before it was killed (none).
    std::map<pid_t, std::string> before;
    for (const auto& [pid, name] : ProcessesMarked(mark_))
        before[pid] = StartTimeOf(pid);
    const pid_t first = KillOutright(k.how);
    ASSERT_GT(first, 0);
    // What is left of the run's own says at once what was killed.
    if (!ScriptKilled(k.how)) {
        const std::string who = k.how == Killed::Watcher ? "watcher" : "keeper";
        EXPECT_TRUE(WaitFor([&] { return KilledSaidAtOnce(first, "out.txt", who); }, 60s))
            << dir_.Read("out.txt");
        // A script that still holds the folder would refuse the second
        // run: it starts once that script has ended.
        if (k.how == Killed::Watcher) {
            ASSERT_NO_FATAL_FAILURE(ExpectKilledSaid(first, "out.txt", "watcher"));
        }
    }
    auto firstLeft = [&] {
        for (const auto& [pid, start] : before)
            if (Running(pid) && StartTimeOf(pid) == start)
                return true;
        return false;
    };

    pid_ = Spawn(Vars(), {}, "second.txt");
    ASSERT_GT(pid_, 0);
    group_ = pid_;
    // Until the second run's first step starts, nothing of the first is
    // left then.
    bool overlapped = false;
    bool saidWhileLeft = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            const bool left = firstLeft();
            saidWhileLeft =
                saidWhileLeft ||
                (left && dir_.Read("second.txt").find(" is still ending") != std::string::npos);
            if (k.held && saidWhileLeft && !fs::exists(release_))
                std::ofstream(release_) << "seen\n";
            if (Count("start") > Steps()) {
                overlapped = overlapped || left;
                return true;
            }
            return Ended();
        },
        180s))
        << dir_.Read("second.txt");
    EXPECT_FALSE(overlapped) << "the second run built beside the first\n" << ReadFile(notes_);
    if (k.stubborn || k.held) {
        // It waited seconds: its line came at once.
        EXPECT_TRUE(saidWhileLeft) << dir_.Read("second.txt");
    }
    ASSERT_NO_FATAL_FAILURE(WaitUntilStepsRun(2 * Steps()));
    // No step of the second run started while one of the first still ran,
    // and each of the first ended by SIGTERM.
    int running = 0;
    for (const std::string& line : Notes()) {
        running += line == "start" ? 1 : line == "end" ? -1 : 0;
        EXPECT_LE(running, Steps()) << ReadFile(notes_);
    }
    EXPECT_EQ(Count("step TERM"), Steps()) << ReadFile(notes_);
    const std::string said = dir_.Read("second.txt");
    EXPECT_EQ(said.find("already runs"), std::string::npos) << said;
    if (k.how == Killed::Keeper || k.how == Killed::KeeperAndWatcher)
        ExpectKilledSaid(first, "out.txt");

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << dir_.Read("second.txt");
    EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGTERM) << status_;
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunScriptKilledWhileBuilding,
    ::testing::Values(
        KilledBuilding{"TheScriptWhileBuilding", false, Killed::Script},
        KilledBuilding{"TheScriptWhileInstalling", true, Killed::Script},
        KilledBuilding{"TheKeeperWhileBuilding", false, Killed::Keeper},
        KilledBuilding{"TheKeeperWhileInstalling", true, Killed::Keeper},
        KilledBuilding{"TheGroupWhileBuilding", false, Killed::Group},
        KilledBuilding{"TheGroupWhileInstalling", true, Killed::Group},
        KilledBuilding{"TheWatcherWhileBuilding", false, Killed::Watcher},
        KilledBuilding{"TheWatcherWhileInstalling", true, Killed::Watcher},
        KilledBuilding{"TheKeeperAndTheWatcherWhileBuilding", false, Killed::KeeperAndWatcher},
        KilledBuilding{"TheRunsOwnProcessesWhileBuilding", false, Killed::OwnProcesses, false,
                       false, 40, true},
        KilledBuilding{"TheScriptWithAStepThatIgnoresSigterm", false, Killed::Script, true},
        KilledBuilding{"TheGroupWithAStepThatIgnoresSigterm", false, Killed::Group, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A process number the build frees may be given to another process before
// the build has ended; the script never signals that one. In a process
// number space of its own, where the next number can be set, a step frees
// one, and the number is then given to a process outside the run, which
// must outlive the run. The number is that of a process in a session of its
// own, which the build tool's own signal to its steps does not reach: the
// script has seen it. It is freed either after the signal (the process ends
// by it; the step ignores the signal itself until it is killed), or between
// the script's look for the build's processes and its signal to them (the
// process is killed meanwhile, and its number given at once), which the
// script's pause after that look (ND_RUN_PAUSE_AFTER_SCAN) lets the test do.
class RunScriptFreedNumber : public RunScriptTree, public ::testing::WithParamInterface<bool> {};

TEST_P(RunScriptFreedNumber, IsNeverSignalledOnceAnotherProcessHasIt) {
    const bool beforeTheSignal = GetParam();
    if (::geteuid() != 0 || Shell("unshare --pid --fork --mount-proc true && echo yes") != "yes\n")
        GTEST_SKIP() << "needs a process number space of its own (root, unshare)";
    const fs::path child = fs::path(dir_.Dir()) / "child.pid";
    const fs::path freed = fs::path(dir_.Dir()) / "freed";
    const fs::path pause = fs::path(dir_.Dir()) / "paused";
    // One step (the first that takes the folder) frees the number; the
    // others end by the signal.
    const fs::path first = fs::path(dir_.Dir()) / "first";
    std::string step = "mkdir '" + first.string() + "' 2>/dev/null || exec sleep 600\n";
    step += "setsid sleep 600 &\n"; // ends by the signal, which only the script sends it
    if (!beforeTheSignal)
        step += "trap '' TERM\n";                   // this one does not
    step += "echo $! > '" + child.string() + "'\n"; // ready
    step += "wait $! 2>/dev/null\n";                // (not said on a closed pipe)
    step += ": > '" + freed.string() + "'\n";       // the number is free
    step += "exec sleep 600\n";                     // killed in the end, or ended by the signal
    ASSERT_NO_FATAL_FAILURE(MakeTree(false, step));
    if (IsSkipped())
        return;
    const fs::path result = fs::path(dir_.Dir()) / "result.txt";
    const std::string q = "'";
    std::string driver = "cd '" + source_.string() + "' || exit 1\n";
    driver += "scripts/run.sh > '" + (fs::path(dir_.Dir()) / "out.txt").string() + "' 2>&1 &\n";
    driver += "script=$!\n";
    driver += "until [ -s '" + child.string() + "' ]; do sleep 0.05; done\n";
    driver += "number=$(cat '" + child.string() + "')\n";
    driver += "kill -TERM $script\n";
    if (beforeTheSignal) {
        // Seen, not signalled yet: killed now, and its number given again.
        driver += "until [ -e '" + pause.string() + "' ]; do sleep 0.05; done\n";
        driver += "grep -qx $number '" + pause.string() + "' || echo unseen > '" + result.string() +
                  "'\n";
        driver += "kill -KILL $number\n";
    }
    driver += "until [ -e '" + freed.string() + "' ]; do sleep 0.05; done\n";
    driver += "echo $((number - 1)) > /proc/sys/kernel/ns_last_pid\n";
    driver += "env -u ND_RUN_SCRIPT_TEST sleep 600 &\n";
    driver += "other=$!\n";
    if (beforeTheSignal)
        driver += "rm '" + pause.string() + "'\n";
    driver += "wait $script\n";
    driver += "echo \"script $? other $other number $number\" >> '" + result.string() + "'\n";
    driver += "kill -0 $other && echo alive >> '" + result.string() + "'\n";
    driver += "kill $other\n";
    // Not in the mark's name: what the driver starts outside the run.
    std::vector<std::string> vars = {"ND_RUN_SCRIPT_TEST_DRIVER=1"};
    if (beforeTheSignal)
        vars.push_back("ND_RUN_PAUSE_AFTER_SCAN=" + pause.string());
    pid_ = Spawn(
        vars,
        {"unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "bash", "-c", driver, "--"},
        "driver.txt");
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 90s)) << ReadFile(result) << Output();
    const std::string said = ReadFile(result);
    EXPECT_EQ(said.find("unseen"), std::string::npos) << "the look did not find the process";
    std::istringstream in(said);
    std::string word, script, other, number;
    in >> word >> script >> word >> other >> word >> number;
    ASSERT_EQ(script, "143") << said << Output(); // ended by SIGTERM
    ASSERT_EQ(other, number) << "the freed number was not given again; nothing was tried";
    EXPECT_NE(said.find("alive"), std::string::npos) << said << Output();
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Freed, RunScriptFreedNumber, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "BetweenTheLookAndTheSignal"
                                                           : "AfterTheSignal");
                         });

// A script started from another script (without a process group of its
// own) and killed outright, whose number the system then gives to another
// process: a run started while the killed one still ends waits for it, as
// what holds the lock tells, instead of naming the other process as a run.
TEST_F(RunScriptTree, ARunWaitsForAKilledRunWhoseScriptsNumberAnotherProcessHas) {
    if (::geteuid() != 0 || Shell("unshare --pid --fork --mount-proc true && echo yes") != "yes\n")
        GTEST_SKIP() << "needs a process number space of its own (root, unshare)";
    // A step that starts nothing once it has the signal, which might take
    // the number before the other process does, and yet takes a second to
    // end: a process it started before, which ignores the signal, sleeps
    // for a second once the step tells it.
    const std::string notes = "'" + (fs::path(dir_.Dir()) / "notes.txt").string() + "'";
    std::string step = "fifo=$(mktemp -u)\nmkfifo \"$fifo\"\n";
    step += "(trap '' TERM HUP INT; read line < \"$fifo\"; exec sleep 1) &\ndelay=$!\n";
    step += "trap 'trap \"\" TERM; echo step TERM >> " + notes +
            "; echo go > \"$fifo\"; wait $delay; rm \"$fifo\"; " + "echo end >> " + notes +
            "; exit 1' TERM\n";
    step += "echo start >> " + notes + "\nsleep 600 &\nwait\n";
    ASSERT_NO_FATAL_FAILURE(MakeTree(false, step));
    if (IsSkipped())
        return;
    const fs::path result = fs::path(dir_.Dir()) / "result.txt";
    const fs::path second = fs::path(dir_.Dir()) / "second.txt";
    const std::string steps = std::to_string(Steps());
    const std::string started = "$(grep -cx start '" + notes_.string() + "')";
    std::string driver = "cd '" + source_.string() + "' || exit 1\n";
    driver += "scripts/run.sh > '" + (fs::path(dir_.Dir()) / "out.txt").string() + "' 2>&1 &\n";
    driver += "script=$!\n";
    driver += "until [ " + started + " -ge " + steps + " ]; do sleep 0.05; done\n";
    driver += "kill -KILL $script; wait $script\n";
    driver += "echo $((script - 1)) > /proc/sys/kernel/ns_last_pid\n";
    driver += "env -u ND_RUN_SCRIPT_TEST sleep 600 &\n";
    driver += "other=$!\n";
    driver += "scripts/run.sh > '" + second.string() + "' 2>&1 &\n";
    driver += "next=$!\n";
    driver += "until [ " + started + " -ge $((2 * " + steps + ")) ] || grep -q 'already runs' '" +
              second.string() + "'; do sleep 0.05; done\n";
    driver += "kill -TERM $next; wait $next\n";
    driver += "echo \"second $? other $other script $script\" > '" + result.string() + "'\n";
    driver += "kill $other\n";
    pid_ = Spawn(
        {"ND_RUN_SCRIPT_TEST_DRIVER=1"},
        {"unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "bash", "-c", driver, "--"},
        "driver.txt");
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 120s)) << ReadFile(result) << ReadFile(second);
    const std::string said = ReadFile(result);
    std::istringstream in(said);
    std::string word, status, other, script;
    in >> word >> status >> word >> other >> word >> script;
    ASSERT_EQ(other, script) << "the number was not given again; nothing was tried\n" << said;
    EXPECT_EQ(ReadFile(second).find("already runs"), std::string::npos) << ReadFile(second);
    EXPECT_EQ(status, "143") << said << ReadFile(second); // the second built, and ended by SIGTERM
    // No step of the second run started while one of the first still ran,
    // and each of the first ended by SIGTERM.
    int running = 0;
    for (const std::string& line : Notes()) {
        running += line == "start" ? 1 : line == "end" ? -1 : 0;
        EXPECT_LE(running, Steps()) << ReadFile(notes_);
    }
    EXPECT_EQ(Count("start"), 2 * Steps()) << ReadFile(notes_);
    EXPECT_EQ(Count("step TERM"), 2 * Steps()) << ReadFile(notes_);
    ExpectNothingLeft();
}

// A lock on the build folder that another user's run left, which this user
// may not write, or a build folder without a lock that this user may not
// write in, is named in one line with its owner and what to do; a user
// whose number has no name is named by the number.
struct Foreign {
    const char* name;
    bool lock;   // the lock is there (else the build folder has none)
    uid_t other; // the user the script runs as, when the tests run as root
};

void PrintTo(const Foreign& f, std::ostream* os) {
    *os << f.name;
}

class RunScriptForeign : public RunScript, public ::testing::WithParamInterface<Foreign> {};

TEST_P(RunScriptForeign, IsNamedInOneLine) {
    const Foreign& f = GetParam();
    const fs::path lock = build_ / "run.lock";
    const fs::path named = f.lock ? lock : build_;
    if (f.lock)
        std::ofstream(lock) << "4194304\n";
    std::vector<std::string> wrapper;
    std::string me;
    if (::geteuid() == 0) {
        // Root may write any file: the script runs as another user.
        if (Shell("command -v setpriv | wc -l") != "1\n")
            GTEST_SKIP() << "needs setpriv to run the script as another user than root";
        const std::string id = std::to_string(f.other);
        wrapper = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
        fs::permissions(dir_.Dir(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        const passwd* pw = ::getpwuid(f.other);
        me = pw ? pw->pw_name : id;
    } else {
        if (f.other != 65534)
            GTEST_SKIP() << "runs the script as a user without a name, which needs root";
        fs::permissions(named, fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::others_read);
        const passwd* pw = ::getpwuid(::geteuid());
        ASSERT_NE(pw, nullptr);
        me = pw->pw_name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(named.c_str(), &st), 0);
    const passwd* pw = ::getpwuid(st.st_uid);
    ASSERT_NE(pw, nullptr);
    const std::string owner = pw->pw_name;

    ASSERT_NO_FATAL_FAILURE(Start(Demo(), wrapper));
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << Output();
    const std::string said = Output();
    fs::permissions(named, fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 1) << status_ << "\n" << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find((f.lock ? "the lock " : "the folder ") + named.string() +
                        " belongs to the user " + owner + ", and the user " + me + " may not"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("run the script as " + owner), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(build_ / "ctrl-emulator.log"));
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Users, RunScriptForeign,
                         ::testing::Values(Foreign{"ALock", true, 65534},
                                           Foreign{"ABuildFolderWithoutALock", false, 65534},
                                           Foreign{"ALockForAUserWithoutAName", true, 4242}),
                         [](const auto& info) { return std::string(info.param.name); });

// Right after the script of a run, its keeper, its whole process group or
// every process of the run's own is killed outright, what is left of it
// closes the program by its close (where it still runs) and stops the
// emulator and the virtual display, whose key folder has gone already,
// holding the build folder meanwhile: a run started then says at once that
// it waits for that, and goes on once it has ended, rather than naming the
// run as running or starting beside it. The first run's emulator takes its
// time to stop, until the test lets it, so that the second run meets the
// first still ending whatever the machine's load; a script that lives on
// says at once what was killed. With the program `alone` (on a display
// that answers, without the emulator), a stand-in for it whose close takes
// its time until the test lets it holds the build folder as the program
// would.
struct KilledRunning {
    const char* name;
    Killed how;
    bool alone = false;
};

void PrintTo(const KilledRunning& k, std::ostream* os) {
    *os << k.name;
}

class RunScriptKilled : public RunScript, public ::testing::WithParamInterface<KilledRunning> {};

TEST_P(RunScriptKilled, ARunStartedWhileItEndsWaitsForItAndGoesOn) {
    const KilledRunning& k = GetParam();
    const Killed how = k.how;
    const fs::path tmp = fs::path(dir_.Dir()) / "tmp";
    fs::create_directories(tmp);
    const fs::path bin = build_ / "bin";
    const fs::path go = fs::path(dir_.Dir()) / "go";
    const fs::path noted = fs::path(dir_.Dir()) / "noted";
    // What takes its time to end: a stand-in that notes SIGTERM and ends
    // once `go` is there (the emulator's, as the emulator), or the program
    // alone.
    const std::string held = "until [ -e \"" + go.string() + "\" ]; do sleep 0.05; done; ";
    std::optional<ndtest::KeyedDisplay> keyed;
    auto vars = Demo();
    vars.push_back("TMPDIR=" + tmp.string());
    if (k.alone) {
        keyed.emplace(dir_.Dir());
        ASSERT_FALSE(keyed->Name().empty());
        vars.push_back("DISPLAY=" + keyed->Name());
        vars.push_back("XAUTHORITY=" + keyed->Keys());
        vars.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
        vars.push_back("ND_NO_EMULATOR=1");
        std::ofstream(bin / "nutdesk", std::ios::trunc)
            << "#!/bin/sh\n"
            << "trap 'echo TERM >> \"" << noted.string() << "\"; " << held << "exit 0' TERM\n"
            << "fifo=$(mktemp -u)\nmkfifo \"$fifo\"\nexec 4<> \"$fifo\"\nrm \"$fifo\"\n"
            << "echo started >> '" << noted.string() << "'\n"
            << "read line <&4\n";
    } else {
        // The emulator, below a stand-in that notes SIGTERM and passes it
        // on, and that starts a process which ignores it and ends only at
        // `go`, as something the emulator started might take its time.
        // Should the stand-in be killed (the run's grace for a helper runs
        // out on a busy machine), the emulator ends all the same.
        fs::rename(bin / "ctrl-emulator", bin / "ctrl-emulator.real");
        std::ofstream(bin / "ctrl-emulator")
            << "#!/bin/sh\n"
            << "trap 'echo TERM >> \"" << noted.string()
            << "\"; kill -TERM $real; wait $real; exit 0' TERM\n"
            << "(trap '' TERM; " << held << ") &\n"
            << "setpriv --pdeathsig TERM \"$0.real\" \"$@\" &\nreal=$!\nwait $real\n";
    }
    fs::permissions(bin / (k.alone ? "nutdesk" : "ctrl-emulator"), fs::perms::owner_all);
    auto held_said = [&](const std::string& line) {
        std::istringstream in(ReadFile(noted));
        int n = 0;
        for (std::string l; std::getline(in, l);)
            n += l == line;
        return n;
    };

    ASSERT_NO_FATAL_FAILURE(Start(vars));
    std::map<std::string, pid_t> first;
    if (k.alone) {
        ASSERT_TRUE(WaitFor([&] { return held_said("started") == 1 || Ended(); }, 90s)) << Output();
        ASSERT_FALSE(Ended()) << Output();
        for (const auto& [pid, name] : ProcessesMarked(mark_))
            if (name == "nutdesk")
                first[name] = pid;
        ASSERT_EQ(first.size(), 1u);
    } else {
        ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
        for (const auto& [pid, name] : ProcessesMarked(mark_))
            if (name == "nutdesk" || name == "Xvfb" || name == "ctrl-emulator")
                first[name] = pid;
        ASSERT_EQ(first.size(), 3u);
        // The virtual display's key folder has gone already.
        EXPECT_TRUE(fs::is_empty(tmp)) << "the key folder is left while the program runs";
    }
    const pid_t script = KillOutright(how);
    ASSERT_GT(script, 0);
    // The program closes (killed with its group, it cannot), and then the
    // emulator takes its time; or the program alone takes its time. (A
    // process the system signals as its parent ends is signalled again as
    // the front it then belongs to ends, which a group's kill may end just
    // after.)
    ASSERT_TRUE(WaitFor(
        [&] {
            return held_said("TERM") >= 1 &&
                   (k.alone || how == Killed::Group || !Running(first["nutdesk"]));
        },
        90s))
        << ReadFile(noted) << Output();
    if (!ScriptKilled(how)) {
        EXPECT_TRUE(KilledSaidAtOnce(script, "out.txt")) << dir_.Read("out.txt");
    }

    vars = Demo();
    vars.push_back("TMPDIR=" + tmp.string());
    if (k.alone) {
        vars.push_back("DISPLAY=" + keyed->Name());
        vars.push_back("XAUTHORITY=" + keyed->Keys());
        vars.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
        vars.push_back("ND_NO_EMULATOR=1");
    }
    pid_ = Spawn(vars, {}, "second.txt");
    ASSERT_GT(pid_, 0);
    group_ = pid_;
    // It says at once that it waits, and for what.
    const std::string waits = " is still ending (";
    ASSERT_TRUE(WaitFor(
        [&] { return dir_.Read("second.txt").find(waits) != std::string::npos || Ended(); }, 60s))
        << dir_.Read("second.txt");
    const std::string said = dir_.Read("second.txt");
    ASSERT_EQ(LinesWith(said, waits).size(), 1u) << said;
    const std::string line = LinesWith(said, waits)[0];
    EXPECT_EQ(line.find("scripts/run.sh: the run on " + build_.string() + " that process " +
                        std::to_string(script) + " started is still ending ("),
              0u)
        << said;
    EXPECT_NE(line.find(k.alone ? "nutdesk (process " + std::to_string(first["nutdesk"]) + ")"
                                : "ctrl-emulator (process "),
              std::string::npos)
        << said;
    EXPECT_NE(line.find("this run waits for it"), std::string::npos) << said;
    // And nothing of it starts meanwhile.
    const std::string started = k.alone ? "started" : "Emulator on 127.0.0.2:";
    EXPECT_TRUE(k.alone ? held_said("started") == 1 : said.find(started) == std::string::npos)
        << said << ReadFile(noted);
    EXPECT_FALSE(Ended()) << said;
    std::ofstream(go).close();

    ASSERT_TRUE(WaitFor(
        [&] {
            return (k.alone ? held_said("started") == 2
                            : dir_.Read("second.txt").find(started) != std::string::npos) ||
                   Ended();
        },
        90s))
        << dir_.Read("second.txt");
    ASSERT_FALSE(Ended()) << "the second run ended (wait status " << status_ << "):\n"
                          << dir_.Read("second.txt");
    // It went on only once the first run had ended: the program by its close
    // where it could, the display and the emulator, and the display's folder.
    for (const auto& [name, pid] : first)
        EXPECT_FALSE(Running(pid)) << name << " of the first run still runs";
    if (how != Killed::Group && !k.alone)
        ExpectClosed();
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(tmp))
        left.push_back(e.path());
    EXPECT_LE(left.size(), 1u) << "the first run's key folder is left"; // the second's
    EXPECT_EQ(dir_.Read("second.txt").find("already runs"), std::string::npos);
    if (how == Killed::Keeper)
        ExpectKilledSaid(script, "out.txt");
    if (!k.alone) {
        ASSERT_NO_FATAL_FAILURE(WaitUntilPolling());
        EXPECT_TRUE(fs::is_empty(tmp)) << "the key folder is left while the program runs";
    }
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }, 60s)) << dir_.Read("second.txt");
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_;
    ExpectNothingLeft();
    if (!k.alone)
        ExpectClosed();
    EXPECT_TRUE(fs::is_empty(tmp));
}

INSTANTIATE_TEST_SUITE_P(Ways, RunScriptKilled,
                         ::testing::Values(KilledRunning{"TheScript", Killed::Script},
                                           KilledRunning{"TheKeeper", Killed::Keeper},
                                           KilledRunning{"TheGroup", Killed::Group},
                                           KilledRunning{"TheRunsOwnProcesses",
                                                         Killed::OwnProcesses},
                                           KilledRunning{"TheRunsOwnProcessesWithTheProgramAlone",
                                                         Killed::OwnProcesses, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
