// scripts/test.sh runs each stage (the normal build, a suite) in a session
// of its own, and compiles the sanitizer build in the background while the
// normal suite runs. Whatever ends the script (its end, a suite or a build
// that fails, Ctrl+C, Ctrl+\, a hang-up, timeout's SIGTERM to its group, a
// kill of the script alone, or SIGKILL of it or of what waits for a stage)
// ends every process of every stage it started, at once: nothing it started
// builds or tests on once the script has gone, neither what a build runs in
// a process group of its own (as ninja runs its compilers) nor what a test
// leaves in a session of its own, and each stage's temporary folder goes
// with what it wrote there. Ctrl+Z stops them all with it. The tree holds
// the real script (and scripts/marked.sh); the builds, xvfb-run and ctest
// are stand-ins that note what they did and what ended them.
#include "tests/support/BuildPaths.h"
#include "tests/support/Processes.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
// Each wait allows what a machine whose every core is busy shows: a step that
// takes a second alone may take a minute there.
using ndtest::WaitFor;

// The line that says that the sanitizer build's session keeps its share.
const char* const kFullShare =
    "The sanitizer build competes with the normal suite at full share.\n";

// The stage the script is ended in: while the question for the packages is
// asked, while the normal build runs, while the normal suite and the
// sanitizer build run, or once that build ended (leaving a process of its
// own) while the normal suite runs on.
enum class Stage { Asking, Building, Testing, Tested };

// Whom the signal goes to: the script alone, its process group (as a
// terminal or timeout sends it), or the process that waits for the normal
// suite or for the sanitizer build in its session (as pkill -9 of what looks
// stuck would); the normal suite then passes.
enum class To { Script, Group, SuitesWaiter, AsanBuildsWaiter };

// How the test ends the script, once the normal build runs, or once the
// normal suite and the sanitizer build both run; `signal` 0: it is not
// signalled.
struct TestEnding {
    const char* name;
    Stage stage;
    int signal;
    To to;
    int suite;             // the normal suite's status, when it ends by itself
    int asanBuild;         // the sanitizer build's status, when it ends by itself
    int exitCode;          // how the script ends: with this status,
    int endsBy;            // or by this signal
    bool asanBuildIsEnded; // the sanitizer build is ended by the script's end
    const char* said;      // a line of the script's own
};

void PrintTo(const TestEnding& e, std::ostream* os) {
    *os << e.name;
}

// The script in a folder of its own, with its stand-ins.
class TestScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        mark_ = "ND_TEST_SCRIPT_RUN=" + dir_.Dir();
        for (const char* script : {"scripts/test.sh", "scripts/marked.sh"})
            Executable(script, ndtest::ReadWholeFile(std::string(ND_SOURCE_DIR) + "/" + script),
                       false);
        // The builds: each notes that it started and builds until a file
        // holds its status, with a compiler in a session (and process
        // group) of its own, as ninja runs its jobs in groups of their own;
        // the sanitizer one notes the signal that ends it, its session, and
        // the priority that session has.
        // Where the file `stubborn` is, the normal one leaves a process
        // that ignores SIGTERM. (The compiler starts before the trap is set:
        // a signal that came while the shell's child had not yet become the
        // compiler would be taken by the shell's trap there.) Each stage,
        // the suites too, notes its temporary folder and writes in it.
        const std::string written = "echo \"$TMPDIR\" >> \"$dir/folders.txt\"\n"
                                    ": > \"$TMPDIR/written.txt\"\n";
        // Where the file `asking` is, the question for the packages takes
        // until `ask-ends` is there, and notes what its input is.
        Executable("scripts/setup.sh", R"sh(case "$1" in
--ask)
    [ -e "$dir/asking" ] || exit 0
    echo "ask input $(readlink /proc/$$/fd/0)" >> "$dir/notes.txt"
    echo ask start >> "$dir/notes.txt"
    while [ ! -e "$dir/ask-ends" ]; do sleep 0.1; done
    exit 0;;
