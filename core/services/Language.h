// Language and message files (".gls" beside the executable): the
// translator of windows, the numbered message table with its message boxes
// and the small shared helpers every window uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TComponent;
class TForm;
class TCanvas;
class TStringList;
struct TPoint;
struct TRect;
using TColor = std::int32_t;

// Reading rules shared by every ".gls" file.
namespace gls {

// The lines of a text file (UTF-8, or Windows-1252 for old files); line
// ends are CR LF or LF. Lines are not trimmed. False when the file cannot be
// read (the list is then empty).
bool LoadLines(const std::string& path, std::vector<std::string>& lines);
// Index of the line that is exactly "[" + section + "]" (letter case
// ignored), the first one when the name occurs twice; -1 when none.
int FindSection(const std::vector<std::string>& lines, std::string_view section);

} // namespace gls

// The translator: captions, fonts and texts of every window, and single
// texts by key, from "Language.gls".
class TLanguage {
public:
    // Loads "Language.gls" from the executable's folder.
    TLanguage();
    // Loads the given file (a missing file gives an empty table).
    explicit TLanguage(const std::string& fileName);

    // Applies the window's section (named after the window up to its first
    // "_") to the window.
    void TranslateForm(TForm* form);
    // One value of any section; defaultText when the section, the key or
    // the value is missing or the value is empty.
    std::string GetText(std::string_view section, std::string_view key,
                        std::string_view defaultText) const;

    // The steps of the translation, each usable alone.
    static std::string SectionName(std::string_view name);
    // Replaces `out` with the lines of the section; answers their number (0
    // when the section is missing).
    int ReadSection(std::string_view section, TStringList* out) const;
    // Splits at the first "="; false for a line without one.
    static bool SplitNameValue(const std::string& line, std::string& name, std::string& value);
    // charset -1 keeps the character set, an empty name the font name and
    // size 0 the size. Nothing happens to a component that is not a visual
    // control.
    static void ApplyFont(TComponent* control, const std::string& fontName, int charset, int size);
    // Sets the texts of one component from an entry's value by its exact
    // class.
    static void TranslateControl(TComponent* component, const std::string& value);
    void ApplyClassFont(TForm* form, const std::string& value);
    void ApplyClassFontSize(TForm* form, const std::string& value);
    void ApplyControlFont(TForm* form, const std::string& value);
    void ApplyDefaultFont(TForm* form, const std::string& value);
    // "name,size,charset" from item `first` on; an empty item takes the
    // default of the section "Font".
    struct FontEntry {
        std::string name;
        int charset = -1;
        int size = 0;
    };
    FontEntry ReadFontEntry(const std::vector<std::string>& items, std::size_t first) const;

    const std::vector<std::string>& Lines() const { return lines; }

    std::string fontName;
    std::int32_t fontSize = 12;
    std::uint8_t charset = 0;

private:
    void Load(const std::string& fileName);
    std::vector<std::string> lines;
};

// The numbered message table from "Message.gls" and its message boxes.
class TMsge {
public:
    // Loads "Message.gls" from the executable's folder.
    TMsge();
    explicit TMsge(const std::string& fileName);

    int ShowInfoMessage(int n);
    int ShowWarningMessage(int n);
    // The warning box without waiting for OK: the program goes on while it
    // is up (for warnings raised inside a timer's work).
    void ShowWarningNotice(int n);
    // A warning about a file (9: the file could not be read or written): the
    // text of n with the file's path on a line of its own; as a box that
    // waits for OK, or as a notice that does not.
    void ShowFileWarning(int n, const std::string& file);
    void ShowFileWarningNotice(int n, const std::string& file);
    void ShowWarningMessageFmt(int n, int value);
    // A warning whose text takes two texts (%s, such as a path and the
    // system's reason): they are filled in, in order; a text that does not
    // take them has them on lines of their own after it.
    void ShowWarningMessageFmt(int n, const std::string& first, const std::string& second);
    // The same as a notice that does not hold the program up.
    void ShowWarningNoticeFmt(int n, int value);
    // 6 for Yes, 7 for No.
    int AskMessage(int n);
    int AskMessageFmt(int n, int value);
    // Shows entry n (entry 0 for a number outside the table) with the
    // given MB_* style; answers the pressed button's code.
    int ShowMessageBox(int n, unsigned style);

    // The caption and text a box of number n shows; with `value` the text's
    // integer conversion is filled in when the text is such a format.
    std::string Caption(int n) const;
    std::string Text(int n) const;
    std::string FormattedText(int n, int value) const;
    std::string FormattedText(int n, const std::string& first, const std::string& second) const;
    std::string FileText(int n, const std::string& file) const;
    int Count() const { return static_cast<int>(texts.size()); }

    std::vector<std::string> texts;
    std::vector<std::string> captions;

private:
    void Load(const std::string& fileName);
    int Entry(int n) const;
    int Show(int n, const std::string& text, unsigned style);
    // Per entry: the text holds exactly one integer conversion.
    std::vector<bool> integerFormat;
};

// A shared comma-text splitter plus drawing, copying and folder-picking
// helpers.
class TUtils {
public:
    // Item `index` (0-based) of a comma-text list; empty beyond the last item
    // or for a negative index.
    std::string Item(std::string_view commaText, int index);
    // Where to draw `text` in a grid cell; flags 4 centre horizontally,
    // 8 centre vertically, 32 right, 64 top, 128 bottom.
    TPoint GetTextPosition(TCanvas* canvas, const std::string& text, int flags, const TRect& cell);
    // Sets n + 1 bytes of dst to 0 and copies at most n characters of src;
    // answers the length copied.
    int CopyFixedText(char* dst, const char* src, int n);
    // Sets dstSize bytes of dst to 0, then copies the smaller of srcLength
    // and dstSize bytes.
    void CopyToField(void* dst, const void* src, int srcLength, int dstSize);
    // A raised cell filled with `fill`.
    void DrawBevelCell(TCanvas* canvas, TColor fill, const TRect& cell);
    // The folder picker: the chosen folder with one trailing separator, or
    // an empty text when cancelled.
    std::string BrowseForFolder(TComponent* owner, const std::string& title,
                                const std::string& startFolder);

private:
    std::vector<std::string> list;
};

extern TLanguage* Language;
extern TMsge* Msge;
extern TUtils* Utils;
