// "Preset" headless through the dialog seam against the emulator: the
// prepared values of "Forms.gin" stored for all four capacities, a failing
// capacity, refused fields, and the calibration dialog reloading after OK.
#include "core/access/WinComms.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "maintenance/ZTQMasterCMainC.h"
#include "maintenance/ZTQMasterCMainC2.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/CalibrationFixture.h"

using namespace calibration_test;

namespace {

// Profile section in FormsFile() that holds the preset's prepared fields under keys such as
// "Ran31". Set writes here, and the tests read it back to see what the dialog kept.
constexpr const char* kSection = "CMainC2";

// Adds helpers to the calibration fixture: a driver that runs the preset dialog headless, a writer
// for prepared fields, and a decoder for a channel stored in an emulator page.
class CalibrationPreset : public CalibrationTest {
protected:
    void TearDown() override {
        // Tests that create a calibration window leave it in CMainC. It is freed here before the
        // base teardown runs.
        if (CMainC)
            CMainC->Free();
        CalibrationTest::TearDown();
    }
    // Shows the preset dialog for spindle index `index`; `act` works in it
    // and ends it, answering `boxes` on the way.
    int Run(int index, const std::function<void(TCMainC2&)>& act,
            std::initializer_list<std::pair<int, const char*>> boxes = {}) {
        GTestSeam seam;
        // The modal callback runs in place of user input once ShowModal starts. Boxes are queued
        // in order and must be answered in that order.
        seam.Modal([&](TForm& f) { act(dynamic_cast<TCMainC2&>(f)); });
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        auto* d = new TCMainC2(index, nullptr);
        // The global is set before showing because the dialog clears it when it releases itself.
        // The null check after ProcessMessages depends on that.
        CMainC2 = d;
        const int result = d->ShowModal();
        Application->ProcessMessages(); // the dialog frees itself
        EXPECT_EQ(CMainC2, nullptr);
        // Done() checks that the modal callback and every queued box were used.
        EXPECT_TRUE(seam.Done());
        return result;
    }
    static void Set(const char* key, const char* value) {
        WritePrivateProfileString(kSection, key, value, FormsFile());
    }
    // Range, hard offset and gain of the channel at `at` of a page.
    static std::vector<double> ChannelAt(const emu::MaintenanceModel::Page& p, size_t at) {
        const auto high = static_cast<uint16_t>(p[at]), low = static_cast<uint16_t>(p[at + 1]);
        // Two words form a signed 16.16 fixed value. For example, high 0x000A and low 0x8000 give
        // 0xA8000, and 0xA8000 / 65536 = 10.5. The hard offset is the unsigned third word. The
        // gain is the high byte of the fourth word, so 0x1400 gives 20.
        const auto q = static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | low);
        return {q / 65536.0, static_cast<double>(static_cast<uint16_t>(p[at + 2])),
                static_cast<double>(static_cast<uint16_t>(p[at + 3]) >> 8)};
    }
    // BitBtn1 is the dialog's write button. Before anything is sent, it asks "Transmit", and it
    // reports the result in a box afterwards.
    static void ClickWrite(TCMainC2& d) { d.BitBtn1->Click(); }
    // The calibration's "Preset" opens the preset on `spindle`, whose Write
    // stores its values there and closes it.
    static void WriteFromPresetOpenedAt(TCMainC* w, const char* spindle) {
        GTestSeam seam;
        seam.Modal([spindle](TForm& f) {
                EXPECT_EQ(dynamic_cast<TCMainC2&>(f).Sp->Text(), spindle);
                ClickWrite(dynamic_cast<TCMainC2&>(f));
            })
            .Box(IDYES, "Transmit")
            .Box(IDOK, "completed");
        // BitBtn5 on the calibration window opens the preset dialog modally.
        w->BitBtn5->Click();
        EXPECT_TRUE(seam.Done());
    }
};

