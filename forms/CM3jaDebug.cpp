// Form description of the servo amplifier's relay test window.
#include "maintenance/ZTQMasterCM3jaDebug.h"
#include "platform/ui/UI.h"

namespace {

// A field of the top panel and its label, on the row at `top`.
TLabel* FieldLabel(TCM3jaDebug* f, const char* name, const char* caption, int top) {
    // Every field row puts its label 4 pixels below the edit's top, so the texts line up.
    auto* label = MakeControl<TLabel>(f, f->Panel1, name, 8, top + 4, 100, 16);
    label->SetCaption(caption);
    return label;
}

TEdit* FieldEdit(TCM3jaDebug* f, const char* name, int top) {
    // An edit at x 112 and 109 wide ends at 221, 8 pixels inside the 229-pixel client width.
    auto* edit = MakeControl<TEdit>(f, f->Panel1, name, 112, top, 109, 24);
    edit->SetText("");
    return edit;
}

} // namespace

// Builds the relay test window: five free text fields and a Transmit button in a top panel, with a
// receive memo below.
void BuildCM3jaDebug(TCM3jaDebug* f) {
    f->SetName("CM3jaDebug");
    f->SetCaption("MR-J3A test");
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(229);
    f->SetClientHeight(303);

    f->StatusBar1 = MakeControl<TStatusBar>(f, f, "StatusBar1", 0, 0, 229, 20);
    f->StatusBar1->SetAlign(alBottom);
    f->StatusBar1->AddPanel()->SetText("");

    // The top panel is fixed at 192 pixels. The rows at 6, 32, 58, 84 and 110 are 26 apart, and
    // then come the button and the "Receive data" label.
    f->Panel1 = MakeControl<TPanel>(f, f, "Panel1", 0, 0, 229, 192);
    f->Panel1->SetAlign(alTop);
    f->Panel1->SetBevelOuter(bvNone);
    f->Panel1->SetCaption("");
    f->Label1 = FieldLabel(f, "Label1", "SP No.:", 6);
    f->SNo = FieldEdit(f, "SNo", 6);
    f->Label2 = FieldLabel(f, "Label2", "Exchange No.:", 32);
    f->ENo = FieldEdit(f, "ENo", 32);
    f->Label3 = FieldLabel(f, "Label3", "Commmand:", 58);
    f->Cmd = FieldEdit(f, "Cmd", 58);
    f->Label4 = FieldLabel(f, "Label4", "Data No.:", 84);
    f->DNo = FieldEdit(f, "DNo", 84);
    f->Label6 = FieldLabel(f, "Label6", "Data:", 110);
    f->Dat = FieldEdit(f, "Dat", 110);
    // The data field takes no more characters than kDataChars.
    f->Dat->SetMaxLength(TCM3jaDebug::kDataChars);
    f->BitBtn1 = MakeControl<TBitBtn>(f, f->Panel1, "BitBtn1", 121, 140, 100, 27);
    f->BitBtn1->SetCaption("Transmit");
    // BitBtn1 has no Tag set; it is the only button wired to BitBtnClick in this window.
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->Label5 = MakeControl<TLabel>(f, f->Panel1, "Label5", 8, 172, 120, 16);
    f->Label5->SetCaption("Receive data:");

    // The text box keeps its width and follows the window's height.
    f->Memo = MakeControl<TMemo>(f, f, "Memo", 0, 192, 229, 91);
    // The initial height is 303 - 192 - 20 = 91, the space left between the top panel and the
    // status bar.
    f->Memo->SetAlign(alLeft);
    f->Memo->SetScrollBars(ssBoth);
    f->Memo->SetWordWrap(false);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
