// Translation of windows, message boxes and the cell helpers.
#include "core/services/Language.h"
#include "core/services/ZTQMasterAWait.h"
#include "platform/Paths.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ListView.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// The form holds one control of each kind the translator handles, all captioned "design", so a
// test can see which ones changed. The name passed in selects the language section.
class TSample : public TForm {
public:
    explicit TSample(const std::string& name) : TForm(nullptr) {
        SetName(name);
        SetCaption("design");
        // The lambda names the control, parents it to the form, sets its caption and returns it
        // with its own type.
        auto make = [this](auto* c, const char* n) {
            c->SetName(n);
            c->SetParent(this);
            c->SetCaption("design");
            return c;
        };
        Label1 = make(new TLabel(this), "Label1");
        Label2 = make(new TLabel(this), "Label2");
        Panel1 = make(new TPanel(this), "Panel1");
        Panel2 = make(new TPanel(this), "Panel2");
        ComboBox1 = new TComboBox(this);
        ComboBox1->SetName("ComboBox1");
        ComboBox1->SetParent(this);
        ComboBox2 = new TComboBox(this);
        ComboBox2->SetName("ComboBox2");
        ComboBox2->SetParent(this);
        ListView1 = new TListView(this);
        ListView1->SetName("ListView1");
        ListView1->SetParent(this);
        // Five columns c0 to c4 and two items let a test see which list-view entries stay
        // untouched.
        for (int i = 0; i < 5; ++i)
            ListView1->Columns()->Add()->SetCaption("c" + std::to_string(i));
        for (int i = 0; i < 2; ++i)
            ListView1->Items()->Add()->SetCaption("i" + std::to_string(i));
        Grid = new TStringGrid(this);
        Grid->SetName("StringGrid1");
        Grid->SetParent(this);
        Grid->SetColCount(4);
        Grid->SetRowCount(3);
        RadioGroup1 = make(new TRadioGroup(this), "RadioGroup1");
        PageControl1 = new TPageControl(this);
        PageControl1->SetName("PageControl1");
        PageControl1->SetParent(this);
        // The three tab sheets are named p0 to p2 so a test can tell translated pages from
        // untouched ones.
        for (int i = 0; i < 3; ++i) {
            auto* sheet = new TTabSheet(this);
            sheet->SetPageControl(PageControl1);
            sheet->SetCaption("p" + std::to_string(i));
        }
        TabControl1 = new TTabControl(this);
        TabControl1->SetName("TabControl1");
        TabControl1->SetParent(this);
        TabControl1->Tabs()->Add("t0");
        TabControl1->Tabs()->Add("t1");
        // The radio group starts with the single item "old", so a test can check that a
        // translation replaces the list.
        RadioGroup1->Items()->Add("old");
        Loaded();
    }
    TLabel* Label1;
    TLabel* Label2;
    TPanel* Panel1;
    TPanel* Panel2;
    TComboBox* ComboBox1;
    TComboBox* ComboBox2;
    TListView* ListView1;
    TStringGrid* Grid;
    TRadioGroup* RadioGroup1;
    TPageControl* PageControl1;
    TTabControl* TabControl1;
};

// [Font] gives the file's default font. The [cnume] section holds an unknown key, a line without
// '=', and two Instruction entries. [Next] follows the empty [CEmpty], so its Caption must not
// leak into an empty section.
const char* const kLanguage = "[Font]\r\n"
                              "Name=Tahoma\r\n"
                              "Size=9\r\n"
                              "Charset=0\r\n"
                              "[cnume]\r\n"
                              "Caption=Numerical monitor\r\n"
                              "Label1=two words\r\n"
                              "ComboBox1=two words\r\n"
                              "ComboBox2=\"two words\"\r\n"
                              "ListView1=A,B,C\r\n"
                              "ListView1=CaptionString,1,Second\r\n"
                              "StringGrid1=H0,H1\r\n"
                              "StringGrid1=CellString,2,1,cell\r\n"
                              "RadioGroup1=Title,One,\"Two more\"\r\n"
                              "PageControl1=One,Two,Three,Four\r\n"
                              "TabControl1=First\r\n"
                              "Unknown1=nothing\r\n"
                              "no equals sign\r\n"
                              "ClassFont=TLabel,Courier,14,2\r\n"
                              "ControlFont=Label1,,11,\r\n"
                              "Instruction=Other\r\n"
                              "Panel1=Panel caption\r\n"
                              "Instruction=EndSection\r\n"
                              "Panel2=not applied\r\n"
                              "[CFonts]\r\n"
                              "DefaultFont=Verdana,8,1\r\n"
                              "ClassFontSize=TPanel,15\r\n"
                              "ClassFontSize=TSample,30\r\n"
                              "ControlFont=Panel1,Georgia,x,y\r\n"
                              "ClassFont=TLabel\r\n"
                              "[CEmpty]\r\n"
                              "[Next]\r\n"
                              "Caption=x\r\n";

