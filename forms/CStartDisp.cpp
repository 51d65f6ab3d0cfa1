// Form description of the start display window.
#include "core/shell/ZTQMasterCStartDisp.h"

// Builds the Start display MDI child: four check boxes from a table, plus OK and Cancel. Controls
// are created with new and given the form as parent.
void BuildCStartDisp(TCStartDisp* f) {
    f->SetName("CStartDisp");
    f->SetCaption("Start display");
    // As an MDI child, the window opens inside the application's MDI main form.
    f->SetFormStyle(fsMDIChild);
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetBounds(0, 0, 220, 190);

    // member points at the TCStartDisp field that receives each new box, so one loop fills all
    // four fields.
    struct BoxPlace {
        TCheckBox* TCStartDisp::*member;
        const char* name;
        const char* caption;
        int top;
        bool visible;
    };
    // The tops step by 28: 12, 40, 68, 96. Multi wave is created but hidden.
    const BoxPlace boxes[] = {
        {&TCStartDisp::CheckBox_Collect, "CheckBox_Collect", "Collect", 12, true},
        {&TCStartDisp::CheckBox_Numerical, "CheckBox_Numerical", "Numerical", 40, true},
        {&TCStartDisp::CheckBox_Wave, "CheckBox_Wave", "Wave", 68, true},
        {&TCStartDisp::CheckBox_MultiWave, "CheckBox_MultiWave", "Multi wave", 96, false},
    };
    for (const BoxPlace& b : boxes) {
        // new TCheckBox(f) makes the form the owner; SetParent(f) is what shows the box on the
        // form.
        TCheckBox* box = new TCheckBox(f);
        f->*b.member = box;
        box->SetName(b.name);
        box->SetParent(f);
        box->SetCaption(b.caption);
        box->SetBounds(16, b.top, 180, 22);
        box->SetVisible(b.visible);
    }

    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f);
    f->BitBtn1->SetCaption("OK");
    // Tags are 1 for OK and 2 for Cancel, so the shared BitBtnClick can tell the two apart.
    f->BitBtn1->Tag = 1;
    // Both buttons sit at top 124, 28 pixels below the top of the hidden Multi wave box.
    f->BitBtn1->SetBounds(16, 124, 88, 30);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->BitBtn2 = new TBitBtn(f);
    f->BitBtn2->SetName("BitBtn2");
    f->BitBtn2->SetParent(f);
    f->BitBtn2->SetCaption("Cancel");
    f->BitBtn2->Tag = 2;
    f->BitBtn2->SetBounds(112, 124, 88, 30);
    f->BitBtn2->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
