// Controls: the firing rules the windows rely on.
#include "tests/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh form. Make gives a control the form as both owner and parent. Tests that
// need another parent create the control with new and call SetParent themselves, as the group box
// tests do.
class ControlsTest : public ::testing::Test {
protected:
    TForm form{nullptr};
    template <class T> T* Make() {
        auto* c = new T(&form);
        c->SetParent(&form);
        return c;
    }
};

// Three buttons sharing group index 1 act as one set. Setting Down from code is silent. A user
// click moves the down state to the clicked button and fires OnClick. The Qt checked states follow
// Down.
TEST_F(ControlsTest, SpeedButtonGroupWithoutAllUp) {
    std::vector<TSpeedButton*> b;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        b.push_back(Make<TSpeedButton>());
        b[i]->SetGroupIndex(1);
        b[i]->OnClick = [&](TObject*) { ++clicks; };
    }
    b[0]->SetDown(true); // from the program: no click
    EXPECT_EQ(clicks, 0);
    ClickAsUser(b[1]);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[1]->Down());
    EXPECT_EQ(clicks, 1);
    // Re-clicking the down button keeps it down and fires again.
    ClickAsUser(b[1]);
    EXPECT_TRUE(b[1]->Down());
    EXPECT_EQ(clicks, 2);
    // Releasing the last down button from the program is refused.
    b[1]->SetDown(false);
    EXPECT_TRUE(b[1]->Down());
    EXPECT_TRUE(static_cast<QAbstractButton*>(b[1]->Widget())->isChecked());
    EXPECT_FALSE(static_cast<QAbstractButton*>(b[0]->Widget())->isChecked());
}

TEST_F(ControlsTest, SpeedButtonAllUpAndOwnGroups) {
    // Separate groups with all-up: every button toggles by itself.
    auto* a = Make<TSpeedButton>();
    auto* c = Make<TSpeedButton>();
    a->SetGroupIndex(1);
    c->SetGroupIndex(2);
    a->SetAllowAllUp(true);
    c->SetAllowAllUp(true);
    // Each button sits in a group of its own, so clicking one never releases the other.
    ClickAsUser(a);
    ClickAsUser(c);
    EXPECT_TRUE(a->Down());
    EXPECT_TRUE(c->Down());
    // Clicking a again releases it, which all-up allows, while c in group 2 stays down.
    ClickAsUser(a);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(c->Down());
    // Group 0 is a plain button: never down.
    auto* plain = Make<TSpeedButton>();
    plain->SetDown(true);
    ClickAsUser(plain);
    EXPECT_FALSE(plain->Down());
    // Font by state.
    TFont bold;
    bold.SetStyle(fsBold);
    // The down font applies while the button is down. c is down, so its widget is bold, and
    // releasing it brings back the normal font.
    c->SetDownFont(bold);
    EXPECT_TRUE(c->Widget()->font().bold());
    ClickAsUser(c);
    EXPECT_FALSE(c->Widget()->font().bold());
}

// In the drop-down list style, adding items leaves nothing chosen, and SetItemIndex from the
// program does not fire OnChange. Each item carries an object value, i*10. SetItemIndex(-1) clears
// the text, an index out of range chooses nothing, and clearing the items resets the index to -1.
TEST_F(ControlsTest, ComboBoxChangeRules) {
    auto* combo = Make<TComboBox>();
    combo->SetStyle(csDropDownList);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(combo->ItemIndex(), -1);
    for (int i = 1; i <= 32; ++i)
        combo->Items()->AddObject(i < 10 ? "0" + std::to_string(i) : std::to_string(i), i * 10);
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetItemIndex(4); // from the program: no OnChange
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo->Text(), "05");
    EXPECT_EQ(combo->Items()->Objects(4), 50);
    // A choice of the user fires it.
    auto* q = static_cast<QComboBox*>(combo->Widget());
    q->setCurrentIndex(6);
    // setCurrentIndex alone acts like a change from code. Emitting activated is what stands for
    // the user's choice and fires OnChange.
    emit q->activated(6);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->ItemIndex(), 6);
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->Text(), "");
    combo->SetItemIndex(99); // out of range: nothing chosen
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetDropDownCount(12);
    EXPECT_EQ(q->maxVisibleItems(), 12);
    combo->Items()->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
}

