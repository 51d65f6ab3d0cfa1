/*
 * Monitors one spindle's ram. ChooseSpindle reads the tool record and home position, lays the
 * press drawing out to scale and starts the timer. Each tick then reads the raw speed, count and
 * load, converts them through SpeedOf and StrokeOf with the stored record, and sets the bar's
 * height. Record is shared between the two, and only a successful read replaces it. The stroke
 * offset, spindle and timer interval are kept in the forms settings file.
 */
#include "maintenance/ZTQMasterCDebu6.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtCtrls2.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <cmath>

FormRef<TCDebu6> CDebu6;

namespace {

constexpr const char* kDebu6Section = "CDebu6";
constexpr int kDebu6DefaultInterval = 400;
// Used when the stored offset is empty, unreadable or not finite.
constexpr double kDefaultOffset = 10.0;

std::string StrokeText(double value) {
    return kit::FormatValue(DBase ? DBase->StrokeFormat : std::string("%1.2f"), value);
}

// A pixel position cut toward zero and kept within lo..hi (a value from
// the controller may lie anywhere).
int Pixel(double value, int lo, int hi) {
    // NaN and infinity land on lo; otherwise Pixel(37.8, 0, 30) gives 30 and Pixel(-2.5, 0, 30)
    // gives 0.
    if (!std::isfinite(value))
        return lo;
    return static_cast<int>(
        std::clamp(std::trunc(value), static_cast<double>(lo), static_cast<double>(hi)));
}

// 0 for a fault such as a division by zero.
double Finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

TCDebu6::TCDebu6(TComponent* Owner) : TForm(Owner) {
    BuildCDebu6(this);
    kit::AddNumberItems(Sp, true);
    if (Language)
        Language->TranslateForm(this);
    // The home text sits in the narrow room beside the drawing.
    SHom2->Font()->SetSize(std::max(1, SHom2->Font()->Size() - 2));
    SetFormStyle(fsMDIChild);
    Show();
}

double TCDebu6::SpeedOf(const ToolRecord& tool, double motorSpeed) {
    if (tool.Gear_rate == 0.0f || tool.Lead == 0)
        return 0.0;
    // For example, Lead 500, 1200 rpm and gear rate 10 give 500 * 0.01 * 1200 / (10 * 60) = 10.
    return Finite(tool.Lead * 0.01 * motorSpeed / (static_cast<double>(tool.Gear_rate) * 60.0));
}

double TCDebu6::StrokeOf(const ToolRecord& tool, double count) {
    if (tool.Gear_rate == 0.0f || tool.Encoder_Pulse == 0 || tool.Lead == 0)
        return 0.0;
    // For example, a count of 20000, gear rate 10, 1000 encoder pulses and Lead 500 give 20000 /
    // 10 / 1000 * 5 = 10.
    return Finite(count / tool.Gear_rate / tool.Encoder_Pulse * (tool.Lead * 0.01));
}

void TCDebu6::FormSettings(int mode) {
    if (mode == 0) {
        RestorePlacement(this, kDebu6Section);
        Sp->SetItemIndex(
            kit::ReadListIndex(kDebu6Section, "SpindleIndex", Sp->Items()->Count(), 0));
        Timer->SetInterval(
            kit::ReadTimerInterval(kDebu6Section, "TimerInterval", kDebu6DefaultInterval));
        const std::string offset =
            GetPrivateProfileString(kDebu6Section, "StrokeOffset", "", FormsFile());
        // Text that is still not a number after trimming falls back to 10 mm.
        StrokeOffset = TryStrToFloat(Trim(offset)).value_or(kDefaultOffset);
        if (!std::isfinite(StrokeOffset))
            StrokeOffset = kDefaultOffset;
        return;
    }
    SavePlacement(this, kDebu6Section);
    const std::string file = FormsFile();
    WritePrivateProfileString(kDebu6Section, "SpindleIndex", IntToStr(Sp->ItemIndex()), file);
    WritePrivateProfileString(kDebu6Section, "TimerInterval", IntToStr(Timer->Interval()), file);
    // With a point whatever the locale: read back under any locale.
    WritePrivateProfileString(kDebu6Section, "StrokeOffset", Format("%.15g", StrokeOffset), file);
}

void TCDebu6::FormShow(TObject*) {
    FormSettings(0);
    // The display is cleared first, so a spindle whose record cannot be read shows nothing.
    ClearDisplay(0);
    Off->SetCaption(StrokeText(StrokeOffset) + " mm");
    ChooseSpindle();
}

void TCDebu6::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCDebu6::FormClose(TObject*, TCloseAction& Action) {
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCDebu6::FormKeyPress(TObject*, char& Key) {
    if (Key != 27)
        return;
    Key = 0;
    Close();
}

void TCDebu6::SpChange(TObject*) {
    ChooseSpindle();
}

void TCDebu6::BitBtn1Click(TObject*) {
    Close();
}

void TCDebu6::PlaceHomeText() {
    // Centres the text on the mark: a mark at 120 and a 16-pixel panel put the text at 112. Call
    // it after every move of SHom1.
    SHom2->SetTop(SHom1->Top() - SHom2->Height() / 2);
}

void TCDebu6::ClearDisplay(int mode) {
    // Any mode other than 0, 1 or 2 clears nothing.
    if (mode == 0 || mode == 1) {
        MStr->SetCaption("");
        SHom1->SetTop(Image2->Top());
        SHom1->SetVisible(true);
        PlaceHomeText();
        SHom2->SetCaption("System home ( Error )");
    }
    if (mode == 0 || mode == 2) {
        Spd->SetCaption("");
        Str->SetCaption("");
        Loa->SetCaption("");
        Image2->SetHeight(0);
    }
}

void TCDebu6::ChooseSpindle() {
    const int spindle = GetSelectedNumber(Sp);
    ToolRecord tool{};
    // A non-zero result is a failed read: the monitor stops, and Record keeps what it held before.
    if (!WinComms || WinComms->TransferToolRecord(spindle, 1, 0, &tool) != 0) {
        Timer->SetEnabled(false);
        ClearDisplay(0);
        return;
    }
    Record = tool;
    // An unread home position is shown as 0 mm.
    float values[5] = {};
    if (!WinComms->ReadStrokeMonitor(spindle, values, 0))
        values[0] = 0.0f;
    const double home = values[0];
    const double maxStroke = Record.Maxmum_stroke;
    MStr->SetCaption(StrokeText(maxStroke) + "mm");
    const int top = Image2->Top();
    const int bottom = Bevel2->Top();
    // A tool without a maximum stroke cannot be drawn to scale: no home
    // mark, and the bar stays empty.
    const bool scaled = maxStroke > 0.0;
    // The offset in pixels of the whole scale: Bevel4 200 high, offset 10 and maximum 100 give 20.
    const double offsetPixels = scaled ? Bevel4->Height() * StrokeOffset / maxStroke : 0.0;
    // With top 50 and bottom 250, the offset line goes to 69, kept within 49 .. 249.
    Bevel1->SetTop(Pixel(offsetPixels + top - 1, top - 1, bottom - 1));
    Bevel3->SetTop(Bevel1->Top() + 1);
    // The stroke range runs from just under the offset line to the maximum stroke line: 250 - 70 =
    // 180.
    Bevel3->SetHeight(bottom - (Bevel1->Top() + 1));
    SHom1->SetVisible(scaled);
    // Home 40 and offset 10 on that 180-pixel range give 50 * 180 / 100 + 50 = 140.
    if (scaled)
        SHom1->SetTop(
            Pixel((home + StrokeOffset) * Bevel3->Height() / maxStroke + top, top, bottom));
    else
        SHom1->SetTop(top);
    PlaceHomeText();
    SHom2->SetCaption("System home ( " + StrokeText(home) + "mm )");
    // Monitoring starts only once a record has been read, since each tick needs Record.
    Timer->SetEnabled(true);
}

void TCDebu6::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    float values[5] = {};
    if (!WinComms || !WinComms->ReadStrokeMonitor(GetSelectedNumber(Sp), values, 1)) {
        // A failed read clears only the values and the bar; the tool's texts and the home mark
        // stay.
        ClearDisplay(2);
    } else {
        const double speed = SpeedOf(Record, values[1]);
        const double stroke = StrokeOf(Record, values[2]);
        Spd->SetCaption(kit::FormatValue(DBase ? DBase->SpeedFormat : std::string("%1.2f"), speed));
        Str->SetCaption(StrokeText(stroke));
        Loa->SetCaption(
            kit::FormatValue(DBase ? DBase->LoadFormat : std::string("%1.2f"), values[4]));
        const double maxStroke = Record.Maxmum_stroke;
        // The bar ends at the press's base, however far the ram reports.
        const int room = Bevel2->Top() - Image2->Top() + 1;
        // Stroke 30 with offset 10 on a Bevel3 180 high gives 40 * 181 / 100 = 72.4, cut to 72.
        Image2->SetHeight(
            maxStroke > 0.0
                ? Pixel((stroke + StrokeOffset) * (Bevel3->Height() + 1) / maxStroke, 0, room)
                : 0);
    }
    // The timer is re-armed after failures too, so reading is tried again each interval.
    Timer->SetEnabled(true);
}
