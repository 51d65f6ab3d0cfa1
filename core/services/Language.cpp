/*
 * Reads ".gls" text files and applies them. TLanguage loads a whole file into lines, takes the
 * font defaults from its "[Font]" section, and translates a form by reading the section named
 * after the form and handing each "name=value" line to the component of that name, according to
 * the component's class. TMsge turns each line of a message file into a numbered caption and text
 * and shows them in message boxes. TUtils holds small helpers for comma items, placing text in a
 * cell, copying into fixed-size fields, drawing bevelled cells and choosing a folder. A TLanguage
 * or TMsge must be loaded before it is asked for any text.
 */
#include "core/services/Language.h"

#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cstring>

// These start null and nothing in this file sets them.
TLanguage* Language = nullptr;
TMsge* Msge = nullptr;
TUtils* Utils = nullptr;

// ---------------------------------------------------------------------------
// Shared reading rules of ".gls" files

namespace gls {

// The lines are cleared first, so a file that fails to load leaves an empty list and every later
// lookup falls back on its default.
bool LoadLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    TStringList list;
    if (!list.LoadFromFile(path))
        return false;
    lines = list.Lines();
    return true;
}

// The header must equal the whole line, ignoring case, so "[Main] " with a trailing space is not
// found; the first matching header wins and -1 means there is none.
int FindSection(const std::vector<std::string>& lines, std::string_view section) {
    const std::string header = "[" + std::string(section) + "]";
    for (size_t i = 0; i < lines.size(); ++i)
        if (SameText(lines[i], header))
            return static_cast<int>(i);
    return -1;
}

} // namespace gls

namespace {

// An index past the end gives an empty string, which the callers treat as a missing item.
std::string Item(const std::vector<std::string>& items, size_t i) {
    return i < items.size() ? items[i] : std::string();
}

// Text that does not parse gives def, e.g. IntOr("abc", 12) gives 12.
int IntOr(const std::string& s, int def) {
    return TryStrToInt(s).value_or(def);
}

} // namespace

// ---------------------------------------------------------------------------
// TLanguage

TLanguage::TLanguage() {
    Load(ShippedFile("Language.gls"));
}

TLanguage::TLanguage(const std::string& fileName) {
    Load(fileName);
}

// With no file or no "[Font]" keys the defaults are Arial, 12 and charset 0; the charset is
// narrowed to 8 bits, so 300 becomes 44.
void TLanguage::Load(const std::string& fileName) {
    gls::LoadLines(fileName, lines);
    fontName = GetText("Font", "Name", "Arial");
    fontSize = IntOr(GetText("Font", "Size", "12"), 12);
    charset = static_cast<std::uint8_t>(IntOr(GetText("Font", "Charset", "0"), 0));
}

std::string TLanguage::GetText(std::string_view section, std::string_view key,
                               std::string_view defaultText) const {
    const int h = gls::FindSection(lines, section);
    if (h < 0)
        return std::string(defaultText);
    std::string value(defaultText);
    // The search stops at the next line starting with '[', so a key is never taken from the
    // following section.
    for (size_t i = static_cast<size_t>(h) + 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (!l.empty() && l[0] == '[')
            break;
        // Matching is a prefix test and the first hit wins, so key "Size" also takes a line
        // "SizeX=9" if that line comes first. For "Name=Tahoma" the value starts after the key and
        // one character, giving "Tahoma".
        if (l.compare(0, key.size(), key) == 0 && l.size() >= key.size()) {
            // The one character after the key (normally "=") is skipped unseen.
            value = l.size() > key.size() + 1 ? l.substr(key.size() + 1) : std::string();
            break;
        }
    }
    // An empty value gives the default, so "Name=" cannot set an empty name.
    return value.empty() ? std::string(defaultText) : value;
}

// The part before the first '_', e.g. "MainForm_2" gives "MainForm"; a name without '_' is used
// whole.
std::string TLanguage::SectionName(std::string_view name) {
    return std::string(name.substr(0, name.find('_')));
}

// Every line up to the next header is copied, empty lines included; 0 is returned both for a
// missing section and for an empty one.
int TLanguage::ReadSection(std::string_view section, TStringList* out) const {
    if (!out)
        return 0;
    out->Clear();
    const int h = gls::FindSection(lines, section);
    if (h < 0)
        return 0;
    for (size_t i = static_cast<size_t>(h) + 1; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] == '[')
            break;
        out->Add(lines[i]);
    }
    return out->Count();
}

