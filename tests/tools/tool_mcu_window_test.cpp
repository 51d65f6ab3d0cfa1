// "Proofreading of Tool MCU" headless through the dialog seam against the
// emulator's tool chip: the chip session, the first receive, transmit and
// regist, the monitor and the switches, ".gtm" files, the tool table, the
// link counters, the window's settings, and the tool window's Proofread.
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/Profile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/tools/ToolChipFixture.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

using namespace tool_test;

namespace {

// Adds helpers that read back the emulator's write log per spindle, press a speed button while
// expected message boxes are queued, and save the dialog's record file so its raw bytes can be
// compared.
class ToolChipWindow : public ToolChipTest {
protected:
    // The session, switch and frame writes to `spindle` in order, as
    // "C425=2", "D8616=1", "C466=0" and "HD" for a chip frame 'H' 'D'.
    std::vector<std::string> SessionTrace(int spindle) {
        std::vector<std::string> out;
        for (const auto& r : Writes()) {
            if (r.spindle != spindle || r.words.empty())
                continue;
            // A 15-word write to C410 is read as a chip frame. The high byte of the first word is
            // the command letter, and the low byte of the second word is the item letter. For
            // example, the words 0x4800 and 0x0044 trace as "HD".
            if (r.area == 'C' && r.address == 410 && r.words.size() == 15) {
                const auto w0 = static_cast<uint16_t>(r.words[0]);
                const auto w1 = static_cast<uint16_t>(r.words[1]);
                const char command = static_cast<char>(w0 >> 8);
                std::string frame(1, command);
                // For the 'E' and 'A' commands the second word is not used, so those frames trace
                // as a single letter.
                if (command != 'E' && command != 'A')
                    frame += static_cast<char>(w1 & 0xFF);
                out.push_back(frame);
            } else if ((r.area == 'C' && (r.address == 425 || r.address == 466)) ||
                       (r.area == 'D' && r.address == 8616)) {
                // The area, the address and the first word are recorded. For example, 1 written to
                // D8616 gives "D8616=1".
                out.push_back(Format("%c%u=%d", r.area, r.address, r.words[0]));
            }
        }
        return out;
    }
    // Each reply/text pair is queued on a new seam before the user click, and the seam's Done
    // check runs after the click.
    static void Press(TSpeedButton* b, const Boxes& boxes = {}) {
        GTestSeam seam;
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        ClickAsUser(b);
        EXPECT_TRUE(seam.Done());
    }
    // The record file as the dialog writes it, read back.
    ToolMcuProofreadFile SavedFile(TCToolC* w, const std::string& name) {
        GTestSeam seam;
        seam.File(Path(name));
        w->BitBtn3->Click();
        EXPECT_TRUE(seam.Done());
        ToolMcuProofreadFile file{};
        std::ifstream in(Path(name), std::ios::binary);
        in.read(reinterpret_cast<char*>(&file), sizeof file);
        EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof file));
        return file;
    }
};

using Trace = std::vector<std::string>;

TEST_F(ToolChipWindow, TheSessionFollowsTheChosenSpindleAndClosesInOrder) {
    TCToolC* w = OpenDialogOn(4);
    EXPECT_EQ(w->Caption(), "Proofreading of Tool MCU");
    EXPECT_EQ(w->SNo->Text(), "04");
    EXPECT_EQ(SessionTrace(4), (Trace{"C425=2", "D8616=1"}));
    emulator_.ClearLog();
    // Index 5 selects spindle 6, because the list starts at spindle 1. Index 2 selects spindle 3
    // further down.
    w->SNo->SetItemIndex(5);
    w->SNoChange(w->SNo);
    EXPECT_EQ(SessionTrace(4), (Trace{"C425=0", "D8616=0"}));
    EXPECT_EQ(SessionTrace(6), (Trace{"C425=2", "D8616=1"}));
    std::vector<int> order;
    for (const auto& r : Writes())
        order.push_back(r.spindle);
    // Every write to spindle 4 comes before any write to spindle 6, so the old session is closed
    // before the new one opens.
    EXPECT_EQ(order, (std::vector<int>{4, 4, 6, 6}));

    w->Mo1->SetCaption("120");
    // SpeedButton5 writes the Mo1 reading, here 120, to C466 of the session spindle.
    Press(w->SpeedButton5);
    EXPECT_EQ(emulator_.Get(6, 'C', 466), 120);
    Press(w->SpeedButton7);
    EXPECT_TRUE(chip_->CalOn(6));
    emulator_.ClearLog();
    CloseDialog(w);
    // Closing writes C466 back to 0 and sends the "HD" frame, which turns CAL off. Only after that
    // is the session released through C425 and D8616.
    EXPECT_EQ(SessionTrace(6), (Trace{"C466=0", "HD", "C425=0", "D8616=0"}));
    EXPECT_FALSE(chip_->CalOn(6));
}

TEST_F(ToolChipWindow, ASpindleLeftBehindHasItsSwitchesTurnedOff) {
    TCToolC* w = OpenDialogOn(2);
    // A negative reading still counts as a reading, so auto zero goes through.
    w->Mo1->SetCaption("-7");
    Press(w->SpeedButton5);
    Press(w->SpeedButton7);
    emulator_.ClearLog();
    w->SNo->SetItemIndex(2);
    w->SNoChange(w->SNo);
    // Changing the spindle runs the same shutdown on spindle 2 that closing the dialog runs. The
    // off buttons are left down for the new spindle.
    EXPECT_EQ(SessionTrace(2), (Trace{"C466=0", "HD", "C425=0", "D8616=0"}));
    EXPECT_TRUE(w->SpeedButton6->Down());
    EXPECT_TRUE(w->SpeedButton8->Down());
    EXPECT_EQ(SessionTrace(3), (Trace{"C425=2", "D8616=1"}));
}

