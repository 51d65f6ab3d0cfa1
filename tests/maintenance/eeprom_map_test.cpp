// "EEPROM map" headless through the dialog seam against the emulator: the
// page in the byte and word views, editing in decimal and hexadecimal,
// writing a page back, clearing the EEPROM, and the window's settings.
#include "core/shell/Commands.h"
#include "core/shell/Dispatcher.h"
#include "maintenance/Register.h"
#include "maintenance/ZTQMasterCDebu2.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "tests/maintenance/MaintenanceInfoFixture.h"

#include <chrono>
#include <functional>
#include <string>

using namespace maint_test;

namespace {

// SetUp stores the zero-based index of this spindle, "4", as SpindleNo, so every window opens on
// spindle 5.
constexpr int kEepromSpindle = 5;

class EepromMap : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        WritePrivateProfileString("CDebu2", "SpindleNo", IntToStr(kEepromSpindle - 1), FormsFile());
        // Byte i of page 2 is 0x10 * i + i, since i % 16 is i for 0..15. Byte 3 is 0x33 and byte
        // 15 is 0xFF; the tests below check these values.
        std::vector<uint8_t> bytes(16);
        for (int i = 0; i < 16; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(0x10 * (i % 16) + i);
        maint_->SetPage(kEepromSpindle, 2, PageOf(bytes));
    }
    void TearDown() override {
        // A window closed by the test itself, as with Escape, leaves CDebu2 null, so only one
        // still open is freed.
        if (CDebu2)
            CDebu2->Free();
        MaintenanceTest::TearDown();
    }
    // Opens the window on `page` in the view `type` (0 byte, 1 word).
    TCDebu2* Open(int page, int type = 0) {
        // Page and Type are written before the window is constructed because it takes its settings
        // from the profile when it opens.
        WritePrivateProfileString("CDebu2", "Page", IntToStr(page), FormsFile());
        WritePrivateProfileString("CDebu2", "Type", IntToStr(type), FormsFile());
        CDebu2 = new TCDebu2(nullptr);
        return CDebu2;
    }
    // Row 0 is the header and is skipped. CellText gives the text as displayed, so it follows the
    // decimal or hexadecimal menu choice.
    static std::vector<std::string> Column(const TCDebu2* w, int col) {
        std::vector<std::string> out;
        for (int r = 1; r < w->StringGrid->RowCount(); ++r)
            out.push_back(w->CellText(col, r));
        return out;
    }
    // Types `text` into the value cell of `row` through the in-place editor.
    static void Type(TCDebu2* w, int row, const std::string& text) {
        // The value is column 2. Leaving editor mode commits the text, and the window converts it
        // then, so "1FF" is stored as "511".
        w->StringGrid->FocusCell(2, row);
        w->StringGrid->SetEditorMode(true);
        w->StringGrid->SetEditorText(text);
        w->StringGrid->SetEditorMode(false);
    }
};

// The byte view has 16 rows plus the header, hence 17. Page 2's addresses run 32 to 47, 16 bytes a
// page.
TEST_F(EepromMap, PageTwoInTheByteAndWordViews) {
    TCDebu2* w = Open(2);
    EXPECT_EQ(w->Caption(), "EEPROM map");
    EXPECT_EQ(w->StringGrid->RowCount(), 17);
    EXPECT_EQ(w->StringGrid->Height(), TCDebu2::kByteViewHeight);
    std::vector<std::string> addresses, values;
    for (int i = 0; i < 16; ++i) {
        addresses.push_back(std::to_string(32 + i));
        values.push_back(std::to_string(0x10 * i + i));
    }
    EXPECT_EQ(Column(w, 1), addresses);
    EXPECT_EQ(Column(w, 2), values);
    EXPECT_EQ(w->CellText(0, 1), "00");
    EXPECT_EQ(w->CellText(2, 0), "Value");

    // In the word view each word pairs two bytes with the later byte high. The first word is bytes
    // 0x00 and 0x11, so 0x1100; the last is 0xEE and 0xFF, shown in hexadecimal as FFEE.
    w->Typ->SetItemIndex(1);
    w->ComboBoxChange(w->Typ);
    EXPECT_EQ(w->StringGrid->RowCount(), 9);
    EXPECT_EQ(w->StringGrid->Height(), TCDebu2::kWordViewHeight);
    EXPECT_EQ(Column(w, 1),
              std::vector<std::string>({"32", "34", "36", "38", "40", "42", "44", "46"}));
    EXPECT_EQ(w->CellText(2, 1), std::to_string(0x1100));
    w->MenuItem2->Click();
    EXPECT_TRUE(w->MenuItem2->Checked());
    EXPECT_FALSE(w->MenuItem1->Checked());
    EXPECT_EQ(w->CellText(2, 8), "FFEE");
}