*/build-asan)
    setsid sleep 600 &
    compiler=$!
    trap 'echo asan TERM >> "$dir/notes.txt"; exit 143' TERM
    cut -d' ' -f6 /proc/$$/stat > "$dir/asan-session"
    echo "asan $(cut -d' ' -f2- /proc/$$/autogroup 2>/dev/null)" >> "$dir/notes.txt"
)sh" + written + R"sh(    echo asan start >> "$dir/notes.txt"
    while [ ! -e "$dir/asan-ends" ]; do sleep 0.1; done
    [ -e "$dir/asan-leaves" ] || kill $compiler
    echo the sanitizer build compiled everything
    exit "$(cat "$dir/asan-ends")";;
*)
    setsid sleep 600 &
    compiler=$!
    [ ! -e "$dir/stubborn" ] || (trap '' TERM; exec sleep 600) &
)sh" + written + R"sh(    echo build start >> "$dir/notes.txt"
    while [ ! -e "$dir/build-ends" ]; do sleep 0.1; done
    kill $compiler
    echo build end >> "$dir/notes.txt"
    exit "$(cat "$dir/build-ends")";;
esac
)sh");
        // Where the file `hold-setpriv` is, what waits for a stage in its
        // session notes its number in `setpriv-held` (and the stage's folder
        // among the folders) before it has its parent-death signal, and
        // holds until that file is gone.
        Executable("bin/setpriv", R"sh(for arg; do
    case $arg in ND_TEST_STAGE_*) folder=${folder:-${arg#*=}} ;; esac
done
if [ -e "$dir/hold-setpriv" ] && [ -n "${folder:-}" ]; then
    echo "$folder" >> "$dir/folders.txt"
    echo $$ > "$dir/setpriv-held.part" && mv "$dir/setpriv-held.part" "$dir/setpriv-held"
    while [ -e "$dir/hold-setpriv" ]; do sleep 0.05; done
fi
exec "$(PATH=${PATH#*:} command -v setpriv)" "$@"
)sh");
        Executable("bin/xvfb-run", R"sh(while [ $# -gt 0 ] && [ "$1" != ctest ]; do shift; done
exec "$@"
)sh");
        // A suite notes its number in `ctest-NAME`, whether it ignores Ctrl+C
        // or Ctrl+\ (SIGINT, SIGQUIT) or would have its tests' setup.sh take
        // sudo's question for asked, and runs until `NAME-suite` holds its
        // status. Its test leaves a
        // process in a session of its own whose parent has gone, as a test's
        // daemon would (its number in `daemon-NAME`), and one that it
        // stopped, which notes the SIGTERM that ends it.
        Executable("bin/ctest", R"sh(name=$(basename "$2")
echo $$ > "$dir/ctest-$name"
(setsid sleep 600 & echo $! > "$dir/daemon.part" && mv "$dir/daemon.part" "$dir/daemon-$name")
(setsid sh -c 'trap "echo held TERM >> \"\$1/notes.txt\"; exit 143" TERM
    echo $$ > "$1/held.part" && mv "$1/held.part" "$1/held"
    kill -STOP $$
    while :; do sleep 1; done' held "$dir" &)
)sh" + written + R"sh(echo suite $name >> "$dir/notes.txt"
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)
[ $((0x$ignored & 6)) -eq 0 ] || echo suite $name ignores Ctrl+C >> "$dir/notes.txt"
[ -z "${ND_SETUP_ASKED:-}" ] || echo suite $name runs setup.sh as asked >> "$dir/notes.txt"
while [ ! -e "$dir/$name-suite" ]; do sleep 0.1; done
echo the suite of $name ran
exit "$(cat "$dir/$name-suite")"
)sh");
    }

    void TearDown() override {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const auto& [pid, name] : ndtest::ProcessesMarked(mark_))
            ::kill(pid, SIGKILL);
    }

    // A shell script whose `dir` is the test's folder (or, not `own`, the
    // tree's script as it is).
    void Executable(const std::string& name, const std::string& body, bool own = true) {
        const std::string text = own ? "#!/bin/sh\ndir='" + dir_.Dir() + "'\n" + body : body;
        ASSERT_EQ(::chmod(dir_.Write(name, text).c_str(), 0755), 0);
    }

    // Starts the script in a process group of its own, its input from
    // input.txt (as from a terminal) and its output in out.txt, with `vars`
    // ("NAME=VALUE") in its environment too; where `readOnlyProc`, in a mount
    // namespace of its own whose /proc may not be written.
    void Start(const std::vector<std::string>& vars = {}, bool readOnlyProc = false) {
        const std::string path = Path();
        const std::string script = dir_.Dir() + "scripts/test.sh";
        const std::string out = dir_.Dir() + "out.txt";
        const std::string input = dir_.Write("input.txt", "");
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::setpgid(0, 0);
            // Ctrl+\ leaves no core file behind.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::putenv(const_cast<char*>(mark_.c_str()));
            ::putenv(const_cast<char*>(path.c_str()));
            for (const std::string& var : vars)
                ::putenv(const_cast<char*>(var.c_str()));
            const int in = ::open(input.c_str(), O_RDONLY);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (readOnlyProc)
                ::execlp("unshare", "unshare", "--mount", "sh", "-c",
                         "mount -o remount,bind,ro /proc && exec bash \"$0\"", script.c_str(),
                         static_cast<char*>(nullptr));
            ::execlp("bash", "bash", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
    }

    // PATH with the stand-ins first.
    std::string Path() const { return "PATH=" + dir_.Dir() + "bin:" + std::getenv("PATH"); }

    bool Noted(const std::string& line) const {
        return ("\n" + dir_.Read("notes.txt")).find("\n" + line + "\n") != std::string::npos;
    }

    // Has the stand-in waiting on `name` end with `status`; the file appears
    // whole.
    void Status(const std::string& name, const std::string& status) {
        dir_.Write(name + ".part", status);
        std::filesystem::rename(dir_.Path(name + ".part"), dir_.Path(name));
    }

    // The process that the suite's test stopped itself (0 until it has
    // started).
    pid_t Held() const { return static_cast<pid_t>(std::atoi(dir_.Read("held").c_str())); }

    // Whether a process the script started is left.
    bool Left() const { return !ndtest::ProcessesMarked(mark_).empty(); }
    // Whether the stages' temporary folders were their own, in the
    // script's, and are gone with what was written in them.
    void ExpectFoldersGone() const {
        const char* tmp = std::getenv("TMPDIR");
        const std::string own = std::string(tmp && *tmp ? tmp : "/tmp") + "/nd-test-stage.";
        std::istringstream folders(dir_.Read("folders.txt"));
        std::string folder;
        int count = 0;
        while (std::getline(folders, folder)) {
            ++count;
            EXPECT_EQ(folder.rfind(own, 0), 0u) << folder;
            EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(folder); }, 60s)) << folder;
        }
        EXPECT_GT(count, 0);
    }
    // Those processes, as "NAME (N, state S, group G)" lines.
    std::string Described() const {
        std::string said;
        for (const auto& [pid, name] : ndtest::ProcessesMarked(mark_))
            said += name + " (" + std::to_string(pid) + ", state " + ndtest::StateLetterOf(pid) +
                    ", group " + std::to_string(ndtest::GroupOf(pid)) + ")\n";
        return said;
    }

    // What waits for a stage: the leader of the stage's session.
    static bool Waiter(pid_t pid, const std::string& name) {
        return name == "bash" && ndtest::StatNumberOf(pid, 3) == pid;
    }
    // Whether something waits for a stage.
    bool Waits() const {
        for (const auto& [pid, name] : ndtest::ProcessesMarked(mark_))
            if (Waiter(pid, name))
                return true;
        return false;
    }
    // Whether the script waits for a stage again after fg: asleep, with no
    // child (not even one that has ended) but what waits for a stage. A press
    // of Ctrl+Z in the moments it still goes on with the stages is forgotten
    // by bash, which forgets a signal that comes while that signal's trap
    // ends; a person presses the key again later than that.
    bool WaitsAgain() const {
        if (ndtest::StateLetterOf(pid_) != 'S')
            return false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string number = entry.path().filename().string();
            if (number.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = std::stoi(number);
            std::string name = ndtest::ReadProcFile(entry.path() / "comm");
            name = name.substr(0, name.find('\n'));
            if (ndtest::ParentOf(pid) == pid_ && !Waiter(pid, name))
                return false;
        }
        return true;
    }

    // Whether every process the script started is stopped (`stopped`) or
    // none is, but what waits for a stage in its session (which runs on,
    // to end the stage should the script be killed while it is stopped)
    // and what a test stopped itself; at least `sleeps` of them are sleeps
    // (the compilers, the suite's test's daemon). Stopped: in state T, or
    // waiting (D) for a child that was stopped between its fork and its
    // exec, as a shell's vfork child may be.
    bool All(bool stopped, int sleeps) const {
        const pid_t held = Held();
        const auto processes = ndtest::ProcessesMarked(mark_);
        int seen = 0;
        for (const auto& [pid, name] : processes) {
            if (pid == held || Waiter(pid, name))
                continue;
            char state = ndtest::StateLetterOf(pid);
            if (state == 'D' && stopped)
                for (const auto& [child, childName] : processes)
                    if (ndtest::ParentOf(child) == pid && ndtest::StateLetterOf(child) == 'T')
                        state = 'T';
            if ((state == 'T') != stopped)
                return false;
            if (name == "sleep")
                ++seen;
        }
        return seen >= sleeps;
    }

    // Lets a look of scripts/marked.sh that waits (ND_MARKED_PAUSE_AFTER_LOOK
    // set to `pause_`) go on; answers whether one waited.
    bool Release() const {
        std::error_code ec;
        return std::filesystem::remove(pause_, ec);
    }

    // Whether the sanitizer build and the normal suite run, letting each
    // look that waits go on.
    bool BothRun() const {
        Release();
        return Noted("asan start") && Noted("suite build");
    }

    // Waits for the script's end, letting each look that waits go on, and
    // expects it ended by `signal`, with nothing of its stages left, nor
    // their temporary folders.
    void ExpectEndedBy(int signal) {
        int status = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                Release();
                return ::waitpid(pid_, &status, WNOHANG) == pid_;
            },
            120s))
            << Described() << dir_.Read("out.txt");
        pid_ = -1;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << "\n"
                                                                       << dir_.Read("out.txt");
        EXPECT_TRUE(WaitFor(
            [&] {
                Release();
                return !Left();
            },
            60s))
            << dir_.Read("notes.txt") << Described();
        ExpectFoldersGone();
    }

    TempDir dir_;
    std::string mark_;
    pid_t pid_ = -1;
    std::string pause_ = dir_ / "paused";
};