// In the default editable style, SetText selects the item whose text matches: "01" gives index 1.
// Text that matches no item is kept, with index -1.
TEST_F(ControlsTest, EditableComboKeepsTypedText) {
    auto* combo = Make<TComboBox>();
    combo->Items()->Add("Select");
    combo->Items()->Add("01");
    combo->SetText("01");
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SetText("abc");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "abc");
}

// Unlike the combo box, SetItemIndex on a radio group fires OnClick whenever the index changes,
// apart from clearing it to -1. A user click on an unchecked button fires once, and clicking the
// checked one does not fire.
TEST_F(ControlsTest, RadioGroupItemIndexFiresClick) {
    auto* group = Make<TRadioGroup>();
    group->SetCaption("I/O operation");
    group->SetColumns(3);
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    for (const char* s : {"No", "Input", "Output"})
        group->Items()->Add(s);
    EXPECT_EQ(group->ItemIndex(), -1);
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    group->SetItemIndex(1); // no change, no click
    EXPECT_EQ(clicks, 1);
    group->SetItemIndex(-1);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(clicks, 1);
    // A user's choice clicks once; choosing the checked item again does not.
    auto buttons = group->Widget()->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 3);
    buttons[2]->click();
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    buttons[2]->click();
    EXPECT_EQ(clicks, 2);
    // The translator's way: clear and refill keeps a valid index.
    group->SetItemIndex(2);
    group->Items()->Clear();
    EXPECT_EQ(group->ItemIndex(), -1);
}

