// The others view of a backup: what it shows of a seeded and of a zero
// image, how the backup window opens and replaces it, its print-out and its
// texts in the shipped language file.
#include "maintenance/ZTQMasterCBackV.h"
#include "platform/DateTime.h"
#include "platform/Profile.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/maintenance/BackupFixture.h"
#include "tests/support/LanguageCheck.h"
#include "tests/support/Shell.h"

#include <memory>
#include <sstream>

using namespace backup_test;

namespace {

// Puts a 32-bit value into two image words, high word first.
void PutPair(BackupImage& image, int word, int32_t value) {
    // The value goes through uint32_t first, so shifting and masking work on its two's-complement
    // bits. For example, -12345 becomes 0xFFFFCFC7, which gives a high word of 0xFFFF (-1 as
    // int16_t) and a low word of 0xCFC7. View then reads the pair back as -123.45.
    const auto v = static_cast<uint32_t>(value);
    image.Words[word] = static_cast<int16_t>(v >> 16);
    image.Words[word + 1] = static_cast<int16_t>(v & 0xFFFF);
}

std::unique_ptr<BackupImage> SeededImage() {
    auto image = std::make_unique<BackupImage>();
    *image = BackupImage{};
    // Words 100 to 111 hold three pairs per serial channel: a 32-bit baud rate, then a 32-bit
    // device code. 115200 and 0x20005 give "115200" and "Printer". 0x20002 gives an empty name.
    // 0x30000 gives "MR-J3A".
    PutPair(*image, 100, 115200);
    PutPair(*image, 102, 0x20005);
    PutPair(*image, 104, 38400);
    PutPair(*image, 106, 0x20002);
    PutPair(*image, 108, 19200);
    PutPair(*image, 110, 0x30000);
    // ASeededImageShowsEverySetting expects PS_Pot at index 1 for this 2, and the zero image gives
    // -1. So the radio index is the stored value minus one.
    image->Words[685] = 2;
    // These three distinct values match AB_Use at index 1, AB_Sig at index 2 and an empty AB_Mon
    // name (device type 4 has no name).
    image->Words[15] = 1;
    image->Words[14] = 2;
    image->Words[13] = 4;
    // Jog speeds are divided by 100 and shown with SpeedFormat "%1.2f": 1234 gives "12.34", -50
    // gives "-0.50", and 32767 gives "327.67". The unset word 47130 gives "0.00".
    image->Words[47128] = 1234;
    image->Words[47129] = -50;
    image->Words[47131] = 32767;
    // Unlike the speeds, this word is shown unscaled: 80 gives "80".
    image->Words[690] = 80;
    // The system home position is a 32-bit pair shown with StrokeFormat after division by 100.
    PutPair(*image, 47100, -12345);
    // The user home table has two words per entry from word 46630, so entry n sits at 46630 + 2 ×
    // (n − 1). Entry 1 gives "1.00", entry 17 gives 250000 / 100 = "2500.00", and entry 32 gives
    // "-0.07".
    PutPair(*image, 46630, 100);
    PutPair(*image, 46630 + 2 * 16, 250000);
    PutPair(*image, 46630 + 2 * 31, -7);
    // The area signal limits are pairs as well: 5000 gives "50.00" and -100 gives "-1.00".
    PutPair(*image, 47216, 5000);
    PutPair(*image, 47218, -100);
    image->Words[47246] = 5;
    image->Words[47244] = 16;
    image->Words[47147] = 10;
    // Word 47296 and word 190 are the last seeded words. Between them they turn OT_Zeca from the
    // zero image's "Yes" to "No" and PC_Wave from "No" to "Yes".
    image->Words[47296] = 1;
    image->Words[190] = 2;
    return image;
}

class BackupOthers : public BackupTest {
protected:
    // Both formats are fixed here so every decimal caption checked below has two places, whatever
    // the settings file holds.
    void SetUp() override {
        BackupTest::SetUp();
        DBase->SpeedFormat = "%1.2f";
        DBase->StrokeFormat = "%1.2f";
    }
    // The view is owned by the main window and stored in CBackV, as the backup window's own
    // opening does. Tests can then check CBackV after a close.
    TCBackV* View(const BackupImage& image) {
        auto* v = new TCBackV(image, main_);
        CBackV = v;
        return v;
    }
    // The combo lists tables from "01", so index number − 1 picks table number. The change handler
    // is called directly rather than relying on SetItemIndex to run it.
    static void ChooseUserHome(TCBackV* v, int number) {
        v->HP_Pn->SetItemIndex(number - 1);
        v->ComboBoxChange(v->HP_Pn);
    }
};

TEST_F(BackupOthers, ASeededImageShowsEverySetting) {
    TCBackV* v = View(*SeededImage());
    EXPECT_EQ(v->Caption(), "Others view");
    EXPECT_EQ(v->PageControl1->ActivePage(), v->TabSheet1);
    EXPECT_EQ(v->PS_Bau1->Caption(), "115200");
    EXPECT_EQ(v->PS_Dev1->Caption(), "Printer");
    EXPECT_EQ(v->PS_Bau2->Caption(), "38400");
    EXPECT_EQ(v->PS_Dev2->Caption(), ""); // 0x20002 names no device
    EXPECT_EQ(v->PS_Bau3->Caption(), "19200");
    EXPECT_EQ(v->PS_Dev3->Caption(), "MR-J3A");
    EXPECT_EQ(v->PS_Pot->ItemIndex(), 1); // trigger 2 is "Communication"
    EXPECT_EQ(v->AB_Use->ItemIndex(), 1);
    EXPECT_EQ(v->AB_Sig->ItemIndex(), 2);
    EXPECT_FALSE(v->AB_Sig->Visible());
    EXPECT_EQ(v->AB_Mon->Caption(), ""); // device type 4 has no name here
    EXPECT_EQ(v->JS_Jog1->Caption(), "12.34");
    EXPECT_EQ(v->JS_Jog2->Caption(), "-0.50");
    EXPECT_EQ(v->JS_Jog3->Caption(), "0.00");
    EXPECT_EQ(v->JS_Jog4->Caption(), "327.67");
    EXPECT_EQ(v->JS_JogT->Caption(), "80");
    EXPECT_EQ(v->HP_Sys->Caption(), "-123.45");
    EXPECT_EQ(v->HP_Pn->Text(), "01");
    EXPECT_EQ(v->HP_Usr->Caption(), "1.00");
    ChooseUserHome(v, 17);
    EXPECT_EQ(v->HP_Usr->Caption(), "2500.00");
    ChooseUserHome(v, 32);
    EXPECT_EQ(v->HP_Usr->Caption(), "-0.07");
    EXPECT_EQ(v->AS_Upp->Caption(), "50.00");
    EXPECT_EQ(v->AS_Low->Caption(), "-1.00");
    EXPECT_EQ(v->OT_Trci->Caption(), "5");
    EXPECT_EQ(v->OT_Trmt->Caption(), "16");
    EXPECT_EQ(v->OT_Lsi->Caption(), "10");
    EXPECT_EQ(v->OT_Zeca->Caption(), "No");
    EXPECT_EQ(v->PC_Nume->Caption(), "No");
    EXPECT_EQ(v->PC_Wave->Caption(), "Yes");
}

// A zero image takes the first name of each code list and shows zero in every number.
TEST_F(BackupOthers, AZeroImageShowsZerosAndTheFirstNames) {
    TCBackV* v = View(BackupImage{});
    for (TPanel* p : {v->PS_Bau1, v->PS_Bau2, v->PS_Bau3})
        EXPECT_EQ(p->Caption(), "0");
    for (TPanel* p : {v->PS_Dev1, v->PS_Dev2, v->PS_Dev3})
        EXPECT_EQ(p->Caption(), "PC App");
    EXPECT_EQ(v->AB_Mon->Caption(), "None");
    EXPECT_EQ(v->AB_Use->ItemIndex(), 0);
    EXPECT_EQ(v->PS_Pot->ItemIndex(), -1); // the port setting never writes 0
    EXPECT_EQ(v->OT_Zeca->Caption(), "Yes");
    EXPECT_EQ(v->PC_Nume->Caption(), "No");
    EXPECT_EQ(v->PC_Wave->Caption(), "No");
    EXPECT_EQ(v->HP_Sys->Caption(), "0.00");
}

// Only the listed codes have names. Neighbouring values such as 1 and 0x20002, and all-ones, give
// an empty text rather than the nearest name.
TEST_F(BackupOthers, TheNamesOfDeviceCodesAndTypes) {
    const std::pair<uint32_t, const char*> codes[] = {
        {0, "PC App"},        {0x10007, "PC App(ASCII)"}, {0x20001, "ZTQ"},
        {0x20005, "Printer"}, {0x2000B, "LED DISPLAY"},   {0x30000, "MR-J3A"},
        {0x20002, ""},        {0xFFFFFFFF, ""},           {1, ""}};
    for (const auto& [code, text] : codes)
        EXPECT_EQ(TCBackV::DeviceText(code), text) << code;
    const std::pair<int, const char*> types[] = {
        {0, "None"}, {1, "CC-Link"}, {2, "DeviceNet"}, {3, "Profibus DP"}, {4, ""}, {-1, ""}};
    for (const auto& [type, text] : types)
        EXPECT_EQ(TCBackV::DeviceTypeText(type), text) << type;
}

// The view is read-only: setting another index on either radio group is undone back to what the
// image holds.
TEST_F(BackupOthers, AClickDoesNotChangeWhatTheImageChose) {
    TCBackV* v = View(*SeededImage());
    v->AB_Use->SetItemIndex(0);
    EXPECT_EQ(v->AB_Use->ItemIndex(), 1);
    v->PS_Pot->SetItemIndex(0);
    EXPECT_EQ(v->PS_Pot->ItemIndex(), 1);
}

// Words 100 and 101 hold 1 and 0xC200, which make 0x1C200 = 115200 for channel 1. Word 47128
// holding 250 shows as "2.50".
TEST_F(BackupOthers, TheBackupWindowOpensAViewOfItsImageThatOutlivesIt) {
    Fill(2, 1);
    emulator_.SetWords(2, 'R', 100, {1, static_cast<int16_t>(0xC200)});
    emulator_.SetWords(2, 'R', 47128, {250});
    TCBack* w = Open(2);
    Click(w->BitBtn4);
    ASSERT_TRUE(w->BitBtn12->Enabled());
    Click(w->BitBtn12);
    TCBackV* first = CBackV;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner(), main_);
    EXPECT_EQ(first->PS_Bau1->Caption(), "115200");
    EXPECT_EQ(first->JS_Jog1->Caption(), "2.50");

