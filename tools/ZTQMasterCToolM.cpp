/*
 * A read-only view built from four static row tables, one per grid page. Each row pairs a caption
 * with a capture-free function that formats one field of the caller's ToolRecord. The constructor
 * sizes each grid from its table and writes the captions into column 0. ShowValues fills column 1
 * each time the window is shown, and the draw handler paints column 0 left-aligned and the values
 * right-aligned. The record is only pointed to; a null pointer leaves column 1 empty.
 */
#include "tools/ZTQMasterCToolM.h"

#include "core/services/Language.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"

#include <cstring>
#include <iterator>
#include <string>

FormRef<TCToolM> CToolM;

namespace {

constexpr const char* kToolMSection = "CToolM";

// The store's display formats of loads and strokes.
struct Formats {
    // Read from DBase on each ShowValues; both are empty strings when there is no store.
    std::string load;
    std::string stroke;
};

using Value = std::string (*)(const ToolRecord&, const Formats&);

struct Row {
    const char* caption;
    Value value;
};

// Each helper fixes the type its row reads its field as, so that IntToStr sees it with that width
// and sign.
std::string Unsigned(uint16_t v) {
    return IntToStr(v);
}
std::string Signed(int16_t v) {
    return IntToStr(v);
}
std::string Whole(int32_t v) {
    return IntToStr(v);
}
// A 16-byte name up to its terminating zero, and no further without one.
std::string Text(const char (&field)[16]) {
    // strnlen stops at 16 bytes, so a name that fills its field with no zero yields 16 characters
    // and nothing beyond the array is read.
    return std::string(field, strnlen(field, sizeof field));
}
std::string Fixed(const char* format, double v) {
    return Format(format, v);
}

// A row: its caption and how its value is shown.
#define ROW(caption, expr)                                                                         \
    Row {                                                                                          \
        caption, [](const ToolRecord& r, [[maybe_unused]] const Formats& f) -> std::string {       \
            return expr;                                                                           \
        }                                                                                          \
    }

// Table order is grid row order. Some rows undo the record's scaling: CAL_voltage 250 shows as
// "2.50", Override_rate 1000 as "100.0", and Lead and TrqCoef are shown in hundredths. Loads and
// strokes follow the store's formats.
const Row kEnv[] = {
    ROW("MAX torque", kit::FormatValue(f.load, r.Full_scale)),
    ROW("Gear rate", Fixed("%1.3f", r.Gear_rate)),
    ROW("CAL voltage", Fixed("%1.2f", r.CAL_voltage * 0.01)),
    ROW("CAL alowance", Unsigned(r.CAL_alowance)),
    ROW("ZERO alowance", Unsigned(r.ZERO_alowance)),
    ROW("Lead(SP)", kit::FormatValue(f.stroke, r.Lead * 0.01)),
    ROW("Maxmum stroke(SP)", kit::FormatValue(f.stroke, r.Maxmum_stroke)),
    ROW("Override rate", Fixed("%1.1f", r.Override_rate * 0.1)),
    ROW("Full scale out", Fixed("%1.2f", r.Full_scale_out * 0.01)),
    ROW("Offset Gear", Unsigned(r.Offset_gear)),
    ROW("CAL mode", Unsigned(r.CAL_mode)),
    ROW("ZERO mode", Unsigned(r.ZERO_mode)),
    ROW("Origin mode", Unsigned(r.Origin_mode)),
    ROW("Motor capacity EEPROM position", Unsigned(r.Motor_EEPROM_pos)),
    ROW("-Acceleration time", Unsigned(r.acc_time)),
    ROW("Tool type name", Text(r.Tool_type_name)),
    ROW("Motor type name", Text(r.Motor_type_name)),
    ROW("Model number", Text(r.Model_number)),
    ROW("Trq-Curnt_Gain", Fixed("%1.2f", r.Trq_Curnt_Gain)),
    ROW("Trq-Curnt_Offset", Fixed("%1.2f", r.Trq_Curnt_Offset)),
    ROW("Encoder plus", Whole(r.Encoder_Pulse)),
    ROW("Override use flag", Unsigned(r.OverrideUuseFlag)),
    ROW("TDKind", Unsigned(r.TDKind)),
    ROW("Torque input limit", kit::FormatValue(f.load, r.TrqInpMax)),
    ROW("Torque coefficient", Fixed("%1.2f", r.TrqCoef * 0.01)),
    ROW("Speed input limit", Unsigned(r.SpdInpMax)),
    ROW("Current limitation when origin returns", Unsigned(r.Origin_Limit)),
    ROW("Encoder option(KX)", Unsigned(r.enc_option)),
    ROW("+Acceleration time", Unsigned(r.acc_time_pls)),
};

// Values here are printed as the record holds them, with no scale factor applied.
const Row kToolMBasic[] = {
    ROW("Starting point return direction", Signed(r.orgn_drct)),
    ROW("Starting point return speed", Fixed("%1.2f", r.orgn_spd_Q16)),
    ROW("Creep speed", Fixed("%1.2f", r.creep_spd_Q16)),
    ROW("Starting point sensor logic", Unsigned(r.orgn_snsr_lgic)),
    ROW("Target", Unsigned(r.target)),
};

// PI gains get three decimals and the stop speeds two; integer delays and limits print as whole
// numbers.
const Row kToolMGain[] = {
    ROW("d current PI proportion gain", Fixed("%1.3f", r.kp_id_Q16)),
    ROW("d current PI integration gain", Fixed("%1.3f", r.ki_id_Q16)),
    ROW("q current PI proportion gain", Fixed("%1.3f", r.kp_iq_Q16)),
    ROW("q current PI integration gain", Fixed("%1.3f", r.ki_iq_Q16)),
    ROW("Current gain delay", Unsigned(r.crnt_gain_dly)),
    ROW("Speed gain delay", Unsigned(r.spd_gain_dly)),
    ROW("Speed PI control proportion gain", Fixed("%1.3f", r.kp_omega_Q16)),
    ROW("Speed PI control integration gain", Fixed("%1.3f", r.ki_omega_Q16)),
    ROW("Stop acceleration switch speed 1", Fixed("%1.2f", r.stp_spd1_Q16)),
    ROW("Stop acceleration switch speed 2", Fixed("%1.2f", r.stp_spd_rate_Q16)),
    ROW("Stop acceleration speed 1", Fixed("%1.2f", r.acc_rps_stp1_Q16)),
    ROW("Stop acceleration speed 2", Fixed("%1.2f", r.acc_rps_rate_Q16)),
    ROW("Position control integration gain", Fixed("%1.2f", r.ki_pos_Q16)),
    ROW("Position control integration time", Unsigned(r.pos_itg_time)),
    ROW("Position control limit", Whole(r.itg_pos_lmt)),
    ROW("In position range", Whole(r.in_position)),
    ROW("Electronic thermal sensitivity", Unsigned(r.E_thrmal_snstv)),
    ROW("Resistance thermistor threshhold level", Unsigned(r.thrs_rgn_thrm)),
    ROW("Foundation thermistor threshhold level", Unsigned(r.thrs_pb_thrm)),
    ROW("Soft servo off time", Unsigned(r.SoftServoOffTime)),
};

// The motor's constants use up to five decimals; all values are printed unscaled.
const Row kToolMMotor[] = {
    ROW("Motor type", Unsigned(r.Encoder_type)),
    ROW("Pole logarithm", Unsigned(r.mag_pole_N)),
    ROW("Encoder Z phase offset", Signed(r.enc_offset)),
    ROW("Rating current", Fixed("%1.2f", r.ratd_crnt_Q16)),
    ROW("Max rating current", Fixed("%1.2f", r.max_ratd_crnt_Q16)),
    ROW("Biggest rating turn number", Fixed("%1.2f", r.max_spd_Q16)),
    ROW("Self inductance", Fixed("%1.4f", r.Ke_Q16)),
    ROW("Electromotive force number line", Fixed("%1.5f", r.La_Q16)),
    ROW("Encoder basis resolving ability", Unsigned(r.enc_base_reso)),
    ROW("Encoder multiple", Unsigned(r.enc_magnify)),
    ROW("Max spped limit", Fixed("%1.2f", r.spd_Imax_Q16_if)),
    ROW("Max turn motor limit", Fixed("%1.2f", r.i_Smax_Q16_if)),
};

#undef ROW

struct Page {
    const Row* rows;
    int count;
};
// The index is the page, matching Grid's order. Each count comes from its table, so adding a row
// to a table grows its grid with no other change.
constexpr Page kPages[4] = {
    {kEnv, static_cast<int>(std::size(kEnv))},
    {kToolMBasic, static_cast<int>(std::size(kToolMBasic))},
    {kToolMGain, static_cast<int>(std::size(kToolMGain))},
    {kToolMMotor, static_cast<int>(std::size(kToolMMotor))},
};

// Text positions: centred down, at the left in the caption column and at
// the right in the value column.
constexpr int kCaptionCell = 8 | 16;
constexpr int kValueCell = 8 | 32;

} // namespace