// The editor shows the hexadecimal view, so row 3 (byte 2) opens as "22". Hex "1FF" is kept as
// decimal 511 but displayed as FF, and the unreadable "zz" becomes 0.
TEST_F(EepromMap, AHexEntryIsStoredAsDecimalAndWrittenAsItsLowByte) {
    TCDebu2* w = Open(2);
    w->MenuItem2->Click();
    w->StringGrid->FocusCell(2, 3);
    w->StringGrid->SetEditorMode(true);
    EXPECT_EQ(w->StringGrid->EditorText(), "22"); // the editor shows the view
    w->StringGrid->SetEditorMode(false);
    Type(w, 1, "1FF");
    EXPECT_EQ(w->StringGrid->Cells(2, 1), "511");
    EXPECT_EQ(w->CellText(2, 1), "FF");
    Type(w, 2, "zz");
    EXPECT_EQ(w->StringGrid->Cells(2, 2), "0");
    w->MenuItem1->Click();
    Type(w, 3, "65");
    EXPECT_EQ(w->StringGrid->Cells(2, 3), "65");

    emulator_.ClearLog();
    // No sends nothing to the emulator. Yes writes the low byte of 511, so 0xFF lands in byte 0,
    // while byte 3 keeps 0x33 and no history line is added.
    Click(w->BitBtn1, {{IDNO, "Write the values shown to page 2 of spindle 5?"}});
    EXPECT_EQ(emulator_.LogSize(), 0u);
    Click(w->BitBtn1,
          {{IDYES, "Write the values shown to page 2 of spindle 5?"}, {IDOK, "completed"}});
    const auto bytes = PageBytes(kEepromSpindle, 2);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 65);
    EXPECT_EQ(bytes[3], 0x33); // untouched
    EXPECT_EQ(HistoryLines(), 0);
}

