// scripts/setup.sh run by a plain user at a terminal whose sudo will not
// install the missing packages: the script ends with the advice to ask an
// administrator, naming the packages, instead of sudo's last words. The
// user's sudo is a stand-in on PATH; the terminal comes from script(1).
#include "tests/support/BuildPaths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;
using ndtest::WaitFor;

struct RefusingSudo {
    const char* what;
    const char* body; // the stand-in's case arms, after its log line
    const char* lastCall;
};

void PrintTo(const RefusingSudo& sudo, std::ostream* os) {
    *os << "a sudo that " << sudo.what;
}

const RefusingSudo kRefusingSudos[] = {
    {"says the user is not in the sudoers file",
     "case \"$1\" in -n) echo 'sudo: a password is required' >&2; exit 1;; esac\n"
     "echo \"$(id -un) is not in the sudoers file.\" >&2; exit 1\n",
     "-v"},
    {"may validate but not run apt-get",
     "case \"$1\" in -n) exit 1;; -v) exit 0;; esac\n"
     "echo \"Sorry, user $(id -un) is not allowed to execute '$*' as root.\" >&2; exit 1\n",
     "apt-get update -qq"},
};

class SetupScript : public ::testing::TestWithParam<RefusingSudo> {
protected:
    void SetUp() override {
        const std::string source = ND_SOURCE_DIR;
        dir_.Write("scripts/packages.txt", "nd-no-such-package\n");
        Shell("cp '" + source + "/scripts/setup.sh' '" + dir_.Dir() + "scripts/setup.sh'");
        const std::string sudo =
            dir_.Write("bin/sudo", std::string("#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/"
                                               "../log/sudo.log\"\n") +
                                       GetParam().body);
        dir_.Write("log/.keep", "");
        ASSERT_EQ(::chmod(sudo.c_str(), 0755), 0);
        // A plain user must be able to walk the folder and write the log.
        for (const char* d : {"", "scripts", "bin"})
            ASSERT_EQ(::chmod((dir_.Dir() + d).c_str(), 0755), 0);
        ASSERT_EQ(::chmod((dir_.Dir() + "log").c_str(), 0777), 0);
    }

    // Runs the script on a terminal as a plain user; its terminal output, and
    // its exit code in `code`.
    std::string Run(int* code) const {
        const std::string inner = "PATH='" + dir_.Dir() + "bin':\"$PATH\" bash '" + dir_.Dir() +
                                  "scripts/setup.sh' '" + dir_.Dir() + "build'";
        std::string command = "script -qec \"" + inner + "\" /dev/null";
        if (::geteuid() == 0)
            command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
        return Shell(command + " 2>&1 </dev/null", code);
    }

    TempDir dir_;
};

TEST_P(SetupScript, ASudoThatWillNotInstallEndsWithTheAdvice) {
    int code = -1;
    const std::string out = Run(&code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("Installing: nd-no-such-package"), std::string::npos) << out;
    EXPECT_NE(out.find("Ask an administrator to run:"), std::string::npos) << out;
    EXPECT_NE(out.find("  apt-get install nd-no-such-package"), std::string::npos) << out;
    // sudo was asked, and asked nothing after what it refused.
    std::string calls = dir_.Read("log/sudo.log");
    ASSERT_FALSE(calls.empty()) << out;
    calls.pop_back();
    EXPECT_EQ(calls.substr(calls.rfind('\n') + 1), GetParam().lastCall) << calls;
    EXPECT_FALSE(dir_.Read("build/CMakeCache.txt").size()) << "the script went on to configure";
}

INSTANTIATE_TEST_SUITE_P(Sudo, SetupScript, ::testing::ValuesIn(kRefusingSudos),
                         [](const auto& info) { return std::to_string(info.index); });

// scripts/run.sh has the person at the terminal answer sudo first (--ask),
// and then installs away from the terminal (ND_SETUP_ASKED=1), where sudo
// may not ask again: with the answer still valid the install runs through
// sudo without asking; once it is not, the advice comes instead of a
// question nobody sees.
class SetupScriptAsked : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string source = ND_SOURCE_DIR;
        dir_.Write("scripts/packages.txt", "nd-no-such-package\n");
        Shell("cp '" + source + "/scripts/setup.sh' '" + dir_.Dir() + "scripts/setup.sh'");
        // Valid once -v has been answered; apt-get as root installs nothing.
        const std::string sudo = dir_.Write(
            "bin/sudo",
            "#!/bin/sh\nlog=\"$(dirname \"$0\")/../log\"\necho \"$*\" >> \"$log/sudo.log\"\n"
            "case \"$1\" in\n"
            "-v) : > \"$log/valid\"; exit 0;;\n"
            "-n) [ -e \"$log/valid\" ] || { echo 'sudo: a password is required' >&2; "
            "exit 1; }; shift;;\n"
            "esac\n"
            "[ -e \"$log/valid\" ] || exit 1\n"
            "[ \"$1\" = apt-get ] && exit 0\n"
            "exec \"$@\"\n");
        dir_.Write("log/.keep", "");
        ASSERT_EQ(::chmod(sudo.c_str(), 0755), 0);
        for (const char* d : {"", "scripts", "bin"})
            ASSERT_EQ(::chmod((dir_.Dir() + d).c_str(), 0755), 0);
        ASSERT_EQ(::chmod((dir_.Dir() + "log").c_str(), 0777), 0);
    }

    // Runs the script as a plain user, on a terminal when `terminal`, with
    // `args`; its output, and its exit code in `code`.
    std::string Run(bool terminal, const std::string& vars, const std::string& args,
                    int* code) const {
        const std::string inner = "env " + vars + " PATH='" + dir_.Dir() + "bin':\"$PATH\" bash '" +
                                  dir_.Dir() + "scripts/setup.sh' " + args;
        std::string command = terminal ? "script -qec \"" + inner + "\" /dev/null" : inner;
        if (::geteuid() == 0)
            command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
        return Shell(command + " 2>&1 </dev/null", code);
    }

    TempDir dir_;
};

