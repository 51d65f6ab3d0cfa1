// Test helpers for windows built on the widget layer: a scripted dialog
// seam that reports unexpected boxes as test failures, and user-like input.
#pragma once

#include "platform/ui/UI.h"

#include <gtest/gtest.h>

// A TScriptedSeam whose surprises fail the running test instead of
// aborting the test program.
class GTestSeam : public TScriptedSeam {
public:
    GTestSeam() {
        OnFailure = [](const std::string& m) { ADD_FAILURE() << "dialog script: " << m; };
    }
};

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// The mouse events of a left click in the middle of the control's widget,
// as the window system delivers them.
inline void PressAndRelease(TControl* c) {
    QWidget* w = c->Widget();
    QPointF p(w->width() / 2.0, w->height() / 2.0);
    QPointF g = w->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A left click as a user makes it: press and release in the middle of the
// control's widget.
inline void ClickAsUser(TControl* c) {
    if (auto* b = qobject_cast<QAbstractButton*>(c->Widget())) {
        b->click(); // what a press and release on the button does
        return;
    }
    PressAndRelease(c);
}

// The left mouse button as a user holds it on a control: real press and
// release events, and the window system's answer to MouseButtonHeld (held
// between Press and Release) for the life of the object.
class TestMouse {
public:
    TestMouse() {
        previous_ = SetMouseButtonProbe([this](TMouseButton b) { return b == mbLeft && held_; });
    }
    ~TestMouse() { SetMouseButtonProbe(std::move(previous_)); }
    TestMouse(const TestMouse&) = delete;
    TestMouse& operator=(const TestMouse&) = delete;

    // A left press in the middle of the control.
    void Press(TControl* c) {
        held_ = true;
        Send(c, QEvent::MouseButtonPress, Inside(c), Qt::LeftButton);
    }
    // The release, over the control or beside it (still delivered to it, as
    // the mouse grab does).
    void Release(TControl* c, bool over = true) {
        held_ = false;
        const QWidget* w = c->Widget();
        Send(c, QEvent::MouseButtonRelease, over ? Inside(c) : QPointF(w->width() + 40.0, -30.0),
             Qt::NoButton);
    }
    // The user lets go, but the program never hears of it.
    void LoseRelease() { held_ = false; }
    bool Held() const { return held_; }

private:
    static QPointF Inside(const TControl* c) {
        return {c->Widget()->width() / 2.0, c->Widget()->height() / 2.0};
    }
    static void Send(TControl* c, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QWidget* w = c->Widget();
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    bool held_ = false;
    TMouseButtonProbe previous_;
};

// A key press and release delivered to the control as the focused widget.
inline void KeyAsUser(TControl* c, int qtKey, const QString& text = QString()) {
    QWidget* w = c->Widget();
    w->setFocus();
    QApplication::setActiveWindow(w->window());
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <string>
#include <vector>

// The window as a person sees it: waits until it is on the screen, lets it
// paint, then grabs it from the screen (offscreen, from the widget itself).
// A null picture when the window never appeared.
inline QPixmap GrabShownForm(TForm& form) {
    QWindow* window = form.Widget()->windowHandle();
    if (!window)
        return {};
    QElapsedTimer clock;
    clock.start();
    while (!window->isExposed() && clock.elapsed() < 30000) {
        Application->ProcessMessages();
        QThread::msleep(10);
    }
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        QThread::msleep(10);
    }
    if (!window->isExposed())
        return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() == "offscreen" || !screen)
        return form.Widget()->grab();
    return screen->grabWindow(form.Widget()->winId());
}

// The visible controls that reach outside their parent's client area (cut off
// on screen), named "parent/control"; empty when the window holds them all.
inline std::vector<std::string> ClippedControls(const TWinControl& parent) {
    std::vector<std::string> out;
    const TRect inside = parent.ClientRect();
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (!c->Visible())
            continue;
        const TRect r = c->BoundsRect();
        if (r.left < inside.left || r.top < inside.top || r.right > inside.right ||
            r.bottom > inside.bottom)
            out.push_back(parent.Name() + "/" + c->Name());
        if (auto* w = dynamic_cast<const TWinControl*>(c))
            for (const std::string& s : ClippedControls(*w))
                out.push_back(s);
    }
    return out;
}

// Grabs the shown window into build/artifacts/<name>.png (a person looks at
// it) and answers whether the picture was taken and written.
inline bool KeepScreenshot(TForm& form, const std::string& name, const std::string& folder) {
    // A child window lives inside its main window's client area: the screen
    // holds no window of its own for it, so it is drawn from the widget.
    QPixmap shot = form.FormStyle() == fsMDIChild ? form.Widget()->grab() : GrabShownForm(form);
    if (shot.isNull())
        shot = form.Widget()->grab();
    if (shot.isNull())
        return false;
    QDir().mkpath(QString::fromStdString(folder));
    return shot.save(QString::fromStdString(folder + "/" + name + ".png"));
}
