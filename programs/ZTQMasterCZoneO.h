// "Operation": the zone editor's tool palette, modeless and on top. It
// chooses the chart scale, the mouse's edit mode, the load margins, the
// stroke range and the number of dots, and regenerates the zone.
#pragma once

#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "programs/ZoneRecords.h"

#include <array>

class TBitBtn;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TSpeedButton;

class TCZoneO : public TForm {
public:
    static constexpr int kModeButtons = 7;

    // `record`: the editor's operation settings, read and written in place.
    TCZoneO(TComponent* Owner, ZoneOperation* record);

    // Controls (form description in forms/CZoneO.cpp).
    TSpeedButton* SpeedButton1 = nullptr; // "Scale"
    TComboBox* Sca = nullptr;             // "Auto", "Data", "Manual"
    TGroupBox* GroupBox1 = nullptr;       // "Load margin"
    TSpeedButton* SpeedButton2 = nullptr; // "Upper"
    TEdit* UppMgn = nullptr;
    TSpeedButton* SpeedButton3 = nullptr; // "Lower"
    TEdit* LowMgn = nullptr;
    TGroupBox* GroupBox2 = nullptr;       // "Dot edit"
    TSpeedButton* SpeedButton4 = nullptr; // "Upper"
    TSpeedButton* SpeedButton5 = nullptr; // "Lower"
    TGroupBox* GroupBox3 = nullptr;       // "Stroke range"
    TSpeedButton* SpeedButton6 = nullptr; // "Start"
    TEdit* StaStrk = nullptr;
    TSpeedButton* SpeedButton7 = nullptr; // "End"
    TEdit* EndStrk = nullptr;
    std::array<TLabel*, 4> Unit{}; // "kN", "kN", "mm", "mm"
    TLabel* Label1 = nullptr;      // "Number of dots:"
    TComboBox* Poi = nullptr;      // "2" .. "13"
    TBitBtn* BitBtn1 = nullptr;    // "Zone update"

    // The seven speed buttons in Tag order (1..7).
    std::array<TSpeedButton*, kModeButtons> ModeButtons() const;

    void SpeedButtonClick(TObject* Sender);
    void ScaChange(TObject* Sender);
    void EditClick(TObject* Sender);
    void EditKeyPress(TObject* Sender, char& Key);
    void BitBtn1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    // Its place in "Forms.gin", as its destruction keeps it.
    void SaveSettings();

    // The dialog's copy of the manual scale: load minimum, load maximum,
    // stroke minimum, stroke maximum.
    float Manual[4] = {};
    ZoneOperation* Record() const { return record_; }

private:
    ZoneOperation* record_;
};

// Direction 0 shows the record in the dialog, 1 writes the dialog into the
// record: each margin and range end as the number its field shows (a unit
// after it ignored). A field that shows no number leaves the record as it
// was, after warning 12 naming it, and the answer is false.
bool ExchangeZoneOperation(TCZoneO* dialog, ZoneOperation* record, int direction);

// The form description (forms/CZoneO.cpp).
void BuildCZoneO(TCZoneO* f);

extern FormRef<TCZoneO> CZoneO;
