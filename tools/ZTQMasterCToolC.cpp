/*
 * Edits, tests and stores the record held in a spindle's tool memory chip (tool ID and type, full
 * scale, output and CAL voltages, proofreading date, torque coefficient, counters and three
 * coefficient texts), together with the override switch and two allowance words that live in the
 * tool block. Showing the window opens a chip session on the chosen spindle, and the first idle
 * tick receives that spindle's record. Choosing another spindle turns its switches off and moves
 * the session to the new one. ScreenToRecord and RecordToScreen convert between the fields and
 * ToolMcuProofreadFile for the chip, the tool block and ".gtm" files, and the Timer shows live
 * readings. Closing stops the timers, releases the switches, ends the session and saves the
 * settings, in that order.
 */
#include "tools/ZTQMasterCToolC.h"

#include "core/access/ToolMCUCom.h"
#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

FormRef<TCToolC> CToolC;

namespace {

// The section of "Forms.gin" that holds this window's placement and its own "Debug" key, which
// shows or hides the error group.
constexpr const char* kToolCSection = "CToolC";
constexpr int kReceiveFailed = 78;
constexpr int kToolCToolChanged = 138;

using Int32 = std::numeric_limits<int32_t>;

// What the chip's items hold: six digits of hundredths of the full scale,
// a 12-bit count of the voltages.
constexpr int64_t kMaxFullScale = 999999;
constexpr int64_t kMaxVoltageCount = 4095;

// What the monitor takes from a field: the number it shows, 0 when it shows
// none.
double NumberOf(const std::string& text) {
    return ShownNumber(text).value_or(0.0);
}

// The number a field shows when the item it goes to holds it at `scale`
// (cut as ScaledInteger cuts it): none after warning 12 or 13 naming the
// field.
std::optional<double> FittingNumber(const TEdit* edit, const TControl* label, double scale,
                                    int64_t lo, int64_t hi) {
    // A field that shows no number comes back from FieldNumber empty and is passed on unchanged,
    // so only a number is tried against lo..hi at `scale`.
    const std::string name = kit::FieldName(label->Caption());
    const auto value = kit::FieldNumber(edit->Text(), name);
    if (value && !kit::ScaledInteger(*value, scale, lo, hi)) {
        kit::ShowFieldWarning(kit::kOutOfRange, name);
        return std::nullopt;
    }
    return value;
}

// A text into its field of the record: NUL-padded, and filling the field
// when it is as long, as an opened file can hold it (the window shows every
// byte up to the field's end), so a file saved again keeps it. With
// `singleByte` the text goes in as its Windows-1252 bytes where it has them;
// a cut never splits a character.
template <size_t N> void PutText(char (&field)[N], const std::string& text, bool singleByte) {
    // n starts as the longest UTF-8 prefix that fits in N bytes. When the Windows-1252 form
    // exists, one byte per character means a plain cut cannot split a character. Text that has no
    // such form stays UTF-8.
    std::string bytes = text;
    std::size_t n = Utf8Prefix(bytes, N).size();
    if (singleByte) {
        if (std::optional<std::string> single = Utf8ToWindows1252(text)) {
            bytes = std::move(*single);
            n = std::min(bytes.size(), N);
        }
    }
    // The field is zeroed first, so a shorter text leaves NULs behind it. A text of exactly N
    // bytes (for N = 8, "ABCDEFGHIJ" keeps "ABCDEFGH") gets no terminator.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), n);
}

// Texts of the record: an old single-byte record (one whose texts are not
// all UTF-8) shows the Windows-1252 reading of their bytes.
template <size_t N> std::string ShownText(const char (&field)[N], bool singleByte) {
    const std::string bytes = TToolMCUCom::FieldText(field, N);
    return singleByte ? Windows1252ToUtf8(bytes) : bytes;
}

// Only these five texts decide the encoding; the proofreading date is not looked at. A record
// whose texts are all empty counts as UTF-8.
bool SingleByteTexts(const ToolMcuRecord& r) {
    for (const std::string& text : {TToolMCUCom::FieldText(r.ToolId, sizeof r.ToolId),
                                    TToolMCUCom::FieldText(r.ToolType, sizeof r.ToolType),
                                    TToolMCUCom::FieldText(r.CoefficientA, sizeof r.CoefficientA),
                                    TToolMCUCom::FieldText(r.CoefficientB, sizeof r.CoefficientB),
                                    TToolMCUCom::FieldText(r.CoefficientC, sizeof r.CoefficientC)})
        if (!IsValidUtf8(text))
            return true;
    return false;
}

// A voltage as its count of 2.5 V in 4095 steps, at most `max`: none after
// warning 12 or 13 naming the field when it shows no number or one beyond.
std::optional<uint16_t> VoltageCount(const TEdit* edit, const TControl* label, double max) {
    const std::string name = kit::FieldName(label->Caption());
    const auto volts = kit::FieldNumber(edit->Text(), name);
    if (!volts)
        return std::nullopt;
    // volts * 0.4 is volts / 2.5; the count is rounded to nearest. For example, 1.25 V gives
    // 2047.5 + 0.5, which truncates to 2048. The negated test also refuses NaN, and a negative
    // count beyond rounding fails.
    const double count = std::trunc(*volts * 0.4 * 4095 + 0.5);
    if (!(count >= 0 && count <= max)) {
        kit::ShowFieldWarning(kit::kOutOfRange, name);
        return std::nullopt;
    }
    return static_cast<uint16_t>(count);
}

// The proofreading date "yymmdd" as a date: month and day 1 when they are no
// numbers, today when the date does not exist.
TDateTime ProofreadDate(const std::string& text) {
    // Each part is two characters read from `at`, clamped to the text's end. The year defaults to
    // 0 (2000). For example, "2403" gives 1 March 2024, and "240231" is no real date, so it gives
    // today.
    auto part = [&](size_t at, int def) {
        return StrToIntDef(text.substr(std::min(at, text.size()), 2), def);
    };
    TDateTime date = 0;
    if (!TryEncodeDate(2000 + part(0, 0), part(2, 1), part(4, 1), date))
        return Date();
    return date;
}

} // namespace

