/*
 * Edits a zone for one spindle and one zone number: an upper and a lower polyline over a
 * stroke/load chart, drawn on CH1_Image above reference waves. model_ (a TWaveUtil) holds the zone
 * lines, scale and colours, waves_ holds the reference waves, and Operation() refers to the
 * operation record inside model_. Every change (file, controller, generation, zoom, drag) updates
 * model_->Zone or Operation() and then calls Redraw, which clears the image, rescales, draws the
 * zone layer and lays draggable handle shapes over the vertices. Edit modes route chart mouse
 * events to zoom banding, margin and range picking that regenerates the zone, or vertex dragging
 * rebuilt from handle positions.
 */
#include "programs/ZTQMasterCZone.h"

#include "core/access/WinComms.h"
#include "core/services/Language.h"
#include "core/services/ListChoice.h"
#include "core/services/Print.h"
#include "core/services/WindowKit.h"
#include "core/services/ZTQMasterCZoneF.h"
#include "core/store/DBase.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ExtCtrls2.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Printers.h"
#include "platform/ui/StdCtrls.h"
#include "programs/ZTQMasterCZoneO.h"
#include "programs/ZTQMasterCZoneP.h"
#include "programs/ZTQMasterCZoneR.h"
#include "programs/ZoneFormKit.h"
#include "programs/ZoneGeneration.h"

#include <algorithm>
#include <cstring>

FormRef<TCZone> CZone;

namespace {

constexpr const char* kZoneSection = "CZone";
constexpr const char* kFolder = "ZoneTable";
constexpr int kAskTransmit = 2;
constexpr int kZoneWarnComms = 6;
constexpr int kWarnNoZone = 7;
constexpr int kZoneInfoDone = 8;
constexpr int kWarnInput = 12;
constexpr int kWarnNoSpindle = 25;
constexpr int kAskWaveClear = 85;
constexpr int kYes = 6;
constexpr int kBandMin = 10; // a zoom band smaller than this each way does nothing
constexpr int kSnapPasses = 3;
constexpr TColor kGraticule = RGB(128, 128, 128);

// The print-out's chart rectangle in device pixels (right: page width - 200).
constexpr int kPrintLeft = 360, kPrintTop = 450, kPrintRightGap = 200, kPrintBottom = 3450;
// Gap in device pixels between the printed chart frame and its axis labels.
constexpr int kPrintLabelGap = 20;

// Does nothing when no message service exists.
void WarnZone(int n) {
    if (Msge)
        Msge->ShowWarningMessage(n);
}

std::string ZoneLoadText(double v) {
    return FormatOr(DBase ? DBase->LoadFormat : std::string(), "%1.2f", v);
}

std::string ZoneStrokeText(double v) {
    return FormatOr(DBase ? DBase->StrokeFormat : std::string(), "%1.2f", v);
}

// Out-of-range values become 0: Bounded(40, 32) gives 0 and Bounded(5, 32) gives 5.
int Bounded(int v, int count) {
    return v >= 0 && v < count ? v : 0;
}

} // namespace

// An ordinary window is the backup constructor with no blocks.
TCZone::TCZone(TComponent* Owner) : TCZone(Owner, nullptr) {}

TCZone* TCZone::CreateBackupView(const ZoneBlock* blocks, TComponent* owner) {
    return new TCZone(owner, blocks);
}