// A header entry for the grid rewrites all of row 0: columns beyond the two values become empty,
// and other rows keep their cells.
TEST(Translate, AGridHeaderEntryReplacesTheWholeHeaderRow) {
    TempDir dir;
    TLanguage lang(dir.Write("Language.gls", "[CNume]\r\nStringGrid1=H0,H1\r\n"));
    TSample form("CNume");
    form.Grid->SetRowCommaText(0, "x0,x1,x2,x3");
    form.Grid->SetCells(2, 1, "kept");
    lang.TranslateForm(&form);
    EXPECT_EQ(form.Grid->RowItems(0), (std::vector<std::string>{"H0", "H1", "", ""}));
    EXPECT_EQ(form.Grid->Cells(2, 1), "kept");
}

TEST(Translate, SectionByNameUpToUnderscoreAndEntriesByClass) {
    TempDir dir;
    TLanguage lang(dir.Write("Language.gls", kLanguage));
    // The section is chosen by the part of the name before the underscore, "CNume", and it matches
    // the lower-case [cnume].
    TSample form("CNume_1");
    lang.TranslateForm(&form);

    EXPECT_EQ(form.Caption(), "Numerical monitor");
    EXPECT_EQ(form.Label1->Caption(), "two words"); // a plain value is not split
    ASSERT_EQ(form.ComboBox1->Items()->Count(), 2); // ... but a list value is
    EXPECT_EQ(form.ComboBox1->Items()->Strings(1), "words");
    ASSERT_EQ(form.ComboBox2->Items()->Count(), 1);
    EXPECT_EQ(form.ComboBox2->Items()->Strings(0), "two words");

    // Five columns, three items: columns 0 to 2 only.
    EXPECT_EQ(form.ListView1->Columns()->Items(0)->Caption(), "A");
    // "ListView1=A,B,C" renames columns 0 to 2; the CaptionString entry sets the caption of item
    // 1.
    EXPECT_EQ(form.ListView1->Columns()->Items(2)->Caption(), "C");
    EXPECT_EQ(form.ListView1->Columns()->Items(3)->Caption(), "c3");
    EXPECT_EQ(form.ListView1->Items()->Item(1)->Caption(), "Second");

    // The header H0,H1 fills cells (0,0) and (1,0) and empties (2,0); the CellString entry writes
    // column 2, row 1.
    EXPECT_EQ(form.Grid->Cells(0, 0), "H0");
    EXPECT_EQ(form.Grid->Cells(1, 0), "H1");
    EXPECT_EQ(form.Grid->Cells(2, 0), "");
    EXPECT_EQ(form.Grid->Cells(2, 1), "cell");

    // Three pages and four items: the three pages; one item for two tabs.
    ASSERT_EQ(form.PageControl1->PageCount(), 3);
    // Of the four names, the fourth has no page; the tab control's single name changes tab 0 only.
    EXPECT_EQ(form.PageControl1->Pages(2)->Caption(), "Three");
    EXPECT_EQ(form.TabControl1->Tabs()->Strings(0), "First");
    EXPECT_EQ(form.TabControl1->Tabs()->Strings(1), "t1");

    // The first value of the radio group's entry becomes its caption, and the rest replace its
    // items: "old" goes, and the quotes keep "Two more" as one item.
    EXPECT_EQ(form.RadioGroup1->Caption(), "Title");
    ASSERT_EQ(form.RadioGroup1->Items()->Count(), 2);
    EXPECT_EQ(form.RadioGroup1->Items()->Strings(1), "Two more");

    // "Instruction" with another value is ignored; "EndSection" stops.
    EXPECT_EQ(form.Panel1->Caption(), "Panel caption");
    EXPECT_EQ(form.Panel2->Caption(), "design");

    // Fonts: the default on every control, then the class, then the control.
    EXPECT_EQ(form.Panel2->Font()->Name(), "Tahoma");
    EXPECT_EQ(form.Panel2->Font()->Size(), 9);
    // Label2 takes the TLabel class font, Courier 14 with charset 2.
    EXPECT_EQ(form.Label2->Font()->Name(), "Courier");
    EXPECT_EQ(form.Label2->Font()->Size(), 14);
    EXPECT_EQ(form.Label2->Font()->Charset(), 2);
    // Label1's control entry has an empty name and charset, which take the file defaults Tahoma
    // and 0 rather than the class values; only its size, 11, comes from the entry.
    EXPECT_EQ(form.Label1->Font()->Name(), "Tahoma");
    EXPECT_EQ(form.Label1->Font()->Size(), 11);
    EXPECT_EQ(form.Label1->Font()->Charset(), 0);
}

