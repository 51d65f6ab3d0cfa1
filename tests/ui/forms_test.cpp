// Windows: ownership, names, MDI order, closing and deferred frees, modal
// scripting, exceptions in handlers, key preview.
#include "tests/support/BuildPaths.h"
#include "tests/ui/UiTestSupport.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QScrollBar>
#include <QTimer>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gTrace;

// A small keypad-like dialog with its form description, as windows of the
// program are written.
class TAPad : public TForm {
public:
    explicit TAPad(TComponent* Owner);
    TPanel* Ans = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // "1"
    TSpeedButton* SpeedButton2 = nullptr; // "Enter"
    TSpeedButton* SpeedButton3 = nullptr; // "ESC"
    void FormKeyPress(TObject* Sender, char& Key);
    void SpeedButtonClick(TObject* Sender);
    std::string Execute(const std::string& initial);
};

void BuildAPad(TAPad* f) {
    f->SetName("APad");
    f->SetCaption("Pad");
    f->SetBorderStyle(bsDialog);
    f->SetBorderIcons(biMinimize | biMaximize);
    f->SetPosition(poMainFormCenter);
    f->SetKeyPreview(true);
    f->SetBounds(0, 0, 200, 120);
    f->Ans = new TPanel(f);
    f->Ans->SetName("Ans");
    f->Ans->SetParent(f);
    f->Ans->SetAlignment(taRightJustify);
    f->Ans->SetBounds(8, 8, 180, 30);
    struct Key {
        TSpeedButton** field;
        const char* name;
        const char* caption;
        int tag;
    } keys[] = {{&f->SpeedButton1, "SpeedButton1", "1", '1'},
                {&f->SpeedButton2, "SpeedButton2", "Enter", 13},
                {&f->SpeedButton3, "SpeedButton3", "ESC", 27}};
    int x = 8;
    for (const Key& k : keys) {
        auto* b = new TSpeedButton(f);
        b->SetName(k.name);
        b->SetParent(f);
        b->SetCaption(k.caption);
        b->Tag = k.tag;
        b->SetBounds(x, 50, 41, 37);
        b->OnClick = [f](TObject* s) { f->SpeedButtonClick(s); };
        *k.field = b;
        x += 44;
    }
    f->OnKeyPress = [f](TObject* s, char& k) { f->FormKeyPress(s, k); };
    f->Loaded();
}

TAPad::TAPad(TComponent* Owner) : TForm(Owner) {
    BuildAPad(this);
}

void TAPad::FormKeyPress(TObject*, char& Key) {
    char k = Key;
    Key = 0; // every key is consumed
    if (k == 13)
        SetModalResult(mrOk);
    else if (k == 27)
        SetModalResult(mrCancel);
    else if (k >= '0' && k <= '9')
        Ans->SetCaption(Ans->Caption() + k);
}

void TAPad::SpeedButtonClick(TObject* Sender) {
    char k = static_cast<char>(static_cast<TComponent*>(Sender)->Tag);
    FormKeyPress(this, k);
}

std::string TAPad::Execute(const std::string& initial) {
    Ans->SetCaption(initial);
    return ShowModal() == mrOk ? Ans->Caption() : std::string();
}

// An MDI child that records the order of its events.
class TCChild : public TForm {
public:
    explicit TCChild(TComponent* Owner) : TForm(Owner) {
        SetName("CChild");
        SetFormStyle(fsMDIChild);
        OnShow = [](TObject*) { gTrace.push_back("show"); };
        OnCreate = [](TObject*) { gTrace.push_back("create"); };
        OnDestroy = [this](TObject*) {
            gTrace.push_back("destroy " + Name());
            if (Pointer && *Pointer == this)
                *Pointer = nullptr;
        };
        Loaded();
        gTrace.push_back("constructor body");
    }
    TCChild** Pointer = nullptr;
};

class TMainWin : public TForm {
public:
    TMainWin() : TForm(nullptr) {
        SetName("Main");
        SetFormStyle(fsMDIForm);
        SetBounds(0, 0, 800, 600);
        Loaded();
    }
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { gTrace.clear(); }
    void TearDown() override { Application->ProcessMessages(); }
};

