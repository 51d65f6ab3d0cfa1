// The wave window in its two modes: the wave monitor (mode 0) shows the waves
// the collection poll stores for one spindle, or the newest wave of each of
// several chosen spindles, and follows every stored wave; the wave viewer
// (mode 1) shows waves from files and two reference slots "Ref1" and "Ref2".
// Seven charts on three pages ("1 CH", "2 CH", "4 CH"), each with a scale
// and a graph type box; mouse zoom, scroll and undo; a measuring cursor and
// the zone and judge box over the Load/Stroke graph of chart 1.
#pragma once

#include "core/model/WaveUtil.h"
#include "core/shell/CollectionNotices.h"
#include "platform/ui/FormKit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

#include <array>
#include <memory>
#include <string>

class TBitBtn;
class TChart;
class TChartAxis;
class TChartShape;
class TCheckBox;
class TComboBox;
class TFastLineSeriesEx;
class TGroupBox;
class TLabel;
class TLineSeries;
class TOpenDialog;
class TPageControl;
class TPanel;
class TSaveDialog;
class TStringList;
class TStringGrid;
class TTabSheet;
class TTrackBar;

class TCWave : public TForm {
public:
    static constexpr int kCharts = 7;
    static constexpr int kGraphTypes = 7;
    static constexpr int kButtons = 10;
    // Scale box items.
    static constexpr int kScaleAuto = 0;
    static constexpr int kScaleData = 1;
    static constexpr int kScaleManual = 2;
    // Graph type 1: load over stroke, the graph of the zone and judge box.
    static constexpr int kLoadStroke = 1;
    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 700;

    // mode 0 monitor, 1 viewer.
    TCWave(TComponent* Owner, int mode);
    ~TCWave() override;

    // Controls (form description in forms/CWave.cpp). Index c of the arrays
    // is chart c + 1 (Chart1, CH1_Sca, CH1_Gra, Series1 ...).
    TPanel* Panel1 = nullptr; // the button bar
    TPanel* Panel2 = nullptr; // spindle, wave list and channel names
    TLabel* Label1 = nullptr; // "SP No.:"
    TComboBox* SNo = nullptr;
    TStringGrid* StringGrid = nullptr;
    TPanel* ONEx1 = nullptr;
    TPanel* ONEx2 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr; // "1 CH"
    TTabSheet* TabSheet2 = nullptr; // "2 CH"
    TTabSheet* TabSheet5 = nullptr; // "4 CH"
    std::array<TChart*, kCharts> Chart{};
    std::array<TComboBox*, kCharts> Sca{};
    std::array<TComboBox*, kCharts> Gra{};
    std::array<TChartShape*, kCharts> DesignLine{}; // Series1 ... Series7
    TCheckBox* CH2_Synchronize = nullptr;
    TCheckBox* CH3_Synchronize = nullptr;
    TGroupBox* GroupBox1 = nullptr; // "Cursor"
    TComboBox* WNo = nullptr;
    TTrackBar* TrackBar = nullptr;
    TLabel* Label2 = nullptr; // "Load:"
    TLabel* Label3 = nullptr; // "Stroke:"
    TLabel* Label4 = nullptr; // "Time:"
    TLabel* Label5 = nullptr; // "Exp1:"
    TLabel* Label6 = nullptr; // "Exp2:"
    TPanel* Loa = nullptr;
    TPanel* Sto = nullptr;
    TPanel* Tim = nullptr;
    TPanel* Ex1 = nullptr;
    TPanel* Ex2 = nullptr;
    TChartShape* Series_Cursor = nullptr;
    std::array<TBitBtn*, kButtons> BitBtn{}; // BitBtn1 ... BitBtn10, tags 0..9
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;

    // Handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender);
    void BitBtnClick(TObject* Sender);
    void ComboBoxChange(TObject* Sender);
    void PageControlChange(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void StringGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void ChartZoom(TObject* Sender);
    void ChartScroll(TObject* Sender);
    void ChartUndoZoom(TObject* Sender);
    void ChartMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TrackBarChange(TObject* Sender);

    // Steps of construction, of the parameters and of the boxes.
    void CreateSeries();
    void ApplyChartColours();
    void UpdateAxisTitles();
    // chart 1..7 rebuilds that chart; 0 the charts of the current page.
    void RedrawCharts(int chart);
    // After the poll stored a wave of the spindle (1..32); 0 from the window
    // itself. Nothing in the viewer.
    void WaveMonitorRefresh(int spindle);
    void SetAxisRange(TChartAxis* axis, float low, float high);
    void SetupCursor();
    void ShowChannelNames(int slot);
    static void ExtraChannelNames(uint16_t codes, std::string& first, std::string& second);
    // Reads the first 1224 bytes of a zone file into *zone; message 9 and
    // the zone unchanged when the file cannot be read or is shorter.
    static bool LoadZoneFile(const std::string& path, ZoneLines* zone);
    // 0 loads, 1 saves the window's entries of "Forms.gin".
    void FormSettings(int save);
    // What the close keeps: the entries of "Forms.gin", then the model's
    // display settings files, which the model writes as the window goes.
    void SaveSettings();
    // "Parametor": the parameters dialog on the model's display settings;
    // after OK the zone file (when shown from a file), the list, the chart
    // colours and the charts follow them.
    void ShowParameters();

    // Files. OpenFile runs the open dialog and loads a single wave (".ggs")
    // or a zone (".ggz"); false when cancelled or of another kind.
    bool OpenFile();
    // Shows the waves of a buffer of kShownWaveSlots records: option 0
    // replaces slots 0..29, 1 adds them to the shown slots, 2 puts the first
    // two into "Ref1" and "Ref2".
    void LoadWaves(const WaveRecord* buffer, int option);
    // Shows one wave alone, in slot 0.
    void ShowSingleWave(const WaveRecord* record);
    // The file the waves came from: the open dialog names its index file
    // and fileEntry its entry.
    void SetSourceFile(const std::string& path, int entry);
    // Reads slot 0 from a single wave file (write false; the whole record
    // and at most 1000 samples, else nothing changes), or writes the slot
    // into one (write true; as CSV when the name ends in ".csv").
    bool SingleWave(const std::string& path, int slot, bool write);
    // The slot as CSV: the result column names, the result, the channel
    // names and one line per sample.
    bool SaveSlotCsv(const std::string& path, int slot) const;
    // One wave as CSV, as the slot CSV writes it (also the data select's
    // CSV export).
    static bool SaveWaveCsv(const std::string& path, const WaveRecord& wave);
    // Button 9 "Select", and opening a ".ggi": the data select on the open
    // file; false (nothing shown) when its data file ".ggd" is missing.
    bool SelectFromIndex();
    // The viewer's "Skip": the skip window on the open file, created when
    // none is open.
    void OpenSkipWindow();
    // The monitor's "Receive": the receive dialog on the chosen spindle;
    // the waves it hands back replace the shown ones.
    void ReceiveWaves();
    // The upper and lower load envelope of the shown waves over a common
    // stroke grid of at most 300 points, as two entries of a new wave file
    // pair that replaces the old pair whole; false (nothing written) when
    // the strokes span nothing, and false after the file warning, the old
    // pair as it was, when the files cannot be written.
    bool SaveEnvelope(const std::string& path);
    // Button "Save": the save dialog, then by its filter index 1 single
    // wave, 2 all waves, 3 envelope, 4 CSV. A save that fails leaves the
    // files as they were and shows the file warning once.
    void SaveWaves();
    // Button "Print": the comment dialog, then the print-out unless it was
    // cancelled ("Ignore" prints without a comment).
    void PrintWaves();
    // The print-out: title, date, the charts of the page, a table of the
    // waves' colours, spindles and extra channels, a table of their results
    // and sampling, then the comment lines.
    void WavePrint(const TStringList& comment);
    // Button "Data": the numerical data window, made when there is none,
    // filled with the results of the slots.
    void ShowNumericalData();
    // The column of the wave list that is selected (0..31).
    int SelectedColumn() const;

    int Mode() const { return Tag; }
    // The graph type of chart index c (0..6), -1 when its box has none that
    // the tables know.
    int GraphType(int c) const;
    // The page shown: 0 "1 CH", 1 "2 CH", 2 "4 CH".
    int PageIndex() const;
    // The number stored with the chosen item of SNo / WNo (0 for none).
    int SelectedSpindle() const;
    int SelectedWave() const;
    TFastLineSeriesEx* Series(int chart, int slot) const { return series_[chart][slot]; }
    TLineSeries* ZoneSeries(int j) const { return zoneSeries_[j]; }
    TChartShape* JudgeBox() const { return judgeBox_; }
    TFastLineSeriesEx* JudgeSeries() const { return judgeSeries_; }

    // State.
    std::unique_ptr<TWaveUtil> model;
    int selectSpindle[32] = {};
    int fileEntry = 0;
    std::string fileOpenFolder;
    std::string fontName;
    int fontCharset = 0;
    float judgeBoxY0 = 0, judgeBoxY1 = 0, judgeBoxX0 = 0, judgeBoxX1 = 0;
    int judgeSpindle = 0;

    // Vertical and horizontal channel of each graph type.
    static constexpr int yChannelOfGraph[kGraphTypes] = {0, 0, 1, 3, 4, 3, 4};
    static constexpr int xChannelOfGraph[kGraphTypes] = {2, 1, 2, 2, 2, 1, 1};

private:
    void ScaleChart(int c, double yLow, double yHigh);
    void DrawOverlays(bool drawn);
    void ReadControllerZone(int spindle);
    void StoreAxisRanges(int c);
    void AutoChart(int c);
    void PlaceButtons();

    TFastLineSeriesEx* series_[kCharts][kWaveSlots] = {};
    TFastLineSeriesEx* judgeSeries_ = nullptr;
    TChartShape* judgeBox_ = nullptr;
    TLineSeries* zoneSeries_[2] = {};
    TCollectionNotices::Subscription waveStored_;
};

// The form description (forms/CWave.cpp).
void BuildCWave(TCWave* f);

// The monitor (mode 0) and the viewer (mode 1).
extern FormRef<TCWave> CWave[2];
