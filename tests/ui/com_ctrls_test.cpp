// Page and tab controls, track bar, up-down, spin field, date picker and
// rich edit: the firing rules and states the windows rely on.
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Spin.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The page control is owned here, while the sheets are created with the control as their owner and
// only borrowed through raw pointers. A test that deletes a sheet itself must not use that pointer
// afterwards.
struct Pages {
    std::unique_ptr<TPageControl> pc;
    std::vector<TTabSheet*> sheets;
};

// Builds n sheets captioned Page0 to Page(n-1), each attached with SetPageControl. The 300x200
// bounds are what the later geometry and width checks compare against.
Pages MakePages(int n) {
    Pages p;
    p.pc = std::make_unique<TPageControl>(nullptr);
    p.pc->SetBounds(0, 0, 300, 200);
    for (int i = 0; i < n; ++i) {
        auto* s = new TTabSheet(p.pc.get());
        s->SetCaption("Page" + std::to_string(i));
        s->SetPageControl(p.pc.get());
        p.sheets.push_back(s);
    }
    return p;
}

// Looks for the Qt tab bar inside the control's widget and returns null when there is none, so
// callers check the result before using it.
QTabBar* BarOf(TWinControl& c) {
    return c.Widget()->findChild<QTabBar*>();
}

// Sends a left press and release at the centre of the tab's rectangle straight to the bar. This
// acts as a user click without running an event loop, and the index must name a tab that exists.
void PressTab(QTabBar* bar, int index) {
    const QPointF at = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
}

} // namespace

// Setting the page from code fires neither OnChanging nor OnChange. A press on a tab first asks
// OnChanging, and a veto through a=false leaves page 2 active. The allowed press that follows adds
// one more changing and then change, which gives the three events expected below.
TEST(PageControl, CodeChangesAreQuietUserChangesAskFirst) {
    Pages p = MakePages(3);
    EXPECT_EQ(p.pc->PageCount(), 3);
    EXPECT_EQ(p.pc->ActivePageIndex(), 0);
    std::vector<std::string> events;
    bool allow = true;
    p.pc->OnChanging = [&](TObject*, bool& a) {
        events.push_back("changing");
        a = allow;
    };
    p.pc->OnChange = [&](TObject*) { events.push_back("change"); };
    p.pc->SetActivePageIndex(2);
    EXPECT_EQ(p.pc->ActivePage(), p.sheets[2]);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(p.sheets[2]->Widget()->isVisibleTo(p.pc->Widget()));
    EXPECT_FALSE(p.sheets[0]->Widget()->isVisibleTo(p.pc->Widget()));

    QTabBar* bar = BarOf(*p.pc);
    ASSERT_NE(bar, nullptr);
    allow = false;
    PressTab(bar, 1);
    EXPECT_EQ(p.pc->ActivePageIndex(), 2);
    allow = true;
    PressTab(bar, 1);
    EXPECT_EQ(p.pc->ActivePageIndex(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "changing", "change"}));
    EXPECT_EQ(bar->currentIndex(), 1);

    // SetPageCaptions relabels the tabs in order and changes only the tab text: the third sheet
    // keeps its own Caption, "Page2".
    p.pc->SetPageCaptions({"In", "Out"});
    EXPECT_EQ(bar->tabText(1).toStdString(), "Out");
    EXPECT_EQ(p.sheets[2]->Caption(), "Page2");
}