TCToolC::TCToolC(TComponent* Owner, int spindle, int kind)
    : TForm(Owner), kind_(kind), link_(std::make_unique<TToolMCUCom>()) {
    BuildCToolC(this);
    idleTimer_ = kit::MakeFirstIdleTimer(this, [this](TObject* s) { FormIdle(s); });
    kit::AddNumberItems(SNo, true);
    if (Language)
        Language->TranslateForm(this);
    // A spindle outside 1..32 leaves SNo with no selection, so FormIdle receives nothing and
    // OpenSession opens no session.
    SNo->SetItemIndex(spindle >= 1 && spindle <= 32 ? spindle - 1 : -1);
    // Kind 3 hides the raw count and voltage panels and both group boxes. Monitor then fills only
    // Mo3, from the proofread values.
    if (kind_ == 3) {
        for (TControl* c : {static_cast<TControl*>(Label19), static_cast<TControl*>(Mo1),
                            static_cast<TControl*>(Label20), static_cast<TControl*>(Mo2),
                            static_cast<TControl*>(Label21), static_cast<TControl*>(GroupBox2),
                            static_cast<TControl*>(GroupBox6)})
            c->SetVisible(false);
    }
}

TCToolC::~TCToolC() = default;

int TCToolC::Spindle() const {
    return GetSelectedNumber(SNo);
}

// --- lifetime --------------------------------------------------------------------

void TCToolC::FormShow(TObject*) {
    RestorePlacement(this, kToolCSection);
    TIniFile forms(FormsFile());
    // ErrGroup's visibility comes from this window's own Debug key, and the client height is then
    // cut just above ErrGroup when it is hidden. The main menu's debug key separately shows the
    // register button and its check box and enables GroupBox1.
    ErrGroup->SetVisible(forms.ReadBool(kToolCSection, "Debug", false));
    SetClientHeight(ErrGroup->Visible() ? ErrGroup->Top() + ErrGroup->Height() + 6
                                        : ErrGroup->Top() - 4);
    const bool regist = forms.ReadBool("Main", "MainMenu_Debug", false);
    BitBtn1->SetVisible(regist);
    CheckBox1->SetVisible(regist);
    GroupBox1->SetEnabled(regist);
    BitBtn4->SetVisible(DBase && DBase->IsUserLevel1());
    kit::PrepareFileDialogs(OpenDialog, SaveDialog, kit::RecordFolder("Tool"), "gtm",
                            Format("Tool MCU proofread file (*.%s)|*.%s", "gtm", "gtm"));
    // Today's date stands in until a record is received or opened.
    Dat->SetDate(Date());
    OpenSession();
    // OpenSession runs before the idle timer starts, so the first Receive finds the chip session
    // already open on the chosen spindle.
    idleTimer_->SetEnabled(true);
}

