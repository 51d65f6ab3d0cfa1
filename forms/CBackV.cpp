// Form description of the backup others view.
#include "maintenance/ZTQMasterCBackV.h"
#include "platform/ui/UI.h"

#include <initializer_list>
#include <string>

namespace {

// A read-only value field.
TPanel* MakeValue(TCBackV* f, TWinControl* parent, const char* name, int left, int top, int width) {
    // Every value field is 24 px high, has a lowered bevel, is right-justified and starts empty;
    // callers that show text set it back to left-justified.
    auto* p = MakeControl<TPanel>(f, parent, name, left, top, width, 24);
    p->SetBevelOuter(bvLowered);
    p->SetAlignment(taRightJustify);
    p->SetCaption("");
    return p;
}

TLabel* MakeLabel(TCBackV* f, TWinControl* parent, const char* name, int left, int top, int width,
                  const char* caption) {
    // Labels are fixed at 16 px high; callers pass a top 4 px below the matching 24-high value
    // field so the text lines up.
    auto* l = MakeControl<TLabel>(f, parent, name, left, top, width, 16);
    l->SetCaption(caption);
    return l;
}

TRadioGroup* MakeRadio(TCBackV* f, TWinControl* parent, const char* name, int top,
                       const char* caption, std::initializer_list<const char*> items) {
    // Each radio group is always placed at left 8 with size 380 x 48; only its parent and top
    // vary.
    auto* g = MakeControl<TRadioGroup>(f, parent, name, 8, top, 380, 48);
    g->SetCaption(caption);
    // The column count equals the number of items, so every choice sits in one row; for example,
    // three items give three columns.
    g->SetColumns(static_cast<int>(items.size()));
    for (const char* item : items)
        g->Items()->Add(item);
    // All radio groups on the form share RadioGroupClick, which receives the clicked group as its
    // sender.
    g->OnClick = [f](TObject* s) { f->RadioGroupClick(s); };
    return g;
}

TTabSheet* MakeSheet(TCBackV* f, const char* name, const char* caption) {
    // Every sheet is parented to PageControl1, so PageControl1 must exist before the first call to
    // this helper.
    auto* s = MakeControl<TTabSheet>(f, f->PageControl1, name, 0, 0, 636, 236);
    s->SetCaption(caption);
    return s;
}

} // namespace

