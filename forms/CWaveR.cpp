// Form description of the receive waves dialog.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCWaveR.h"

namespace {

// The columns match the data select list except the last, a 140-wide Date column.
constexpr const char* kWaveRColumnCaptions[TCWaveR::kColumns] = {
    "SP-Pr", "P.Load", "P.Stroke", "P.Loadrate", "Cycle_time", "Judge", "Index", "Date"};
constexpr int kWaveRColumnWidths[TCWaveR::kColumns] = {64, 76, 76, 80, 80, 60, 60, 140};

TBitBtn* MakeButton(TCWaveR* f, const char* name, const char* caption, int tag, int left) {
    auto* b = MakeControl<TBitBtn>(f, f, name, left, 416, 100, 30);
    b->SetCaption(caption);
    b->Tag = tag;
    b->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    return b;
}

} // namespace

void BuildCWaveR(TCWaveR* f) {
    f->SetName("CWaveR");
    f->SetCaption("Receive");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetBounds(0, 0, 660, 460);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 24, 70, 20);
    f->Label1->SetCaption("SP No.:");
    // SNo is a lowered panel, so the SP number is shown here rather than picked.
    f->SNo = MakeControl<TPanel>(f, f, "SNo", 84, 18, 56, 28);
    f->SNo->SetBevelOuter(bvLowered);
    f->Typ = MakeControl<TRadioGroup>(f, f, "Typ", 170, 4, 300, 50);
    f->Typ->SetCaption("Reception type:");
    // The two reception types sit side by side. No item index is set here.
    f->Typ->SetColumns(2);
    f->Typ->Items()->Add("Normal");
    f->Typ->Items()->Add("NG/Alarm");

    f->ListView = MakeControl<TListView>(f, f, "ListView", 8, 64, 644, 340);
    f->ListView->SetViewStyle(vsReport);
    // Each row has a check box.
    f->ListView->SetCheckboxes(true);
    f->ListView->SetRowSelect(true);
    f->ListView->SetReadOnly(true);
    f->ListView->SetGridLines(true);
    for (int i = 0; i < TCWaveR::kColumns; ++i) {
        TListColumn* c = f->ListView->Columns()->Add();
        c->SetCaption(kWaveRColumnCaptions[i]);
        c->SetWidth(kWaveRColumnWidths[i]);
    }
    f->ListView->OnColumnClick = [f](TObject* s, TListColumn* c) { f->ListViewColumnClick(s, c); };
    // ListViewCompare gets two items and the data value d, and returns their order through r.
    // Column clicks go to ListViewColumnClick.
    f->ListView->OnCompare = [f](TObject* s, TListItem* a, TListItem* b, std::intptr_t d, int& r) {
        f->ListViewCompare(s, a, b, d, r);
    };

    f->BitBtn1 = MakeButton(f, "BitBtn1", "All check", 0, 8);
    // Show carries mrOk, so in a modal showing a click also ends the dialog with that result
    // besides running BitBtnClick.
    f->BitBtn2 = MakeButton(f, "BitBtn2", "Show", 1, 116);
    f->BitBtn2->ModalResult = mrOk;
    f->BitBtn3 = MakeButton(f, "BitBtn3", "Save", 2, 224);
    // The first three buttons step 108 from left 8 (8, 116, 224). Receive and Close sit at 440 and
    // 552, so Close's right edge is at 652 of the 660-wide form.
    f->BitBtn4 = MakeButton(f, "BitBtn4", "Receive", 3, 440);
    f->BitBtn5 = MakeButton(f, "BitBtn5", "Close", 4, 552);
    f->BitBtn5->ModalResult = mrCancel;
    // Close returns mrCancel and is also the Escape button.
    f->BitBtn5->SetCancel(true);

    f->SaveDialog = new TSaveDialog(f);
    f->SaveDialog->SetName("SaveDialog");

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