TCZone::TCZone(TComponent* Owner, const ZoneBlock* backup) : TForm(Owner) {
    BuildCZone(this);
    // Each item carries its number as its object, which SelectedSpindle and SelectedZone read
    // back.
    for (int n = 1; n <= 32; ++n)
        Sp->Items()->AddObject(Format("%2.2d", n), n);
    for (int n = 1; n <= kZoneCount; ++n)
        Zo->Items()->AddObject(Format("%2.2d", n), n);
    // Ten wave columns followed by the upper and lower lines, the same order StringGridDrawCell
    // uses for colours.
    static constexpr const char* kHeader[12] = {"01", "02", "03", "04", "05",    "06",
                                                "07", "08", "09", "10", "Upper", "Lower"};
    for (int c = 0; c < 12; ++c)
        StringGrid->SetCells(c, 0, kHeader[c]);

    // The zone folder is created beside the executable so both dialogs can open in it.
    const std::string folder = ExeDir() + kFolder;
    ForceDirectories(folder);
    for (TOpenDialog* d :
         {static_cast<TOpenDialog*>(OpenDialog), static_cast<TOpenDialog*>(SaveDialog)}) {
        d->Filter = Format("Zone file(*.%s)|*.%s", "ggz", "ggz");
        d->DefaultExt = "ggz";
        d->InitialDir = folder;
    }
    SaveDialog->Options = ofOverwritePrompt | ofHideReadOnly;
    OpenDialog->Options = ofFileMustExist | ofHideReadOnly;

    if (Language)
        Language->TranslateForm(this);
    model_ = std::make_unique<TWaveUtil>(1, 0);
    waves_ = std::make_unique<ReferenceWaveSet>();
    // The wave set starts zeroed, so ReferenceWaveCount finds no waves until some are loaded.
    std::memset(waves_.get(), 0, sizeof *waves_);

    const TColor colours[2] = {static_cast<TColor>(model_->ZoneSetting.UpperColour),
                               static_cast<TColor>(model_->ZoneSetting.LowerColour)};
    // Two rows of kHandles hidden circles, one row per line. The Tag of each circle is its vertex
    // index, and its mouse events go to the Shape handlers.
    for (int l = 0; l < 2; ++l) {
        for (int k = 0; k < kHandles; ++k) {
            auto* h = new TShape(this);
            h->SetParent(CH1_Panel);
            h->SetShape(stCircle);
            h->SetBounds(0, 0, kHandleSize, kHandleSize);
            h->Brush()->SetColor(colours[l]);
            h->Pen()->SetColor(clWhite);
            h->SetVisible(false);
            h->Tag = k;
            h->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                ShapeMouseDown(s, b, sh, x, y);
            };
            h->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
                ShapeMouseMove(s, sh, x, y);
            };
            h->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                ShapeMouseUp(s, b, sh, x, y);
            };
            Handle[l][k] = h;
        }
    }
    // The caller's array must hold kZoneCount blocks. kBackupTag makes FormShow and ZoChange show
    // zones from these blocks.
    if (backup) {
        backup_.assign(backup, backup + kZoneCount);
        Tag = kBackupTag;
        SetCaption(Caption() + " (Backup view)");
    }
    SetFormStyle(fsMDIChild);
    Show();
}

// This is a reference into model_, so writes through it change the model directly.
ZoneOperation& TCZone::Operation() {
    return OperationOf(model_->ZoneSetting);
}

// ------------------------------------------------------------ life

void TCZone::FormShow(TObject*) {
    RestorePlacement(this, kZoneSection);
    TIniFile ini(FormsFile());
    Sp->SetItemIndex(Bounded(ini.ReadInteger(kZoneSection, "SpindleIndex", 0), 32));
    Zo->SetItemIndex(Bounded(ini.ReadInteger(kZoneSection, "ProgramIndex", 0), kZoneCount));
    // Each show starts with no waves and an empty zone.
    std::memset(waves_.get(), 0, sizeof *waves_);
    std::memset(&model_->Zone, 0, sizeof model_->Zone);
    CH1_Panel->SetColor(clBlack);
    if (Tag == kBackupTag)
        ShowBackupZone();
    else
        Redraw();
    // BitBtn[5] is shown only to user level 1.
    BitBtn[5]->SetVisible(DBase && DBase->IsUserLevel1());
    // Clears any half-finished zoom band.
    bandState_ = 0;
    if (BitBtn[3]->Visible())
        BitBtn[3]->SetFocus();
}

void TCZone::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = true;
    SaveFormSettings();
}

void TCZone::SaveSettings() {
    SaveFormSettings();
    if (model_)
        model_->Settings(1);
}

void TCZone::SaveFormSettings() {
    SavePlacement(this, kZoneSection);
    TIniFile ini(FormsFile());
    if (Sp->ItemIndex() >= 0)
        ini.WriteInteger(kZoneSection, "SpindleIndex", Sp->ItemIndex());
    // A backup view does not store its zone index, so browsing a backup leaves the stored choice
    // alone.
    if (Tag != kBackupTag)
        ini.WriteInteger(kZoneSection, "ProgramIndex", Zo->ItemIndex());
}

void TCZone::FormClose(TObject*, TCloseAction& Action) {
    // The form frees itself when closed.
    Action = caFree;
}

// ------------------------------------------------------------ buttons

int TCZone::SelectedSpindle() const {
    return GetSelectedNumber(Sp);
}

int TCZone::SelectedZone() const {
    return GetSelectedNumber(Zo);
}

