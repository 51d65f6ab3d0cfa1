// Form description of the manual scale dialog of the wave window.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveM.h"

void BuildCWaveM(TCWaveM* f) {
    f->SetName("CWaveM");
    f->SetCaption("Manual");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 300, 232);
    // KeyPreview lets the form see key presses before the focused control does.
    f->SetKeyPreview(true);

    f->Panel1 = new TPanel(f);
    f->Panel1->SetName("Panel1");
    f->Panel1->SetParent(f);
    f->Panel1->SetBounds(8, 8, 284, 32);
    // The black panel is a heading strip; Label1 is parented to it and drawn in white to stand out
    // on the black.
    f->Panel1->SetColor(clBlack);
    f->Panel1->SetCaption("");
    f->Label1 = new TLabel(f);
    f->Label1->SetName("Label1");
    f->Label1->SetParent(f->Panel1);
    f->Label1->SetCaption("Input the scale of X and Y ");
    f->Label1->Font()->SetColor(clWhite);
    f->Label1->SetBounds(8, 8, 268, 16);

    // Y maximum above Y minimum on the left, the X limits along the bottom
    // of the square, as they sit on a chart.
    struct Place {
        // edit holds the address of the form's field, so the loop can store each new edit in the
        // right member.
        TEdit** edit;
        const char* name;
        const char* hint;
        int left, top;
    };
    // Y max (top 52) and Y min (top 104) sit at left 8. X min and X max share top 136, at left 92
    // and 208.
    const Place places[] = {{&f->YMax, "YMax", "Y max", 8, 52},
                            {&f->YMin, "YMin", "Y min", 8, 104},
                            {&f->XMin, "XMin", "X min", 92, 136},
                            {&f->XMax, "XMax", "X max", 208, 136}};
    for (const Place& p : places) {
        auto* e = new TEdit(f);
        e->SetName(p.name);
        e->SetParent(f);
        // The edits are read-only, so typing does not change their text directly. Their clicks and
        // key presses all go to EditClick and EditKeyPress, which get the edit as the sender.
        e->SetReadOnly(true);
        // Every edit starts with the text "-9999.99".
        e->SetText("-9999.99");
        e->SetHint(p.hint);
        e->SetShowHint(true);
        e->SetBounds(p.left, p.top, 80, 22);
        e->OnClick = [f](TObject* s) { f->EditClick(s); };
        e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
        *p.edit = e;
    }

    f->Label2 = new TLabel(f);
    f->Label2->SetName("Label2");
    f->Label2->SetParent(f);
    f->Label2->SetCaption("X scale:");
    f->Label2->SetBounds(92, 56, 64, 16);
    f->XAuto = new TComboBox(f);
    f->XAuto->SetName("XAuto");
    f->XAuto->SetParent(f);
    f->XAuto->SetStyle(csDropDownList);
    // XAuto items are index 0 Manual, 1 Auto, 2 Data. No starting index is set here.
    for (const char* item : {"Manual", "Auto", "Data"})
        f->XAuto->Items()->Add(item);
    f->XAuto->SetBounds(160, 52, 132, 22);
    f->All = new TCheckBox(f);
    f->All->SetName("All");
    f->All->SetParent(f);
    f->All->SetCaption("X All CH");
    f->All->SetBounds(160, 84, 132, 20);

    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f);
    f->BitBtn1->SetCaption("OK");
    f->BitBtn1->SetBounds(108, 190, 88, 27);
    // OK runs BitBtnClick with no modal result. Cancel takes its result from the bkCancel kind.
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = new TBitBtn(f);
    f->BitBtn2->SetName("BitBtn2");
    f->BitBtn2->SetParent(f);
    f->BitBtn2->SetKind(bkCancel);
    f->BitBtn2->SetBounds(204, 190, 88, 27);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
