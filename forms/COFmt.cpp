// Form description of "Port setting".
#include "platform/ui/UI.h"
#include "tools/SettingsWindow.h"
#include "tools/ZTQMasterCOFmt.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Devices = std::vector<std::pair<const char*, std::uint32_t>>;

// One port's group: "Baud rate:" with its box (Tag 1), "Devices:" with its
// box (Tag 2), each item of which carries its device code.
TGroupBox* MakePort(TCOFmt* f, int port, const char* caption, int top,
                    const std::vector<const char*>& bauds, const Devices& devices,
                    TLabel** baudLabel, TComboBox** baud, TLabel** deviceLabel,
                    TComboBox** device) {
    // n is the 1-based port number used in control names. Labels are numbered 2 * port + 1 and 2 *
    // port + 2, so port 2 gets GroupBox3, Label5, Label6, CH3B and CH3D.
    const std::string n = std::to_string(port + 1);
    // Each group is 330 by 84. The callers' tops of 42, 132 and 222 leave 6 pixels between groups.
    auto* group = MakeControl<TGroupBox>(f, f, ("GroupBox" + n).c_str(), 8, top, 330, 84);
    group->SetCaption(caption);
    *baudLabel = MakeControl<TLabel>(f, group, ("Label" + std::to_string(2 * port + 1)).c_str(), 12,
                                     26, 90, 16);
    (*baudLabel)->SetCaption("Baud rate:");
    *baud = MakeControl<TComboBox>(f, group, ("CH" + n + "B").c_str(), 120, 22, 130, 24);
    (*baud)->SetStyle(csDropDownList);
    (*baud)->Tag = 1;
    // Baud texts are added in the caller's order, so the item index follows that order.
    for (const char* b : bauds)
        (*baud)->Items()->Add(b);
    *deviceLabel = MakeControl<TLabel>(f, group, ("Label" + std::to_string(2 * port + 2)).c_str(),
                                       12, 56, 90, 16);
    (*deviceLabel)->SetCaption("Devices:");
    *device = MakeControl<TComboBox>(f, group, ("CH" + n + "D").c_str(), 120, 52, 200, 24);
    (*device)->SetStyle(csDropDownList);
    (*device)->Tag = 2;
    // AddObject stores each device code with its item, so the code can be read from the chosen
    // item whatever its position.
    for (const auto& [name, code] : devices)
        (*device)->Items()->AddObject(name, static_cast<intptr_t>(code));
    (*device)->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };
    return group;
}

} // namespace

// Builds the port window: a spindle list, three port groups, the printer trigger choice and a
// three-button row.
void BuildCOFmt(TCOFmt* f) {
    f->SetName("COFmt");
    f->SetCaption("Port setting");
    f->SetBorderStyle(bsSingle);
    f->SetBorderIcons(biSystemMenu | biMinimize);
    f->SetClientWidth(346);
    f->SetClientHeight(408);

    f->Label7 = MakeControl<TLabel>(f, f, "Label7", 12, 14, 60, 16);
    f->Label7->SetCaption("SP No.:");
    f->SNo = MakeControl<TComboBox>(f, f, "SNo", 90, 10, 80, 24);
    f->SNo->SetStyle(csDropDownList);
    // The spindle list shows up to 12 entries before it scrolls.
    f->SNo->SetDropDownCount(12);
    f->SNo->OnChange = [f](TObject* s) { f->ComboBoxChange(s); };

    // CH1 and CH3 share these baud and device lists. The RS-485 group gets one baud and one device
    // of its own.
    const std::vector<const char*> bauds = {"19200", "38400", "57600", "115200"};
    const Devices devices = {{"PC App", TCOFmt::kPcApp},
                             {"Printer", TCOFmt::kPrinter},
                             {"LED DISPLAY", TCOFmt::kLedDisplay},
                             {"PC App(ASCII)", TCOFmt::kPcAppAscii}};
    f->GroupBox1 = MakePort(f, 0, "RS-232C CH1", 42, bauds, devices, &f->Label1, &f->CH1B,
                            &f->Label2, &f->CH1D);
    f->GroupBox2 = MakePort(f, 1, "RS-485", 132, {"115200"}, {{"MR-J3A", TCOFmt::kAmplifier}},
                            &f->Label3, &f->CH2B, &f->Label4, &f->CH2D);
    f->GroupBox3 = MakePort(f, 2, "RS-232C CH2", 222, bauds, devices, &f->Label5, &f->CH3B,
                            &f->Label6, &f->CH3D);

    f->Prt = MakeControl<TRadioGroup>(f, f, "Prt", 8, 312, 330, 56);
    f->Prt->SetCaption("Printer data out trigger");
    f->Prt->SetColumns(2);
    f->Prt->Items()->Add("Program end");
    f->Prt->Items()->Add("Communication");
    // Program end is selected by default.
    f->Prt->SetItemIndex(0);

    // Creates BitBtn1 to BitBtn3, captioned in the given order, all routed to BitBtnClick.
    settings::MakeButtonRow(f, {&f->BitBtn1, &f->BitBtn2, &f->BitBtn3},
                            {"Transmit", "Receive", "Close"}, 8, 376, 106,
                            [f](TObject* s) { f->BitBtnClick(s); });

    f->OnShow = [f](TObject* s) { f->FormShow(s); };
    f->OnClose = [f](TObject* s, TCloseAction& a) { f->FormClose(s, a); };
    f->OnCloseQuery = [f](TObject* s, bool& c) { f->FormCloseQuery(s, c); };
    // Saving settings calls SaveSettings, unlike the viewers, which call LoadSaveSettings(1).
    f->OnSaveSettings = [f](TObject*) { f->SaveSettings(); };
    f->Loaded();
}