// Captions are written once, before the form is translated; the values wait for ShowValues at show
// time. The MDI child style is set last.
TCToolM::TCToolM(TComponent* Owner, const ToolRecord* record) : TForm(Owner), record_(record) {
    BuildCToolM(this);
    for (int p = 0; p < 4; ++p) {
        TStringGrid* grid = Grid(p);
        grid->SetRowCount(kPages[p].count);
        for (int row = 0; row < kPages[p].count; ++row)
            grid->SetCells(0, row, kPages[p].rows[row].caption);
    }
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
}

// Page numbers outside 0 to 3 give nullptr; the callers in this file loop over 0 to 3 only.
TStringGrid* TCToolM::Grid(int page) const {
    TStringGrid* const grids[4] = {StringGrid1, StringGrid2, StringGrid3, StringGrid4};
    return page >= 0 && page < 4 ? grids[page] : nullptr;
}

void TCToolM::FormShow(TObject*) {
    RestorePlacement(this, kToolMSection);
    // Column 1 is filled again on every show, so it reflects the record as it is at that moment.
    ShowValues();
}

// CanClose is left as it is, so closing always goes ahead after the place is saved.
void TCToolM::FormCloseQuery(TObject*, bool&) {
    SaveSettings();
}

void TCToolM::SaveSettings() {
    SavePlacement(this, kToolMSection);
}