TEST_F(CalibrationPreset, TheDefaultsStoreZerosForEveryCapacity) {
    // Pages 4 to 12 are seeded with non-zero channels, so reading zeros afterwards proves that
    // every page was overwritten.
    for (int page = 4; page <= 12; ++page)
        maint_.SetPage(1, page, PageOf(Channel(7.0, 7, 7), Channel(7.0, 7, 7)));
    emulator_.ClearLog();
    EXPECT_EQ(Run(0, ClickWrite, {{IDYES, "Transmit"}, {IDOK, "completed"}}), mrOk);
    // There are four groups, one per capacity. Each group writes its own pair of pages and then
    // page 4 again, which holds the set-5 channel.
    EXPECT_EQ(Pages(2), std::vector<int>({5, 6, 4, 7, 8, 4, 9, 10, 4, 11, 12, 4}));
    for (int page = 4; page <= 12; ++page)
        EXPECT_EQ(maint_.GetPage(1, page), emu::MaintenanceModel::Page{}) << page;
    // The whole write is logged to the history once, not once per capacity.
    EXPECT_EQ(monitors_test::Occurrences(History(), "Preset"), 1);
}

// The field key digits map to the arrays shifted by one. "Ran31" is Ran[2][0] and "Ran22" is
// Ran[1][1]. Set 3 fills page 9, set 3's second fields fill page 10, and set 5 fills page 4.
TEST_F(CalibrationPreset, EachSetGoesToItsChannelsOnTheSpindleChosenInTheDialog) {
    Set("Ran31", "10.50");
    Set("Har31", "100");
    Set("Gai31", "20");
    Set("Ran32", "5.00");
    Set("Har32", "7");
    Set("Gai32", "3");
    Set("Ran51", "250.00");
    Set("Har51", "4000");
    Set("Gai51", "255");
    EXPECT_EQ(Run(6,
                  [](TCMainC2& d) {
                      // Index 6 shows as "07". Choosing item 2 then sends every write to spindle
                      // 3, not to the spindle the dialog opened on.
                      EXPECT_EQ(d.Sp->Text(), "07");
                      EXPECT_EQ(d.Ran[2][0]->Text(), "10.50");
                      d.Sp->SetItemIndex(2);
                      ClickWrite(d);
                  },
                  {{IDYES, "Transmit"}, {IDOK, "completed"}}),
              mrOk);
    const auto uw = maint_.GetPage(3, 9); // capacity 400W
    EXPECT_EQ(ChannelAt(uw, 0), std::vector<double>({10.5, 100, 20}));
    // Both channels of page 9, at words 0 and 4, receive the same set-3 first values.
    EXPECT_EQ(ChannelAt(uw, 4), std::vector<double>({10.5, 100, 20}));
    EXPECT_EQ(ChannelAt(maint_.GetPage(3, 10), 0), std::vector<double>({5, 7, 3}));
    const auto dc = maint_.GetPage(3, 4);
    EXPECT_EQ(ChannelAt(dc, 0), std::vector<double>({250, 4000, 255}));
    EXPECT_EQ(dc[4], 0); // no soft offset
    EXPECT_EQ(dc[5], 0);
    // Set 1 was never prepared, so page 5 gets the zero defaults.
    EXPECT_EQ(ChannelAt(maint_.GetPage(3, 5), 0), std::vector<double>({0, 0, 0}));
    EXPECT_TRUE(WritesTo('C', 214, 7).empty());
}

TEST_F(CalibrationPreset, AFailingCapacityWarnsAndTheOthersAreStillWritten) {
    maint_.SetPage(1, 8, PageOf(Channel(7.0, 7, 7)));
    // The mailbox reports page 7 as failed.
    const int hook = emulator_.OnWrite('C', 214, 214, [](emu::Memory& m, const emu::Access& a) {
        // The word after C214 carries the page number. When it is 7, a status of 1 is left at
        // C214, which the dialog reads as a failed page.
        if (m.Get(a.spindle, 'C', 214 + 1) == 7)
            m.Set(a.spindle, 'C', 214, 1);
    });
    emulator_.ClearLog();
    EXPECT_EQ(Run(0, ClickWrite, {{IDYES, "Transmit"}, {IDOK, "Writing to the controller failed"}}),
              mrOk);
    emulator_.Remove(hook);
    // Page 8 and that capacity's page 4 are skipped after page 7 fails. The next capacity is still
    // written in full.
    EXPECT_EQ(Pages(2), std::vector<int>({5, 6, 4, 7, 9, 10, 4, 11, 12, 4}));
    EXPECT_EQ(maint_.GetPage(1, 8), PageOf(Channel(7.0, 7, 7)));
    EXPECT_EQ(monitors_test::Occurrences(History(), "Preset"), 1);
}