TEST(Translate, FontEntriesInFileOrder) {
    TempDir dir;
    TLanguage lang(dir.Write("Language.gls", kLanguage));
    TSample form("CFonts");
    lang.TranslateForm(&form);
    // DefaultFont on every control, then the class size, then one control;
    // a field that is not a number takes the default size, charset 0.
    EXPECT_EQ(form.Panel2->Font()->Name(), "Verdana");
    // Panel2 combines DefaultFont's Verdana and charset 1 with the TPanel class size 15.
    EXPECT_EQ(form.Panel2->Font()->Size(), 15);
    EXPECT_EQ(form.Panel2->Font()->Charset(), 1);
    EXPECT_EQ(form.Panel1->Font()->Name(), "Georgia");
    // Panel1's entry has non-numeric size and charset fields, which become the [Font] size 9 and
    // charset 0, not DefaultFont's 8.
    EXPECT_EQ(form.Panel1->Font()->Size(), 9);
    EXPECT_EQ(form.Panel1->Font()->Charset(), 0);
    // Empty fields of ClassFont take the defaults of the file.
    EXPECT_EQ(form.Label1->Font()->Name(), "Tahoma");
    EXPECT_EQ(form.Label1->Font()->Size(), 9);
    EXPECT_EQ(form.ComboBox1->Font()->Size(), 8);
    // [CFonts] has no Caption entry, so the form keeps its design caption.
    EXPECT_EQ(form.Caption(), "design");
}

TEST(Translate, ShippedFileDressesTheWaitDialog) {
    TLanguage lang(ExeDir() + "Language.gls");
    // The global points at the file only while the dialog is built, so the dialog must translate
    // itself in its constructor.
    Language = &lang;
    auto* wait = new TAWait(nullptr, 0x0B);
    Language = nullptr;
    EXPECT_EQ(wait->Caption(), "During processing...");
    EXPECT_EQ(wait->BitBtn1->Caption(), "Cancel");
    EXPECT_EQ(wait->Msg1->Font()->Size(), 16);
    EXPECT_EQ(wait->Msg2->Font()->Size(), 16);
    EXPECT_EQ(wait->BitBtn1->Font()->Name(), lang.fontName);
    delete wait;
}

TEST(Translate, EmptyOrMissingSectionKeepsTheDesign) {
    TempDir dir;
    TLanguage lang(dir.Write("Language.gls", kLanguage));
    // An empty section and an absent one must both leave the caption and even the [Font] default
    // untouched.
    for (const char* name : {"CEmpty", "CMissing"}) {
        TSample form(name);
        const std::string fontName = form.Label1->Font()->Name();
        const int fontSize = form.Label1->Font()->Size();
        lang.TranslateForm(&form);
        EXPECT_EQ(form.Caption(), "design") << name;
        EXPECT_EQ(form.Label1->Font()->Name(), fontName) << name;
        EXPECT_EQ(form.Label1->Font()->Size(), fontSize) << name;
    }
}