// What an accessibility tool does with a button: its interface, an action
// by name, and the checked state it reads.
QAccessibleInterface* Accessible(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

// ASSERT in a void helper only returns from the helper. The calling test carries on, with the
// failure already recorded.
void DoAccessibleAction(QObject* o, const QString& action) {
    QAccessibleInterface* a = Accessible(o);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(action);
}

// A radio group's items are radio buttons to accessibility tools, and the
// group holds exactly one choice however it changes: mouse, keyboard, an
// accessibility action, the program. ItemIndex follows, and each change
// clicks once.
TEST_F(ControlsTest, RadioGroupStaysExclusiveWhicheverWayAChoiceIsMade) {
    auto* group = Make<TRadioGroup>();
    for (const char* s : {"yymmdd", "ddmmyy", "mmddyy"})
        group->Items()->Add(s);
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    form.Show();
    const auto buttons = group->Widget()->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // A radio button offers the toggle action; a tool may still send a
    // press, which clicks it a moment later.
    for (QAbstractButton* b : buttons) {
        ASSERT_NE(Accessible(b), nullptr);
        EXPECT_EQ(Accessible(b)->role(), QAccessible::RadioButton);
        ASSERT_NE(Accessible(b)->actionInterface(), nullptr);
        EXPECT_TRUE(Accessible(b)->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
    }
    // Reads the checked state through the accessibility interfaces rather than the widgets, so the
    // test sees what a tool sees. It returns the indices of the checked buttons, and each route
    // expects exactly one.
    auto checked = [&] {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (Accessible(buttons[i])->state().checked)
                out.push_back(i);
        return out;
    };
    // A space press followed by a release: a Qt button clicks when the space key is released, so
    // both events are needed.
    auto key = [](QAbstractButton* b, QEvent::Type type) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(b, &e);
    };
    struct Route {
        const char* name;
        int item;
        std::function<void(QAbstractButton*)> act;
        int expected; // the choice afterwards
    };
    const auto toggle = [](QAbstractButton* b) {
        DoAccessibleAction(b, QAccessibleActionInterface::toggleAction());
    };
    const auto press = [](QAbstractButton* b) {
        DoAccessibleAction(b, QAccessibleActionInterface::pressAction());
    };
    const auto space = [&](QAbstractButton* b) {
        key(b, QEvent::KeyPress);
        key(b, QEvent::KeyRelease);
    };
    // The routes run in order, and each starts from the choice the one before left. Toggling the
    // already checked item 2 must keep it checked and, since the choice does not change, must add
    // no click.
    const Route routes[] = {
        {"accessibility toggle", 2, toggle, 2},
        {"accessibility press", 1, press, 1},
        {"mouse", 0, [](QAbstractButton* b) { b->click(); }, 0},
        {"keyboard", 2, space, 2},
        {"accessibility toggle of the checked one", 2, toggle, 2},
        {"program", 1, [&](QAbstractButton*) { group->SetItemIndex(1); }, 1},
    };
    // The start choice is set from code, and its click goes into expectedClicks, so only the
    // routes' clicks are counted after it.
    group->SetItemIndex(0);
    int expectedClicks = clicks;
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        const int before = group->ItemIndex();
        r.act(buttons[r.item]);
        QElapsedTimer waited;
        waited.start();
        // The press action may click only a moment later, so the event loop runs in 20 ms slices,
        // for at most 10 seconds, until exactly the expected button is checked.
        while (checked() != std::vector<int>{r.expected} && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(checked(), std::vector<int>{r.expected});
        EXPECT_EQ(group->ItemIndex(), r.expected);
        // One click for each real change of choice, whatever the route. Moving from 2 to 1 by the
        // program counts, and toggling the checked item does not.
        if (r.expected != before)
            ++expectedClicks;
        EXPECT_EQ(clicks, expectedClicks);
    }
    group->SetItemIndex(-1); // the program may still leave none chosen
    EXPECT_TRUE(checked().empty());
    EXPECT_EQ(group->ItemIndex(), -1);

    // A radio button of its own is one too, and excludes its siblings.
    auto* r1 = Make<TRadioButton>();
    auto* r2 = Make<TRadioButton>();
    int radio = 0;
    r2->OnClick = [&](TObject*) { ++radio; };
    // r1 is checked from code. Toggling r2 through accessibility then unchecks r1, both in Checked
    // and in the state a tool reads, and fires r2's OnClick once.
    r1->SetChecked(true);
    EXPECT_EQ(Accessible(r2->Widget())->role(), QAccessible::RadioButton);
    DoAccessibleAction(r2->Widget(), QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(r1->Checked());
    EXPECT_TRUE(r2->Checked());
    EXPECT_FALSE(Accessible(r1->Widget())->state().checked);
    EXPECT_EQ(radio, 1);
}

// A check box fires OnClick from SetChecked only when the state changes: the second
// SetChecked(true) is silent. Checking r2 from code unchecks r1 and fires r2's OnClick once.
TEST_F(ControlsTest, CheckAndRadioButtonsClickFromProgram) {
    auto* check = Make<TCheckBox>();
    int checks = 0;
    check->OnClick = [&](TObject*) { ++checks; };
    check->SetChecked(true);
    check->SetChecked(true);
    EXPECT_EQ(checks, 1);
    ClickAsUser(check);
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(checks, 2);
    auto* r1 = Make<TRadioButton>();
    auto* r2 = Make<TRadioButton>();
    int radio = 0;
    r2->OnClick = [&](TObject*) { ++radio; };
    r1->SetChecked(true);
    r2->SetChecked(true);
    EXPECT_FALSE(r1->Checked());
    EXPECT_EQ(radio, 1);
}

// Disabling the box disables the child's widget, but the edit keeps its own Enabled setting, so
// enabling the box again enables the child.
TEST_F(ControlsTest, GroupBoxDisablesItsChildren) {
    auto* box = Make<TGroupBox>();
    auto* edit = new TEdit(&form);
    edit->SetParent(box);
    box->SetEnabled(false);
    EXPECT_FALSE(edit->Widget()->isEnabled());
    EXPECT_TRUE(edit->Enabled()); // its own setting is kept
    box->SetEnabled(true);
    EXPECT_TRUE(edit->Widget()->isEnabled());
}

// SetText from code fires OnChange, and a typed key fires it again. Read-only blocks typing
// without changing the text. A password character switches the echo mode, and a mouse click fires
// OnClick.
TEST_F(ControlsTest, EditProperties) {
    auto* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetMaxLength(4);
    edit->SetText("12");
    EXPECT_EQ(changes, 1);
    KeyAsUser(edit, Qt::Key_3, "3");
    EXPECT_EQ(edit->Text(), "123");
    EXPECT_EQ(changes, 2);
    edit->SetReadOnly(true);
    KeyAsUser(edit, Qt::Key_4, "4");
    EXPECT_EQ(edit->Text(), "123");
    edit->SetPasswordChar('*');
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->echoMode(), QLineEdit::Password);
    int clicks = 0;
    edit->OnClick = [&](TObject*) { ++clicks; };
    ClickAsUser(edit);
    EXPECT_EQ(clicks, 1);
}

// MaxLength limits what the user types or pastes; text the program sets is
// kept whole, and a text that is too long may still be shortened.
TEST_F(ControlsTest, MaxLengthLimitsTheUserNotTheProgram) {
    auto* edit = Make<TEdit>();
    edit->SetMaxLength(4);
    edit->SetText("123456");
    EXPECT_EQ(edit->Text(), "123456");
    // The text is already six characters against a limit of four, so 7 is refused. Backspace
    // shortens it to five, which is allowed.
    KeyAsUser(edit, Qt::Key_7, "7");
    EXPECT_EQ(edit->Text(), "123456");
    KeyAsUser(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "12345");
    edit->SetText("12");
    // From "12" with a limit of four, 3 and 4 fit and 5 is refused.
    KeyAsUser(edit, Qt::Key_3, "3");
    KeyAsUser(edit, Qt::Key_4, "4");
    KeyAsUser(edit, Qt::Key_5, "5");
    EXPECT_EQ(edit->Text(), "1234");
    auto* line = static_cast<QLineEdit*>(edit->Widget());
    line->selectAll();
    line->insert("abcdefgh"); // a paste that does not fit is refused
    EXPECT_EQ(edit->Text(), "1234");
    // Moves the cursor to the end without a selection. MaxLength 0 removes the limit, so 5 is
    // appended.
    line->end(false);
    edit->SetMaxLength(0);
    KeyAsUser(edit, Qt::Key_5, "5");
    EXPECT_EQ(edit->Text(), "12345");

    // Choosing an item keeps its full text even past the limit of two, while typed text stops at
    // two characters.
    auto* combo = Make<TComboBox>();
    combo->SetMaxLength(2);
    combo->Items()->Add("Longer item");
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), "Longer item");
    combo->SetText("");
    KeyAsUser(combo, Qt::Key_A, "a");
    KeyAsUser(combo, Qt::Key_B, "b");
    KeyAsUser(combo, Qt::Key_C, "c");
    EXPECT_EQ(combo->Text(), "ab");

    // A memo counts a line break as two characters.
    auto* memo = Make<TMemo>();
    memo->SetMaxLength(6);
    auto* plain = static_cast<QPlainTextEdit*>(memo->Widget());
    // Counting a break as two characters: a, b and a break make 4, c and d make 6. The second
    // break and the e no longer fit, which leaves "ab\ncd".
    for (auto [key, text] : std::vector<std::pair<int, QString>>{{Qt::Key_A, "a"},
                                                                 {Qt::Key_B, "b"},
                                                                 {Qt::Key_Return, "\r"},
                                                                 {Qt::Key_C, "c"},
                                                                 {Qt::Key_D, "d"},
                                                                 {Qt::Key_Return, "\r"},
                                                                 {Qt::Key_E, "e"}})
        KeyAsUser(memo, key, text);
    EXPECT_EQ(plain->toPlainText(), "ab\ncd");
    // A paste over the whole text brings in what fits.
    plain->selectAll();
    // The paste is x, y, a break and four z's. x, y and the break take 4 of the 6 characters, so
    // only two z's get in.
    QApplication::clipboard()->setText("xy\r\nzzzz");
    plain->paste();
    EXPECT_EQ(plain->toPlainText(), "xy\nzz");
    // Lines added from the program ignore the limit.
    memo->Lines()->Clear();
    memo->Lines()->Add("a line the program sets is kept whole");
    EXPECT_EQ(memo->Lines()->Strings(0), "a line the program sets is kept whole");
}