    // A second click replaces the open view with one of the image as it is now.
    emulator_.SetWords(2, 'R', 47128, {300});
    // A fresh receive is needed before the second click so the view is built from the changed word
    // 300, which shows as "3.00".
    Click(w->BitBtn4);
    Click(w->BitBtn12);
    ASSERT_NE(CBackV, nullptr);
    EXPECT_EQ(CBackV->JS_Jog1->Caption(), "3.00");
    // Only one TCBackV among the MDI children proves the second click replaced the first view
    // rather than adding one.
    int views = 0;
    for (int i = 0; i < main_->MDIChildCount(); ++i)
        views += main_->MDIChildren(i)->ClassName() == "TCBackV";
    EXPECT_EQ(views, 1);

    // ProcessMessages lets the deferred close finish. After that, CBack is cleared while the view,
    // owned by the main window, keeps its content.
    w->Close();
    Application->ProcessMessages();
    ASSERT_EQ(CBack, nullptr);
    ASSERT_NE(CBackV, nullptr);
    EXPECT_EQ(CBackV->JS_Jog1->Caption(), "3.00");
}

// Table 17 is chosen so the printed "Table No." line shows a non-first entry with its unit.
TEST_F(BackupOthers, PrintHoldsTheTitleAndEveryTabOnItsFirstPage) {
    TCBackV* v = View(*SeededImage());
    ChooseUserHome(v, 17);
    const std::string pdf = Path("others.pdf");
    Printer()->SetOutputFileName(pdf);
    {
        GTestSeam seam;
        seam.Print(true);
        v->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    Printer()->SetOutputFileName("");
    // The words in reading order, one blank between them, then laid out as
    // printed.
    std::string words;
    {
        // Without -layout, pdftotext's words are joined by single blanks. Multi-word headings then
        // match even where the page wraps them.
        std::istringstream in(Shell("pdftotext -f 1 -l 1 '" + pdf + "' - 2>/dev/null"));
        for (std::string word; in >> word;)
            words += word + " ";
    }
    // With -layout the columns keep their places, so a label and its value share one text line.
    // The line lambda below relies on this.
    const std::string text = Shell("pdftotext -f 1 -l 1 -layout '" + pdf + "' - 2>/dev/null");
    ASSERT_FALSE(text.empty());
    for (const char* s : {"Backup others", "Port setting", "AnyBus", "JOG speed", "Home position",
                          "Area signal", "Others", "PC watch"})
        EXPECT_NE(words.find(s), std::string::npos) << s << "\n" << words;
    // The expected date is formatted the same way as the page header, from DBase->DateFormat and
    // the current time.
    const std::string date = FormatDateTime(DBase->DateFormat, Now());
    EXPECT_NE(text.find("The printing date : " + date), std::string::npos) << text;
    // Label and value beside each other on one line.
    auto line = [&text](const std::string& part) {
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (l.find(part) != std::string::npos)
                return l;
        return std::string();
    };
    EXPECT_NE(line("RS-232C CH1").find("115200"), std::string::npos) << text;
    EXPECT_NE(line("RS-232C CH1").find("Printer"), std::string::npos) << text;
    EXPECT_NE(line("Printer output trigger").find("Communication"), std::string::npos) << text;
    EXPECT_NE(line("Loadrate sampling interval").find("5"), std::string::npos) << text;
    EXPECT_NE(line("Table No.").find("17"), std::string::npos) << text;
    EXPECT_NE(line("Table No.").find("2500.00 mm"), std::string::npos) << text;
}

// When the print dialog is declined, no PDF is written, yet the printer font setting is still
// saved to the main settings file.
TEST_F(BackupOthers, ACancelledPrintOnlyKeepsThePrinterSettings) {
    TCBackV* v = View(BackupImage{});
    const std::string pdf = Path("none.pdf");
    Printer()->SetOutputFileName(pdf);
    {
        GTestSeam seam;
        seam.Print(false);
        v->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    Printer()->SetOutputFileName("");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(GetPrivateProfileString("Printer", "FontName", "", TDBase::MainSettingsFile()),
              "Arial");
}

// The state is set to wsNormal first so Left and Top apply. BitBtn2 closes the view, and
// ProcessMessages lets the close run so the place is written under "CBackV".
TEST_F(BackupOthers, ThePlaceIsKeptInItsSection) {
    TCBackV* v = View(BackupImage{});
    v->SetWindowState(wsNormal);
    v->SetLeft(37);
    v->SetTop(21);
    v->BitBtn2->Click();
    Application->ProcessMessages();
    EXPECT_EQ(CBackV, nullptr);
    EXPECT_EQ(GetPrivateProfileString("CBackV", "FormLeft", "", FormsFile()), "37");
    EXPECT_EQ(GetPrivateProfileString("CBackV", "FormTop", "", FormsFile()), "21");
}

// "Yes" and "No" are let through as texts of the section that are not control names.
TEST_F(BackupOthers, EveryEntryOfItsSectionNamesAControlOrAText) {
    TCBackV* v = View(BackupImage{});
    EXPECT_EQ(v->Name(), "CBackV");
    ExpectTranslatedAsShipped(v, "CBackV", {"Yes", "No"});
}

} // namespace
