// "Zone": the zone editor. Reference waves on a black chart, an upper and a
// lower zone line generated from them (margins over a stroke range), vertices
// dragged with the mouse, zoom with a band, margins and range picked on the
// chart, zone files (".ggz"), transmit to and receive from zone 1..31 of a
// spindle, and a printed chart. The wave model in zone mode holds the zone,
// the operation settings and the colours. CreateBackupView shows the 31
// zones of a controller backup instead.
#pragma once

#include "core/access/ControllerRecords.h"
#include "core/model/ReferenceWaveSet.h"
#include "core/model/WaveUtil.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "programs/ZoneRecords.h"

#include <array>
#include <memory>
#include <vector>

class TBitBtn;
class TComboBox;
class TImage;
class TLabel;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TShape;
class TSpeedButton;
class TStatusBar;

class TCZone : public TForm {
public:
    static constexpr int kButtons = 12;
    static constexpr int kHandles = kZoneMaxDots; // per line
    static constexpr int kBackupTag = 1000;
    static constexpr int kHandleSize = 9;
    static constexpr int kHandleHalf = 5; // from a handle's corner to its centre

    // Edit modes of the mouse (set by the Operation dialog).
    enum EditMode {
        kModeNone = 0,
        kModeZoom = 1,
        kModeUpperMargin = 2,
        kModeLowerMargin = 3,
        kModeUpperDots = 4,
        kModeLowerDots = 5,
        kModeRangeStart = 6,
        kModeRangeEnd = 7,
    };

    explicit TCZone(TComponent* Owner);
    // backup: the 31 zone blocks of a backup view, or null.
    TCZone(TComponent* Owner, const ZoneBlock* backup);
    // The read-only view of a backup: the 31 zone blocks (floats in place of
    // the hundredths) are copied in; Tag 1000.
    static TCZone* CreateBackupView(const ZoneBlock* blocks, TComponent* owner);

    // Controls (form description in forms/CZone.cpp).
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* Sp = nullptr;
    TLabel* Label2 = nullptr; // "Zone No.:"
    TComboBox* Zo = nullptr;
    TSpeedButton* SpeedButton1_ = nullptr; // "Upper draw", not shown
    TSpeedButton* SpeedButton2_ = nullptr; // "Lower draw", not shown
    TSpeedButton* SpeedButton3 = nullptr;  // "Zone line"
    TSpeedButton* SpeedButton4 = nullptr;  // "Wave line"
    TStringGrid* StringGrid = nullptr;
    TPanel* CH1_Panel = nullptr;
    TImage* CH1_Image = nullptr;
    std::array<TLabel*, 5> CH1_Ys{}; // CH1_Ys1 .. CH1_Ys5, bottom to top
    std::array<TLabel*, 5> CH1_Xs{}; // CH1_Xs1 .. CH1_Xs5, left to right
    TShape* CH1_Shape = nullptr;     // the zoom band
    TShape* ShX = nullptr;
    TShape* ShY = nullptr;
    TLabel* HintLabel = nullptr;
    std::array<TBitBtn*, kButtons> BitBtn{}; // BitBtn1 .. BitBtn12, tags 0..11
    TStatusBar* StatusBar = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    // The vertex handles, upper line first (made at construction).
    std::array<std::array<TShape*, kHandles>, 2> Handle{};

    // Handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // What the close keeps in "Forms.gin": its place, spindle and zone.
    void SaveFormSettings();
    // What the close keeps: those entries, then the model's display settings
    // files, which the model writes as the window goes.
    void SaveSettings();
    void BitBtnClick(TObject* Sender);
    void SpeedButtonClick(TObject* Sender);
    void ZoChange(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void CH1_ImageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CH1_ImageMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void CH1_ImageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ShapeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ShapeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ShapeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // Entries of the Operation dialog.
    void SetEditMode(int mode);
    int EditModeNow() const { return editMode_; }
    // Generates the zone from the reference waves (when the settings allow)
    // and redraws.
    void RegenerateZone();
    // Redraws the chart with the model's zone.
    void Redraw();

    // The operation settings (in the model's zone settings).
    ZoneOperation& Operation();
    TWaveUtil* Model() { return model_.get(); }
    ReferenceWaveSet& ReferenceWaves() { return *waves_; }
    // The chart picture in its own pixels.
    TRect ImageRect() const;
    // Pixel to value on the chart; the lowest value for an empty picture or
    // scale.
    float StrokeAtPixel(int x) const;
    float LoadAtPixel(int y) const;

    // The steps behind the buttons.
    bool OpenZoneFile(const std::string& path);
    bool SaveZoneFile(const std::string& path);
    void TransmitZone();
    void ReceiveZone();
    void PrintZone();
    // The chosen reference waves into the model's slots.
    void LoadWavesIntoModel();
    // The zone lines from the handles (after a vertex drag).
    void RebuildZoneFromHandles();
    // The backup block of the chosen zone as the editor's zone.
    void ShowBackupZone();

private:
    void ClearImage();
    void ShowLabels(bool scaled);
    void ShowStatus();
    void PlaceHandles();
    void HideHandles();
    void ShowHint(const std::string& text, int left, int top);
    int Options() const;
    void RefreshOperationDialog();
    void SnapToPixels();
    void MarginHint(int x, int y);
    void PickOnChart(int x, int y);
    void ZoomBand(int x, int y);
    void EndZoom();
    int SelectedSpindle() const;
    int SelectedZone() const;

    std::unique_ptr<TWaveUtil> model_;
    std::unique_ptr<ReferenceWaveSet> waves_;
    std::vector<ZoneBlock> backup_;
    int editMode_ = kModeNone;
    int bandState_ = 0; // 0 idle, 1 pressed, 2 dragging
    TPoint bandStart_;
    TRect band_;
    bool dragging_ = false;
    TPoint dragStart_;
};

// The form description (forms/CZone.cpp).
void BuildCZone(TCZone* f);

extern FormRef<TCZone> CZone;