// Lines added from code show in the widget joined by \n, and text set on the widget shows up in
// Lines. The two Adds and setPlainText make three changes.
TEST_F(ControlsTest, MemoLinesFollowTheUser) {
    auto* memo = Make<TMemo>();
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->Lines()->Add("first");
    memo->Lines()->Add("second");
    EXPECT_EQ(static_cast<QPlainTextEdit*>(memo->Widget())->toPlainText(), "first\nsecond");
    static_cast<QPlainTextEdit*>(memo->Widget())->setPlainText("a\nb\nc");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), "c");
    EXPECT_EQ(changes, 3);
    memo->Lines()->Clear();
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

// The handler stops the timer and starts it again until the third tick, so restarting from inside
// the handler must work. The loop handles events with 1 ms sleeps for up to 3 seconds. After the
// third tick the timer is not started again, so it ends disabled.
TEST_F(ControlsTest, TimerRestartsInsideItsHandler) {
    auto* timer = new TTimer(&form);
    timer->SetInterval(5);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        timer->SetEnabled(false);
        ++ticks;
        if (ticks < 3)
            timer->SetEnabled(true);
    };
    QElapsedTimer clock;
    clock.start();
    while (ticks < 3 && clock.elapsed() < 3000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->Enabled());
}

TEST_F(ControlsTest, MenusBuiltAtRunTime) {
    auto* menu = new TMainMenu(&form);
    form.SetMenu(menu);
    auto* view = new TMenuItem(&form);
    view->SetName("MainMenu7");
    view->SetCaption("View");
    menu->Items()->Add(view);
    std::vector<TMenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new TMenuItem(&form);
        item->SetCaption("Choice " + std::to_string(i));
        item->SetRadioItem(true);
        item->Tag = 7040 + i * 10;
        view->Add(item);
        items.push_back(item);
    }
    // Radio items under the same parent exclude each other, so checking item 2 unchecks item 0.
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[2]->Checked());
    int clickedTag = 0;
    items[1]->OnClick = [&](TObject* s) { clickedTag = static_cast<TComponent*>(s)->Tag; };
    // Triggering the Qt action counts as a click, with the item as sender: its Tag is 7040 + 1*10
    // = 7050.
    items[1]->Action()->trigger();
    EXPECT_EQ(clickedTag, 7050);
    EXPECT_FALSE(items[1]->Checked()); // a click does not check
    items[1]->SetVisible(false);
    // Visibility is carried to the Qt action.
    EXPECT_FALSE(items[1]->Action()->isVisible());
    EXPECT_EQ(menu->FindItemByCaption("Choice 2"), items[2]);
    view->Clear();
    EXPECT_EQ(view->Count(), 0);
    EXPECT_EQ(form.ComponentCount(), 2); // the menu and "View"
}

