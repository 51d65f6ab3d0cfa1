/*
 * The start display window shows the four start switches as check boxes. StartDisplaySettings
 * moves their values between the form and the forms file, loading them on show and saving them on
 * OK. The placement is restored on show and saved on every close, and the window frees itself when
 * closed.
 */
#include "core/shell/ZTQMasterCStartDisp.h"

#include "core/services/Language.h"
#include "core/shell/StartDisplay.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <string>

FormRef<TCStartDisp> CStartDisp;

namespace {
constexpr int kStartDispMessageFileError = 9;
} // namespace

TCStartDisp::TCStartDisp(TComponent* Owner) : TForm(Owner) {
    BuildCStartDisp(this);
    if (Language)
        Language->TranslateForm(this);
}

// A null form gives false. A mode other than 0 or 1 does nothing and returns true, so apart from a
// null form, only a failed save reports false.
bool StartDisplaySettings(TCStartDisp* form, int mode) {
    if (!form)
        return false;
    const std::string forms = FormsFile();
    if (mode == 0) {
        StartDisplayFlags f = LoadStartDisplay(forms);
        form->CheckBox_Collect->SetChecked(f.collect);
        form->CheckBox_Numerical->SetChecked(f.numerical);
        form->CheckBox_Wave->SetChecked(f.wave);
        form->CheckBox_MultiWave->SetChecked(f.multiWave);
        return true;
    }
    if (mode == 1) {
        StartDisplayFlags f;
        f.collect = form->CheckBox_Collect->Checked();
        f.numerical = form->CheckBox_Numerical->Checked();
        f.wave = form->CheckBox_Wave->Checked();
        f.multiWave = form->CheckBox_MultiWave->Checked();
        return SaveStartDisplay(forms, f);
    }
    return true;
}

void TCStartDisp::FormShow(TObject*) {
    RestorePlacement(this, "CStartDisp");
    StartDisplaySettings(this, 0);
}

void TCStartDisp::BitBtnClick(TObject* Sender) {
    const TComponent* button = dynamic_cast<const TComponent*>(Sender);
    if (!button)
        return;
    // The two buttons are told apart by Tag: 1 saves and closes, 2 closes without saving. Any
    // other tag, or a sender that is not a component, is ignored.
    switch (button->Tag) {
    case 1:
        if (!StartDisplaySettings(this, 1)) {
            // The choice was not stored: say so and keep it on screen.
            if (Msge)
                Msge->ShowWarningMessage(kStartDispMessageFileError);
            return;
        }
        Close();
        break;
    case 2:
        Close();
        break;
    default:
        break;
    }
}

void TCStartDisp::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCStartDisp::FormCloseQuery(TObject*, bool& CanClose) {
    SaveSettings();
    CanClose = true;
}

void TCStartDisp::SaveSettings() {
    SavePlacement(this, "CStartDisp");
}