TEST_F(CalibrationPreset, AFieldThatIsNoNumberOrOutOfRangeIsRefusedBeforeAnything) {
    // 300 for gain and 4096 for hard offset are refused, while 255 and 4000 are accepted earlier.
    // Negative, non-numeric and empty fields are refused as well.
    const std::pair<const char*, const char*> cases[] = {
        {"Ran11", "abc"}, {"Gai42", "300"}, {"Har51", "4096"}, {"Ran31", "-1"}, {"Gai21", ""},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        Set(key, value);
        EXPECT_EQ(Run(0,
                      [this](TCMainC2& d) {
                          emulator_.ClearLog();
                          ClickWrite(d);
                          // The dialog stays open with no result and has produced no emulator
                          // traffic. The check runs before anything is transmitted.
                          EXPECT_EQ(d.ModalResult(), mrNone);
                          EXPECT_EQ(emulator_.LogSize(), 0u);
                          d.BitBtn2->Click();
                      },
                      {{IDOK, "invalid"}}),
                  mrCancel);
        // The field is reset so that the next case fails only on its own bad value.
        Set(key, "0");
    }
}

TEST_F(CalibrationPreset, FieldsAreKeptOnEveryCloseAndTheKeypadEditsThem) {
    Set("Har31", "17");
    EXPECT_EQ(Run(40,
                  [](TCMainC2& d) {
                      // An index beyond the list falls back to the first spindle.
                      EXPECT_EQ(d.Sp->Text(), "01"); // an index outside the list
                      EXPECT_EQ(d.Har[2][0]->Text(), "17");
                      EXPECT_EQ(d.Ran[1][1]->Text(), "0.00");
                      EXPECT_EQ(d.Har[1][1]->Text(), "0");
                      EXPECT_EQ(d.Gai[4][0]->Text(), "0.00");
                      // Set 5 has no second channel, so its field array holds null there and no
                      // "Ran52" key is ever stored.
                      EXPECT_EQ(d.Ran[4][1], nullptr);
                      GTestSeam keypad;
                      keypad.Modal([](TForm& f) {
                          auto& k = dynamic_cast<TAKeyN&>(f);
                          EXPECT_EQ(k.Caption(), "Range");
                          for (char c : std::string("12.5\r"))
                              k.FormKeyPress(&k, c);
                      });
                      char enter = '\r';
                      // Enter in a field opens the keypad captioned with the field kind. Its typed
                      // text, ending in carriage return, replaces the field.
                      d.EditKeyPress(d.Ran[1][1], enter);
                      EXPECT_TRUE(keypad.Done());
                      // Closing with cancel still saves the fields to the profile, as the reads
                      // below show.
                      d.BitBtn2->Click();
                  }),
              mrCancel);
    const std::string kept = GetPrivateProfileString(kSection, "Ran22", "", FormsFile());
    // The value is compared as a number because the kept text's format is not fixed.
    EXPECT_EQ(StrToFloatDef(kept, 0), 12.5);
    EXPECT_EQ(GetPrivateProfileString(kSection, "Har31", "", FormsFile()), "17");
    EXPECT_EQ(GetPrivateProfileString(kSection, "Ran52", "none", FormsFile()), "none");
}