class TestScript : public TestScriptRun, public ::testing::WithParamInterface<TestEnding> {};

TEST_P(TestScript, EndsWhatItStartedAsItEnds) {
    const TestEnding& e = GetParam();
    const bool testing = e.stage == Stage::Testing || e.stage == Stage::Tested;
    if (testing)
        Status("build-ends", "0");
    if (e.stage == Stage::Asking)
        dir_.Write("asking", "");
    if (e.stage == Stage::Tested)
        dir_.Write("asan-leaves", "");
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!testing) {
        ASSERT_TRUE(WaitFor(
            [&] { return Noted(e.stage == Stage::Asking ? "ask start" : "build start"); }, 120s))
            << dir_.Read("out.txt");
    } else {
        ASSERT_TRUE(WaitFor([&] { return Noted("asan start") && Noted("suite build"); }, 120s))
            << dir_.Read("out.txt");
    }
    if (e.stage == Stage::Tested) {
        // The sanitizer build ends, and what waited for it in its session
        // (its leader) has gone.
        Status("asan-ends", "0");
        const pid_t waiter = std::atoi(dir_.Read("asan-session").c_str());
        ASSERT_TRUE(WaitFor(
            [&] {
                const char state = ndtest::StateLetterOf(waiter);
                return state == '\0' || state == 'Z';
            },
            120s))
            << Described();
    }
    if (e.signal == 0) {
        // The normal suite ends; the sanitizer build ends (after it, where
        // the script waits for it) or is still compiling.
        Status("build-suite", std::to_string(e.suite));
        if (e.asanBuild >= 0)
            Status("asan-ends", std::to_string(e.asanBuild));
        Status("build-asan-suite", "0");
    } else {
        pid_t whom = e.to == To::Group ? -pid_ : pid_;
        if (e.to == To::SuitesWaiter || e.to == To::AsanBuildsWaiter) {
            const char* waitedFor = e.to == To::SuitesWaiter ? "ctest" : "setup.sh";
            for (const auto& [pid, name] : ndtest::ProcessesMarked(mark_))
                if (name == waitedFor)
                    whom = ndtest::GroupOf(pid);
            ASSERT_NE(whom, pid_);
        }
        ASSERT_EQ(::kill(whom, e.signal), 0);
        if (e.to == To::AsanBuildsWaiter) {
            ASSERT_TRUE(WaitFor([&] { return ::kill(whom, 0) != 0; }, 60s));
            Status("build-suite", "0");
        }
    }

    // The script ends at once, however the stage it waits for would go on.
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 120s))
        << dir_.Read("out.txt");
    pid_ = -1;
    if (e.endsBy) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.endsBy) << status << "\n"
                                                                         << dir_.Read("out.txt");
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == e.exitCode) << status << "\n"
                                                                            << dir_.Read("out.txt");
    }
    // Nothing it started is left: the sanitizer build ended by its signal
    // where it was not done.
    EXPECT_TRUE(WaitFor([&] { return !Left(); }, 60s)) << dir_.Read("notes.txt") << Described();
    if (e.stage != Stage::Asking)
        ExpectFoldersGone();
    EXPECT_EQ(Noted("asan TERM"), e.asanBuildIsEnded) << dir_.Read("notes.txt");
    // A stopped process of a suite's is continued to take its SIGTERM.
    EXPECT_EQ(Noted("held TERM"), testing) << dir_.Read("notes.txt");
    const std::string out = dir_.Read("out.txt");
    if (e.said) {
        EXPECT_NE(out.find(e.said), std::string::npos) << out;
    }
    // The sanitizer build's session had the lower priority, or a line says
    // that it could not (as a user who is not root is told where the system
    // refused a write that came within 0.1 s of another).
    if (testing && std::filesystem::exists("/proc/self/autogroup")) {
        EXPECT_NE(Noted("asan nice 10"), out.find(kFullShare) != std::string::npos)
            << dir_.Read("notes.txt") << out;
    }
    // A suite's tests take Ctrl+C and Ctrl+\ as they would at a terminal,
    // and run setup.sh as a user would.
    for (const char* wrong : {"ignores", "as asked"})
        EXPECT_EQ(dir_.Read("notes.txt").find(wrong), std::string::npos) << dir_.Read("notes.txt");
    // The sanitizer build starts only after the normal build, and its suite
    // runs only after both builds and the normal suite passed.
    EXPECT_EQ(Noted("asan start"), testing) << dir_.Read("notes.txt");
    EXPECT_EQ(Noted("suite build-asan"), e.signal == 0 && e.suite == 0 && e.asanBuild == 0)
        << dir_.Read("notes.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TestScript,
    ::testing::Values(
        TestEnding{"BothPass", Stage::Testing, 0, To::Script, 0, 0, 0, 0, false,
                   "The sanitizer build (in build-asan/, beside the normal suite):\n"
                   "the sanitizer build compiled everything\nthe suite of build-asan ran\n"},
        TestEnding{"TheNormalSuiteFails", Stage::Testing, 0, To::Script, 1, -1, 1, 0, true,
                   "The normal suite failed: the sanitizer suite was skipped."},
        TestEnding{"TheSanitizerBuildFails", Stage::Testing, 0, To::Script, 0, 2, 1, 0, false,
                   "the sanitizer build compiled everything\nThe sanitizer build failed."},
        TestEnding{"CtrlC", Stage::Testing, SIGINT, To::Group, 0, 0, 0, SIGINT, true, nullptr},
        TestEnding{"CtrlBackslash", Stage::Testing, SIGQUIT, To::Group, 0, 0, 128 + SIGQUIT, 0,
                   true, nullptr},
        TestEnding{"HangUp", Stage::Testing, SIGHUP, To::Group, 0, 0, 0, SIGHUP, true, nullptr},
        TestEnding{"TimeoutsTermToTheGroup", Stage::Testing, SIGTERM, To::Group, 0, 0, 0, SIGTERM,
                   true, nullptr},
        TestEnding{"KillOfTheScriptAlone", Stage::Testing, SIGTERM, To::Script, 0, 0, 0, SIGTERM,
                   true, nullptr},
        TestEnding{"KillDashNineOfTheScriptAlone", Stage::Testing, SIGKILL, To::Script, 0, 0, 0,
                   SIGKILL, true, nullptr},
        TestEnding{"KillDashNineOfWhatWaitsForTheSuite", Stage::Testing, SIGKILL, To::SuitesWaiter,
                   0, 0, 1, 0, true, "The normal suite failed: the sanitizer suite was skipped."},
        TestEnding{"KillDashNineOfWhatWaitsForTheSanitizerBuild", Stage::Testing, SIGKILL,
                   To::AsanBuildsWaiter, 0, 0, 1, 0, true, "The sanitizer build failed."},
        TestEnding{"CtrlCWhileBuilding", Stage::Building, SIGINT, To::Group, 0, 0, 0, SIGINT, false,
                   nullptr},
        TestEnding{"KillOfTheScriptWhileBuilding", Stage::Building, SIGTERM, To::Script, 0, 0, 0,
                   SIGTERM, false, nullptr},
        TestEnding{"KillDashNineOfTheScriptWhileBuilding", Stage::Building, SIGKILL, To::Script, 0,
                   0, 0, SIGKILL, false, nullptr},
        // The question for the packages ends with the script.
        TestEnding{"KillWhileAsking", Stage::Asking, SIGTERM, To::Script, 0, 0, 0, SIGTERM, false,
                   nullptr},
        TestEnding{"KillDashNineWhileAsking", Stage::Asking, SIGKILL, To::Script, 0, 0, 0, SIGKILL,
                   false, nullptr},
        // What the sanitizer build left, and its folder, go however the
        // script ends before it has ended that stage itself.
        TestEnding{"TheNormalSuiteFailsOnceTheSanitizerBuildEnded", Stage::Tested, 0, To::Script, 1,
                   -1, 1, 0, false, "The normal suite failed: the sanitizer suite was skipped."},
        TestEnding{"CtrlCOnceTheSanitizerBuildEnded", Stage::Tested, SIGINT, To::Group, 0, -1, 0,
                   SIGINT, false, nullptr},
        TestEnding{"KillDashNineOfTheScriptAloneOnceTheSanitizerBuildEnded", Stage::Tested, SIGKILL,
                   To::Script, 0, -1, 0, SIGKILL, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+Z while the normal build runs, or while the normal suite and the
// sanitizer build run, stops every process of theirs with the script, though
// they are in sessions and process groups of their own, and fg (SIGCONT to
// the script's group) goes on with them, each time the key is pressed: the
// run then ends as it would have.
// What waits for a stage in its session runs on, holding nothing up; a
// process a test stopped itself stays stopped.
void PrintTo(Stage stage, std::ostream* os) {
    *os << (stage == Stage::Building ? "building" : "testing");
}

class TestScriptStopped : public TestScriptRun, public ::testing::WithParamInterface<Stage> {};

TEST_P(TestScriptStopped, StopsItsStagesWithItAndGoesOnWithThem) {
    const bool testing = GetParam() == Stage::Testing;
    if (testing)
        Status("build-ends", "0");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor(
        [&] {
            return testing ? Noted("asan start") && Noted("suite build") && Held() > 0
                           : Noted("build start");
        },
        120s))
        << dir_.Read("out.txt");
    const pid_t held = Held();
    const int sleeps = testing ? 2 : 1;
    for (int time = 0; time < 2; ++time) {
        ASSERT_TRUE(WaitFor([&] { return WaitsAgain(); }, 120s)) << Described();
        ASSERT_EQ(::kill(-pid_, SIGTSTP), 0);
        EXPECT_TRUE(
            WaitFor([&] { return All(true, sleeps) && ndtest::StateLetterOf(pid_) == 'T'; }, 60s))
            << Described();
        ASSERT_EQ(::kill(-pid_, SIGCONT), 0);
        EXPECT_TRUE(WaitFor([&] { return All(false, sleeps); }, 60s)) << Described();
    }
    if (testing) {
        EXPECT_EQ(ndtest::StateLetterOf(held), 'T') << Described();
    }

    if (!testing) {
        Status("build-ends", "0");
        ASSERT_TRUE(WaitFor([&] { return Noted("asan start"); }, 120s)) << dir_.Read("out.txt");
    }
    Status("build-suite", "0");
    Status("asan-ends", "0");
    Status("build-asan-suite", "0");
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 120s))
        << dir_.Read("out.txt");
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n"
                                                               << dir_.Read("out.txt");
    EXPECT_TRUE(Noted("suite build-asan")) << dir_.Read("notes.txt");
    EXPECT_TRUE(WaitFor([&] { return !Left(); }, 60s)) << dir_.Read("notes.txt") << Described();
}