void TCZone::BitBtnClick(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    // The button Tag picks the action; a sender that is not a component gets -1 and does nothing.
    switch (c ? c->Tag : -1) {
    case 0:
        // The operation dialog is made once and bound to the record inside model_.
        if (!CZoneO)
            CZoneO = new TCZoneO(this, &Operation());
        CZoneO->Show();
        break;
    case 1:
        // Clears only the zone lines; the waves stay.
        std::memset(&model_->Zone, 0, sizeof model_->Zone);
        HideHandles();
        Redraw();
        break;
    case 2:
        // Clears the waves after a yes answer, but keeps the zone lines.
        if (!Msge || Msge->AskMessage(kAskWaveClear) != kYes)
            break;
        std::memset(waves_.get(), 0, sizeof *waves_);
        model_->Clear();
        Redraw();
        break;
    case 3:
        if (OpenDialog->Execute())
            OpenZoneFile(OpenDialog->FileName);
        break;
    case 4:
        if (SaveDialog->Execute())
            SaveZoneFile(SaveDialog->FileName);
        break;
    case 5:
        TransmitZone();
        break;
    case 6:
        ReceiveZone();
        break;
    case 7: {
        int spindle = SelectedSpindle();
        // The dialog fills waves_. On OK the waves go into the model, and SpeedButton4 is pressed
        // so Options includes bit 2 in the next draw.
        TCZoneF* dlg = TCZoneF::CreateForZone(&spindle, waves_.get(), this);
        if (dlg->ShowModal() == mrOk) {
            LoadWavesIntoModel();
            SpeedButton4->SetDown(true);
            Redraw();
        }
        break;
    }
    case 8: {
        // Ten wave colours, then the upper and the lower colour at 10 and 11, in the grid's column
        // order.
        int32_t colours[12];
        std::memcpy(colours, model_->ZoneSetting.WaveColour, sizeof model_->ZoneSetting.WaveColour);
        colours[10] = model_->ZoneSetting.UpperColour;
        colours[11] = model_->ZoneSetting.LowerColour;
        if ((new TCZoneP(this, &colours))->ShowModal() == mrOk) {
            std::memcpy(model_->ZoneSetting.WaveColour, colours,
                        sizeof model_->ZoneSetting.WaveColour);
            model_->ZoneSetting.UpperColour = colours[10];
            model_->ZoneSetting.LowerColour = colours[11];
            Redraw();
        }
        break;
    }
    case 9:
        // Clears waves, zone lines and handles together.
        std::memset(waves_.get(), 0, sizeof *waves_);
        std::memset(&model_->Zone, 0, sizeof model_->Zone);
        HideHandles();
        model_->Clear();
        Redraw();
        break;
    case 10:
        PrintZone();
        break;
    case 11:
        Close();
        break;
    default:
        break;
    }
}

void TCZone::SpeedButtonClick(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    // Only the buttons tagged 2 and 3 change what is drawn.
    if (c && (c->Tag == 2 || c->Tag == 3))
        Redraw();
}

// In the normal view the zone choice only matters when transmitting.
void TCZone::ZoChange(TObject*) {
    if (Tag == kBackupTag)
        ShowBackupZone();
}

void TCZone::LoadWavesIntoModel() {
    model_->Clear();
    // No more than kShownWaveSlots waves reach the model buffer.
    const int count = std::min(ReferenceWaveCount(*waves_), kShownWaveSlots);
    for (int i = 0; i < count; ++i)
        model_->Buffer[i] = waves_->Slot[i].Wave;
}

void TCZone::RefreshOperationDialog() {
    if (CZoneO)
        ExchangeZoneOperation(CZoneO, &Operation(), 0);
}

// ------------------------------------------------------------ files

bool TCZone::OpenZoneFile(const std::string& path) {
    // Nothing is taken over until the whole file proved sound.
    std::unique_ptr<ZoneFile> file = ReadZoneFile(path);
    if (!file) {
        kit::ShowFileWarning(path);
        return false;
    }
    // Lines, waves and operation are all taken from the file, then the open dialog is refreshed to
    // show the new operation.
    model_->Zone = file->Lines;
    *waves_ = file->Waves;
    // The current operation is passed as the base for the values read from the file.
    Operation() = OperationFromFile(*file, Operation());
    RefreshOperationDialog();
    SpeedButton3->SetDown(false);
    LoadWavesIntoModel();
    SpeedButton4->SetDown(true);
    Redraw();
    return true;
}

bool TCZone::SaveZoneFile(const std::string& path) {
    if (WriteZoneFile(path, model_->Zone, *waves_, Operation()))
        return true;
    kit::ShowFileWarning(path);
    return false;
}

// ------------------------------------------------------------ controller

void TCZone::TransmitZone() {
    // Confirmation comes before the spindle and zone are checked.
    if (!Msge || Msge->AskMessage(kAskTransmit) != kYes)
        return;
    const int spindle = SelectedSpindle();
    const int zone = SelectedZone();
    // Zone 0 would address the words below the zone table.
    if (spindle < 1 || spindle > 32) {
        WarnZone(kWarnNoSpindle);
        return;
    }
    if (zone < 1 || zone > kZoneCount) {
        WarnZone(kWarnInput);
        return;
    }
    // The expanded lines are sent, while model_->Zone keeps the unexpanded vertices shown for
    // editing.
    ZoneLines smoothed;
    model_->ExpandZone(&model_->Zone, &smoothed);
    ZoneBlock block = ZoneBlockFromLines(smoothed, Operation());
    const bool done = WinComms && WinComms->TransferZone(spindle, zone, 1, &block);
    if (Msge) {
        if (done)
            Msge->ShowInfoMessage(kZoneInfoDone);
        else
            Msge->ShowWarningMessage(kZoneWarnComms);
    }
    // The operation is logged whether or not the transfer succeeded.
    if (DBase)
        DBase->LogOperation(Caption(), spindle, "WOH_TRANSMIT");
    Redraw();
}

