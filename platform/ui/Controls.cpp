/*
 * Connects the component layer to Qt widgets. It answers whether a mouse button is held, keeps
 * string lists that pull fresh contents through OnRead before use and batch OnChanged notices
 * during updates, and links each widget back to its control through armed hooks. TControl maps
 * position, size, visibility, font, colour, hint and cursor onto a frame widget and an inner
 * client widget, and turns mouse events into OnMouseDown, OnMouseUp, Click and OnDblClick.
 * TWinControl keeps its child list, passes font and colour down to children that inherit them, and
 * lays aligned children out in its client area whenever that area is resized.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#if defined(ND_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#endif

// ---- mouse button state -----------------------------------------------------

namespace {

// A function-local static, so the probe exists on first use whatever the static initialisation
// order; an empty probe means none is installed.
TMouseButtonProbe& MouseProbe() {
    static TMouseButtonProbe probe;
    return probe;
}

// Any button other than right or middle maps to the left button.
Qt::MouseButton QtButtonOf(TMouseButton button) {
    return button == mbRight    ? Qt::RightButton
           : button == mbMiddle ? Qt::MiddleButton
                                : Qt::LeftButton;
}

#if defined(ND_HAVE_XCB)
// The X server's own button state (a release that never reached the program
// shows), or -1 when the program does not run on an X display.
int X11ButtonHeld(TMouseButton button) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return -1;
    // The pointer is queried against the first root window from the setup; the reply carries the
    // server-side button mask.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return -1;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    if (!reply)
        return -1;
    const uint16_t mask = button == mbRight    ? XCB_BUTTON_MASK_3
                          : button == mbMiddle ? XCB_BUTTON_MASK_2
                                               : XCB_BUTTON_MASK_1;
    const bool held = (reply->mask & mask) != 0;
    // The reply is allocated by xcb and is released with free once the mask has been read.
    free(reply);
    return held ? 1 : 0;
}
#endif

} // namespace

// Precedence: an installed probe answers first, then the X server when it can be reached, and only
// then the toolkit's event-tracked state.
bool MouseButtonHeld(TMouseButton button) {
    if (MouseProbe())
        return MouseProbe()(button);
#if defined(ND_HAVE_XCB)
    const int x11 = X11ButtonHeld(button);
    if (x11 >= 0)
        return x11 == 1;
#endif
    // Elsewhere the state the toolkit holds from the events it received.
    return (QGuiApplication::mouseButtons() & QtButtonOf(button)) != 0;
}

// Tells whether an event means a press held on w can no longer end with a normal release: the
// widget hides, its window is deactivated, the mouse grab ends, or the widget becomes disabled. An
// EnabledChange that leaves w enabled does not count.
bool EndsAHeldPress(const QEvent* e, const QWidget* w) {
    switch (e->type()) {
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
        return true;
    case QEvent::EnabledChange:
        return !w->isEnabled();
    default:
        return false;
    }
}

// Swaps in a new probe and returns the previous one, so a caller can restore it afterwards; an
// empty probe falls back to the X server and toolkit checks.
TMouseButtonProbe SetMouseButtonProbe(TMouseButtonProbe probe) {
    TMouseButtonProbe previous = std::move(MouseProbe());
    MouseProbe() = std::move(probe);
    return previous;
}

// ---- TStringItems ----------------------------------------------------------

void TStringItems::Pull() const {
    // Most readers and writers call this first, so OnRead can refresh items_ from its source
    // before the list is used.
    if (OnRead)
        OnRead();
}

int TStringItems::Count() const {
    Pull();
    return static_cast<int>(items_.size());
}

std::string TStringItems::Strings(int index) const {
    Pull();
    // Out-of-range reads give an empty string or 0 rather than failing; out-of-range writes are
    // ignored.
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return {};
    return items_[static_cast<size_t>(index)].text;
}

void TStringItems::SetString(int index, const std::string& s) {
    Pull();
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return;
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

intptr_t TStringItems::Objects(int index) const {
    Pull();
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return 0;
    return items_[static_cast<size_t>(index)].object;
}

void TStringItems::SetObject(int index, intptr_t value) {
    Pull();
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return;
    // Changing an object does not call Changed, so OnChanged does not run for it.
    items_[static_cast<size_t>(index)].object = value;
}

int TStringItems::AddObject(const std::string& s, intptr_t object) {
    Pull();
    // Returns the new item's index, which equals the old count: adding to three items returns 3.
    items_.push_back({s, object});
    Changed();
    return static_cast<int>(items_.size()) - 1;
}

void TStringItems::Insert(int index, const std::string& s) {
    Pull();
    // Out-of-range positions are clamped: -5 inserts at the front, and a position past the end
    // appends.
    index = std::clamp(index, 0, static_cast<int>(items_.size()));
    items_.insert(items_.begin() + index, Item{s, 0});
    Changed();
}

void TStringItems::Delete(int index) {
    Pull();
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return;
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringItems::Clear() {
    Pull();
    items_.clear();
    Changed();
}

int TStringItems::IndexOf(const std::string& s) const {
    Pull();
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].text == s)
            return static_cast<int>(i);
    return -1;
}

int TStringItems::IndexOfObject(intptr_t object) const {
    Pull();
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object == object)
            return static_cast<int>(i);
    return -1;
}

// Assign and SetQuiet skip Pull because the old contents are discarded; SetQuiet also skips
// Changed, so OnChanged does not run.
void TStringItems::Assign(const std::vector<std::string>& lines) {
    items_.clear();
    for (const auto& l : lines)
        items_.push_back({l, 0});
    Changed();
}

void TStringItems::SetQuiet(const std::vector<std::string>& lines) {
    items_.clear();
    for (const auto& l : lines)
        items_.push_back({l, 0});
}

std::vector<std::string> TStringItems::ToVector() const {
    Pull();
    std::vector<std::string> v;
    v.reserve(items_.size());
    for (const auto& i : items_)
        v.push_back(i.text);
    return v;
}

// Each item, the last included, ends with "\r\n"; an empty list gives an empty string.
std::string TStringItems::Text() const {
    Pull();
    std::string t;
    for (const auto& i : items_) {
        t += i.text;
        t += "\r\n";
    }
    return t;
}

// Splits at "\r\n", a lone "\r" or a lone "\n", each counting as one break. A trailing break adds
// no empty last line: "a\r\nb\r\n" gives "a","b", while "a\n\nb" gives "a","","b".
void TStringItems::SetText(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    bool pendingLine = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            pendingLine = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            cur += c;
            pendingLine = true;
        }
    }
    if (pendingLine)
        lines.push_back(cur);
    Assign(lines);
}

// Only the call that brings updating_ back to zero fires, and only when a change was deferred in
// the meantime; a call while updating_ is already zero does nothing.
void TStringItems::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        pending_ = false;
        if (OnChanged)
            OnChanged();
    }
}

// While an update is open the notice is only recorded in pending_, so EndUpdate delivers one
// OnChanged however many changes occurred.
void TStringItems::Changed() {
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChanged)
        OnChanged();
}

// ---- widget links ----------------------------------------------------------

TControl* ControlOfWidget(const QObject* w) {
    // Walks up the QObject parents to the nearest armed hook that still has a control, so an inner
    // child widget maps to the control of its hooked ancestor; null when there is none.
    for (const QObject* o = w; o; o = o->parent()) {
        auto* hook = dynamic_cast<const NdHook*>(o);
        if (hook && hook->armed && hook->control)
            return hook->control;
    }
    return nullptr;
}

void WidgetGone(TControl* control, QObject* widget) {
    control->WidgetDestroyed(widget);
}

void ArmWidget(QWidget* w) {
    if (auto* hook = dynamic_cast<NdHook*>(w))
        hook->armed = true;
}

// Disarming also clears the control pointer, so ControlOfWidget can no longer reach this control
// through the widget.
void DisarmWidget(QWidget* w) {
    if (auto* hook = dynamic_cast<NdHook*>(w)) {
        hook->armed = false;
        hook->control = nullptr;
    }
}

// ---- TControl --------------------------------------------------------------

TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner), widget_(widget) {
    if (widget_) {
        // Closing the widget must not delete it, because the control deletes its widget in the
        // destructor.
        widget_->setAttribute(Qt::WA_DeleteOnClose, false);
        ArmWidget(widget_);
        widget_->setFont(ToQFont(font_));
    }
    // A font change made from code clears ParentFont; a copy taken from the parent, made with
    // settingFont_ set, keeps it on.
    font_.OnChange = [this] {
        if (!settingFont_)
            parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl() {
    // Leaves the parent's list directly rather than through SetParent, so the parent is not
    // realigned during destruction.
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
    }
    // The font handler captures this, so it is cleared before the members are destroyed.
    font_.OnChange = nullptr;
    if (widget_) {
        // widget_ is cleared and the widget disarmed before delete, so nothing reached during the
        // widget's deletion finds a live link back to this control.
        QWidget* w = widget_;
        widget_ = nullptr;
        DisarmWidget(w);
        delete w;
    }
}

// Runs through WidgetGone when the widget is deleted first; later calls then find no widget and do
// nothing.
void TControl::WidgetDestroyed(QObject* widget) {
    if (widget == widget_)
        widget_ = nullptr;
}

// Walks the parent chain from this control, itself included, to the first TForm; null when there
// is none.
TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c) {
        if (auto* f = dynamic_cast<const TForm*>(c))
            return const_cast<TForm*>(f);
        c = c->parent_;
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    // Order matters: the control leaves the old list, parent_ is switched, and only then is the
    // frame moved.
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    TWinControl* old = parent_;
    parent_ = parent;
    QWidget* frame = FrameWidget();
    if (parent_) {
        parent_->controls_.push_back(this);
        if (frame) {
            // The saved geometry is restored and visibility set again after reparenting, since
            // Qt's setParent hides the widget; the frame shows only when Visible is set.
            QRect g = frame->geometry();
            frame->setParent(parent_->ClientWidget());
            frame->setGeometry(g);
            frame->setVisible(visible_);
        }
        // A control with ParentFont or ParentColor takes the new parent's font and colour; the
        // font copy runs with settingFont_ set so that ParentFont stays on.
        if (parentFont_) {
            settingFont_ = true;
            font_ = parent_->font_;
            settingFont_ = false;
        }
        if (parentColor_) {
            color_ = parent_->color_;
        }
        ApplyPalette();
        if (align_ != alNone)
            parent_->Realign();
    } else if (frame) {
        // With no parent the frame is hidden and unparented, so Qt does not delete it along with
        // the old parent's widgets.
        frame->hide();
        frame->setParent(nullptr);
    }
    // When the control is aligned, both the new parent and the old one realign, since it joins one
    // layout and leaves the other.
    if (old && align_ != alNone)
        old->Realign();
}

// Position and size are those of the frame widget, relative to the parent's client widget; all
// four read 0 without a frame.
int TControl::Left() const {
    return FrameWidget() ? FrameWidget()->x() : 0;
}
int TControl::Top() const {
    return FrameWidget() ? FrameWidget()->y() : 0;
}
int TControl::Width() const {
    return FrameWidget() ? FrameWidget()->width() : 0;
}
int TControl::Height() const {
    return FrameWidget() ? FrameWidget()->height() : 0;
}
void TControl::SetLeft(int v) {
    SetBounds(v, Top(), Width(), Height());
}
void TControl::SetTop(int v) {
    SetBounds(Left(), v, Width(), Height());
}
void TControl::SetWidth(int v) {
    SetBounds(Left(), Top(), v, Height());
}
void TControl::SetHeight(int v) {
    SetBounds(Left(), Top(), Width(), v);
}

// Negative sizes become 0. An aligned control makes its parent realign, which may override these
// bounds (an alTop control keeps only its height); a windowed control then lays out its own
// children.
void TControl::SetBounds(int left, int top, int width, int height) {
    QWidget* frame = FrameWidget();
    if (!frame)
        return;
    frame->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (parent_ && align_ != alNone)
        parent_->Realign();
    if (auto* wc = dynamic_cast<TWinControl*>(this))
        wc->Realign();
}

TRect TControl::BoundsRect() const {
    return TRect(Left(), Top(), Left() + Width(), Top() + Height());
}

// Client size is the inner widget's, while Width and Height are the frame's; SetClientWidth adds
// the difference, so a 100-wide frame around a 96-wide client makes SetClientWidth(200) set Width
// to 204.
int TControl::ClientWidth() const {
    return widget_ ? widget_->width() : 0;
}
int TControl::ClientHeight() const {
    return widget_ ? widget_->height() : 0;
}
void TControl::SetClientWidth(int v) {
    SetWidth(v + Width() - ClientWidth());
}
void TControl::SetClientHeight(int v) {
    SetHeight(v + Height() - ClientHeight());
}

// Visible is stored even without a parent and is applied to the frame when SetParent places it.
void TControl::SetVisible(bool v) {
    visible_ = v;
    QWidget* frame = FrameWidget();
    if (frame && parent_)
        frame->setVisible(v);
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

bool TControl::Showing() const {
    QWidget* frame = FrameWidget();
    return frame && frame->isVisible();
}

void TControl::SetEnabled(bool v) {
    enabled_ = v;
    if (widget_)
        widget_->setEnabled(v);
}

void TControl::SetCaption(const std::string& s) {
    caption_ = s;
    CaptionChanged();
}

// Turning ParentFont on copies the parent's font at once; turning it off keeps the current font.
void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v && parent_) {
        settingFont_ = true;
        font_ = parent_->font_;
        settingFont_ = false;
    }
}

void TControl::SetColor(TColor c) {
    color_ = c;
    // Setting a colour from code ends inheritance from the parent.
    parentColor_ = false;
    ColorChanged();
}

void TControl::SetHint(const std::string& s) {
    hint_ = s;
    // The tooltip carries the hint only while ShowHint is on; the text is kept either way, so
    // SetShowHint reapplies it.
    if (widget_)
        widget_->setToolTip(showHint_ ? Qs(hint_) : QString());
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    SetHint(hint_);
}

void TControl::SetAlign(TAlign a) {
    align_ = a;
    if (parent_)
        parent_->Realign();
}

void TControl::SetCursor(TCursor c) {
    cursor_ = c;
    if (!widget_)
        return;
    switch (c) {
    case crHourGlass:
        widget_->setCursor(Qt::WaitCursor);
        break;
    case crCross:
        widget_->setCursor(Qt::CrossCursor);
        break;
    case crIBeam:
        widget_->setCursor(Qt::IBeamCursor);
        break;
    case crHandPoint:
        widget_->setCursor(Qt::PointingHandCursor);
        break;
    case crSizeWE:
        widget_->setCursor(Qt::SizeHorCursor);
        break;
    case crSizeNS:
        widget_->setCursor(Qt::SizeVerCursor);
        break;
    default:
        // Any cursor without a mapping here unsets the widget's own, so it inherits its parent's.
        widget_->unsetCursor();
        break;
    }
}

// Invalidate and Update both schedule a later repaint; Repaint paints at once.
void TControl::Invalidate() {
    if (widget_)
        widget_->update();
}

void TControl::Repaint() {
    if (widget_)
        widget_->repaint();
}

void TControl::Update() {
    if (widget_)
        widget_->update();
}

void TControl::BringToFront() {
    if (FrameWidget())
        FrameWidget()->raise();
}

void TControl::SendToBack() {
    if (FrameWidget())
        FrameWidget()->lower();
}

TPoint TControl::ClientToScreen(TPoint p) const {
    // Without a widget the point comes back unchanged.
    if (!widget_)
        return p;
    QPoint q = widget_->mapToGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    if (!widget_)
        return p;
    QPoint q = widget_->mapFromGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::FontChanged() {
    if (widget_)
        widget_->setFont(ToQFont(font_));
    ApplyPalette();
}

void TControl::ColorChanged() {
    ApplyPalette();
}

void TControl::ApplyPalette() {
    if (!widget_)
        return;
    QPalette pal = widget_->palette();
    const QColor text = ToQColor(font_.Color());
    // The font colour shows while the control is enabled; a disabled one
    // shows grey text (clGrayText), greyed yet readable on the button face
    // (the style's own disabled grey nearly matches it).
    const QColor grey = ToQColor(clGrayText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, text);
        pal.setColor(QPalette::Inactive, role, text);
        pal.setColor(QPalette::Disabled, role, grey);
    }
    // Background roles are set only for a control with its own colour; with ParentColor they stay
    // as the widget has them.
    if (!parentColor_) {
        QColor bg = ToQColor(color_);
        pal.setColor(QPalette::Window, bg);
        pal.setColor(QPalette::Base, bg);
        pal.setColor(QPalette::Button, bg);
        widget_->setAutoFillBackground(true);
    }
    widget_->setPalette(pal);
}

// Any button other than right or middle maps to mbLeft.
static TMouseButton ButtonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton)
        return mbRight;
    if (b == Qt::MiddleButton)
        return mbMiddle;
    return mbLeft;
}

bool TControl::EventBefore(QObject*, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = me->position().toPoint();
        // Only a left press arms the click that a later left release inside the widget completes.
        if (me->button() == Qt::LeftButton)
            mouseCaptured_ = true;
        if (OnMouseDown)
            OnMouseDown(this, ButtonOf(me->button()), ShiftFromQt(me->modifiers(), me->buttons()),
                        p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = me->position().toPoint();
        // A click needs an armed left press, a left release inside the widget's rect and
        // ClicksOnRelease; OnMouseUp runs before Click either way.
        bool click = mouseCaptured_ && me->button() == Qt::LeftButton && widget_ &&
                     widget_->rect().contains(p) && ClicksOnRelease();
        if (me->button() == Qt::LeftButton)
            mouseCaptured_ = false;
        if (OnMouseUp)
            OnMouseUp(this, ButtonOf(me->button()), ShiftFromQt(me->modifiers(), me->buttons()),
                      p.x(), p.y());
        if (click)
            Click();
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A double click fires OnDblClick and then a second OnMouseDown with ssDouble added; it
        // does not arm a click.
        if (OnDblClick)
            OnDblClick(this);
        if (OnMouseDown) {
            QPoint p = me->position().toPoint();
            OnMouseDown(this, ButtonOf(me->button()),
                        ShiftFromQt(me->modifiers(), me->buttons()) | ssDouble, p.x(), p.y());
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = me->position().toPoint();
        if (OnMouseMove)
            OnMouseMove(this, ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y());
        break;
    }
    default:
        break;
    }
    return false;
}

void TControl::EventAfter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Resize && OnResize)
        OnResize(this);
}

// ---- TWinControl -----------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {
    // Windowed controls take focus both from Tab and from clicks.
    if (widget)
        widget->setFocusPolicy(Qt::StrongFocus);
}

TWinControl::~TWinControl() {
    // Children that outlive this control (owned elsewhere) leave its widget
    // first, so that Qt does not delete their widgets under them.
    auto children = controls_;
    // The loop runs over a copy, because SetParent(nullptr) removes each child from controls_.
    for (TControl* c : children)
        c->SetParent(nullptr);
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        return nullptr;
    return controls_[static_cast<size_t>(index)];
}

TRect TWinControl::AlignArea() const {
    QWidget* cw = ClientWidget();
    if (!cw)
        return {};
    // Children are aligned within the client widget's contents rect, margins excluded; the area is
    // empty without a client widget.
    QRect r = cw->contentsRect();
    return FromQRect(r);
}

void TWinControl::Realign() {
    // aligning_ stops re-entry from the geometry changes made while children are placed.
    if (aligning_)
        return;
    aligning_ = true;
    TRect area = AlignArea();
    // Each kind takes its visible controls ordered by their current edge (alTop by top, alBottom
    // by bottom descending, so the lowest stays nearest the edge), and each control takes a strip
    // off the remaining area.
    auto place = [&](TAlign kind) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == kind && c->visible_)
                list.push_back(c);
        auto key = [kind](TControl* c) {
            switch (kind) {
            case alTop:
                return c->Top();
            case alBottom:
                return -(c->Top() + c->Height());
            case alLeft:
                return c->Left();
            case alRight:
                return -(c->Left() + c->Width());
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](TControl* a, TControl* b) { return key(a) < key(b); });
        for (TControl* c : list) {
            QWidget* f = c->FrameWidget();
            if (!f)
                continue;
            int w = c->Width(), h = c->Height();
            switch (kind) {
            case alTop:
                f->setGeometry(area.left, area.top, area.Width(), h);
                area.top += h;
                break;
            case alBottom:
                f->setGeometry(area.left, area.bottom - h, area.Width(), h);
                area.bottom -= h;
                break;
            case alLeft:
                f->setGeometry(area.left, area.top, w, area.Height());
                area.left += w;
                break;
            case alRight:
                f->setGeometry(area.right - w, area.top, w, area.Height());
                area.right -= w;
                break;
            // Every alClient control gets the same remaining area; they overlap rather than divide
            // it.
            case alClient:
                f->setGeometry(area.left, area.top, std::max(0, area.Width()),
                               std::max(0, area.Height()));
                break;
            default:
                break;
            }
            // Each placed windowed child realigns its own children at once, so nested layouts
            // follow in the same pass.
            if (auto* wc = dynamic_cast<TWinControl*>(c))
                wc->Realign();
        }
    };
    // The order sets priority: top and bottom strips span the full width, left and right strips
    // fill the height that is left, and alClient takes the rest. A 400x300 area with a 30-high top
    // bar and a 100-wide left panel leaves alClient 300x270 at (100,30).
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
    // alClient does not shrink the area, so AlignRemainder receives what the edge strips left.
    AlignRemainder(area);
    aligning_ = false;
}

bool TWinControl::Focused() const {
    return Widget() && Widget()->hasFocus();
}

bool TWinControl::CanFocus() const {
    // CanFocus needs a visible widget and Enabled; a control inside a hidden parent is not visible
    // and cannot take focus.
    return Widget() && Widget()->isVisible() && Enabled();
}

void TWinControl::SetFocus() {
    if (Widget())
        Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (TControl* c : controls_) {
        // Children with ParentFont copy the new font with settingFont_ set, so ParentFont stays
        // on; a null Font() leaves the child's font as it is.
        if (c->parentFont_) {
            c->settingFont_ = true;
            c->font_ = Font() ? *Font() : c->font_;
            c->settingFont_ = false;
        }
    }
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    // Children that follow the parent colour take it and run their own ColorChanged, so the colour
    // reaches every level that keeps ParentColor.
    for (TControl* c : controls_) {
        if (c->parentColor_) {
            c->color_ = Color();
            c->ColorChanged();
        }
    }
}

bool TWinControl::EventBefore(QObject* receiver, QEvent* e) {
    return TControl::EventBefore(receiver, e);
}

void TWinControl::EventAfter(QObject* receiver, QEvent* e) {
    switch (e->type()) {
    case QEvent::Resize:
        // Only a resize of the client widget realigns the children.
        if (receiver == ClientWidget())
            Realign();
        break;
    case QEvent::FocusIn: {
        auto r = static_cast<QFocusEvent*>(e)->reason();
        // Focus moves caused by window activation or popups fire neither OnEnter nor OnExit.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && OnEnter)
            OnEnter(this);
        break;
    }
    case QEvent::FocusOut: {
        auto r = static_cast<QFocusEvent*>(e)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && OnExit)
            OnExit(this);
        break;
    }
    default:
        break;
    }
    // The base call fires OnResize after the realign, so on a client resize the handlers see the
    // children already laid out.
    TControl::EventAfter(receiver, e);
}
