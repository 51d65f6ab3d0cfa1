/*
 * A child window that sends the selected spindle's controller the command to reset its servo
 * amplifier's pulse count. The placement and the spindle are restored on show and saved when the
 * window is asked to close.
 */
#include "maintenance/ZTQMasterCM3jaPr.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCM3jaPr> CM3jaPr;

namespace {

constexpr const char* kM3jaPrSection = "CM3jaPr";

} // namespace

TCM3jaPr::TCM3jaPr(TComponent* Owner) : TForm(Owner) {
    BuildCM3jaPr(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCM3jaPr::FormShow(TObject*) {
    RestorePlacement(this, kM3jaPrSection);
    Sp->SetItemIndex(kit::ReadListIndex(kM3jaPrSection, "SpindleIndex", Sp->Items()->Count(), 0));
}

void TCM3jaPr::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCM3jaPr::SaveSettings() {
    SavePlacement(this, kM3jaPrSection);
    WritePrivateProfileString(kM3jaPrSection, "SpindleIndex", IntToStr(Sp->ItemIndex()),
                              FormsFile());
}

void TCM3jaPr::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCM3jaPr::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    // Tag 0 is Reset; any other tag closes the window.
    if (button->Tag != 0) {
        Close();
        return;
    }
    // This warns both when there is no link and when the controller refuses the reset.
    if (!WinComms || !WinComms->ResetAmpPulse(GetSelectedNumber(Sp)))
        kit::ShowWarning(kit::kCommError);
}
