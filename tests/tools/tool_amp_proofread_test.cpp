// "HDX tool proofread" and "Current tool" headless through the dialog seam
// against the emulator: the first idle moment, transmit with and without the
// permission, refusals, the monitors, the switches and the close, ".gti"
// files, and the tool window's Proofread for kinds 1 and 2.
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/tools/ToolCalFixture.h"
#include "tools/ZTQMasterCToolC.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace tool_test;

namespace {

// Fixture for the "HDX tool proofread" window. It adds helpers that fill the screen with known
// values, save a file and read it back raw, and open a file through the seam.
class AmpProofread : public ToolCalTest {
protected:
    // The screen's values for a transmit: Full scale 123.45, output 2.50,
    // CAL 1.75, ZERO 12, CAL allowance 34, override 102.5 ON.
    static void FillScreen(TCToolI* w) {
        // These texts match the words checked after a transmit: Full scale 123.45 goes out as the
        // pair 12345, output 2.50 as 250 in word 11, CAL 1.75 as 175 in word 4, ZERO 12 in word 6,
        // CAL allowance 34 in word 5, override 102.5 as 1025 in word 10, and the pressed button as
        // 1 in word 48.
        w->Fsc->SetText("123.45");
        w->Fso->SetText("2.50");
        w->Cvo->SetText("1.75");
        w->Zer->SetText("12");
        w->Cal->SetText("34");
        w->Ove->SetText("102.5");
        w->SpeedButton1->SetDown(true);
    }
    // Save runs with the seam answering the file dialog with the path. The file must then hold
    // exactly one record: a short read fails the gcount check, and any further byte fails the
    // end-of-file check.
    ToolProofreadRecord SavedFile(TCToolI* w, const std::string& name) {
        GTestSeam seam;
        seam.File(Path(name));
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
        ToolProofreadRecord record{};
        std::ifstream in(Path(name), std::ios::binary);
        in.read(reinterpret_cast<char*>(&record), sizeof record);
        EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof record));
        EXPECT_FALSE(in.get() != std::char_traits<char>::eof()) << "longer than the record";
        return record;
    }
    // Open runs with the seam answering the file dialog with the path and then the listed boxes in
    // order.
    static void OpenFile(TCToolI* w, const std::string& path, const Boxes& boxes = {}) {
        GTestSeam seam;
        seam.File(path);
        for (const auto& [reply, text] : boxes)
            seam.Box(reply, text);
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
};