// The split is at the first '=', so "A=b=c" gives name "A" and value "b=c"; neither side is
// trimmed.
bool TLanguage::SplitNameValue(const std::string& line, std::string& name, std::string& value) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = line.substr(0, eq);
    value = line.substr(eq + 1);
    return true;
}

// Charset -1, an empty name and size 0 each mean that part of the font is left unchanged; a
// component that is not a control is skipped.
void TLanguage::ApplyFont(TComponent* component, const std::string& name, int cs, int size) {
    TControl* control = component ? component->AsControl() : nullptr;
    if (!control)
        return;
    TFont* font = control->Font();
    if (cs != -1)
        font->SetCharset(static_cast<std::uint8_t>(cs));
    if (!name.empty())
        font->SetName(name);
    if (size != 0)
        font->SetSize(size);
}

namespace {

// Lays items on a row of existing elements: as many as both have.
template <class Set> void LayItems(const std::vector<std::string>& items, int count, Set set) {
    // Only as many as both sides have: extra items are dropped and extra elements keep their text.
    const int n = std::min(count, static_cast<int>(items.size()));
    for (int i = 0; i < n; ++i)
        set(i, items[static_cast<size_t>(i)]);
}

void FillItems(TStringItems* list, const std::vector<std::string>& items) {
    list->BeginUpdate();
    list->Clear();
    for (const auto& s : items)
        list->Add(s);
    list->EndUpdate();
}

} // namespace

// Dispatch is on the exact class name; the caption classes get the value whole, so commas stay in
// the caption.
void TLanguage::TranslateControl(TComponent* component, const std::string& value) {
    if (!component)
        return;
    const std::string cls = component->ClassName();
    static const char* const captionClasses[] = {"TPanel",    "TLabel",       "TButton",
                                                 "TBitBtn",   "TSpeedButton", "TGroupBox",
                                                 "TCheckBox", "TRadioButton"};
    for (const char* c : captionClasses) {
        if (cls == c) {
            if (TControl* control = component->AsControl())
                control->SetCaption(value);
            return;
        }
    }
    if (cls == "TMenuItem") {
        static_cast<TMenuItem*>(component)->SetCaption(value);
    } else if (cls == "TRadioGroup") {
        auto* g = static_cast<TRadioGroup*>(component);
        // The first item is the group's caption and the rest are its buttons, e.g.
        // "Mode,Auto,Manual" gives caption "Mode" and two items.
        const auto items = SplitCommaText(value);
        g->SetCaption(Item(items, 0));
        g->Items()->BeginUpdate();
        g->Items()->Clear();
        for (size_t i = 1; i < items.size(); ++i)
            g->Items()->Add(items[i]);
        g->Items()->EndUpdate();
    } else if (cls == "TComboBox") {
        FillItems(static_cast<TComboBox*>(component)->Items(), SplitCommaText(value));
    } else if (cls == "TMemo") {
        FillItems(static_cast<TMemo*>(component)->Lines(), SplitCommaText(value));
    } else if (cls == "TStatusBar") {
        auto* bar = static_cast<TStatusBar*>(component);
        const auto items = SplitCommaText(value);
        // The value is "index,text"; a missing index becomes -1 and the text is set only when
        // Panels returns a panel.
        if (TStatusPanel* panel = bar->Panels(IntOr(Item(items, 0), -1)))
            panel->SetText(Item(items, 1));
    } else if (cls == "TStringGrid") {
        auto* grid = static_cast<TStringGrid*>(component);
        if (value.compare(0, 10, "CellString") == 0) {
            // "CellString", column, row, text.
            const auto items = SplitCommaText(value);
            const int col = IntOr(Item(items, 1), 0);
            const int row = IntOr(Item(items, 2), 0);
            // Out-of-range cells are ignored; "CellString,2,0,Total" sets column 2 of row 0.
            if (col >= 0 && col < grid->ColCount() && row >= 0 && row < grid->RowCount())
                grid->SetCells(col, row, Item(items, 3));
        } else {
            // Any other value is the whole header row: columns past its
            // items are left empty.
            grid->SetRowItems(0, SplitCommaText(value));
        }
    } else if (cls == "TListView") {
        auto* view = static_cast<TListView*>(component);
        if (value.compare(0, 13, "CaptionString") == 0) {
            // "CaptionString", index, text.
            const auto items = SplitCommaText(value);
            const int index = IntOr(Item(items, 1), -1);
            // The value is "CaptionString,index,text"; an index outside the items is ignored.
            if (index >= 0 && index < view->Items()->Count())
                view->Items()->Item(index)->SetCaption(Item(items, 2));
        } else {
            LayItems(
                SplitCommaText(value), view->Columns()->Count(),
                [view](int i, const std::string& s) { view->Columns()->Items(i)->SetCaption(s); });
        }
    } else if (cls == "TPageControl") {
        auto* pages = static_cast<TPageControl*>(component);
        LayItems(SplitCommaText(value), pages->PageCount(),
                 [pages](int i, const std::string& s) { pages->Pages(i)->SetCaption(s); });
    } else if (cls == "TTabControl") {
        auto* tabs = static_cast<TTabControl*>(component);
        LayItems(SplitCommaText(value), tabs->Tabs()->Count(),
                 [tabs](int i, const std::string& s) { tabs->Tabs()->SetString(i, s); });
    }
}

