// Every test case runs below the test guard (nd_add_test): once the case has
// ended, however it ended, nothing it started is left, also what it left in
// a session of its own after its parent had gone (outside its process tree,
// which is all CTest ends at a time-out), and what ignores SIGTERM; nor is
// what it wrote in its temporary folder, which is its own. A small project
// here adds its tests with the tree's own nd_add_test and runs them with the
// real CTest: cases pass, fail (also by their exit status alone), abort or
// time out, leaving a process or nothing; each writes in its temporary
// folder, and CTest tells how each ended. Only where a case left something
// does the guard's watcher (in a session of its own, holding nothing of the
// case's: CTest would wait for it) have scripts/marked.sh end it; a link the
// case made to a folder outside its own is removed, not followed.
#include "tests/support/BuildPaths.h"
#include "tests/support/Processes.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using ndtest::WaitFor;

// The project's test cases: each writes in its temporary folder, which it
// notes in LEFT_DIR/<name>.folder, and but one leaves a process (in a session
// of its own, whose parent has gone) that notes its number in
// LEFT_DIR/<name>.
const char* const kLeavingProject = R"cpp(#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Write(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_NE(tmp, nullptr);
    std::ofstream(std::string(tmp) + "/written.txt") << name;
    std::ofstream(std::string(std::getenv("LEFT_DIR")) + "/" + name + ".folder") << tmp;
}

void Leave(const char* name, bool ignoringTerm) {
    const std::string file = std::string(std::getenv("LEFT_DIR")) + "/" + name;
    Write(name);
    const std::string command = std::string("(") + (ignoringTerm ? "trap '' TERM; " : "") +
                                "setsid sh -c 'echo $$ > \"$0.part\" && mv \"$0.part\" \"$0\"; "
                                "exec sleep 600' '" + file + "' &)";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < 1200 && ::access(file.c_str(), F_OK) != 0; ++i)
        ::usleep(50000);
}

} // namespace

TEST(Leaving, Passes) {
    Leave("passes", false);
}

TEST(Leaving, PassesLeavingNothing) {
    Write("nothing");
}

TEST(Leaving, AbortsLeavingNothing) {
    Write("aborts");
    std::abort();
}

TEST(Leaving, PassesLeavingOneThatIgnoresTerm) {
    Leave("ignores", true);
}

TEST(Leaving, FailsLeavingNothing) {
    Write("fails");
    FAIL();
}

TEST(Leaving, FailsLeavingOne) {
    Leave("failsleaving", false);
    FAIL();
}

TEST(Leaving, PassesLinkingOutside) {
    Write("links");
    const std::string outside = std::string(std::getenv("LEFT_DIR")) + "/outside";
    ASSERT_EQ(::symlink(outside.c_str(), (std::string(std::getenv("TMPDIR")) + "/outside").c_str()),
              0);
}

// Fails by its status alone, as a sanitizer's exit does, with a child that
// has ended and that it never reaped.
TEST(Leaving, ExitsFailingWithAChildItNeverReaped) {
    Write("unreaped");
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    siginfo_t ended;
    ASSERT_EQ(::waitid(P_PID, child, &ended, WEXITED | WNOWAIT), 0);
    std::_Exit(3);
}

TEST(Leaving, OutlastsItsTime) {
    Leave("outlasts", false);
    for (;;)
        ::pause();
}
)cpp";

// How each case of the project ends: its note's name (its folder in
// <name>.folder), CTest's word on it, and whether it leaves a process.
struct Guarded {
    const char* name;
    const char* test;
    const char* said;
    bool leaves;
};

const Guarded kGuarded[] = {
    {"passes", "Leaving.Passes", "Passed", true},
    {"nothing", "Leaving.PassesLeavingNothing", "Passed", false},
    {"aborts", "Leaving.AbortsLeavingNothing", "Subprocess aborted", false},
    {"ignores", "Leaving.PassesLeavingOneThatIgnoresTerm", "Passed", true},
    {"fails", "Leaving.FailsLeavingNothing", "Failed", false},
    {"failsleaving", "Leaving.FailsLeavingOne", "Failed", true},
    {"links", "Leaving.PassesLinkingOutside", "Passed", false},
    {"unreaped", "Leaving.ExitsFailingWithAChildItNeverReaped", "Failed", false},
    {"outlasts", "Leaving.OutlastsItsTime", "Timeout", true},
};

