// The print-out of one tool record: the title, the date, three header rows
// of the tool window, then every printable field as a labelled row in a left
// block (tool, origin return and gains) and, beside it, a right block (motor).
// Labels come from the window's section of the language file.
#include "core/services/Language.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "tools/ZTQMasterCTool.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// How the bytes at a row's offset are read: a 32-bit float, an unsigned or signed 16-bit word, a
// signed 32-bit integer, or a name of up to 16 bytes.
enum class Field { F32, U16, I16, I32, Text };
// How a value is shown: an integer, the text, the store's load or stroke
// format, or a fixed number of decimals.
enum class Shown { Integer, Text, Load, Stroke, Fixed1, Fixed2, Fixed3, Fixed4, Fixed5 };

// A row's key looks up its label in the language file and label is the fallback text. The factor
// scales the raw value before it is formatted: a CAL_voltage word of 1234 with factor 0.01 prints
// as 12.34 under Fixed2. Integer and Text rows ignore the factor.
struct PrintRow {
    const char* key;
    const char* label;
    Field field;
    std::size_t offset;
    Shown shown;
    double factor; // the word's unit
};

// A row printed at its stored scale (factor 1.0).
#define ND_ROW(key, label, field, member, shown)                                                   \
    PrintRow {                                                                                     \
        key, label, Field::field, offsetof(ToolRecord, member), Shown::shown, 1.0                  \
    }
// A row whose stored word is multiplied by `factor` before it is printed.
#define ND_SCALED(key, label, field, member, shown, factor)                                        \
    PrintRow {                                                                                     \
        key, label, Field::field, offsetof(ToolRecord, member), Shown::shown, factor               \
    }

// An empty line follows the rows of acc_time_pls and target.
const PrintRow kLeft[] = {
    ND_ROW("Print_Trq", "Tool MAX load", F32, Full_scale, Load),
    ND_ROW("Print_Ger", "Gear rate", F32, Gear_rate, Fixed3),
    ND_SCALED("Print_Cvo", "CAL voltage", U16, CAL_voltage, Fixed2, 0.01),
    ND_ROW("Print_Cal", "CAL alowance", U16, CAL_alowance, Integer),
    ND_ROW("Print_Zer", "ZERO alowance", U16, ZERO_alowance, Integer),
    ND_SCALED("Print_Lea", "Lead", U16, Lead, Stroke, 0.01),
    ND_ROW("Print_Str", "Maxmum stroke", F32, Maxmum_stroke, Stroke),
    ND_SCALED("Print_Ove", "Override rate", I16, Override_rate, Fixed1, 0.1),
    ND_SCALED("Print_Tfs", "Full scale out", I16, Full_scale_out, Fixed2, 0.01),
    ND_ROW("Print_Off", "Offset Gear", U16, Offset_gear, Integer),
    ND_ROW("Print_Cmo", "CAL mode", U16, CAL_mode, Integer),
    ND_ROW("Print_Zmo", "ZERO mode", U16, ZERO_mode, Integer),
    ND_ROW("Print_Gmo", "Origin mode", U16, Origin_mode, Integer),
    ND_ROW("Print_Mca", "Motor capacity EEPROM position", U16, Motor_EEPROM_pos, Integer),
    ND_ROW("Print_acc_time", "-Acceleration time", U16, acc_time, Integer),
    ND_ROW("Print_ToolType", "Tool type name", Text, Tool_type_name, Text),
    ND_ROW("Print_MotorType", "Motor type name", Text, Motor_type_name, Text),
    ND_ROW("Print_ModelNo", "Model number", Text, Model_number, Text),
    ND_ROW("Print_Hose", "Trq-Curnt_Gain", F32, Trq_Curnt_Gain, Fixed2),
    ND_ROW("Print_Geta", "Trq-Curnt_Offset", F32, Trq_Curnt_Offset, Fixed2),
    ND_ROW("Print_EncPulse", "Encoder plus", I32, Encoder_Pulse, Integer),
    ND_ROW("Print_Ofl", "Override use flag", U16, OverrideUuseFlag, Integer),
    ND_ROW("Print_TDKind", "TDKind", U16, TDKind, Integer),
    ND_ROW("Print_TrqInpMax", "Torque input limit", F32, TrqInpMax, Load),
    ND_SCALED("Print_TrqCoef", "Torque coefficient", U16, TrqCoef, Fixed2, 0.01),
    ND_ROW("Print_SpdInpMax", "Speed input limit", U16, SpdInpMax, Integer),
    ND_ROW("Print_Origin_Limit", "Current limitation when origin returns", U16, Origin_Limit,
           Integer),
    ND_ROW("Print_acc_time_pls", "+Acceleration time", U16, acc_time_pls, Integer),
    ND_ROW("Print_orgn_drct", "Starting point return direction", I16, orgn_drct, Integer),
    ND_ROW("Print_orgn_spd_Q16", "Starting point return speed", F32, orgn_spd_Q16, Fixed2),
    ND_ROW("Print_creep_spd_Q16", "Creep speed", F32, creep_spd_Q16, Fixed2),
    ND_ROW("Print_orgn_snsr_lgic", "Starting point sensor logic", U16, orgn_snsr_lgic, Integer),
    ND_ROW("Print_target", "Target", U16, target, Integer),
    ND_ROW("Print_kp_id_Q16", "d current PI proportion gain", F32, kp_id_Q16, Fixed3),
    ND_ROW("Print_ki_id_Q16", "d current PI integration gain", F32, ki_id_Q16, Fixed3),
    ND_ROW("Print_kp_iq_Q16", "q current PI proportion gain", F32, kp_iq_Q16, Fixed3),
    ND_ROW("Print_ki_iq_Q16", "q current PI integration gain", F32, ki_iq_Q16, Fixed3),
    ND_ROW("Print_crnt_gain_dly", "Current gain delay", U16, crnt_gain_dly, Integer),
    ND_ROW("Print_spd_gain_dly", "Speed gain delay", U16, spd_gain_dly, Integer),
    ND_ROW("Print_kp_omega_Q16", "Speed PI control proportion gain", F32, kp_omega_Q16, Fixed3),
    ND_ROW("Print_ki_omega_Q16", "Speed PI control integration gain", F32, ki_omega_Q16, Fixed3),
    ND_ROW("Print_stp_spd1_Q16", "Stop acceleration switch speed 1", F32, stp_spd1_Q16, Fixed2),
    ND_ROW("Print_stp_spd_rate_Q16", "Stop acceleration switch speed 2", F32, stp_spd_rate_Q16,
           Fixed2),
    ND_ROW("Print_acc_rps_stp1_Q16", "Stop acceleration speed 1", F32, acc_rps_stp1_Q16, Fixed2),
    ND_ROW("Print_acc_rps_rate_Q16", "Stop acceleration speed 2", F32, acc_rps_rate_Q16, Fixed2),
    ND_ROW("Print_ki_pos_Q16", "Position control integration gain", F32, ki_pos_Q16, Fixed2),
    ND_ROW("Print_pos_itg_time", "Position control integration time", U16, pos_itg_time, Integer),
    ND_ROW("Print_itg_pos_lmt", "Position control limit", I32, itg_pos_lmt, Integer),
    ND_ROW("Print_in_position", "In position range", I32, in_position, Integer),
    ND_ROW("Print_thrs_ipm_thrm", "Electronic thermal sensitivity", U16, E_thrmal_snstv, Integer),
    ND_ROW("Print_thrs_rgn_thrm", "Resistance thermistor threshhold level", U16, thrs_rgn_thrm,
           Integer),
    ND_ROW("Print_thrs_pb_thrm", "Foundation thermistor threshhold level", U16, thrs_pb_thrm,
           Integer),
    ND_ROW("Print_SSoff", "Soft servo off time", U16, SoftServoOffTime, Integer),
};