TEST_F(ToolChipWindow, TheFirstIdleMomentReceivesTheChipAndTheToolBlock) {
    // The 1050 stored for spindle 3 shows as Override "105.0", so the override is kept in tenths.
    // The 25 and 40 show in Zea and Caa.
    SetAllowances(3, 1, 1050, 25, 40);
    TCToolC* w = OpenDialogOn(3);
    // The receive does not run inside OpenDialogOn. It waits for the first idle moment.
    EXPECT_TRUE(w->IdlePending());
    RunFirstIdle(w, {{IDOK, "completed"}});
    EXPECT_EQ(w->Tid->Text(), "T00042");
    EXPECT_EQ(w->Tty->Caption(), "SP-50KN-A");
    EXPECT_EQ(w->Fsc->Text(), "500.00");
    EXPECT_EQ(w->Adf->Text(), "2.000");
    EXPECT_EQ(w->Cal->Text(), "1.500");
    EXPECT_EQ(w->Dat->Date(), EncodeDate(2024, 5, 13));
    EXPECT_EQ(w->Tco->Text(), "100.00");
    EXPECT_EQ(w->Ton->Text(), "123456");
    EXPECT_EQ(w->Tmd->Text(), "1234.567");
    EXPECT_EQ(w->Lca->Text(), "0.00012");
    EXPECT_EQ(w->Lcb->Text(), "1.000");
    EXPECT_EQ(w->Lcc->Text(), "-0.50");
    EXPECT_EQ(w->Ove->Text(), "105.0");
    EXPECT_EQ(w->Zea->Text(), "25");
    EXPECT_EQ(w->Caa->Text(), "40");
    EXPECT_TRUE(w->SpeedButton1->Down());
    // The A/D value was read and not shown.
    EXPECT_EQ(chip_->Trace(3).substr(chip_->Trace(3).size() - 1), "A");
    EXPECT_EQ(w->Mo1->Caption(), "");

    // A failing receive keeps the screen.
    SetAllowances(3, 0, 900, 1, 2);
    chip_->RefuseItem('K');
    w->Tid->SetText("kept");
    Click(w->BitBtn5, {{IDOK, "Receiving the data from the tool memory failed"}});
    EXPECT_EQ(w->Tid->Text(), "kept");
    EXPECT_EQ(w->Ton->Text(), "123456");
    EXPECT_EQ(w->Ove->Text(), "105.0");
    EXPECT_TRUE(w->SpeedButton1->Down());
}

TEST_F(ToolChipWindow, NoReceiveWithoutASpindleAndAFailedOneWarns) {
    TCToolC* w = OpenDialogOn(0);
    // Spindle 0 leaves SNo without a selection, and the idle step then sends no chip request at
    // all.
    EXPECT_EQ(w->SNo->ItemIndex(), -1);
    RunFirstIdle(w, {});
    EXPECT_TRUE(chip_->Requests(1).empty());
    CloseDialog(w);

    // A reply with a bad checksum fails the receive, so Tid stays empty.
    chip_->SetBadReplyChecksum(true);
    w = OpenDialogOn(5);
    RunFirstIdle(w, {{IDOK, "Receiving the data from the tool memory failed"}});
    EXPECT_EQ(w->Tid->Text(), "");
}

TEST_F(ToolChipWindow, TransmitWritesTheChipWithoutFinishingThenTheToolBlock) {
    tools_.StoreTool(2);
    TCToolC* w = OpenReceived(2);
    w->Ton->SetText("77");
    w->Ove->SetText("102.5");
    w->Zea->SetText("12");
    w->Caa->SetText("34");
    Press(w->SpeedButton1);
    chip_->ClearRequests();
    emulator_.ClearLog();
    Click(w->BitBtn4, {{IDOK, "completed"}, {IDOK, "tool settings of spindle 2"}});
    // One 'D' frame is sent for each item, from A to P, and the trace ends without an 'E' frame.
    // The regist trace further down ends with one.
    EXPECT_EQ(chip_->Trace(2), "DA DB DH DI DC DD DE DF DG DJ DK DL DM DN DO DP");
    // Ton "77" is sent as item K, zero-padded to six characters.
    EXPECT_EQ(chip_->Item(2, 'K'), "000077");
    EXPECT_EQ(emulator_.GetWords(2, 'R', 47236, 2), Pair(77));
    EXPECT_EQ(emulator_.Get(2, 'R', kToolBlock + 48), 1);
    // Ove "102.5" is written in tenths as 1025, and Zea and Caa are written as 12 and 34.
    EXPECT_EQ(emulator_.Get(2, 'R', kToolBlock + 10), 1025);
    EXPECT_EQ(emulator_.Get(2, 'R', kToolBlock + 6), 12);
    EXPECT_EQ(emulator_.Get(2, 'R', kToolBlock + 5), 34);
    // After the tool block is written, the tool model receives command 3. The transmit is logged
    // with the spindle in two digits.
    EXPECT_EQ(tools_.Commands(2), std::vector<int>{3});
    ASSERT_EQ(History().size(), 1u);
    EXPECT_NE(History()[0].find("\"02\",\"Transmit\""), std::string::npos) << History()[0];
    EXPECT_NE(History()[0].find("Proofreading of Tool MCU"), std::string::npos);

    // A chip that refuses an item: only 6, the tool block untouched, still
    // logged.
    chip_->RefuseItem('G');
    // With item 'G' refused, the new Zea value 99 never reaches the tool block, yet a second
    // history line is still written.
    w->Zea->SetText("99");
    Click(w->BitBtn4, {{IDOK, "Communication"}});
    EXPECT_EQ(emulator_.Get(2, 'R', kToolBlock + 6), 12);
    EXPECT_EQ(History().size(), 2u);
}

TEST_F(ToolChipWindow, ACommandThreeThatFailsIsNoCompletion) {
    tools_.StoreTool(2);
    TCToolC* w = OpenReceived(2);
    w->Zea->SetText("12");
    // The tool model answers command 3 with 9. The tool block words are already written, but the
    // dialog shows the "Communication" box and not "completed".
    tools_.SetCommandBehaviour(emu::ToolModel::Command::TurnsInto, 9);
    Click(w->BitBtn4, {{IDOK, "Communication"}});
    // Puts back the tool model's usual answer before the checks run.
    tools_.SetCommandBehaviour(emu::ToolModel::Command::Clears);
    EXPECT_EQ(emulator_.Get(2, 'R', kToolBlock + 6), 12);
    EXPECT_EQ(tools_.Commands(2), std::vector<int>{3});
    ASSERT_EQ(History().size(), 1u);
    EXPECT_NE(History()[0].find("\"02\",\"Transmit\""), std::string::npos) << History()[0];
}