class TestGuard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!*ND_NINJA)
            GTEST_SKIP() << "the tree was not configured for Ninja";
        mark_ = "ND_TEST_GUARD_RUN=" + dir_.Dir();
        dir_.Write("src/leaving.cpp", kLeavingProject);
        dir_.Write("src/CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\n"
                                         "project(Guarded CXX)\n"
                                         "set(CMAKE_CXX_STANDARD 20)\n"
                                         "find_package(GTest REQUIRED)\n"
                                         "enable_testing()\n"
                                         "include(GoogleTest)\n"
                                         "set(ND_RUNTIME_DIR ${CMAKE_BINARY_DIR})\n"
                                         "set(ND_TEST_TIMEOUT 10)\n"
                                         "include(\"" +
                                             std::string(ND_SOURCE_DIR) +
                                             "/cmake/NdTargets.cmake\")\n"
                                             "set(ND_MARKED \"" +
                                             dir_ / "marked.sh" +
                                             "\")\n"
                                             "nd_add_test(leaving SOURCES leaving.cpp)\n");
        // The guard's scripts/marked.sh notes the folder of the mark it ends,
        // its session and number, and its standard input, output and error.
        dir_.Write("marked.sh",
                   "#!/bin/sh\necho \"${2#*=} $(cut -d' ' -f6 /proc/$$/stat) $$ $(readlink "
                   "/proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2 | tr '\\n' ' ')\" >> "
                   "\"$LEFT_DIR/ended.txt\"\nexec '" +
                       std::string(ND_SOURCE_DIR) + "/scripts/marked.sh' \"$@\"\n");
        std::filesystem::permissions(dir_ / "marked.sh", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        dir_.Write("outside/kept.txt", "not the case's");
        dir_.Write("outside/within/kept.txt", "not the case's");
    }

    // Tells how long the step that ended now took: on a busy machine, which
    // one it was that ran long.
    void Took(const char* step) {
        const auto now = std::chrono::steady_clock::now();
        std::cout << step << " in "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count() /
                         1000.0
                  << " s" << std::endl;
        last_ = now;
    }

    void TearDown() override {
        for (const auto& [pid, name] : ndtest::ProcessesMarked(mark_))
            ::kill(pid, SIGKILL);
    }

    TempDir dir_;
    std::string mark_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