TEST_F(FormsTest, MdiChildShowsInsideConstruction) {
    TMainWin main;
    main.Show();
    auto* child = new TCChild(&main);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"show", "create", "constructor body"}));
    EXPECT_TRUE(child->Visible());
    EXPECT_EQ(main.MDIChildCount(), 1);
    EXPECT_EQ(main.MDIChildren(0), child);
    // Showing again brings it to the front without another OnShow; so does
    // a restore.
    child->SetWindowState(wsMinimized);
    EXPECT_EQ(child->WindowState(), wsMinimized);
    child->SetWindowState(wsNormal);
    child->Show();
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "show"), 1);
}

TEST_F(FormsTest, OwnedWindowDiesWithOwnerAndNamesGetSuffixes) {
    auto* main = new TMainWin;
    TCChild* first = new TCChild(main);
    TCChild* second = new TCChild(main);
    TCChild* third = new TCChild(main);
    EXPECT_EQ(first->Name(), "CChild");
    EXPECT_EQ(second->Name(), "CChild_1");
    EXPECT_EQ(third->Name(), "CChild_2");
    EXPECT_EQ(main->FindComponent("CChild_1"), second);
    EXPECT_EQ(main->ComponentCount(), 3);
    TCChild* pointer = first;
    first->Pointer = &pointer;
    main->Free();
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(std::count_if(gTrace.begin(), gTrace.end(),
                            [](const std::string& s) { return s.rfind("destroy", 0) == 0; }),
              3);
}

TEST_F(FormsTest, CloseWithFreeIsCompletedByProcessMessages) {
    TMainWin main;
    TCChild* pointer = new TCChild(&main);
    pointer->Pointer = &pointer;
    pointer->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    pointer->Close();
    // Still there until messages run, so a handler can finish.
    ASSERT_NE(pointer, nullptr);
    EXPECT_TRUE(pointer->Releasing());
    Application->ProcessMessages();
    EXPECT_EQ(pointer, nullptr);
    // The same pointer can take a new window at once.
    pointer = new TCChild(&main);
    EXPECT_EQ(pointer->Name(), "CChild");
}

TEST_F(FormsTest, FreeWaitsForTheRunningHandlerOfThatWindow) {
    TMainWin main;
    TCChild* pointer = new TCChild(&main);
    pointer->Pointer = &pointer;
    pointer->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    bool stillThere = false;
    Dispatch(pointer, [&] {
        pointer->Close();
        Application->ProcessMessages(); // a handler letting messages run
        stillThere = pointer != nullptr;
    });
    EXPECT_TRUE(stillThere);
    Application->ProcessMessages();
    EXPECT_EQ(pointer, nullptr);
}

TEST_F(FormsTest, CloseQueryMayRefuseAndDefaultActions) {
    TMainWin main;
    auto* child = new TCChild(&main);
    bool allow = false;
    child->OnCloseQuery = [&](TObject*, bool& can) { can = allow; };
    child->Close();
    EXPECT_EQ(child->WindowState(), wsNormal);
    EXPECT_FALSE(main.CloseQuery()); // the main window asks its children
    allow = true;
    child->Close(); // an MDI child minimises by default
    EXPECT_EQ(child->WindowState(), wsMinimized);
    TForm plain(nullptr);
    plain.Show();
    plain.Close(); // other windows hide
    EXPECT_FALSE(plain.Visible());
}

// Showing a window that is already shown brings it to the front: it is the
// first of the MDI children and the active one.
TEST_F(FormsTest, ShowBringsAShownChildToTheFront) {
    TMainWin main;
    main.Show();
    auto* a = new TCChild(&main);
    auto* b = new TCChild(&main);
    EXPECT_EQ(main.MDIChildren(0), b);
    EXPECT_EQ(main.MDIChildren(1), a);
    a->Show();
    EXPECT_EQ(main.MDIChildren(0), a);
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(b->Active());
    b->BringToFront();
    EXPECT_EQ(main.MDIChildren(0), b);
    EXPECT_EQ(main.MDIChildren(2), nullptr);
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "show"), 2);
}

