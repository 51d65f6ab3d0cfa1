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

// A left click as a user makes it: press and release in the middle of the
// control's widget.
inline void ClickAsUser(TControl* c) {
    QWidget* w = c->Widget();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click(); // what a press and release on the button does
        return;
    }
    QPointF p(w->width() / 2.0, w->height() / 2.0);
    QPointF g = w->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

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

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

// The window as a person sees it: waits until it is on the screen, lets it
// paint, then grabs it from the screen (offscreen, from the widget itself).
// A null picture when the window never appeared.
inline QPixmap GrabShownForm(TForm& form) {
    QWindow* window = form.Widget()->windowHandle();
    if (!window)
        return {};
    QElapsedTimer clock;
    clock.start();
    while (!window->isExposed() && clock.elapsed() < 5000) {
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