TEST_F(SetupScriptAsked, TheInstallThatFollowsAsksNothingAndNeedsNoTerminal) {
    if (::geteuid() == 0 && Shell("command -v setpriv | wc -l") != "1\n")
        GTEST_SKIP() << "needs setpriv to run the script as a plain user";
    int code = -1;
    const std::string asked = Run(true, "", "--ask", &code);
    EXPECT_EQ(code, 0) << asked;
    EXPECT_NE(asked.find("Installing: nd-no-such-package"), std::string::npos) << asked;
    EXPECT_EQ(dir_.Read("log/sudo.log"), "-n true\n-v\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("build"))) << "--ask went on to build";

    // Away from the terminal: the install goes on without a question, and
    // without naming the packages a second time. (The build that follows
    // fails here, with no sources to configure.)
    const std::string installed =
        Run(false, "ND_SETUP_ASKED=1", "'" + dir_.Dir() + "build'", &code);
    EXPECT_EQ(installed.find("Installing:"), std::string::npos) << installed;
    EXPECT_EQ(dir_.Read("log/sudo.log"), "-n true\n-v\n-n true\napt-get update -qq\n"
                                         "apt-get install -y -qq nd-no-such-package\n");

    // Once the answer is no longer valid, the advice comes at once.
    std::filesystem::remove(dir_.Path("log/valid"));
    const std::string refused = Run(false, "ND_SETUP_ASKED=1", "'" + dir_.Dir() + "build'", &code);
    EXPECT_EQ(code, 1) << refused;
    EXPECT_NE(refused.find("Ask an administrator to run:"), std::string::npos) << refused;
    const std::string calls = dir_.Read("log/sudo.log");
    EXPECT_EQ(calls.substr(calls.rfind("-n true")), "-n true\n") << calls;
}

// The question ends with the script that asks it: killed outright (kill -9)
// while sudo waits for its answer at the terminal, the script has SIGTERM
// from the system (as scripts/test.sh and scripts/run.sh start it), and sudo
// ends with it, before the next line typed there reaches it. Until then sudo
// has the terminal's lines: a wrong answer, after which it asks again. The
// terminal's shell stays.
TEST_F(SetupScriptAsked, TheQuestionEndsWithTheScriptThatAsksIt) {
    if (::geteuid() == 0 && Shell("command -v setpriv | wc -l") != "1\n")
        GTEST_SKIP() << "needs setpriv to run the script as a plain user";
    dir_.Write("bin/sudo", "#!/bin/sh\nlog=\"$(dirname \"$0\")/../log\"\n"
                           "[ \"$1\" = -v ] || exit 1\n"
                           "echo $$ > \"$log/asking\"\n"
                           "while read answer < /dev/tty; do\n"
                           "    echo \"answered $answer\" >> \"$log/sudo.log\"\n"
                           "done\n");
    const std::string log = dir_.Dir() + "log/";
    const std::string driver = dir_.Write(
        "driver.sh",
        "bash -c 'echo $$ > \"$0/log/parent\"; setpriv --pdeathsig TERM env PATH=\"$0/bin:$PATH\" "
        "bash \"$0/scripts/setup.sh\" --ask <&0 & wait' '" +
            dir_.Dir() + "'\nuntil [ -e '" + log + "done' ]; do sleep 0.1; done\n: > '" + log +
            "ended'\n");
    std::string command = "script -qec \"bash '" + driver + "'\" /dev/null";
    if (::geteuid() == 0)
        command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    // What is typed at its terminal: a wrong answer once the test says so.
    // (Its input ends with the driver: script(1) would type the end of a
    // file on the terminal.)
    const std::string typing = "until [ -e '" + log +
                               "typed' ]; do sleep 0.1; done; echo wrong\n"
                               "until [ -e '" +
                               log + "ended' ]; do sleep 0.1; done";
    Shell("{ " + typing + "; } | timeout -k 5 120 " + command + " > '" + dir_.Dir() +
          "out.txt' 2>&1 &");
    ASSERT_TRUE(WaitFor(
        [&] { return !dir_.Read("log/asking").empty() && !dir_.Read("log/parent").empty(); }, 60s))
        << dir_.Read("out.txt");
    const int parent = std::atoi(dir_.Read("log/parent").c_str());
    const int sudo = std::atoi(dir_.Read("log/asking").c_str());
    ASSERT_GT(parent, 0);
    dir_.Write("log/typed", "");
    EXPECT_TRUE(WaitFor([&] { return dir_.Read("log/sudo.log") == "answered wrong\n"; }, 60s))
        << dir_.Read("log/sudo.log") << dir_.Read("out.txt");
    ASSERT_EQ(::kill(parent, SIGKILL), 0) << std::strerror(errno);
    EXPECT_TRUE(WaitFor([&] { return ::kill(sudo, 0) != 0; }, 30s)) << "sudo still asks";
    ::kill(sudo, SIGKILL);
    dir_.Write("log/done", "");
    // The terminal's shell was there all along.
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(log + "ended"); }, 60s));
}

} // namespace
