// A speed button that acts while it is held hears the end of every press:
// exactly one OnMouseUp, whatever ends it; the program's deactivation; the
// mouse button state as the window system reports it.
#include "tests/ui/UiTestSupport.h"

#include <QGuiApplication>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

// A window with a held button inside a box, counting the button's events.
// The counters come first: the window, freed before them, ends a press that
// is still held and so still counts.
struct Pressed {
    int downs = 0, ups = 0;
    std::vector<TMouseButton> upButtons;
    TForm form{nullptr};
    TGroupBox* box = nullptr;
    TSpeedButton* button = nullptr;

    // The button's owner is the form, but its parent is the box. This is why disabling or hiding
    // the box is one of the ways a press can end.
    Pressed() {
        form.SetBounds(0, 0, 200, 120);
        box = new TGroupBox(&form);
        box->SetParent(&form);
        box->SetBounds(8, 8, 180, 100);
        button = new TSpeedButton(&form);
        button->SetParent(box);
        button->SetBounds(10, 20, 80, 30);
        button->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
        button->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) {
            ++ups;
            upButtons.push_back(b);
        };
        form.Show();
    }
    // This reads the Qt tool button's own down state. Checking it beside MouseHeld confirms that
    // the drawn button comes up along with the program's held state.
    bool LooksDown() const { return static_cast<QToolButton*>(button->Widget())->isDown(); }
};