void TCToolC::FormIdle(TObject*) {
    // Once: the chip's values when the window opens.
    if (Spindle() > 0)
        Receive();
}

bool TCToolC::IdlePending() const {
    return idleTimer_->Enabled();
}

void TCToolC::FormCloseQuery(TObject*, bool&) {
    // Every timer stops before the session ends, so no monitor or counter read goes out
    // afterwards. SwitchesOff runs while the session is still open, on the spindle that holds the
    // switches. CanClose is left as it is, so closing always goes ahead.
    idleTimer_->SetEnabled(false);
    Timer->SetEnabled(false);
    ErrTimer->SetEnabled(false);
    SwitchesOff();
    CloseSession();
    SaveSettings();
}

void TCToolC::SaveSettings() {
    SavePlacement(this, kToolCSection);
    // Writes back the key that FormShow read, so the error group's visibility carries over to the
    // next opening.
    TIniFile(FormsFile()).WriteBool(kToolCSection, "Debug", ErrGroup->Visible());
}

void TCToolC::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

// --- the chip session ---------------------------------------------------------------

void TCToolC::OpenSession() {
    // Closing the old session first means at most one spindle is held in chip mode. link_ takes
    // the spindle even when it is below 1; opened_ records a spindle only when its session was
    // really opened, and that is the only spindle CloseSession resets.
    CloseSession();
    const int spindle = Spindle();
    link_->SetSpindle(spindle);
    if (spindle < 1 || !WinComms)
        return;
    WinComms->WriteToolMcuCommand(spindle, 2);
    WinComms->WriteToolMcuMode(spindle, 1);
    opened_ = spindle;
}

void TCToolC::CloseSession() {
    if (opened_ < 1 || !WinComms)
        return;
    // The reverse of OpenSession: command 0, then mode 0, then opened_ goes back to -1 so a second
    // call writes nothing.
    WinComms->WriteToolMcuCommand(opened_, 0);
    WinComms->WriteToolMcuMode(opened_, 0);
    opened_ = -1;
}

void TCToolC::SNoChange(TObject*) {
    // The tool left behind keeps neither its zero offset nor its CAL signal.
    SwitchesOff();
    OpenSession();
}

void TCToolC::SwitchesOff() {
    // SpeedButton5/6 and 7/8 are the ON/OFF pairs of auto-zero and CAL. Pressing the OFF button
    // and then sending "off" keeps the buttons and the chip in step.
    if (SpeedButton5->Down()) {
        SpeedButton6->SetDown(true);
        SetAutoZero(false);
    }
    if (SpeedButton7->Down()) {
        SpeedButton8->SetDown(true);
        SetCal(false);
    }
}

// --- switches ----------------------------------------------------------------------

void TCToolC::SetAutoZero(bool on) {
    const int spindle = link_->Spindle();
    int offset = 0;
    // Auto-zero takes the live raw count in Mo1 as the offset, and switching it off sends 0.
    if (on) {
        // Without a reading there is no offset to set.
        const auto value = TryStrToInt(Mo1->Caption());
        // Mo1 holds no integer when the monitor has not read, or its last read failed. The OFF
        // button is pressed again and nothing is sent.
        if (!value) {
            SpeedButton6->SetDown(true);
            kit::ShowWarning(kit::kInputError);
            return;
        }
        offset = *value;
    }
    if (WinComms && WinComms->WriteToolSwitch(spindle, offset, 0))
        return;
    (on ? SpeedButton6 : SpeedButton5)->SetDown(true);
    kit::ShowWarning(kit::kCommError);
}

