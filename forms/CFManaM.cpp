// Form description of the automatic deletion settings.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCFManaM.h"

namespace {

// A read-only number field that opens the keypad.
TEdit* NumberField(TCFManaM* f, const char* name, int tag, int top) {
    // Each field sits at left 160 in GroupBox1, so the group box must exist before the call.
    // Read-only stops typed input from changing the text, and clicks and key presses go to the
    // form's shared handlers.
    auto* e = MakeControl<TEdit>(f, f->GroupBox1, name, 160, top, 96, 22);
    e->SetReadOnly(true);
    // The Tag tells the shared handlers which field raised the event: 0 for the day count and 1
    // for the size.
    e->Tag = tag;
    e->OnClick = [f](TObject* s) { f->EditClick(s); };
    e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return e;
}

} // namespace

void BuildCFManaM(TCFManaM* f) {
    f->SetName("CFManaM");
    f->SetCaption("Auto delete");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 340, 216);

    // The group box is created before NumberField, which places its edits inside f->GroupBox1.
    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 8, 324, 86);
    f->GroupBox1->SetCaption("Wave file delete");
    f->CheckBox1 = MakeControl<TCheckBox>(f, f->GroupBox1, "CheckBox1", 12, 24, 144, 19);
    f->CheckBox1->SetCaption("Specified days");
    // Each row aligns its check box, number field and unit label around tops of 22 and 52, with
    // the text 2–4 px lower.
    f->Edit1 = NumberField(f, "Edit1", 0, 22);
    f->Label1 = MakeControl<TLabel>(f, f->GroupBox1, "Label1", 264, 26, 50, 16);
    f->Label1->SetCaption("Day");
    f->CheckBox2 = MakeControl<TCheckBox>(f, f->GroupBox1, "CheckBox2", 12, 54, 144, 19);
    f->CheckBox2->SetCaption("Total file size");
    f->Edit2 = NumberField(f, "Edit2", 1, 52);
    f->Label2 = MakeControl<TLabel>(f, f->GroupBox1, "Label2", 264, 56, 50, 16);
    f->Label2->SetCaption("MB");

    f->GroupBox2 = MakeControl<TGroupBox>(f, f, "GroupBox2", 8, 100, 324, 58);
    f->GroupBox2->SetCaption("Deletion timing");
    // The two timing check boxes have no handlers set here.
    f->Msg = MakeControl<TCheckBox>(f, f->GroupBox2, "Msg", 12, 26, 144, 19);
    f->Msg->SetCaption("At start");
    f->Reg = MakeControl<TCheckBox>(f, f->GroupBox2, "Reg", 164, 26, 150, 19);
    f->Reg->SetCaption("Regular time");

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 156, 172, 84, 27);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 248, 172, 84, 27);
    // The cancel-kind button closes the dialog without going through BitBtnClick.
    f->BitBtn2->SetKind(bkCancel);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
