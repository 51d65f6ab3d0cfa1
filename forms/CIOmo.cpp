// Form description of the I/O monitor and I/O operation window.
#include "platform/Format.h"
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCIOmo.h"

#include <string>

namespace {

// One column of bit buttons in a group box, named `prefix`1 .. `prefix`n,
// Tag 2^(n - 1).
template <size_t N>
void MakeBitButtons(TCIOmo* f, TGroupBox* box, const char* prefix,
                    std::array<TSpeedButton*, N>& buttons) {
    // Button i sits at top 20 + 23 × i, 22 high, so the buttons stack with a 1 px gap. The Tag 1
    // << i is an int shift, which keeps every Tag a distinct positive bit only while N is at most
    // 31.
    for (size_t i = 0; i < N; ++i) {
        const std::string name = prefix + std::to_string(i + 1);
        auto* b = MakeControl<TSpeedButton>(f, box, name.c_str(), 8, 20 + static_cast<int>(i) * 23,
                                            178, 22);
        // The format "%2.2d" pads to two digits, so button 1 reads "01" and button 12 reads "12".
        b->SetCaption(Format("%2.2d", static_cast<int>(i + 1)));
        b->Tag = 1 << i;
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
        buttons[i] = b;
    }
}

} // namespace

void BuildCIOmo(TCIOmo* f) {
    f->SetName("CIOmo");
    f->SetCaption("I/O monitor");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(416);
    f->SetClientHeight(530);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 76, 10, 70, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    // Both the SP list and the operation list report to the same ComboBoxChange handler.
    f->Sp->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 196, 14, 100, 16);
    f->Label2->SetCaption("I/O operation:");
    f->Cm = MakeControl<TComboBox>(f, f, "Cm", 300, 10, 100, 24);
    f->Cm->SetStyle(csDropDownList);
    for (const char* item : {"No", "Input", "Output"})
        f->Cm->Items()->Add(item);
    // The operation list and both group boxes start disabled, so no bit button can be pressed
    // until something enables them.
    f->Cm->SetEnabled(false);
    f->Cm->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 44, 196, 440);
    f->GroupBox1->SetCaption("Input");
    // The input box gets Tag 0 and the output box Tag 1.
    f->GroupBox1->Tag = 0;
    f->GroupBox1->SetEnabled(false);
    MakeBitButtons(f, f->GroupBox1, "Inp", f->Inp);

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 212, 44, 196, 440);
    f->GroupBox2->SetCaption("Output");
    f->GroupBox2->Tag = 1;
    f->GroupBox2->SetEnabled(false);
    MakeBitButtons(f, f->GroupBox2, "Out", f->Out);

    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 316, 494, 92, 28);
    f->BitBtn2->SetCaption("Close");
    // The only plain button, Close, carries Tag 1.
    f->BitBtn2->Tag = 1;
    f->BitBtn2->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->Timer = new TTimer(f);
    f->Timer->SetName("Timer");
    f->Timer->SetEnabled(false);
    // The poll timer starts disabled with a 300 ms interval.
    f->Timer->SetInterval(300);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Here the save event calls LoadSaveSettings with the argument 1.
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    f->Loaded();
}