void TCToolC::SetCal(bool on) {
    if (link_->SetCalMode(on))
        return;
    (on ? SpeedButton8 : SpeedButton7)->SetDown(true);
    kit::ShowWarning(kit::kCommError);
}

void TCToolC::SpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 3: // Monitor ON / OFF
    case 4:
        // The monitor timer simply follows SpeedButton3, the ON button.
        Timer->SetEnabled(SpeedButton3->Down());
        break;
    case 5:
    case 6:
        SetAutoZero(button->Tag == 5);
        break;
    case 7:
    case 8:
        SetCal(button->Tag == 7);
        break;
    case 1001:
        ErrTimer->SetEnabled(ErrSb1->Down());
        // Turning the counter display off also blanks its panels, so stale counts do not stay on
        // screen.
        if (!ErrSb1->Down())
            for (int i = 0; i < StatusBar->PanelCount(); ++i)
                StatusBar->Panels(i)->SetText("");
        break;
    case 1002:
        // Zeroes the shared counters that ErrTimerTimer shows.
        if (WinComms)
            std::fill(std::begin(WinComms->ToolMemoryCounters),
                      std::end(WinComms->ToolMemoryCounters), 0);
        break;
    default: // Override ON / OFF only change the monitor's factor.
        break;
    }
}

// --- monitor -----------------------------------------------------------------------

void TCToolC::TimerTimer(TObject*) {
    // The timer is off while Monitor runs, so a slow read cannot overlap the next tick. It
    // restarts only while ON is still down.
    Timer->SetEnabled(false);
    Monitor();
    Timer->SetEnabled(SpeedButton3->Down());
}

void TCToolC::Monitor() {
    // With override on, the factor is the override percentage: "105.0" gives 1.05. A field that
    // shows no number gives factor 0.
    const double factor = SpeedButton1->Down() ? NumberOf(Ove->Text()) / 100 : 1.0;
    if (kind_ == 3) {
        ToolProofreadRecord values{};
        const bool ok =
            WinComms && WinComms->TransferToolProofreadValues(link_->Spindle(), &values, 3, false);
        Mo3->SetCaption(ok ? Format("%1.2f", values.LiveB * factor) : std::string());
        return;
    }
    int16_t n = 0, offset = 0;
    if (!link_->ReadMonitor(n, offset)) {
        for (TPanel* p : {Mo1, Mo2, Mo3})
            p->SetCaption("");
        return;
    }
    Mo1->SetCaption(IntToStr(n));
    // The raw count maps onto 0..2.5 V around the 1.25 V midpoint: 2047 gives 2.500, 0 gives 1.250
    // and -2047 gives 0.000.
    Mo2->SetCaption(Format("%1.3f", n / 2047.0 * 1.25 + 1.25));
    // A full-scale output of 1.25 V (the zero point) or none gives no torque.
    const auto output = ShownNumber(Adf->Text());
    std::string torque;
    if (output && *output != 1.25) {
        // For example, with Fsc 50, Adf 2.500, n 1024 and factor 1: k is 50 and raw is 25.012,
        // shown as "25.01". A Tco of 50.00 then gives 25.01 * 100 / 50 = 50.02. The coefficient
        // works on the rounded text, not on raw.
        const double k = NumberOf(Fsc->Text()) * 1.25 / (*output - 1.25);
        const double raw = n / 2047.0 * k * factor;
        // An overflowing or NaN result leaves the torque panel blank. A zero coefficient shows
        // "0.00".
        if (std::isfinite(raw)) {
            torque = Format("%1.2f", raw);
            const double coefficient = NumberOf(Tco->Text());
            torque = coefficient != 0 ? Format("%1.2f", NumberOf(torque) * 100 / coefficient)
                                      : std::string("0.00");
        }
    }
    Mo3->SetCaption(torque);
}

void TCToolC::ErrTimerTimer(TObject*) {
    static const char* const kFormats[6] = {"WriteCnt:%d", "WriteErr:%d", "ReceiveErr:%d",
                                            "SyncErr:%d",  "SyncRev:%d",  "MCUErr:%d"};
    if (!WinComms)
        return;
    // The six panels show the six shared counters in a fixed order.
    for (int i = 0; i < 6; ++i)
        StatusBar->Panels(i)->SetText(Format(kFormats[i], WinComms->ToolMemoryCounters[i]));
}