void BuildCBackV(TCBackV* f) {
    f->SetName("CBackV");
    f->SetCaption("Others view");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(660);
    f->SetClientHeight(318);

    // This is created before any MakeSheet call because the helper reads f->PageControl1.
    f->PageControl1 = MakeControl<TPageControl>(f, f, "PageControl1", 8, 8, 644, 268);

    // Port setting: one group a port, then the printer trigger.
    f->TabSheet1 = MakeSheet(f, "TabSheet1", "Port setting");
    // These arrays run in parallel: port i uses groups[i], and labels/values at 2*i (baud rate)
    // and 2*i + 1 (devices).
    TGroupBox** groups[3] = {&f->GroupBox1, &f->GroupBox2, &f->GroupBox3};
    TLabel** labels[6] = {&f->Label1, &f->Label2, &f->Label3, &f->Label4, &f->Label5, &f->Label6};
    TPanel** values[6] = {&f->PS_Bau1, &f->PS_Dev1, &f->PS_Bau2,
                          &f->PS_Dev2, &f->PS_Bau3, &f->PS_Dev3};
    const char* ports[3] = {"RS-232C CH1", "RS-485", "RS-232C CH2"};
    // Trace for i = 1: the name suffix is "2", the group is GroupBox2 at top 64, the labels are
    // Label3 and Label4, and the fields are PS_Bau2 and PS_Dev2; each devices field is then
    // switched to left alignment.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        auto* g = MakeControl<TGroupBox>(f, f->TabSheet1, ("GroupBox" + n).c_str(), 8, 6 + i * 58,
                                         380, 54);
        g->SetCaption(ports[i]);
        *groups[i] = g;
        *labels[2 * i] = MakeLabel(f, g, ("Label" + std::to_string(2 * i + 1)).c_str(), 10, 26, 76,
                                   "Baud rate:");
        *values[2 * i] = MakeValue(f, g, ("PS_Bau" + n).c_str(), 88, 22, 90);
        *labels[2 * i + 1] =
            MakeLabel(f, g, ("Label" + std::to_string(2 * i + 2)).c_str(), 192, 26, 64, "Devices:");
        *values[2 * i + 1] = MakeValue(f, g, ("PS_Dev" + n).c_str(), 258, 22, 112);
        (*values[2 * i + 1])->SetAlignment(taLeftJustify);
    }
    // The top of 180 is just under the third port group, which ends at 6 + 2 * 58 + 54 = 176.
    f->PS_Pot = MakeRadio(f, f->TabSheet1, "PS_Pot", 180, "Printer output trigger",
                          {"Program end", "Communication"});

    f->TabSheet2 = MakeSheet(f, "TabSheet2", "AnyBus");
    f->AB_Use = MakeRadio(f, f->TabSheet2, "AB_Use", 8, "Type selection", {"Wire", "AnyBus"});
    f->AB_Sig = MakeRadio(f, f->TabSheet2, "AB_Sig", 64, "Stop signal", {"Wire", "AnyBus", "Both"});
    // AB_Sig is created but hidden; Label7 and AB_Mon occupy the same area below the type
    // selection.
    f->AB_Sig->SetVisible(false);
    // Label7 is placed at top 72, which is 4 px below AB_Mon's top of 68.
    f->Label7 = MakeLabel(f, f->TabSheet2, "Label7", 16, 72, 100, "Device type:");
    f->AB_Mon = MakeValue(f, f->TabSheet2, "AB_Mon", 120, 68, 140);
    // The device type shows text, so it overrides the right justification that MakeValue gives it.
    f->AB_Mon->SetAlignment(taLeftJustify);

    f->TabSheet3 = MakeSheet(f, "TabSheet3", "JOG speed");
    TLabel** jogLabels[5] = {&f->Label8, &f->Label9, &f->Label10, &f->Label11, &f->Label12};
    TPanel** jogs[5] = {&f->JS_Jog1, &f->JS_Jog2, &f->JS_Jog3, &f->JS_Jog4, &f->JS_JogT};
    const char* jogNames[5] = {"JS_Jog1", "JS_Jog2", "JS_Jog3", "JS_Jog4", "JS_JogT"};
    const char* jogCaptions[5] = {
        "JOG speed 0 (mm/s):", "JOG speed 1 (mm/s):", "JOG speed 2 (mm/s):", "JOG speed 3 (mm/s):",
        "JOG Thrust control (%):"};
    for (int i = 0; i < 5; ++i) {
        // Rows step 32 px from 12, and the last (thrust) row gets 8 extra px: i = 3 gives 108, and
        // i = 4 gives 12 + 128 + 8 = 148.
        const int top = 12 + i * 32 + (i == 4 ? 8 : 0);
        *jogLabels[i] = MakeLabel(f, f->TabSheet3, ("Label" + std::to_string(8 + i)).c_str(), 16,
                                  top + 4, 180, jogCaptions[i]);
        *jogs[i] = MakeValue(f, f->TabSheet3, jogNames[i], 200, top, 100);
    }

    f->TabSheet4 = MakeSheet(f, "TabSheet4", "Home position");
    f->GroupBox4 = MakeControl<TGroupBox>(f, f->TabSheet4, "GroupBox4", 8, 8, 380, 60);
    f->GroupBox4->SetCaption("Sys home");
    f->Label13 = MakeLabel(f, f->GroupBox4, "Label13", 10, 30, 100, "Value:");
    f->HP_Sys = MakeValue(f, f->GroupBox4, "HP_Sys", 120, 26, 100);
    f->Label14 = MakeLabel(f, f->GroupBox4, "Label14", 228, 30, 30, "mm");
    f->GroupBox5 = MakeControl<TGroupBox>(f, f->TabSheet4, "GroupBox5", 8, 76, 380, 92);
    f->GroupBox5->SetCaption("User home");
    f->Label15 = MakeLabel(f, f->GroupBox5, "Label15", 10, 30, 100, "Table No.:");
    // HP_Pn is the only drop-down on this form, and it is wired to ComboBoxChange.
    f->HP_Pn = MakeControl<TComboBox>(f, f->GroupBox5, "HP_Pn", 120, 26, 80, 24);
    f->HP_Pn->SetStyle(csDropDownList);
    f->HP_Pn->SetDropDownCount(12);
    f->HP_Pn->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    f->Label16 = MakeLabel(f, f->GroupBox5, "Label16", 10, 62, 100, "Value:");
    f->HP_Usr = MakeValue(f, f->GroupBox5, "HP_Usr", 120, 58, 100);
    f->Label17 = MakeLabel(f, f->GroupBox5, "Label17", 228, 62, 30, "mm");

    f->TabSheet5 = MakeSheet(f, "TabSheet5", "Area signal");
    f->Label18 = MakeLabel(f, f->TabSheet5, "Label18", 16, 16, 120, "Upper stroke:");
    f->AS_Upp = MakeValue(f, f->TabSheet5, "AS_Upp", 140, 12, 100);
    f->Label19 = MakeLabel(f, f->TabSheet5, "Label19", 248, 16, 30, "mm");
    f->Label20 = MakeLabel(f, f->TabSheet5, "Label20", 16, 48, 120, "Lower stroke:");
    f->AS_Low = MakeValue(f, f->TabSheet5, "AS_Low", 140, 44, 100);
    f->Label21 = MakeLabel(f, f->TabSheet5, "Label21", 248, 48, 30, "mm");

    f->TabSheet6 = MakeSheet(f, "TabSheet6", "Others");
    TLabel** otherLabels[4] = {&f->Label22, &f->Label23, &f->Label24, &f->Label25};
    TPanel** others[4] = {&f->OT_Trci, &f->OT_Trmt, &f->OT_Lsi, &f->OT_Zeca};
    const char* otherNames[4] = {"OT_Trci", "OT_Trmt", "OT_Lsi", "OT_Zeca"};
    const char* otherCaptions[4] = {"Loadrate sampling interval (mS):", "Loadrate mean times:",
                                    "Load/Stroke interval (mS):", "ZERO,CAL execution:"};
    for (int i = 0; i < 4; ++i) {
        // The rows are evenly spaced 32 px apart: i = 0 gives top 12, and i = 3 gives top 108.
        const int top = 12 + i * 32;
        *otherLabels[i] = MakeLabel(f, f->TabSheet6, ("Label" + std::to_string(22 + i)).c_str(), 16,
                                    top + 4, 220, otherCaptions[i]);
        *others[i] = MakeValue(f, f->TabSheet6, otherNames[i], 240, top, 80);
    }

    f->TabSheet7 = MakeSheet(f, "TabSheet7", "PC watch");
    f->Label26 = MakeLabel(f, f->TabSheet7, "Label26", 16, 16, 100, "Numerical:");
    f->PC_Nume = MakeValue(f, f->TabSheet7, "PC_Nume", 120, 12, 80);
    f->Label27 = MakeLabel(f, f->TabSheet7, "Label27", 16, 48, 100, "Wave:");
    f->PC_Wave = MakeValue(f, f->TabSheet7, "PC_Wave", 120, 44, 80);
    // The port setting sheet (index 0) is the page shown first.
    f->PageControl1->SetActivePageIndex(0);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 452, 284, 96, 27);
    f->BitBtn1->SetCaption("Print");
    // Print has tag 0 and Close has tag 1, so the shared BitBtnClick can tell the two buttons
    // apart by Tag.
    f->BitBtn1->Tag = 0;
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 556, 284, 96, 27);
    f->BitBtn2->SetCaption("Close");
    f->BitBtn2->Tag = 1;
    for (TBitBtn* b : {f->BitBtn1, f->BitBtn2})
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
