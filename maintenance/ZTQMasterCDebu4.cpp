/*
 * Polls one spindle's switch readings twice a second. The timer calls ShowSwitches, which puts the
 * first two values into the two panels and the eight low bits of the third value into the grid's
 * second row. A failed read empties all ten places. StringGridDrawCell paints every cell with its
 * text centred, and only the window's place and spindle are kept between sessions.
 */
#include "maintenance/ZTQMasterCDebu4.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/WindowKit.h"
#include "platform/Convert.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

FormRef<TCDebu4> CDebu4;

namespace {

constexpr const char* kDebu4Section = "CDebu4";
constexpr const char* kContacts = "00,01,02,03,04,05,06,07";
constexpr int kContactCount = 8;
// Text centred across and down.
constexpr int kDebu4Centred = 4 | 8;

} // namespace

TCDebu4::TCDebu4(TComponent* Owner) : TForm(Owner) {
    BuildCDebu4(this);
    kit::AddNumberItems(SNo, true);
    StringGrid->SetRowCommaText(0, kContacts);
    if (Language)
        Language->TranslateForm(this);
    SetFormStyle(fsMDIChild);
    Show();
}

void TCDebu4::FormSettings(int mode) {
    kit::KeepPlaceAndSpindle(this, kDebu4Section, SNo, mode);
}

void TCDebu4::FormShow(TObject*) {
    FormSettings(0);
    // Until the first read fills the row.
    StringGrid->SetCells(0, 1, "OFF");
}

void TCDebu4::FormCloseQuery(TObject*, bool&) {
    FormSettings(1);
}

void TCDebu4::FormClose(TObject*, TCloseAction& Action) {
    // The timer is stopped first, so no tick runs on a freed window.
    Timer->SetEnabled(false);
    Action = caFree;
}

void TCDebu4::BitBtn1Click(TObject*) {
    Close();
}

void TCDebu4::TimerTimer(TObject*) {
    // The timer is off during the read, so the next read starts one interval after this one ends.
    Timer->SetEnabled(false);
    ShowSwitches();
    Timer->SetEnabled(true);
}

void TCDebu4::ShowSwitches() {
    int switches[3] = {};
    const bool ok = WinComms && WinComms->ReadRotarySwitches(GetSelectedNumber(SNo), switches);
    Sw1->SetCaption(ok ? IntToStr(switches[0]) : "");
    Sw2->SetCaption(ok ? IntToStr(switches[1]) : "");
    for (int k = 0; k < kContactCount; ++k) {
        // Bit k is contact k: a third value of 5 (binary 101) shows 00 and 02 ON and the rest OFF.
        const char* state = (switches[2] >> k & 1) != 0 ? "ON" : "OFF";
        StringGrid->SetCells(k, 1, ok ? state : "");
    }
}

void TCDebu4::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = StringGrid->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    // The background is filled first, then the brush is made clear so TextOut leaves the fill as
    // it is.
    canvas->Brush()->SetColor((State & gdFixed) != 0 ? StringGrid->FixedColor()
                                                     : StringGrid->Color());
    canvas->FillRect(Rect);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(StringGrid->Font()->Color());
    const std::string& text = StringGrid->Cells(ACol, ARow);
    TUtils fallback;
    // Without the shared Utils, a local one places the text.
    TUtils& utils = Utils ? *Utils : fallback;
    const TPoint at = utils.GetTextPosition(canvas, text, kDebu4Centred, Rect);
    canvas->TextOut(at.x, at.y, text);
}