// --- fields ------------------------------------------------------------------------

void TCToolC::EditClick(TObject* Sender) {
    // Each entry ties an edit's Tag to bounds, decimals and the label that names it. These labels
    // are the same ones ScreenToRecord uses in its warnings for the same fields.
    kit::RunKeypadField(this, dynamic_cast<TEdit*>(Sender),
                        {
                            {2, 0, 999.99, 2, Label4},
                            {3, 0, 2.5, 3, Label6},
                            {4, 0, 2.5, 3, Label8},
                            {5, 0, 300, 2, Label11},
                            {6, 0, 9999999, 0, Label13},
                            {7, 0, 999.999, 3, Label14},
                            {11, 0, 100, 0, Label24},
                            {12, 0, 100, 0, Label27},
                            {13, 90, 110, 1, GroupBox5},
                        });
}

void TCToolC::EditKeyPress(TObject* Sender, char& Key) {
    if (Key != '\r')
        return;
    // Enter is swallowed and opens the same keypad a click would.
    Key = 0;
    EditClick(Sender);
}

// Every field is read and checked before `file` is touched, so a refusal leaves `file` as it was.
// Writing to the chip holds fields to what its items store: full scale within 0..999999 hundredths
// and voltages within 4095 counts. A file allows the full integer ranges and up to 0xFFFF counts.
bool TCToolC::ScreenToRecord(ToolMcuProofreadFile& file, bool toChip) const {
    // Every number first, in the order of the screen: a field that shows
    // none, or one its item cannot hold, refuses the whole record.
    const auto fullScale = FittingNumber(Fsc, Label4, 100, toChip ? 0 : Int32::min(),
                                         toChip ? kMaxFullScale : Int32::max());
    if (!fullScale)
        return false;
    const double maxCount = toChip ? kMaxVoltageCount : 0xFFFF;
    const auto output = VoltageCount(Adf, Label6, maxCount);
    if (!output)
        return false;
    const auto cal = VoltageCount(Cal, Label8, maxCount);
    if (!cal)
        return false;
    const auto torque = FittingNumber(Tco, Label11, 100, 0, 0xFFFF);
    if (!torque)
        return false;
    const auto operations = FittingNumber(Ton, Label13, 1, Int32::min(), Int32::max());
    if (!operations)
        return false;
    // The chip counts the distance in millimetres; a file keeps the float.
    const auto moved = toChip ? FittingNumber(Tmd, Label14, 1000, Int32::min(), Int32::max())
                              : kit::FieldNumber(Tmd->Text(), kit::FieldName(Label14->Caption()));
    if (!moved)
        return false;
    // A coefficient goes to the chip only as typed: it is checked before
    // its field would cut it. A file keeps the text as it stands.
    if (toChip) {
        for (const auto& [edit, label] :
             {std::pair{Lca, Label16}, {Lcb, Label17}, {Lcc, Label18}}) {
            // Only the check is wanted here, so the converted item is discarded.
            if (!TToolMCUCom::CoefficientItem(edit->Text(), nullptr)) {
                kit::ShowFieldWarning(kit::kInputError, kit::FieldName(label->Caption()));
                return false;
            }
        }
    }
    const auto zero = FittingNumber(Zea, Label24, 1, 0, 0xFFFF);
    if (!zero)
        return false;
    const auto calAllowance = FittingNumber(Caa, Label27, 1, 0, 0xFFFF);
    if (!calAllowance)
        return false;
    const auto overrideRate = FittingNumber(Ove, GroupBox5, 10, 0, 0xFFFF);
    if (!overrideRate)
        return false;

    // Each value below was already checked at this same scale against a range within int32 and
    // within its field's type. value_or(0) is therefore not reached, and the casts keep the value;
    // for example, Fsc 12.34 becomes 1234 and Ove 105.0 becomes 1050.
    auto scaled = [](double value, double scale) {
        return kit::ScaledInteger(value, scale, Int32::min(), Int32::max()).value_or(0);
    };
    // A fresh record, so every field not set below is zero.
    file = ToolMcuProofreadFile{};
    ToolMcuRecord& r = file.Record;
    PutText(r.ToolId, Tid->Text(), singleByteTexts_);
    PutText(r.ToolType, Tty->Caption(), singleByteTexts_);
    r.FullScale = static_cast<int32_t>(scaled(*fullScale, 100));
    r.FullScaleOutput = *output;
    r.CalVoltage = *cal;
    int year = 0, month = 0, day = 0;
    DecodeDate(Dat->Date(), year, month, day);
    // For example, 5 March 2024 is stored as "240305", the form ProofreadDate reads back.
    TToolMCUCom::PutField(r.ProofreadDate, sizeof r.ProofreadDate,
                          Format("%02d%02d%02d", year % 100, month, day));
    r.TorqueCoefficient = static_cast<uint16_t>(scaled(*torque, 100));
    r.TotalOperations = static_cast<int32_t>(scaled(*operations, 1));
    r.TotalMoved = static_cast<float>(*moved);
    PutText(r.CoefficientA, Lca->Text(), singleByteTexts_);
    PutText(r.CoefficientB, Lcb->Text(), singleByteTexts_);
    PutText(r.CoefficientC, Lcc->Text(), singleByteTexts_);
    file.Override = static_cast<uint16_t>(scaled(*overrideRate, 10));
    file.ZeroAllowance = static_cast<uint16_t>(scaled(*zero, 1));
    file.CalAllowance = static_cast<uint16_t>(scaled(*calAllowance, 1));
    return true;
}

