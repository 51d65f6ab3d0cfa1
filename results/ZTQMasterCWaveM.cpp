/*
 * Edits one chart's scale record in a modal dialog. When the form is shown, the four limits appear
 * with two decimals, and the X scale mode and the all-channel flag fill their controls. Clicking
 * an edit, or pressing Enter in it, opens a numeric keypad for that field. OK parses the texts
 * back into the record. The record pointer is kept from construction, and nothing is written to it
 * unless OK is pressed.
 */
#include "results/ZTQMasterCWaveM.h"

#include "core/model/WaveUtil.h"
#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <cstring>

FormRef<TCWaveM> CWaveM;

TCWaveM::TCWaveM(TComponent* Owner, ChartScale* record) : TForm(Owner), record_(record) {
    BuildCWaveM(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCWaveM::FormShow(TObject*) {
    if (!record_)
        return;
    YMax->SetText(Format("%1.2f", record_->YMax));
    YMin->SetText(Format("%1.2f", record_->YMin));
    XMax->SetText(Format("%1.2f", record_->XMax));
    XMin->SetText(Format("%1.2f", record_->XMin));
    const int mode = record_->XScaleMode;
    // A stored mode past the end of the list shows no selection instead of an invalid index; for
    // example, mode 3 with three items gives -1.
    XAuto->SetItemIndex(mode < XAuto->Items()->Count() ? mode : -1);
    All->SetChecked(record_->XAllCh != 0);
}

void TCWaveM::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit)
        return;
    ValueRange range{};
    range.min = -32000;
    range.max = 32000;
    range.decimals = 2;
    // The edit's hint becomes the keypad caption. Copying at most size-1 bytes into the zeroed
    // struct keeps the caption terminated when the hint is longer.
    std::strncpy(range.caption, edit->Hint().c_str(), sizeof range.caption - 1);
    auto* keypad = new TAKeyN(this);
    // The keypad limits entry to -32000..32000 with two decimals and starts from the edit's
    // current text.
    const std::string entry = keypad->ExecuteKeypad(&range, edit->Text());
    delete keypad;
    // An empty result is taken as a cancel and leaves the text as it was.
    if (!entry.empty())
        edit->SetText(entry);
}

void TCWaveM::EditKeyPress(TObject* Sender, char& Key) {
    // Enter (13) is cleared so the edit does not handle it too, and then it acts like a click.
    if (Key == 13) {
        Key = 0;
        EditClick(Sender);
    }
}

void TCWaveM::BitBtnClick(TObject*) {
    // The fields are taken in order; a text that is no number stops there
    // and leaves that field and the later ones as they were.
    struct Field {
        TEdit* edit;
        float* value;
    };
    const Field fields[] = {{YMax, &record_->YMax},
                            {YMin, &record_->YMin},
                            {XMax, &record_->XMax},
                            {XMin, &record_->XMin}};
    bool ok = record_ != nullptr;
    for (const Field& f : fields) {
        if (!ok)
            break;
        const auto v = TryStrToFloat(f.edit->Text());
        if (!v) {
            ok = false;
            break;
        }
        *f.value = static_cast<float>(*v);
    }
    if (ok) {
        record_->XScaleMode =
            static_cast<uint16_t>(XAuto->ItemIndex() < 0 ? 0 : XAuto->ItemIndex());
        record_->XAllCh = All->Checked() ? 1 : 0;
    }
    SetModalResult(mrOk);
}

void TCWaveM::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