// Size constraints hold for sizes set by the program, for a top-level
// window and for an MDI child alike; the client area follows the frame.
TEST_F(FormsTest, SizeConstraintsHoldForProgramSizes) {
    TMainWin main;
    main.SetBounds(0, 0, 1000, 800);
    main.Show();
    TForm top(nullptr);
    auto* child = new TCChild(&main);
    for (TForm* f : {&top, static_cast<TForm*>(child)}) {
        TSizeConstraints c;
        c.MinWidth = 329;
        c.MinHeight = 290;
        c.MaxWidth = 775;
        c.MaxHeight = 574;
        f->SetConstraints(c);
        struct Case {
            int w, h, wantW, wantH;
        };
        const Case cases[] = {{418, 300, 418, 300}, {200, 276, 329, 290}, {900, 600, 775, 574}};
        for (const Case& k : cases) {
            f->SetBounds(10, 10, k.w, k.h);
            EXPECT_EQ(f->Width(), k.wantW) << f->ClassName() << " " << k.w;
            EXPECT_EQ(f->Height(), k.wantH) << f->ClassName() << " " << k.h;
            EXPECT_LE(f->ClientWidth(), f->Width());
            EXPECT_GT(f->ClientWidth(), f->Width() - 30) << f->ClassName();
            EXPECT_LE(f->ClientHeight(), f->Height());
        }
    }
}

// A window that becomes a child keeps the client size of its form
// description: the child's borders and title bar are added around it, before
// and after its first show. A size given on the way (a restored place) is
// kept as given.
TEST_F(FormsTest, AChildKeepsTheClientSizeOfItsDescriptionUnlessGivenASize) {
    TMainWin main;
    main.SetBounds(0, 0, 1000, 800);
    main.Show();
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored);
        auto* child = new TForm(&main);
        child->SetClientWidth(330);
        child->SetClientHeight(230);
        if (restored)
            child->OnShow = [child](TObject*) { child->SetBounds(10, 20, 420, 310); };
        child->SetFormStyle(fsMDIChild);
        if (!restored) {
            EXPECT_EQ(child->ClientWidth(), 330);
            EXPECT_EQ(child->ClientHeight(), 230);
        }
        child->Show();
        Application->ProcessMessages();
        if (restored) {
            EXPECT_EQ(child->BoundsRect(), TRect(10, 20, 430, 330));
        } else {
            EXPECT_EQ(child->ClientWidth(), 330);
            EXPECT_EQ(child->ClientHeight(), 230);
            EXPECT_GT(child->Height(), 230); // the title bar is outside
        }
        child->Free();
    }
}

// A child larger than the main window's client area, or beyond it, is
// reached by scrolling the client area, as the system's MDI client does.
TEST_F(FormsTest, TheClientAreaScrollsToEveryPartOfItsChildren) {
    TMainWin main;
    main.SetBounds(0, 0, 600, 400);
    main.Show();
    auto* child = new TCChild(&main);
    child->SetBounds(0, 0, 900, 700);
    auto* far = new TCChild(&main);
    far->SetBounds(1200, 50, 200, 100);
    Application->ProcessMessages();
    auto* area = main.Widget()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    QWidget* view = area->viewport();
    // Scrolled to the end, no child reaches beyond the view.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    Application->ProcessMessages();
    for (const TForm* f : {static_cast<const TForm*>(child), static_cast<const TForm*>(far)}) {
        const QRect r = f->FrameWidget()->geometry();
        EXPECT_LE(r.right(), view->width()) << f->Name();
        EXPECT_LE(r.bottom(), view->height()) << f->Name();
        EXPECT_GE(r.right(), 0) << f->Name();
    }
    // Back at the start, the first child's top left corner is in view.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    Application->ProcessMessages();
    EXPECT_EQ(child->FrameWidget()->geometry().topLeft(), QPoint(0, 0));
}

TEST_F(FormsTest, MinimiseAllAndArrangeIcons) {
    TMainWin main;
    main.Show();
    auto* a = new TCChild(&main);
    auto* b = new TCChild(&main);
    a->Tag = 1000;
    main.MinimizeAllChildren();
    EXPECT_EQ(a->WindowState(), wsMinimized);
    EXPECT_EQ(b->WindowState(), wsMinimized);
    main.ArrangeIcons();
    EXPECT_NE(a->Left(), b->Left());
    int tagged = 0;
    for (int i = 0; i < main.MDIChildCount(); ++i)
        if (main.MDIChildren(i)->ClassName() == "TCChild" && main.MDIChildren(i)->Tag == 1000)
            ++tagged;
    EXPECT_EQ(tagged, 1);
}

