// scripts/run.sh as the README has a new user run it, on a machine without a
// display: the first run (no settings beside the program yet) starts the
// demo and says where its files go; Ctrl+C (SIGINT to the script's whole
// process group, as a terminal sends it) ends the program by its close, then
// the emulator and the virtual display, and nothing of the run is left.
//
// The build is a copy of what a build of the run command's targets puts
// beside the program, taken from this build; ND_RUN_BUILD_DIR points the
// script at it, so that it does not set up and build a tree of its own.
#include "tests/e2e/RunCommandBuild.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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

std::string ReadFile(const fs::path& p) {
    return ndtest::ReadWholeFile(p);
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
    // own process group) without a display, its output in out.txt; `env`
    // adds to the environment.
    void Start(const std::vector<std::string>& vars) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "XAUTHORITY" &&
                name != "QT_QPA_PLATFORM" && name != "ND_RUN_BUILD_DIR")
                env.push_back(v);
        }
        env.push_back("ND_RUN_BUILD_DIR=" + build_.string());
        env.push_back(mark_);
        env.insert(env.end(), vars.begin(), vars.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string command = "scripts/run.sh";
        char* argv[] = {command.data(), nullptr};

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t set;
        sigemptyset(&set);
        posix_spawnattr_setsigmask(&attr, &set);
        for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
            sigaddset(&set, sig);
        posix_spawnattr_setsigdefault(&attr, &set);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addchdir_np(&files, ND_SOURCE_DIR);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        const std::string out = (fs::path(dir_.Dir()) / "out.txt").string();
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        const int spawned = posix_spawn(&pid_, command.c_str(), &files, &attr, argv, envp.data());
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        ASSERT_EQ(spawned, 0);
        group_ = pid_; // a session and process group of its own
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
};

TEST_F(RunScript, AFirstRunWithoutADisplayCollectsAndCtrlCEndsItByItsClose) {
    const int port = ndtest::FreeUdpPort();
    ASSERT_NE(port, 0);
    ASSERT_NO_FATAL_FAILURE(Start(
        {"ND_EMULATOR_PORT=" + std::to_string(port), "ND_SPINDLES=1,2", "ND_PERIOD_MS=2000"}));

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
    // The program ended by its close: the script ends with its status.
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_ << "\n" << Output();
    EXPECT_EQ(Output().find("connection broke"), std::string::npos) << Output();

    // What the close saves: the window settings, the program's settings and
    // the data folder, which is the one the script named.
    const fs::path bin = build_ / "bin";
    const std::string forms = ReadFile(bin / "Forms.gin");
    EXPECT_NE(forms.find("FormWidth="), std::string::npos) << forms;
    EXPECT_NE(forms.find("WindowState="), std::string::npos) << forms;
    EXPECT_NE(ReadFile(bin / "nutdesk.gin").find("[TWinComms]"), std::string::npos);
    EXPECT_NE(ReadFile(bin / "FolderSetting.gin").find("Folder=" + data.string() + "\r\n"),
              std::string::npos)
        << ReadFile(bin / "FolderSetting.gin");
    const fs::path gnd = collected(".gnd", 120);
    ASSERT_FALSE(gnd.empty());
    EXPECT_EQ(fs::file_size(gnd) % 120, 0u);
    EXPECT_FALSE(collected(".ggi", 136).empty());

    // Nothing of the run is left: not the program, the display or the
    // emulator, nor anything they started.
    const auto left = ProcessesMarked(mark_);
    for (const auto& [pid, name] : left)
        ADD_FAILURE() << "left running: " << name << " (" << pid << ")";
}

} // namespace