// The seam answers the popups in order: the first call picks "Editor 1" and the second an empty
// caption, which chooses nothing. Its log records the captions offered joined by '|', the
// separator "-" included.
TEST_F(ControlsTest, PopupMenuChoiceThroughTheSeam) {
    GTestSeam seam;
    auto* popup = new TPopupMenu(&form);
    std::string chosen;
    for (const char* caption : {"New", "-", "Editor 1"}) {
        auto* item = new TMenuItem(popup);
        item->SetCaption(caption);
        item->Tag = 30100;
        item->OnClick = [&chosen](TObject* s) { chosen = static_cast<TMenuItem*>(s)->Caption(); };
        popup->Items()->Add(item);
    }
    seam.Popup("Editor 1").Popup("");
    popup->Popup(10, 10);
    EXPECT_EQ(chosen, "Editor 1");
    chosen.clear();
    popup->Popup(10, 10);
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(seam.Log[0].text, "New|-|Editor 1");
}

TEST_F(ControlsTest, ToolBarInsertBeforeAndDeleteAll) {
    auto* bar = Make<TToolBar>();
    std::vector<std::string> captions = {"Collect", "-", "Numerical", "Wave"};
    // Inserted from the last entry to the first, each before the others.
    for (auto it = captions.rbegin(); it != captions.rend(); ++it) {
        auto* b = new TToolButton(&form);
        b->SetCaption(*it);
        if (*it == "-")
            b->SetStyle(tbsSeparator);
        bar->InsertButton(0, b);
    }
    // Each button was inserted at index 0 from the last caption to the first, so the bar ends up
    // in the vector's order, with the separator 8 pixels wide.
    ASSERT_EQ(bar->ButtonCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->Buttons(i)->Caption(), captions[static_cast<size_t>(i)]);
    EXPECT_LT(bar->Buttons(0)->Left(), bar->Buttons(2)->Left());
    EXPECT_EQ(bar->Buttons(1)->Width(), 8);
    auto* check = bar->Buttons(0);
    // The check style makes a user click toggle Down and fire OnClick.
    check->SetStyle(tbsCheck);
    int clicks = 0;
    check->OnClick = [&](TObject*) { ++clicks; };
    ClickAsUser(check);
    EXPECT_TRUE(check->Down());
    EXPECT_EQ(clicks, 1);
    bar->DeleteAllButtons();
    EXPECT_EQ(bar->ButtonCount(), 0);
    // Deleting all buttons also removes them from the form's components, which leaves only the
    // toolbar.
    EXPECT_EQ(form.ComponentCount(), 1);
}

