// scripts/marked.sh signals a marked process only while its number still
// names that process: one that ends between the look and the signal frees
// its number, which the system may give to another process, and that one
// is neither ended, stopped nor continued, also when it carries a mark of
// the same name with another value (as the next test case whose guard got
// the same number does). The test frees the number and has it given again
// in a process number space of its own (root, unshare), while the script
// waits after its look (ND_MARKED_PAUSE_AFTER_LOOK), or before it is told
// the numbers to continue.
#include "tests/support/BuildPaths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// Runs the script `driver` with no pause after marked.sh's looks, for 200 s
// at most, which must end with 0: answers what it wrote, errors too.
std::string RunDriver(TempDir& dir, const std::string& driver) {
    int status = -1;
    const std::string said = Shell("env -u ND_MARKED_PAUSE_AFTER_LOOK timeout -k 5 200 bash '" +
                                       dir.Write("driver.sh", driver) + "' 2>&1 < /dev/null",
                                   &status);
    EXPECT_EQ(status, 0) << said;
    return said;
}

// Without the test's pause, "stop" stops a marked process and names it,
// "cont" continues it, and "end" ends it by SIGTERM although it is stopped
// again and its first look took longer than the grace (held by the test, as
// a busy machine holds it), all without a word on the error output; then
// "end" removes the folder it is given. A marked process that takes its
// SIGTERM and goes on has SIGKILL no sooner than the grace after that
// SIGTERM, whenever the look that found it began. A process whose mark has
// the same name and another value is none of theirs: it sleeps on, and
// "end" answers at once all the same.
TEST(MarkedScript, StopsContinuesThenEndsAMarkedProcessSayingNothingElse) {
    TempDir dir;
    const std::string marked = std::string(ND_SOURCE_DIR) + "/scripts/marked.sh";
    std::string driver = "mark='ND_MARKED_TEST=" + dir.Dir() + "'\n";
    driver += "env \"${mark}other\" sleep 600 &\nother=$!\n";
    driver += "env \"$mark\" sleep 600 &\nnumber=$!\n";
    driver += "until grep -qzxF \"$mark\" /proc/$number/environ 2>/dev/null; do sleep 0.05; done\n";
    driver += "stopped=$('" + marked + "' stop \"$mark\")\n";
    driver += "state=$(cut -d' ' -f3 /proc/$number/stat)\n";
    driver += "'" + marked + "' cont \"$mark\" $stopped\n";
    driver += "going=$(cut -d' ' -f3 /proc/$number/stat)\n";
    driver += "kill -STOP $number\n";
    // A marked process that takes SIGTERM and goes on, noting when it came
    // (ready once it does).
    driver += "mkfifo '" + dir / "held" + "'\n";
    driver += "env \"$mark\" bash -c 'trap \"echo \\$EPOCHREALTIME > termed\" TERM; : > ready\n"
              "    while :; do read -r -t 600 <> held; done' &\nstubborn=$!\n";
    driver += "until [ -e ready ]; do sleep 0.05; done\n";
    const std::string paused = dir / "paused";
    driver += "ND_MARKED_PAUSE_AFTER_LOOK='" + paused + "' '" + marked + "' end \"$mark\" '" +
              dir / "folder" + "' &\nender=$!\n";
    driver += "until [ -s '" + paused + "' ]; do sleep 0.05; done\nsleep 3\nrm '" + paused + "'\n";
    driver += "{ wait $stubborn; killed=$?; } 2>/dev/null\ndied=$EPOCHREALTIME\n";
    driver += "wait $ender\nended=$?\n";
    driver += "wait $number\nends=$?\n";
    driver += "echo \"number $number stopped $stopped state $state going $going ended $ended "
              "status $ends other $(cut -d' ' -f3 /proc/$other/stat) termed $(cat termed) died "
              "$died killed $killed\" >&3\n";
    // Reaped here, where the shell says nothing of the job it killed.
    driver += "{ kill -KILL $other; wait $other; } 2>/dev/null || true\n";
    dir.Write("folder/written/file.txt", "what a marked process wrote");
    int status = -1;
    const std::string said = Shell(
        "cd '" + dir.Dir() +
            "' && env -u ND_MARKED_PAUSE_AFTER_LOOK LC_ALL=C ND_MARKED_GRACE=2 "
            "timeout -k 5 90 bash '" +
            dir.Write("driver.sh", driver) + "' 3>&1 2>'" + dir / "errors.txt" + "' < /dev/null",
        &status);
    ASSERT_EQ(status, 0) << said;
    std::istringstream in(said);
    std::string word, number, stopped, state, going, ended, ends, other, termed, died, killed;
    in >> word >> number >> word >> stopped >> word >> state >> word >> going >> word >> ended >>
        word >> ends >> word >> other >> word >> termed >> word >> died >> word >> killed;
    EXPECT_EQ(stopped, number) << said;
    EXPECT_EQ(state, "T") << said;
    EXPECT_NE(going, "T") << said;
    EXPECT_EQ(ended, "0") << said;
    // Its SIGTERM ended it: 128 + 15.
    EXPECT_EQ(ends, "143") << said;
    EXPECT_EQ(other, "S") << said;
    // SIGKILL (128 + 9) ended the one that took its SIGTERM, the grace (2 s)
    // after that SIGTERM, less what its note of it took.
    EXPECT_EQ(killed, "137") << said;
    ASSERT_FALSE(died.empty() || termed.empty()) << said;
    EXPECT_GT(std::stod(died) - std::stod(termed), 1.5) << said;
    EXPECT_FALSE(std::filesystem::exists(dir / "folder"));
    EXPECT_EQ(dir.Read("errors.txt"), "");
}