void TCZone::ReceiveZone() {
    const int spindle = SelectedSpindle();
    if (spindle < 1 || spindle > 32) {
        WarnZone(kWarnNoSpindle);
        return;
    }
    int zone = 0;
    // The dialog writes the chosen zone number into zone.
    if ((new TCZoneR(this, spindle, &zone))->ShowModal() != mrOk)
        return;
    if (zone < 1 || zone > kZoneCount) {
        WarnZone(kWarnInput);
        return;
    }
    ZoneBlock block;
    if (!WinComms || !WinComms->TransferZone(spindle, zone, 0, &block)) {
        WarnZone(kZoneWarnComms);
        return;
    }
    ZoneLines lines;
    ZoneOperation op = Operation();
    // The operation is decoded into a copy, so a block that fails to decode leaves Operation() and
    // the zone untouched.
    if (!ZoneLinesFromBlock(block, &lines, &op)) {
        WarnZone(kWarnNoZone);
        return;
    }
    Operation() = op;
    RefreshOperationDialog();
    if (Msge)
        Msge->ShowInfoMessage(kZoneInfoDone);
    // Items list zones from 1 at index 0, so zone n is at index n - 1.
    Zo->SetItemIndex(zone - 1);
    HideHandles();
    model_->Zone = lines;
    Redraw();
}

void TCZone::ShowBackupZone() {
    HideHandles();
    const int i = Zo->ItemIndex();
    // An index outside the stored blocks shows nothing, with the handles already hidden.
    if (i < 0 || i >= static_cast<int>(backup_.size()))
        return;
    ZoneLines lines;
    // Lines start zeroed, so a block that fails to decode shows an empty zone while the operation
    // stays as it was.
    std::memset(&lines, 0, sizeof lines);
    ZoneOperation op = Operation();
    if (ZoneLinesFromBlock(backup_[static_cast<size_t>(i)], &lines, &op))
        Operation() = op;
    else
        WarnZone(kWarnNoZone);
    model_->Zone = lines;
    Redraw();
}

// ------------------------------------------------------------ drawing

TRect TCZone::ImageRect() const {
    // Picture() has no const form, hence the cast.
    TPicture* pic = const_cast<TImage*>(CH1_Image)->Picture();
    // An empty picture gives a zero rectangle, which the pixel conversions below treat as a zero
    // width or height.
    return pic->Empty() ? TRect(0, 0, 0, 0) : TRect(0, 0, pic->Width(), pic->Height());
}

// Linear map from pixel to stroke: with XMin 0, XMax 100 and width 400, x = 100 gives 100 * 100 /
// 400 + 0 = 25.
float TCZone::StrokeAtPixel(int x) const {
    const TRect r = ImageRect();
    const int w = r.right - r.left;
    if (w == 0)
        return static_cast<float>(model_->XMin);
    return static_cast<float>(x * (model_->XMax - model_->XMin) / w + model_->XMin);
}

// Pixel rows count downward while load grows upward: with height 300, YMin 0 and YMax 60, y = 100
// gives 200 * 60 / 300 = 40, and y = 0 gives 60.
float TCZone::LoadAtPixel(int y) const {
    const TRect r = ImageRect();
    const int h = r.bottom - r.top;
    if (h == 0)
        return static_cast<float>(model_->YMin);
    return static_cast<float>((h - y) * (model_->YMax - model_->YMin) / h + model_->YMin);
}

// SpeedButton3 adds bit 1 and SpeedButton4 adds bit 2 to the draw options.
int TCZone::Options() const {
    return (SpeedButton3->Down() ? 1 : 0) | (SpeedButton4->Down() ? 2 : 0);
}

void TCZone::ClearImage() {
    TPicture* pic = CH1_Image->Picture();
    // The bitmap follows the control's size and is never smaller than 1 by 1.
    if (pic->Width() != CH1_Image->Width() || pic->Height() != CH1_Image->Height())
        pic->Bitmap()->SetSize(std::max(1, CH1_Image->Width()), std::max(1, CH1_Image->Height()));
    TCanvas* c = CH1_Image->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(CH1_Panel->Color());
    c->FillRect(ImageRect());
    // The background colour is made transparent so the panel shows through.
    CH1_Image->SetTransparentColor(CH1_Panel->Color());
    // CH1_Image->Tag is the grid row count; PrintZone uses it the same way.
    model_->DrawGrid(c, CH1_Image->Tag, kGraticule, ImageRect());
}