// The value is "class,name,size,charset" and it reaches every component whose class name matches
// exactly.
void TLanguage::ApplyClassFont(TForm* form, const std::string& value) {
    const auto items = SplitCommaText(value);
    const std::string cls = Item(items, 0);
    const FontEntry font = ReadFontEntry(items, 1);
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        if (c->ClassName() == cls)
            ApplyFont(c, font.name, font.charset, font.size);
    }
}

// An empty name gives the file's font name and an unparsable size the file's size; an empty
// charset gives the file's charset, but a non-empty unparsable one gives 0. For example,
// "TLabel,,10" keeps the default name and charset with size 10.
TLanguage::FontEntry TLanguage::ReadFontEntry(const std::vector<std::string>& items,
                                              std::size_t first) const {
    FontEntry font;
    font.name = Item(items, first);
    if (font.name.empty())
        font.name = fontName;
    font.size = IntOr(Item(items, first + 1), fontSize);
    const std::string cs = Item(items, first + 2);
    font.charset = cs.empty() ? charset : static_cast<std::uint8_t>(IntOr(cs, 0));
    return font;
}

// Only the size changes: the name and charset are passed as "leave unchanged".
void TLanguage::ApplyClassFontSize(TForm* form, const std::string& value) {
    const auto items = SplitCommaText(value);
    const std::string cls = Item(items, 0);
    const int size = IntOr(Item(items, 1), fontSize);
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        if (c->ClassName() == cls)
            ApplyFont(c, std::string(), -1, size);
    }
}

// The first item names the component; a name the form does not have is ignored.
void TLanguage::ApplyControlFont(TForm* form, const std::string& value) {
    const auto items = SplitCommaText(value);
    const FontEntry font = ReadFontEntry(items, 1);
    if (TComponent* c = form->FindComponent(Item(items, 0)))
        ApplyFont(c, font.name, font.charset, font.size);
}

// Items start at 0 here ("name,size,charset") because no class or component comes first.
void TLanguage::ApplyDefaultFont(TForm* form, const std::string& value) {
    const FontEntry font = ReadFontEntry(SplitCommaText(value), 0);
    for (int i = 0; i < form->ComponentCount(); ++i)
        ApplyFont(form->Components(i), font.name, font.charset, font.size);
}

// A missing or empty section leaves the form untouched, fonts included.
void TLanguage::TranslateForm(TForm* form) {
    if (!form)
        return;
    TStringList section;
    if (ReadSection(SectionName(form->Name()), &section) == 0)
        return;
    // The file's default font goes on every component first, so the font lines that follow
    // override it in the order they appear.
    for (int i = 0; i < form->ComponentCount(); ++i)
        ApplyFont(form->Components(i), fontName, charset, fontSize);
    std::string name, value;
    for (const std::string& line : section) {
        // Lines without '=' are skipped.
        if (!SplitNameValue(line, name, value))
            continue;
        if (name == "Caption") {
            form->SetCaption(value);
        } else if (name == "Instruction") {
            // "Instruction=EndSection" stops the section early; lines after it are never applied.
            if (value == "EndSection")
                break;
        } else if (name == "ClassFont") {
            ApplyClassFont(form, value);
        } else if (name == "ClassFontSize") {
            ApplyClassFontSize(form, value);
        } else if (name == "DefaultFont") {
            ApplyDefaultFont(form, value);
        } else if (name == "ControlFont") {
            ApplyControlFont(form, value);
        } else {
            // Any other name is looked up as a component; TranslateControl ignores a null result.
            TranslateControl(form->FindComponent(name), value);
        }
    }
}