INSTANTIATE_TEST_SUITE_P(Stages, TestScriptStopped,
                         ::testing::Values(Stage::Building, Stage::Testing), [](const auto& info) {
                             return std::string(info.param == Stage::Building ? "WhileBuilding"
                                                                              : "WhileTesting");
                         });

// Ctrl+Z pressed again while the stages are being stopped, pressed while
// what a finished stage left is being ended (a process that ignores
// SIGTERM, here), or pressed while the question for the packages is asked,
// leaves the script stopped with every process of its stages (and with what
// ends that stage, or asks) until fg, which goes on with them all: the run
// goes on, and Ctrl+C then ends it with nothing left. The test holds
// scripts/marked.sh after its look (ND_MARKED_PAUSE_AFTER_LOOK) to press
// the key at that moment, and lets each look that follows go at once.
struct Pressed {
    const char* name;
    bool ending;    // while what the build left is being ended
    bool asking;    // while the question for the packages is asked
    bool buildEnds; // the build ends while its processes are being stopped
    bool afterFg;   // pressed again while fg goes on with the stages
};

void PrintTo(const Pressed& p, std::ostream* os) {
    *os << p.name;
}

class TestScriptPressed : public TestScriptRun, public ::testing::WithParamInterface<Pressed> {};

TEST_P(TestScriptPressed, StaysStoppedUntilFgAndEndsByCtrlC) {
    const bool ending = GetParam().ending;
    const bool asking = GetParam().asking;
    if (ending)
        dir_.Write("stubborn", "");
    if (asking)
        dir_.Write("asking", "");
    ASSERT_NO_FATAL_FAILURE(Start({"ND_MARKED_PAUSE_AFTER_LOOK=" + pause_, "ND_MARKED_GRACE=1"}));
    ASSERT_TRUE(WaitFor([&] { return Noted(asking ? "ask start" : "build start"); }, 120s))
        << dir_.Read("out.txt");
    if (asking) {
        ASSERT_EQ(::kill(-pid_, SIGTSTP), 0);
    } else if (ending) {
        // The build ends: what it left is being ended once it was looked at.
        Status("build-ends", "0");
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pause_); }, 120s))
            << dir_.Read("out.txt");
        ASSERT_EQ(::kill(-pid_, SIGTSTP), 0);
    } else {
        ASSERT_EQ(::kill(-pid_, SIGTSTP), 0);
        // The build's processes were looked at, to be stopped.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pause_); }, 120s))
            << dir_.Read("out.txt");
        if (GetParam().buildEnds) {
            // Its stage ends before the script stops: nothing of it waits
            // in its session any more.
            Status("build-ends", "0");
            ASSERT_TRUE(WaitFor([&] { return Noted("build end") && !Waits(); }, 120s))
                << Described() << dir_.Read("out.txt");
        } else {
            ASSERT_EQ(::kill(-pid_, SIGTSTP), 0);
        }
    }
    ASSERT_TRUE(asking || Release());
    // The compiler, or what the build left (nothing started yet while
    // asking, nothing left once the build has ended).
    const int sleeps = asking || GetParam().buildEnds ? 0 : 1;
    EXPECT_TRUE(WaitFor(
        [&] {
            Release();
            return All(true, sleeps) && ndtest::StateLetterOf(pid_) == 'T';
        },
        60s))
        << Described() << dir_.Read("out.txt");

    ASSERT_EQ(::kill(-pid_, SIGCONT), 0);
    if (GetParam().afterFg) {
        // The stages are being continued: the key stops them all again.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pause_); }, 120s))
            << Described() << dir_.Read("out.txt");
        ASSERT_EQ(::kill(-pid_, SIGTSTP), 0);
        ASSERT_TRUE(Release());
        EXPECT_TRUE(WaitFor(
            [&] {
                Release();
                return All(true, 1) && ndtest::StateLetterOf(pid_) == 'T';
            },
            60s))
            << Described() << dir_.Read("out.txt");
        ASSERT_EQ(::kill(-pid_, SIGCONT), 0);
    }
    if (asking) {
        EXPECT_TRUE(WaitFor([&] { return All(false, 0); }, 60s)) << Described();
        // It asks at the script's own input.
        EXPECT_TRUE(Noted("ask input " + dir_ / "input.txt")) << dir_.Read("notes.txt");
        Status("ask-ends", "");
    }
    if (!ending)
        Status("build-ends", "0");
    // The build's end, and both stages that follow it, start.
    EXPECT_TRUE(WaitFor([&] { return BothRun(); }, 120s)) << Described() << dir_.Read("out.txt");
    EXPECT_TRUE(WaitFor([&] { return All(false, 2); }, 60s)) << Described();

    ASSERT_EQ(::kill(-pid_, SIGINT), 0);
    ExpectEndedBy(SIGINT);
}

