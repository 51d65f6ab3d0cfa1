// Form description of the tool window.
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCTool.h"

#include <string>

namespace {

// The window uses three columns. Labels start at 12, value fields at 150 and unit labels at 256,
// and rows lie 32 pixels apart.
constexpr int kLabelLeft = 12;
constexpr int kFieldLeft = 150;
constexpr int kUnitLeft = 256;
constexpr int kRowHeight = 32;

// The top of row n.
int RowTop(int n) {
    // Row 5, for example, starts at 10 + 5 × 32 = 170.
    return 10 + n * kRowHeight;
}

TLabel* RowLabel(TCTool* f, const char* name, int row, const char* caption) {
    // The +4 lowers the 16-pixel label so it sits level with the 24-pixel field in the same row.
    auto* l = MakeControl<TLabel>(f, f, name, kLabelLeft, RowTop(row) + 4, 134, 16);
    l->SetCaption(caption);
    return l;
}

TLabel* UnitLabel(TCTool* f, const char* name, int row, const char* caption) {
    // Left 256 is 6 pixels past the right edge of a 100-wide field starting at 150.
    auto* l = MakeControl<TLabel>(f, f, name, kUnitLeft, RowTop(row) + 4, 40, 16);
    l->SetCaption(caption);
    return l;
}

// Builds a display-only value box with a lowered bevel. It starts with an empty caption.
TPanel* ValuePanel(TCTool* f, const char* name, int row, int width, TAlignment alignment) {
    auto* p = MakeControl<TPanel>(f, f, name, kFieldLeft, RowTop(row), width, 24);
    p->SetBevelOuter(bvLowered);
    p->SetAlignment(alignment);
    p->SetCaption("");
    return p;
}

TComboBox* List(TCTool* f, const char* name, int row, int width,
                std::initializer_list<const char*> items) {
    // The csDropDownList style limits the choice to the given items. Sp is built with no items.
    auto* c = MakeControl<TComboBox>(f, f, name, kFieldLeft, RowTop(row), width, 24);
    c->SetStyle(csDropDownList);
    for (const char* item : items)
        c->Items()->Add(item);
    return c;
}

// A read-only edit that sends clicks and key presses to EditClick and EditKeyPress. The tag tells
// the field apart: 0 for Str, 1 for Acm, 2 for Acp and 3 for Tit.
TEdit* KeypadEdit(TCTool* f, const char* name, int row, int tag) {
    auto* e = MakeControl<TEdit>(f, f, name, kFieldLeft, RowTop(row), 100, 24);
    e->SetReadOnly(true);
    e->SetAlignment(taRightJustify);
    e->Tag = tag;
    e->OnClick = [f](TObject* s) { f->EditClick(s); };
    e->OnKeyPress = [f](TObject* s, char& k) { f->EditKeyPress(s, k); };
    return e;
}

TBitBtn* Button(TCTool* f, const char* name, int left, int top, int width, int tag,
                const char* caption) {
    // Buttons are 27 tall, 3 more than a field. Callers pass RowTop(row) - 1 so the button
    // brackets the field.
    auto* b = MakeControl<TBitBtn>(f, f, name, left, top, width, 27);
    b->SetCaption(caption);
    // Across the form the tags run 0 to 9, each used once. The button names do not follow them;
    // for example, BitBtn9 has tag 6.
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCTool(TCTool* f) {
    f->SetName("CTool");
    f->SetCaption("Tool");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(484);
    // The last row, 10, starts at 10 + 320 = 330. Adding the 24-pixel field and a 12-pixel margin
    // gives a client height of 366.
    f->SetClientHeight(RowTop(10) + 24 + 12);

    f->Label5 = RowLabel(f, "Label5", 0, "SP No.");
    f->Sp = List(f, "Sp", 0, 90, {});
    f->Sp->SetDropDownCount(12);
    f->Sp->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    f->Label6 = RowLabel(f, "Label6", 1, "Tool type");
    f->Tty = ValuePanel(f, "Tty", 1, 170, taLeftJustify);
    // Left 326 is 6 past the end of the 170-wide panel, which ends at 320.
    f->BitBtn10 = Button(f, "BitBtn10", kFieldLeft + 176, RowTop(1) - 1, 32, 9, "...");

    f->Label10 = RowLabel(f, "Label10", 2, "Motor type");
    f->Mty = ValuePanel(f, "Mty", 2, 170, taLeftJustify);
    f->BitBtn7 = Button(f, "BitBtn7", kFieldLeft + 176, RowTop(2) - 1, 32, 7, "...");

    f->Label1 = RowLabel(f, "Label1", 3, "Tool MAX load");
    f->Trq = ValuePanel(f, "Trq", 3, 100, taRightJustify);
    f->Label2 = UnitLabel(f, "Label2", 3, "kN");

    f->Label3 = RowLabel(f, "Label3", 4, "Offset gear");
    f->Off = List(f, "Off", 4, 170,
                  {"+Load/+Encoder", "+Load/-Encoder", "-Load/+Encoder", "-Load/-Encoder"});
    // The offset choice is built disabled.
    f->Off->SetEnabled(false);

    f->Label4 = RowLabel(f, "Label4", 5, "Maximum stroke");
    f->Str = KeypadEdit(f, "Str", 5, 0);
    f->Label7 = UnitLabel(f, "Label7", 5, "mm");

    f->Label8 = RowLabel(f, "Label8", 6, "Origin mode:");
    f->Gmo = List(f, "Gmo", 6, 100, {"Old", "Contact"});

    f->Label9 = RowLabel(f, "Label9", 7, "ACC-");
    f->Acm = KeypadEdit(f, "Acm", 7, 1);
    f->Label11 = UnitLabel(f, "Label11", 7, "ms");

    f->Label12 = RowLabel(f, "Label12", 8, "ACC+");
    f->Acp = KeypadEdit(f, "Acp", 8, 2);
    f->Label13 = UnitLabel(f, "Label13", 8, "ms");

    f->Label14 = RowLabel(f, "Label14", 9, "Quadratic function");
    f->Lcc = List(f, "Lcc", 9, 70, {"No", "Yes"});
    f->Label15 = RowLabel(f, "Label15", 10, "Thermal");
    f->Tit = KeypadEdit(f, "Tit", 10, 3);

    // The buttons stand in a column on the right.
    const int left = 372, width = 100;
    const char* captions[6] = {"Open", "Save", "Transmit", "Receive", "Print", "Check"};
    TBitBtn** slots[6] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3,
                          &f->BitBtn4, &f->BitBtn5, &f->BitBtn6};
    // Buttons 1 to 6 line up with rows 0 to 5 and carry tags 0 to 5.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        *slots[i] = Button(f, name.c_str(), left, RowTop(i) - 1, width, i, captions[i]);
    }
    f->BitBtn8 = Button(f, "BitBtn8", left, RowTop(7) - 1, width, 8, "Proofread");
    // Close sits on row 10, level with the Thermal field, and carries tag 6.
    f->BitBtn9 = Button(f, "BitBtn9", left, RowTop(10) - 1, width, 6, "Close");

    f->OpenDialog = new TOpenDialog(f);
    f->OpenDialog->Title = "Open";
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->Title = "Save";

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->LoadSaveSettings(1); };
    // Loaded comes after every handler is assigned.
    f->Loaded();
}