void TCToolM::FormClose(TObject*, TCloseAction& Action) {
    // caFree frees the form once it closes.
    Action = caFree;
}

// The form's only button is Close, so the sender is not checked.
void TCToolM::BitBtnClick(TObject*) {
    Close();
}

// With no record, column 1 keeps what it had, which is empty at first. The formats are read once
// per call.
void TCToolM::ShowValues() {
    if (!record_)
        return;
    const Formats formats{DBase ? DBase->LoadFormat : std::string(),
                          DBase ? DBase->StrokeFormat : std::string()};
    for (int p = 0; p < 4; ++p)
        for (int row = 0; row < kPages[p].count; ++row)
            Grid(p)->SetCells(1, row, kPages[p].rows[row].value(*record_, formats));
}

void TCToolM::StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect,
                                 TGridDrawState State) {
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    if (!grid)
        return;
    // Fixed cells, the caption column, get the grid's fixed colour and are left-aligned; others
    // get the grid colour and are right-aligned.
    const bool fixed = (State & gdFixed) != 0;
    TCanvas* canvas = grid->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fixed ? grid->FixedColor() : grid->Color());
    canvas->FillRect(Rect);
    canvas->Font()->SetColor(grid->Font()->Color());
    const std::string& text = grid->Cells(ACol, ARow);
    // A locally constructed TUtils stands in when the global Utils is null, so a cell is still
    // positioned and drawn.
    TUtils fallback;
    TUtils& utils = Utils ? *Utils : fallback;
    const TPoint at = utils.GetTextPosition(canvas, text, fixed ? kCaptionCell : kValueCell, Rect);
    canvas->TextRect(Rect, at.x, at.y, text);
}