// The disabled caption colour must differ from the face by at least 50 grey levels. The grab must
// also show more than five pixels at least 40 levels darker than the face, so the caption is
// really drawn.
TEST_F(ControlsTest, DisabledToolButtonCaptionsStayReadableOnTheBar) {
    auto* bar = Make<TToolBar>();
    bar->SetShowCaptions(true);
    auto* b = new TToolButton(&form);
    b->SetCaption("Wave");
    bar->InsertButton(0, b);
    b->SetEnabled(false);
    form.Show();
    const QPalette pal = b->Widget()->palette();
    const QColor text = pal.color(QPalette::Disabled, QPalette::ButtonText);
    const QColor face = pal.color(QPalette::Disabled, QPalette::Button);
    EXPECT_GE(std::abs(qGray(text.rgb()) - qGray(face.rgb())), 50)
        << text.name().toStdString() << " on " << face.name().toStdString();
    // Drawn: some caption pixels stand out from the face.
    const QImage shot = b->Widget()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < qGray(face.rgb()) - 40;
    EXPECT_GT(dark, 5);
}

// What a click does for each tool button style: separators and dividers
// are not buttons, a check button toggles, the others only click.
TEST_F(ControlsTest, ToolButtonStyles) {
    auto* bar = Make<TToolBar>();
    struct Case {
        TToolButtonStyle style;
        int clicks;
        bool down;
        int width;
    };
    const Case cases[] = {
        {tbsButton, 1, false, 23},   {tbsCheck, 1, true, 23},   {tbsDropDown, 1, false, 23},
        {tbsSeparator, 0, false, 8}, {tbsDivider, 0, false, 8},
    };
    for (const Case& c : cases) {
        auto* b = new TToolButton(&form);
        b->SetStyle(c.style);
        // Each button is appended at the end, so Buttons(2) is the drop-down case from the table.
        bar->InsertButton(bar->ButtonCount(), b);
        int clicks = 0;
        b->OnClick = [&](TObject*) { ++clicks; };
        ClickAsUser(b);
        EXPECT_EQ(clicks, c.clicks) << "style " << c.style;
        EXPECT_EQ(b->Down(), c.down) << "style " << c.style;
        EXPECT_EQ(b->Width(), c.width) << "style " << c.style;
    }
    // A drop-down button carries its menu.
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Editor 1");
    menu->Items()->Add(item);
    TToolButton* drop = bar->Buttons(2);
    drop->DropdownMenu = menu;
    // DropdownMenu is a plain field, so UpdateLook is called to hand the menu to the Qt button.
    // Switching to another style removes it again.
    drop->UpdateLook();
    EXPECT_EQ(static_cast<QToolButton*>(drop->Widget())->menu(), menu->QtMenu());
    drop->SetStyle(tbsButton);
    EXPECT_EQ(static_cast<QToolButton*>(drop->Widget())->menu(), nullptr);
}

