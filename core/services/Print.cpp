/*
 * Drives one print-out on the printer from Printer(). BeginPrint runs the dialog, converts the
 * millimetre margins to device pixels and opens the document. The print calls then place texts at
 * row `line` times a row height below the top margin, checking page ends through BreakPage.
 * Settings are read into `saved`, then copied and bounded into `working` for printing, and only
 * `saved` is written back on destruction.
 */
#include "core/services/Print.h"

#include "core/store/DBase.h"
#include "platform/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Printers.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kPrinterSection = "Printer";

// Millimetres to device pixels, truncated toward zero; the factor 1/25.4 is
// held in extended precision.
int MillimetresToPixels(int dpi, int mm) {
    const long double perMm = 1.0L / 25.4L;
    // The product is taken in 64 bits before scaling; 600 dpi and 15 mm give 9000 / 25.4 = 354.33,
    // so 354 pixels.
    return static_cast<int>(static_cast<long double>(static_cast<long long>(dpi) * mm) * perMm);
}

// Margins and font sizes a sheet of paper can take; a value from the
// settings file outside them prints with the default (the file keeps it).
constexpr int kMaxMarginMm = 500;
constexpr int kMaxFontSize = 500;

int Bounded(int value, int low, int high, int fallback) {
    return value >= low && value <= high ? value : fallback;
}

} // namespace

TPrint::TPrint() : TPrint(TDBase::MainSettingsFile()) {}

TPrint::TPrint(const std::string& file) : settingsFile(file) {
    ReadSettings();
    // Only the working copy is bounded; a LeftMargin of 900 in the file prints with 15 mm and is
    // written back as 900.
    working = saved;
    working.leftMargin = Bounded(working.leftMargin, 0, kMaxMarginMm, 15);
    working.topMargin = Bounded(working.topMargin, 0, kMaxMarginMm, 5);
    working.fontSize = Bounded(working.fontSize, 1, kMaxFontSize, 10);
    printDialog = new TPrintDialog(nullptr);
}

TPrint::~TPrint() {
    delete printDialog;
    // Printing never alters `saved`, so this writes back what was read, adding missing keys with
    // their defaults.
    WriteSettings();
}

void TPrint::ReadSettings() {
    TIniFile ini(settingsFile);
    saved.leftMargin = ini.ReadInteger(kPrinterSection, "LeftMargin", 15);
    saved.topMargin = ini.ReadInteger(kPrinterSection, "TopMargin", 5);
    saved.fontName = ini.ReadString(kPrinterSection, "FontName", "Arial");
    saved.fontSize = ini.ReadInteger(kPrinterSection, "FontSize", 10);
    saved.fontStyle = 0;
    if (ini.ReadBool(kPrinterSection, "FontStyle_Bold", false))
        saved.fontStyle |= fsBold;
    if (ini.ReadBool(kPrinterSection, "FontStyle_Italic", false))
        saved.fontStyle |= fsItalic;
    if (ini.ReadBool(kPrinterSection, "FontStyle_Underline", false))
        saved.fontStyle |= fsUnderline;
    if (ini.ReadBool(kPrinterSection, "FontStyle_StrikeOut", false))
        saved.fontStyle |= fsStrikeOut;
}

void TPrint::WriteSettings() const {
    TIniFile ini(settingsFile);
    ini.WriteInteger(kPrinterSection, "LeftMargin", saved.leftMargin);
    ini.WriteInteger(kPrinterSection, "TopMargin", saved.topMargin);
    ini.WriteString(kPrinterSection, "FontName", saved.fontName);
    ini.WriteInteger(kPrinterSection, "FontSize", saved.fontSize);
    ini.WriteBool(kPrinterSection, "FontStyle_Bold", (saved.fontStyle & fsBold) != 0);
    ini.WriteBool(kPrinterSection, "FontStyle_Italic", (saved.fontStyle & fsItalic) != 0);
    ini.WriteBool(kPrinterSection, "FontStyle_Underline", (saved.fontStyle & fsUnderline) != 0);
    ini.WriteBool(kPrinterSection, "FontStyle_StrikeOut", (saved.fontStyle & fsStrikeOut) != 0);
}

void TPrint::UseWorkingFont() {
    TFont* font = Printer()->Canvas()->Font();
    font->SetSize(working.fontSize);
    font->SetStyle(working.fontStyle);
}

bool TPrint::BreakPage(int h) {
    // Compares the bottom of row `line` with the page height; h 50 and topPx 118 on a page of 6600
    // keep row 128 (6568) and break at row 129 (6618).
    if (static_cast<long long>(line + 1) * h + topPx <= Printer()->PageHeight())
        return false;
    Printer()->NewPage();
    line = 0;
    return true;
}