// The question names page 2 of spindle 5 whenever the target differs from the source of the bytes
// shown, or a read has failed since. Only a later good read makes it plain again.
TEST_F(EepromMap, WriteNamesWhereTheBytesShownWereReadFrom) {
    // Page 3 of spindle 5 and page 2 of spindle 7 hold bytes of their own.
    const Page own3{3, 3, 3, 3, 3, 3, 3, 3}, own7{7, 7, 7, 7, 7, 7, 7, 7};
    const Page page2 = maint_->GetPage(kEepromSpindle, 2);
    const char* kOther = "The values shown were read from page 2 of spindle 5, and no read has "
                         "succeeded since.\nWrite them to page %d of spindle %d?";
    struct Case {
        const char* what;
        std::function<void(TCDebu2*)> act;
        int spindle, page; // where Write writes
        bool other;        // the question names page 2 of spindle 5
    };
    const Case cases[] = {
        {"read just now", [](TCDebu2*) {}, kEepromSpindle, 2, false},
        {"another spindle chosen",
         [](TCDebu2* w) {
             // Item 6 is spindle 7.
             w->SNo->SetItemIndex(6);
             w->ComboBoxChange(w->SNo);
         },
         7, 2, true},
        {"another page whose read failed",
         [this](TCDebu2* w) {
             // While the EEPROM is busy, reading the new page fails with a "Communication" box,
             // and the table keeps page 2's bytes.
             maint_->SetEepromBusy(true);
             GTestSeam seam;
             seam.Box(IDOK, "Communication");
             w->Pag->SetItemIndex(3);
             w->ComboBoxChange(w->Pag);
             EXPECT_TRUE(seam.Done());
             maint_->SetEepromBusy(false);
         },
         kEepromSpindle, 3, true},
        {"the same page whose read failed",
         [this](TCDebu2* w) {
             maint_->SetEepromBusy(true);
             Click(w->BitBtn2, {{IDOK, "Communication"}});
             maint_->SetEepromBusy(false);
         },
         kEepromSpindle, 2, true},
        {"a failed read, then a good one",
         [this](TCDebu2* w) {
             // The failed read is followed by a good one, so the question goes back to the plain
             // form.
             maint_->SetEepromBusy(true);
             Click(w->BitBtn2, {{IDOK, "Communication"}});
             maint_->SetEepromBusy(false);
             Click(w->BitBtn2, {});
         },
         kEepromSpindle, 2, false},
    };
    // The pages and SpindleNo are reset each time, since a case may leave another spindle saved
    // when its window is freed. Answering No must send nothing and leave the other pages as they
    // were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maint_->SetPage(kEepromSpindle, 2, page2);
        maint_->SetPage(kEepromSpindle, 3, own3);
        maint_->SetPage(7, 2, own7);
        WritePrivateProfileString("CDebu2", "SpindleNo", IntToStr(kEepromSpindle - 1), FormsFile());
        TCDebu2* w = Open(2);
        c.act(w);
        const std::string question =
            c.other ? Format(kOther, c.page, c.spindle)
                    : Format("Write the values shown to page %d of spindle %d?", c.page, c.spindle);
        emulator_.ClearLog();
        GTestSeam no;
        no.Box(IDNO, question);
        w->BitBtn1->Click();
        EXPECT_TRUE(no.Done());
        ASSERT_EQ(no.Log.size(), 1u);
        EXPECT_EQ(no.Log[0].text, question);
        EXPECT_EQ(no.Log[0].caption, "Confirmation");
        EXPECT_EQ(emulator_.LogSize(), 0u);
        EXPECT_EQ(maint_->GetPage(kEepromSpindle, 3), own3);
        EXPECT_EQ(maint_->GetPage(7, 2), own7);
        w->Free();
    }

    // Yes copies the bytes shown to the page and spindle the question
    // named; a second Write then asks plainly.
    WritePrivateProfileString("CDebu2", "SpindleNo", IntToStr(kEepromSpindle - 1), FormsFile());
    // Yes copies spindle 5's page 2 bytes to page 2 of spindle 7. Spindle 5's page is unchanged,
    // and the next Write names spindle 7 plainly.
    TCDebu2* w = Open(2);
    w->SNo->SetItemIndex(6);
    w->ComboBoxChange(w->SNo);
    Click(w->BitBtn1, {{IDYES, "Write them to page 2 of spindle 7?"}, {IDOK, "completed"}});
    EXPECT_EQ(maint_->GetPage(7, 2), page2);
    EXPECT_EQ(maint_->GetPage(kEepromSpindle, 2), page2);
    Click(w->BitBtn1, {{IDNO, "Write the values shown to page 2 of spindle 7?"}});
}

