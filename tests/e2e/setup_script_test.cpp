// scripts/setup.sh run by a plain user at a terminal whose sudo will not
// install the missing packages: the script ends with the advice to ask an
// administrator, naming the packages, instead of sudo's last words. The
// user's sudo is a stand-in on PATH; the terminal comes from script(1).
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace {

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

} // namespace