// The monitor's timer leaves the list alone while the user has it open.
TEST_F(ControlsTest, ComboBoxDroppedDownFollowsThePopup) {
    form.Show();
    auto* combo = Make<TComboBox>();
    combo->SetStyle(csDropDownList);
    for (const char* s : {"No", "Input", "Output"})
        combo->Items()->Add(s);
    EXPECT_FALSE(combo->DroppedDown());
    // DroppedDown reports whether the list is open, and here it is opened and closed from code.
    combo->SetDroppedDown(true);
    EXPECT_TRUE(combo->DroppedDown());
    combo->SetDroppedDown(false);
    EXPECT_FALSE(combo->DroppedDown());
    form.Hide();
}

// The status bar is aligned to the bottom of the client area, the toolbar to the top, and the
// alClient panel fills the space between them. Panels start where the previous ones end: panel 1
// at 100 and panel 2 at 100+150=250. The last panel stretches to two pixels short of the bar's
// width.
TEST_F(ControlsTest, StatusBarPanelsAndAlign) {
    form.SetBounds(0, 0, 600, 400);
    auto* status = Make<TStatusBar>();
    auto* tools = Make<TToolBar>();
    auto* client = Make<TPanel>();
    client->SetAlign(alClient);
    for (int w : {100, 150, 80})
        status->AddPanel()->SetWidth(w);
    status->Panels(1)->SetText("Standby");
    EXPECT_EQ(status->Top() + status->Height(), form.ClientHeight());
    EXPECT_EQ(tools->Top(), 0);
    EXPECT_EQ(client->Top(), tools->Height());
    EXPECT_EQ(client->Height(), form.ClientHeight() - tools->Height() - status->Height());
    EXPECT_EQ(status->PanelRect(1).left, 100);
    EXPECT_EQ(status->PanelRect(2).right, status->Width() - 2); // the last one reaches the end
    auto* bar = new TProgressBar(&form);
    bar->SetParent(status);
    TRect r = status->PanelRect(2);
    bar->SetBounds(r.left, r.top, r.Width(), r.Height());
    EXPECT_EQ(bar->Left(), 250);
    bar->SetMax(32);
    // A position past Max is clamped to 32, and a panel index past the end gives nullptr.
    bar->SetPosition(40);
    EXPECT_EQ(bar->Position(), 32);
    EXPECT_EQ(status->Panels(9), nullptr);
}

