// Form description of "Motor parametor".
#include "platform/ui/UI.h"
#include "tools/ZTQMasterCToolM.h"

#include <string>

namespace {

// A page with one two-column grid that fills it: the caption column fixed.
TStringGrid* MakePage(TCToolM* f, TTabSheet*& sheet, int index, const char* caption,
                      bool thumbTracking) {
    // index gives the name suffix, so page 1 holds TabSheet1 and StringGrid1.
    const std::string n = std::to_string(index);
    sheet = new TTabSheet(f);
    sheet->SetName(("TabSheet" + n).c_str());
    // Attaching the sheet reads f->PageControl1, so the page control must exist before any
    // MakePage call.
    sheet->SetPageControl(f->PageControl1);
    sheet->SetCaption(caption);
    auto* g = MakeControl<TStringGrid>(f, sheet, ("StringGrid" + n).c_str(), 0, 0, 356, 400);
    // With alClient the grid fills the sheet. The 356 × 400 bounds are only a starting size.
    g->SetAlign(alClient);
    g->SetColCount(2);
    g->SetFixedCols(1);
    g->SetFixedRows(0);
    // The fixed caption column is 256 wide and the value column 79, 335 in all.
    g->SetColWidths(0, 256);
    g->SetColWidths(1, 79);
    g->SetDefaultRowHeight(20);
    // goThumbTracking is added only when asked for. The grid then scrolls while its scroll thumb
    // is dragged.
    g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                  (thumbTracking ? goThumbTracking : 0u));
    // With default drawing off, every cell is left to StringGridDrawCell.
    g->SetDefaultDrawing(false);
    g->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGridDrawCell(s, c, r, rect, st);
    };
    return g;
}

} // namespace

void BuildCToolM(TCToolM* f) {
    f->SetName("CToolM");
    f->SetCaption("Motor parametor");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(376);
    f->SetClientHeight(470);

    // The page control is created before the pages, which MakePage needs.
    f->PageControl1 = MakeControl<TPageControl>(f, f, "PageControl1", 8, 8, 360, 418);
    // Thumb tracking is on for pages 1 and 3 and off for 2 and 4.
    f->StringGrid1 = MakePage(f, f->TabSheet1, 1, "Tool/Env", true);
    f->StringGrid2 = MakePage(f, f->TabSheet2, 2, "Tool/Basic", false);
    f->StringGrid3 = MakePage(f, f->TabSheet3, 3, "Tool/Gain", true);
    f->StringGrid4 = MakePage(f, f->TabSheet4, 4, "Motor/Basic", false);
    // The window opens on the first page.
    f->PageControl1->SetActivePage(f->TabSheet1);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 284, 434, 84, 27);
    f->BitBtn1->SetCaption("Close");
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    // Loaded comes after every handler is assigned.
    f->Loaded();
}
