// The print-out service of every print command: lines of text, texts in
// equal columns and horizontal rules on the printer's canvas, with page
// breaks. Margins and the base font come from the section "Printer" of the
// main settings file.
#pragma once

#include <cstdint>
#include <string>

class TPrintDialog;
class TPrinter;

class TPrint {
public:
    using FontStyle = unsigned; // fsBold | fsItalic | fsUnderline | fsStrikeOut

    // Reads the section "Printer" of the main settings file.
    TPrint();
    // Reads the section "Printer" of the given settings file (tests).
    explicit TPrint(const std::string& settingsFile);
    // Writes the saved settings back (all eight keys).
    ~TPrint();
    TPrint(const TPrint&) = delete;
    TPrint& operator=(const TPrint&) = delete;

    // Runs the print dialog; false when it is cancelled or the document
    // cannot be started (nothing is printed). orientation 0 portrait, 1
    // landscape.
    bool BeginPrint(const std::string& title, int orientation);
    // One text on the current line in a font of its own; the line does not
    // advance.
    void PrintText(const std::string& text, int size, FontStyle style, bool centred);
    void AdvanceLines(int n);
    // From here on the base font has this size (the settings keep theirs);
    // the line height follows and the current line becomes the first one
    // at or below the position reached.
    void SetFontSize(int points);
    // One text at the left margin in the base font; true when a new page
    // was started.
    bool PrintLineText(const std::string& text);
    // Divides the printable width into n columns.
    void SetColumnCount(int n);
    // Mode 0 left, 1 centred, 2 right in the column; mode 3 prints nothing
    // and runs the end-of-row page check. True when a new page was started.
    bool PrintColumnText(int column, const std::string& text, int mode);
    // The columns that `text` covers in the base font with a blank after
    // it: at least 1 (1 too before SetColumnCount).
    int ColumnSpan(const std::string& text);
    // A rule across the columns, then the next line.
    void DrawRule(int fromColumn, int toColumn);
    int GetLine() const { return line; }
    void SetLine(int n) { line = n; }
    void EndPrint();

    int LeftPx() const { return leftPx; }
    int TopPx() const { return topPx; }
    int ColumnWidth() const { return columnWidth; }
    int LineHeight() const { return lineHeight; }

    struct Settings {
        std::int32_t leftMargin = 15; // mm
        std::int32_t topMargin = 5;   // mm
        std::string fontName = "Arial";
        std::int32_t fontSize = 10; // points
        FontStyle fontStyle = 0;
    };
    const Settings& Saved() const { return saved; }
    const Settings& Working() const { return working; }

private:
    void ReadSettings();
    void WriteSettings() const;
    void UseWorkingFont();
    // Starts a new page when line `line` of height h does not fit.
    bool BreakPage(int h);

    TPrintDialog* printDialog = nullptr;
    std::int32_t lineHeight = 0;
    std::int32_t line = 0;
    std::int32_t leftPx = 0;
    std::int32_t topPx = 0;
    std::int32_t columnCount = 0;
    std::int32_t columnWidth = 0;
    Settings saved;
    Settings working;
    std::string settingsFile;
};