bool TPrint::BeginPrint(const std::string& title, int orientation) {
    if (!printDialog->Execute())
        return false;
    TPrinter* printer = Printer();
    // Margins are converted after the dialog, with the resolution of the printer chosen there; a
    // cancel leaves every member unchanged.
    leftPx = MillimetresToPixels(printer->XDpi(), working.leftMargin);
    topPx = MillimetresToPixels(printer->YDpi(), working.topMargin);
    line = 0;
    TFont* font = printer->Canvas()->Font();
    // Only here is the font name set; UseWorkingFont later restores just size and style.
    font->SetName(working.fontName);
    font->SetSize(working.fontSize);
    font->SetStyle(working.fontStyle);
    printer->SetTitle(title);
    printer->SetOrientation(orientation == 1 ? poLandscape : poPortrait);
    if (!printer->BeginDoc())
        return false;
    lineHeight = std::abs(printer->Canvas()->Font()->Height());
    return true;
}

void TPrint::PrintText(const std::string& text, int size, FontStyle style, bool centred) {
    TCanvas* canvas = Printer()->Canvas();
    canvas->Font()->SetSize(size);
    canvas->Font()->SetStyle(style);
    // The page check uses the base line height, not that of the text's own font.
    BreakPage(lineHeight);
    // Centred across the width less both margins: page 4800, leftPx 354 and text 1000 give x 1546.
    const int x =
        centred ? (Printer()->PageWidth() - 2 * leftPx - canvas->TextWidth(text)) / 2 : leftPx;
    canvas->TextOut(x, line * lineHeight + topPx, text);
    UseWorkingFont();
}

void TPrint::AdvanceLines(int n) {
    line += n;
}

void TPrint::SetFontSize(int points) {
    // Keeps the current row's pixel offset and rounds it up in the new rows: row 10 at height 40
    // (400) becomes row 7 at height 60.
    const long long y = static_cast<long long>(line) * lineHeight;
    working.fontSize = Bounded(points, 1, kMaxFontSize, working.fontSize);
    UseWorkingFont();
    lineHeight = std::abs(Printer()->Canvas()->Font()->Height());
    line = lineHeight > 0 ? static_cast<int>((y + lineHeight - 1) / lineHeight) : line;
}

bool TPrint::PrintLineText(const std::string& text) {
    UseWorkingFont();
    Printer()->Canvas()->TextOut(leftPx, line * lineHeight + topPx, text);
    // The row does not advance here.
    return BreakPage(lineHeight);
}

void TPrint::SetColumnCount(int n) {
    columnCount = n;
    // A count below 1 gives no columns rather than a division by zero.
    columnWidth = n > 0 ? (Printer()->PageWidth() - leftPx) / n : 0;
}

bool TPrint::PrintColumnText(int column, const std::string& text, int mode) {
    TCanvas* canvas = Printer()->Canvas();
    // h comes from the canvas font before UseWorkingFont runs; it sets both the row position and
    // mode 3's check.
    const int h = std::abs(canvas->Font()->Height());
    UseWorkingFont();
    int x = columnWidth * column + leftPx;
    // Any mode other than 1, 2 and 3 draws at the column's left edge.
    if (mode == 1)
        x += (columnWidth - canvas->TextWidth(text)) / 2;
    if (mode == 2)
        x += columnWidth - canvas->TextWidth(text);
    if (mode == 3)
        return BreakPage(h);
    canvas->TextOut(x, line * h + topPx, text);
    return false;
}

int TPrint::ColumnSpan(const std::string& text) {
    if (columnWidth <= 0)
        return 1;
    UseWorkingFont();
    const int width = Printer()->Canvas()->TextWidth(text + " ");
    // Rounded up: width 2500 in columns of 1111 covers 3 columns.
    return std::max(1, (width + columnWidth - 1) / columnWidth);
}

void TPrint::DrawRule(int fromColumn, int toColumn) {
    TCanvas* canvas = Printer()->Canvas();
    const int h = std::abs(canvas->Font()->Height());
    // The rule lies halfway down the current row and runs from the left edge of fromColumn to the
    // right edge of toColumn.
    const int y = line * h + h / 2 + topPx;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(3);
    canvas->MoveTo(fromColumn * columnWidth + leftPx, y);
    canvas->LineTo((toColumn + 1) * columnWidth + leftPx, y);
    line += 1;
}

void TPrint::EndPrint() {
    Printer()->EndDoc();
}