// A process that starts one program after another (a script that runs
// itself again) has, each time for a moment, no environment to read, then
// an empty one while the system fills it in, and a read of it in parts that
// began before ends short. A look that reads it then must not take it for
// gone, nor may the check of its mark before a signal let that signal go
// unsent. Its environment is large (1000 entries, 1 MB, the mark at its end
// as a stage's is: perl passes it on in its order), so that each of those
// moments is met often. "end" ends it by its SIGTERM and "stop" stops it
// once it runs, each of 24 times.
TEST(MarkedScript, EndsOrStopsAProcessThatIsStartingAProgram) {
    TempDir dir;
    const std::string marked = std::string(ND_SOURCE_DIR) + "/scripts/marked.sh";
    const std::string again = dir.Write("again.sh", "#!/usr/bin/perl\nexec { $0 } $0;\n");
    std::filesystem::permissions(again, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    const int times = 24;
    std::string driver = "pad=$(seq -f \"ND_MARKED_PAD_%g=$(printf %0900d 0)\" 1000)\n";
    driver += "for what in end stop; do for i in $(seq " + std::to_string(times) + "); do\n";
    driver += "  mark=\"ND_MARKED_TEST=" + dir.Dir() + "$i\"\n";
    driver += "  env $pad \"$mark\" '" + again + "' &\n  number=$!\n";
    driver += "  until [ \"$(cat /proc/$number/comm)\" = again.sh ]; do sleep 0.01; done\n";
    driver += "  '" + marked + "' $what \"$mark\" > /dev/null\n";
    driver += "  state=$(cut -d' ' -f3 /proc/$number/stat 2>/dev/null)\n";
    driver += "  kill -KILL $number 2>/dev/null\n  wait $number 2>/dev/null\n";
    driver += "  echo \"$what ${state:-gone} $?\"\n";
    driver += "done; done\n";
    int status = -1;
    const std::string said =
        Shell("env -u ND_MARKED_PAUSE_AFTER_LOOK ND_MARKED_GRACE=2 timeout -k 5 200 bash '" +
                  dir.Write("driver.sh", driver) + "' 2>&1 < /dev/null",
              &status);
    ASSERT_EQ(status, 0) << said;
    std::string expected;
    // "end" ended each by its SIGTERM (128 + 15), also when its first
    // signal met it starting a program; the driver killed each it stopped.
    for (const char* line : {"end gone 143\n", "stop T 137\n"})
        for (int i = 0; i < times; ++i)
            expected += line;
    EXPECT_EQ(said, expected);
}

// A process takes its SIGSTOP only once the system gives it a processor,
// which on a busy machine may be seconds later: "stop" answers only once
// each has taken it. Here each sleeps at the lowest priority (SCHED_IDLE)
// on a processor that two busy loops of the row's own share, where it
// waited from 30 ms to 3 s for one; "stop" is asked 4 times.
TEST(MarkedScript, StopAnswersOnlyOnceEachProcessHasTakenItsSigstop) {
    TempDir dir;
    const std::string marked = std::string(ND_SOURCE_DIR) + "/scripts/marked.sh";
    std::string driver = "cpu=$(taskset -cp $$ | sed 's/.*: //; s/[-,].*//')\n";
    driver += "for _ in 1 2; do taskset -c $cpu sh -c 'while :; do :; done' & busy=\"$busy $!\"; "
              "done\n";
    driver += "for i in 1 2 3 4; do\n";
    driver += "  mark=\"ND_MARKED_TEST=" + dir.Dir() + "$i\"\n";
    driver += "  env \"$mark\" taskset -c $cpu chrt --idle 0 sleep 600 &\n  number=$!\n";
    driver += "  until [ \"$(cat /proc/$number/comm)\" = sleep ]; do sleep 0.01; done\n";
    driver += "  '" + marked + "' stop \"$mark\" > /dev/null\n";
    driver += "  echo \"stop $(cut -d' ' -f3 /proc/$number/stat)\"\n";
    driver += "  kill -KILL $number\n  wait $number 2>/dev/null\n";
    driver += "done\nkill $busy\n";
    EXPECT_EQ(RunDriver(dir, driver), "stop T\nstop T\nstop T\nstop T\n");
}

// A process whose environment is empty (started with `env -i`) reads as one
// that is starting a program does for a moment; only a running one may be
// that. 20 sleeping ones do not hold up "end": each look waited a second or
// more for each, on a busy machine 11.
TEST(MarkedScript, EndIsNotHeldUpByProcessesWhoseEnvironmentIsEmpty) {
    TempDir dir;
    const std::string marked = std::string(ND_SOURCE_DIR) + "/scripts/marked.sh";
    std::string driver = "for _ in $(seq 20); do env -i sleep 600 & idle=\"$idle $!\"; done\n";
    driver += "mark='ND_MARKED_TEST=" + dir.Dir() + "'\n";
    driver += "env \"$mark\" sleep 600 &\nnumber=$!\n";
    driver += "until grep -qzxF \"$mark\" /proc/$number/environ 2>/dev/null; do sleep 0.05; done\n";
    driver += "timeout 20 '" + marked + "' end \"$mark\"\nended=$?\n";
    driver += "{ wait $number; echo \"$ended $?\"; kill $idle; wait $idle; } 2>/dev/null || :\n";
    // "end" answered 0 (not timeout's 124), the process ended by its SIGTERM
    // (128 + 15).
    EXPECT_EQ(RunDriver(dir, driver), "0 143\n");
}

// "end" removes its folder without crossing into a file system mounted in
// it (in a mount namespace of the test's own: root, unshare), whose files
// stay, and says nothing of them: the guard's watcher keeps them unsaid too.
TEST(MarkedScript, EndKeepsAFileSystemMountedInItsFolderUnsaid) {
    if (::geteuid() != 0 || Shell("unshare --mount true && echo yes") != "yes\n")
        GTEST_SKIP() << "needs a mount namespace of its own (root, unshare)";
    TempDir dir;
    dir.Write("folder/written/file.txt", "what a marked process wrote");
    const std::string folder = dir / "folder";
    const std::string driver = dir.Write(
        "driver.sh",
        "mkdir \"$1/m\" && mount -t tmpfs none \"$1/m\" && echo kept > \"$1/m/kept.txt\"\n"
        "\"$2\" end ND_MARKED_TEST=\"$1\" \"$1\" 2> \"$3\"\n"
        "ls -A \"$1\"\ncat \"$1/m/kept.txt\"\numount \"$1/m\"\n");
    const std::string said =
        Shell("timeout -k 5 90 unshare --mount sh '" + driver + "' '" + folder + "' '" +
              ND_SOURCE_DIR + "/scripts/marked.sh' '" + dir / "errors.txt" + "' 2>&1 < /dev/null");
    EXPECT_EQ(said, "m\nkept\n");
    EXPECT_EQ(dir.Read("errors.txt"), "");
}

struct MarkedRun {
    const char* name;
    const char* what;  // marked.sh's verb
    const char* state; // the other process's state once it has run
};

// "end" and "stop" have the number from their look, "cont" from its caller:
// the other process sleeps, or stays stopped (its owner stopped it).
const MarkedRun kMarkedRuns[] = {{"End", "end", "S"}, {"Stop", "stop", "S"}, {"Cont", "cont", "T"}};

void PrintTo(const MarkedRun& run, std::ostream* out) {
    *out << run.what;
}

class MarkedFreedNumber : public ::testing::TestWithParam<MarkedRun> {};

TEST_P(MarkedFreedNumber, IsNotSignalledOnceAnotherProcessHasIt) {
    if (::geteuid() != 0 || Shell("unshare --pid --fork --mount-proc true && echo yes") != "yes\n")
        GTEST_SKIP() << "needs a process number space of its own (root, unshare)";
    TempDir dir;
    const std::string pause = dir / "paused";
    const std::string result = dir / "result.txt";
    const std::string marked = std::string(ND_SOURCE_DIR) + "/scripts/marked.sh";
    // The clock ticks since the start, as /proc/<pid>/stat counts a start.
    const std::string ticks = "$(cut -d' ' -f1 /proc/uptime | tr -d .)";
    const bool cont = std::string(GetParam().what) == "cont";
    std::string driver = "mark='ND_MARKED_TEST=" + dir.Dir() + "'\n";
    driver += "env \"$mark\" sleep 600 &\nnumber=$!\n";
    driver += "until grep -qzxF \"$mark\" /proc/$number/environ 2>/dev/null; do sleep 0.05; done\n";
    const std::string run = "ND_MARKED_GRACE=30 '" + marked + "' " + GetParam().what +
                            " \"$mark\"" + (cont ? " $number" : "") + " > '" + dir / "said.txt" +
                            "'";
    if (!cont) {
        driver += "ND_MARKED_PAUSE_AFTER_LOOK='" + pause + "' " + run + " &\nscript=$!\n";
        driver += "until [ -s '" + pause + "' ]; do sleep 0.05; done\n";
        driver += "grep -qx $number '" + pause + "' || echo unseen >> '" + result + "'\n";
    }
    driver += "started=$(cut -d' ' -f22 /proc/$number/stat)\n";
    driver += "kill -KILL $number\nwait $number\n";
    // Another start time than the marked one had, and its number.
    driver += "until [ " + ticks + " -gt $started ]; do sleep 0.01; done\n";
    // The script's own wait forks too, and may take the number first: the
    // driver asks again until its process has it.
    driver += "for _ in $(seq 2000); do\n";
    driver += "  echo $((number - 1)) > /proc/sys/kernel/ns_last_pid\n";
    driver += "  env \"${mark}other\" sleep 600 &\n  other=$!\n";
    driver += "  [ $other != $number ] || break\n";
    driver += "  kill -KILL $other\n  wait $other\n";
    driver += "done\n";
    // It carries its mark, and its owner has stopped it.
    driver += "until grep -qzxF \"${mark}other\" /proc/$other/environ 2>/dev/null; do sleep 0.05; "
              "done\n";
    if (cont) {
        driver += "kill -STOP $other\n";
        driver += "until [ \"$(cut -d' ' -f3 /proc/$other/stat)\" = T ]; do sleep 0.05; done\n";
        driver += run + "\nstatus=$?\n";
    } else {
        driver += "rm '" + pause + "'\n";
        driver += "wait $script\nstatus=$?\n";
    }
    driver += "state=$(cut -d' ' -f3 /proc/$other/stat 2>/dev/null)\n";
    driver += "echo \"number $number other $other script $status state ${state:-gone}\" >> '" +
              result + "'\n";
    driver += "kill -KILL $other 2>/dev/null\nexit 0\n";
    int status = -1;
    const std::string out = Shell("timeout -k 5 90 unshare --pid --fork --mount-proc --kill-child "
                                  "bash '" +
                                      dir.Write("driver.sh", driver) + "' 2>&1 < /dev/null",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    const std::string said = dir.Read("result.txt");
    EXPECT_EQ(said.find("unseen"), std::string::npos) << "the look did not find the process";
    std::istringstream in(said.substr(said.find("number")));
    std::string word, number, other, script, state;
    in >> word >> number >> word >> other >> word >> script >> word >> state;
    ASSERT_EQ(other, number) << said << out;
    EXPECT_EQ(script, "0") << said;
    // Neither ended, stopped nor continued.
    EXPECT_EQ(state, GetParam().state) << said;
    EXPECT_EQ(dir.Read("said.txt"), "") << "it said it stopped the other process";
}

INSTANTIATE_TEST_SUITE_P(Marked, MarkedFreedNumber, ::testing::ValuesIn(kMarkedRuns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