void TCToolC::RecordToScreen(const ToolMcuProofreadFile& file) {
    const ToolMcuRecord& r = file.Record;
    // The encoding is decided from the record just shown. A later save or transmit writes the
    // texts back the same way, so an old single-byte record stays single-byte.
    singleByteTexts_ = SingleByteTexts(r);
    Tid->SetText(ShownText(r.ToolId, singleByteTexts_));
    std::string type = ShownText(r.ToolType, singleByteTexts_);
    // Only the tool type is trimmed of trailing spaces. An all-space type finds npos, and npos + 1
    // is 0, so it becomes empty.
    type.erase(type.find_last_not_of(' ') + 1);
    Tty->SetCaption(type);
    Fsc->SetText(Format("%1.2f", r.FullScale * 0.01));
    // Counts turn back into volts: 2048 shows as 2048 / 4095 * 2.5, giving "1.250".
    Adf->SetText(Format("%1.3f", r.FullScaleOutput / 4095.0 * 2.5));
    Cal->SetText(Format("%1.3f", r.CalVoltage / 4095.0 * 2.5));
    Dat->SetDate(ProofreadDate(TToolMCUCom::FieldText(r.ProofreadDate, sizeof r.ProofreadDate)));
    Tco->SetText(Format("%1.2f", r.TorqueCoefficient * 0.01));
    Ton->SetText(IntToStr(r.TotalOperations));
    Tmd->SetText(Format("%1.3f", r.TotalMoved));
    Lca->SetText(ShownText(r.CoefficientA, singleByteTexts_));
    Lcb->SetText(ShownText(r.CoefficientB, singleByteTexts_));
    Lcc->SetText(ShownText(r.CoefficientC, singleByteTexts_));
    Ove->SetText(Format("%1.1f", file.Override * 0.1));
    Zea->SetText(IntToStr(file.ZeroAllowance));
    Caa->SetText(IntToStr(file.CalAllowance));
}

// --- buttons -----------------------------------------------------------------------

void TCToolC::BitBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button)
        return;
    switch (button->Tag) {
    case 0:
        Regist();
        break;
    case 1:
        OpenFile();
        break;
    case 2:
        SaveFile();
        break;
    case 3:
        Transmit();
        break;
    case 4:
        Receive();
        break;
    case 5:
        Close();
        break;
    case 6:
        ChooseToolTable();
        break;
    default:
        break;
    }
}