void TCZone::ShowStatus() {
    const ZoneOperation& op = Operation();
    StatusBar->Panels(1)->SetText(ZoneLoadText(op.UpperMargin) + "kN");
    StatusBar->Panels(3)->SetText(ZoneLoadText(op.LowerMargin) + "kN");
    StatusBar->Panels(5)->SetText(ZoneStrokeText(op.RangeStart) + "mm");
    StatusBar->Panels(7)->SetText(ZoneStrokeText(op.RangeEnd) + "mm");
}

// Five tick labels per axis, blanked when no scale can be computed.
void TCZone::ShowLabels(bool scaled) {
    for (int i = 0; i < 5; ++i) {
        CH1_Ys[i]->SetCaption(scaled ? ZoneLoadText(model_->YTicks[i]) : std::string());
        CH1_Xs[i]->SetCaption(scaled ? ZoneStrokeText(model_->XTicks[i]) : std::string());
    }
}

void TCZone::HideHandles() {
    for (auto& line : Handle)
        for (TShape* h : line)
            h->SetVisible(false);
}

// Only the first kHandles vertices get handles. Point[k][0] is load (Y) and Point[k][1] is stroke
// (X), centred by subtracting kHandleHalf.
void TCZone::PlaceHandles() {
    HideHandles();
    const TRect rect = ImageRect();
    for (int l = 0; l < 2; ++l) {
        const ZonePolyline& line = model_->Zone.Line[l];
        const int n = std::min(line.PointCount(), static_cast<int>(kHandles));
        for (int k = 0; k < n; ++k) {
            TShape* h = Handle[l][k];
            h->SetLeft(CH1_Image->Left() + model_->ValueToX(line.Point[k][1], rect) - kHandleHalf);
            h->SetTop(CH1_Image->Top() + model_->ValueToY(line.Point[k][0], rect) - kHandleHalf);
            h->SetVisible(true);
            h->BringToFront();
        }
    }
}

void TCZone::Redraw() {
    ClearImage();
    ShowStatus();
    const ZoneOperation& op = Operation();
    // When no scale can be found, the chart keeps only its grid. The wave grid is repainted
    // anyway, so its colours stay current.
    if (!model_->ComputeScale(op.ScaleMode, 0, 0, 5, 1)) {
        ShowLabels(false);
        HideHandles();
        StringGrid->Repaint();
        return;
    }
    ShowLabels(true);
    model_->DrawZoneLayer(CH1_Image->Canvas(), Options(), clWhite, ImageRect());
    PlaceHandles();
    StringGrid->Repaint();
}

// Row 0 shows the column headers. Other rows show a colour swatch per column, and a wave's name on
// wave columns that hold data.
void TCZone::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* c = StringGrid->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor((State & gdFixed) ? StringGrid->FixedColor() : StringGrid->Color());
    c->FillRect(Rect);
    c->Font()->SetColor(StringGrid->Font()->Color());
    if (ARow == 0) {
        DrawCentredText(c, Rect, StringGrid->Cells(ACol, ARow));
        return;
    }
    if (ACol < 0 || ACol > 11)
        return;
    const ZoneSetting& s = model_->ZoneSetting;
    const int32_t colour =
        ACol < 10 ? s.WaveColour[ACol] : (ACol == 10 ? s.UpperColour : s.LowerColour);
    c->Brush()->SetColor(static_cast<TColor>(colour));
    c->FillRect(TRect(Rect.left + 2, Rect.top + 1, Rect.right - 2, Rect.bottom - 1));
    if (ACol >= 10 || ACol >= ReferenceWaveCount(*waves_))
        return;
    // The first two 16-bit words of the wave slot. A first word of 255 or less gets no label.
    uint16_t word[2];
    std::memcpy(word, &waves_->Slot[ACol].Wave, sizeof word);
    if (word[0] <= 255)
        return;
    // 251 and 252 in the high byte read "Upper" and "Lower". Otherwise, for example, word[0] =
    // 0x0305 and word[1] = 7 give "03-05_7".
    const int high = word[0] >> 8, low = word[0] & 0xFF;
    DrawCentredText(c, Rect,
                    high == 251   ? std::string("Upper")
                    : high == 252 ? std::string("Lower")
                                  : Format("%2.2d-%2.2d_%d", high, low, word[1]));
}

// ------------------------------------------------------------ generation

void TCZone::RegenerateZone() {
    ZoneLines lines;
    // The zone is replaced only when generation succeeds; it is snapped only when a scale exists.
    if (BuildZoneLines(Operation(), *waves_, &lines)) {
        model_->Zone = lines;
        if (model_->ComputeScale(Operation().ScaleMode, 0, 0, 5, 1))
            SnapToPixels();
    }
    Redraw();
}

