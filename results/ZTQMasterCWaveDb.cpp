/*
 * Reads which two extra channels a spindle records in its waves and writes a new pair back.
 * Showing refills both channel lists and restores the remembered spindle, and that choice reads
 * the spindle's current pair. Transmit is enabled only when both lists have a selection; it writes
 * the chosen codes and logs the operation.
 */
#include "results/ZTQMasterCWaveDb.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/store/DBase.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCWaveDb> CWaveDb;

namespace {

constexpr const char* kWaveDbSection = "CWaveDb";
constexpr int kMessageFailed = 6;
constexpr int kMessageDone = 8;

// The last item whose value names the channel code (its low 16 bits).
int ItemOfCode(TComboBox* list, int code) {
    // Every item is scanned without stopping, so the last match wins; the result is -1, no
    // selection, when no item carries the code.
    int found = -1;
    for (int i = 0; i < list->Items()->Count(); ++i)
        if ((static_cast<uint32_t>(list->Items()->Objects(i)) & 0xFFFF) ==
            static_cast<uint32_t>(code))
            found = i;
    return found;
}

} // namespace

TCWaveDb::TCWaveDb(TComponent* Owner) : TForm(Owner) {
    BuildCWaveDb(this);
    // Each item shows the number in two digits and stores the number itself.
    for (int n = 1; n <= 32; ++n)
        SNo->Items()->AddObject(Format("%2.2d", n), n);
    if (Language)
        Language->TranslateForm(this);
}

void TCWaveDb::FormShow(TObject*) {
    TIniFile ini(FormsFile());
    const int index = ini.ReadInteger(kWaveDbSection, "SpindleNo", 0);
    // A stored index outside the list gives no selection rather than a wrong spindle.
    SNo->SetItemIndex(index >= 0 && index < SNo->Items()->Count() ? index : -1);
    for (TComboBox* list : {Cu1, Cu2}) {
        list->Items()->Clear();
        // Without the comms layer both lists stay empty, so neither can be selected and Transmit
        // stays disabled.
        if (WinComms)
            for (const WaveChannel& c : WinComms->WaveChannels.Entries())
                list->Items()->AddObject(c.Name, static_cast<std::intptr_t>(c.Value));
    }
    SNoChange(SNo);
}

void TCWaveDb::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCWaveDb::FormCloseQuery(TObject*, bool& CanClose) {
    SaveSettings();
    CanClose = true;
}

void TCWaveDb::SaveSettings() {
    TIniFile ini(FormsFile());
    ini.WriteInteger(kWaveDbSection, "SpindleNo", SNo->ItemIndex());
}

void TCWaveDb::SNoChange(TObject*) {
    const int spindle = GetSelectedNumber(SNo);
    int exp1 = -1, exp2 = -1;
    // Nothing chosen reads nothing: never spindle 0.
    const bool read = spindle >= 1 && spindle <= 32 && WinComms &&
                      WinComms->TransferWaveExtraChannels(spindle, &exp1, 0, &exp2);
    Cu1->SetItemIndex(read ? ItemOfCode(Cu1, exp1) : -1);
    Cu2->SetItemIndex(read ? ItemOfCode(Cu2, exp2) : -1);
    UpdateTransmit();
}

void TCWaveDb::CuChange(TObject*) {
    UpdateTransmit();
}

void TCWaveDb::UpdateTransmit() {
    BitBtn1->SetEnabled(Cu1->ItemIndex() >= 0 && Cu2->ItemIndex() >= 0);
}

void TCWaveDb::BitBtnClick(TObject*) {
    const int spindle = GetSelectedNumber(SNo);
    if (Cu1->ItemIndex() < 0 || Cu2->ItemIndex() < 0 || spindle < 1 || spindle > 32)
        return;
    // Only the low 16 bits of the stored value are sent, the same bits ItemOfCode matches when
    // reading.
    int exp1 =
        static_cast<int>(static_cast<uint32_t>(Cu1->Items()->Objects(Cu1->ItemIndex())) & 0xFFFF);
    int exp2 =
        static_cast<int>(static_cast<uint32_t>(Cu2->Items()->Objects(Cu2->ItemIndex())) & 0xFFFF);
    const bool ok = WinComms && WinComms->TransferWaveExtraChannels(spindle, &exp1, 1, &exp2);
    if (Msge) {
        if (ok)
            Msge->ShowInfoMessage(kMessageDone);
        else
            Msge->ShowWarningMessage(kMessageFailed);
    }
    // The operation is logged whether the write succeeded or not.
    if (DBase)
        DBase->LogOperation(Caption(), spindle, "WOH_TRANSMIT");
}
