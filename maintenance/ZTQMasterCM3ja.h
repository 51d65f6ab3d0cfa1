// "MR-J3A alarm history": the six alarms the servo amplifier of a spindle
// keeps, each with its code, the time it occurred and the text of
// "M3jaAlarmList.gls"; at user level 1 the amplifier's history is cleared.
// Everything goes through the controller's relay to the amplifier.
#pragma once

#include "core/services/WindowKit.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"

#include <cstdint>

class TBitBtn;
class TComboBox;
class TLabel;
class TListView;
class TPanel;
class TStatusBar;

class TCM3ja : public TForm {
public:
    static constexpr int kEntries = 6;
    // An entry with this code holds no alarm and is not listed.
    static constexpr int32_t kNoAlarm = 0xFF;

    explicit TCM3ja(TComponent* Owner);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;      // "SP No."
    TComboBox* Sp = nullptr;       // "01" .. "32", carrying 1 .. 32
    TListView* ListView = nullptr; // "Code", "Time", "Message"
    TPanel* Panel2 = nullptr;
    TBitBtn* BitBtn2 = nullptr; // Receive (1)
    TBitBtn* BitBtn3 = nullptr; // Clear (2), shown at user level 1 only
    TBitBtn* BitBtn4 = nullptr; // Close (3)
    TStatusBar* StatusBar = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtnClick(TObject* Sender);

    // 0 loads, 1 saves the place, size, column widths and spindle.
    void FormSettings(int mode);
    void Receive();
    void Clear();

private:
    kit::ColumnWidths columnWidths_;
};

void BuildCM3ja(TCM3ja* f);

extern FormRef<TCM3ja> CM3ja;