// Vertices are rounded through pixel positions so the stored values match what the chart shows.
// The lower line takes the upper line's strokes, so both share X positions. The scale is
// recomputed after each pass, so the next pass snaps against the new scale.
void TCZone::SnapToPixels() {
    const TRect rect = ImageRect();
    ZonePolyline& upper = model_->Zone.Line[kZoneUpper];
    ZonePolyline& lower = model_->Zone.Line[kZoneLower];
    const int n = std::min(upper.PointCount(), lower.PointCount());
    for (int pass = 0; pass < kSnapPasses; ++pass) {
        for (int k = 0; k < n; ++k) {
            upper.Point[k][1] = StrokeAtPixel(model_->ValueToX(upper.Point[k][1], rect));
            lower.Point[k][1] = upper.Point[k][1];
            upper.Point[k][0] = LoadAtPixel(model_->ValueToY(upper.Point[k][0], rect));
            lower.Point[k][0] = LoadAtPixel(model_->ValueToY(lower.Point[k][0], rect));
        }
        model_->ComputeScale(Operation().ScaleMode, 0, 0, 5, 1);
    }
}

// ------------------------------------------------------------ edit modes

void TCZone::SetEditMode(int mode) {
    // An unknown mode falls back to none.
    editMode_ = mode >= kModeNone && mode <= kModeRangeEnd ? mode : kModeNone;
    HintLabel->SetVisible(false);
    ShX->SetVisible(false);
    ShY->SetVisible(false);
    CH1_Image->SetCursor(crDefault);
    for (auto& line : Handle)
        for (TShape* h : line)
            h->SetCursor(crDefault);
    // The cursor is the drag switch: ShapeMouseDown only starts a drag on handles given
    // crHandPoint here, so only the chosen line's vertices move.
    switch (editMode_) {
    case kModeZoom:
    case kModeUpperMargin:
    case kModeLowerMargin:
    case kModeRangeStart:
    case kModeRangeEnd:
        CH1_Image->SetCursor(crCross);
        break;
    case kModeUpperDots:
    case kModeLowerDots:
        for (TShape* h : Handle[editMode_ == kModeUpperDots ? kZoneUpper : kZoneLower])
            h->SetCursor(crHandPoint);
        break;
    default:
        break;
    }
}

void TCZone::ShowHint(const std::string& text, int left, int top) {
    HintLabel->SetCaption(text);
    HintLabel->SetLeft(left);
    HintLabel->SetTop(top);
    HintLabel->SetVisible(true);
    HintLabel->BringToFront();
}

void TCZone::MarginHint(int x, int y) {
    std::string text = "ERROR";
    if (editMode_ == kModeRangeStart || editMode_ == kModeRangeEnd) {
        // Range modes show the stroke under the cursor.
        text = ZoneLoadText(StrokeAtPixel(x));
    } else {
        // The margin is the distance from the wave envelope at this stroke: with Highest 40 and
        // the cursor at 45 kN, the upper margin is 5. A distance of zero or less keeps "ERROR".
        const ZoneEnvelope e = LookupEnvelope(*waves_, StrokeAtPixel(x));
        const float load = LoadAtPixel(y);
        const float found = editMode_ == kModeUpperMargin ? e.Highest : e.Lowest;
        const float value = editMode_ == kModeUpperMargin ? load - found : found - load;
        if (e.Found && found != kNoLoad && value > 0)
            text = ZoneLoadText(value);
    }
    // The caption is set first, so the Width and Height used for centring belong to the new text.
    HintLabel->SetCaption(text);
    ShowHint(text, CH1_Image->Left() + x - HintLabel->Width() / 2,
             CH1_Image->Top() + y - HintLabel->Height() - 2 - 6);
}

// Picks only while the operation dialog is open, because its edit boxes are updated too.
void TCZone::PickOnChart(int x, int y) {
    if (!CZoneO)
        return;
    MarginHint(x, y);
    // The hint shows the value in a display format, which may add a unit.
    const auto value = ShownNumber(HintLabel->Caption());
    if (!value)
        return; // "ERROR"
    ZoneOperation& op = Operation();
    const float v = static_cast<float>(*value);
    switch (editMode_) {
    case kModeUpperMargin:
        op.UpperMargin = v;
        CZoneO->UppMgn->SetText(ZoneLoadText(v));
        break;
    case kModeLowerMargin:
        op.LowerMargin = v;
        CZoneO->LowMgn->SetText(ZoneLoadText(v));
        break;
    case kModeRangeStart:
        op.RangeStart = v;
        CZoneO->StaStrk->SetText(ZoneStrokeText(v));
        // The range is kept ordered: start 50 with end 40 moves the end to 51.
        if (op.RangeEnd < v) {
            op.RangeEnd = v + 1.0f;
            CZoneO->EndStrk->SetText(ZoneStrokeText(op.RangeEnd));
        }
        break;
    case kModeRangeEnd:
        op.RangeEnd = v;
        CZoneO->EndStrk->SetText(ZoneStrokeText(v));
        if (op.RangeStart > v) {
            op.RangeStart = v - 1.0f;
            CZoneO->StaStrk->SetText(ZoneStrokeText(op.RangeStart));
        }
        break;
    default:
        return;
    }
    RegenerateZone();
}

