// Form description of the zone editor.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCZone.h"

namespace {

// Caption i goes to BitBtn i+1, whose Tag is set to i below, so the order of this list decides
// which Tag each caption's button carries.
constexpr const char* kButtonCaptions[TCZone::kButtons] = {
    "Operation", "Zone clear", "Wave clear",  "Open",      "Save",  "Transmit",
    "Rec/Del",   "Wave data",  "DispSetting", "ALL clear", "Print", "Close"};

// The chart picture on its panel.
constexpr int kImageLeft = 70, kImageTop = 12, kImageWidth = 740, kImageHeight = 420;

// Builds one of the ten axis labels on CH1_Panel. AutoSize is off so the 60-pixel width stays
// fixed and the alignment places the text within it, and the transparent white text shows on the
// black panel. The caption starts empty.
TLabel* MakeAxisLabel(TCZone* f, const std::string& name, int left, int top, TAlignment align) {
    auto* l = MakeControl<TLabel>(f, f->CH1_Panel, name.c_str(), left, top, 60, 16);
    l->SetAutoSize(false);
    l->SetAlignment(align);
    l->SetTransparent(true);
    l->Font()->SetColor(clWhite);
    l->SetCaption("");
    return l;
}

// Each toggle sits in the top row at y 8 with a group index of its own and AllowAllUp on, so it
// can stay down or come up independently of the others. All of them share SpeedButtonClick, and
// the Tag given here is what differs between them.
TSpeedButton* MakeToggle(TCZone* f, const char* name, const char* caption, int left, int tag,
                         int group) {
    auto* b = MakeControl<TSpeedButton>(f, f, name, left, 8, 90, 24);
    b->SetCaption(caption);
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
    return b;
}

} // namespace