// The motor block, printed in columns 4 and 7 beside the left block.
const PrintRow kRight[] = {
    ND_ROW("Print_Encoder_type", "Motor type", U16, Encoder_type, Integer),
    ND_ROW("Print_mag_pole_N", "Pole logarithm", U16, mag_pole_N, Integer),
    ND_ROW("Print_enc_offset", "Encoder Z phase offset", I16, enc_offset, Integer),
    ND_ROW("Print_ratd_crnt_Q16", "Rating current", F32, ratd_crnt_Q16, Fixed2),
    ND_ROW("Print_max_ratd_crnt_Q16", "Max rating current", F32, max_ratd_crnt_Q16, Fixed2),
    ND_ROW("Print_max_spd_Q16", "Biggest rating turn number", F32, max_spd_Q16, Fixed2),
    ND_ROW("Print_Ke_Q16", "Self inductance", F32, Ke_Q16, Fixed4),
    ND_ROW("Print_La_Q16", "Electromotive force number line", F32, La_Q16, Fixed5),
    ND_ROW("Print_enc_base_reso", "Encoder basis resolving ability", U16, enc_base_reso, Integer),
    ND_ROW("Print_enc_magnify", "Encoder multiple", U16, enc_magnify, Integer),
    ND_ROW("Print_spd_Imax_Q16_if", "Max spped limit", F32, spd_Imax_Q16_if, Fixed2),
    ND_ROW("Print_i_Smax_Q16_if", "Max turn motor limit", F32, i_Smax_Q16_if, Fixed2),
};
// Adding a row to either table, or dropping one, must also change this total.
static_assert(std::size(kLeft) + std::size(kRight) == 65);

#undef ND_ROW
#undef ND_SCALED

// The bytes are copied, so the offset does not have to be aligned for T.
template <class T> T FieldAt(const ToolRecord& r, std::size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + offset, sizeof v);
    return v;
}