TEST_F(FormsTest, KeypadStyleModalScript) {
    GTestSeam seam;
    TMainWin main;
    main.SetBounds(100, 50, 801, 601);
    // The script acts on the dialog as a user would, then it closes itself.
    seam.Modal([](TForm& f) {
        auto& pad = static_cast<TAPad&>(f);
        EXPECT_TRUE(pad.Visible());
        EXPECT_EQ(pad.Left(), 100 + (801 - 200) / 2); // centred on the main window
        EXPECT_EQ(pad.Top(), 50 + (601 - 120) / 2);
        pad.SpeedButton1->Click();
        KeyAsUser(pad.Ans, Qt::Key_1, "1"); // key preview: the form takes it
        ClickAsUser(pad.SpeedButton2);      // Enter
    });
    seam.Modal([](TForm& f) { static_cast<TAPad&>(f).SpeedButton3->Click(); });
    TAPad pad(&main);
    EXPECT_EQ(pad.Execute("7"), "711");
    EXPECT_EQ(pad.Execute("7"), "");
    EXPECT_EQ(pad.BorderIcons() & biSystemMenu, 0u); // no close box
    EXPECT_FALSE(pad.Widget()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(seam.Done());
}

// Centred on a main window smaller than itself, a dialog keeps its
// top-left corner on the screen.
TEST_F(FormsTest, CentringNeverPlacesAWindowAboveOrLeftOfTheScreen) {
    TMainWin main;
    main.SetBounds(0, 0, 300, 200);
    main.Show();
    struct Case {
        int w, h, left, top;
    };
    const Case cases[] = {{100, 80, 100, 60}, {500, 100, 0, 50}, {400, 300, 0, 0}};
    for (const Case& c : cases) {
        TForm dlg(nullptr);
        dlg.SetPosition(poMainFormCenter);
        dlg.SetBounds(0, 0, c.w, c.h);
        dlg.Show();
        EXPECT_EQ(dlg.Left(), c.left) << c.w;
        EXPECT_EQ(dlg.Top(), c.top) << c.h;
    }
}

TEST_F(FormsTest, ModalResultsAreAnyInteger) {
    GTestSeam seam;
    for (int result : {1, 2, 3, 5, 42}) {
        TForm dlg(nullptr);
        seam.Modal(result);
        EXPECT_EQ(dlg.ShowModal(), result);
        EXPECT_FALSE(dlg.Visible());
    }
}

TEST_F(FormsTest, ModalButtonSetsResultAndCloseMeansCancel) {
    GTestSeam seam;
    TForm dlg(nullptr);
    auto* ok = new TBitBtn(&dlg);
    ok->SetParent(&dlg);
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_TRUE(ok->Default());
    seam.Modal([ok](TForm&) { ClickAsUser(ok); });
    EXPECT_EQ(dlg.ShowModal(), mrOk);
    seam.Modal([](TForm& f) { f.Close(); });
    EXPECT_EQ(dlg.ShowModal(), mrCancel);
    // A modal window that frees itself on close goes when messages run.
    auto* self = new TForm(nullptr);
    self->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    seam.Modal(mrOk);
    EXPECT_EQ(self->ShowModal(), mrOk);
    EXPECT_TRUE(self->Releasing());
    Application->ProcessMessages();
    EXPECT_EQ(Screen->FormCount(), 1);
}

// Enter presses the default button (or the push button that has the
// focus), Escape the cancel button; their modal results end the dialog.
TEST_F(FormsTest, EnterAndEscapePressTheDialogsButtons) {
    GTestSeam seam;
    TForm dlg(nullptr);
    auto* edit = new TEdit(&dlg);
    edit->SetParent(&dlg);
    auto* ok = new TBitBtn(&dlg);
    ok->SetParent(&dlg);
    ok->SetDefault(true);
    ok->ModalResult = 5;
    auto* cancel = new TButton(&dlg);
    cancel->SetParent(&dlg);
    cancel->SetCancel(true);
    cancel->ModalResult = 3;
    int okClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    struct Case {
        TControl* focus;
        int key;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {edit, Qt::Key_Return, "\r", 5},
        {edit, Qt::Key_Escape, "\x1b", 3},
        {cancel, Qt::Key_Return, "\r", 3}, // the focused button, not the default
        {ok, Qt::Key_Escape, "\x1b", 3},
    };
    for (const Case& c : cases) {
        seam.Modal([&c](TForm&) { KeyAsUser(c.focus, c.key, QString::fromLatin1(c.text)); });
        EXPECT_EQ(dlg.ShowModal(), c.result) << c.text;
    }
    EXPECT_EQ(okClicks, 1);
    // A disabled default button is not pressed.
    ok->SetEnabled(false);
    seam.Modal([&](TForm& f) {
        KeyAsUser(edit, Qt::Key_Return, "\r");
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.Close();
    });
    EXPECT_EQ(dlg.ShowModal(), mrCancel);
    EXPECT_TRUE(seam.Done());
}

TEST_F(FormsTest, ExceptionInHandlerShowsErrorBoxAndGoesOn) {
    GTestSeam seam;
    Application->SetTitle("KX Test");
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
        throw std::runtime_error("Conversion failed");
    };
    seam.Box(IDOK, "Conversion failed");
    seam.Box(IDOK, "Conversion failed");
    ClickAsUser(button);
    ClickAsUser(button);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(seam.Log.size(), 2u);
    EXPECT_EQ(seam.Log[0].caption, "KX Test");
    EXPECT_EQ(seam.Log[0].flags & MB_ICONERROR, MB_ICONERROR);
    // Called from the program, the same handler's exception reaches the
    // caller.
    EXPECT_THROW(button->Click(), std::runtime_error);
}

