// Form description of the stroke monitor.
#include "maintenance/ZTQMasterCDebu6.h"
#include "platform/Paths.h"
#include "platform/ui/UI.h"

namespace {

// A caption, a value panel and a unit on one row of the monitor values.
TPanel* ValueRow(TCDebu6* f, TLabel*& label, const char* labelName, const char* caption,
                 const char* panelName, TLabel*& unit, const char* unitName, const char* unitText,
                 int top) {
    // The label and unit sit 4 px lower than the 24 px panel so their text lines up with its
    // caption. The helper places everything in f->GroupBox1, so that box must exist before the
    // first call.
    label = MakeControl<TLabel>(f, f->GroupBox1, labelName, 8, top + 4, 46, 16);
    label->SetCaption(caption);
    auto* panel = MakeControl<TPanel>(f, f->GroupBox1, panelName, 54, top, 58, 24);
    panel->SetBevelOuter(bvLowered);
    panel->SetAlignment(taRightJustify);
    panel->SetCaption("");
    unit = MakeControl<TLabel>(f, f->GroupBox1, unitName, 114, top + 4, 32, 16);
    unit->SetCaption(unitText);
    return panel;
}

// Makes a bevel directly on the form with the given shape. It is used below both for frames and
// for single lines of the drawing.
TBevel* Line(TCDebu6* f, const char* name, TBevelShape shape, int left, int top, int width,
             int height) {
    auto* b = MakeControl<TBevel>(f, f, name, left, top, width, height);
    b->SetShape(shape);
    return b;
}

} // namespace

void BuildCDebu6(TCDebu6* f) {
    f->SetName("CDebu6");
    f->SetCaption("Stroke monitor");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(399);
    f->SetClientHeight(343);
    f->SetKeyPreview(true);

    f->Label4 = MakeControl<TLabel>(f, f, "Label4", 10, 12, 50, 16);
    f->Label4->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 64, 8, 64, 24);
    f->Sp->SetStyle(csDropDownList);
    // Only this window wires a change handler on its spindle list. SpChange runs whenever the user
    // picks another entry.
    f->Sp->SetDropDownCount(12);
    f->Sp->OnChange = [f](TObject* s) { f->SpChange(s); };

    // The group box is created here, before the ValueRow calls that place their controls inside
    // it.
    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 40, 150, 112);
    f->GroupBox1->SetCaption("Monitor value");
    // The rows sit at tops 22, 50 and 78, 28 px apart. The last panel ends at 102, inside the
    // box's 112 height.
    f->Spd = ValueRow(f, f->Label2, "Label2", "Speed:", "Spd", f->Label3, "Label3", "mm/s", 22);
    f->Str = ValueRow(f, f->Label5, "Label5", "Stroke:", "Str", f->Label6, "Label6", "mm", 50);
    f->Loa = ValueRow(f, f->Label7, "Label7", "Load:", "Loa", f->Label8, "Label8", "kN", 78);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 10, 166, 70, 16);
    f->Label1->SetCaption("Max stroke");
    f->MStr = MakeControl<TPanel>(f, f, "MStr", 80, 162, 78, 24);
    f->MStr->SetBevelOuter(bvLowered);
    f->MStr->SetAlignment(taRightJustify);
    f->MStr->SetCaption("");
    f->Label9 = MakeControl<TLabel>(f, f, "Label9", 10, 196, 70, 16);
    f->Label9->SetCaption("Offset");
    // The offset is shown in a right-aligned label rather than a sunken panel like the maximum
    // stroke.
    f->Off = MakeControl<TLabel>(f, f, "Off", 80, 196, 78, 16);
    f->Off->SetAlignment(taRightJustify);
    f->Off->SetCaption("");

    // The drawing: the press, the ram under its crossbeam, and the marks of
    // the stroke scale to its right. The bar grows down from the ram's top.
    f->Bevel6 = Line(f, "Bevel6", bsFrame, 162, 4, 233, 296);
    f->Image1 = MakeControl<TImage>(f, f, "Image1", 166, 8, 64, 290);
    // The image is loaded from disk when the form is built.
    f->Image1->Picture()->LoadFromFile(ShippedFile("Pictures/StrokePress.png"));
    // The drawing's back is magenta, shown as the window behind it.
    f->Image1->SetTransparentColor(0xFF00FF);
    f->Image1->SetTransparent(true);
    // The ram image starts with zero height. Stretching scales the picture to whatever height it
    // is given later.
    f->Image2 = MakeControl<TImage>(f, f, "Image2", 186, 52, 24, 0);
    f->Image2->SetStretch(true);
    f->Image2->Picture()->LoadFromFile(ShippedFile("Pictures/StrokeRam.png"));
    f->Bevel5 = Line(f, "Bevel5", bsTopLine, 210, 51, 36, 2);
    // Both vertical lines of the scale run 220 px, from 52 down to 272, where Bevel2 marks the
    // bottom end.
    f->Bevel4 = Line(f, "Bevel4", bsLeftLine, 234, 52, 2, 220);
    f->Bevel2 = Line(f, "Bevel2", bsTopLine, 210, 272, 36, 2);
    f->Bevel1 = Line(f, "Bevel1", bsTopLine, 210, 51, 36, 2);
    f->Bevel3 = Line(f, "Bevel3", bsLeftLine, 241, 52, 2, 220);
    // The raised 3 px box starts at top 52, the same top as the ram image. SHom2, to the right,
    // starts with no text.
    f->SHom1 = Line(f, "SHom1", bsBox, 210, 52, 36, 3);
    f->SHom1->SetStyle(bsRaised);
    f->SHom2 = MakeControl<TPanel>(f, f, "SHom2", 248, 42, 146, 20);
    f->SHom2->SetBevelOuter(bvNone);
    f->SHom2->SetAlignment(taLeftJustify);
    f->SHom2->SetCaption("");

    f->Bevel7 = Line(f, "Bevel7", bsTopLine, 8, 304, 383, 2);
    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 301, 310, 90, 27);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtn1Click(s); };
    // This edit is built hidden and has no handlers set here.
    f->Edit1 = MakeControl<TEdit>(f, f, "Edit1", 8, 310, 40, 22);
    f->Edit1->SetVisible(false);

    // Unlike the other timers in these windows, this one is given no name. It starts disabled with
    // a 400 ms interval.
    f->Timer = new TTimer(f);
    f->Timer->SetEnabled(false);
    f->Timer->SetInterval(400);
    f->Timer->OnTimer = [f](TObject* s) { f->TimerTimer(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->FormSettings(1); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}
