// Form description of the standard position dialog.
#include "core/services/ZTQMasterCSpos.h"
#include "platform/ui/UI.h"

// Builds the standard position dialog: an SP selector, a three-choice radio group for the
// reference, a position-number list, and OK and Cancel.
void BuildCSpos(TCSpos* f) {
    f->SetName("CSpos");
    f->SetCaption("Standard position");
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poMainFormCenter);
    f->SetClientWidth(300);
    f->SetClientHeight(206);

    f->Label1 = MakeControl<TLabel>(f, f, "Label1", 12, 14, 60, 16);
    f->Label1->SetCaption("SP No.:");
    f->Sp = MakeControl<TComboBox>(f, f, "Sp", 76, 10, 80, 24);
    f->Sp->SetStyle(csDropDownList);
    f->Sp->SetDropDownCount(12);
    // SP selection changes are passed to CombBoxChange.
    f->Sp->OnChange = [f](TObject* s) { f->CombBoxChange(s); };

    // Items are added in this order, so ItemIndex 0 is Sensor, 1 is System home position and 2 is
    // Position table. Clicks go to RadioGroupClick.
    f->RadioGroup1 = MakeControl<TRadioGroup>(f, f, "RadioGroup1", 8, 42, 190, 116);
    f->RadioGroup1->SetCaption("Standard positional selection");
    for (const char* item : {"Sensor", "System home position", "Position table"})
        f->RadioGroup1->Items()->Add(item);
    f->RadioGroup1->OnClick = [f](TObject* s) { f->RadioGroupClick(s); };
    // PNo sits right of the radio group, which ends at 198, and has no change handler set here.
    f->PNo = MakeControl<TComboBox>(f, f, "PNo", 206, 126, 80, 24);
    f->PNo->SetStyle(csDropDownList);
    f->PNo->SetDropDownCount(12);

    f->BitBtn1 = MakeControl<TBitBtn>(f, f, "BitBtn1", 56, 170, 90, 27);
    f->BitBtn1->SetCaption("OK");
    // OK is the default button, so Enter runs BitBtnClick.
    f->BitBtn1->SetDefault(true);
    f->BitBtn1->OnClick = [f](TObject* s) { f->BitBtnClick(s); };
    f->BitBtn2 = MakeControl<TBitBtn>(f, f, "BitBtn2", 156, 170, 90, 27);
    f->BitBtn2->SetCaption("Cancel");
    // Cancel returns mrCancel and answers the Esc key.
    f->BitBtn2->ModalResult = mrCancel;
    f->BitBtn2->SetCancel(true);

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->Loaded();
}