// Clear sends the single tool command 16. Every page then reads back all ones, so a fresh read
// shows 255 in the last byte row.
TEST_F(EepromMap, ClearFillsEveryPageAndAStuckRegisterFails) {
    TCDebu2* w = Open(32);
    EXPECT_EQ(w->Pag->Text(), "32");
    Click(w->BitBtn3, {{IDNO, "Clear"}});
    EXPECT_TRUE(tool_->Commands(kEepromSpindle).empty());
    Click(w->BitBtn3, {{IDYES, "Clear"}, {IDOK, "completed"}});
    EXPECT_EQ(tool_->Commands(kEepromSpindle), std::vector<int>({16}));
    for (int page : {0, 2, 13, 32})
        EXPECT_EQ(maint_->GetPage(kEepromSpindle, page), (Page{-1, -1, -1, -1, -1, -1, -1, -1}))
            << page;
    Click(w->BitBtn2, {});
    EXPECT_EQ(w->CellText(2, 16), "255");

    // With the command stuck, Clear polls R 324 exactly 100 times before the "Communication" box,
    // and the test expects at least 100 × 50 ms = 5 s to pass.
    tool_->SetCommandBehaviour(emu::ToolModel::Command::Stuck);
    emulator_.ClearLog();
    const auto start = std::chrono::steady_clock::now();
    Click(w->BitBtn3, {{IDYES, "Clear"}, {IDOK, "Communication"}});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100 * 50));
    size_t polls = 0;
    for (const auto& e : emulator_.Log())
        polls += e.valid && e.request.command == 'R' && e.request.address == 324;
    EXPECT_EQ(polls, 100u);
}

TEST_F(EepromMap, PageThirtyTwoReadsAndWrites) {
    // In the word view, page 32's last word 0x1234 shows as 4660 at address 526: page base 32 × 16
    // = 512, plus offset 14 for word 8.
    maint_->SetPage(kEepromSpindle, 32, {1, 2, 3, 4, 5, 6, 7, 0x1234});
    TCDebu2* w = Open(0, 1);
    w->Pag->SetItemIndex(32);
    w->ComboBoxChange(w->Pag);
    EXPECT_EQ(w->CellText(2, 8), "4660");
    EXPECT_EQ(w->CellText(1, 8), "526");
    Type(w, 1, "9");
    Click(w->BitBtn1, {{IDYES, "to page 32 of spindle 5?"}, {IDOK, "completed"}});
    EXPECT_EQ(maint_->GetPage(kEepromSpindle, 32)[0], 9);

    // A failed read keeps the table.
    maint_->SetEepromBusy(true);
    // A failed read leaves the table as it was, so 4660 is still shown.
    Click(w->BitBtn2, {{IDOK, "Communication"}});
    EXPECT_EQ(w->CellText(2, 8), "4660");
}

// SpindleNo 77, page 99 and type 5 are out of range and fall back to spindle 01, page 0 and the
// byte view.
TEST_F(EepromMap, EscapeClosesTheWindowAndTheSettingsAreBounded) {
    WritePrivateProfileString("CDebu2", "SpindleNo", "77", FormsFile());
    TCDebu2* w = Open(99, 5);
    EXPECT_EQ(w->SNo->Text(), "01");
    EXPECT_EQ(w->Pag->Text(), "0");
    EXPECT_EQ(w->Typ->Text(), "byte");
    w->Pag->SetItemIndex(7);
    w->Typ->SetItemIndex(1);
    // Escape is consumed (the key is set to 0), and the window is gone once messages are
    // processed. Closing saves page 7 and the word view.
    char key = 27;
    w->FormKeyPress(w, key);
    EXPECT_EQ(key, 0);
    Application->ProcessMessages();
    EXPECT_EQ(CDebu2, nullptr);
    EXPECT_EQ(GetPrivateProfileInt("CDebu2", "Page", -1, FormsFile()), 7);
    EXPECT_EQ(GetPrivateProfileInt("CDebu2", "Type", -1, FormsFile()), 1);

    // Opening through the registered command creates a new window from the saved settings: page 7
    // in the word view, with 9 rows.
    MainDispatcher().Clear();
    RegisterMaintenanceWindows();
    OpenContext context;
    EXPECT_EQ(MainDispatcher().Dispatch(cmd::DebugEepromMap, context, [](int) {}),
              DispatchOutcome::Created);
    ASSERT_NE(CDebu2, nullptr);
    EXPECT_EQ(CDebu2->Pag->Text(), "7");
    EXPECT_EQ(CDebu2->StringGrid->RowCount(), 9);
    MainDispatcher().Clear();
}

} // namespace