void TCZone::CH1_ImageMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || CH1_Image->Picture()->Empty())
        return;
    switch (editMode_) {
    case kModeZoom:
        // A zoom can only start on a chart that has a scale.
        if (model_->ComputeScale(Operation().ScaleMode, 0, 0, 5, 1)) {
            bandStart_ = TPoint(X, Y);
            bandState_ = 1;
            CH1_Shape->SetBounds(CH1_Image->Left() + X, CH1_Image->Top() + Y, 0, 0);
        }
        break;
    case kModeUpperMargin:
    case kModeLowerMargin:
    case kModeRangeStart:
    case kModeRangeEnd:
        PickOnChart(X, Y);
        break;
    default:
        break;
    }
}

void TCZone::CH1_ImageMouseMove(TObject*, TShiftState, int X, int Y) {
    if (CH1_Image->Picture()->Empty())
        return;
    switch (editMode_) {
    case kModeZoom:
        ZoomBand(X, Y);
        break;
    case kModeUpperMargin:
    case kModeLowerMargin:
    case kModeRangeStart:
    case kModeRangeEnd:
        MarginHint(X, Y);
        break;
    default:
        break;
    }
}

void TCZone::CH1_ImageMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft || CH1_Image->Picture()->Empty() || editMode_ != kModeZoom)
        return;
    EndZoom();
}

void TCZone::ZoomBand(int x, int y) {
    // bandState_ is 0 when idle, 1 once pressed and 2 while the band is shown. The band appears
    // only after moving kBandMin right and down, grows only right and down from its start, and is
    // clamped to the image.
    if (bandState_ == 1 && x >= bandStart_.x + kBandMin && y >= bandStart_.y + kBandMin) {
        CH1_Shape->SetVisible(true);
        CH1_Shape->BringToFront();
        bandState_ = 2;
    }
    if (bandState_ != 2)
        return;
    const TRect pic = ImageRect();
    const int right = std::clamp(x, bandStart_.x, pic.right);
    const int bottom = std::clamp(y, bandStart_.y, pic.bottom);
    band_ = TRect(bandStart_.x, bandStart_.y, right, bottom);
    CH1_Shape->SetBounds(CH1_Image->Left() + band_.left, CH1_Image->Top() + band_.top,
                         band_.right - band_.left, band_.bottom - band_.top);
}

void TCZone::EndZoom() {
    // A band smaller than kBandMin either way is dropped. Otherwise its corners become the manual
    // load and stroke limits, and ScaleMode 2 is passed to ComputeScale by Redraw.
    if (bandState_ == 2 && band_.right - band_.left >= kBandMin &&
        band_.bottom - band_.top >= kBandMin) {
        ZoneOperation& op = Operation();
        op.Manual[0] = LoadAtPixel(band_.bottom);
        op.Manual[1] = LoadAtPixel(band_.top);
        op.Manual[2] = StrokeAtPixel(band_.left);
        op.Manual[3] = StrokeAtPixel(band_.right);
        op.ScaleMode = 2;
        RefreshOperationDialog();
        Redraw();
    }
    // The band is cleared in every case, so the next press starts fresh.
    band_ = TRect(0, 0, 0, 0);
    CH1_Shape->SetBounds(0, 0, 0, 0);
    CH1_Shape->SetVisible(false);
    bandState_ = 0;
}

// ------------------------------------------------------------ vertex drag

void TCZone::ShapeMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    auto* h = dynamic_cast<TShape*>(Sender);
    // A drag starts only on handles of the line chosen by SetEditMode, which carry crHandPoint.
    if (!h || Button != mbLeft || h->Cursor() != crHandPoint)
        return;
    dragging_ = true;
    dragStart_ = TPoint(X, Y);
}