INSTANTIATE_TEST_SUITE_P(CtrlZ, TestScriptPressed,
                         ::testing::Values(Pressed{"TwiceInARow", false, false, false, false},
                                           Pressed{"WhileAStageIsBeingEnded", true, false, false,
                                                   false},
                                           Pressed{"WhileAsking", false, true, false, false},
                                           Pressed{"AsTheBuildEnds", false, false, true, false},
                                           Pressed{"AsFgGoesOn", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What ends the script while it ends what a finished stage left (Ctrl+C, a
// hang-up, timeout's SIGTERM to its group) leaves that to go on: nothing of
// the stage is left, nor its temporary folder, the process that ignores
// SIGTERM among them. Should what ends the stage be killed outright
// (SIGKILL to it alone), the script ends the stage again before it goes on.
class TestScriptEndedWhileEnding : public TestScriptRun,
                                   public ::testing::WithParamInterface<int> {};

TEST_P(TestScriptEndedWhileEnding, LeavesNothingOfTheStage) {
    const int signal = GetParam();
    dir_.Write("stubborn", "");
    ASSERT_NO_FATAL_FAILURE(Start({"ND_MARKED_PAUSE_AFTER_LOOK=" + pause_, "ND_MARKED_GRACE=1"}));
    ASSERT_TRUE(WaitFor([&] { return Noted("build start"); }, 120s)) << dir_.Read("out.txt");
    Status("build-ends", "0");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pause_); }, 120s))
        << dir_.Read("out.txt");
    if (signal == SIGKILL) {
        pid_t ender = 0;
        for (const auto& [pid, name] : ndtest::ProcessesMarked(mark_)) {
            const std::string line =
                ndtest::ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
            if (line.find("/marked.sh" + std::string(1, '\0') + "end") != std::string::npos)
                ender = pid;
        }
        ASSERT_GT(ender, 0) << Described();
        ASSERT_EQ(::kill(ender, SIGKILL), 0);
        // The sanitizer build and the normal suite start only once the
        // build's stage has been ended.
        ASSERT_TRUE(WaitFor([&] { return BothRun(); }, 120s))
            << Described() << dir_.Read("out.txt");
        ASSERT_EQ(::kill(-pid_, SIGINT), 0);
        ExpectEndedBy(SIGINT);
    } else {
        ASSERT_EQ(::kill(-pid_, signal), 0);
        ExpectEndedBy(signal);
        EXPECT_FALSE(Noted("asan start")) << dir_.Read("notes.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, TestScriptEndedWhileEnding,
                         ::testing::Values(SIGINT, SIGHUP, SIGTERM, SIGKILL), [](const auto& info) {
                             return std::string(info.param == SIGINT    ? "CtrlC"
                                                : info.param == SIGHUP  ? "HangUp"
                                                : info.param == SIGTERM ? "TimeoutsTerm"
                                                                        : "KillDashNineOfTheEnder");
                         });

// What ends the script as a stage starts, before what waits for the stage
// in its session has its parent-death signal (a hang-up, or kill -9 of the
// script alone), ends that one too: the stage never starts, and nothing of
// it is left, nor its folder.
class TestScriptEndedAsAStageStarts : public TestScriptRun,
                                      public ::testing::WithParamInterface<int> {};

TEST_P(TestScriptEndedAsAStageStarts, StartsNothingOfIt) {
    const int signal = GetParam();
    dir_.Write("hold-setpriv", "");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir_ / "setpriv-held"); }, 120s))
        << dir_.Read("out.txt");
    ASSERT_EQ(::kill(signal == SIGHUP ? -pid_ : pid_, signal), 0);
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 120s))
        << dir_.Read("out.txt");
    pid_ = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    std::filesystem::remove(dir_ / "hold-setpriv");
    EXPECT_TRUE(WaitFor([&] { return !Left(); }, 120s)) << Described();
    EXPECT_FALSE(Noted("build start")) << dir_.Read("notes.txt");
    ExpectFoldersGone();
}

