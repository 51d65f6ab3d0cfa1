// The window kit's readers of "Forms.gin" (a list index bounded to its list
// and a timer interval that never polls faster than 50 ms) and its transfer
// to chosen spindles while another transfer runs, and its file warning.
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterAWait.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/FormKit.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class WindowKitForms : public ::testing::Test {
protected:
    void SetUp() override { SetExeDirOverride(dir_.Dir()); }
    void TearDown() override { SetExeDirOverride(""); }
    void Keep(const char* key, const char* value) {
        WritePrivateProfileString("CTest", key, value, FormsFile());
    }
    TempDir dir_;
};

TEST_F(WindowKitForms, AListIndexOutsideItsListFallsBack) {
    struct Case {
        const char* value; // nullptr: the key is missing
        int expected;
    };
    const Case cases[] = {{nullptr, 3}, {"0", 0}, {"31", 31}, {"32", 3}, {"-1", 3}, {"x", 3}};
    for (const Case& c : cases) {
        WritePrivateProfileString("CTest", "SpindleIndex", c.value ? c.value : "", FormsFile());
        if (!c.value)
            DeletePrivateProfileKey("CTest", "SpindleIndex", FormsFile());
        EXPECT_EQ(kit::ReadListIndex("CTest", "SpindleIndex", 32, 3), c.expected)
            << (c.value ? c.value : "(missing)");
    }
}

TEST_F(WindowKitForms, ATimerIntervalBelowFiftyMillisecondsTakesTheDefault) {
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 300);
    Keep("Interval", "50");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 50);
    Keep("Interval", "49");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 300);
    Keep("Interval", "0");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 300);
    Keep("Interval", "1000");
    EXPECT_EQ(kit::ReadTimerInterval("CTest", "Interval", 300), 1000);
}

// While another window's transfer holds the wait dialog (a backup), a
// transfer to chosen spindles sends nothing and says so with warning 125,
// and so does the check a window makes before its question. Once it has
// finished, the transfer runs.
TEST(WindowKitTransfer, AnotherTransferInTheWaitDialogIsSaidAndNothingIsSent) {
    TMsge msge(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
    Msge = &msge;
    TForm window(nullptr);
    std::uint32_t flags[32] = {};
    flags[2] = flags[6] = 1;
    std::vector<int> sent;
    const auto send = [&](int spindle) {
        sent.push_back(spindle);
        return true;
    };
    TAWait* other = TAWait::Create(nullptr, 0x0B);
    ASSERT_NE(other, nullptr);
    {
        GTestSeam seam;
        seam.Box(IDOK, "A transfer is running.").Box(IDOK, "A transfer is running.");
        EXPECT_TRUE(kit::WarnIfTransferRunning());
        kit::SendToChosenSpindles(&window, flags, send);
        EXPECT_TRUE(seam.Done());
        for (const auto& shown : seam.Log)
            EXPECT_EQ(shown.flags & MB_ICONWARNING, MB_ICONWARNING);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(AWait, other);
    other->Close();
    Application->ProcessMessages();
    ASSERT_EQ(AWait, nullptr);
    {
        const GTestSeam seam; // no box
        EXPECT_FALSE(kit::WarnIfTransferRunning());
        kit::SendToChosenSpindles(&window, flags, send);
    }
    EXPECT_EQ(sent, (std::vector<int>{3, 7}));
    Application->ProcessMessages();
    Msge = nullptr;
}

// A transfer to chosen spindles is under way while the spindles are sent
// to, not while the box that sums it up is up: the system's end at that box
// stops no transfer.
TEST(WindowKitTransfer, IsUnderWayWhileItSendsNotWhileItsBoxIsUp) {
    TMsge msge(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
    Msge = &msge;
    TForm window(nullptr);
    std::uint32_t flags[32] = {};
    flags[2] = flags[6] = 1;
    std::vector<bool> underWayWhileSending;
    const auto send = [&](int) {
        underWayWhileSending.push_back(TransferUnderWay::Any());
        return false;
    };
    struct Seam : GTestSeam {
        int MessageBox(const std::string& text, const std::string& caption,
                       unsigned flags) override {
            underWayAtTheBox = TransferUnderWay::Any();
            return GTestSeam::MessageBox(text, caption, flags);
        }
        bool underWayAtTheBox = true;
    } seam;
    seam.Box(IDOK, "failed on one or more");
    kit::SendToChosenSpindles(&window, flags, send);
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(underWayWhileSending, (std::vector<bool>{true, true}));
    EXPECT_FALSE(seam.underWayAtTheBox);
    Application->ProcessMessages();
    Msge = nullptr;
}

// Plays a file system without hard links on which nothing can be moved to
// one file and no old file kept aside (".old") can be moved back.
namespace window_kit_saves {

std::string stuck;

int RefuseLink(const char*, const char*) {
    errno = EPERM;
    return -1;
}

int RenameExceptToStuck(const char* from, const char* to) {
    const std::string kept(from);
    if (stuck == to || (kept.size() > 4 && kept.compare(kept.size() - 4, 4, ".old") == 0)) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}

} // namespace window_kit_saves

// A pair save whose second file cannot go in and whose first old file cannot
// go back leaves that old file under a second name; warning 9 for the pair
// names that file below the one the caller names.
TEST(WindowKitFiles, AFileWarningNamesTheOldFileASaveLeftAside) {
    TMsge msge(std::string(ND_SOURCE_DIR) + "/data/Message.gls");
    Msge = &msge;
    TempDir dir;
    const std::string program = dir / "p.gpg", comments = dir / "p.gpc";
    ASSERT_TRUE(WriteFileBytes(program, "old program"));
    ASSERT_TRUE(WriteFileBytes(comments, "old comments"));
    window_kit_saves::stuck = comments;
    SetSaveFileCalls(window_kit_saves::RefuseLink, window_kit_saves::RenameExceptToStuck);
    const bool saved = WriteFilesAtomic({{program, "new program"}, {comments, "new comments"}});
    SetSaveFileCalls(nullptr, nullptr);
    EXPECT_FALSE(saved);
    const std::vector<std::string> aside = FilesLeftAside(program);
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    EXPECT_TRUE(ReadFileText(aside[0], kept));
    EXPECT_EQ(kept, "old program");
    {
        GTestSeam seam;
        seam.Box(IDOK, "could not be read or written.\n" + program + "\n" + aside[0]);
        kit::ShowFileWarning(program);
        EXPECT_TRUE(seam.Done());
    }
    {
        GTestSeam seam; // another file: only its own name
        seam.Box(IDOK, "could not be read or written.\n" + dir / "other.gpg");
        kit::ShowFileWarning(dir / "other.gpg");
        ASSERT_TRUE(seam.Done());
        EXPECT_EQ(seam.Log[0].text.find(aside[0]), std::string::npos);
    }
    Msge = nullptr;
}

} // namespace
