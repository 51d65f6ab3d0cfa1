/*
 * Edits the four manual scale limits through a pointer to the caller's float[4]. FormShow fills
 * the fields with two decimals, each field takes keypad entries within its Tag's range, and OK
 * writes all four back, while Cancel leaves them untouched.
 */
#include "programs/ZTQMasterCZoneOm.h"

#include "core/services/Language.h"
#include "core/services/ZTQMasterAKeyN.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/StdCtrls.h"

#include <cstring>

FormRef<TCZoneOm> CZoneOm;

namespace {

// The keypad ranges by field Tag: 0 the loads, 1 the strokes.
ValueRange ZoneOmRange(int tag) {
    ValueRange r{};
    // Tag 0 gives loads from -80 to 80 kN; any other Tag gives strokes from -150 to 600 mm.
    r.min = tag == 0 ? -80 : -150;
    r.max = tag == 0 ? 80 : 600;
    r.decimals = 2;
    std::strncpy(r.caption, tag == 0 ? "Load" : "Stroke", sizeof r.caption - 1);
    std::strncpy(r.unit, tag == 0 ? "kN" : "mm", sizeof r.unit - 1);
    return r;
}

} // namespace

TCZoneOm::TCZoneOm(TComponent* Owner, float (*limits)[4]) : TForm(Owner), limits_(limits) {
    BuildCZoneOm(this);
    if (Language)
        Language->TranslateForm(this);
}

void TCZoneOm::FormShow(TObject*) {
    // With no limits the fields keep their built-in text.
    if (!limits_)
        return;
    const float* v = *limits_;
    LMin->SetText(Format("%1.2f", v[0]));
    LMax->SetText(Format("%1.2f", v[1]));
    SMin->SetText(Format("%1.2f", v[2]));
    SMax->SetText(Format("%1.2f", v[3]));
}

void TCZoneOm::EditClick(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit)
        return;
    const ValueRange range = ZoneOmRange(edit->Tag);
    const std::string entry = RunKeypad(this, &range, edit->Text());
    // An empty keypad result is taken as cancelled and keeps the field's text.
    if (!entry.empty())
        edit->SetText(entry);
}

void TCZoneOm::EditKeyPress(TObject* Sender, char& Key) {
    if (Key == 13) {
        Key = 0;
        EditClick(Sender);
    }
}

void TCZoneOm::BitBtn1Click(TObject*) {
    if (!limits_)
        return;
    float* v = *limits_;
    // A field that is no number is stored as 0; each write is independent, so their order does not
    // matter.
    v[1] = static_cast<float>(StrToFloatDef(LMax->Text(), 0.0));
    v[0] = static_cast<float>(StrToFloatDef(LMin->Text(), 0.0));
    v[3] = static_cast<float>(StrToFloatDef(SMax->Text(), 0.0));
    v[2] = static_cast<float>(StrToFloatDef(SMin->Text(), 0.0));
}

void TCZoneOm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}