void TCToolC::Regist() {
    // Registering needs the check box ticked, and it then sends the same checked record that
    // Transmit sends. The log entry is written whether or not the transfer succeeded.
    if (!CheckBox1->Checked())
        return;
    ToolMcuProofreadFile file;
    if (!ScreenToRecord(file, true))
        return;
    kit::ShowOutcome(link_->TransferRecord(file.Record, 1, true) == 0);
    kit::LogRegist(this, link_->Spindle());
}

void TCToolC::Transmit() {
    const int spindle = link_->Spindle();
    ToolMcuProofreadFile file;
    if (!ScreenToRecord(file, true))
        return;
    // The chip first; the tool block only after every item went through.
    bool ok = link_->TransferRecord(file.Record, 1, false) == 0;
    if (ok) {
        short words[4] = {static_cast<short>(SpeedButton1->Down() ? 1 : 0),
                          static_cast<short>(file.Override), static_cast<short>(file.ZeroAllowance),
                          static_cast<short>(file.CalAllowance)};
        ok = WinComms && WinComms->TransferToolAllowanceWords(spindle, words, 1);
    }
    kit::ShowOutcome(ok);
    // The tool-changed message names the spindle only after both writes succeed. The transmit is
    // logged either way, unless the fields were refused.
    if (ok && Msge)
        Msge->ShowWarningMessageFmt(kToolCToolChanged, spindle);
    kit::LogTransmit(this, spindle);
}

void TCToolC::Receive() {
    const int spindle = link_->Spindle();
    ToolMcuProofreadFile file{};
    int16_t value = 0, offset = 0;
    short words[4] = {};
    // The record, a monitor read and the allowance words must all arrive; the monitor values
    // themselves are not used here. On any failure the screen keeps what it showed.
    const bool ok = link_->TransferRecord(file.Record, 0, false) == 0 &&
                    link_->ReadMonitor(value, offset) && WinComms &&
                    WinComms->TransferToolAllowanceWords(spindle, words, 0);
    if (!ok) {
        kit::ShowWarning(kReceiveFailed);
        return;
    }
    (words[0] != 0 ? SpeedButton1 : SpeedButton2)->SetDown(true);
    file.Override = static_cast<uint16_t>(words[1]);
    file.ZeroAllowance = static_cast<uint16_t>(words[2]);
    file.CalAllowance = static_cast<uint16_t>(words[3]);
    RecordToScreen(file);
    kit::ShowInfo(kit::kDone);
}

void TCToolC::OpenFile() {
    if (!OpenDialog->Execute())
        return;
    ToolMcuProofreadFile file;
    // The file is read as the raw bytes of one ToolMcuProofreadFile. When the read fails, the
    // screen is left unchanged.
    if (!kit::ReadRecordFile(OpenDialog->FileName, &file, sizeof file)) {
        kit::ShowFileWarning(OpenDialog->FileName);
        return;
    }
    RecordToScreen(file);
}

void TCToolC::SaveFile() {
    ToolMcuProofreadFile file;
    // The fields are checked before the save dialog appears, so a refused field never asks for a
    // file name.
    if (!ScreenToRecord(file, false))
        return;
    if (!SaveDialog->Execute())
        return;
    if (!WriteFileAtomic(SaveDialog->FileName, &file, sizeof file))
        kit::ShowFileWarning(SaveDialog->FileName);
}

void TCToolC::ChooseToolTable() {
    ToolRecord tool{};
    // 0 means a tool was chosen and 2 means the table could not be read. Any other result changes
    // nothing.
    switch (TDBase::ChooseToolTable(nullptr, &tool)) {
    case 0:
        Tty->SetCaption(TToolMCUCom::FieldText(tool.Tool_type_name, sizeof tool.Tool_type_name));
        // The chip gets the full scale as shown.
        Fsc->SetText(kit::FormatValue(DBase ? DBase->LoadFormat : std::string(), tool.Full_scale));
        // The table holds these voltages in hundredths: 250 shows as "2.50".
        Adf->SetText(Format("%1.2f", tool.Full_scale_out * 0.01));
        Cal->SetText(Format("%1.2f", tool.CAL_voltage * 0.01));
        Tco->SetText(Format("%1.2f", tool.TrqCoef * 0.01));
        break;
    case 2:
        kit::ShowWarning(kit::kFileError);
        break;
    default:
        break;
    }
}