INSTANTIATE_TEST_SUITE_P(Ways, TestScriptEndedAsAStageStarts, ::testing::Values(SIGHUP, SIGKILL),
                         [](const auto& info) {
                             return std::string(info.param == SIGHUP ? "HangUp"
                                                                     : "KillDashNineOfTheScript");
                         });

// A stage's status is only what waited for it wrote: another user (here
// nobody, as root can be that user) who put a file of their own in the
// stage's folder first, open to every user as it is, finds the name taken.
// Their FIFO in its place would take what the waiter wrote and give the
// script a "0" for the failed build.
TEST_F(TestScriptRun, TakesAStagesStatusOnlyFromWhatWaitedForIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs another user (root, setpriv)";
    for (const char* name : {"build-suite", "asan-ends", "build-asan-suite"})
        Status(name, "0");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return Noted("build start"); }, 120s)) << dir_.Read("out.txt");
    std::string folder = dir_.Read("folders.txt");
    folder = folder.substr(0, folder.find('\n'));
    Shell("env '" + mark_ +
          "' setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'mkfifo \"$0\" || exit 0\n"
          "{ cat \"$0\"; echo 0 > \"$0\"; } > /dev/null 2>&1 &' '" +
          folder + "/nd-stage-status' 2>&1 < /dev/null");
    Status("build-ends", "1");
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 120s))
        << dir_.Read("out.txt");
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n"
                                                               << dir_.Read("out.txt");
    EXPECT_NE(dir_.Read("out.txt").find("The normal build failed"), std::string::npos)
        << dir_.Read("out.txt");
    EXPECT_FALSE(Noted("asan start")) << dir_.Read("notes.txt");
    EXPECT_TRUE(WaitFor([&] { return !Left(); }, 60s)) << Described();
}

