// "Operation authority" headless through the dialog seam: switching the
// user level with the password, registering a password (kept only as a
// salted hash in "Forms.gin"), the start level, and the Transmit buttons
// that follow the level.
#include "platform/PasswordHash.h"
#include "platform/Profile.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/ZTQMasterCDFmt.h"
#include "tools/ZTQMasterCPass.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace settings_test;

namespace {

// Texts the scripted seam expects in the message boxes.
constexpr const char* kWrong = "password is incorrect";
constexpr const char* kLevelStored = "setting has been completed";

// Declared early because PassCase scripts take the fixture by reference.
class UserLevelTest;

// One parameterised case. Its name names the test, and its script runs with the window already
// open.
struct PassCase {
    const char* name;
    const char* stored; // Level2Password in "Forms.gin"; null: no key
    std::function<void(UserLevelTest&, TCPass&)> script;
};

class UserLevelTest : public SettingsTest, public ::testing::WithParamInterface<PassCase> {
public:
    void SetUp() override {
        SettingsTest::SetUp();
        // DBase is shared across tests, so each case starts at level 0 (monitor only) whatever ran
        // before.
        DBase->UserLevel = 0;
        DBase->StartLevel = 0;
    }

    TCPass* OpenWindow() { return Open(CPass); }
    void CloseWindow() {
        CPass->Close();
        Application->ProcessMessages();
        // The window must be gone once messages are processed, so that OpenWindow builds a fresh
        // one.
        ASSERT_EQ(CPass.get(), nullptr);
    }
    // OK on "User" with `level` chosen and `password` typed, answering the
    // boxes; true when the level is then `level`.
    bool Enter(TCPass& w, int level, const char* password, std::vector<Box> boxes = {}) {
        w.Usr->SetItemIndex(level);
        w.Pas->SetText(password);
        // Every scripted box must appear during the click. Because the result only compares
        // levels, an Enter to the level already held also returns true.
        Boxes(boxes, [&] { w.BitBtn1->Click(); });
        return DBase->UserLevel == level;
    }
    // `password` typed into Pas2 as a user does, then the tab's OK.
    void Register(TCPass& w, const std::string& password) {
        // Typing "x" first makes the following SetText a real change even when the password equals
        // the field's current text, such as "".
        w.Pas2->SetText("x");
        w.Pas2->SetText(password);
        Boxes({{IDOK, kLevelStored}}, [&] { w.BitBtn2->Click(); });
    }
    std::string Stored() const {
        // "(none)" separates a missing key from a stored empty value.
        return GetPrivateProfileString("CPass", "Level2Password", "(none)", FormsFile());
    }
    std::string FormsText() const { return ReadText("Forms.gin"); }
    static bool Tabs(TCPass& w, bool password, bool starting) {
        // TabSheet1 must always be visible; the password and start-level tabs must match the
        // flags.
        return w.TabSheet1->TabVisible() && w.TabSheet2->TabVisible() == password &&
               w.TabSheet3->TabVisible() == starting;
    }
    static std::vector<std::string> StartItems(TCPass& w) {
        std::vector<std::string> out;
        for (int i = 0; i < w.Sta->Items()->Count(); ++i)
            out.push_back(w.Sta->Items()->Strings(i));
        return out;
    }
    void Boxes(const std::vector<Box>& boxes, const std::function<void()>& act) {
        // The seam is scoped to one action, and Done fails the test if a scripted box was never
        // shown.
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        act();
        EXPECT_TRUE(seam.Done());
    }
};

const std::vector<std::string> kBothLevels = {"Monitor only", "All operations"};

const PassCase kPassCases[] = {
    {"WithoutAKeyTheDefaultPasswordAdmits", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         // At level 0 only the first tab shows and no password field is offered.
         EXPECT_TRUE(UserLevelTest::Tabs(w, false, false));
         EXPECT_FALSE(w.Pas->Visible());
         EXPECT_TRUE(t.Enter(w, 1, TCPass::kDefaultPassword));
         EXPECT_TRUE(UserLevelTest::Tabs(w, true, true));
         EXPECT_TRUE(w.Pas2->Visible());
         EXPECT_EQ(w.Pas2->Text(), "");
         // Level 1 offers both start levels, with the first one selected.
         EXPECT_EQ(UserLevelTest::StartItems(w), kBothLevels);
         EXPECT_EQ(w.Sta->ItemIndex(), 0);
         t.CloseWindow();
         // Logging in and closing without an edit writes no key.
         EXPECT_EQ(t.Stored(), "(none)");
     }},
    {"AWrongPasswordWarnsAndARetryMayFollowAtOnce", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         EXPECT_FALSE(t.Enter(w, 1, "wrong", {{IDOK, kWrong}}));
         // The rejected attempt leaves the level at 0, and a retry with "1" works at once.
         EXPECT_EQ(DBase->UserLevel, 0);
         EXPECT_TRUE(UserLevelTest::Tabs(w, false, false));
         EXPECT_TRUE(t.Enter(w, 1, "1"));
     }},
    {"ARegisteredPasswordIsStoredOnlyAsAHash", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         ASSERT_TRUE(t.Enter(w, 1, "1"));
         t.Register(w, "secret");
         EXPECT_TRUE(IsPasswordHash(t.Stored()));
         // The hash starts with "$y$", and the clear text appears nowhere in the file.
         EXPECT_EQ(t.Stored().rfind("$y$", 0), 0u);
         EXPECT_EQ(t.FormsText().find("secret"), std::string::npos);
         // Dropping to level 0 needs no password, so the stored hash can then be tested.
         EXPECT_TRUE(t.Enter(w, 0, ""));
         EXPECT_FALSE(t.Enter(w, 1, "1", {{IDOK, kWrong}}));
         EXPECT_TRUE(t.Enter(w, 1, "secret"));
         // Kept for the next show too.
         t.CloseWindow();
         // The level is reset by hand, because reopening the window does not reset it.
         DBase->UserLevel = 0;
         TCPass* again = t.OpenWindow();
         EXPECT_FALSE(t.Enter(*again, 1, "1", {{IDOK, kWrong}}));
         EXPECT_TRUE(t.Enter(*again, 1, "secret"));
     }},
    {"ClosingWritesANewHashOnlyAfterAnEdit", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         ASSERT_TRUE(t.Enter(w, 1, "1"));
         t.Register(w, "abc");
         const std::string hash = t.Stored();
         // With nothing typed since the registration, closing keeps the same hash.
         t.CloseWindow(); // nothing typed since the registration
         EXPECT_EQ(t.Stored(), hash);
         t.OpenWindow();
         t.CloseWindow();
         EXPECT_EQ(t.Stored(), hash);
         // Typing alone, without pressing OK, makes the close store a hash of the typed text.
         t.OpenWindow()->Pas2->SetText("typed");
         t.CloseWindow();
         EXPECT_NE(t.Stored(), hash);
         EXPECT_TRUE(VerifyPassword("typed", t.Stored()));
     }},
    {"AnEditedEmptyFieldRegistersTheEmptyPassword", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         ASSERT_TRUE(t.Enter(w, 1, "1"));
         // Register's "x" step makes the empty field count as an edit, so "" is stored as a real
         // password.
         t.Register(w, "");
         EXPECT_TRUE(VerifyPassword("", t.Stored()));
         EXPECT_TRUE(t.Enter(w, 0, ""));
         EXPECT_TRUE(t.Enter(w, 1, ""));
     }},
    {"AnOlderClearTextBecomesAHashWhenShown", "1234",
     [](UserLevelTest& t, TCPass& w) {
         // The clear "1234" written before opening is already replaced by a hash when the window
         // is shown.
         EXPECT_TRUE(IsPasswordHash(t.Stored()));
         EXPECT_EQ(t.FormsText().find("1234"), std::string::npos);
         EXPECT_FALSE(t.Enter(w, 1, "1", {{IDOK, kWrong}}));
         EXPECT_TRUE(t.Enter(w, 1, "1234"));
     }},
    {"MonitorOnlyNeedsNoPasswordAndOffersOneStartLevel", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         ASSERT_TRUE(t.Enter(w, 1, "1"));
         // Level 0 is accepted with any text, and no box appears.
         EXPECT_TRUE(t.Enter(w, 0, "wrong"));
         EXPECT_FALSE(w.Pas->Visible());
         EXPECT_TRUE(UserLevelTest::Tabs(w, false, true));
         // At level 0 only one start level is offered.
         EXPECT_EQ(UserLevelTest::StartItems(w), std::vector<std::string>{"Monitor only"});
         EXPECT_EQ(w.Sta->ItemIndex(), 0);
     }},
    {"TheStartLevelIsWrittenAtOnceAndANewStoreStartsWithIt", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         ASSERT_TRUE(t.Enter(w, 1, "1"));
         w.Sta->SetItemIndex(1);
         t.Boxes({{IDOK, kLevelStored}}, [&] { w.BitBtn3->Click(); });
         EXPECT_EQ(DBase->StartLevel, 1);
         // The start level is written to the main settings file at once, not when the window
         // closes.
         EXPECT_EQ(GetPrivateProfileString("System", "UserLevel", "", TDBase::MainSettingsFile()),
                   "1");
         // A new TDBase reads that file, so the next start begins at level 1.
         auto fresh = std::make_unique<TDBase>();
         EXPECT_EQ(fresh->StartLevel, 1);
         EXPECT_TRUE(fresh->IsUserLevel1());
     }},
    {"TheDateFormatWindowShownNextHasItsTransmit", nullptr,
     [](UserLevelTest& t, TCPass& w) {
         // The window reads the level when it is built: before the login its Transmit button is
         // hidden, and afterwards it is shown.
         auto* before = new TCDFmt(nullptr);
         EXPECT_FALSE(before->BitBtn1->Visible());
         before->Free();
         ASSERT_TRUE(t.Enter(w, 1, "1"));
         auto* after = new TCDFmt(nullptr);
         EXPECT_TRUE(after->BitBtn1->Visible());
         after->Free();
     }},
};

TEST_P(UserLevelTest, Script) {
    const PassCase& c = GetParam();
    // Written before the window opens, so the window sees the key when it is shown.
    if (c.stored)
        WritePrivateProfileString("CPass", "Level2Password", c.stored, FormsFile());
    TCPass* w = OpenWindow();
    c.script(*this, *w);
}

// A failing case names itself.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

// The case names become test names, so each must stay a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(Cases, UserLevelTest, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