void BuildCZone(TCZone* f) {
    f->SetName("CZone");
    f->SetCaption("Zone");
    f->SetBounds(0, 0, 990, 640);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 8, 12, 50, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 60, 8, 60, 22);
    f->Sp->SetStyle(csDropDownList);
    f->Label2 = MakeControl<TLabel>(f, f, "Label2", 132, 12, 64, 16);
    f->Label2->SetCaption("Zone No.:");
    f->Zo = MakeControl<TComboBox>(f, f, "Zo", 200, 8, 60, 22);
    f->Zo->SetStyle(csDropDownList);
    f->Zo->Tag = 1;
    f->Zo->OnChange = [f](TObject* s) { f->ZoChange(s); };

    // Tags run 0 to 3 in this order. The two draw buttons are placed at left 280 like Zone line
    // but hidden, so only Zone line and Wave line show.
    f->SpeedButton1_ = MakeToggle(f, "SpeedButton1_", "Upper draw", 280, 0, 1);
    f->SpeedButton1_->SetVisible(false);
    f->SpeedButton2_ = MakeToggle(f, "SpeedButton2_", "Lower draw", 280, 1, 2);
    f->SpeedButton2_->SetVisible(false);
    f->SpeedButton3 = MakeToggle(f, "SpeedButton3", "Zone line", 280, 2, 3);
    f->SpeedButton4 = MakeToggle(f, "SpeedButton4", "Wave line", 376, 3, 4);

    // Twelve columns of 68 pixels take 816 of the grid's 840, and row 0 is the fixed header. With
    // default drawing off, cell contents are left to StringGridDrawCell.
    f->StringGrid = MakeControl<TStringGrid>(f, f, "StringGrid", 8, 40, 840, 50);
    f->StringGrid->SetColCount(12);
    f->StringGrid->SetRowCount(2);
    f->StringGrid->SetFixedCols(0);
    f->StringGrid->SetFixedRows(1);
    f->StringGrid->SetDefaultColWidth(68);
    f->StringGrid->SetDefaultRowHeight(22);
    f->StringGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    f->StringGrid->SetDefaultDrawing(false);
    f->StringGrid->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };

    // The image is inset at (70, 12) in the black panel. This leaves 70 pixels on the left for the
    // Y labels and, since the image ends at 432, room below for the X labels at 438 within the
    // panel's 480.
    f->CH1_Panel = MakeControl<TPanel>(f, f, "CH1_Panel", 8, 96, 840, 480);
    f->CH1_Panel->SetCaption("");
    f->CH1_Panel->SetBevelOuter(bvNone);
    f->CH1_Panel->SetColor(clBlack);
    f->CH1_Image = MakeControl<TImage>(f, f->CH1_Panel, "CH1_Image", kImageLeft, kImageTop,
                                       kImageWidth, kImageHeight);
    f->CH1_Image->Tag = 5; // rows of the graticule
    f->CH1_Image->OnMouseDown = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->CH1_ImageMouseDown(s, b, sh, x, y);
    };
    f->CH1_Image->OnMouseMove = [f](TObject* s, TShiftState sh, int x, int y) {
        f->CH1_ImageMouseMove(s, sh, x, y);
    };
    f->CH1_Image->OnMouseUp = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->CH1_ImageMouseUp(s, b, sh, x, y);
    };
    for (int i = 0; i < 5; ++i) {
        // Vertical labels beside the graticule rows (CH1_Ys5 at the top),
        // horizontal ones under the five vertical lines.
        const int y = kImageTop + (4 - i) * kImageHeight / 4 - 8;
        // y puts a 16-pixel label's middle on a quarter line: i 0 gives 12 + 420 - 8 = 424 at the
        // bottom, and i 4 gives 4 at the top. Multiplying before dividing keeps the quarters
        // exact.
        f->CH1_Ys[i] = MakeAxisLabel(f, "CH1_Ys" + std::to_string(i + 1), 4, y, taRightJustify);
        // x centres a 60-pixel label on a quarter line: i 0 gives 70 - 30 = 40, and i 4 gives 70 +
        // 740 - 30 = 780.
        const int x = kImageLeft + i * kImageWidth / 4 - 30;
        f->CH1_Xs[i] = MakeAxisLabel(f, "CH1_Xs" + std::to_string(i + 1), x,
                                     kImageTop + kImageHeight + 6, taCenter);
    }
    // A dotted white outline with a clear brush, so it frames without covering the chart. It
    // starts zero-sized and hidden, as do ShX, ShY and HintLabel.
    f->CH1_Shape = MakeControl<TShape>(f, f->CH1_Panel, "CH1_Shape", 0, 0, 0, 0);
    f->CH1_Shape->Brush()->SetStyle(bsClear);
    f->CH1_Shape->Pen()->SetColor(clWhite);
    f->CH1_Shape->Pen()->SetStyle(psDot);
    f->CH1_Shape->SetVisible(false);
    f->ShX = MakeControl<TShape>(f, f->CH1_Panel, "ShX", 0, 0, 1, 1);
    f->ShX->SetVisible(false);
    f->ShY = MakeControl<TShape>(f, f->CH1_Panel, "ShY", 0, 0, 1, 1);
    f->ShY->SetVisible(false);
    f->HintLabel = MakeControl<TLabel>(f, f->CH1_Panel, "HintLabel", 0, 0, 60, 16);
    f->HintLabel->SetColor(clYellow);
    f->HintLabel->Font()->SetColor(clBlack);
    f->HintLabel->SetCaption("");
    f->HintLabel->SetVisible(false);

    // Twelve buttons stand in one column at x 860, 44 pixels apart: the last sits at y 524 and
    // ends at 558, inside the 640-pixel form.
    for (int i = 0; i < TCZone::kButtons; ++i) {
        auto* b = MakeControl<TBitBtn>(f, f, ("BitBtn" + std::to_string(i + 1)).c_str(), 860,
                                       40 + 44 * i, 116, 34);
        b->SetCaption(kButtonCaptions[i]);
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        f->BitBtn[i] = b;
    }

    f->StatusBar = MakeControl<TStatusBar>(f, f, "StatusBar", 0, 0, 990, 20);
    f->StatusBar->SetAlign(alBottom);
    // Eight panels of 110 pixels in caption and value pairs; each value panel starts blank.
    for (const char* text :
         {"Upper margin", "", "Lower margin", "", "Stroke min", "", "Stroke max", ""}) {
        TStatusPanel* p = f->StatusBar->AddPanel();
        p->SetText(text);
        p->SetWidth(110);
    }

    f->OpenDialog = new TOpenDialog(f);
    f->OpenDialog->SetName("OpenDialog");
    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->SetName("SaveDialog");

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& can) { f->FormCloseQuery(s, can); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    // Called last, after every control and handler exists.
    f->Loaded();
}
