/*
 * Shows the settings of one backup image on seven read-only tabs and prints them: ports, fieldbus,
 * JOG, home positions, area signal, other settings and the PC watch flags. The constructor copies
 * the image and builds the form. FormShow restores the window's place, opens the first tab and
 * runs ShowImage, which turns image words into panel captions, radio choices and the 32 user home
 * values. ComboBoxChange then shows the chosen user home, and RadioGroupClick undoes every click.
 * PrintView prints the captions the controls hold at that moment through PrintTab, PrintGroup and
 * PrintRadio, so it gives the image's values only after ShowImage has run.
 */
#include "maintenance/ZTQMasterCBackV.h"

#include "core/services/Language.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

FormRef<TCBackV> CBackV;

namespace {

// Key for both the window placement and the language texts.
constexpr const char* kBackVSection = "CBackV";
constexpr const char* kPrintTitle = "Backup others";

// Image words (controller R numbers) of the settings shown.
constexpr int kPorts = 100;   // 4 words a port: baud rate, device code
constexpr int kPcWatch = 190; // bit 0 numerical, bit 1 wave
constexpr int kPrinterTrigger = 685;
constexpr int kJogThrust = 690;
constexpr int kDeviceType = 13;
constexpr int kStopSignal = 14;
constexpr int kTypeSelection = 15;
constexpr int kUserHomes = 46630; // 32 values of 2 words
constexpr int kSysHome = 47100;
constexpr int kJogSpeeds = 47128; // 4 words
constexpr int kLoadStrokeInterval = 47147;
constexpr int kAreaUpper = 47216;
constexpr int kAreaLower = 47218;
constexpr int kLoadrateMeanTimes = 47244;
constexpr int kLoadrateInterval = 47246;
constexpr int kZeroCalExecution = 47296;
// Checks at compile time that the highest word read here, ZERO,CAL execution, lies below
// BackupImage::kZoneStart.
static_assert(kZeroCalExecution < BackupImage::kZoneStart);

std::string BackVTranslated(const char* key, const char* def) {
    // Falls back to the untranslated default when no language service is loaded.
    return Language ? Language->GetText(kBackVSection, key, def) : std::string(def);
}

std::string YesNo(bool yes) {
    return yes ? BackVTranslated("Yes", "Yes") : BackVTranslated("No", "No");
}

std::string Formatted(const std::string TDBase::*format, double value) {
    // Takes the display format from the DBase member given, e.g. &TDBase::StrokeFormat, or "%1.2f"
    // when no database is loaded, so 12.5 shows as 12.50.
    return kit::FormatValue(DBase ? DBase->*format : std::string("%1.2f"), value);
}

// A value and the unit printed after it.
std::string WithUnit(const TPanel* value, const TLabel* unit) {
    // Value and unit are joined by one space, e.g. "1000.00 mm".
    return value->Caption() + " " + unit->Caption();
}

} // namespace