// Widens any numeric field to double for formatting. A Text field gives 0, but text rows never get
// here because ValueText handles them first.
double Number(const PrintRow& row, const ToolRecord& r) {
    switch (row.field) {
    case Field::F32:
        return FieldAt<float>(r, row.offset);
    case Field::U16:
        return FieldAt<uint16_t>(r, row.offset);
    case Field::I16:
        return FieldAt<int16_t>(r, row.offset);
    case Field::I32:
        return FieldAt<int32_t>(r, row.offset);
    case Field::Text:
        break;
    }
    return 0;
}

std::string ValueText(const PrintRow& row, const ToolRecord& r) {
    // The entry is picked by shown minus Fixed1, so Fixed1..Fixed5 give 1..5 decimals (Fixed3
    // gives "%1.3f"). This needs Fixed1..Fixed5 to stay last and in order in Shown.
    static const char* const kFixed[] = {"%1.1f", "%1.2f", "%1.3f", "%1.4f", "%1.5f"};
    // The empty format passed on when there is no store.
    const std::string none;
    switch (row.shown) {
    case Shown::Text: {
        const char* field = reinterpret_cast<const char*>(&r) + row.offset;
        // The name runs up to its first NUL. A name that fills all 16 bytes with no NUL still
        // stops at the field's end.
        return std::string(field, strnlen(field, 16));
    }
    case Shown::Integer:
        // Integer rows truncate through long long and never apply the factor.
        return Format("%d", static_cast<long long>(Number(row, r)));
    case Shown::Load:
        // Load and Stroke rows use the store's format strings. A Lead word of 250 with factor 0.01
        // reaches the stroke format as 2.5.
        return kit::FormatValue(DBase ? DBase->LoadFormat : none, Number(row, r) * row.factor);
    case Shown::Stroke:
        return kit::FormatValue(DBase ? DBase->StrokeFormat : none, Number(row, r) * row.factor);
    default:
        return Format(kFixed[static_cast<int>(row.shown) - static_cast<int>(Shown::Fixed1)],
                      Number(row, r) * row.factor);
    }
}

// One row: label and value left-aligned in their columns, then the end of
// the row; true when the row's end started a new page.
bool PrintPair(TPrint& print, int labelColumn, const std::string& label, int valueColumn,
               const std::string& value) {
    print.PrintColumnText(labelColumn, label, 0);
    print.PrintColumnText(valueColumn, value, 0);
    // Whether the row's end began a new page comes from EndPrintRow.
    return kit::EndPrintRow(print);
}

} // namespace

void TCTool::PrintTool(TCTool* window, const ToolRecord& record) {
    // Without a window there are no header captions or language section, so nothing is printed.
    if (!window)
        return;
    TPrint print;
    // When BeginPrint fails, the method returns at once and EndPrint is never called.
    if (!print.BeginPrint("Tool", 0))
        return;
    print.PrintText("Tool", 14, fsBold, true);
    print.AdvanceLines(1);
    // Without a store, the date uses "yyyy/mm/dd".
    const std::string date = DBase ? DBase->DateFormat : std::string("yyyy/mm/dd");
    // The single quotes keep the prefix's letters from being read as date format letters.
    print.PrintLineText(FormatDateTime("'The printing date : '" + date, Now()));
    print.AdvanceLines(2);
    // The eight columns hold the header's label and value in 0 and 1, the left block in 0 and 3,
    // and the right block in 4 and 7. The rules span all of them, 0..7.
    print.SetColumnCount(8);

    // The header: the spindle text, a rule, then the tool type and motor type captions, then a
    // rule to close it.
    PrintPair(print, 0, window->Label5->Caption(), 1, window->Sp->Text());
    print.DrawRule(0, 7);
    PrintPair(print, 0, window->Label6->Caption(), 1, window->Tty->Caption());
    PrintPair(print, 0, window->Label10->Caption(), 1, window->Mty->Caption());
    print.DrawRule(0, 7);

    // The window's name is the language-file section, so the labels follow the window's
    // translation. Without Language, the English fallback texts are used.
    const std::string section = window->Name();
    auto label = [&](const PrintRow& row) {
        return Language ? Language->GetText(section, row.key, row.label) : std::string(row.label);
    };
    // The line where the left block starts; the right block goes back to it.
    const int first = print.GetLine();
    bool newPage = false;
    for (const PrintRow& row : kLeft) {
        // The |= keeps a page break from any left row, not just the last one, so a break partway
        // through still moves the right block.
        newPage |= PrintPair(print, 0, label(row), 3, ValueText(row, record));
        // An empty line after these two rows separates the tool rows from the origin-return rows
        // and those from the gain rows. The match is on the key text, so renaming either key drops
        // its gap.
        if (std::strcmp(row.key, "Print_acc_time_pls") == 0 ||
            std::strcmp(row.key, "Print_target") == 0)
            print.AdvanceLines(1);
    }
    // Beside the left block; when that went on to another page, below its
    // end there, so no row lands on one of its lines.
    if (!newPage)
        print.SetLine(first);
    // Page breaks in the right block are not tracked, because nothing is printed after it.
    for (const PrintRow& row : kRight)
        PrintPair(print, 4, label(row), 7, ValueText(row, record));
    print.EndPrint();
}
