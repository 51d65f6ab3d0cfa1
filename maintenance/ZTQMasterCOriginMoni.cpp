/*
 * Shows the origin sensor values for the spindle chosen in Sp each time the timer fires:
 * TimerTimer stops the timer, ShowAngles reads the values and fills the three panels, and then the
 * timer restarts. FormShow loads the window's place and spindle, and FormCloseQuery saves them.
 */
#include "maintenance/ZTQMasterCOriginMoni.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Format.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCOriginMoni> COriginMoni;

namespace {

constexpr const char* kOriginMoniSection = "COriginMoni";

} // namespace

TCOriginMoni::TCOriginMoni(TComponent* Owner) : TForm(Owner) {
    BuildCOriginMoni(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCOriginMoni::ShowAngles(int spindle, TPanel* distance, TPanel* position, TPanel* sensor) {
    int values[3] = {};
    // A missing link or a failed read blanks all three panels, so no stale values stay on screen.
    if (!WinComms || !WinComms->TransferOriginSensor(spindle, values, 0)) {
        for (TPanel* p : {distance, position, sensor})
            p->SetCaption("");
        return;
    }
    distance->SetCaption(Format("%1.0f", static_cast<double>(values[0])));
    // The position arrives in tenths of a degree: 1234 shows as "123.4".
    position->SetCaption(Format("%1.1f", values[1] * 0.1));
    sensor->SetCaption(values[2] != 0 ? "ON" : "OFF");
}

void TCOriginMoni::FormSettings(int mode) {
    kit::KeepPlaceAndSpindle(this, kOriginMoniSection, Sp, mode);
}

void TCOriginMoni::FormShow(TObject*) {
    FormSettings(0);
}

void TCOriginMoni::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCOriginMoni::FormClose(TObject*, TCloseAction& Action) {
    // The timer is stopped before the form is freed, so no tick can read into a freed window.
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCOriginMoni::BitBtn1Click(TObject*) {
    Close();
}

void TCOriginMoni::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    ShowAngles(GetSelectedNumber(Sp), Val1, Val2, Val3);
    Timer->SetEnabled(true);
}
