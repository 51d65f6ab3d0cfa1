/*
 * Edits the fieldbus settings of one controller: drive type, device type, the EtherNet/IP address,
 * mask and gateway, the station name and the communication check. Receive fills the controls from
 * a FieldbusSettingsRecord and blanks most of them when the read fails. Transmit validates the
 * fields, packs a fresh record, sends it after a question, and on success tells the user the
 * controller applies it on its next start. The twelve address edits are reached by name through
 * AddressEdit and share one 0 .. 255 keypad range. The window's place and spindle choice are
 * restored on show and saved on close.
 */
#include "tools/ZTQMasterCAnyb.h"

#include "core/access/WinComms.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

#include <array>
#include <cstdint>
#include <cstring>

FormRef<TCAnyb> CAnyb;

namespace {

constexpr const char* kAnybSection = "CAnyb";
// Notice after a transmit: the controller takes the settings on its next
// start.
constexpr int kRestartToApply = 86;
constexpr int kNameLength = 16;
constexpr const char* kAddressNames[3] = {"Edit_IP%d", "Edit_SM%d", "Edit_GW%d"};

// Every address edit has Tag 0.
const std::array<ValueRange, 1> kRanges = {kit::KeypadRange(0, 255, 0, "Address", "")};

// The station name travels as plain ASCII, one character a byte.
bool IsStationName(const std::string& name) {
    // Up to 16 printable ASCII characters pass. "ST-01" passes; a 17-character name fails, as does
    // one with a tab or an accented letter.
    if (name.size() > kNameLength)
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

} // namespace

TCAnyb::TCAnyb(TComponent* Owner) : TForm(Owner) {
    BuildCAnyb(this);
    settings::BecomeSettingsWindow(this, Sp, false);
}

TEdit* TCAnyb::AddressEdit(int address, int octet) const {
    if (address < 0 || address > 2)
        return nullptr;
    // For example, address 1 and octet 3 look for "Edit_SM3".
    return dynamic_cast<TEdit*>(FindComponent(Format(kAddressNames[address], octet)));
}

void TCAnyb::FormShow(TObject*) {
    settings::RestoreSettings(this, kAnybSection, Sp, "SpindleIndex", BitBtn1);
}

void TCAnyb::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCAnyb::SaveSettings() {
    settings::SaveSettings(this, kAnybSection, Sp, "SpindleIndex");
}

void TCAnyb::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCAnyb::UseClick(TObject*) {
    // The extension box can be changed only while "Anybus" (index 1) is chosen.
    CheckBox_Anybus->SetEnabled(Use->ItemIndex() == 1);
}

void TCAnyb::EditClick(TObject* Sender) {
    settings::OpenFieldKeypad(this, Sender, kRanges);
}

void TCAnyb::EditKeyPress(TObject* Sender, char& Key) {
    settings::FieldKeyPress(this, Sender, Key, kRanges);
}

void TCAnyb::BitBtnClick(TObject* Sender) {
    settings::ButtonRowClick(
        this, Sender, [this] { Transmit(); }, [this] { Receive(); });
}

void TCAnyb::Transmit() {
    const int spindle = StrToIntDef(Sp->Text(), 0);
    FieldbusSettingsRecord record{};
    // These point into the record, so filling octets[a][i - 1] fills the record's own arrays.
    std::uint8_t* const octets[3] = {record.IpAddress, record.SubnetMask, record.Gateway};
    // After a failed receive nothing is chosen and the addresses are blank:
    // none of that is sent as a setting.
    bool valid = Mon->ItemIndex() >= 0 && Use->ItemIndex() >= 0 && ComCheck->ItemIndex() >= 0 &&
                 IsStationName(Edit_StationName->Text());
    for (int a = 0; a < 3 && valid; ++a) {
        for (int i = 1; i <= 4 && valid; ++i) {
            const TEdit* edit = AddressEdit(a, i);
            const auto octet = edit ? TryStrToInt(edit->Text()) : std::nullopt;
            // Text such as "256", "-1" or "" fails, and both loops stop at the first bad octet.
            valid = octet && *octet >= 0 && *octet <= 255;
            if (valid)
                octets[a][i - 1] = static_cast<std::uint8_t>(*octet);
        }
    }
    if (!valid) {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    record.DeviceType = Mon->ItemIndex();
    record.Word13_1 = 0; // the stop signal is always sent as "Wire"
    record.Word13_2 = Use->ItemIndex();
    record.Word22_0 = CheckBox_Anybus->Checked() ? 1 : 0;
    record.Word22_1 = ComCheck->ItemIndex();
    record.Word28_0 = CheckBox_Use_IP->Checked() ? 1 : 0;
    record.Word28_1 = CheckBox_Use_SN->Checked() ? 1 : 0;
    const std::string name = Edit_StationName->Text();
    // Only the name's own bytes are copied; the rest of the field keeps the zeros from record{}.
    std::memcpy(record.StationName, name.data(), name.size());
    const bool ok = settings::RunTransmit(this, spindle, settings::Ask::Question, [&] {
        return WinComms && WinComms->TransferAnybusSettings(spindle, &record, 1);
    });
    // The restart notice appears only when the transfer went through.
    if (ok)
        kit::ShowInfo(kRestartToApply);
}

void TCAnyb::Receive() {
    const int spindle = StrToIntDef(Sp->Text(), 0);
    FieldbusSettingsRecord record{};
    const std::uint8_t* const octets[3] = {record.IpAddress, record.SubnetMask, record.Gateway};
    if (!WinComms || !WinComms->TransferAnybusSettings(spindle, &record, 0)) {
        // Stale values would pass for the controller's.
        for (TRadioGroup* group : {Use, Sig})
            group->SetItemIndex(-1);
        Mon->SetItemIndex(-1);
        CheckBox_Use_IP->SetChecked(false);
        CheckBox_Use_SN->SetChecked(false);
        for (int a = 0; a < 3; ++a)
            for (int i = 1; i <= 4; ++i)
                if (TEdit* edit = AddressEdit(a, i))
                    edit->SetText("");
        Edit_StationName->SetText("");
        kit::ShowWarning(kit::kCommError);
        return;
    }
    Use->SetItemIndex(record.Word13_2);
    // Sig shows the received value, while Transmit always sends 0 for it.
    Sig->SetItemIndex(record.Word13_1);
    Mon->SetItemIndex(record.DeviceType);
    CheckBox_Anybus->SetChecked(record.Word22_0 != 0);
    CheckBox_Use_IP->SetChecked(record.Word28_0 != 0);
    CheckBox_Use_SN->SetChecked(record.Word28_1 != 0);
    for (int a = 0; a < 3; ++a)
        for (int i = 1; i <= 4; ++i)
            if (TEdit* edit = AddressEdit(a, i))
                edit->SetText(IntToStr(octets[a][i - 1]));
    ComCheck->SetItemIndex(record.Word22_1);
    Edit_StationName->SetText(std::string(record.StationName));
    kit::ShowInfo(kit::kDone);
}