// ---------------------------------------------------------------------------
// TMsge

TMsge::TMsge() {
    Load(ShippedFile("Message.gls"));
}

TMsge::TMsge(const std::string& fileName) {
    Load(fileName);
}

void TMsge::Load(const std::string& fileName) {
    std::vector<std::string> lines;
    gls::LoadLines(fileName, lines);
    // Each line, the first one included, becomes entry n by its line index.
    if (lines.size() < 2)
        return; // a file of a single line leaves the table empty
    for (const std::string& line : lines) {
        const auto items = SplitCommaText(line);
        captions.push_back(Item(items, 0));
        std::string text = Item(items, 1);
        // Each two-character "\n" becomes a newline; ++p moves past the inserted character.
        for (size_t p = 0; (p = text.find("\\n", p)) != std::string::npos;)
            text.replace(p, 2, 1, '\n'), ++p;
        // Whether the text is an integer format is stored per entry, so FormattedText knows
        // whether to pass the value in.
        integerFormat.push_back(IsFormatOf(text, "d"));
        texts.push_back(std::move(text));
    }
}

// -1 means the table is empty; an out-of-range number falls back to entry 0, e.g. n = 9 with 5
// entries gives entry 0.
int TMsge::Entry(int n) const {
    if (texts.empty())
        return -1;
    return (n < 0 || n >= static_cast<int>(texts.size())) ? 0 : n;
}

std::string TMsge::Caption(int n) const {
    const int e = Entry(n);
    return e < 0 ? std::string("Message") : captions[static_cast<size_t>(e)];
}

std::string TMsge::Text(int n) const {
    const int e = Entry(n);
    // With an empty table the text is built from the number, e.g. "Message 9".
    return e < 0 ? fmt::format("Message {}", n) : texts[static_cast<size_t>(e)];
}

std::string TMsge::FormattedText(int n, int value) const {
    const int e = Entry(n);
    if (e < 0)
        return fmt::format("Message {} ({})", n, value);
    const std::string& t = texts[static_cast<size_t>(e)];
    // A text that is not such a format is shown plain.
    return integerFormat[static_cast<size_t>(e)] ? Format(t, value) : t;
}

std::string TMsge::FormattedText(int n, const std::string& first, const std::string& second) const {
    const std::string t = Text(n);
    // A text that is not a two-string format is followed by the two strings on lines of their own.
    return IsFormatOf(t, "ss") ? Format(t, first, second) : t + "\n" + first + "\n" + second;
}

int TMsge::Show(int n, const std::string& text, unsigned style) {
    // MB_SETFOREGROUND is always added to the caller's style; the box's result is returned.
    return Application->MessageBox(text, Caption(n), style | MB_SETFOREGROUND);
}

int TMsge::ShowMessageBox(int n, unsigned style) {
    return Show(n, Text(n), style);
}

int TMsge::ShowInfoMessage(int n) {
    return ShowMessageBox(n, MB_ICONINFORMATION);
}

int TMsge::ShowWarningMessage(int n) {
    return ShowMessageBox(n, MB_ICONWARNING);
}

void TMsge::ShowWarningNotice(int n) {
    Application->NoticeBox(Text(n), Caption(n), MB_ICONWARNING | MB_SETFOREGROUND);
}

std::string TMsge::FileText(int n, const std::string& file) const {
    return Text(n) + "\n" + file;
}

void TMsge::ShowFileWarning(int n, const std::string& file) {
    Show(n, FileText(n, file), MB_ICONWARNING);
}

void TMsge::ShowFileWarningNotice(int n, const std::string& file) {
    Application->NoticeBox(FileText(n, file), Caption(n), MB_ICONWARNING | MB_SETFOREGROUND);
}

void TMsge::ShowWarningMessageFmt(int n, int value) {
    Show(n, FormattedText(n, value), MB_ICONWARNING);
}

void TMsge::ShowWarningMessageFmt(int n, const std::string& first, const std::string& second) {
    Show(n, FormattedText(n, first, second), MB_ICONWARNING);
}

void TMsge::ShowWarningNoticeFmt(int n, int value) {
    Application->NoticeBox(FormattedText(n, value), Caption(n), MB_ICONWARNING | MB_SETFOREGROUND);
}