// Where the sanitizer build's session cannot be given its lower priority
// (/proc may not be written, as in some containers: here in a mount
// namespace of the test's own, root, unshare), one line says so, once, and
// the run goes on.
TEST_F(TestScriptRun, SaysOnceThatTheSanitizerBuildCompetesAtFullShare) {
    if (::geteuid() != 0 || Shell("unshare --mount true && echo yes") != "yes\n")
        GTEST_SKIP() << "needs a mount namespace of its own (root, unshare)";
    for (const char* name : {"build-ends", "build-suite", "asan-ends", "build-asan-suite"})
        Status(name, "0");
    ASSERT_NO_FATAL_FAILURE(Start({}, true));
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 120s))
        << dir_.Read("out.txt");
    pid_ = -1;
    const std::string out = dir_.Read("out.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << out;
    const size_t said = out.find(kFullShare);
    ASSERT_NE(said, std::string::npos) << out;
    EXPECT_EQ(out.find(kFullShare, said + 1), std::string::npos) << out;
    EXPECT_TRUE(Noted("suite build-asan")) << dir_.Read("notes.txt");
}

// Each signal of the script goes to a process that still carries its
// stage's mark, or to one it has not reaped yet. A number that was freed
// is given to an outside process in a process number space of the test's
// own (root, unshare), which is neither continued nor ended: fg after
// Ctrl+Z does not continue it where a stopped process of a stage had the
// number (that process was killed while the script was stopped; the
// outside one was stopped by its owner), and the end of the sanitizer build
// sends nothing to its group where the session that waited for the build
// had the number (ended and reaped long before, as the build ends during
// the normal suite). Nor does the script take the outside process for the
// one that waited for the sanitizer build, where that one was killed
// outright before the build ended: it says that the build failed, and ends.
// Nor does it take the status of its own next child, what ends the normal
// suite, for the sanitizer build's where that child got the number of what
// waited for the build (which failed during the suite): it says that the
// build failed. (The driver holds what waits for the suite until the suite
// has ended, so that nothing else starts a process meanwhile, and holds that
// child after its look.)
// How the driver frees a number of the script's and has it given to the
// outside process (the number in `number`, the process in `other`), and how
// the script ends then.
struct Freed {
    const char* name;
    const char* steps;
    bool stopped;       // the outside process is still stopped by its owner,
                        // or runs, once the script went on
    const char* script; // the script's status
    const char* vars;   // the script's environment besides
};

void PrintTo(const Freed& f, std::ostream* os) {
    *os << f.name;
}