// The wizard hides every tab and steps through the pages from code.
TEST(PageControl, HiddenTabsStillShowTheActivePage) {
    Pages p = MakePages(4);
    for (TTabSheet* s : p.sheets)
        s->SetTabVisible(false);
    QTabBar* bar = BarOf(*p.pc);
    // With every tab hidden, TabCount is 0, the bar is hidden and TabAreaSize is 0. The active
    // sheet therefore fills the whole 300x200 of the control.
    EXPECT_EQ(p.pc->TabCount(), 0);
    EXPECT_FALSE(bar->isVisibleTo(p.pc->Widget()));
    EXPECT_EQ(p.pc->TabAreaSize(), 0);
    p.pc->SetActivePageIndex(3);
    EXPECT_TRUE(p.sheets[3]->Widget()->isVisibleTo(p.pc->Widget()));
    EXPECT_EQ(p.sheets[3]->Widget()->geometry(), QRect(0, 0, 300, 200));
    // One tab shown again: the bar counts only visible tabs.
    p.sheets[1]->SetTabVisible(true);
    EXPECT_EQ(bar->count(), 1);
    // TabIndex is a position among the visible tabs only: sheet 1 is the one visible tab, so it is
    // 0, and a sheet whose tab is hidden reports -1.
    EXPECT_EQ(p.sheets[1]->TabIndex(), 0);
    EXPECT_EQ(p.sheets[2]->TabIndex(), -1);
    // Deleting the active page activates its neighbour.
    delete p.sheets[3];
    EXPECT_EQ(p.pc->PageCount(), 3);
    // Sheet 3 was the last page, so the neighbour that becomes active is the one before it, sheet
    // 2.
    EXPECT_EQ(p.pc->ActivePage(), p.sheets[2]);
}

// With tabs on the left the bar runs vertically, so the fixed TabWidth 120 and TabHeight 20 show
// up swapped as a 20x120 tab rectangle. The tab area is the bar's preferred width, and the sheet
// gets what is left of the 300 pixels.
TEST(PageControl, TabsOnTheLeftWithFixedSize) {
    Pages p = MakePages(3);
    p.pc->SetTabPosition(tpLeft);
    p.pc->SetTabWidth(120);
    p.pc->SetTabHeight(20);
    QTabBar* bar = BarOf(*p.pc);
    EXPECT_EQ(bar->tabRect(0).size(), QSize(20, 120));
    EXPECT_EQ(p.pc->TabAreaSize(), bar->sizeHint().width());
    EXPECT_EQ(p.sheets[0]->Widget()->width(), 300 - p.pc->TabAreaSize());
}

// TabIndex is -1 while there are no tabs and becomes 0 when the first one is added. SetTabIndex
// from code is quiet, while a user press fires OnChange once. SetTabTexts with a single text
// renames only tab 0 and leaves "B" as it was.
TEST(TabControl, FirstTabSelectedAndUserChangeFires) {
    TTabControl tc(nullptr);
    tc.SetBounds(0, 0, 300, 100);
    int changes = 0;
    tc.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(tc.TabIndex(), -1);
    tc.Tabs()->Add("A");
    tc.Tabs()->Add("B");
    EXPECT_EQ(tc.TabIndex(), 0);
    tc.SetTabIndex(1);
    EXPECT_EQ(changes, 0);
    PressTab(BarOf(tc), 0);
    EXPECT_EQ(tc.TabIndex(), 0);
    EXPECT_EQ(changes, 1);
    tc.SetTabTexts({"X"});
    EXPECT_EQ(BarOf(tc)->tabText(0).toStdString(), "X");
    EXPECT_EQ(BarOf(tc)->tabText(1).toStdString(), "B");
}

TEST(TrackBar, VerticalBarHasMinAtTopAndEveryChangeFires) {
    TTrackBar tb(nullptr);
    tb.SetOrientation(trVertical);
    tb.SetBounds(0, 0, 30, 200);
    tb.SetMin(0);
    tb.SetMax(100);
    std::vector<int> seen;
    tb.OnChange = [&](TObject*) { seen.push_back(tb.Position()); };
    // Setting the same position twice fires only once: OnChange comes only on a real change.
    tb.SetPosition(40);
    tb.SetPosition(40);
    EXPECT_EQ(seen, (std::vector<int>{40}));
    // A new range that leaves the position outside moves it and tells.
    tb.SetMax(30);
    EXPECT_EQ(tb.Position(), 30);
    EXPECT_EQ(seen.back(), 30);
    // Down grows the position, as the handle moves down.
    auto* slider = static_cast<QSlider*>(tb.Widget());
    // Inverted appearance puts Min at the top of the vertical slider, so Key_Down moves the
    // position from 10 to 11 and fires OnChange.
    EXPECT_TRUE(slider->invertedAppearance());
    tb.SetPosition(10);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(slider, &down);
    EXPECT_EQ(tb.Position(), 11);
    EXPECT_EQ(seen.back(), 11);
    // The page size goes to the slider's page step. The selection from 3 to 20 is drawn, and grab
    // must still give a non-null pixmap.
    tb.SetPageSize(5);
    tb.SetSelStart(3);
    tb.SetSelEnd(20);
    EXPECT_EQ(slider->pageStep(), 5);
    EXPECT_FALSE(slider->grab().isNull());
}

