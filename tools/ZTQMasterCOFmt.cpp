/*
 * Edits the baud rate and device of three serial ports and the trigger word of one spindle.
 * Receive reads the spindle's port record (transfer mode 0) into the combo boxes and remembers the
 * trigger word. Transmit checks the boxes, builds a record from them and sends it (mode 1) through
 * RunTransmit. Choosing the LED display as a port's device pins that port's baud rate. The chosen
 * spindle is kept under the "COFmt" settings section.
 */
#include "tools/ZTQMasterCOFmt.h"

#include "core/access/ControllerRecords.h"
#include "core/access/WinComms.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tools/SettingsWindow.h"

FormRef<TCOFmt> COFmt;

namespace {

constexpr const char* kOFmtSection = "COFmt";
constexpr int kPorts = 3;
// The port whose device box may stay blank: its one item is a device, and
// a blank box sends "none" (0).
constexpr int kRs485Port = 1;

// Joins the two 16-bit words into the code that each device item carries as its object, with Word2
// as the high half. Casting through uint16_t keeps a negative word from spreading into the high
// half: Word2 1 and Word3 -1 give 0x0001FFFF.
std::uint32_t DeviceCode(const PortSettings& p) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.Word2)) << 16 |
           static_cast<std::uint16_t>(p.Word3);
}

} // namespace

TCOFmt::TCOFmt(TComponent* Owner) : TForm(Owner) {
    BuildCOFmt(this);
    settings::BecomeSettingsWindow(this, SNo, false);
}

void TCOFmt::FormShow(TObject*) {
    settings::RestoreSettings(this, kOFmtSection, SNo, "SpindleNo", BitBtn1);
    Receive();
}

// The spindle choice is saved each time a close is asked for.
void TCOFmt::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCOFmt::SaveSettings() {
    settings::SaveSettings(this, kOFmtSection, SNo, "SpindleNo");
}

void TCOFmt::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TCOFmt::ComboBoxChange(TObject* Sender) {
    auto* box = dynamic_cast<TComboBox*>(Sender);
    if (!box)
        return;
    // A new spindle reloads every box. A device box only re-checks its own port's baud lock.
    if (box == SNo) {
        Receive();
        return;
    }
    for (int port = 0; port < kPorts; ++port)
        if (box == DeviceBox(port))
            ApplyDevice(port);
}

void TCOFmt::BitBtnClick(TObject* Sender) {
    if (Sender == BitBtn1)
        Transmit();
    else if (Sender == BitBtn2)
        Receive();
    else if (Sender == BitBtn3)
        Close();
}

TComboBox* TCOFmt::BaudBox(int port) const {
    // Boxes are found by name, so port 0 uses CH1B and CH1D.
    return Find<TComboBox>(Format("CH%dB", port + 1));
}

TComboBox* TCOFmt::DeviceBox(int port) const {
    return Find<TComboBox>(Format("CH%dD", port + 1));
}

void TCOFmt::ApplyDevice(int port) {
    TComboBox* baud = BaudBox(port);
    TComboBox* device = DeviceBox(port);
    const int index = device->ItemIndex();
    // Only a chosen item whose code is kLedDisplay counts. It sets the baud box to 19200 and
    // disables it. Any other device, or none, enables the box again.
    const bool led =
        index >= 0 && static_cast<std::uint32_t>(device->Items()->Objects(index)) == kLedDisplay;
    if (led)
        baud->SetItemIndex(baud->Items()->IndexOf("19200"));
    baud->SetEnabled(!led);
}

void TCOFmt::Receive() {
    const int spindle = StrToIntDef(SNo->Text(), 0);
    PortSettingsRecord record{};
    const bool ok = WinComms && WinComms->TransferPortSettings(spindle, &record, 0);
    for (int port = 0; port < kPorts; ++port) {
        TComboBox* baud = BaudBox(port);
        TComboBox* device = DeviceBox(port);
        // A failed read blanks both boxes and unlocks the baud box, so no port keeps values from
        // the previous spindle.
        if (!ok) {
            baud->SetItemIndex(-1);
            baud->SetEnabled(true);
            device->SetItemIndex(-1);
            continue;
        }
        const PortSettings& p = record.Port[port];
        // The baud item is matched by its text, so a rate that is not in the list shows blank. The
        // device item is matched by its code.
        baud->SetItemIndex(baud->Items()->IndexOf(IntToStr(p.Value)));
        device->SetItemIndex(device->Items()->IndexOfObject(DeviceCode(p)));
        ApplyDevice(port);
    }
    if (ok)
        Prt->SetItemIndex(record.Word685 - 1);
    // Transmit sends this word back when the trigger box has no choice. A failed read forgets it.
    receivedTrigger_ = ok ? std::optional<std::int16_t>(record.Word685) : std::nullopt;
}

void TCOFmt::Transmit() {
    const int spindle = StrToIntDef(SNo->Text(), 0);
    PortSettingsRecord record{};
    for (int port = 0; port < kPorts; ++port) {
        const auto baud = TryStrToInt(BaudBox(port)->Text());
        TComboBox* device = DeviceBox(port);
        // A blank baud rate has no value to send, and a blank device on a
        // port of several devices would silently mean "PC App".
        if (!baud || (device->ItemIndex() < 0 && port != kRs485Port)) {
            kit::ShowWarning(kit::kInputError);
            return;
        }
        const auto code = static_cast<std::uint32_t>(device->Items()->Objects(device->ItemIndex()));
        PortSettings& p = record.Port[port];
        p.Value = *baud;
        // Splits the code back into the two words that DeviceCode joins.
        p.Word2 = static_cast<std::int16_t>(code >> 16);
        p.Word3 = static_cast<std::int16_t>(code & 0xFFFF);
    }
    // No trigger chosen: the word the controller holds goes back as it is;
    // without one received there is nothing to send.
    if (Prt->ItemIndex() >= 0) {
        record.Word685 = static_cast<std::int16_t>(Prt->ItemIndex() + 1);
    } else if (receivedTrigger_) {
        record.Word685 = *receivedTrigger_;
    } else {
        kit::ShowWarning(kit::kInputError);
        return;
    }
    // Runs only after every port and the trigger word have passed the checks above.
    settings::RunTransmit(this, spindle, settings::Ask::Nothing, [&] {
        return WinComms && WinComms->TransferPortSettings(spindle, &record, 1);
    });
}