TEST(Messages, BoxesByKindThroughTheSeam) {
    TempDir dir;
    TMsge m(dir.Write("Message.gls", "Zero,\"entry zero\"\r\n"
                                     "Info,\"done\"\r\n"
                                     "Warn,\"Spindle %d\\nfailed\"\r\n"
                                     "Ask,\"Send to %3.3d?\"\r\n"));
    GTestSeam seam;
    // The seam returns these seven replies in order, one per box, and logs each box.
    seam.Box(IDOK).Box(IDOK).Box(IDOK).Box(IDYES).Box(IDNO).Box(IDOK).Box(IDOK);
    EXPECT_EQ(m.ShowInfoMessage(1), IDOK);
    // The plain call shows "%d" as it stands, while the Fmt variant fills in 7; "\n" in the file
    // becomes a real line break.
    EXPECT_EQ(m.ShowWarningMessage(2), IDOK);
    m.ShowWarningMessageFmt(2, 7);
    EXPECT_EQ(m.AskMessage(3), IDYES);
    // "%3.3d" with 5 gives "005".
    EXPECT_EQ(m.AskMessageFmt(3, 5), IDNO);
    m.ShowInfoMessage(4);  // equal to the table size: entry 0
    m.ShowInfoMessage(-3); // negative: entry 0
    ASSERT_TRUE(seam.Done());
    ASSERT_EQ(seam.Log.size(), 7u);
    struct Expect {
        const char* caption;
        const char* text;
        unsigned flags;
    } expect[] = {
        {"Info", "done", 0x10040},
        {"Warn", "Spindle %d\nfailed", 0x10030},
        {"Warn", "Spindle 7\nfailed", 0x10030},
        {"Ask", "Send to %3.3d?", 0x10024},
        {"Ask", "Send to 005?", 0x10124}, // No is the default button
        {"Zero", "entry zero", 0x10040},
        {"Zero", "entry zero", 0x10040},
    };
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(seam.Log[i].caption, expect[i].caption) << i;
        EXPECT_EQ(seam.Log[i].text, expect[i].text) << i;
        EXPECT_EQ(seam.Log[i].flags, expect[i].flags) << i;
    }
}

TEST(Messages, EmptyTableShowsTheNumber) {
    TempDir dir;
    // A file that does not exist gives an empty table, so the box shows the number as "Message 6".
    TMsge m(dir / "missing.gls");
    GTestSeam seam;
    seam.Box(IDOK, "Message 6");
    m.ShowWarningMessage(6);
    EXPECT_TRUE(seam.Done());
}

TEST(CellHelpers, GetTextPositionFlags) {
    TUtils u;
    TCanvas canvas;
    const std::string text = "12.5";
    const int w = canvas.TextWidth(text);
    const int h = canvas.TextHeight(text);
    // The cell is 100 pixels wide and 40 high.
    const TRect cell(10, 20, 110, 60);
    struct Case {
        int flags;
        int x, y;
    } cases[] = {
        {0, 12, 22},
        {4 | 8, 10 + (100 - w) / 2, 20 + (40 - h) / 2},
        {32 | 128, 110 - w - 4, 60 - h - 1},
        {64, 12, 20},
        {4 | 32, 110 - w - 4, 22}, // the later flag wins
    };
    for (const Case& c : cases) {
        const TPoint p = u.GetTextPosition(&canvas, text, c.flags, cell);
        EXPECT_EQ(p.x, c.x) << c.flags;
        EXPECT_EQ(p.y, c.y) << c.flags;
    }
}

TEST(CellHelpers, BevelCell) {
    TUtils u;
    TBitmap bmp(24, 24);
    bmp.Canvas()->Brush()->SetColor(clBlue);
    bmp.Canvas()->FillRect(TRect(0, 0, 24, 24));
    // The fill is lime inside, white on the left and top edges, and black on the right and bottom
    // lines at x = 18 and y = 18. A gray line runs one pixel inside those, and pixels outside the
    // rectangle keep the blue.
    u.DrawBevelCell(bmp.Canvas(), clLime, TRect(2, 2, 18, 18));
    EXPECT_EQ(bmp.Pixel(10, 10), clLime);
    EXPECT_EQ(bmp.Pixel(2, 10), clWhite);
    EXPECT_EQ(bmp.Pixel(10, 2), clWhite);
    EXPECT_EQ(bmp.Pixel(18, 10), clBlack);
    EXPECT_EQ(bmp.Pixel(10, 18), clBlack);
    EXPECT_EQ(bmp.Pixel(10, 17), static_cast<TColor>(0x808080));
    EXPECT_EQ(bmp.Pixel(17, 10), static_cast<TColor>(0x808080));
    EXPECT_EQ(bmp.Pixel(20, 20), clBlue);
}

TEST(CellHelpers, BrowseForFolderEndsWithOneSeparator) {
    TUtils u;
    GTestSeam seam;
    // The first reply lacks a trailing separator, and the result gets exactly one; an empty reply
    // stays empty.
    seam.Folder("/data/run").Folder("");
    EXPECT_EQ(u.BrowseForFolder(nullptr, "Data folder", "/data/run/"), "/data/run/");
    EXPECT_EQ(u.BrowseForFolder(nullptr, "Data folder", "/data/run/"), "");
    EXPECT_TRUE(seam.Done());
}

} // namespace