int TMsge::AskMessage(int n) {
    return ShowMessageBox(n, MB_YESNO | MB_ICONQUESTION);
}

int TMsge::AskMessageFmt(int n, int value) {
    // MB_DEFBUTTON2 makes the second button the default here, unlike AskMessage.
    return Show(n, FormattedText(n, value), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

// ---------------------------------------------------------------------------
// TUtils

std::string TUtils::Item(std::string_view commaText, int index) {
    // The split is kept in the member list, so each call replaces the previous one; an index out
    // of range gives an empty string.
    list = SplitCommaText(commaText);
    if (index < 0 || index >= static_cast<int>(list.size()))
        return std::string();
    return list[static_cast<size_t>(index)];
}

TPoint TUtils::GetTextPosition(TCanvas* canvas, const std::string& text, int flags,
                               const TRect& cell) {
    // By default the text sits 2 pixels in from the top-left corner. Flag bits 4 and 8 centre it
    // horizontally and vertically, 32 right-aligns it 4 pixels in, 64 puts it at the top and 128
    // at the bottom; later bits win, so 4|32 is right-aligned. Width 40 in a cell 0..100 with flag
    // 4 gives x = 30.
    TPoint p(cell.left + 2, cell.top + 2);
    const int w = canvas->TextWidth(text);
    const int h = canvas->TextHeight(text);
    if (flags & 4)
        p.x = cell.left + (cell.right - cell.left - w) / 2;
    if (flags & 8)
        p.y = cell.top + (cell.bottom - cell.top - h) / 2;
    if (flags & 32)
        p.x = cell.right - w - 4;
    if (flags & 64)
        p.y = cell.top;
    if (flags & 128)
        p.y = cell.bottom - h - 1;
    return p;
}

int TUtils::CopyFixedText(char* dst, const char* src, int n) {
    if (!dst || n < 0)
        return 0;
    // dst must hold n + 1 bytes: the whole buffer is zeroed, at most n characters are copied, and
    // the result is always terminated; n = 0 writes one zero byte.
    std::memset(dst, 0, static_cast<size_t>(n) + 1);
    if (!src)
        return 0;
    int len = 0;
    while (len < n && src[len] != '\0')
        ++len;
    std::memcpy(dst, src, static_cast<size_t>(len));
    return len;
}

void TUtils::CopyToField(void* dst, const void* src, int srcLength, int dstSize) {
    if (!dst || dstSize <= 0)
        return;
    // The whole field is zeroed before at most dstSize bytes are copied, so a source of 10 into a
    // field of 8 fills all 8 with no terminator.
    std::memset(dst, 0, static_cast<size_t>(dstSize));
    if (!src || srcLength <= 0)
        return;
    std::memcpy(dst, src, static_cast<size_t>(std::min(srcLength, dstSize)));
}

void TUtils::DrawBevelCell(TCanvas* canvas, TColor fill, const TRect& cell) {
    const int l = cell.left, t = cell.top, r = cell.right, b = cell.bottom;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(clWhite);
    // White is drawn on the left and top, black on the right and bottom, then a grey line inside
    // the bottom and right; the fill leaves a one-pixel border.
    canvas->MoveTo(l, b);
    canvas->LineTo(l, t);
    canvas->LineTo(r, t);
    canvas->Pen()->SetColor(clBlack);
    canvas->LineTo(r, b);
    canvas->LineTo(l, b);
    canvas->Pen()->SetColor(static_cast<TColor>(0x808080));
    canvas->LineTo(l + 1, b - 1);
    canvas->LineTo(r - 1, b - 1);
    canvas->LineTo(r - 1, t - 1);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fill);
    canvas->FillRect(TRect(l + 1, t + 1, r - 1, b - 1));
}

std::string TUtils::BrowseForFolder(TComponent*, const std::string& title,
                                    const std::string& startFolder) {
    std::string start = startFolder;
    // A trailing separator is dropped from the start folder before browsing.
    if (!start.empty() && (start.back() == '\\' || start.back() == '/'))
        start.pop_back();
    std::string chosen = ::BrowseForFolder(title, start);
    // An empty choice is returned as is; otherwise the result always ends in a separator.
    if (chosen.empty())
        return chosen;
    if (chosen.back() != '/' && chosen.back() != '\\')
        chosen += '/';
    return chosen;
}