TEST_F(CalibrationPreset, OkMakesTheCalibrationReloadItsCapacity) {
    maint_.SetPage(1, 5, PageOf(Channel(12.5, 2048, 100)));
    auto* w = new TCMainC(nullptr);
    CMainC = w;
    w->FormShow(w);
    ASSERT_EQ(w->Ran[0]->Caption(), "12.50");
    // Capacity index 0 is the one whose pages 5, 6 and 4 the reload reads.
    w->Cur->SetItemIndex(0);

    // Cancel: nothing is read again.
    emulator_.ClearLog();
    {
        GTestSeam seam;
        // Closing the preset with cancel must not trigger a reload.
        seam.Modal(mrCancel);
        w->BitBtn5->Click();
        EXPECT_TRUE(seam.Done());
    }
    Application->ProcessMessages();
    EXPECT_TRUE(Pages(1).empty());

    emulator_.ClearLog();
    WriteFromPresetOpenedAt(w, "01");
    Application->ProcessMessages();
    EXPECT_EQ(Pages(1), std::vector<int>({5, 6, 4}));
    EXPECT_EQ(w->Ran[0]->Caption(), "0.00");
    // A single command 14 is sent to spindle 1 for the reload.
    EXPECT_EQ(tools_.Commands(1), std::vector<int>({14}));
    // No 'R' command to area 'R' is issued, so the reference is not read again.
    for (const auto& e : emulator_.Log())
        EXPECT_FALSE(e.valid && e.request.command == 'R' && e.request.area == 'R');
}

// The reload after OK checks channel 1 against the reference read from the
// spindle when the calibration opened, also when the load at the opening
// failed: the reference is not read again.
TEST_F(CalibrationPreset, TheReloadAfterAFailedOpenWarnsBelowTheReferenceReadThen) {
    // The reference at R24 is 100 in 16.16 form. The busy EEPROM makes the page load at opening
    // fail with a communication box.
    emulator_.SetWords(1, 'R', 24, Q16(100.0));
    Set("Ran11", "11.10");
    maint_.SetEepromBusy(true);
    auto* w = new TCMainC(nullptr);
    CMainC = w;
    {
        GTestSeam seam;
        seam.Box(IDOK, "Communication");
        w->FormShow(w);
        EXPECT_TRUE(seam.Done());
    }
    maint_.SetEepromBusy(false);
    emulator_.ClearLog();
    GTestSeam seam;
    seam.Modal([](TForm& f) { ClickWrite(dynamic_cast<TCMainC2&>(f)); })
        .Box(IDYES, "Transmit")
        .Box(IDOK, "completed")
        .Box(IDOK, "reference");
    w->BitBtn5->Click();
    EXPECT_TRUE(seam.Done());
    Application->ProcessMessages();
    EXPECT_EQ(w->Ran[0]->Caption(), "11.10");
    // The reference read when the load failed is still held and used.
    EXPECT_FLOAT_EQ(w->ReferenceValue, 100.0f);
    for (const auto& e : emulator_.Log())
        EXPECT_FALSE(e.valid && e.request.command == 'R' && e.request.area == 'R');
}

// The preset stores its own prepared values, never a spindle's, on the
// spindle its list shows; opened after a load that failed, it starts at the
// spindle whose values the calibration shows, and OK reloads that one.
TEST_F(CalibrationPreset, AfterAFailedLoadItStartsAtTheSpindleTheCalibrationShows) {
    maint_.SetPage(1, 5, PageOf(Channel(12.5, 2048, 100)));
    Set("Ran11", "7.00");
    auto* w = new TCMainC(nullptr);
    CMainC = w;
    w->FormShow(w);
    maint_.SetEepromBusy(true);
    // Switching to the second spindle fails under the busy EEPROM. The calibration keeps showing
    // spindle 01's values.
    w->SNo->SetItemIndex(1);
    {
        GTestSeam seam;
        seam.Box(IDOK, "Communication");
        w->ComboBoxChange(w->SNo);
        EXPECT_TRUE(seam.Done());
    }
    maint_.SetEepromBusy(false);
    emulator_.ClearLog();
    WriteFromPresetOpenedAt(w, "01");
    Application->ProcessMessages();
    // After OK the window reloads spindle 01, whose values it was showing before the failed
    // switch.
    EXPECT_EQ(w->SNo->Text(), "01");
    EXPECT_EQ(w->Ran[0]->Caption(), "7.00");
    EXPECT_EQ(ChannelAt(maint_.GetPage(1, 5), 0), std::vector<double>({7, 0, 0}));
    // Every write goes to spindle 1, none to the spindle that failed to load.
    for (const auto& r : Writes())
        EXPECT_EQ(r.spindle, 1) << r.area << r.address;
}

} // namespace
