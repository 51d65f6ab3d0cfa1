#include "maintenance/ZTQMasterCDebu5.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "maintenance/ZTQMasterCOriginMoni.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCDebu5> CDebu5;

namespace {

constexpr const char* kDebu5Section = "CDebu5";
constexpr int kWriteLeds = 2; // TransferOriginSensor: write the lamp word

} // namespace

TCDebu5::TCDebu5(TComponent* Owner) : TForm(Owner) {
    BuildCDebu5(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    // A translation fills the groups anew: every lamp starts at "None".
    for (TRadioGroup* g : {RadioGroup1, RadioGroup2, RadioGroup3, RadioGroup4})
        g->SetItemIndex(0);
    ledReady_ = true;
    SetFormStyle(fsMDIChild);
    Show();
}

int TCDebu5::LedWord() const {
    const auto index = [](const TRadioGroup* g) { return g->ItemIndex() < 0 ? 0 : g->ItemIndex(); };
    return index(RadioGroup1) | index(RadioGroup2) << 1 | index(RadioGroup3) << 2 |
           index(RadioGroup4) << 4;
}

void TCDebu5::FormSettings(int mode) {
    kit::KeepPlaceAndSpindle(this, kDebu5Section, Sp, mode);
}

void TCDebu5::FormShow(TObject*) {
    FormSettings(0);
}

void TCDebu5::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCDebu5::FormClose(TObject*, TCloseAction& Action) {
    Timer->SetEnabled(false);
    // Lamps out on the spindle chosen now; not reported.
    int off[3] = {};
    if (WinComms)
        WinComms->TransferOriginSensor(GetSelectedNumber(Sp), off, kWriteLeds);
    Action = caFree;
}

void TCDebu5::SpeedButton1Click(TObject*) {
    Timer->SetEnabled(SpeedButton1->Down());
}

void TCDebu5::RadioGroupClick(TObject*) {
    if (!ledReady_)
        return;
    // A failed write is not reported: the groups keep what was chosen.
    int word[3] = {LedWord()};
    if (WinComms)
        WinComms->TransferOriginSensor(GetSelectedNumber(Sp), word, kWriteLeds);
}

void TCDebu5::BitBtn1Click(TObject*) {
    Close();
}

void TCDebu5::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    TCOriginMoni::ShowAngles(GetSelectedNumber(Sp), Val1, Val2, Val3);
    // "Monitor" may have gone up while the read ran.
    Timer->SetEnabled(SpeedButton1->Down());
}