// From code, OnChangingEx receives the proposed value with updNone, and the plain OnChanging fires
// as well. An equal value asks nothing, a value past Max is clamped to 20000, and a veto keeps the
// old position.
TEST(UpDown, PositionFromCodeAsksChangingFirst) {
    TUpDown ud(nullptr);
    ud.SetMin(-30000);
    ud.SetMax(20000);
    ud.SetBounds(0, 0, 16, 24);
    std::vector<std::pair<int, int>> asked; // new value, direction
    bool allow = true;
    int changing = 0;
    ud.OnChangingEx = [&](TObject*, bool& a, short v, TUpDownDirection d) {
        asked.emplace_back(v, int(d));
        a = allow;
    };
    ud.OnChanging = [&](TObject*, bool&) { ++changing; };
    ud.SetPosition(1234);
    EXPECT_EQ(ud.Position(), 1234);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(1234, int(updNone)));
    EXPECT_EQ(changing, 1);
    ud.SetPosition(1234); // no change, nothing asked
    EXPECT_EQ(asked.size(), 1u);
    ud.SetPosition(99999); // kept within Max
    EXPECT_EQ(ud.Position(), 20000);
    allow = false;
    ud.SetPosition(0);
    EXPECT_EQ(ud.Position(), 20000);
}

// Pressing the up arrow moves 0 to 1. At Max, ClickButton(btNext) changes nothing, so only OnClick
// fires. From 3, btPrev first reports "changing 2 down" and then "prev", which makes events next,
// changing 2 down, prev.
TEST(UpDown, ButtonClickStepsThenClicks) {
    TUpDown ud(nullptr);
    ud.SetMax(3);
    ud.SetBounds(0, 0, 16, 24);
    std::vector<std::string> events;
    ud.OnChangingEx = [&](TObject*, bool&, short v, TUpDownDirection d) {
        events.push_back("changing " + std::to_string(v) + (d == updUp ? " up" : " down"));
    };
    ud.OnClick = [&](TObject*, TUDBtnType b) { events.push_back(b == btNext ? "next" : "prev"); };
    auto buttons = ud.Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // findChildren gives no fixed order for the two buttons, so the up button is picked by its
    // arrow type.
    QToolButton* up = buttons[0]->arrowType() == Qt::UpArrow ? buttons[0] : buttons[1];
    up->click();
    EXPECT_EQ(ud.Position(), 1);
    ud.SetPosition(3);
    events.clear();
    ud.ClickButton(btNext); // at Max: no change, still a click
    EXPECT_EQ(events, (std::vector<std::string>{"next"}));
    ud.ClickButton(btPrev);
    EXPECT_EQ(events.back(), "prev");
    EXPECT_EQ(events[1], "changing 2 down");
}

// Unlike the up-down, TSpinEdit fires OnChange for values set from code. An unchanged 500 does not
// fire again, 5000 is clamped to 1024 and counts as a change, and stepping the Qt box down to 1023
// is the third change.
TEST(SpinEdit, ValueClampedAndChangeFiredFromCode) {
    TSpinEdit se(nullptr);
    se.SetMinValue(-1024);
    se.SetMaxValue(1024);
    int changes = 0;
    se.OnChange = [&](TObject*) { ++changes; };
    se.SetValue(500);
    EXPECT_EQ(changes, 1);
    se.SetValue(500);
    EXPECT_EQ(changes, 1);
    se.SetValue(5000);
    EXPECT_EQ(se.Value(), 1024);
    EXPECT_EQ(changes, 2);
    // The user steps the field.
    auto* box = static_cast<QSpinBox*>(se.Widget());
    box->stepDown();
    EXPECT_EQ(se.Value(), 1023);
    EXPECT_EQ(changes, 3);
    // Equal limits: no clamping.
    TSpinEdit free(nullptr);
    // A fresh edit keeps its default limits, and the value outside any range used above is stored
    // as given.
    free.SetValue(-70000);
    EXPECT_EQ(free.Value(), -70000);
}

