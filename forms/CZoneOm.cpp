// Form description of the zone editor's manual scale dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCZoneOm.h"
#include "programs/ZoneFormKit.h"

void BuildCZoneOm(TCZoneOm* f) {
    f->SetName("CZoneOm");
    f->SetCaption("Manual");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 300, 176);

    // One row per label and edit pair, with pointers to the members the loop fills.
    struct Place {
        TLabel** label;
        TEdit** edit;
        const char* labelName;
        const char* name;
        const char* caption;
        int left, top, tag;
    };
    // Load fields sit in the left column with max above min, and stroke fields in the right column
    // with min above max; Tag 0 is load and 1 is stroke.
    const Place places[] = {
        {&f->Label1, &f->LMax, "Label1", "LMax", "Load max (kN)", 8, 8, 0},
        {&f->Label2, &f->LMin, "Label2", "LMin", "Load min (kN)", 8, 56, 0},
        {&f->Label3, &f->SMin, "Label3", "SMin", "Stroke min (mm)", 150, 8, 1},
        {&f->Label4, &f->SMax, "Label4", "SMax", "Stroke max (mm)", 150, 56, 1},
    };
    for (const Place& p : places) {
        *p.label = MakeControl<TLabel>(f, f, p.labelName, p.left, p.top, 136, 16);
        (*p.label)->SetCaption(p.caption);
        // Each edit sits 18 pixels under its label and is read-only; clicks and key presses go to
        // EditClick and EditKeyPress.
        auto* e = MakeControl<TEdit>(f, f, p.name, p.left, p.top + 18, 100, 22);
        e->SetReadOnly(true);
        e->Tag = p.tag;
        e->OnClick = [f](TObject* s) { f->EditClick(s); };
        e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
        *p.edit = e;
    }

    // The OK button's click goes to BitBtn1Click; the pair is placed at (104, 116).
    MakeOkCancelButtons(f, f->BitBtn1, f->BitBtn2, 104, 116,
                        [f](TObject* s) { f->BitBtn1Click(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