TEST_F(ControlsTest, FontsAndColoursAreKeptAsGiven) {
    auto* label = Make<TLabel>();
    label->Font()->SetName("Arial");
    label->Font()->SetSize(12);
    label->Font()->SetCharset(128); // accepted, ignored
    label->Font()->SetColor(clRed);
    label->SetCaption("Please wait for a while.");
    // Size 12 gives Height -16, a negative height in pixels: 12*96/72 = 16.
    EXPECT_EQ(label->Font()->Height(), -16);
    // TColor keeps blue in the high byte and red in the low one, so clRed reads 0x0000FF and
    // clBlue 0xFF0000, while the Qt palettes get the usual RGB values.
    EXPECT_EQ(label->Font()->Color(), 0x0000FF);
    EXPECT_EQ(label->Widget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_GT(label->Width(), 0);
    auto* panel = Make<TPanel>();
    panel->SetColor(clBlue);
    EXPECT_EQ(panel->Color(), 0xFF0000);
    EXPECT_EQ(panel->Widget()->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_TRUE(label->ParentFont() == false);
}

// A font colour sets the active ButtonText colour, but the disabled role keeps a different, greyed
// colour, even when a colour is set later.
TEST_F(ControlsTest, DisabledControlsShowGreyedTextWhateverTheirFontColour) {
    auto* button = Make<TButton>();
    button->SetCaption("Receive");
    button->Font()->SetColor(clBlack);
    button->SetEnabled(false);
    const QPalette pal = button->Widget()->palette();
    EXPECT_EQ(pal.color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 0));
    EXPECT_NE(pal.color(QPalette::Disabled, QPalette::ButtonText), QColor(0, 0, 0));
    // A colour given later keeps the disabled text greyed as well.
    button->Font()->SetColor(clRed);
    EXPECT_EQ(button->Widget()->palette().color(QPalette::Active, QPalette::ButtonText),
              QColor(255, 0, 0));
    EXPECT_NE(button->Widget()->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QColor(255, 0, 0));
}

// Disabled only through its parent, the button's disabled text keeps its own font colour and
// follows later colour changes. Once the button is disabled itself, the text is greyed, and
// enabling it again brings back the font colour.
TEST_F(ControlsTest, ASpeedButtonInADisabledBoxKeepsItsColourUntilItIsDisabledItself) {
    auto* box = Make<TGroupBox>();
    auto* button = new TSpeedButton(&form);
    button->SetParent(box);
    button->Font()->SetColor(clRed);
    box->SetEnabled(false);
    EXPECT_FALSE(button->Widget()->isEnabled());
    EXPECT_EQ(button->Widget()->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QColor(255, 0, 0));
    button->Font()->SetColor(clBlack);
    EXPECT_EQ(button->Widget()->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QColor(0, 0, 0));
    button->SetEnabled(false);
    EXPECT_NE(button->Widget()->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QColor(0, 0, 0));
    button->SetEnabled(true);
    EXPECT_EQ(button->Widget()->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QColor(0, 0, 0));
}

} // namespace

namespace {

// The PNG is drawn into a temporary directory by TBitmap. A missing file gives -1, and the first
// loaded image gets index 0.
TEST(ImageListTest, IconsFromFilesByIndex) {
    QTemporaryDir tmp;
    std::string png = tmp.path().toStdString() + "/collect.png";
    TBitmap picture(16, 16);
    picture.Canvas()->Brush()->SetColor(clGreen);
    picture.Canvas()->FillRect(TRect(0, 0, 16, 16));
    ASSERT_TRUE(picture.SaveToFile(png));
    TForm form(nullptr);
    auto* images = new TImageList(&form);
    EXPECT_EQ(images->AddFromFile(tmp.path().toStdString() + "/missing.ico"), -1);
    EXPECT_EQ(images->AddFromFile(png), 0);
    EXPECT_EQ(images->Count(), 1);
    auto* menu = new TMainMenu(&form);
    menu->SetImages(images);
    auto* item = new TMenuItem(&form);
    item->SetCaption("Collect");
    menu->Items()->Add(item);
    // With the image list set on the menu, index 0 gives the item's action an icon, and an index
    // beyond the list leaves it without one.
    item->SetImageIndex(0);
    EXPECT_FALSE(item->Action()->icon().isNull());
    item->SetImageIndex(99); // beyond the list: no picture
    EXPECT_TRUE(item->Action()->icon().isNull());
}

} // namespace
