// The maintenance monitors on a real display (Xvfb), filled from the
// emulator: each is kept as a picture in build/artifacts/ for a person to
// look at, and none cuts off a control.
#include "maintenance/ZTQMasterCAlar.h"
#include "maintenance/ZTQMasterCAnybusMoni.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "maintenance/ZTQMasterCInde.h"
#include "maintenance/ZTQMasterCSemo.h"
#include "maintenance/ZTQMasterCSemoS.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/MonitorsFixture.h"
#include "tests/support/BuildPaths.h"

using namespace monitors_test;

namespace {

// The monitors open as children of a plain MDI form sized 1000 by 760, so each screenshot shows
// them inside a frame.
class MonitorScreens : public MonitorsTest {
protected:
    void SetUp() override {
        // The base SetUp runs first; TearDown frees main_ before the base TearDown runs.
        MonitorsTest::SetUp();
        main_ = new TForm(nullptr);
        main_->SetFormStyle(fsMDIForm);
        main_->SetCaption("Maintenance");
        main_->SetBounds(0, 0, 1000, 760);
        main_->Show();
    }
    void TearDown() override {
        // Apart from the code dialog, each monitor here is created with main_ as owner and is not
        // freed by its test.
        main_->Free();
        Application->ProcessMessages();
        MonitorsTest::TearDown();
    }
    void Keep(TForm& f, const char* name) {
        // The picture goes to the artifact folder, and the window may not clip any of its
        // controls.
        EXPECT_TRUE(KeepScreenshot(f, name, ND_ARTIFACT_DIR));
        EXPECT_EQ(ClippedControls(f), std::vector<std::string>{});
    }
    TForm* main_ = nullptr;
};

TEST_F(MonitorScreens, AlarmHistoryWithEveryKindOfDetail) {
    // code, detail, hour byte: the newest last.
    const int alarms[][3] = {{1, 0, 0x08},     {26, 7, 0x09},    {6, 12, 0x10}, {14, 3, 0x11},
                             {38, 0x8E, 0x21}, {38, 0x1A, 0x22}, {3, 0, 0x23}};
    int slot = 0;
    for (const auto& a : alarms) {
        const auto d = static_cast<uint32_t>(a[1]);
        // Record n starts at R500000 + 6n. Its words are the code, 0x2407, 0x1500 ORed with the
        // hour byte, 0x3000 + n, and the detail's high and low words; for example, slot 2 at
        // R500012 holds detail 12 as 0 and 12.
        emulator_.SetWords(1, 'R', 500000 + 6 * static_cast<uint32_t>(slot),
                           {W(a[0]), W(0x2407), W(0x1500 | a[2]), W(0x3000 + slot),
                            W(static_cast<int>(d >> 16)), W(static_cast<int>(d))});
        ++slot;
    }
    // R47233 holds the number of records written, which is 7 here.
    emulator_.Set(1, 'R', 47233, W(slot));
    auto* w = new TCAlar(main_);
    GTestSeam seam;
    // The read started by BitBtn2 ends with an OK box whose text contains "completed".
    seam.Box(IDOK, "completed");
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    ASSERT_EQ(w->ListView->Items()->Count(), slot);
    Keep(*w, "maintenance_alarm_history");
}

TEST_F(MonitorScreens, IndexOfChosenSpindles) {
    const int chosen[] = {1, 2, 5, 16, 17, 20, 32};
    auto* w = new TCInde(main_);
    // With its timer stopped, the window shows only what the explicit ReadIndexes call reads.
    w->Timer->SetEnabled(false);
    for (int s : chosen) {
        // SelectFlags is zero-based, so spindle 16 is flag 15. D220 of each chosen spindle holds s
        // * 1000 + 7, for example 16007.
        w->SelectFlags[s - 1] = 1;
        emulator_.Set(s, 'D', 220, W(s * 1000 + 7));
    }
    // Spindle 5 is chosen but silenced, so the picture includes a spindle that does not answer.
    emulator_.SilenceSpindle(5);
    w->ReadIndexes();
    Keep(*w, "maintenance_index");
}

TEST_F(MonitorScreens, ConnectedSpindlesWithARedRowAndOneThatDoesNotAnswer) {
    // Each word packs two characters with the first in the high byte; zero words end the text.
    emulator_.SetWords(1, 'R', 218,
                       {('S' << 8) | 'P', ('-' << 8) | '5', ('0' << 8) | 'K', ('N' << 8) | '-',
                        ('A' << 8), 0, 0, 0});
    emulator_.SetVersion(2, 10245);
    // Spindle 4 gives no answer, so column 3 of its row reads ERROR.
    emulator_.SilenceSpindle(4);
    auto* w = new TCCSmo(main_);
    ClickAsUser(w->SpeedButton1);
    ASSERT_EQ(w->StringGrid->Cells(3, 4), "ERROR");
    Keep(*w, "maintenance_connected_spindles");
}

TEST_F(MonitorScreens, FieldbusMonitorExtendedWithALoggedPage) {
    emulator_.Set(1, 'R', 22, 1);
    auto* w = new TCAnybusMoni(main_);
    ClickAsUser(w->SpeedButton1);
    // An interval of one hour keeps the timer from firing during the test; each change comes only
    // from the explicit Timer1Timer calls below.
    w->Timer1->SetInterval(3600 * 1000);
    for (int change = 1; change <= 3; ++change) {
        Words words(20, 0);
        for (int i = 0; i < 20; ++i)
            words[static_cast<size_t>(i)] = W(0x4100 + 0x10 * change + i);
        emulator_.SetWords(1, 'C', 26, words);
        emulator_.SetWords(1, 'C', 70, Words(20, W(0x0200 * change)));
        w->Timer1Timer(w->Timer1);
    }
    w->RadioGroup1_ValueType->SetItemIndex(TCAnybusMoni::vtAscii);
    // After switching to ASCII, SpeedButton3 shows the logged page, and the panel counts one page.
    ClickAsUser(w->SpeedButton3);
    ASSERT_EQ(w->Panel_Logging->Caption(), "1 Page");
    Keep(*w, "maintenance_fieldbus_monitor");
}

TEST_F(MonitorScreens, SerialMonitorWithInAndOutLines) {
    auto* w = new TCSemo(main_);
    // Both directions are checked, so in and out records both appear in the list.
    w->RbI->SetChecked(true);
    w->RbO->SetChecked(true);
    // Each literal is split after its hex escape; otherwise "\x02ABC123" would read the following
    // hex digits into the escape.
    const std::string frames[] = {"\x02"
                                  "ABC123\x0A",
                                  "\x06"
                                  "OK\x0A",
                                  "\x02"
                                  "READ 0001\x0A",
                                  "\x06"
                                  "0001=4711\x0A"};
    int direction = 0;
    for (const std::string& f : frames) {
        w->AddRecord(reinterpret_cast<const uint8_t*>(f.data()), static_cast<int>(f.size()),
                     direction);
        // The direction alternates 0, 1, 0, 1, so the records interleave in and out.
        direction = 1 - direction;
    }
    Keep(*w, "maintenance_serial_monitor");
}

TEST_F(MonitorScreens, SerialMonitorCodeSetting) {
    FrameCodes codes{{0x02, 0x06, 0x15}, 3, {0x0A}, 1};
    TCSemoS* d = TCSemoS::CreateForCodes(main_, &codes);
    d->Show();
    // The first list of codes shows as comma-separated two-digit hex.
    EXPECT_EQ(d->Hed->Text(), "02,06,15");
    Keep(*d, "maintenance_serial_setting");
    d->Free();
}

} // namespace
