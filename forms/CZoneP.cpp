// Form description of the zone editor's colour dialog.
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCZoneP.h"
#include "programs/ZoneFormKit.h"

void BuildCZoneP(TCZoneP* f) {
    f->SetName("CZoneP");
    f->SetCaption("Setting");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 236, 420);

    f->GroupBox1 = MakeControl<TGroupBox>(f, f, "GroupBox1", 8, 8, 220, 326);
    f->GroupBox1->SetCaption("Color");
    // Two columns and 13 rows with the first of each fixed, leaving 12 rows in one value column;
    // 13 rows of 22 pixels take 286 of the 296-pixel height.
    f->StringGrid1 = MakeControl<TStringGrid>(f, f->GroupBox1, "StringGrid1", 10, 20, 200, 296);
    f->StringGrid1->SetColCount(2);
    f->StringGrid1->SetRowCount(13);
    f->StringGrid1->SetFixedCols(1);
    f->StringGrid1->SetFixedRows(1);
    f->StringGrid1->SetDefaultColWidth(96);
    f->StringGrid1->SetDefaultRowHeight(22);
    f->StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // Default drawing is off, so cell contents come from StringGrid1DrawCell; clicks on the grid
    // go to StringGrid1MouseDown.
    f->StringGrid1->SetDefaultDrawing(false);
    f->StringGrid1->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGrid1DrawCell(s, c, r, rect, st);
    };
    f->StringGrid1->OnMouseDown = [f](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        f->StringGrid1MouseDown(s, b, sh, x, y);
    };
    f->ColorDialog = new TColorDialog(f);
    f->ColorDialog->SetName("ColorDialog");

    // OK clicks go to BitBtn1Click; the pair sits at (40, 344), below the group box that ends at
    // 334.
    MakeOkCancelButtons(f, f->BitBtn1, f->BitBtn2, 40, 344,
                        [f](TObject* s) { f->BitBtn1Click(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
