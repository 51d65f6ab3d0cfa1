// Form description of the collection forgetting setting.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCCofo.h"

void BuildCCofo(TCCofo* f) {
    f->SetName("CCofo");
    f->SetCaption("Collection forgetting");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    // SetBounds sets the outer window size, unlike the client-size setters used on the other
    // forms.
    f->SetBounds(0, 0, 330, 450);

    f->StringGrid1 = MakeControl<TStringGrid>(f, f, "StringGrid1", 8, 8, 300, 360);
    f->StringGrid1->SetColCount(3);
    // There are 33 rows with one header row, which leaves 32 data rows; at 20 px each they exceed
    // the 360 px grid, hence the vertical scroll bar.
    f->StringGrid1->SetRowCount(33);
    f->StringGrid1->SetFixedCols(1);
    f->StringGrid1->SetFixedRows(1);
    f->StringGrid1->SetDefaultRowHeight(20);
    f->StringGrid1->SetDefaultColWidth(86);
    // Column 0 is 96 px wide and the other two use the default 86, for a total of 268 inside the
    // 300 px grid.
    f->StringGrid1->SetColWidths(0, 96);
    f->StringGrid1->SetScrollBars(ssVertical);
    // The option set has no editing flag, so cells can be clicked (StringGrid1Click) but not typed
    // into.
    f->StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    // The header row gets one comma-separated caption per column, three for the three columns.
    f->StringGrid1->SetRowCommaText(0, "Spindle,Numerical,Wave");
    f->StringGrid1->OnDrawCell = [f](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        f->StringGrid1DrawCell(s, c, r, rect, st);
    };
    f->StringGrid1->OnClick = [f](TObject* s) { f->StringGrid1Click(s); };

    const char* captions[3] = {"Transmit", "Receive", "Close"};
    TBitBtn** slots[3] = {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "BitBtn" + std::to_string(i + 1);
        auto* b = MakeControl<TBitBtn>(f, f, name.c_str(), 8 + i * 102, 380, 96, 27);
        b->SetCaption(captions[i]);
        // The tag equals the index: Transmit is 0, Receive is 1 and Close is 2. The lefts step 102
        // from 8, so Close ends at 308.
        b->Tag = i;
        b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
        *slots[i] = b;
    }

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
