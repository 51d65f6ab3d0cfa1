// "Port setting": the baud rate and the device of a spindle's three serial
// ports, and the event that sends the controller's data to a printer.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>
#include <optional>

class TBitBtn;
class TComboBox;
class TGroupBox;
class TLabel;
class TRadioGroup;

class TCOFmt : public TForm {
public:
    explicit TCOFmt(TComponent* Owner);

    // Device codes the device boxes carry.
    static constexpr std::uint32_t kPcApp = 0x00000000;
    static constexpr std::uint32_t kPrinter = 0x00020005;
    static constexpr std::uint32_t kLedDisplay = 0x0002000B; // always 19200 baud
    static constexpr std::uint32_t kPcAppAscii = 0x00010007;
    static constexpr std::uint32_t kAmplifier = 0x00030000; // the RS-485 port's device

    TLabel* Label7 = nullptr;       // "SP No.:"
    TComboBox* SNo = nullptr;       // "01" .. "32" (Tag 0)
    TGroupBox* GroupBox1 = nullptr; // "RS-232C CH1": port 0
    TLabel* Label1 = nullptr;       // "Baud rate:"
    TComboBox* CH1B = nullptr;      // 19200 .. 115200 (Tag 1)
    TLabel* Label2 = nullptr;       // "Devices:"
    TComboBox* CH1D = nullptr;      // devices with their codes (Tag 2)
    TGroupBox* GroupBox2 = nullptr; // "RS-485": port 1
    TLabel* Label3 = nullptr;
    TComboBox* CH2B = nullptr; // 115200 only
    TLabel* Label4 = nullptr;
    TComboBox* CH2D = nullptr;      // "MR-J3A"; blank sends 0
    TGroupBox* GroupBox3 = nullptr; // "RS-232C CH2": port 2
    TLabel* Label5 = nullptr;
    TComboBox* CH3B = nullptr;
    TLabel* Label6 = nullptr;
    TComboBox* CH3D = nullptr;
    TRadioGroup* Prt =
        nullptr; // "Printer data out trigger": "Program end" (1), "Communication" (2)
    TBitBtn* BitBtn1 = nullptr; // Transmit, user level 1 only
    TBitBtn* BitBtn2 = nullptr; // Receive
    TBitBtn* BitBtn3 = nullptr; // Close

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place and spindle.
    void SaveSettings();
    // The spindle (Tag 0) receives; a device (Tag 2) sets its port's baud box.
    void ComboBoxChange(TObject* Sender);
    void BitBtnClick(TObject* Sender);

    void Transmit();
    void Receive();

private:
    TComboBox* BaudBox(int port) const;
    TComboBox* DeviceBox(int port) const;
    // "LED DISPLAY" runs at 19200 baud only: its port's baud box shows that
    // and is locked; any other device unlocks it.
    void ApplyDevice(int port);

    // The trigger word of the last successful receive; none after a failed
    // one. With no trigger chosen (a received word other than 1 or 2),
    // Transmit writes it back unchanged.
    std::optional<std::int16_t> receivedTrigger_;
};

void BuildCOFmt(TCOFmt* f);

extern FormRef<TCOFmt> COFmt;