TCBackV::TCBackV(const BackupImage& image, TComponent* Owner)
    : TForm(Owner), image_(std::make_unique<BackupImage>(image)) {
    BuildCBackV(this);
    kit::AddNumberItems(HP_Pn, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

// Maps a 32-bit port device code, read as two words with the high word first, to a name; a code
// not listed gives an empty caption.
std::string TCBackV::DeviceText(uint32_t code) {
    switch (code) {
    case 0:
        return "PC App";
    case 0x10007:
        return "PC App(ASCII)";
    case 0x20001:
        return "ZTQ";
    case 0x20005:
        return "Printer";
    case 0x2000B:
        return "LED DISPLAY";
    case 0x30000:
        return "MR-J3A";
    default:
        return "";
    }
}

std::string TCBackV::DeviceTypeText(int type) {
    static const char* const kTypes[4] = {"None", "CC-Link", "DeviceNet", "Profibus DP"};
    // Only types 0 to 3 have names; a negative or larger word gives an empty caption.
    return type >= 0 && type < 4 ? kTypes[type] : "";
}

void TCBackV::FormShow(TObject*) {
    RestorePlacement(this, kBackVSection);
    PageControl1->SetActivePage(TabSheet1);
    // The image is read again on each show, which also resets the user home choice to table entry
    // 1.
    ShowImage();
}

void TCBackV::FormCloseQuery(TObject*, bool&) {
    // Only keeps the window place; CanClose is left untouched, so closing is never refused.
    SaveSettings();
}

void TCBackV::SaveSettings() {
    SavePlacement(this, kBackVSection);
}

void TCBackV::FormClose(TObject*, TCloseAction& Action) {
    // The form frees itself once closed.
    Action = caFree;
}

void TCBackV::ShowImage() {
    const int16_t* w = image_->Words;
    auto word = [w](int n) { return static_cast<uint16_t>(w[n]); };
    // Two words, high word first.
    auto pair = [word](int n) {
        // E.g. words 0x0001 and 0x86A0 give 100000, which a stroke panel shows as 1000.00 after
        // division by 100. Each word is taken unsigned, so a low word with its top bit set cannot
        // spill into the high word.
        return static_cast<int32_t>(static_cast<uint32_t>(word(n)) << 16 | word(n + 1));
    };
    // The image's choice of a radio group, kept in its Tag, which a click
    // cannot change.
    auto choose = [](TRadioGroup* g, int item) {
        // An item outside the group's list stores -1, so no item is selected and RadioGroupClick
        // keeps it that way.
        g->Tag = item >= 0 && item < g->Items()->Count() ? item : -1;
        g->SetItemIndex(g->Tag);
    };

    TPanel* bauds[3] = {PS_Bau1, PS_Bau2, PS_Bau3};
    TPanel* devices[3] = {PS_Dev1, PS_Dev2, PS_Dev3};
    for (int i = 0; i < 3; ++i) {
        // Port i uses words 100 + 4i: the baud rate pair, then the device code pair; e.g. the
        // third port (i = 2) reads words 108 to 111.
        bauds[i]->SetCaption(IntToStr(pair(kPorts + 4 * i)));
        devices[i]->SetCaption(DeviceText(static_cast<uint32_t>(pair(kPorts + 4 * i + 2))));
    }
    // The port setting writes the trigger as its item number + 1.
    choose(PS_Pot, w[kPrinterTrigger] - 1);

    // The type selection and stop signal words index the groups' items directly.
    choose(AB_Use, w[kTypeSelection]);
    choose(AB_Sig, w[kStopSignal]);
    AB_Mon->SetCaption(DeviceTypeText(w[kDeviceType]));

    TPanel* jogs[4] = {JS_Jog1, JS_Jog2, JS_Jog3, JS_Jog4};
    // Speeds are stored in hundredths, so a word of 1234 shows as 12.34 in the speed format.
    for (int i = 0; i < 4; ++i)
        jogs[i]->SetCaption(Formatted(&TDBase::SpeedFormat, w[kJogSpeeds + i] * 0.01));
    JS_JogT->SetCaption(IntToStr(w[kJogThrust]));

    HP_Sys->SetCaption(Formatted(&TDBase::StrokeFormat, pair(kSysHome) / 100.0));
    // Entry n takes the pair at words 46630 + 2n, e.g. entry 1 (n = 0) reads 46630 and 46631;
    // values are kept for ComboBoxChange.
    for (int n = 0; n < 32; ++n)
        userHome_[n] = static_cast<float>(pair(kUserHomes + 2 * n) / 100.0);
    HP_Pn->SetItemIndex(0);
    // Shows entry 1 in HP_Usr at once.
    ComboBoxChange(HP_Pn);

    AS_Upp->SetCaption(Formatted(&TDBase::StrokeFormat, pair(kAreaUpper) / 100.0));
    AS_Low->SetCaption(Formatted(&TDBase::StrokeFormat, pair(kAreaLower) / 100.0));

    OT_Trci->SetCaption(IntToStr(w[kLoadrateInterval]));
    OT_Trmt->SetCaption(IntToStr(w[kLoadrateMeanTimes]));
    OT_Lsi->SetCaption(IntToStr(w[kLoadStrokeInterval]));
    // Shows Yes when the word is 0 and No for any other value.
    OT_Zeca->SetCaption(YesNo(w[kZeroCalExecution] == 0));

    // Bit 0 of word 190 gives Numerical and bit 1 gives Wave; the other bits are ignored.
    PC_Nume->SetCaption(YesNo((word(kPcWatch) & 1) != 0));
    PC_Wave->SetCaption(YesNo((word(kPcWatch) & 2) != 0));
}

void TCBackV::ComboBoxChange(TObject*) {
    const int index = HP_Pn->ItemIndex();
    // List index 0 is table entry 1; with no choice (-1) the value panel is cleared.
    HP_Usr->SetCaption(index >= 0 && index < 32 ? Formatted(&TDBase::StrokeFormat, userHome_[index])
                                                : std::string());
}

void TCBackV::RadioGroupClick(TObject* Sender) {
    auto* g = dynamic_cast<TRadioGroup*>(Sender);
    // Reselects the item that ShowImage stored in Tag, so a click never changes the shown setting.
    if (g && g->ItemIndex() != g->Tag)
        g->SetItemIndex(g->Tag);
}

void TCBackV::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 0 (Print) prints; any other tag, such as Close's 1, closes the window.
    if (button->Tag == 0)
        PrintView();
    else
        Close();
}

// --- print-out -----------------------------------------------------------------

void TCBackV::PrintTab(TPrint& print, const TTabSheet* tab) {
    // The tab's caption is printed in column 0 between two rules.
    print.DrawRule(0, 7);
    print.PrintColumnText(0, tab->Caption(), 0);
    print.DrawRule(0, 7);
}

void TCBackV::PrintGroup(TPrint& print, const std::string& caption,
                         std::initializer_list<Pair> pairs) {
    // Two pairs a row, label and value in columns 2 and 3, then 4 and 5; a
    // text wider than its column moves what follows it to the right, or the
    // pair to the next row, so no text runs into another.
    constexpr int kFirst = 2, kColumns = 8;
    print.PrintColumnText(0, caption, 0);
    int column = kFirst, inRow = 0;
    for (const Pair& p : pairs) {
        // The number of columns each text takes, as the printer measures it.
        const int label = print.ColumnSpan(p.first), value = print.ColumnSpan(p.second);
        // E.g. with spans of 1, the first pair goes to columns 2 and 3, the second to 4 and 5, and
        // a third starts a new row. A second pair with spans 3 and 2 starting at column 4 needs 4
        // + 3 + 2 = 9 > 8 and moves down a row. The first pair of a row is never moved.
        if (inRow == 2 || (inRow > 0 && column + label + value > kColumns)) {
            kit::EndPrintRow(print);
            column = kFirst;
            inRow = 0;
        }
        print.PrintColumnText(column, p.first, 0);
        // A label wider than the row still keeps its value in the last column, 7.
        print.PrintColumnText(std::min(column + label, kColumns - 1), p.second, 0);
        column += label + value;
        ++inRow;
    }
    // Ends the last row even when pairs is empty, so the caption stands on its own line.
    kit::EndPrintRow(print);
}

void TCBackV::PrintRadio(TPrint& print, TRadioGroup* group) {
    const int item = group->ItemIndex();
    print.PrintColumnText(0, group->Caption(), 0);
    // The value is left empty when the group has no item chosen (-1).
    print.PrintColumnText(2, item >= 0 ? group->Items()->Strings(item) : std::string(), 0);
    kit::EndPrintRow(print);
}

void TCBackV::PrintView() {
    TPrint print;
    // The printer settings are kept (when print goes) whether or not the
    // job began.
    if (!print.BeginPrint(kPrintTitle, 0))
        return;
    print.PrintText(kPrintTitle, 14, 0, false);
    print.AdvanceLines(1);
    // The date follows the database's date format, or yyyy/mm/dd when there is none; the literal
    // words are quoted so FormatDateTime prints them as they stand.
    const std::string date = DBase ? DBase->DateFormat : std::string("yyyy/mm/dd");
    print.PrintLineText(FormatDateTime("'The printing date : '" + date, Now()));
    print.AdvanceLines(2);
    // Eight columns, matching kColumns in PrintGroup.
    print.SetColumnCount(8);

    auto caption = [](const TControl* c) { return c->Caption(); };
    PrintTab(print, TabSheet1);
    PrintGroup(print, GroupBox1->Caption(),
               {{caption(Label1), caption(PS_Bau1)}, {caption(Label2), caption(PS_Dev1)}});
    PrintGroup(print, GroupBox2->Caption(),
               {{caption(Label3), caption(PS_Bau2)}, {caption(Label4), caption(PS_Dev2)}});
    PrintGroup(print, GroupBox3->Caption(),
               {{caption(Label5), caption(PS_Bau3)}, {caption(Label6), caption(PS_Dev3)}});
    PrintRadio(print, PS_Pot);
    print.AdvanceLines(3);

    PrintTab(print, TabSheet2);
    PrintRadio(print, AB_Use);
    // AB_Sig is not printed; only the type selection and the device type are.
    PrintGroup(print, "", {{caption(Label7), caption(AB_Mon)}});
    print.AdvanceLines(3);

    PrintTab(print, TabSheet3);
    PrintGroup(print, "",
               {{caption(Label8), caption(JS_Jog1)},
                {caption(Label9), caption(JS_Jog2)},
                {caption(Label10), caption(JS_Jog3)},
                {caption(Label11), caption(JS_Jog4)},
                {caption(Label12), caption(JS_JogT)}});
    print.AdvanceLines(3);

    PrintTab(print, TabSheet4);
    // A value with a unit prints as the panel text, a space and the unit label.
    PrintGroup(print, GroupBox4->Caption(), {{caption(Label13), WithUnit(HP_Sys, Label14)}});
    PrintGroup(print, GroupBox5->Caption(),
               {{caption(Label15), HP_Pn->Text()}, {caption(Label16), WithUnit(HP_Usr, Label17)}});
    print.AdvanceLines(3);

    PrintTab(print, TabSheet5);
    PrintGroup(print, "",
               {{caption(Label18), WithUnit(AS_Upp, Label19)},
                {caption(Label20), WithUnit(AS_Low, Label21)}});
    print.AdvanceLines(3);

    PrintTab(print, TabSheet6);
    PrintGroup(print, "",
               {{caption(Label22), caption(OT_Trci)},
                {caption(Label23), caption(OT_Trmt)},
                {caption(Label24), caption(OT_Lsi)},
                {caption(Label25), caption(OT_Zeca)}});
    print.AdvanceLines(3);

    PrintTab(print, TabSheet7);
    PrintGroup(print, "",
               {{caption(Label26), caption(PC_Nume)}, {caption(Label27), caption(PC_Wave)}});
    // Ends the job begun above; the early return skips this when the job never began.
    print.EndPrint();
}