TEST_F(ToolChipWindow, RegistFinishesTheChipAndIsLoggedEvenWhenItFails) {
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    TCToolC* w = OpenReceived(1);
    // BitBtn1 is only visible with the debug menu turned on in the forms file.
    ASSERT_TRUE(w->BitBtn1->Visible());
    chip_->ClearRequests();
    // Without "Permission writing" nothing happens.
    w->BitBtn1->Click();
    EXPECT_TRUE(chip_->Requests(1).empty());
    EXPECT_TRUE(History().empty());

    w->CheckBox1->SetChecked(true);
    w->Tid->SetText("NEWID");
    Click(w->BitBtn1, {{IDOK, "completed"}});
    // Regist sends the same item frames as transmit and then an 'E' frame.
    EXPECT_EQ(chip_->Trace(1), "DA DB DH DI DC DD DE DF DG DJ DK DL DM DN DO DP E");
    EXPECT_EQ(chip_->Requests(1).back().wait, 21);
    // Item A holds six characters, so "NEWID" is padded with one blank.
    EXPECT_EQ(chip_->Item(1, 'A'), "NEWID ");
    // Regist sends command 13 to the tool model, where transmit sends command 3.
    EXPECT_EQ(tools_.Commands(1), std::vector<int>{13});
    chip_->SetBadReplyChecksum(true);
    // The failed regist is logged with "Register" as well, so each attempt leaves a history line.
    Click(w->BitBtn1, {{IDOK, "Communication"}});
    const auto history = History();
    ASSERT_EQ(history.size(), 2u);
    for (const std::string& line : history)
        EXPECT_NE(line.find("\"01\",\"Register\""), std::string::npos) << line;
    chip_->SetBadReplyChecksum(false);
}

