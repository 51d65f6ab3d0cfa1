// The Qt boundary of the widget layer: conversions between the layer's
// values and Qt's, and the widget template that routes Qt events to the
// layer's controls. Included by the layer's own sources (and by control
// classes built on the layer), never by windows.
#pragma once

#include "platform/ui/Graphics.h"
#include "platform/ui/Types.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class TControl;
class TForm;

inline QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string Ss(const QString& s) {
    return s.toStdString();
}

QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
QFont ToQFont(const TFont& f);
inline QRect ToQRect(const TRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}
inline TRect FromQRect(const QRect& r) {
    return TRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);

// Routing of one Qt event through a control: EventBefore may consume it,
// the widget's own handling runs, then EventAfter (painting on top).
// Exceptions raised by handlers are caught here and shown in the error box.
bool RouteEvent(TControl* control, QObject* receiver, QEvent* e, const std::function<bool()>& base);
void WidgetGone(TControl* control, QObject* widget);

// An event after which a press held on the widget cannot end with its own
// release: the widget hidden or disabled, its window deactivated, the mouse
// grab taken away.
bool EndsAHeldPress(const QEvent* e, const QWidget* w);

// Ends every speed button press still held (only those on `form` when one is
// given), each with its OnMouseUp: a modal box or dialog, the program's or
// the window's deactivation takes the mouse from them.
void EndHeldPresses(const TForm* form = nullptr);

// The link from a widget to its control. The control arms it once it is
// constructed; events before that take Qt's own way.
class NdHook {
public:
    virtual ~NdHook() = default;
    TControl* control = nullptr;
    bool armed = false;
};

template <class Base> class NdWidget : public Base, public NdHook {
public:
    template <class... Args>
    explicit NdWidget(TControl* owner, Args&&... args) : Base(std::forward<Args>(args)...) {
        control = owner;
    }
    ~NdWidget() override {
        if (control)
            WidgetGone(control, this);
    }
    // Lets a control call the widget's own handling from outside.
    bool BaseEvent(QEvent* e) { return Base::event(e); }

protected:
    bool event(QEvent* e) override {
        if (!armed || !control)
            return Base::event(e);
        return RouteEvent(control, this, e, [this, e] { return Base::event(e); });
    }
};

// Arming links a widget to its control once the control is constructed;
// disarming cuts the link before the widget goes.
void ArmWidget(QWidget* w);
void DisarmWidget(QWidget* w);

// The control that a widget (or one of its inner widgets) belongs to.
TControl* ControlOfWidget(const QObject* w);