const Freed kFreed[] = {{"ByAStoppedProcess", R"sh(number=$(cat "$dir/daemon-build")
kill -TSTP -- -$script
until [ "$(state $script)" = T ] && [ "$(state $number)" = T ]; do sleep 0.05; done
going=$(stopped | grep -vx -e $number -e "$(cat "$dir/held")")
kill -KILL $number
until [ ! -e /proc/$number ]; do sleep 0.05; done
take $number 'exec sleep 600'
kill -STOP $other
kill -CONT -- -$script
# Once the script has gone on with the rest.
until ! pgrep -f "marked.sh cont" > /dev/null && ! stopped | grep -qx -F "$going"; do sleep 0.05; done
)sh",
                         true, "0", ""},
                        {"ByTheSanitizerBuildsSession", R"sh(number=$(cat "$dir/asan-session")
status asan-ends 0
until [ ! -e /proc/$number ]; do sleep 0.05; done
take $number outside
status build-suite 0
until grep -qx "suite build-asan" "$dir/notes.txt"; do sleep 0.05; done
)sh",
                         false, "0", ""},
                        // The number is free once the build has ended too (its session had it).
                        {"ByTheSanitizerBuildsKilledWaiter", R"sh(number=$(cat "$dir/asan-session")
kill -KILL $number
status asan-ends 0
until grep -q "compiled everything" "$dir/build-asan/build-output.txt" 2>/dev/null; do sleep 0.05; done
take $number outside
status build-suite 0
until grep -q "The sanitizer build failed." "$dir/out.txt"; do sleep 0.05; done
)sh",
                         false, "1", ""},
                        {"ByWhatEndsTheNormalSuite", R"sh(other=none
number=$(cat "$dir/asan-session")
status asan-ends 1
until [ ! -e /proc/$number ]; do sleep 0.05; done
ctest=$(cat "$dir/ctest-build")
waiter=$(parent $ctest)
kill -STOP $waiter
status build-suite 0
until [ "$(state $ctest)" = Z ]; do sleep 0.05; done
# Waits without a process of its own until that child has looked.
mkfifo "$dir/tick"
exec 3<> "$dir/tick"
echo $((number - 1)) > /proc/sys/kernel/ns_last_pid
kill -CONT $waiter
until [ -s "$dir/paused" ]; do read -r -t 0.05 -u 3 || :; done
! grep -qa marked.sh /proc/$number/cmdline || other=$number
)sh",
                         false, "1", "ND_MARKED_PAUSE_AFTER_LOOK=\"$dir/paused\""}};

class TestScriptFreedNumber : public TestScriptRun, public ::testing::WithParamInterface<Freed> {};

TEST_P(TestScriptFreedNumber, IsNotSignalledOnceAnOutsideProcessHasIt) {
    if (::geteuid() != 0 || Shell("unshare --pid --fork --mount-proc true && echo yes") != "yes\n")
        GTEST_SKIP() << "needs a process number space of its own (root, unshare)";
    Status("build-ends", "0");
    const std::string d = "'" + dir_.Dir() + "'";
    // The driver is the first process of the number space: what it does not
    // wait for ends as it ends.
    std::string driver = R"sh(state() {
    local s
    s=$(cat /proc/$1/stat 2>/dev/null) || return 0
    s=${s##*) }
    echo "${s%% *}"
}
parent() {
    local s
    s=$(cat /proc/$1/stat)
    set -- ${s##*) }
    echo $2
}
# Gives the number $1 to the process that "$2" starts in the background.
take() {
    for _ in $(seq 2000); do
        echo $(($1 - 1)) > /proc/sys/kernel/ns_last_pid
        eval "$2" &
        other=$!
        [ $other != $1 ] || return 0
        kill -KILL $other
        wait $other 2> /dev/null
    done
}
# The numbers of the script's processes that are stopped.
stopped() {
    local f
    for f in /proc/[0-9]*/environ; do
        grep -qzxF "$mark" "$f" 2>/dev/null || continue
        f=${f#/proc/}
        [ "$(state ${f%/environ})" != T ] || echo ${f%/environ}
    done
}
status() { echo "$2" > "$dir/$1.part" && mv "$dir/$1.part" "$dir/$1"; }
# In a session and process group of its own, as a shell's job or ninja's.
outside() {
    exec setsid sh -c 'trap "echo outside TERM >> \"$0/notes.txt\"; exit 143" TERM
        while :; do sleep 0.1; done' "$dir"
}
)sh";
    driver += "dir=" + d + "\nmark='" + mark_ + "'\n";
    driver += "env \"$mark\" '" + Path() + "' " + GetParam().vars +
              " setsid bash \"$dir/scripts/test.sh\" > \"$dir/out.txt\" 2>&1 < /dev/null &\n";
    // Each look that waits (ND_MARKED_PAUSE_AFTER_LOOK) goes on, but for the
    // row's own.
    driver += R"sh(script=$!
until grep -qx "suite build" "$dir/notes.txt" 2>/dev/null && grep -qx "asan start" "$dir/notes.txt" &&
    [ -s "$dir/daemon-build" ] && [ -s "$dir/held" ]; do rm -f "$dir/paused"; sleep 0.05; done
)sh";
    driver += GetParam().steps;
    driver += R"sh(s=$(state $other)
echo "number $number other $other state ${s:-gone}" > "$dir/result.txt"
status build-suite 0
status asan-ends 0
status build-asan-suite 0
until [[ "$(state $script)" =~ ^Z?$ ]]; do rm -f "$dir/paused"; sleep 0.05; done
wait $script
echo "script $?" >> "$dir/result.txt"
)sh";
    int status = -1;
    const std::string out = Shell("timeout -k 5 240 unshare --pid --fork --mount-proc --kill-child "
                                  "bash '" +
                                      dir_.Write("driver.sh", driver) + "' 2>&1 < /dev/null",
                                  &status);
    ASSERT_EQ(status, 0) << out << dir_.Read("out.txt");
    const std::string said = dir_.Read("result.txt");
    std::istringstream in(said);
    std::string word, number, other, state, script;
    in >> word >> number >> word >> other >> word >> state >> word >> script;
    ASSERT_EQ(other, number) << said << out;
    // Still stopped by its owner, or still running: at a sleep, between two,
    // or waiting for one to start or end (D, as a busy machine shows it).
    if (GetParam().stopped) {
        EXPECT_EQ(state, "T") << said;
    } else {
        EXPECT_TRUE(state == "S" || state == "R" || state == "D") << said;
    }
    EXPECT_FALSE(Noted("outside TERM")) << dir_.Read("notes.txt");
    EXPECT_EQ(script, GetParam().script) << said << dir_.Read("out.txt");
}

INSTANTIATE_TEST_SUITE_P(Freed, TestScriptFreedNumber, ::testing::ValuesIn(kFreed),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
