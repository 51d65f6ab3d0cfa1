// Form description of the servo amplifier's I/O window.
#include "maintenance/ZTQMasterCM3jaI.h"
#include "platform/Format.h"
#include "platform/ui/UI.h"

#include <string>

namespace {

// The bit buttons of a box in two columns of four, named `prefix`1 ..
// `prefix`8, Tag 2^(n - 1).
void MakeBitButtons(TCM3jaI* f, TGroupBox* box, const char* prefix,
                    std::array<TSpeedButton*, TCM3jaI::kBits>& buttons) {
    // Example: for i = 5 the button goes to column 1 (x 98) and row 1 (y 56), is named prefix6,
    // has the caption "05" and gets Tag 32. The captions count from 00 while the names count from
    // 1.
    for (int i = 0; i < TCM3jaI::kBits; ++i) {
        const std::string name = prefix + std::to_string(i + 1);
        auto* b = MakeControl<TSpeedButton>(f, box, name.c_str(), 10 + (i / 4) * 88,
                                            22 + (i % 4) * 34, 84, 30);
        b->SetCaption(Format("%2.2d", i));
        b->Tag = 1 << i;
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
        // The loop runs to kBits, which is also the size of the array, so each slot is filled
        // exactly once.
        buttons[static_cast<size_t>(i)] = b;
    }
}

} // namespace

void BuildCM3jaI(TCM3jaI* f) {
    f->SetName("CM3jaI");
    f->SetCaption("MR-J3A I/O");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(403);
    f->SetClientHeight(304);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 76, 10, 70, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    f->Sp->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    // The items have indexes 0 for No, 1 for Input and 2 for Output, and the group starts on No.
    f->RadioGroup = MakeControl<TRadioGroup>(f, f, "RadioGroup", 8, 42, 387, 48);
    f->RadioGroup->SetCaption("I/O operation");
    f->RadioGroup->SetColumns(3);
    for (const char* item : {"No", "Input", "Output"})
        f->RadioGroup->Items()->Add(item);
    f->RadioGroup->SetItemIndex(0);
    f->RadioGroup->OnClick = [f](TObject* s) { f->RadioGroupClick(s); };

    // Both bit boxes start disabled. The buttons fit inside them: the columns end at 98 + 84 = 182
    // of 190, and the rows end at 22 + 3 * 34 + 30 = 154 of 164.
    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 98, 190, 164);
    f->GroupBox1->SetCaption("Input");
    // The group's Tag marks it as input (0) or output (1).
    f->GroupBox1->Tag = 0;
    f->GroupBox1->SetEnabled(false);
    MakeBitButtons(f, f->GroupBox1, "Inp", f->Inp);

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 205, 98, 190, 164);
    f->GroupBox2->SetCaption("Output");
    // The output box is built the same way as the input box, with the "Out" prefix and Tag 1.
    f->GroupBox2->Tag = 1;
    f->GroupBox2->SetEnabled(false);
    MakeBitButtons(f, f->GroupBox2, "Out", f->Out);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 303, 270, 92, 28);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    // The timer is created disabled with a 300 ms interval, and nothing in this function starts
    // it.
    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(300);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Settings are saved through FormSettings(1).
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