// The window starts with a pending idle step. That step writes C467=2, moves the auto-zero switch
// to button 6, and receives the tool, filling every field from the emulator.
TEST_F(AmpProofread, TheFirstIdleMomentTurnsAutoZeroOffThenReceives) {
    TCToolI* w = OpenAmp(2);
    EXPECT_EQ(w->Caption(), "HDX tool proofread");
    EXPECT_EQ(w->SNo->Text(), "02");
    EXPECT_TRUE(w->SpeedButton5->Down());
    EXPECT_TRUE(w->IdlePending());
    emulator_.ClearLog();
    RunFirstIdle(w, {{IDOK, "completed"}});
    EXPECT_EQ(WriteTrace(2), (Trace{"C467=2"}));
    EXPECT_TRUE(w->SpeedButton6->Down());
    EXPECT_EQ(w->Fsc->Text(), "50.00");
    EXPECT_EQ(w->Fso->Text(), "10.00");
    EXPECT_EQ(w->Cvo->Text(), "2.50");
    EXPECT_EQ(w->Zer->Text(), "20");
    EXPECT_EQ(w->Cal->Text(), "30");
    EXPECT_EQ(w->Ove->Text(), "-0.5");
    EXPECT_TRUE(w->SpeedButton1->Down());

    // A failing receive keeps the screen.
    w->Zer->SetText("kept");
    emulator_.SilenceSpindle(2);
    Click(w->BitBtn4, {{IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(w->Zer->Text(), "kept");
}

// Each pass stores the tool on spindle 2 and receives it afresh. The screen values are then
// transmitted, with the permission box cleared and then checked.
TEST_F(AmpProofread, TransmitWritesTheCalibrationOnlyWithPermission) {
    for (bool permission : {false, true}) {
        SCOPED_TRACE(permission);
        tools_.StoreTool(2);
        TCToolI* w = OpenAmpReceived(2);
        // A snapshot of the whole 140-word block, so every word the transmit must not touch can be
        // compared afterwards.
        const Words before = ToolMem(2, 0, 140);
        FillScreen(w);
        w->Pw->SetChecked(permission);
        emulator_.ClearLog();
        // The transmit must add exactly one tool command, and that command must be 3.
        const size_t commands = tools_.Commands(2).size();
        Click(w->BitBtn3, {{IDYES, "Transmit the data"},
                           {IDOK, "completed"},
                           {IDOK, "tool settings of spindle 2"}});
        // These words are written whatever the permission: CAL allowance and ZERO allowance in
        // words 5 and 6, the override times ten in word 10, and the override flag in word 48.
        EXPECT_EQ(ToolMem(2, 5, 2), (Words{34, 12}));
        EXPECT_EQ(ToolMem(2, 10, 1), Words{1025});
        EXPECT_EQ(ToolMem(2, 48, 1), Words{1});
        if (permission) {
            EXPECT_EQ(ToolMem(2, 0, 2), Pair(12345));
            EXPECT_EQ(ToolMem(2, 4, 1), Words{175});
            EXPECT_EQ(ToolMem(2, 11, 1), Words{250});
        } else {
            EXPECT_EQ(ToolMem(2, 0, 2), Words(before.begin(), before.begin() + 2));
            EXPECT_EQ(ToolMem(2, 4, 1), Words{before[4]});
            EXPECT_EQ(ToolMem(2, 11, 1), Words{before[11]});
        }
        // Nothing else of the block changed.
        Words after = ToolMem(2, 0, 140);
        // Copies back the words the transmit may write (0, 1, 4, 5, 6, 10, 11 and 48), so any
        // other difference fails the compare.
        for (int i : {0, 1, 4, 5, 6, 10, 11, 48})
            after[static_cast<size_t>(i)] = before[static_cast<size_t>(i)];
        EXPECT_EQ(after, before);
        EXPECT_EQ(tools_.Commands(2).size(), commands + 1);
        EXPECT_EQ(tools_.Commands(2).back(), 3);
        // With the permission the transmit leaves two history lines, without it one. The last line
        // names spindle "02", Transmit and the window.
        ASSERT_EQ(History().size(), permission ? 2u : 1u);
        EXPECT_NE(History().back().find("\"02\",\"Transmit\""), std::string::npos)
            << History().back();
        EXPECT_NE(History().back().find("HDX tool proofread"), std::string::npos);
        CloseDialog(w);
        EXPECT_EQ(CToolI, nullptr);
    }
}

TEST_F(AmpProofread, AFailedTransmitWarnsAndIsStillLogged) {
    TCToolI* w = OpenAmpReceived(1);
    FillScreen(w);
    // Every write to the tool block is refused. Word 6 therefore keeps the received 20 instead of
    // the screen's 12, yet the attempt is still logged.
    emulator_.FaultWritesTo('R', kToolBlock, emu::Fault::Nak);
    Click(w->BitBtn3, {{IDYES, "Transmit the data"}, {IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(ToolMem(1, 6, 1), Words{20});
    EXPECT_EQ(History().size(), 1u);

    // No on the question: nothing is sent and nothing logged.
    emulator_.ClearLog();
    Click(w->BitBtn3, {{IDNO, "Transmit the data"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    EXPECT_EQ(History().size(), 1u);
}

TEST_F(AmpProofread, ACommandThreeThatFailsIsNoCompletion) {
    TCToolI* w = OpenAmpReceived(2);
    FillScreen(w);
    // Command 3 now turns into 9 instead of clearing. The window takes that as a failure and shows
    // the Communication box, even though the block itself was written.
    tools_.SetCommandBehaviour(emu::ToolModel::Command::TurnsInto, 9);
    Click(w->BitBtn3, {{IDYES, "Transmit the data"}, {IDOK, "Communication"}});
    tools_.SetCommandBehaviour(emu::ToolModel::Command::Clears);
    EXPECT_EQ(tools_.Commands(2).back(), 3);
    EXPECT_EQ(ToolMem(2, 6, 1), Words{12}); // the block went out, the command did not finish
    ASSERT_EQ(History().size(), 1u);
    EXPECT_NE(History().back().find("\"02\",\"Transmit\""), std::string::npos);
}

// Each case spoils one field and expects the invalid box with nothing sent. The override is sent
// as ten times its value in one word, so 5000 would need 50000 and is refused. Full scale, output
// and CAL voltage are checked only when the permission is set, and the CAL voltage may not be
// negative.
TEST_F(AmpProofread, FieldsTransmitWouldWriteMustHoldNumbers) {
    TCToolI* w = OpenAmpReceived(1);
    struct Case {
        const char* what;
        TEdit* edit;
        const char* text;
        bool permission;
    } cases[] = {
        {"empty ZERO allowance", w->Zer, "", false},
        {"CAL allowance no number", w->Cal, "x", false},
        {"override no number", w->Ove, "abc", false},
        {"override beyond its word", w->Ove, "5000", false},
        {"empty full scale with permission", w->Fsc, "", true},
        {"output no number with permission", w->Fso, "1,2,3", true},
        {"negative CAL voltage with permission", w->Cvo, "-1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillScreen(w);
        c.edit->SetText(c.text);
        w->Pw->SetChecked(c.permission);
        emulator_.ClearLog();
        Click(w->BitBtn3, {{IDOK, "invalid"}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    // Without the permission the calibration fields are not looked at.
    FillScreen(w);
    w->Fsc->SetText("");
    w->Pw->SetChecked(false);
    Click(
        w->BitBtn3,
        {{IDYES, "Transmit the data"}, {IDOK, "completed"}, {IDOK, "tool settings of spindle 1"}});
    EXPECT_EQ(History().size(), 1u);
}

// Save keeps no field as 0: one that shows no number (left empty by a
// Receive that failed) or one its field cannot hold is named, and no file
// is asked for.
TEST_F(AmpProofread, SaveNamesAFieldThatShowsNoNumberAndWritesNothing) {
    // Each case spoils one field and expects a box whose last line names that field; only that box
    // is queued. A CAL allowance of 70000 is refused because the record's field tops out at 65535.
    TCToolI* w = OpenAmpReceived(1);
    const struct {
        TEdit* edit;
        const char* text;
        const char* field;
    } cases[] = {
        {w->Fsc, "", "Full scale"},         {w->Fso, "x", "Full scale output"},
        {w->Cvo, "-1", "CAL voltage"},      {w->Zer, "", "ZERO allowance"},
        {w->Cal, "70000", "CAL allowance"}, {w->Ove, "abc", "Override"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        FillScreen(w);
        c.edit->SetText(c.text);
        Click(w->BitBtn2, {{IDOK, std::string("invalid.\nCheck the input values.\n") + c.field}});
    }
}

TEST_F(AmpProofread, MonitorShowsVoltageAndTorqueWithTheOverride) {
    TCToolI* w = OpenAmpReceived(3);
    // Word 11 (full scale output 250) and the AD words set up fixed monitor inputs; the voltage
    // panel then reads 1.875 in every case.
    emulator_.Set(3, 'R', kToolBlock + 11, 250);
    emulator_.Set(3, 'C', kAdWords, 1024);
    w->Ove->SetText("105");
    struct Case {
        const char* what;
        bool overrideOn;
        const char* ove;
        const char* trq;
    } cases[] = {
        {"override off", false, "105", "25.00"},
        {"override on at 105", true, "105", "26.25"},
        {"override no number", true, "abc", "25.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (c.overrideOn ? w->SpeedButton1 : w->SpeedButton2)->SetDown(true);
        w->Ove->SetText(c.ove);
        w->Monitor();
        EXPECT_EQ(w->Vol->Caption(), "1.875");
        EXPECT_EQ(w->Trq->Caption(), c.trq);
    }
    // A failed read keeps the panels.
    emulator_.SilenceSpindle(3);
    w->Monitor();
    emulator_.ClearFaults();
    EXPECT_EQ(w->Vol->Caption(), "1.875");
    EXPECT_EQ(w->Trq->Caption(), "25.00");

    // Button 3 starts the monitor timer and button 4 stops it.
    Press(w->SpeedButton3);
    EXPECT_TRUE(w->Timer->Enabled());
    Press(w->SpeedButton4);
    EXPECT_FALSE(w->Timer->Enabled());
}

TEST_F(AmpProofread, SwitchesWriteTheirWordsAndFailingOnesGoBack) {
    TCToolI* w = OpenAmpReceived(2);
    emulator_.ClearLog();
    // Auto zero on writes C467=1, CAL on writes C324=10, and CAL off writes C324=11, each to the
    // spindle shown.
    Press(w->SpeedButton5);
    Press(w->SpeedButton7);
    Press(w->SpeedButton8);
    EXPECT_EQ(WriteTrace(2), (Trace{"C467=1", "C324=10", "C324=11"}));

    // With command writes refused, pressing CAL on fails and the switch goes back to button 8. The
    // same happens for auto zero off, which leaves button 5 down.
    emulator_.FaultWritesTo('C', kCommand, emu::Fault::Nak);
    Press(w->SpeedButton7, {{IDOK, "Communication"}});
    EXPECT_TRUE(w->SpeedButton8->Down());
    emulator_.FaultWritesTo('C', kAutoZero, emu::Fault::Nak);
    Press(w->SpeedButton6, {{IDOK, "Communication"}});
    EXPECT_TRUE(w->SpeedButton5->Down());
    emulator_.ClearFaults();
}

// The close writes auto zero off and CAL off at once, while the window object lives on until
// messages are processed.
TEST_F(AmpProofread, ClosingTurnsAutoZeroAndCalOffBeforeTheWindowGoes) {
    TCToolI* w = OpenAmpReceived(2);
    Press(w->SpeedButton5);
    Press(w->SpeedButton7);
    emulator_.ClearLog();
    GTestSeam seam;
    w->Close();
    // Still there (freed when messages run) and both switches already off.
    EXPECT_EQ(CToolI, w);
    EXPECT_EQ(WriteTrace(2), (Trace{"C467=2", "C324=11"}));
    Application->ProcessMessages();
    EXPECT_EQ(CToolI, nullptr);
    EXPECT_TRUE(seam.Done());
}

// Changing the spindle turns off the switches of the spindle left behind and writes nothing to the
// new one until a switch is pressed there. List index 2 is spindle 3.
TEST_F(AmpProofread, ASpindleLeftBehindHasItsSwitchesTurnedOff) {
    TCToolI* w = OpenAmpReceived(2);
    Press(w->SpeedButton5);
    Press(w->SpeedButton7);
    emulator_.ClearLog();
    w->SNo->SetItemIndex(2);
    w->SNoChange(w->SNo);
    EXPECT_EQ(WriteTrace(2), (Trace{"C467=2", "C324=11"}));
    EXPECT_TRUE(WriteTrace(3).empty());
    Press(w->SpeedButton7);
    EXPECT_EQ(WriteTrace(3), (Trace{"C324=10"}));
}

// The list is the spindle everything goes to, and only the user changes it:
// a Receive that fails for the spindle chosen keeps the list and the fields
// as they were, and Transmit then writes the spindle the list shows, which
// keeps its own calibration without the permission; the spindle received
// before gets nothing.
TEST_F(AmpProofread, AFailedReceiveKeepsTheChosenSpindleAndTransmitGoesThere) {
    // Words 0 to 11 of spindle 2 are kept. The fields still show spindle 1's values after the
    // failed receive; the transmit then writes only the ZERO, CAL allowance and override words of
    // spindle 2, and sends nothing to spindle 1.
    TCToolI* w = OpenAmpReceived(1);
    const Words before = ToolMem(2, 0, 12);
    w->SNo->SetItemIndex(1);
    w->SNoChange(w->SNo);
    emulator_.SilenceSpindle(2);
    Click(w->BitBtn4, {{IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(w->SNo->Text(), "02");
    EXPECT_EQ(w->Zer->Text(), "20");
    w->Zer->SetText("15");
    emulator_.ClearLog();
    Click(
        w->BitBtn3,
        {{IDYES, "Transmit the data"}, {IDOK, "completed"}, {IDOK, "tool settings of spindle 2"}});
    EXPECT_TRUE(WriteTrace(1).empty());
    EXPECT_EQ(ToolMem(2, 6, 1), Words{15});
    Words after = ToolMem(2, 0, 12);
    for (int i : {5, 6, 10})
        after[static_cast<size_t>(i)] = before[static_cast<size_t>(i)];
    EXPECT_EQ(after, before);
}

TEST_F(AmpProofread, RecordFilesRoundTripAndShortFilesAreRefused) {
    TCToolI* w = OpenAmpReceived(1);
    FillScreen(w);
    // The monitor runs first so that LiveA and LiveB, saved as zero, show that monitor readings
    // are left out.
    w->Monitor(); // monitor values never go into a file
    const ToolProofreadRecord saved = SavedFile(w, "one.gti");
    EXPECT_EQ(saved.LiveA, 0.0f);
    EXPECT_EQ(saved.LiveB, 0.0f);
    EXPECT_FLOAT_EQ(saved.Full_scale, 123.45f);
    EXPECT_EQ(saved.Full_scale_out, 250);
    EXPECT_EQ(saved.CAL_voltage, 175);
    EXPECT_EQ(saved.ZERO_alowance, 12);
    EXPECT_EQ(saved.CAL_alowance, 34);
    EXPECT_EQ(saved.Override_rate, 1025);
    EXPECT_EQ(saved.OverrideUuseFlag, 1);

    // Opened into another window: the same screen.
    CloseDialog(w);
    w = OpenAmpReceived(1);
    OpenFile(w, Path("one.gti"));
    for (auto [edit, text] : {std::pair{w->Fsc, "123.45"},
                              {w->Fso, "2.50"},
                              {w->Cvo, "1.75"},
                              {w->Zer, "12"},
                              {w->Cal, "34"},
                              {w->Ove, "102.5"}})
        EXPECT_EQ(edit->Text(), text) << edit->Name();
    EXPECT_TRUE(w->SpeedButton1->Down());
    const ToolProofreadRecord again = SavedFile(w, "two.gti");
    EXPECT_EQ(std::memcmp(&again, &saved, sizeof saved), 0);

    // 23 bytes: 9, the screen unchanged. 40 bytes: the first 24.
    const std::string bytes(reinterpret_cast<const char*>(&saved), sizeof saved);
    folder_.Write("short.gti", bytes.substr(0, 23));
    ToolProofreadRecord longer = saved;
    longer.ZERO_alowance = 66;
    // The 16 'x' bytes past the record are ignored, so the longer file's ZERO of 66 reaches the
    // screen.
    folder_.Write("long.gti", std::string(reinterpret_cast<const char*>(&longer), sizeof longer) +
                                  std::string(16, 'x'));
    w->Zer->SetText("5");
    OpenFile(w, Path("short.gti"), {{IDOK, "could not be read"}});
    EXPECT_EQ(w->Zer->Text(), "5");
    EXPECT_EQ(w->Ove->Text(), "102.5");
    OpenFile(w, Path("long.gti"));
    EXPECT_EQ(w->Zer->Text(), "66");
    EXPECT_EQ(w->OpenDialog->Filter, "HDX tool proofread file (*.gti)|*.gti");
    EXPECT_EQ(w->SaveDialog->DefaultExt, "gti");
}

// Opened and saved again, a file gives the same record field by field, in
// either locale; the window leaves the monitor values out of a file and keeps
// the override flag as on or off.
TEST_F(AmpProofread, WhatIsOpenedIsSavedBackUnchanged) {
    // Each case edits a zeroed record, and the file is opened and saved again under both decimal
    // separators. Every field survives as written, except the monitor values, which save as zero,
    // and the flag, which saves as 1 whenever it is not zero (7 becomes 1).
    const struct {
        const char* what;
        std::function<void(ToolProofreadRecord&)> edit;
    } cases[] = {
        {"an ordinary tool",
         [](ToolProofreadRecord& r) {
             r.Full_scale = 123.45f;
             r.Full_scale_out = 250;
             r.CAL_voltage = 175;
             r.ZERO_alowance = 12;
             r.CAL_alowance = 34;
             r.Override_rate = 975;
         }},
        {"numbers at their edges",
         [](ToolProofreadRecord& r) {
             r.Full_scale = -21474.83f;
             r.Full_scale_out = -32768;
             r.CAL_voltage = 65535;
             r.ZERO_alowance = 65535;
             r.CAL_alowance = 0;
             r.Override_rate = -32768;
             r.OverrideUuseFlag = 1;
         }},
        {"monitor values and a flag of 7",
         [](ToolProofreadRecord& r) {
             r.LiveA = 1.5f;
             r.LiveB = -2.25f;
             r.Full_scale_out = 32767;
             r.Override_rate = 32767;
             r.OverrideUuseFlag = 7;
         }},
    };
    TCToolI* w = OpenAmpReceived(1);
    for (const char decimal : {'.', ','}) {
        SetDecimalSeparatorOverride(decimal);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", decimal separator " + decimal);
            ToolProofreadRecord file{};
            c.edit(file);
            folder_.Write("tricky.gti",
                          std::string(reinterpret_cast<const char*>(&file), sizeof file));
            OpenFile(w, Path("tricky.gti"));
            const ToolProofreadRecord saved = SavedFile(w, "saved.gti");
            // Removing the saved file keeps the next pass's save from meeting an existing file,
            // which would raise the "already exists" box.
            std::filesystem::remove(Path("saved.gti"));
            EXPECT_EQ(saved.LiveA, 0.0f);
            EXPECT_EQ(saved.LiveB, 0.0f);
            EXPECT_EQ(saved.Full_scale, file.Full_scale);
            EXPECT_EQ(saved.Full_scale_out, file.Full_scale_out);
            EXPECT_EQ(saved.CAL_voltage, file.CAL_voltage);
            EXPECT_EQ(saved.CAL_alowance, file.CAL_alowance);
            EXPECT_EQ(saved.ZERO_alowance, file.ZERO_alowance);
            EXPECT_EQ(saved.Override_rate, file.Override_rate);
            EXPECT_EQ(saved.OverrideUuseFlag, file.OverrideUuseFlag != 0 ? 1 : 0);
        }
    }
    // Clears the separator override so that later tests run in the usual locale.
    SetDecimalSeparatorOverride(0);
}

// Saving to a disk that cannot take the file warns once; the file already
// there stays as it was and no new or partial file appears.
TEST_F(AmpProofread, SavingToAFullDiskWarnsOnceAndLeavesTheFolderAsItWas) {
    // old.gti is saved once before the limit. Each pass then saves over it (answering Yes to
    // "already exists") or to a new name while writes are capped at 10 bytes; the folder must look
    // the same before and after.
    TCToolI* w = OpenAmpReceived(1);
    FillScreen(w);
    const ToolProofreadRecord old = SavedFile(w, "Tool/old.gti");
    w->Zer->SetText("44");
    for (const std::string name : {"Tool/old.gti", "Tool/new.gti"}) {
        SCOPED_TRACE(name);
        const auto before = ndtest::FolderState(Path("Tool"));
        {
            GTestSeam seam;
            seam.File(Path(name));
            if (name == "Tool/old.gti")
                seam.Box(IDYES, "already exists");
            seam.Box(IDOK, "could not be read or written");
            // The cap lasts only for this inner block, so the folder checks and the final read run
            // without it.
            const ndtest::FileSizeLimit full(10);
            w->BitBtn2->Click();
            EXPECT_TRUE(seam.Done());
        }
        EXPECT_EQ(ndtest::FolderState(Path("Tool")), before);
    }
    EXPECT_EQ(folder_.Read("Tool/old.gti"),
              std::string(reinterpret_cast<const char*>(&old), sizeof old));
}

// Enter in a field opens the keypad with that field's label, range and decimals. The keys typed
// end with Enter, and the field shows the value with the field's decimals: 12.5 becomes 12.50 and
// 95 becomes 95.0.
TEST_F(AmpProofread, KeypadFieldsTakeTheirLabelAndRange) {
    TCToolI* w = OpenAmpReceived(1);
    struct Case {
        TEdit* edit;
        const char* caption;
        double min, max;
        int decimals;
        const char* keys;
        const char* result;
    } cases[] = {
        {w->Fsc, "Full scale", 0, 999.99, 2, "12.5\r", "12.50"},
        {w->Fso, "Full scale output", 0, 3.999, 2, "2\r", "2.00"},
        {w->Cvo, "CAL voltage", 0, 3.999, 2, "1.5\r", "1.50"},
        {w->Zer, "ZERO allowance", 0, 100, 0, "7\r", "7"},
        {w->Cal, "CAL allowance", 0, 100, 0, "8\r", "8"},
        {w->Ove, "Override", 90, 110, 1, "95\r", "95.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        GTestSeam seam;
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
        char enter = '\r';
        w->EditKeyPress(c.edit, enter);
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(c.edit->Text(), c.result);
    }
    EXPECT_TRUE(w->Fsc->ReadOnly());
    EXPECT_FALSE(w->Ove->ReadOnly()); // the override may be typed
}

// At user level 0 the Transmit button is hidden. The window's last position is written to the
// Forms file under [CToolI] when it closes.
TEST_F(AmpProofread, TransmitNeedsUserLevelOneAndThePlaceIsKept) {
    DBase->UserLevel = 0;
    TCToolI* w = OpenAmp(1);
    EXPECT_FALSE(w->BitBtn3->Visible());
    w->SetLeft(77);
    w->SetTop(66);
    CloseDialog(w);
    EXPECT_EQ(GetPrivateProfileInt("CToolI", "FormLeft", 0, FormsFile()), 77);
    EXPECT_EQ(GetPrivateProfileInt("CToolI", "FormTop", 0, FormsFile()), 66);
}

// --- "Current tool" -----------------------------------------------------------------

class CurrentTool : public ToolCalTest {};

// An override of 100.0 is sent as R210=1000. Pressing button 1 sends the flag R248=1, and command
// 3 follows in C324.
TEST_F(CurrentTool, TransmitWritesOverrideAndFlagThenRunsCommandThree) {
    TCToolN* w = OpenCurrent(2);
    EXPECT_EQ(w->Caption(), "Current tool");
    EXPECT_EQ(w->SNo->Text(), "02");
    w->Ove->SetText("100.0");
    Press(w->SpeedButton1);
    emulator_.ClearLog();
    Click(w->BitBtn1, {{IDYES, "Transmit the data"}, {IDOK, "completed"}});
    EXPECT_EQ(WriteTrace(2), (Trace{"R210=1000", "R248=1", "C324=3"}));
    EXPECT_EQ(tools_.Commands(2), std::vector<int>{3});
    ASSERT_EQ(History().size(), 1u);
    EXPECT_NE(History()[0].find("\"02\",\"Transmit\""), std::string::npos) << History()[0];
    EXPECT_NE(History()[0].find("Current tool"), std::string::npos);

    // A failed write: 6, still logged.
    emulator_.FaultWritesTo('R', 248, emu::Fault::Nak);
    Click(w->BitBtn1, {{IDYES, "Transmit the data"}, {IDOK, "Communication"}});
    emulator_.ClearFaults();
    EXPECT_EQ(History().size(), 2u);
}

TEST_F(CurrentTool, ACommandThreeThatNeverFinishesIsNoCompletion) {
    TCToolN* w = OpenCurrent(2);
    w->Ove->SetText("100.0");
    // With command 3 stuck, the window shows the Communication box. Button 1 was never pressed
    // here, so the flag goes out as 0.
    tools_.SetCommandBehaviour(emu::ToolModel::Command::Stuck);
    emulator_.ClearLog();
    Click(w->BitBtn1, {{IDYES, "Transmit the data"}, {IDOK, "Communication"}});
    tools_.SetCommandBehaviour(emu::ToolModel::Command::Clears);
    EXPECT_EQ(WriteTrace(2), (Trace{"R210=1000", "R248=0", "C324=3"}));
    EXPECT_EQ(History().size(), 1u);
}

TEST_F(CurrentTool, AnOverrideThatIsNoNumberIsRefused) {
    TCToolN* w = OpenCurrent(2);
    // 4000 would need 40000 in the override word, so it is refused like text and an empty field;
    // none of the three sends or logs anything.
    for (const char* text : {"abc", "", "4000"}) {
        SCOPED_TRACE(text);
        w->Ove->SetText(text);
        emulator_.ClearLog();
        Click(w->BitBtn1, {{IDOK, "invalid"}});
        EXPECT_EQ(emulator_.LogSize(), 0u);
    }
    EXPECT_TRUE(History().empty());
}

// Button 1 is pressed before the receive to show that a flag of 0 brings button 2 back down. The
// override word 1050 shows as 105.0. The torque pair 12345 reads 123.45 with the override off and
// 123.45 × 1.05 = 129.62 with it on.
TEST_F(CurrentTool, ReceiveWithFlagZeroLeavesOffDownAndTheFactorAtOne) {
    emulator_.Set(3, 'R', kToolBlock + 48, 0);
    emulator_.Set(3, 'R', kToolBlock + 10, 1050);
    emulator_.SetWords(3, 'C', kTorque, Pair(12345));
    TCToolN* w = OpenCurrent(3);
    Press(w->SpeedButton1);
    Click(w->BitBtn2, {{IDOK, "completed"}});
    EXPECT_EQ(w->Ove->Text(), "105.0");
    EXPECT_TRUE(w->SpeedButton2->Down());
    w->Monitor();
    EXPECT_EQ(w->Trq->Caption(), "123.45");
    Press(w->SpeedButton1);
    w->Monitor();
    EXPECT_EQ(w->Trq->Caption(), "129.62");

    emulator_.Set(3, 'R', kToolBlock + 48, 1);
    Click(w->BitBtn2, {{IDOK, "completed"}});
    EXPECT_TRUE(w->SpeedButton1->Down());
}

// The torque pair -250 shows as -2.50 and survives a silent spindle. The monitor timer runs at 500
// ms while button 3 is down.
TEST_F(CurrentTool, AFailedMonitorReadKeepsTheTorque) {
    emulator_.SetWords(1, 'C', kTorque, Pair(-250));
    TCToolN* w = OpenCurrent(1);
    w->Monitor();
    EXPECT_EQ(w->Trq->Caption(), "-2.50");
    emulator_.SilenceSpindle(1);
    w->Monitor();
    emulator_.ClearFaults();
    EXPECT_EQ(w->Trq->Caption(), "-2.50");
    Press(w->SpeedButton3);
    EXPECT_TRUE(w->Timer->Enabled());
    EXPECT_EQ(w->Timer->Interval(), 500);
    Press(w->SpeedButton4);
    EXPECT_FALSE(w->Timer->Enabled());
}

// Auto-zero buttons 5 and 6 are hidden and write nothing when clicked. The position is kept under
// [CToolN].
TEST_F(CurrentTool, TheHiddenAutoZeroButtonsDoNothingAndThePlaceIsKept) {
    TCToolN* w = OpenCurrent(1);
    EXPECT_FALSE(w->SpeedButton5->Visible());
    EXPECT_FALSE(w->SpeedButton6->Visible());
    emulator_.ClearLog();
    w->SpeedButton5->Click();
    w->SpeedButton6->Click();
    EXPECT_EQ(emulator_.LogSize(), 0u);
    w->SetLeft(31);
    w->SetTop(42);
    CloseDialog(w);
    EXPECT_EQ(CToolN, nullptr);
    EXPECT_EQ(GetPrivateProfileInt("CToolN", "FormLeft", 0, FormsFile()), 31);
    EXPECT_EQ(GetPrivateProfileInt("CToolN", "FormTop", 0, FormsFile()), 42);
}

// --- the tool window's Proofread ---------------------------------------------------

TEST_F(AmpProofread, ProofreadOpensTheDialogOfTheToolsKindOnItsSpindle) {
    // Kind 1 opens the HDX tool proofread window, kind 2 the Current tool window, and kind 4
    // nothing. Each window opens owned by the tool window on its spindle 03 and is closed from
    // inside the modal callback.
    struct Case {
        int kind;
        const char* caption; // empty: nothing opens
    } cases[] = {{1, "HDX tool proofread"}, {2, "Current tool"}, {4, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TCTool* tool = Open(3);
        ToolRecord record = EmulatorTool();
        record.TDKind = static_cast<uint16_t>(c.kind);
        Show(tool, record);
        GTestSeam seam;
        std::string shown;
        if (*c.caption) {
            seam.Modal([&](TForm& f) {
                shown = f.Caption();
                EXPECT_EQ(f.Owner(), tool);
                if (auto* d = dynamic_cast<TCToolI*>(&f)) {
                    EXPECT_EQ(CToolI, d);
                    EXPECT_EQ(d->SNo->Text(), "03");
                    d->BitBtn5->Click();
                } else if (auto* n = dynamic_cast<TCToolN*>(&f)) {
                    EXPECT_EQ(CToolN, n);
                    EXPECT_EQ(n->SNo->Text(), "03");
                    n->BitBtn3->Click();
                }
            });
        }
        tool->BitBtn8->Click();
        EXPECT_TRUE(seam.Done());
        EXPECT_EQ(shown, c.caption);
        // After messages run, none of the three window globals may still be set. The tool window
        // is then freed, and the test clears CTool itself before the next pass.
        Application->ProcessMessages();
        EXPECT_EQ(CToolI, nullptr);
        EXPECT_EQ(CToolN, nullptr);
        EXPECT_EQ(CToolC, nullptr);
        tool->Free();
        CTool = nullptr;
    }
}

} // namespace