TEST_F(FormsTest, KeyPreviewConsumesKeys) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    std::string seen;
    form.SetKeyPreview(true);
    form.OnKeyPress = [&](TObject*, char& k) {
        seen += k;
        if (k == 'x')
            k = 0;
    };
    int editKeys = 0;
    edit->OnKeyPress = [&](TObject*, char&) { ++editKeys; };
    KeyAsUser(edit, Qt::Key_X, "x");
    KeyAsUser(edit, Qt::Key_Y, "y");
    EXPECT_EQ(seen, "xy");
    EXPECT_EQ(editKeys, 1);
    EXPECT_EQ(edit->Text(), "y");
    // A handler may replace the character.
    edit->OnKeyPress = [](TObject*, char& k) { k = static_cast<char>(std::toupper(k)); };
    KeyAsUser(edit, Qt::Key_Z, "z");
    EXPECT_EQ(edit->Text(), "yZ");
}

TEST_F(FormsTest, EnterInEditFiresKeyPressThenExitOnFocusLoss) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    auto* other = new TEdit(&form);
    other->SetParent(&form);
    other->SetTop(40);
    int exits = 0;
    edit->OnExit = [&](TObject*) { ++exits; };
    form.Show();
    QApplication::setActiveWindow(form.Widget());
    edit->SetFocus();
    other->SetFocus();
    EXPECT_EQ(exits, 1);
    int enters = 0;
    edit->OnKeyPress = [&](TObject*, char& k) {
        if (k == 13) {
            ++enters;
            k = 0;
        }
    };
    KeyAsUser(edit, Qt::Key_Return, "\r");
    EXPECT_EQ(enters, 1);
}

