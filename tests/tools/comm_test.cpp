// "Communication" headless through the dialog seam: what it shows of the
// section "Communication", what OK stores, and that the link is opened
// again with it (serial on the emulator's pseudo-terminal, UDP on
// loopback only).
#include "core/services/ZTQMasterAWait.h"
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "platform/Profile.h"
#include "platform/ui/StdCtrls.h"
#include "tests/tools/SettingsFixture.h"
#include "tools/Register.h"
#include "tools/ZTQMasterCComm.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace settings_test;

namespace {

// The section of the main settings file that the window shows and that OK writes.
constexpr const char* kComm = "Communication";

using Keys = std::vector<std::pair<const char*, const char*>>;

// Declared ahead because the callbacks in CommCase take a CommTest.
class CommTest;

// One row of the parameterised test; a list index of -1 means the window selects nothing in that
// list, and a null change or check skips that step.
struct CommCase {
    const char* name;
    bool noSection;                                 // the section is removed first
    Keys keys;                                      // then these keys are written
    int mea, bau, grp;                              // what the window shows: list indexes
    const char* por;                                // and the port text
    std::function<void(CommTest&, TCComm&)> change; // before OK
    std::vector<Box> boxes;                         // shown by OK
    bool closes;                                    // the window closes
    Keys stored;                                    // the keys after OK
    std::function<void(CommTest&)> check;
};

// Its members are public so that the cases' callbacks, which are free functions, can reach other_
// and the helpers.
class CommTest : public SettingsTest, public ::testing::WithParamInterface<CommCase> {
public:
    void TearDown() override {
        // Frees the transfer window that OkDuringATransferWarnsAndWritesNothing opens.
        if (AWait)
            AWait->Free();
        // The cases map ports 1 and 3 to the pseudo-terminal or to a missing path; clearing the
        // mappings keeps them out of later tests.
        for (int port : {1, 3})
            Linkwire::SetSerialDevice(port, "");
        SettingsTest::TearDown();
        other_.Stop();
    }