TEST_F(TestGuard, NothingACaseStartedOutlivesItHoweverItEnded) {
    const std::string build = dir_ / "build";
    const std::string guard = std::string(ND_RUNTIME) + "/nd-test-guard";
    int status = -1;
    const std::string built = Shell(
        "'" + std::string(ND_CMAKE) + "' -S '" + dir_.Dir() + "src' -B '" + build +
            "' -G Ninja -DCMAKE_MAKE_PROGRAM='" + std::string(ND_NINJA) + "' -DND_TEST_GUARD='" +
            guard + "' 2>&1 && '" + std::string(ND_NINJA) + "' -C '" + build + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << built;

    Took("configured and built");

    // The guard ends with its case's status, alone or leaving a process.
    for (const char* command : {"exit 3", "(setsid sleep 600 &); exit 3"}) {
        int ended = -1;
        Shell("env '" + mark_ + "' ND_MARKED_GRACE=1 '" + guard + "' '" +
                  std::string(ND_SOURCE_DIR) + "/scripts/marked.sh' sh -c '" + command +
                  "' > /dev/null 2>&1",
              &ended);
        EXPECT_EQ(ended, 3) << command;
    }

    // CTest is given a time of its own, so that a run that never ends still
    // shows what it printed.
    const std::string ctest = (std::filesystem::path(ND_CMAKE).parent_path() / "ctest").string();
    const std::string out = Shell("env '" + mark_ + "' LEFT_DIR='" + dir_.Dir() +
                                      "' ND_MARKED_GRACE=1 timeout -k 10 120 '" + ctest +
                                      "' --test-dir '" + build + "' -j 3 --output-on-failure 2>&1",
                                  &status);
    Took("CTest ran");
    EXPECT_NE(status, 0) << out;
    EXPECT_LT(status, 124) << "CTest did not end in time\n" << out;
    // CTest's line on a case ("1/3 Test #1: Leaving.Passes ....   Passed").
    auto result = [&](const std::string& name) {
        const size_t at = out.find(" " + name + " ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    for (const Guarded& c : kGuarded) {
        EXPECT_NE(result(c.test).find(c.said), std::string::npos) << c.test << "\n" << out;
        if (c.leaves) {
            EXPECT_GT(std::atoi(dir_.Read(c.name).c_str()), 0) << c.name << "\n" << out;
        }
    }
    std::string named;
    EXPECT_TRUE(WaitFor(
        [&] {
            named.clear();
            for (const auto& [pid, name] : ndtest::ProcessesMarked(mark_))
                named += name + " (" + std::to_string(pid) + ", parent " +
                         std::to_string(ndtest::ParentOf(pid)) +
                         "): " + ndtest::ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline") +
                         " " + ndtest::ReadProcFile("/proc/" + std::to_string(pid) + "/environ") +
                         "\n";
            return named.empty();
        },
        30s))
        << named;
    Took("what the cases left was gone");
    // Each case had a folder of its own, in the one CTest had, and it is
    // gone with what was written in it; marked.sh ended what was left of
    // those that left something, and only of those.
    const char* tmp = std::getenv("TMPDIR");
    const std::string own = std::string(tmp && *tmp ? tmp : "/tmp") + "/nd-test-case.";
    for (const Guarded& c : kGuarded) {
        const std::string folder = dir_.Read(std::string(c.name) + ".folder");
        EXPECT_EQ(folder.rfind(own, 0), 0u) << c.name << " " << folder;
        EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(folder); }, 30s))
            << c.name << " " << folder;
        EXPECT_EQ(dir_.Read("ended.txt").find(folder + " ") != std::string::npos, c.leaves)
            << c.name << "\n"
            << dir_.Read("ended.txt");
    }
    // What ended them was in a session of its own, with nothing of a case's.
    std::istringstream ended(dir_.Read("ended.txt"));
    std::string folder, session, number, in, output, error;
    while (ended >> folder >> session >> number >> in >> output >> error) {
        EXPECT_EQ(session, number) << folder;
        for (const std::string& fd : {in, output, error})
            EXPECT_EQ(fd, "/dev/null") << folder;
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "outside/kept.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "outside/within/kept.txt"));
}

// Nor does the removal cross into another file system mounted in the case's
// folder (in a mount namespace of the test's own: root, unshare): what is
// there stays, once all else of the folder has gone.
TEST_F(TestGuard, RemovesNothingOfAFileSystemMountedInTheCasesFolder) {
    if (::geteuid() != 0 || Shell("unshare --mount true && echo yes") != "yes\n")
        GTEST_SKIP() << "needs a mount namespace of its own (root, unshare)";
    const std::string driver = dir_.Write("driver.sh", R"sh(guard=$1 marked=$2 note=$3
"$guard" "$marked" sh -c 'mkdir "$TMPDIR/m" && mount -t tmpfs none "$TMPDIR/m" &&
    echo kept > "$TMPDIR/m/kept.txt" && : > "$TMPDIR/written.txt" && echo "$TMPDIR" > "$0"' "$note"
folder=$(cat "$note")
until [ "$(ls -A "$folder")" = m ]; do sleep 0.05; done
cat "$folder/m/kept.txt"
umount "$folder/m"
rm -r "$folder"
)sh");
    const std::string said =
        Shell("timeout -k 5 120 unshare --mount sh '" + driver + "' '" + std::string(ND_RUNTIME) +
              "/nd-test-guard' '" + std::string(ND_SOURCE_DIR) + "/scripts/marked.sh' '" +
              dir_ / "folder" + "' 2>&1 < /dev/null");
    EXPECT_EQ(said, "kept\n");
}

} // namespace