TEST(DateTimePicker, DateKeepsTimeAndShowsShortFormat) {
    // The format override with '/' as separator makes Text read 2026/03/04. The override is set
    // back to empty at the end so later tests see the default format.
    SetShortDateFormatOverride("yyyy/mm/dd");
    SetDateSeparator('/');
    TDateTimePicker dp(nullptr);
    dp.SetDateTime(EncodeDate(2026, 3, 4) + EncodeTime(10, 30, 0, 0));
    int changes = 0;
    dp.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(dp.Text(), "2026/03/04");
    // SetDate replaces only the date part and keeps 10:30, and a date set from code does not fire
    // OnChange.
    dp.SetDate(EncodeDate(2000, 1, 1));
    EXPECT_EQ(changes, 0);
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, ms = 0;
    DecodeDate(dp.DateTime(), y, m, d);
    DecodeTime(dp.DateTime(), hh, mm, ss, ms);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(hh, 10);
    EXPECT_EQ(mm, 30);
    // The user picks another day.
    static_cast<QDateTimeEdit*>(dp.Widget())->setDate(QDate(2001, 2, 3));
    EXPECT_EQ(changes, 1);
    DecodeDate(dp.Date(), y, m, d);
    EXPECT_EQ(d, 3);
    DecodeTime(dp.DateTime(), hh, mm, ss, ms);
    EXPECT_EQ(hh, 10);
    SetShortDateFormatOverride("");
}

// The serial monitor keeps at most a number of lines: it appends one,
// selects it, colours it, and deletes the first.
TEST(RichEdit, AppendColourAndDropFirstLine) {
    // LineStart gives the character offset of a line, so selecting from it for l.size() characters
    // selects exactly the line just added, and SelAttributes colours that selection. rfind with
    // position 0 is a prefix test, which makes IN lines blue and the rest green.
    TRichEdit re(nullptr);
    re.SetReadOnly(true);
    EXPECT_EQ(re.Lines()->Count(), 0);
    const std::vector<std::string> lines = {"IN:abc", "OUT:de", "IN:f"};
    for (const std::string& l : lines) {
        re.Lines()->Add(l);
        const int start = re.LineStart(re.Lines()->Count() - 1);
        re.SetSelStart(start);
        re.SetSelLength(int(l.size()));
        EXPECT_EQ(re.SelText(), l);
        re.SelAttributes()->SetColor(l.rfind("IN", 0) == 0 ? clBlue : clGreen);
    }
    EXPECT_EQ(re.Lines()->Count(), 3);
    re.Lines()->Delete(0);
    EXPECT_EQ(re.Lines()->Count(), 2);
    EXPECT_EQ(re.Lines()->Strings(0), "OUT:de");
    EXPECT_EQ(re.Lines()->Text(), "OUT:de\r\nIN:f\r\n");
    auto* edit = static_cast<QTextEdit*>(re.Widget());
    QTextCursor c(edit->document());
    // The colour is read one character into each line, inside its coloured text, so OUT:de is
    // green and IN:f is blue.
    c.setPosition(re.LineStart(0) + 1);
    EXPECT_EQ(FromQColor(c.charFormat().foreground().color()), clGreen);
    c.setPosition(re.LineStart(1) + 1);
    EXPECT_EQ(FromQColor(c.charFormat().foreground().color()), clBlue);
    // Clear empties both the line list and the text, so the length is 0.
    re.Lines()->Clear();
    EXPECT_EQ(re.Lines()->Count(), 0);
    EXPECT_EQ(re.GetTextLen(), 0);
}
