/*
 * Reads and writes a spindle's date format with the controller. BitBtnClick reads the spindle
 * number from the list text once, giving 0 when the text is not a number. It passes that number to
 * Transmit or Receive according to the button's Tag; any other tag closes the window.
 */
#include "tools/ZTQMasterCDFmt.h"

#include "core/access/WinComms.h"
#include "platform/Convert.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

FormRef<TCDFmt> CDFmt;

namespace {

constexpr const char* kDFmtSection = "CDFmt";

} // namespace

TCDFmt::TCDFmt(TComponent* Owner) : TForm(Owner) {
    BuildCDFmt(this);
    settings::BecomeSettingsWindow(this, Sp, false);
}

void TCDFmt::FormShow(TObject*) {
    settings::RestoreSettings(this, kDFmtSection, Sp, "SpindleIndex", BitBtn1);
}

void TCDFmt::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCDFmt::SaveSettings() {
    settings::SaveSettings(this, kDFmtSection, Sp, "SpindleIndex");
}

void TCDFmt::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCDFmt::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    const int spindle = StrToIntDef(Sp->Text(), 0);
    switch (button->Tag) {
    case 0:
        Transmit(spindle);
        break;
    case 1:
        Receive(spindle);
        break;
    default:
        Close();
        break;
    }
}

void TCDFmt::Transmit(int spindle) {
    // Not const, because the transfer is handed its address.
    int format = DFmt->ItemIndex();
    // A received value that names no format leaves none chosen: nothing is
    // sent until the user picks one.
    if (format < 0) {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    settings::RunTransmit(this, spindle, settings::Ask::Question, [&] {
        return WinComms && WinComms->TransferDateFormat(spindle, &format, 1);
    });
}

void TCDFmt::Receive(int spindle) {
    int format = 0;
    // On a failed read the shown choice is left as it was.
    if (!WinComms || !WinComms->TransferDateFormat(spindle, &format, 0)) {
        kit::ShowWarning(kit::kCommError);
        return;
    }
    // With three formats listed, a received 3 leaves none chosen, so Transmit refuses until the
    // user picks one.
    DFmt->SetItemIndex(format < DFmt->Items()->Count() ? format : -1);
    kit::ShowInfo(kit::kDone);
}
