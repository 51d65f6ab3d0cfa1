/*
 * Implements panels, radio groups, timers and paint boxes on Qt widgets. Each constructor hands a
 * new Qt widget to its base control and keeps a typed pointer to it. Painting and resizing arrive
 * through EventAfter: the panel draws its caption over its frame, the radio group lays its buttons
 * out again, and the paint box runs OnPaint on its canvas. Radio buttons are rebuilt whenever
 * Items changes. A user's toggle reaches OnClick through Dispatch, while a choice the program
 * makes goes through Check with checking_ set, so Qt's signals do not report it a second time.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtBridge.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

// ---- TPanel ----------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QFrame>(this)), frame_(static_cast<QFrame*>(Widget())) {
    frame_->resize(185, 41);
    frame_->setFocusPolicy(Qt::NoFocus);
    ApplyBevel();
}

// The line width counts one for each bevel that is not bvNone, and the sunken or raised look comes
// from the outer bevel, or from the inner one when the outer is none. For example, outer bvNone
// with inner bvLowered gives width 1, Sunken; both raised gives width 2, Raised. The margins set
// here also shrink contentsRect, which AlignArea and the caption use.
void TPanel::ApplyBevel() {
    int width = (bevelOuter_ != bvNone ? 1 : 0) + (bevelInner_ != bvNone ? 1 : 0);
    if (width == 0) {
        frame_->setFrameStyle(QFrame::NoFrame);
    } else {
        TBevelCut outer = bevelOuter_ != bvNone ? bevelOuter_ : bevelInner_;
        frame_->setFrameStyle(QFrame::Panel |
                              (outer == bvLowered ? QFrame::Sunken : QFrame::Raised));
        frame_->setLineWidth(width);
    }
    frame_->setContentsMargins(borderWidth_, borderWidth_, borderWidth_, borderWidth_);
    frame_->update();
}

void TPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    frame_->update();
}

void TPanel::SetBevelOuter(TBevelCut b) {
    bevelOuter_ = b;
    ApplyBevel();
}

void TPanel::SetBevelInner(TBevelCut b) {
    bevelInner_ = b;
    ApplyBevel();
}

void TPanel::SetBorderWidth(int w) {
    borderWidth_ = std::max(0, w);
    ApplyBevel();
}

void TPanel::CaptionChanged() {
    frame_->update();
}

// Child controls align inside contentsRect, which leaves out the frame lines and the BorderWidth
// margins.
TRect TPanel::AlignArea() const {
    return FromQRect(frame_->contentsRect());
}

void TPanel::EventAfter(QObject* receiver, QEvent* e) {
    // The caption is painted after the frame's own paint, so it lies over the frame's background.
    // It is inset 2 pixels on each side, and any alignment other than left or right is centred.
    if (e->type() == QEvent::Paint && receiver == frame_) {
        QPainter p(frame_);
        std::string caption = Caption();
        if (!caption.empty()) {
            p.setFont(ToQFont(*Font()));
            p.setPen(ToQColor(Font()->Color()));
            QRect r = frame_->contentsRect().adjusted(2, 0, -2, 0);
            Qt::Alignment a =
                Qt::AlignVCenter | (alignment_ == taLeftJustify    ? Qt::AlignLeft
                                    : alignment_ == taRightJustify ? Qt::AlignRight
                                                                   : Qt::AlignHCenter);
            p.drawText(r, static_cast<int>(a), Qs(caption));
        }
    }
    TWinControl::EventAfter(receiver, e);
}

// ---- TRadioGroup -----------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QGroupBox>(this)),
      group_(static_cast<QGroupBox*>(Widget())) {
    group_->resize(185, 105);
    group_->setFocusPolicy(Qt::NoFocus);
    // Any change to the item list recreates the buttons; the destructor clears this callback so
    // that changes made while items_ is being destroyed cannot reach Rebuild.
    items_.OnChanged = [this] { Rebuild(); };
}

TRadioGroup::~TRadioGroup() {
    items_.OnChanged = nullptr;
}

// All buttons are deleted and one is created per item, each with its own index captured, so a
// rebuild never keeps stale buttons or indexes.
void TRadioGroup::Rebuild() {
    for (QRadioButton* r : radios_)
        delete r;
    radios_.clear();
    int n = items_.Count();
    for (int i = 0; i < n; ++i) {
        // Siblings in the group box and auto-exclusive, as a radio button is
        // by default: Qt keeps exactly one checked however it is checked
        // (mouse, arrow keys, an accessibility action, a call), and the
        // accessibility layer presents them as radio buttons.
        auto* r = new QRadioButton(Qs(items_[i]), group_);
        r->setFont(ToQFont(*Font()));
        QObject::connect(r, &QRadioButton::toggled, [this, i](bool on) {
            // toggled fires for the button turning off as well as the one turning on; only turning
            // on is reported, and not while Check is setting the choice. OnClick runs only when
            // itemIndex_ really changes.
            if (!on || checking_)
                return;
            Dispatch(this, [this, i] {
                const bool changed = itemIndex_ != i;
                itemIndex_ = i;
                if (changed && OnClick)
                    OnClick(this);
            });
        });
        r->show();
        radios_.push_back(r);
    }
    // An index past the new item count becomes "no choice", and Check applies the kept index to
    // the fresh buttons.
    if (itemIndex_ >= n)
        itemIndex_ = -1;
    Check(itemIndex_);
    Arrange();
}

void TRadioGroup::Check(int i) {
    // itemIndex_ is set before any button toggles, and checking_ stays true throughout, so the
    // toggled handlers return at once.
    itemIndex_ = i;
    checking_ = true;
    for (size_t k = 0; k < radios_.size(); ++k) {
        QRadioButton* r = radios_[k];
        if (static_cast<int>(k) == i) {
            r->setChecked(true); // unchecks the one checked before
        } else if (r->isChecked()) {
            // Only "no choice" (-1) gets here: an auto-exclusive button
            // refuses to be unchecked.
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }
    checking_ = false;
}

void TRadioGroup::SetItemIndex(int i) {
    // An out-of-range value acts as -1: with 3 items, SetItemIndex(5) clears the choice. Setting
    // the current index, or setting -1, fires no OnClick.
    if (i < -1 || i >= items_.Count())
        i = -1;
    if (i == itemIndex_)
        return;
    Check(i);
    if (i >= 0 && OnClick)
        OnClick(this);
}

void TRadioGroup::SetColumns(int n) {
    columns_ = std::clamp(n, 1, 16);
    Arrange();
}

// Items run down the columns, as the original arranges them.
void TRadioGroup::Arrange() {
    // Example: 5 items in 2 columns in a 185x105 box with text height 15 gives perCol 3, buttonW
    // 87, avail 85, buttonH 28 and topMargin 16. Items 0 to 2 fill column 0 and items 3 and 4 fill
    // column 1.
    int n = static_cast<int>(radios_.size());
    if (n == 0)
        return;
    int perCol = (n + columns_ - 1) / columns_;
    int textH = group_->fontMetrics().height();
    int buttonW = (group_->width() - 10) / columns_;
    int avail = group_->height() - textH - 5;
    int buttonH = std::max(1, avail / perCol);
    int topMargin = textH + 1 + (avail % perCol) / 2;
    for (int i = 0; i < n; ++i) {
        int col = i / perCol, row = i % perCol;
        radios_[static_cast<size_t>(i)]->setGeometry(col * buttonW + 8, row * buttonH + topMargin,
                                                     std::max(1, buttonW - 8), buttonH);
    }
}

void TRadioGroup::CaptionChanged() {
    group_->setTitle(Qs(Caption()));
}

// Button heights come from the group's font metrics, so a font change needs a new layout as well
// as the new font on each button.
void TRadioGroup::FontChanged() {
    TWinControl::FontChanged();
    for (QRadioButton* r : radios_)
        r->setFont(ToQFont(*Font()));
    Arrange();
}

void TRadioGroup::EventAfter(QObject* receiver, QEvent* e) {
    if (e->type() == QEvent::Resize)
        Arrange();
    TWinControl::EventAfter(receiver, e);
}

// ---- TTimer ----------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(new QTimer) {
    // The handler runs on each timeout; the work itself goes through Dispatch.
    QObject::connect(timer_, &QTimer::timeout, [this] {
        // Once the system has asked the program to end, no timer starts
        // work: the close is on its way.
        if (Application && Application->EndRequested())
            return;
        Dispatch(this, [this] {
            if (OnTimer)
                OnTimer(this);
        });
    });
    // A new timer starts at once with the defaults (enabled, 1000 ms).
    Update();
}

// timer_ is created without a Qt parent, so the destructor alone deletes it.
TTimer::~TTimer() {
    timer_->stop();
    delete timer_;
}

// Every change stops the timer and starts it again, so setting Interval or Enabled restarts the
// countdown from zero; an interval of 0 leaves it stopped.
void TTimer::Update() {
    timer_->stop();
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
}

void TTimer::SetEnabled(bool v) {
    enabled_ = v;
    Update();
}

void TTimer::SetInterval(int ms) {
    interval_ = std::max(0, ms);
    Update();
}

// ---- TPaintBox -------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner) : TControl(AOwner, new NdWidget<QWidget>(this)) {
    Widget()->resize(105, 105);
}

void TPaintBox::EventAfter(QObject* receiver, QEvent* e) {
    // The guard binds the canvas to a painter on the widget only while OnPaint runs. For this
    // paint the base EventAfter is skipped; without OnPaint the event goes to the base as usual.
    if (e->type() == QEvent::Paint && OnPaint) {
        QPainter p(Widget());
        const TCanvas::PaintGuard paint(canvas_, &p, ClientRect());
        OnPaint(this);
        return;
    }
    TControl::EventAfter(receiver, e);
}
