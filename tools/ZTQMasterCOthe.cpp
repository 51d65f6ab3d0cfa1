/*
 * Reads and writes five setting words of one spindle in a single transfer. Receive fills two
 * lists, the keypad edit and two choice boxes from the words, and Transmit checks the controls and
 * packs them back in the same order. Both take the spindle from Sp's text. The shared settings
 * helpers restore and save the window's place and spindle, open the keypad and route the button
 * row.
 */
#include "tools/ZTQMasterCOthe.h"

#include "core/access/WinComms.h"
#include "platform/Convert.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <array>
#include <cstdint>

FormRef<TCOthe> COthe;

namespace {

constexpr const char* kOtheSection = "COthe";

// The keypad fields by Tag.
const std::array<ValueRange, 1> kOtheRanges = {kit::KeypadRange(0, 1000, 0, "Interval", "")};

} // namespace

TCOthe::TCOthe(TComponent* Owner) : TForm(Owner) {
    BuildCOthe(this);
    settings::BecomeSettingsWindow(this, Sp, false);
}

void TCOthe::FormShow(TObject*) {
    settings::RestoreSettings(this, kOtheSection, Sp, "SpindleIndex", BitBtn1);
}

void TCOthe::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCOthe::SaveSettings() {
    settings::SaveSettings(this, kOtheSection, Sp, "SpindleIndex");
}

void TCOthe::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCOthe::EditClick(TObject* Sender) {
    settings::OpenFieldKeypad(this, Sender, kOtheRanges);
}

void TCOthe::EditKeyPress(TObject* Sender, char& Key) {
    settings::FieldKeyPress(this, Sender, Key, kOtheRanges);
}

void TCOthe::BitBtnClick(TObject* Sender) {
    settings::ButtonRowClick(
        this, Sender, [this] { Transmit(); }, [this] { Receive(); });
}

void TCOthe::Transmit() {
    const int spindle = StrToIntDef(Sp->Text(), 0);
    const auto interval = TryStrToInt(Trci->Text());
    const auto times = TryStrToInt(Trmt->Text());
    const auto loadStroke = TryStrToInt(Lsi->Text());
    // After a failed receive the fields are blank: nothing of them is sent.
    if (!interval || !times || !loadStroke || *loadStroke < 0 || *loadStroke > 0xFFFF ||
        Zeca->ItemIndex() < 0 || OperateHistory->ItemIndex() < 0) {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    // The word order is interval, mean times, load/stroke interval, ZERO/CAL, history. The last
    // two are list indices, so "Yes" for ZERO,CAL goes as 0 and "Yes" for history goes as 1.
    short words[5] = {static_cast<short>(*interval), static_cast<short>(*times),
                      static_cast<short>(*loadStroke), static_cast<short>(Zeca->ItemIndex()),
                      static_cast<short>(OperateHistory->ItemIndex())};
    settings::RunTransmit(this, spindle, settings::Ask::Question, [&] {
        return WinComms && WinComms->TransferOtherSettings(spindle, words, 1);
    });
}

void TCOthe::Receive() {
    const int spindle = StrToIntDef(Sp->Text(), 0);
    short words[5] = {};
    if (!WinComms || !WinComms->TransferOtherSettings(spindle, words, 0)) {
        for (TComboBox* box : {Trci, Trmt, Zeca, OperateHistory})
            box->SetItemIndex(-1);
        Lsi->SetText("");
        kit::ShowWarning(kit::kCommError);
        return;
    }
    // The lists select the item whose text is the received number, instead of using the word as an
    // index.
    Trci->SetItemIndex(Trci->Items()->IndexOf(IntToStr(words[0])));
    Trmt->SetItemIndex(Trmt->Items()->IndexOf(IntToStr(words[1])));
    // The third word is shown unsigned, so it survives Transmit's 0..0xFFFF check: 40000 travels
    // as the short -25536 and comes back as 40000.
    Lsi->SetText(IntToStr(static_cast<std::uint16_t>(words[2])));
    Zeca->SetItemIndex(words[3]);
    OperateHistory->SetItemIndex(words[4]);
    kit::ShowInfo(kit::kDone);
}