// Each case builds a fresh window, presses with the test mouse and then ends the press one way,
// from a plain release to a modal box or the program going inactive. Every way must give exactly
// one OnMouseUp and a raised button.
TEST(HeldPress, EveryPressEndsWithExactlyOneMouseUp) {
    struct Case {
        const char* what;
        std::function<void(Pressed&, TestMouse&)> end;
    };
    const Case cases[] = {
        {"released over the button", [](Pressed& p, TestMouse& m) { m.Release(p.button); }},
        {"released beside it", [](Pressed& p, TestMouse& m) { m.Release(p.button, false); }},
        {"a move without a button",
         [](Pressed& p, TestMouse&) {
             // The move reports no held buttons, so the press must end even though no release
             // event arrives.
             QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(p.button->Widget(), &e);
         }},
        {"the grab taken away",
         [](Pressed& p, TestMouse&) {
             // UngrabMouse is sent straight to the button widget, as if the window system had
             // taken the grab away.
             QEvent e(QEvent::UngrabMouse);
             QApplication::sendEvent(p.button->Widget(), &e);
         }},
        {"its window deactivated",
         [](Pressed& p, TestMouse&) {
             QEvent e(QEvent::WindowDeactivate);
             QApplication::sendEvent(p.form.Widget(), &e);
         }},
        {"disabled", [](Pressed& p, TestMouse&) { p.button->SetEnabled(false); }},
        {"its box disabled", [](Pressed& p, TestMouse&) { p.box->SetEnabled(false); }},
        {"hidden", [](Pressed& p, TestMouse&) { p.button->SetVisible(false); }},
        {"its window hidden", [](Pressed& p, TestMouse&) { p.form.Hide(); }},
        {"a message box",
         [](Pressed&, TestMouse&) {
             // The seam is primed with the result for the call that follows, so the box returns
             // within the case. Opening the box must still end the press.
             GTestSeam seam;
             seam.Box(IDOK, "Stop");
             Application->MessageBox("Stop", "Test", MB_OK);
         }},
        {"a notice box",
         [](Pressed&, TestMouse&) {
             GTestSeam seam;
             seam.Notice("Note");
             Application->NoticeBox("Note", "Test", MB_OK);
         }},
        {"a modal window",
         [](Pressed&, TestMouse&) {
             GTestSeam seam;
             seam.Modal(mrOk);
             TForm dialog(nullptr);
             dialog.ShowModal();
         }},
        {"a file dialog",
         [](Pressed&, TestMouse&) {
             GTestSeam seam;
             seam.File("");
             TOpenDialog open(nullptr);
             open.Execute();
         }},
        {"the program deactivated",
         [](Pressed&, TestMouse&) {
             // The signal is emitted directly so that the whole program appears to lose
             // activation.
             emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pressed p;
        TestMouse mouse;
        mouse.Press(p.button);
        ASSERT_EQ(p.downs, 1);
        EXPECT_TRUE(p.button->MouseHeld());
        EXPECT_TRUE(p.LooksDown());
        EXPECT_EQ(p.ups, 0);
        c.end(p, mouse);
        EXPECT_EQ(p.ups, 1);
        EXPECT_FALSE(p.button->MouseHeld());
        EXPECT_FALSE(p.LooksDown()) << "the button comes up";
        // The real release after an ended press is not reported again, and
        // a drag meanwhile does not press the button again.
        QMouseEvent drag(QEvent::MouseMove, QPointF(20, 15), QPointF(20, 15), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.button->Widget(), &drag);
        EXPECT_FALSE(p.LooksDown());
        mouse.Release(p.button);
        EXPECT_EQ(p.ups, 1);
        // However the press ended, its single OnMouseUp names the left button that was pressed.
        EXPECT_EQ(p.upButtons.front(), mbLeft);
    }
}

// A second press while one is held first ends the old press with an OnMouseUp and then holds
// again. Downs and ups differ by one until the final release.
TEST(HeldPress, ASecondPressEndsTheFirstAndAFreedButtonEndsItsPress) {
    Pressed p;
    TestMouse mouse;
    mouse.Press(p.button);
    mouse.Press(p.button); // the release between them was lost
    EXPECT_EQ(p.downs, 2);
    EXPECT_EQ(p.ups, 1);
    EXPECT_TRUE(p.button->MouseHeld());
    mouse.Release(p.button);
    EXPECT_EQ(p.ups, 2);

    mouse.Press(p.button);
    // Freeing the button while a press is held adds the third up.
    p.button->Free();
    EXPECT_EQ(p.ups, 3);
}

TEST(HeldPress, EndPressFromTheProgramIsARelease) {
    Pressed p;
    TestMouse mouse;
    // EndPress with no press held does nothing. After one EndPress has ended a press, a second
    // adds nothing.
    p.button->EndPress(); // nothing held: nothing happens
    EXPECT_EQ(p.ups, 0);
    mouse.Press(p.button);
    p.button->EndPress();
    EXPECT_EQ(p.ups, 1);
    EXPECT_FALSE(p.LooksDown());
    p.button->EndPress();
    EXPECT_EQ(p.ups, 1);
}

// Freeing the window with a press held must run the button's OnMouseUp before the form's
// OnDestroy. The trace records that order.
TEST(HeldPress, AWindowFreedWithAPressHeldHearsItsEndBeforeItsOnDestroy) {
    std::vector<std::string> trace;
    auto* form = new TForm(nullptr);
    auto* button = new TSpeedButton(form);
    button->SetParent(form);
    button->SetBounds(0, 0, 40, 20);
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        trace.push_back("up");
    };
    form->OnDestroy = [&](TObject*) { trace.push_back("destroy"); };
    form->Show();
    TestMouse mouse;
    mouse.Press(button);
    form->Free();
    EXPECT_EQ(trace, (std::vector<std::string>{"up", "destroy"}));
}

// With two MDI children, bringing the second to the front deactivates the first. The first child's
// OnDeactivate must see the press already ended, with ups at 1.
TEST(HeldPress, AnotherChildTakingTheFocusDeactivatesTheChildAndEndsItsPress) {
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    main.SetBounds(0, 0, 600, 400);
    main.Show();
    auto* first = new TForm(&main);
    first->SetFormStyle(fsMDIChild);
    auto* button = new TSpeedButton(first);
    button->SetParent(first);
    button->SetBounds(0, 0, 40, 20);
    int ups = 0, activations = 0;
    std::vector<int> upsAtDeactivation;
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    first->OnActivate = [&](TObject*) { ++activations; };
    first->OnDeactivate = [&](TObject*) { upsAtDeactivation.push_back(ups); };
    first->Show();
    auto* second = new TForm(&main);
    second->SetFormStyle(fsMDIChild);
    second->Show();
    first->BringToFront();
    // ProcessMessages lets the pending activation events run before Active is checked.
    Application->ProcessMessages();
    ASSERT_TRUE(first->Active());
    EXPECT_GE(activations, 1);
    // Deactivations caused while showing the second child are dropped, so only the one from the
    // switch is compared.
    upsAtDeactivation.clear();
    TestMouse mouse;
    mouse.Press(button);
    second->BringToFront();
    EXPECT_TRUE(second->Active());
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(upsAtDeactivation, std::vector<int>{1}) << "once, after the press ended";
    EXPECT_FALSE(button->MouseHeld());
}

// The program going inactive ends held presses before Application->OnDeactivate runs, which the
// handler checks through p.ups. Becoming active again must call nothing.
TEST(HeldPress, TheProgramsDeactivationEndsPressesThenTellsTheApplication) {
    Pressed p;
    TestMouse mouse;
    int told = 0;
    Application->OnDeactivate = [&](TObject* sender) {
        EXPECT_EQ(sender, Application);
        EXPECT_EQ(p.ups, 1);
        ++told;
    };
    mouse.Press(p.button);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); // nothing on the way back
    // The handler captures locals by reference, so it is cleared before they go out of scope.
    Application->OnDeactivate = nullptr;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(p.ups, 1);
}

// SetMouseButtonProbe returns the previous probe, which is put back afterwards so that later
// checks use it again.
TEST(HeldPress, MouseButtonStateComesFromTheProbeWhileOneIsInstalled) {
    bool left = true;
    TMouseButtonProbe before =
        SetMouseButtonProbe([&](TMouseButton b) { return b == mbLeft && left; });
    EXPECT_TRUE(MouseButtonHeld(mbLeft));
    EXPECT_FALSE(MouseButtonHeld(mbRight));
    left = false;
    EXPECT_FALSE(MouseButtonHeld(mbLeft));
    SetMouseButtonProbe(std::move(before));
    {
        TestMouse mouse;
        Pressed p;
        mouse.Press(p.button);
        EXPECT_TRUE(MouseButtonHeld(mbLeft));
        // LoseRelease makes the button state read as up without any release reaching the button,
        // so MouseHeld stays true.
        mouse.LoseRelease();
        EXPECT_FALSE(MouseButtonHeld(mbLeft));
        EXPECT_TRUE(p.button->MouseHeld()); // the program has not heard of it
    }
}

} // namespace