TEST_F(ToolChipWindow, ACoefficientTheChipCannotHoldIsRefusedBeforeAnything) {
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    TCToolC* w = OpenReceived(1);
    w->CheckBox1->SetChecked(true);
    // Out of range, then no number: 12 names the coefficient either way.
    // "00000000000000€" is 15 characters in 17 bytes: the field would cut it
    // to a number.
    for (const char* text : {"150000", "-10000", "0.0000000000001234", ".00000000000001", "abc",
                             "1 5", "1,2.5", "1-5", "0,5x", "", "00000000000000\xE2\x82\xAC"}) {
        SCOPED_TRACE(text);
        w->Lcb->SetText(text);
        emulator_.ClearLog();
        Click(w->BitBtn4, {{IDOK, "invalid.\nCheck the input values.\nCoefficient b"}});
        Click(w->BitBtn1, {{IDOK, "invalid.\nCheck the input values.\nCoefficient b"}});
        // The log stays empty after both buttons, so the coefficient is checked before any frame
        // or controller write.
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_TRUE(History().empty());
    // Item 'O' holds coefficient b. It still has its seed value.
    EXPECT_EQ(chip_->Item(1, 'O'), emu::ToolChipModel::SeedItem('O'));
}

// A number the chip's item cannot hold is refused and named before any
// frame, not cut or turned into another number.
TEST_F(ToolChipWindow, ANumberTheChipCannotHoldIsRefusedAndNamed) {
    TCToolC* w = OpenReceived(1);
    const struct {
        TEdit* edit;
        const char* text;
        const char* field;
    } cases[] = {
        {w->Fsc, "10000.00", "Full scale"},       {w->Fsc, "-0.01", "Full scale"},
        {w->Adf, "2.600", "Full scale output"},   {w->Cal, "-1.000", "CAL voltage"},
        {w->Tco, "655.36", "Torque coefficient"}, {w->Ton, "2147483648", "Total operation"},
        {w->Tmd, "2147483.648", "Total moved"},   {w->Zea, "65536", "ZERO allowance"},
        {w->Ove, "6553.6", "Override"},
    };
    // Each case is one step past what the field can hold. For example, Override 6553.6 would be
    // 65536 tenths, one above 65535, and Total operation 2147483648 is one above the int32
    // maximum.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        const std::string before = c.edit->Text();
        c.edit->SetText(c.text);
        emulator_.ClearLog();
        Click(w->BitBtn4, {{IDOK, std::string("out of range.\n") + c.field}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
        // Restoring the field means the next case fails only on its own field.
        c.edit->SetText(before);
    }
    EXPECT_TRUE(History().empty());
    // Item 'C' holds the full scale. It is left at its seed value.
    EXPECT_EQ(chip_->Item(1, 'C'), emu::ToolChipModel::SeedItem('C'));
}

TEST_F(ToolChipWindow, ACoefficientTypedWithADecimalCommaGoesToTheChipAsItsValue) {
    TCToolC* w = OpenReceived(1);
    w->Lca->SetText("0,5");
    w->Lcb->SetText("-0,001");
    w->Lcc->SetText("1,25");
    Click(w->BitBtn4, {{IDOK, "completed"}, {IDOK, "tool settings of spindle 1"}});
    // A coefficient is sent as its number of decimals followed by its scaled digits, zero-padded
    // to five characters with the sign in front. For example, "0,5" has one decimal, giving "1"
    // and "00005". "-0,001" gives "3" and "-0001". "1,25" gives "2" and "00125".
    EXPECT_EQ(chip_->Item(1, 'N'), "100005");
    EXPECT_EQ(chip_->Item(1, 'O'), "3-0001");
    EXPECT_EQ(chip_->Item(1, 'P'), "200125");
    // Receiving the items back shows them with a decimal point, whatever separator was typed.
    Click(w->BitBtn5, {{IDOK, "completed"}});
    EXPECT_EQ(w->Lca->Text(), "0.5");
    EXPECT_EQ(w->Lcb->Text(), "-0.001");
    EXPECT_EQ(w->Lcc->Text(), "1.25");
}

TEST_F(ToolChipWindow, ACoefficientWithManyDecimalsIsSentAndShownAgainAsTyped) {
    TCToolC* w = OpenReceived(1);
    w->Lca->SetText("0.0000001170");
    w->Lcb->SetText("-0.00000001193");
    Click(w->BitBtn4, {{IDOK, "completed"}, {IDOK, "tool settings of spindle 1"}});
    // Decimal counts above nine use a letter: 'A' for the ten decimals of "0.0000001170", and 'B'
    // for the eleven of "-0.00000001193". The trailing zero counts as a decimal, which is why the
    // value shows again as typed.
    EXPECT_EQ(chip_->Item(1, 'N'), "A01170");
    EXPECT_EQ(chip_->Item(1, 'O'), "B-1193");
    w->Lca->SetText("");
    w->Lcb->SetText("");
    Click(w->BitBtn5, {{IDOK, "completed"}});
    EXPECT_EQ(w->Lca->Text(), "0.0000001170");
    EXPECT_EQ(w->Lcb->Text(), "-0.00000001193");
}

TEST_F(ToolChipWindow, KindThreeShowsOnlyTheTorqueFromTheController) {
    // For kind 3 the A/D reading, the voltage and two group boxes are hidden, and only the Mo3
    // torque stays visible.
    TCToolC* w = OpenDialogOn(5, 3);
    for (TControl* c : {static_cast<TControl*>(w->Label19), static_cast<TControl*>(w->Mo1),
                        static_cast<TControl*>(w->Label20), static_cast<TControl*>(w->Mo2),
                        static_cast<TControl*>(w->Label21), static_cast<TControl*>(w->GroupBox2),
                        static_cast<TControl*>(w->GroupBox6)})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_TRUE(w->Mo3->Visible());
    // For kind 3 the torque is the two-word controller value at C336, read in hundredths: 12345
    // shows as "123.45". No chip request is sent.
    emulator_.SetWords(5, 'C', 336, Pair(12345));
    chip_->ClearRequests();
    w->Monitor();
    EXPECT_EQ(w->Mo3->Caption(), "123.45");
    EXPECT_TRUE(chip_->Requests(5).empty());
    w->Ove->SetText("105.0");
    // With override on at 105.0, 123.45 × 1.05 = 129.6225, which shows as "129.62".
    Press(w->SpeedButton1);
    w->Monitor();
    EXPECT_EQ(w->Mo3->Caption(), "129.62");
    emulator_.SilenceSpindle(5);
    // When the spindle does not answer, Mo3 is emptied.
    w->Monitor();
    EXPECT_EQ(w->Mo3->Caption(), "");
    emulator_.ClearFaults();
}

TEST_F(ToolChipWindow, MonitorShowsTheValueVoltageAndTorque) {
    TCToolC* w = OpenDialogOn(2);
    // The chip reports 2048 + 1000, and Mo1 shows 1000, so 2048 is taken off the count.
    chip_->SetAdCount(2, 2048 + 1000);
    // C466, the value that auto zero writes, is cleared before the readings are checked.
    emulator_.Set(2, 'C', 466, 0);
    const auto torque = [](double factor, double coefficient) {
        // Count / 2047 × full scale × 1.25 / (output − 1.25), times the override factor, is
        // rounded to two decimals and then scaled by 100 / coefficient. For the plain case, 1000 /
        // 2047 × 500 = 244.26, so Mo3 shows "244.26". With override 105 it shows 256.47.
        const double raw = 1000 / 2047.0 * 500 * 1.25 / (2.5 - 1.25) * factor;
        return Format("%1.2f", StrToFloat(Format("%1.2f", raw)) * 100 / coefficient);
    };
    struct Case {
        const char* what;
        const char* adf;
        const char* tco;
        bool overrideOn;
        std::string mo3;
    } cases[] = {
        {"plain", "2.500", "100.00", false, torque(1, 100)},
        {"coefficient", "2.500", "80.00", false, torque(1, 80)},
        {"override 105", "2.500", "100.00", true, torque(1.05, 100)},
        {"coefficient 0", "2.500", "0", false, "0.00"},
        {"output at the zero point", "1.250", "100.00", false, ""},
        {"output no number", "abc", "100.00", false, ""},
    };
    w->Fsc->SetText("500.00");
    w->Ove->SetText("105");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->Adf->SetText(c.adf);
        w->Tco->SetText(c.tco);
        (c.overrideOn ? w->SpeedButton1 : w->SpeedButton2)->SetDown(true);
        w->Monitor();
        EXPECT_EQ(w->Mo1->Caption(), "1000");
        EXPECT_EQ(w->Mo2->Caption(), Format("%1.3f", 1000 / 2047.0 * 1.25 + 1.25));
        EXPECT_EQ(w->Mo3->Caption(), c.mo3);
    }
    chip_->SetBadReplyChecksum(true);
    // A bad chip reply empties all three panels.
    w->Monitor();
    for (TPanel* p : {w->Mo1, w->Mo2, w->Mo3})
        EXPECT_EQ(p->Caption(), "") << p->Name();
    chip_->SetBadReplyChecksum(false);

    // ON runs the timer, OFF stops it.
    Press(w->SpeedButton3);
    EXPECT_TRUE(w->Timer->Enabled());
    Press(w->SpeedButton4);
    EXPECT_FALSE(w->Timer->Enabled());
}

TEST_F(ToolChipWindow, SwitchesThatFailGoBackAndWarn) {
    TCToolC* w = OpenDialogOn(2);
    // Auto zero without a reading: 12, nothing written.
    emulator_.ClearLog();
    // With Mo1 empty there is no reading, so auto zero shows "invalid", writes nothing and leaves
    // the off button down.
    Press(w->SpeedButton5, {{IDOK, "invalid"}});
    EXPECT_TRUE(w->SpeedButton6->Down());
    EXPECT_EQ(emulator_.LogSize(), 0u);

    chip_->RefuseItem('C');
    Press(w->SpeedButton7, {{IDOK, "Communication"}});
    EXPECT_TRUE(w->SpeedButton8->Down());
    EXPECT_FALSE(chip_->CalOn(2));
    // RefuseItem(0) ends the refusal of item 'C'.
    chip_->RefuseItem(0);

    w->Mo1->SetCaption("15");
    // A NAK on the C466 write makes auto zero fail, and its switch goes back to off.
    emulator_.FaultWritesTo('C', 466, emu::Fault::Nak);
    Press(w->SpeedButton5, {{IDOK, "Communication"}});
    EXPECT_TRUE(w->SpeedButton6->Down());
    emulator_.ClearFaults();
}

TEST_F(ToolChipWindow, RecordFilesRoundTripAndShortFilesAreRefused) {
    TCToolC* w = OpenReceived(1);
    w->Ove->SetText("97.5");
    w->Zea->SetText("11");
    w->Lca->SetText("-3.25");
    const ToolMcuProofreadFile saved = SavedFile(w, "one.gtm");
    // Override "97.5" is saved as 975 tenths and Zea as 11. CoefficientA is saved as the typed
    // text.
    EXPECT_EQ(saved.Override, 975);
    EXPECT_EQ(saved.Reserved130, 0);
    EXPECT_EQ(saved.ZeroAllowance, 11);
    EXPECT_STREQ(saved.Record.CoefficientA, "-3.25");
    // Fsc "500.00" is saved in hundredths as 50000. Adf "2.000" is saved as 3276, at 1638 per
    // volt. The date 2024-05-13 is saved as "240513".
    EXPECT_EQ(saved.Record.FullScale, 50000);
    EXPECT_EQ(saved.Record.FullScaleOutput, 3276);
    EXPECT_STREQ(saved.Record.ProofreadDate, "240513");

    // Opened into another window: the same screen.
    CloseDialog(w);
    w = OpenDialogOn(1);
    {
        GTestSeam seam;
        seam.File(Path("one.gtm"));
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    const ToolMcuProofreadFile again = SavedFile(w, "two.gtm");
    // A file opened into a fresh window and saved again is byte-for-byte the same.
    EXPECT_EQ(std::memcmp(&again, &saved, sizeof saved), 0);
    EXPECT_EQ(w->Tty->Caption(), "SP-50KN-A");
    EXPECT_EQ(w->Ove->Text(), "97.5");

    // 135 bytes: 9, the screen unchanged. 200 bytes: the first 136.
    std::string bytes(reinterpret_cast<const char*>(&saved), sizeof saved);
    folder_.Write("short.gtm", bytes.substr(0, 135));
    ToolMcuProofreadFile longer = saved;
    longer.ZeroAllowance = 66;
    folder_.Write("long.gtm", std::string(reinterpret_cast<const char*>(&longer), sizeof longer) +
                                  std::string(64, 'x'));
    w->Zea->SetText("5");
    {
        GTestSeam seam;
        // A file one byte short shows "could not be read" and leaves Zea at "5".
        seam.File(Path("short.gtm")).Box(IDOK, "could not be read");
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(w->Zea->Text(), "5");
    {
        GTestSeam seam;
        seam.File(Path("long.gtm"));
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    // Extra bytes after the record are ignored, so the record's own value 66 is shown.
    EXPECT_EQ(w->Zea->Text(), "66");
}

template <size_t N> void SetText(char (&field)[N], std::string_view text) {
    // Zero-fills the field and copies at most N bytes. A text of exactly N bytes is therefore left
    // without a terminator.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Field by field: the texts as their whole fields, the numbers as they are.
void ExpectSameFile(const ToolMcuProofreadFile& got, const ToolMcuProofreadFile& want) {
    const ToolMcuRecord& a = got.Record;
    const ToolMcuRecord& b = want.Record;
    auto text = [](const char* f, size_t n) { return std::string(f, n); };
    // std::string(f, n) keeps bytes after a terminator, so a change anywhere in the field fails
    // the check.
    EXPECT_EQ(text(a.ToolId, 24), text(b.ToolId, 24));
    EXPECT_EQ(text(a.ToolType, 24), text(b.ToolType, 24));
    EXPECT_EQ(a.FullScale, b.FullScale);
    EXPECT_EQ(a.FullScaleOutput, b.FullScaleOutput);
    EXPECT_EQ(a.CalVoltage, b.CalVoltage);
    EXPECT_EQ(text(a.ProofreadDate, 12), text(b.ProofreadDate, 12));
    EXPECT_EQ(a.TorqueCoefficient, b.TorqueCoefficient);
    EXPECT_EQ(a.Reserved70, b.Reserved70);
    EXPECT_EQ(a.TotalOperations, b.TotalOperations);
    EXPECT_EQ(a.TotalMoved, b.TotalMoved);
    EXPECT_EQ(text(a.CoefficientA, 16), text(b.CoefficientA, 16));
    EXPECT_EQ(text(a.CoefficientB, 16), text(b.CoefficientB, 16));
    EXPECT_EQ(text(a.CoefficientC, 16), text(b.CoefficientC, 16));
    EXPECT_EQ(got.Override, want.Override);
    EXPECT_EQ(got.Reserved130, want.Reserved130);
    EXPECT_EQ(got.ZeroAllowance, want.ZeroAllowance);
    EXPECT_EQ(got.CalAllowance, want.CalAllowance);
}

// Opened and saved again, a file gives the same record field by field, in
// either locale; the type alone loses its trailing blanks, which the window
// does not show.
TEST_F(ToolChipWindow, WhatIsOpenedIsSavedBackUnchanged) {
    auto base = [] {
        ToolMcuProofreadFile f{};
        SetText(f.Record.ToolId, "T-0042");
        SetText(f.Record.ToolType, "SP-50KN-A");
        f.Record.FullScale = 50000;
        f.Record.FullScaleOutput = 1638; // 1.000 V
        f.Record.CalVoltage = 3276;
        SetText(f.Record.ProofreadDate, "240229");
        f.Record.TorqueCoefficient = 10000;
        f.Record.TotalOperations = 1234567;
        f.Record.TotalMoved = 12.345f;
        SetText(f.Record.CoefficientA, "-0.0000001170");
        SetText(f.Record.CoefficientB, "1.0050");
        f.Override = 1000;
        f.ZeroAllowance = 10;
        f.CalAllowance = 5;
        return f;
    };
    const struct {
        const char* what;
        std::function<void(ToolMcuProofreadFile&)> edit;
        std::string shownType; // what the window keeps of the type
    } cases[] = {
        {"texts that fill their fields",
         [](ToolMcuProofreadFile& f) {
             // Each text fills its field exactly, so the window has to read these fields without a
             // terminator.
             SetText(f.Record.ToolId, "ID-0123456789-ABCDEFGHIJ");
             SetText(f.Record.ToolType, "TYPE 1 2 3 4 5 6 7 8 9 X");
             SetText(f.Record.CoefficientA, "0.00000011700001");
             SetText(f.Record.CoefficientC, "A01170");
         },
         "TYPE 1 2 3 4 5 6 7 8 9 X"},
        {"a type with blanks",
         [](ToolMcuProofreadFile& f) { SetText(f.Record.ToolType, "  SP 50  "); }, "  SP 50"},
        {"numbers at their edges",
         [](ToolMcuProofreadFile& f) {
             f.Record.FullScale = std::numeric_limits<int32_t>::min();
             f.Record.FullScaleOutput = 4095;
             f.Record.CalVoltage = 0;
             f.Record.TorqueCoefficient = 65535;
             f.Record.TotalOperations = std::numeric_limits<int32_t>::max();
             f.Record.TotalMoved = 999.999f;
             SetText(f.Record.ProofreadDate, "991231");
             f.Override = 65535;
             f.ZeroAllowance = 65535;
             f.CalAllowance = 0;
         },
         "SP-50KN-A"},
    };
    TCToolC* w = OpenReceived(1);
    // Every case runs once with '.' and once with ',' as the decimal separator, and each must save
    // back the same numbers.
    for (const char decimal : {'.', ','}) {
        SetDecimalSeparatorOverride(decimal);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", decimal separator " + decimal);
            ToolMcuProofreadFile file = base();
            c.edit(file);
            folder_.Write("tricky.gtm",
                          std::string(reinterpret_cast<const char*>(&file), sizeof file));
            {
                GTestSeam seam;
                seam.File(Path("tricky.gtm"));
                w->BitBtn2->Click();
                EXPECT_TRUE(seam.Done());
            }
            EXPECT_EQ(w->Tty->Caption(), c.shownType);
            ToolMcuProofreadFile expected = file;
            // The expected file takes the type as the window shows it, zero-padded to its field.
            SetText(expected.Record.ToolType, c.shownType);
            ExpectSameFile(SavedFile(w, "saved.gtm"), expected);
            // Removing the saved file means the next save does not hit the "already exists"
            // question.
            std::filesystem::remove(Path("saved.gtm"));
        }
    }
    // 0 ends the separator override.
    SetDecimalSeparatorOverride(0);
}

// An old file's texts in Windows-1252 show as their characters and keep
// their bytes through every save and on the chip; a text typed in the
// window is never cut inside a character.
TEST_F(ToolChipWindow, SingleByteTextsKeepTheirBytes) {
    ToolMcuProofreadFile file{};
    SetText(file.Record.ToolId, "WERKZEUG-\xC4"
                                "1");
    SetText(file.Record.ToolType, "MESSKOPF-\xDC"
                                  "1");
    file.Record.FullScale = 50000;
    file.Record.FullScaleOutput = 3276;
    file.Record.CalVoltage = 1638;
    SetText(file.Record.ProofreadDate, "240513");
    file.Record.TorqueCoefficient = 10000;
    SetText(file.Record.CoefficientA, "0.00012");
    SetText(file.Record.CoefficientB, "1.000");
    SetText(file.Record.CoefficientC, "-0.50");
    file.Override = 1000;
    const std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    folder_.Write("old.gtm", bytes);
    TCToolC* w = OpenReceived(1);
    std::string from = "old.gtm";
    // Each round opens the file saved in the round before, so the bytes have to survive two saves.
    for (const std::string to : {"first.gtm", "second.gtm"}) {
        SCOPED_TRACE(to);
        {
            GTestSeam seam;
            seam.File(Path(from));
            w->BitBtn2->Click();
            EXPECT_TRUE(seam.Done());
        }
        // In the window the single bytes 0xC4 and 0xDC show as their two-byte UTF-8 forms.
        EXPECT_EQ(w->Tid->Text(), "WERKZEUG-\xC3\x84"
                                  "1");
        EXPECT_EQ(w->Tty->Caption(), "MESSKOPF-\xC3\x9C"
                                     "1");
        SavedFile(w, to);
        EXPECT_EQ(folder_.Read(to), bytes);
        from = to;
    }
    chip_->ClearRequests();
    Click(w->BitBtn4, {{IDOK, "completed"}, {IDOK, "tool settings of spindle 1"}});
    // Item A takes the first six bytes of the ID.
    EXPECT_EQ(chip_->Item(1, 'A'), "WERKZE");
    // The type fills items B, H and I, 18 bytes in all, as single bytes padded with blanks.
    EXPECT_EQ(chip_->Item(1, 'B') + chip_->Item(1, 'H') + chip_->Item(1, 'I'), "MESSKOPF-\xDC"
                                                                               "1       ");
    EXPECT_EQ(folder_.Read("second.gtm"), bytes);

    // Typed texts are UTF-8: a 16-byte field keeps whole characters.
    CloseDialog(w);
    w = OpenDialogOn(1);
    w->RecordToScreen(ToolMcuProofreadFile{}); // numbers to save

    // 23 ASCII bytes plus a 2-byte character do not fit in the 24-byte ID, so the whole character
    // is dropped. The 16-byte CoefficientA drops the same character after 15 digits.
    w->Tid->SetText("ABCDEFGHIJKLMNOPQRSTUVW\xC3\x84");
    w->Lca->SetText("123456789012345\xC3\x84");
    const ToolMcuProofreadFile typed = SavedFile(w, "typed.gtm");
    EXPECT_EQ(std::string(typed.Record.ToolId, 24), std::string("ABCDEFGHIJKLMNOPQRSTUVW\0", 24));
    EXPECT_EQ(std::string(typed.Record.CoefficientA, 16), std::string("123456789012345\0", 16));
}

// Saving to a disk that cannot take the file warns once; the file already
// there stays as it was and no new or partial file appears.
TEST_F(ToolChipWindow, SavingToAFullDiskWarnsOnceAndLeavesTheFolderAsItWas) {
    TCToolC* w = OpenReceived(1);
    // keep.txt makes sure the folder exists and already holds other files before the snapshot is
    // taken.
    folder_.Write("Tool/keep.txt", "x");
    const ToolMcuProofreadFile old = SavedFile(w, "Tool/old.gtm");
    w->Zea->SetText("44");
    for (const std::string name : {"Tool/old.gtm", "Tool/new.gtm"}) {
        SCOPED_TRACE(name);
        const auto before = ndtest::FolderState(Path("Tool"));
        {
            GTestSeam seam;
            seam.File(Path(name));
            if (name == "Tool/old.gtm")
                seam.Box(IDYES, "already exists");
            seam.Box(IDOK, "could not be read or written");
            // A 100-byte limit is smaller than the record, which is more than 135 bytes long, so
            // every write fails.
            const ndtest::FileSizeLimit full(100);
            w->BitBtn3->Click();
            EXPECT_TRUE(seam.Done());
        }
        // The folder snapshot is unchanged, so no temporary or partly written file is left behind.
        EXPECT_EQ(ndtest::FolderState(Path("Tool")), before);
    }
    // The earlier save keeps its bytes after the failed overwrite.
    EXPECT_EQ(folder_.Read("Tool/old.gtm"),
              std::string(reinterpret_cast<const char*>(&old), sizeof old));
}

TEST_F(ToolChipWindow, TextsWithoutATerminatorShowAtMostTheirField) {
    ToolMcuProofreadFile file{};
    std::memset(file.Record.ToolId, 'I', sizeof file.Record.ToolId);
    std::memset(file.Record.ToolType, 'T', sizeof file.Record.ToolType);
    std::memset(file.Record.ProofreadDate, '9', sizeof file.Record.ProofreadDate);
    std::memset(file.Record.CoefficientA, '1', sizeof file.Record.CoefficientA);
    std::memset(file.Record.CoefficientB, '2', sizeof file.Record.CoefficientB);
    std::memset(file.Record.CoefficientC, '3', sizeof file.Record.CoefficientC);
    folder_.Write("raw.gtm", std::string(reinterpret_cast<const char*>(&file), sizeof file));
    TCToolC* w = OpenDialogOn(1);
    GTestSeam seam;
    seam.File(Path("raw.gtm"));
    w->BitBtn2->Click();
    EXPECT_TRUE(seam.Done());
    // Texts without a terminator show exactly their field width and nothing after it.
    EXPECT_EQ(w->Tid->Text(), std::string(24, 'I'));
    EXPECT_EQ(w->Tty->Caption(), std::string(24, 'T'));
    EXPECT_EQ(w->Lca->Text(), std::string(16, '1'));
    EXPECT_EQ(w->Lcc->Text(), std::string(16, '3'));
    // "999999999999": no such date, so today.
    EXPECT_EQ(w->Dat->Date(), Date());
}

TEST_F(ToolChipWindow, TheToolTableFillsTypeScaleOutputsAndCoefficient) {
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    TCToolC* w = OpenDialogOn(1);
    GTestSeam seam;
    // The first click gets the NDT-050 table. The second gets an empty name, which counts as
    // cancelled.
    seam.File(Path("ToolTable/NDT-050.tlst")).File("");
    w->BitBtn10->Click();
    EXPECT_EQ(w->Tty->Caption(), "NDT-050");
    EXPECT_EQ(w->Fsc->Text(), "5.00");
    EXPECT_EQ(w->Adf->Text(), "2.00");
    EXPECT_EQ(w->Cal->Text(), "2.00");
    EXPECT_EQ(w->Tco->Text(), "1.50");
    w->Tty->SetCaption("kept");
    w->BitBtn10->Click(); // cancelled
    // Cancelling the table choice leaves the type as it was.
    EXPECT_EQ(w->Tty->Caption(), "kept");
    EXPECT_TRUE(seam.Done());
}

// The chip's full scale is the number the field shows, in whatever load
// format the tool table's value was put there: 12.345 kN shows "12.35 kN"
// and goes as 001235.
TEST_F(ToolChipWindow, TheFullScaleSentIsTheNumberShownWhateverTheLoadFormat) {
    std::string table = folder_.Read("ToolTable/NDT-050.tlst");
    const std::string from = "Full_scale          , 5.00";
    // The replacement needs the exact spacing of the shipped table, and the ASSERT catches a table
    // that differs.
    ASSERT_NE(table.find(from), std::string::npos) << from;
    table.replace(table.find(from), from.size(), "Full_scale          , 12.345");
    folder_.Write("ToolTable/scale.tlst", table);
    TCToolC* w = OpenReceived(1);
    const struct {
        const char* format;
        const char* shown;
        const char* sent;
    } cases[] = {{"%1.2f kN", "12.35 kN", "001235"},
                 {"%1.0f kN", "12 kN", "001200"},
                 {"%1.3f", "12.345", "001234"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // LoadFormat only changes how Fsc shows the loaded value.
        DBase->LoadFormat = c.format;
        {
            GTestSeam seam;
            seam.File(Path("ToolTable/scale.tlst"));
            w->BitBtn10->Click();
            EXPECT_TRUE(seam.Done());
        }
        EXPECT_EQ(w->Fsc->Text(), c.shown);
        Click(w->BitBtn4, {{IDOK, "completed"}, {IDOK, "tool settings of spindle 1"}});
        // The chip item is the shown number in hundredths, with the unit dropped. "12.35 kN" gives
        // 001235, "12 kN" gives 001200 and "12.345" gives 001234.
        EXPECT_EQ(chip_->Item(1, 'C'), c.sent);
    }
    // A value typed over it is the value sent.
    w->Fsc->SetText("12.50");
    // A value typed over the loaded one is what goes to the chip.
    Click(w->BitBtn4, {{IDOK, "completed"}, {IDOK, "tool settings of spindle 1"}});
    EXPECT_EQ(chip_->Item(1, 'C'), "001250");
}

TEST_F(ToolChipWindow, KeypadFieldsTakeTheirLabelAndRange) {
    TCToolC* w = OpenDialogOn(1);
    struct Case {
        TEdit* edit;
        const char* caption;
        double min, max;
        int decimals;
        const char* keys;
        const char* result;
    } cases[] = {
        {w->Fsc, "Full scale", 0, 999.99, 2, "12.5\r", "12.50"},
        {w->Ton, "Total operation", 0, 9999999, 0, "42\r", "42"},
        {w->Ove, "Override", 90, 110, 1, "95\r", "95.0"},
        {w->Caa, "CAL allowance", 0, 100, 0, "7\r", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        GTestSeam seam;
        // Enter in the edit opens TAKeyN modally. The callback checks the caption, unit, range and
        // decimals given for that field, then types the keys, ending with a carriage return.
        seam.Modal([&](TForm& f) {
            auto& k = dynamic_cast<TAKeyN&>(f);
            EXPECT_STREQ(k.range.caption, c.caption);
            EXPECT_STREQ(k.range.unit, "");
            EXPECT_EQ(k.range.min, c.min);
            EXPECT_EQ(k.range.max, c.max);
            EXPECT_EQ(k.range.decimals, c.decimals);
            for (char key : std::string(c.keys))
                k.FormKeyPress(&k, key);
        });
        // EditKeyPress takes the key by reference, so it needs a variable.
        char enter = '\r';
        w->EditKeyPress(c.edit, enter);
        EXPECT_TRUE(seam.Done());
        // The result is formatted to the field's decimals: "12.5" becomes "12.50".
        EXPECT_EQ(c.edit->Text(), c.result);
    }
}

TEST_F(ToolChipWindow, SettingsShowTheDebugPartsAndAreKept) {
    // At user level 0 the debug group, regist, the permission box and transmit are all
    // unavailable.
    DBase->UserLevel = 0;
    TCToolC* w = OpenDialogOn(1);
    EXPECT_FALSE(w->ErrGroup->Visible());
    EXPECT_FALSE(w->BitBtn1->Visible());
    EXPECT_FALSE(w->CheckBox1->Visible());
    EXPECT_FALSE(w->GroupBox1->Enabled());
    EXPECT_FALSE(w->BitBtn4->Visible());
    CloseDialog(w);
    // Reading with a default of true shows that closing wrote Debug as false.
    EXPECT_FALSE(TIniFile(FormsFile()).ReadBool("CToolC", "Debug", true));

    DBase->UserLevel = 1;
    // Level 1 together with both profile switches shows the debug parts. Closing keeps Debug and
    // the window position.
    WritePrivateProfileString("CToolC", "Debug", "1", FormsFile());
    WritePrivateProfileString("Main", "MainMenu_Debug", "1", FormsFile());
    w = OpenDialogOn(1);
    EXPECT_TRUE(w->ErrGroup->Visible());
    EXPECT_TRUE(w->BitBtn1->Visible());
    EXPECT_TRUE(w->CheckBox1->Visible());
    EXPECT_TRUE(w->GroupBox1->Enabled());
    EXPECT_TRUE(w->BitBtn4->Visible());
    w->SetLeft(77);
    w->SetTop(66);
    CloseDialog(w);
    EXPECT_TRUE(TIniFile(FormsFile()).ReadBool("CToolC", "Debug", false));
    EXPECT_EQ(GetPrivateProfileInt("CToolC", "FormLeft", 0, FormsFile()), 77);
    EXPECT_EQ(GetPrivateProfileInt("CToolC", "FormTop", 0, FormsFile()), 66);
}

TEST_F(ToolChipWindow, WatchShowsTheLinkCountersAndClearResetsThem) {
    TCToolC* w = OpenReceived(1);
    // One reply with the wrong letter during the receive sets both SyncErr and SyncRev to 1.
    chip_->SetWrongLetterReplies(1);
    Click(w->BitBtn5, {{IDOK, "completed"}});
    Press(w->ErrSb1);
    EXPECT_TRUE(w->ErrTimer->Enabled());
    w->ErrTimerTimer(w->ErrTimer);
    // The pointer reads the live counters, so the values after the clear are checked too.
    const int32_t* n = WinComms->ToolMemoryCounters;
    EXPECT_EQ(w->StatusBar->Panels(0)->Text(), Format("WriteCnt:%d", n[0]));
    EXPECT_GE(n[0], 34);
    EXPECT_EQ(w->StatusBar->Panels(3)->Text(), "SyncErr:1");
    EXPECT_EQ(w->StatusBar->Panels(4)->Text(), "SyncRev:1");
    EXPECT_EQ(w->StatusBar->Panels(5)->Text(), "MCUErr:0");
    // ErrSb2 resets the six link counters to zero.
    Press(w->ErrSb2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(n[i], 0);
    // Turning the watch off stops the timer and empties all seven status panels.
    Press(w->ErrSb1);
    EXPECT_FALSE(w->ErrTimer->Enabled());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w->StatusBar->Panels(i)->Text(), "");
}

// --- the tool window's Proofread ---------------------------------------------------

TEST_F(ToolChipWindow, ProofreadOpensTheChipDialogForKindsZeroAndThree) {
    for (int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        TCTool* tool = Open(4);
        ToolRecord record = EmulatorTool();
        record.TDKind = static_cast<uint16_t>(kind);
        Show(tool, record);
        GTestSeam seam;
        seam.Modal([&](TForm& f) {
            auto& d = dynamic_cast<TCToolC&>(f);
            EXPECT_EQ(CToolC, &d);
            // The dialog is owned by the tool window, has the tool's kind and opens its session on
            // the tool's spindle 4.
            EXPECT_EQ(d.Owner(), tool);
            EXPECT_EQ(d.Kind(), kind);
            EXPECT_EQ(d.SNo->Text(), "04");
            EXPECT_EQ(d.SessionSpindle(), 4);
            // BitBtn6 closes the dialog from inside its modal loop.
            d.BitBtn6->Click();
        });
        tool->BitBtn8->Click();
        EXPECT_TRUE(seam.Done());
        // CToolC is only checked after the message queue has run, and by then the global is null
        // and C425 is back to 0.
        Application->ProcessMessages();
        EXPECT_EQ(CToolC, nullptr);
        EXPECT_EQ(emulator_.Get(4, 'C', 425), 0);
        // Each round frees the tool window and resets CTool, so the next kind starts fresh.
        tool->Free();
        CTool = nullptr;
    }
}

TEST_F(ToolChipWindow, ProofreadRefusesAndOpensNothingForOtherKinds) {
    TCTool* tool = Open(4);
    {
        GTestSeam seam;
        // A tool window with no tool shown refuses Proofread with this box.
        seam.Box(IDOK, "No tool type is set");
        tool->BitBtn8->Click();
        EXPECT_TRUE(seam.Done());
    }
    ToolRecord record = EmulatorTool();
    record.TDKind = 4;
    Show(tool, record);
    emulator_.ClearLog();
    // Kind 4 opens no dialog and shows no box, and it writes nothing to the controller.
    tool->BitBtn8->Click(); // no dialog for kind 4
    EXPECT_EQ(CToolC, nullptr);
    EXPECT_TRUE(Writes().empty());
    // A spindle in action is busy.
    record.TDKind = 0;
    Show(tool, record);
    // With D1 set to W(0x8000) the spindle counts as busy, and no dialog is opened.
    emulator_.Set(4, 'D', 1, W(0x8000));
    GTestSeam seam;
    seam.Box(IDOK, "The spindle is busy");
    tool->BitBtn8->Click();
    EXPECT_TRUE(seam.Done());
    EXPECT_EQ(CToolC, nullptr);
}

} // namespace