// A long handler that lets messages run sees a second press of its own
// button: the nested click only sets a stop flag that the loop tests.
TEST_F(FormsTest, HandlerLettingMessagesRunSeesASecondPress) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 80, 25);
    form.Show();
    bool scanning = false, stop = false;
    int steps = 0, presses = 0;
    auto press = [&] {
        QWidget* w = button->Widget();
        const QPointF p(w->width() / 2.0, w->height() / 2.0);
        const QPointF g = w->mapToGlobal(p);
        QCoreApplication::postEvent(w,
                                    new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton,
                                                    Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(w,
                                    new QMouseEvent(QEvent::MouseButtonRelease, p, g,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    button->OnClick = [&](TObject*) {
        ++presses;
        if (scanning) {
            stop = true;
            return;
        }
        scanning = true;
        for (int spindle = 1; spindle <= 32 && !stop; ++spindle) {
            ++steps;
            if (spindle == 3)
                press(); // the user presses again during the scan
            Application->ProcessMessages();
        }
        scanning = false;
    };
    ClickAsUser(button);
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(stop);
    EXPECT_EQ(steps, 3);
}

TEST_F(FormsTest, IdleHandlerRunsOnce) {
    // In the message loop: once, when the queue first runs empty; the
    // handler removes itself.
    int runs = 0;
    Application->OnIdle = [&](TObject*, bool&) {
        ++runs;
        Application->OnIdle = nullptr;
    };
    Application->EnsureHooks();
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(runs, 1);
    Application->OnIdle = [&](TObject*, bool& done) {
        ++runs;
        Application->OnIdle = nullptr;
        done = true;
    };
    Application->DoIdle();
    Application->DoIdle();
    EXPECT_EQ(runs, 2);
}

TEST_F(FormsTest, IdleWaitsUntilTheModalLoopOfABoxEnds) {
    // A box shown while the main loop runs has a loop of its own: the idle
    // handler runs after the box closed, not while it is up.
    int runs = 0;
    bool boxUp = false, ranWhileUp = false;
    Application->OnIdle = [&](TObject*, bool&) {
        ++runs;
        ranWhileUp = ranWhileUp || boxUp;
        Application->OnIdle = nullptr;
    };
    Application->EnsureHooks();
    QEventLoop main;
    QTimer::singleShot(0, &main, [&] {
        QEventLoop box;
        boxUp = true;
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        box.exec();
        boxUp = false;
    });
    QTimer::singleShot(600, &main, &QEventLoop::quit);
    main.exec();
    EXPECT_FALSE(ranWhileUp);
    EXPECT_EQ(runs, 1);
}

TEST_F(FormsTest, TheApplicationTitleIsNotAppendedToWindowCaptions) {
    Application->SetTitle("Program title");
    EXPECT_EQ(Application->Title(), "Program title");
    EXPECT_NE(QGuiApplication::applicationDisplayName(), "Program title");
    TForm f(nullptr);
    f.SetCaption("Numerical");
    f.Show();
    EXPECT_EQ(f.Widget()->windowTitle(), "Numerical");
    Application->SetTitle("");
}

TEST_F(FormsTest, ChildWindowsShowTheProgramsIcon) {
    EXPECT_FALSE(Application->SetIcon("/no/such/icon.png"));
    ASSERT_TRUE(Application->SetIcon(std::string(ND_SOURCE_DIR) + "/data/Icons/program.png"));
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.Show();
    auto* child = new TForm(&main);
    child->SetFormStyle(fsMDIChild);
    child->Show();
    const QIcon icon = child->Widget()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(24, 24).toImage(), QApplication::windowIcon().pixmap(24, 24).toImage());
    QApplication::setWindowIcon(QIcon());
}

TEST_F(FormsTest, StayOnTopAndWorkArea) {
    TForm wait(nullptr);
    wait.SetFormStyle(fsStayOnTop);
    wait.Show();
    EXPECT_TRUE(wait.Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    Screen->SetWorkAreaOverride(TRect(0, 0, 1280, 1024), TRect(0, 0, 1280, 994));
    EXPECT_EQ(Screen->WorkAreaHeight(), 994);
    EXPECT_EQ(Screen->Height() - Screen->WorkAreaHeight(), 30);
    Screen->ClearWorkAreaOverride();
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->SetCursor(crDefault);
}

} // namespace

namespace {

TEST(ModalEdge, DialogDestroyedWithItsOwnerWhileShown) {
    GTestSeam seam;
    auto* owner = new TForm(nullptr);
    auto* dlg = new TForm(owner);
    seam.Modal([owner](TForm&) { owner->Free(); }); // the owner goes meanwhile
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(Screen->FormCount(), 0);
}

} // namespace