    std::string Settings() const { return TDBase::MainSettingsFile(); }
    std::string Key(const char* key) const {
        // "(none)" marks an absent key, so a case can tell a missing key from an empty one.
        return GetPrivateProfileString(kComm, key, "(none)", Settings());
    }
    // A read of spindle 1's version word over the current link; the
    // emulator runs on a thread a loaded machine may hold back, so a
    // failed read is tried again until the deadline.
    static bool ReadsSpindle1() {
        // The read is tried again with no pause until it succeeds or 20 s have passed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            short word = 0;
            if (WinComms->ReadWords(1, 1, &word, "R000010", 1))
                return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // Frames received by the controller the link reached at the start.
    size_t OldFrames() { return emulator_.LogSize(); }
    int LinkPort() const { return folder_.Port(); }
    std::string MissingPath() const { return (folder_.Dir() / "no-such-port").string(); }

    emu::Emulator other_; // the controller at the new place

protected:
    // Does the same as Expect, but takes a vector, which is the form a case stores its boxes in.
    void ExpectBoxes(const std::vector<Box>& boxes, const std::function<void()>& act) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        act();
        EXPECT_TRUE(seam.Done());
    }
    std::string SettingsText() const {
        // The whole file as text, compared before and after to show that nothing was written.
        return ReadText(std::filesystem::path(Settings()).filename().string());
    }
};

// A serial link answered on the emulator's pseudo-terminal as COM1.
void SerialOnPty(CommTest& t, TCComm&) {
    // An ASSERT here returns only from this function; the test stops on it through
    // HasFatalFailure.
    ASSERT_TRUE(t.other_.ListenSerial()) << t.other_.SerialError();
    Linkwire::SetSerialDevice(1, t.other_.SerialPath());
}

// The first case shows baud index 2 and stores 38400, and the port case picks index 0 and stores
// 9600; a value missing from a list (baud 4800, address 127.0.10.*) leaves that list at -1 and is
// stored unchanged.
const CommCase kCases[] = {
    {"NoSectionIsSerialAndOkReopensThePort",
     true,
     {},
     0,
     2,
     0,
     "1",
     SerialOnPty,
     {},
     true,
     {{"Mode", "0"},
      {"PortNumber", "1"},
      {"Baudrate", "38400"},
      {"ByteSize", "8"},
      {"Parity", "0"},
      {"StopBits", "0"},
      {"ReadTimeout", "50"},
      {"LAN_IPAddress", "192.168.15.*"}},
     [](CommTest& t) {
         EXPECT_EQ(WinComms->GetMode(), 0);
         const size_t udp = t.OldFrames();
         EXPECT_TRUE(CommTest::ReadsSpindle1());
         EXPECT_GT(t.other_.LogSize(), 0u);
         // The read went to other_ over the pseudo-terminal, and the UDP emulator's log did not
         // grow.
         EXPECT_EQ(t.OldFrames(), udp); // nothing over UDP
     }},
    {"GroupSixMovesToGroupTwo",
     false,
     {{"LAN_IPAddress", "127.0.20.2"}},
     1,
     2,
     5,
     "1",
     [](CommTest& t, TCComm& w) {
         ASSERT_TRUE(t.other_.ListenUdp(t.LinkPort(), "127.0.16.2"));
         w.Grp->SetItemIndex(1);
     },
     {},
     true,
     {{"Mode", "1"}, {"LAN_IPAddress", "127.0.16.2"}},
     [](CommTest& t) {
         EXPECT_TRUE(CommTest::ReadsSpindle1());
         EXPECT_GT(t.other_.LogSize(), 0u);
     }},
    {"AnAddressOutsideTheGroupsKeepsItsPart",
     false,
     {{"LAN_IPAddress", "127.0.10.*"}},
     1,
     2,
     -1,
     "1",
     nullptr,
     {},
     true,
     {{"LAN_IPAddress", "127.0.10.*"}},
     nullptr},
    {"AnUnknownBaudRateIsKept",
     false,
     {{"Baudrate", "4800"}},
     1,
     -1,
     -1,
     "1",
     nullptr,
     {},
     true,
     {{"Baudrate", "4800"}, {"LAN_IPAddress", ndtest::kEmulatorAddress}},
     nullptr},
    {"APortThatWillNotOpenKeepsTheWindowAndTheKeys",
     false,
     {},
     1,
     2,
     -1,
     "1",
     [](CommTest& t, TCComm& w) {
         // Port 3 leads to a path that does not exist, so reopening fails; the window stays open,
         // yet the new keys are stored all the same.
         Linkwire::SetSerialDevice(3, t.MissingPath());
         w.Mea->SetItemIndex(0);
         w.Por->SetText("3");
         w.Bau->SetItemIndex(0);
     },
     {{IDOK, "could not be opened"}},
     false,
     {{"Mode", "0"}, {"PortNumber", "3"}, {"Baudrate", "9600"}},
     nullptr},
};

TEST_P(CommTest, ShowsTheSectionAndOkStoresItAndReopensTheLink) {
    const CommCase& c = GetParam();
    // With the whole section removed, the window shows its defaults, and OK writes every key of
    // the first case.
    if (c.noSection)
        DeletePrivateProfileSection(kComm, Settings());
    for (const auto& [k, v] : c.keys)
        WritePrivateProfileString(kComm, k, v, Settings());

    TCComm* w = Open(CComm);
    EXPECT_EQ(w->Mea->ItemIndex(), c.mea);
    EXPECT_EQ(w->Por->Text(), c.por);
    EXPECT_EQ(w->Bau->ItemIndex(), c.bau);
    EXPECT_EQ(w->Grp->ItemIndex(), c.grp);

    if (c.change)
        c.change(*this, *w);
    // A failed ASSERT in the change callback returns only from the callback, so the test is
    // stopped here, before OK.
    ASSERT_FALSE(HasFatalFailure());
    // Marking spindle 1 lets the loop below show that OK clears every entry.
    WinComms->LinkCheck[0] = 1;
    ExpectBoxes(c.boxes, [&] { w->BitBtn3->Click(); });
    // Closing frees the window through the message queue, so CComm is read only after messages
    // have run.
    Application->ProcessMessages();
    EXPECT_EQ(CComm.get() == nullptr, c.closes);
    for (const auto& [k, v] : c.stored)
        EXPECT_EQ(Key(k), v) << k;
    // Every spindle is checked again before its next write.
    for (int entry : WinComms->LinkCheck)
        EXPECT_EQ(entry, 0);
    if (c.check)
        c.check(*this);
}

// A failing case names itself.
void PrintTo(const CommCase& c, std::ostream* os) {
    *os << c.name;
}

// Each instance takes its case's name.
INSTANTIATE_TEST_SUITE_P(Cases, CommTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// OK and Cancel that leave the file and the link as they were.
class CommUnchanged : public CommTest {};

// CommUnchanged is a plain fixture built on CommTest, and its tests never call GetParam.
TEST_F(CommUnchanged, OkDuringATransferWarnsAndWritesNothing) {
    TCComm* w = Open(CComm);
    w->Mea->SetItemIndex(0);
    w->Grp->SetItemIndex(3);
    const std::string before = SettingsText();
    // While a transfer window is open, OK only warns.
    ASSERT_NE(TAWait::Create(nullptr, 0x0B), nullptr);
    Expect({{IDOK, "transfer is running"}}, [&] { w->BitBtn3->Click(); });
    EXPECT_EQ(SettingsText(), before);
    EXPECT_NE(CComm.get(), nullptr);
    const size_t frames = OldFrames();
    EXPECT_TRUE(ReadsSpindle1());
    // Reads still reach emulator_, so the link was not reopened.
    EXPECT_GT(OldFrames(), frames);
}

TEST_F(CommUnchanged, CancelLeavesTheFileAndTheLink) {
    TCComm* w = Open(CComm);
    w->Mea->SetItemIndex(0);
    w->Bau->SetItemIndex(0);
    w->Grp->SetItemIndex(3);
    const std::string before = SettingsText();
    WinComms->LinkCheck[0] = 1;
    Expect({}, [&] { w->BitBtn4->Click(); });
    Application->ProcessMessages();
    EXPECT_EQ(CComm.get(), nullptr);
    EXPECT_EQ(SettingsText(), before);
    // Unlike OK, Cancel leaves the link check entry as it was.
    EXPECT_EQ(WinComms->LinkCheck[0], 1);
    const size_t frames = OldFrames();
    EXPECT_TRUE(ReadsSpindle1());
    EXPECT_GT(OldFrames(), frames);
}

TEST_F(CommUnchanged, TheMenuCommandOpensOneTranslatedWindowThatKeepsItsPlace) {
    MainDispatcher().Clear();
    RegisterToolsWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::CollectCommunication, context, [](int) {}),
              DispatchOutcome::Created);
    TCComm* w = CComm;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Communication");
    EXPECT_EQ(w->GroupBox2->Caption(), "Serial setting");
    EXPECT_EQ(w->Mea->Items()->Strings(1), "LAN");
    EXPECT_EQ(w->Grp->DropDownCount(), 16);
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::CollectCommunication, context, [](int) {}),
              DispatchOutcome::BroughtToFront);
    // Left 40 and top 30; closing writes them to the Forms file under CComm.
    w->SetBounds(40, 30, w->Width(), w->Height());
    w->Close();
    Application->ProcessMessages();
    EXPECT_EQ(CComm.get(), nullptr);
    EXPECT_EQ(GetPrivateProfileInt("CComm", "FormTop", -1, FormsFile()), 30);
    EXPECT_EQ(GetPrivateProfileInt("CComm", "FormLeft", -1, FormsFile()), 40);
    // Cleared again so that this test's registrations do not outlive it.
    MainDispatcher().Clear();
}

} // namespace
