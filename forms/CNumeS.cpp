// Form description of the column chooser.
#include "platform/ui/UI.h"
#include "results/ZTQMasterCNumeS.h"

void BuildCNumeS(TCNumeS* f) {
    f->SetName("CNumeS");
    f->SetCaption("Setting");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetKeyPreview(true);
    f->SetBounds(0, 0, 412, 340);

    f->GroupBox1 = new TGroupBox(f);
    f->GroupBox1->SetName("GroupBox1");
    f->GroupBox1->SetParent(f);
    f->GroupBox1->SetCaption("Display data selection");
    f->GroupBox1->SetBounds(8, 8, 396, 282);

    // Three columns of ten boxes, top to bottom.
    for (int i = 0; i < kNumericColumns; ++i) {
        auto* box = new TCheckBox(f);
        box->SetName("CheckBox" + std::to_string(i + 1));
        box->SetParent(f->GroupBox1);
        box->SetCaption(TCNumeS::kCaptions[i]);
        box->SetBounds(12 + 128 * (i / 10), 20 + 25 * (i % 10), 124, 19);
        // CheckBoxes[i] matches kCaptions[i], so box i stands for list column i.
        f->CheckBoxes[static_cast<size_t>(i)] = box;
    }

    f->BitBtn1 = new TBitBtn(f);
    f->BitBtn1->SetName("BitBtn1");
    f->BitBtn1->SetParent(f);
    f->BitBtn1->SetCaption("OK");
    // Enter triggers OK.
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->SetBounds(226, 300, 84, 27);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };

    f->BitBtn2 = new TBitBtn(f);
    f->BitBtn2->SetName("BitBtn2");
    f->BitBtn2->SetParent(f);
    // Cancel has no click handler and depends on the bkCancel kind.
    f->BitBtn2->SetKind(bkCancel);
    f->BitBtn2->SetBounds(318, 300, 84, 27);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->Loaded();
}