void TCZone::ShapeMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    auto* h = dynamic_cast<TShape*>(Sender);
    if (!h || !dragging_)
        return;
    // The pointer's offset from the press point moves the handle, and cx, cy is the handle centre
    // in image coordinates after that move.
    const int dx = X - dragStart_.x, dy = Y - dragStart_.y;
    const int cx = h->Left() - CH1_Image->Left() + dx + kHandleHalf;
    const int cy = h->Top() - CH1_Image->Top() + dy + kHandleHalf;
    const float stroke = StrokeAtPixel(cx), load = LoadAtPixel(cy);
    const ZoneOperation& op = Operation();
    // Moves that would leave the operation's stroke range are refused, so the handle stays where
    // it was.
    if (!(op.RangeStart <= stroke && stroke <= op.RangeEnd))
        return;
    h->SetLeft(h->Left() + dx);
    h->SetTop(h->Top() + dy);
    HintLabel->SetAutoSize(true);
    ShowHint(Format("Load   : %1.2f\r\nStroke: %1.2f", load, stroke), h->Left() + kHandleSize + 2,
             h->Top());
}

void TCZone::ShapeMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (!dragging_ || Button != mbLeft)
        return;
    dragging_ = false;
    // The zone is rebuilt from where the handles now sit.
    RebuildZoneFromHandles();
    HintLabel->SetVisible(false);
    Redraw();
}

void TCZone::RebuildZoneFromHandles() {
    ZoneLines& zone = model_->Zone;
    std::memset(&zone, 0, sizeof zone);
    const int dots = Operation().Dots; // a copy: the record is packed
    const int count = std::clamp(dots, 0, static_cast<int>(kHandles));
    for (int l = 0; l < 2; ++l) {
        auto& hs = Handle[l];
        // Visible handles are ordered by Left by swapping positions, not shapes, so each
        // Handle[l][k] keeps its Tag while the points come out in stroke order.
        for (int i = 0; i < kHandles - 1; ++i) {
            if (!hs[i]->Visible())
                continue;
            for (int j = i + 1; j < kHandles; ++j) {
                if (!hs[j]->Visible() || hs[j]->Left() >= hs[i]->Left())
                    continue;
                const int left = hs[i]->Left(), top = hs[i]->Top();
                hs[i]->SetLeft(hs[j]->Left());
                hs[i]->SetTop(hs[j]->Top());
                hs[j]->SetLeft(left);
                hs[j]->SetTop(top);
            }
        }
        ZonePolyline& line = zone.Line[l];
        // Every line gets Dots points, clamped to 0..kHandles. Points whose handle is hidden stay
        // zero from the memset.
        line.Count = count;
        for (int k = 0; k < count; ++k) {
            if (!hs[k]->Visible())
                continue;
            line.Point[k][0] = LoadAtPixel(hs[k]->Top() - CH1_Image->Top() + kHandleHalf);
            line.Point[k][1] = StrokeAtPixel(hs[k]->Left() - CH1_Image->Left() + kHandleHalf);
        }
    }
}

// ------------------------------------------------------------ print

void TCZone::PrintZone() {
    TPrint print;
    if (!print.BeginPrint(Caption(), 0))
        return;
    const std::string title =
        Language ? Language->GetText(kZoneSection, "Caption", "Zone") : std::string("Zone");
    print.PrintText(title, 14, fsBold, true);
    print.AdvanceLines(1);
    const std::string date =
        FormatDateTime(DBase ? DBase->DateFormat : std::string("yyyy/mm/dd"), Now());
    print.PrintLineText("The printing date : " + date);

    TCanvas* c = Printer()->Canvas();
    // The chart frame runs to 200 pixels short of the page width.
    const TRect r(kPrintLeft, kPrintTop, Printer()->PageWidth() - kPrintRightGap, kPrintBottom);
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Rectangle(r);
    const int rows = CH1_Image->Tag;
    model_->DrawGrid(c, rows, clBlack, r);
    if (model_->ComputeScale(Operation().ScaleMode, 0, 0, 5, 1)) {
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(clBlack);
        // Y labels are taken from CH1_Ys in reverse, top to bottom, and spaced over rows - 1
        // intervals. The rows > 1 test avoids dividing by zero.
        for (int i = 0; i < 5 && rows > 1; ++i) {
            const std::string text = CH1_Ys[4 - i]->Caption();
            const int y = r.top + i * (r.bottom - r.top) / (rows - 1);
            c->TextOut(r.left - kPrintLabelGap - c->TextWidth(text), y - c->TextHeight(text) / 2,
                       text);
        }
        for (int i = 0; i < 5; ++i) {
            const std::string text = CH1_Xs[i]->Caption();
            // The five X labels sit at quarters of the frame width, centred under each mark.
            const int x = r.left + i * ((r.right - r.left) / 4);
            c->TextOut(x - c->TextWidth(text) / 2, r.bottom + kPrintLabelGap, text);
        }
        // The zone layer is clipped to the frame, and the clip is removed before the page ends.
        model_->SetClipRect(c, &r);
        model_->DrawZoneLayer(c, Options(), clBlack, r);
        model_->SetClipRect(c, nullptr);
    }
    print.EndPrint();
}
