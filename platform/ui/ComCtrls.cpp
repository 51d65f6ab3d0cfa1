/*
 * Builds page, tab, track-bar, up-down, date-time and rich-edit controls on Qt widgets. The page
 * and tab controls share a PageView: a tab row that hands left clicks on another tab to the owning
 * control's UserSelectsTab, and a client widget that layoutNow sizes to what the row leaves. A
 * user selection passes through ChangeTab, so OnChanging can refuse it. Any change to the pages,
 * their captions, images or tab visibility, or to the active page rebuilds the whole tab row and
 * then lays it out again. The track bar and date picker keep their state in fields and push it to
 * the widget in one place (Apply, Show) under a signal blocker, so setting a value does not come
 * back through the widget's change signal.
 */
#include "platform/ui/ComCtrls.h"

#include "platform/Locale.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"

#include <QDateTimeEdit>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace ndui {

// A tab row whose tabs may have one fixed size and whose changes by the
// user pass through the owning control (which may refuse them).
class TabBar : public QTabBar {
public:
    explicit TabBar(QWidget* parent) : QTabBar(parent) {
        setFocusPolicy(Qt::NoFocus);
        setDrawBase(true);
        setUsesScrollButtons(true);
    }
    int fixedAlong = 0;  // along the edge (0: by caption)
    int fixedAcross = 0; // across the edge (0: by font)
    // Called with the clicked tab's index; mousePressEvent ignores its result and accepts the
    // click either way.
    std::function<bool(int)> userSelects;

protected:
    // On the west and east shapes the tabs stand on their side, so "along" is the height and
    // "across" the width; on north and south it is the other way round. Zero keeps Qt's own hint
    // in that direction.
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        const bool side = shape() == QTabBar::RoundedWest || shape() == QTabBar::RoundedEast;
        if (side) {
            if (fixedAlong > 0)
                s.setHeight(fixedAlong);
            if (fixedAcross > 0)
                s.setWidth(fixedAcross);
        } else {
            if (fixedAlong > 0)
                s.setWidth(fixedAlong);
            if (fixedAcross > 0)
                s.setHeight(fixedAcross);
        }
        return s;
    }
    // A left click on a tab other than the current one goes to userSelects and is consumed, so the
    // bar does not switch by itself; it switches only if the owning control lets the change
    // through and rebuilds or reselects. Other clicks, and every click while userSelects is unset,
    // go to QTabBar.
    void mousePressEvent(QMouseEvent* e) override {
        const int i = tabAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && i >= 0 && i != currentIndex() && userSelects) {
            userSelects(i);
            e->accept();
            return;
        }
        QTabBar::mousePressEvent(e);
    }
    // Wheel and keys are ignored, so they never switch tabs past the owner's OnChanging.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};

// Tabs plus a client area; shared by the page and tab controls.
class PageView : public NdWidget<QWidget> {
public:
    // The row starts hidden; the controls show it only once it has tabs.
    explicit PageView(TControl* owner) : NdWidget<QWidget>(owner) {
        bar = new TabBar(this);
        client = new QWidget(this);
        bar->hide();
    }
    TabBar* bar;
    QWidget* client;
    TTabPosition position = tpTop;

    // Places the tab row and the client area; answers the client rectangle.
    QRect layoutNow() {
        // Starts from the whole widget and cuts the row's thickness (its size hint) off the side
        // it sits on; a hidden or empty row leaves the client everything. Example for tpTop: a
        // 300x200 view with a hint height of 24 puts the row at (0,0,300,24) and the client at top
        // 24, height 176.
        QRect c = rect();
        if (bar->isVisibleTo(this) && bar->count() > 0) {
            const QSize hint = bar->sizeHint();
            switch (position) {
            case tpTop:
                bar->setGeometry(0, 0, width(), hint.height());
                c.setTop(hint.height());
                break;
            // setBottom names the last row inside, hence the minus one: with height 200 and hint
            // 24 the row starts at 176 and the client ends at 175.
            case tpBottom:
                bar->setGeometry(0, height() - hint.height(), width(), hint.height());
                c.setBottom(height() - hint.height() - 1);
                break;
            case tpLeft:
                bar->setGeometry(0, 0, hint.width(), height());
                c.setLeft(hint.width());
                break;
            case tpRight:
                bar->setGeometry(width() - hint.width(), 0, hint.width(), height());
                c.setRight(width() - hint.width() - 1);
                break;
            }
        }
        client->setGeometry(c);
        return c;
    }
    // Set by the owning control to lay its tabs out again, and cleared in its destructor; the view
    // itself does no layout on resize.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (onResize)
            onResize();
    }
};

// Any value other than bottom, left or right gives tabs on top.
QTabBar::Shape ShapeOf(TTabPosition p) {
    switch (p) {
    case tpBottom:
        return QTabBar::RoundedSouth;
    case tpLeft:
        return QTabBar::RoundedWest;
    case tpRight:
        return QTabBar::RoundedEast;
    default:
        return QTabBar::RoundedNorth;
    }
}

} // namespace ndui

using ndui::PageView;

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner, new NdWidget<QWidget>(this)) {}

// Leaves the page control first so its list no longer holds this sheet; when the page control goes
// first it clears pageControl_ on every sheet, and this does nothing.
TTabSheet::~TTabSheet() {
    if (pageControl_)
        pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
    SetParent(pc);
}

// Removal runs before the reparent and insertion after it, both only when the page control
// changes, so reparenting to the same control keeps the sheet's place. InsertPage comes after
// TWinControl::SetParent so that its own move of the widget into the client area is the one that
// stands. A parent that is not a TPageControl leaves the sheet in none.
void TTabSheet::SetParent(TWinControl* parent) {
    auto* pc = dynamic_cast<TPageControl*>(parent);
    if (pageControl_ && pageControl_ != pc)
        pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
    if (pc && pageControl_ != pc)
        pc->InsertPage(this);
}

void TTabSheet::SetVisible(bool v) {
    TWinControl::SetVisible(v);
    if (pageControl_)
        pageControl_->ShowActive(); // only the active page shows
}

// The row is rebuilt because a sheet with a hidden tab gets no tab, which shifts the tab index of
// every sheet after it.
void TTabSheet::SetTabVisible(bool v) {
    tabVisible_ = v;
    if (pageControl_)
        pageControl_->RebuildTabs();
}

int TTabSheet::PageIndex() const {
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Clamps into the list, then erases and reinserts at the clamped index. Example: pages A, B, C, D
// with A moved to 2 gives B, C, A, D; indexes out of range land at either end.
void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_)
        return;
    auto& pages = pageControl_->pages_;
    const int from = PageIndex();
    index = std::clamp(index, 0, int(pages.size()) - 1);
    if (from == index)
        return;
    pages.erase(pages.begin() + from);
    pages.insert(pages.begin() + index, this);
    pageControl_->RebuildTabs();
}

// Counts only sheets with visible tabs before this one, so the result matches the bar's tab index.
// Example: A (visible), B (hidden), C: C's tab index is 1.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_)
        return -1;
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this)
            return n;
        if (p->tabVisible_)
            ++n;
    }
    return -1;
}

void TTabSheet::SetImageIndex(int i) {
    imageIndex_ = i;
    if (pageControl_)
        pageControl_->RebuildTabs();
}

void TTabSheet::CaptionChanged() {
    if (pageControl_)
        pageControl_->RebuildTabs();
}

// ---------------------------------------------------------------- TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner, new PageView(this)) {
    view_ = static_cast<PageView*>(Widget());
    view_->onResize = [this] { LayoutTabs(); };
    // done stays false unless UserSelectsTab has run and returned true by the time Dispatch
    // returns.
    view_->bar->userSelects = [this](int i) {
        bool done = false;
        Dispatch(this, [&] { done = UserSelectsTab(i); });
        return done;
    };
}

TCustomTabControl::~TCustomTabControl() {
    // The derived control is gone: nothing may reach it through the view.
    if (Widget()) {
        view_->onResize = nullptr;
        view_->bar->userSelects = nullptr;
    }
}

// The shape turns the tabs and their text, and the position tells layoutNow which side to cut
// from; both are set together so they agree.
void TCustomTabControl::SetTabPosition(TTabPosition p) {
    tabPosition_ = p;
    view_->position = p;
    view_->bar->setShape(ndui::ShapeOf(p));
    LayoutTabs();
}

// Negative widths become 0, which means sized by caption; the height setter does the same, 0
// meaning sized by font.
void TCustomTabControl::SetTabWidth(int w) {
    tabWidth_ = std::max(0, w);
    view_->bar->fixedAlong = tabWidth_;
    RebuildTabs();
}

void TCustomTabControl::SetTabHeight(int h) {
    tabHeight_ = std::max(0, h);
    view_->bar->fixedAcross = tabHeight_;
    RebuildTabs();
}

// OnChanging can refuse by clearing allow; then neither the change nor OnChange runs and false
// comes back. Only user selections and SelectNextPage come through here: SetActivePage and
// SetTabIndex called directly raise neither event.
bool TCustomTabControl::ChangeTab(const std::function<void()>& change) {
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return false;
    change();
    if (OnChange)
        OnChange(this);
    return true;
}

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

// destroying_ is set first so that RemovePage, RebuildTabs and LayoutTabs, reached while sheets or
// the base are torn down, do nothing. Clearing each sheet's back pointer keeps its destructor from
// calling into this control.
TPageControl::~TPageControl() {
    destroying_ = true;
    for (TTabSheet* p : pages_)
        p->pageControl_ = nullptr;
    pages_.clear();
    active_ = nullptr;
}

// Null for any index outside the list.
TTabSheet* TPageControl::Pages(int index) const {
    return index >= 0 && index < PageCount() ? pages_[std::size_t(index)] : nullptr;
}

// Appends at the end and moves the sheet's widget into the client area; the first page inserted
// becomes active when none is.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    if (page->Widget())
        page->Widget()->setParent(view_->client);
    if (!active_)
        active_ = page;
    RebuildTabs();
}

// The back pointer is cleared even during destruction. When the active page goes, the page now at
// its index takes over, else the new last one. Example: pages A, B, C with C active; removing C
// gives index 2, count 2, so B becomes active.
void TPageControl::RemovePage(TTabSheet* page) {
    page->pageControl_ = nullptr;
    if (destroying_)
        return;
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    const int index = int(it - pages_.begin());
    pages_.erase(it);
    if (active_ == page) {
        // The page that took its place, else the one before it.
        active_ = pages_.empty() ? nullptr : pages_[std::size_t(std::min(index, PageCount() - 1))];
    }
    RebuildTabs();
}

int TPageControl::ActivePageIndex() const {
    return active_ ? active_->PageIndex() : -1;
}

// A page of another control is ignored; null clears the active page, and then no page shows.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this)
        return;
    active_ = page;
    RebuildTabs();
}

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(Pages(index));
}

int TPageControl::TabCount() const {
    return int(std::count_if(pages_.begin(), pages_.end(),
                             [](const TTabSheet* p) { return p->tabVisible_; }));
}

// The counter grows only on sheets with visible tabs, so this is the inverse of TabIndex; an index
// past the visible tabs gives null.
TTabSheet* TPageControl::PageOfTab(int tabIndex) const {
    int n = 0;
    for (TTabSheet* p : pages_)
        if (p->tabVisible_ && n++ == tabIndex)
            return p;
    return nullptr;
}

// Steps around the list with wrap-around, trying each page once; adding n-1 modulo n steps back
// without a negative remainder. Without a current page the start sits one before the first
// (forward) or one past the last (backward), so the first step lands on page 0 or n-1. Example: 4
// pages, current 0, backward: (0+3)%4 = 3. The current page itself comes back when it is the only
// one eligible.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward,
                                      bool checkTabVisible) const {
    const int n = PageCount();
    if (n == 0)
        return nullptr;
    int i = current ? current->PageIndex() : (goForward ? n - 1 : 0);
    for (int k = 0; k < n; ++k) {
        i = (i + (goForward ? 1 : n - 1)) % n;
        TTabSheet* p = pages_[std::size_t(i)];
        if (!checkTabVisible || p->tabVisible_)
            return p;
    }
    return nullptr;
}

// Does nothing when no other page with a visible tab exists, since FindNextPage then returns the
// active page or null.
void TPageControl::SelectNextPage(bool goForward) {
    TTabSheet* next = FindNextPage(active_, goForward, true);
    if (next && next != active_)
        ChangeTab([&] { SetActivePage(next); });
}

// Tab indices from the bar skip sheets with hidden tabs, hence PageOfTab; clicking the active
// page's tab changes nothing.
bool TPageControl::UserSelectsTab(int tabIndex) {
    TTabSheet* page = PageOfTab(tabIndex);
    if (!page || page == active_)
        return false;
    return ChangeTab([&] { SetActivePage(page); });
}

void TPageControl::SetImages(TImageList* images) {
    images_ = images;
    RebuildTabs();
}

// Only as many pages as there are captions are renamed, in list order; extra captions are dropped.
void TPageControl::SetPageCaptions(const std::vector<std::string>& captions) {
    for (std::size_t i = 0; i < pages_.size() && i < captions.size(); ++i)
        pages_[i]->SetCaption(captions[i]);
}

// The tab row's thickness: its width for side tabs, its height otherwise, and 0 while the row is
// hidden or empty.
int TPageControl::TabAreaSize() const {
    if (!view_->bar->isVisibleTo(view_) || view_->bar->count() == 0)
        return 0;
    const QSize hint = view_->bar->sizeHint();
    return (TabPosition() == tpLeft || TabPosition() == tpRight) ? hint.width() : hint.height();
}

// Rebuilds the bar from nothing under a signal blocker, so removing and adding tabs raises no
// current-tab signal. The active page's tab index is taken as tabs are added, since hidden tabs
// shift the indices; if the active page's tab is hidden, the bar's current tab stays where the
// additions left it.
void TPageControl::RebuildTabs() {
    if (destroying_)
        return;
    ndui::TabBar* bar = view_->bar;
    const QSignalBlocker block(bar);
    while (bar->count() > 0)
        bar->removeTab(bar->count() - 1);
    int current = -1;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_)
            continue;
        QIcon icon;
        if (images_ && p->imageIndex_ >= 0)
            icon = images_->Icon(p->imageIndex_);
        const int i = bar->addTab(icon, Qs(p->Caption()));
        if (p == active_)
            current = i;
    }
    if (current >= 0)
        bar->setCurrentIndex(current);
    // An empty row is hidden, which layoutNow reads to give the client the whole area.
    bar->setVisible(bar->count() > 0);
    LayoutTabs();
}

// Every page widget is sized to the client rectangle at (0,0), in the coordinates of the client
// widget it lives in; ShowActive then picks the one that shows.
void TPageControl::LayoutTabs() {
    if (destroying_)
        return;
    const QRect c = view_->layoutNow();
    for (TTabSheet* p : pages_)
        if (QWidget* w = p->Widget())
            w->setGeometry(0, 0, c.width(), c.height());
    ShowActive();
}

// A page shows only while it is active and its own Visible is set, so hiding the active page
// leaves the client blank.
void TPageControl::ShowActive() {
    for (TTabSheet* p : pages_)
        if (QWidget* w = p->Widget())
            w->setVisible(p == active_ && p->Visible());
}

// ---------------------------------------------------------------- TTabControl

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
    // Any change to the tab strings rebuilds the row; the destructor clears this so tabs_ no
    // longer calls into the control.
    tabs_.OnChanged = [this] { RebuildTabs(); };
}

TTabControl::~TTabControl() {
    tabs_.OnChanged = nullptr;
}

// Child controls align inside the client widget rather than the whole view, so they stay clear of
// the tabs; with no view the widget itself is used.
QWidget* TTabControl::ClientWidget() const {
    return view_ ? view_->client : Widget();
}

TRect TTabControl::AlignArea() const {
    const QWidget* c = ClientWidget();
    return TRect(0, 0, c->width(), c->height());
}

// Out-of-range values are ignored, and -1 clears tabIndex_ but leaves the bar's current tab. The
// blocker keeps this change from raising a bar signal.
void TTabControl::SetTabIndex(int index) {
    if (index < -1 || index >= tabs_.Count())
        return;
    tabIndex_ = index;
    const QSignalBlocker block(view_->bar);
    if (index >= 0)
        view_->bar->setCurrentIndex(index);
}

// Renames existing tabs only: as many as both lists have, never adding or removing one.
void TTabControl::SetTabTexts(const std::vector<std::string>& texts) {
    tabs_.BeginUpdate();
    for (int i = 0; i < tabs_.Count() && std::size_t(i) < texts.size(); ++i)
        tabs_.SetString(i, texts[std::size_t(i)]);
    tabs_.EndUpdate();
}

void TTabControl::RebuildTabs() {
    ndui::TabBar* bar = view_->bar;
    const QSignalBlocker block(bar);
    while (bar->count() > 0)
        bar->removeTab(bar->count() - 1);
    for (int i = 0; i < tabs_.Count(); ++i)
        bar->addTab(Qs(tabs_.Strings(i)));
    // Keeps the selection inside the new count, e.g. tabIndex_ 4 with 3 tabs becomes 2, and no
    // tabs gives -1.
    if (tabs_.Count() == 0)
        tabIndex_ = -1;
    else if (tabIndex_ < 0)
        tabIndex_ = 0; // the first tab is selected as soon as there is one
    else if (tabIndex_ >= tabs_.Count())
        tabIndex_ = tabs_.Count() - 1;
    if (tabIndex_ >= 0)
        bar->setCurrentIndex(tabIndex_);
    bar->setVisible(bar->count() > 0);
    LayoutTabs();
}

// Places the row and the client, then realigns child controls to the new client area.
void TTabControl::LayoutTabs() {
    view_->layoutNow();
    Realign();
}

bool TTabControl::UserSelectsTab(int tabIndex) {
    if (tabIndex == tabIndex_ || tabIndex < 0 || tabIndex >= tabs_.Count())
        return false;
    return ChangeTab([&] { SetTabIndex(tabIndex); });
}

// ---------------------------------------------------------------- TTrackBar

namespace ndui {

class TrackView : public NdWidget<QSlider> {
public:
    explicit TrackView(TTrackBar* bar) : NdWidget<QSlider>(bar), bar_(bar) {}

protected:
    // Draws the selection band over the standard slider, only when selEnd_ lies past selStart_.
    // Positions come from sliderPositionFromValue over the groove length less the handle, then
    // move half a handle so the band meets the handle's centre. Example: groove 200 wide, handle
    // 20, range 0..100, value 50: span 180, position 90, plus 10 gives 100 from the groove's left.
    void paintEvent(QPaintEvent* e) override {
        QSlider::paintEvent(e);
        if (bar_->selEnd_ <= bar_->selStart_)
            return;
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        const bool horizontal = orientation() == Qt::Horizontal;
        const int handleLen = horizontal ? handle.width() : handle.height();
        const int span = (horizontal ? groove.width() : groove.height()) - handleLen;
        auto at = [&](int v) {
            v = std::clamp(v, minimum(), maximum());
            return QStyle::sliderPositionFromValue(minimum(), maximum(), v, std::max(0, span),
                                                   opt.upsideDown) +
                   handleLen / 2;
        };
        int a = at(bar_->selStart_), b = at(bar_->selEnd_);
        // Inverted appearance can put the end's pixel before the start's.
        if (a > b)
            std::swap(a, b);
        QPainter p(this);
        const QColor band = palette().color(QPalette::Highlight);
        // A band five pixels thick centred on the groove's middle line, covering both end pixels.
        if (horizontal)
            p.fillRect(QRect(groove.left() + a, groove.center().y() - 2, b - a + 1, 5), band);
        else
            p.fillRect(QRect(groove.center().x() - 2, groove.top() + a, 5, b - a + 1), band);
    }

private:
    TTrackBar* bar_;
};

} // namespace ndui

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner, new ndui::TrackView(this)) {
    view_ = static_cast<ndui::TrackView*>(Widget());
    // Values equal to position_ are dropped; otherwise position_ is stored before Changed runs, so
    // OnChange reads the new position.
    QObject::connect(view_, &QSlider::valueChanged, view_, [this](int v) {
        if (v == position_)
            return;
        position_ = v;
        Dispatch(this, [this] { Changed(); });
    });
    // Pushes the field defaults to the slider before any setter runs.
    Apply();
}

TTrackBar::~TTrackBar() {
    QObject::disconnect(view_, nullptr, view_, nullptr);
}

void TTrackBar::Apply() {
    const QSignalBlocker block(view_);
    view_->setOrientation(orientation_ == trVertical ? Qt::Vertical : Qt::Horizontal);
    // Min at the top of a vertical bar, the keys following the look.
    view_->setInvertedAppearance(orientation_ == trVertical);
    view_->setInvertedControls(orientation_ == trVertical);
    view_->setRange(min_, max_);
    view_->setValue(position_);
    view_->setPageStep(pageSize_);
    view_->setSingleStep(lineSize_);
    view_->setTickInterval(frequency_);
    // tsNone hides ticks whatever tickMarks_ says; any mark other than both or top-left draws them
    // below.
    if (tickStyle_ == tsNone)
        view_->setTickPosition(QSlider::NoTicks);
    else if (tickMarks_ == tmBoth)
        view_->setTickPosition(QSlider::TicksBothSides);
    else if (tickMarks_ == tmTopLeft)
        view_->setTickPosition(QSlider::TicksAbove);
    else
        view_->setTickPosition(QSlider::TicksBelow);
    view_->update();
}

void TTrackBar::Changed() {
    if (OnChange)
        OnChange(this);
}

// A max below min is raised to min and the position clamped into the range before anything is
// stored; OnChange fires only when the stored position really moves. Example: position 50 and
// SetParams(50, 0, 30) stores 30 and fires OnChange.
void TTrackBar::SetParams(int position, int min, int max) {
    if (max < min)
        max = min;
    position = std::clamp(position, min, max);
    const bool moved = position != position_;
    min_ = min;
    max_ = max;
    position_ = position;
    Apply();
    if (moved)
        Changed();
}

// Raising min past max drags max along; SetMax lowers min the same way.
void TTrackBar::SetMin(int v) {
    SetParams(position_, v, std::max(v, max_));
}
void TTrackBar::SetMax(int v) {
    SetParams(position_, std::min(min_, v), v);
}
void TTrackBar::SetPosition(int v) {
    SetParams(v, min_, max_);
}

// Page, line and tick steps are kept at 1 or more.
void TTrackBar::SetPageSize(int v) {
    pageSize_ = std::max(1, v);
    Apply();
}
void TTrackBar::SetLineSize(int v) {
    lineSize_ = std::max(1, v);
    Apply();
}
void TTrackBar::SetFrequency(int v) {
    frequency_ = std::max(1, v);
    Apply();
}
void TTrackBar::SetOrientation(TTrackBarOrientation o) {
    orientation_ = o;
    Apply();
}
void TTrackBar::SetTickMarks(TTickMark t) {
    tickMarks_ = t;
    Apply();
}
void TTrackBar::SetTickStyle(TTickStyle t) {
    tickStyle_ = t;
    Apply();
}
// Only a repaint is needed: the band reads the selection from the control as it paints.
void TTrackBar::SetSelStart(int v) {
    selStart_ = v;
    view_->update();
}
void TTrackBar::SetSelEnd(int v) {
    selEnd_ = v;
    view_->update();
}

// ---------------------------------------------------------------- TUpDown

namespace ndui {

class UpDownView : public NdWidget<QWidget> {
public:
    // Both buttons repeat while held, and each click goes through Dispatch to ClickButton.
    explicit UpDownView(TUpDown* ud) : NdWidget<QWidget>(ud), ud_(ud) {
        next = new QToolButton(this);
        prev = new QToolButton(this);
        for (QToolButton* b : {next, prev}) {
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
        }
        QObject::connect(next, &QToolButton::clicked, this,
                         [this] { Dispatch(ud_, [this] { ud_->ClickButton(btNext); }); });
        QObject::connect(prev, &QToolButton::clicked, this,
                         [this] { Dispatch(ud_, [this] { ud_->ClickButton(btPrev); }); });
        arrange();
    }
    // The control is not constructed yet while its widget is: the view
    // keeps the orientation itself.
    bool vertical = true;
    // Next is up or right and prev down or left; an odd size gives the spare pixel to the second
    // button. Example: height 21 gives next 10 rows and prev 11.
    void arrange() {
        next->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
        prev->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
        const int w = width(), h = height();
        if (vertical) {
            next->setGeometry(0, 0, w, h / 2);
            prev->setGeometry(0, h / 2, w, h - h / 2);
        } else {
            prev->setGeometry(0, 0, w / 2, h);
            next->setGeometry(w / 2, 0, w - w / 2, h);
        }
    }
    QToolButton* next;
    QToolButton* prev;

protected:
    void resizeEvent(QResizeEvent*) override { arrange(); }

private:
    TUpDown* ud_;
};

} // namespace ndui

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner, new ndui::UpDownView(this)) {
    view_ = static_cast<ndui::UpDownView*>(Widget());
    view_->setFocusPolicy(Qt::NoFocus);
    view_->arrange();
}

TUpDown::~TUpDown() = default;

// Min and max may be reversed; the position is clamped between the lower and the higher of them,
// without the change handlers.
void TUpDown::SetMin(short v) {
    min_ = v;
    position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
}

void TUpDown::SetMax(short v) {
    max_ = v;
    position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
}

void TUpDown::SetOrientation(TUDOrientation o) {
    orientation_ = o;
    view_->vertical = o == udVertical;
    view_->arrange();
}

// OnChangingEx gets allow first, with the proposed value and direction, then OnChanging; the
// position is stored only if allow is still true after both.
bool TUpDown::TryPosition(int v, TUpDownDirection direction) {
    bool allow = true;
    if (OnChangingEx)
        OnChangingEx(this, allow, short(v), direction);
    if (OnChanging)
        OnChanging(this, allow);
    if (allow)
        position_ = short(v);
    return allow;
}

// Moves made by code still pass the change handlers, with updNone as direction.
void TUpDown::SetPosition(int v) {
    v = std::clamp(v, int(std::min(min_, max_)), int(std::max(min_, max_)));
    if (v != position_)
        TryPosition(v, updNone);
}

// With reversed min and max the step flips sign, so next still heads toward max. Past either end
// the value wraps to the other end with wrap_, else stops there. Example: 0..10, increment 3,
// position 9, next: 12 becomes 10, or 0 with wrap. OnClick runs even when the position stayed or
// was refused.
void TUpDown::ClickButton(TUDBtnType button) {
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    const int step = (button == btNext ? 1 : -1) * increment_ * (max_ < min_ ? -1 : 1);
    int v = position_ + step;
    if (v > hi)
        v = wrap_ ? lo : hi;
    if (v < lo)
        v = wrap_ ? hi : lo;
    if (v != position_)
        TryPosition(v, button == btNext ? updUp : updDown);
    if (OnClick)
        OnClick(this, button);
}

// ---------------------------------------------------------------- TDateTimePicker

namespace ndui {

class DatePickerView : public NdWidget<QDateTimeEdit> {
public:
    explicit DatePickerView(TDateTimePicker* p) : NdWidget<QDateTimeEdit>(p) {}
};

namespace {
// Day zero for TDateTime here: the integer part counts days from this date and the fraction is the
// time of day.
const QDate kEpoch(1899, 12, 30);

// floor keeps the fraction non-negative before day zero: -1.25 becomes day -2 at 0.75, 18:00.
// Milliseconds are rounded and capped at the day's last one, so a fraction near 1 does not roll
// into the next day.
QDateTime ToQDateTime(TDateTime v) {
    const double days = std::floor(v);
    const double frac = v - days;
    const QDate d = kEpoch.addDays(qint64(days));
    const int ms = int(std::llround(frac * 86400000.0));
    return QDateTime(d, QTime(0, 0).addMSecs(std::min(ms, 86399999)));
}

TDateTime FromQDateTime(const QDateTime& dt) {
    return double(kEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// The short date pattern of the locale ("yyyy/mm/dd") as Qt writes it.
QString QtDatePattern(const std::string& pattern) {
    QString out;
    // m and M both become Qt's M, since Qt reads m as minutes; / becomes the locale's separator; d
    // and y pass through; anything else is quoted as a literal. Example: "yyyy/mm/dd" with
    // separator '-' gives "yyyy-MM-dd".
    for (char c : pattern) {
        if (c == 'm' || c == 'M')
            out += 'M';
        else if (c == '/')
            out += QChar(DateSeparator());
        else if (c == 'd' || c == 'y')
            out += QChar(c);
        else
            out += QString("'") + QChar(c) + "'";
    }
    return out;
}
} // namespace

} // namespace ndui

TDateTimePicker::TDateTimePicker(TComponent* AOwner)
    : TWinControl(AOwner, new ndui::DatePickerView(this)) {
    view_ = static_cast<ndui::DatePickerView*>(Widget());
    view_->setMinimumDate(QDate(1900, 1, 1));
    view_->setMaximumDate(QDate(9999, 12, 31));
    value_ = Now();
    // Example: value_ 45000.5 in date kind, the user picks day 45001: the result is 45001.5, the
    // time of day kept.
    QObject::connect(view_, &QDateTimeEdit::dateTimeChanged, view_, [this](const QDateTime& dt) {
        TDateTime v = ndui::FromQDateTime(dt);
        // The part not shown stays as it was.
        if (kind_ == dtkDate)
            v = std::floor(v) + (value_ - std::floor(value_));
        else
            v = std::floor(value_) + (v - std::floor(v));
        // An edit that leaves value_ unchanged raises no OnChange.
        if (v == value_)
            return;
        value_ = v;
        if (OnChange)
            Dispatch(this, [this] { OnChange(this); });
    });
    Show();
}

TDateTimePicker::~TDateTimePicker() {
    QObject::disconnect(view_, nullptr, view_, nullptr);
}

// Date kind gets a calendar popup and either the locale's short pattern or a fixed long one; time
// kind shows hours, minutes and seconds. The blocker keeps setDateTime from coming back into
// value_ through the signal.
void TDateTimePicker::Show() {
    const QSignalBlocker block(view_);
    view_->setCalendarPopup(kind_ == dtkDate);
    if (kind_ == dtkDate)
        view_->setDisplayFormat(dateFormat_ == dfShort ? ndui::QtDatePattern(ShortDateFormat())
                                                       : QString("dddd, MMMM d, yyyy"));
    else
        view_->setDisplayFormat("HH:mm:ss");
    view_->setDateTime(ndui::ToQDateTime(value_));
}

void TDateTimePicker::SetDateTime(TDateTime v) {
    value_ = v;
    Show();
}
TDateTime TDateTimePicker::Date() const {
    return std::floor(value_);
}
// Replaces the day and keeps the current time of day; SetTime does the reverse.
void TDateTimePicker::SetDate(TDateTime v) {
    SetDateTime(std::floor(v) + (value_ - std::floor(value_)));
}
TDateTime TDateTimePicker::Time() const {
    return value_ - std::floor(value_);
}
void TDateTimePicker::SetTime(TDateTime v) {
    SetDateTime(std::floor(value_) + (v - std::floor(v)));
}
void TDateTimePicker::SetKind(TDateTimeKind k) {
    kind_ = k;
    Show();
}
void TDateTimePicker::SetDateFormat(TDTDateFormat f) {
    dateFormat_ = f;
    Show();
}
std::string TDateTimePicker::Text() const {
    return Ss(view_->text());
}

// ---------------------------------------------------------------- TRichEdit

namespace ndui {

class RichView : public NdWidget<QTextEdit> {
public:
    // Pasted rich text is taken as plain text, and there is no undo stack.
    explicit RichView(TRichEdit* r) : NdWidget<QTextEdit>(r) {
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
    }
    // An empty first line added on purpose (a document always has one block).
    bool emptyLine = false;
};

} // namespace ndui

TRichEdit::TRichEdit(TComponent* AOwner)
    : TWinControl(AOwner, new ndui::RichView(this)), lines_(this), selAttributes_(this) {
    view_ = static_cast<ndui::RichView*>(Widget());
    // Also fires for edits made through the lines, since no blocker is used there.
    QObject::connect(view_, &QTextEdit::textChanged, view_, [this] {
        if (OnChange)
            Dispatch(this, [this] { OnChange(this); });
    });
    SetScrollBars(ssNone);
    SetWordWrap(true);
}

TRichEdit::~TRichEdit() {
    QObject::disconnect(view_, nullptr, view_, nullptr);
}

// A document always holds one block, so an empty document and one holding a single empty line look
// alike; emptyLine tells them apart. A length of 1 or less means the block holds only its
// terminator.
int TRichLines::Count() const {
    QTextDocument* doc = owner_->view_->document();
    if (doc->blockCount() == 1 && doc->firstBlock().length() <= 1 && !owner_->view_->emptyLine)
        return 0;
    return doc->blockCount();
}

std::string TRichLines::Strings(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return Ss(owner_->view_->document()->findBlockByNumber(index).text());
}

// The first line goes into the existing empty block, each later one into a new block at the end,
// in the control's font colour. Adding an empty string to an empty document sets emptyLine so that
// Count says 1 and not 0.
int TRichLines::Add(const std::string& s) {
    ndui::RichView* v = owner_->view_;
    QTextCursor c(v->document());
    QTextCharFormat plain;
    plain.setForeground(ToQColor(owner_->Font()->Color()));
    const bool empty = Count() == 0;
    c.movePosition(QTextCursor::End);
    if (!empty)
        c.insertBlock(QTextBlockFormat(), plain);
    c.setCharFormat(plain);
    c.insertText(Qs(s), plain);
    v->emptyLine = v->emptyLine || (empty && s.empty());
    return Count() - 1;
}

// Deleting the only line clears the document. Otherwise a block's text goes with the separator
// after it, or, for the last block, with the one before it, so no empty block stays. Example:
// lines a and b, deleting b removes positions 1 to 3, leaving a.
void TRichLines::Delete(int index) {
    const int n = Count();
    if (index < 0 || index >= n)
        return;
    ndui::RichView* v = owner_->view_;
    if (n == 1) {
        v->clear();
        v->emptyLine = false;
        return;
    }
    QTextDocument* doc = v->document();
    const QTextBlock b = doc->findBlockByNumber(index);
    QTextCursor c(doc);
    if (index + 1 < n) {
        c.setPosition(b.position());
        c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    } else {
        c.setPosition(b.position() - 1);
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}

void TRichLines::Clear() {
    owner_->view_->clear();
    owner_->view_->emptyLine = false;
}

// Every line, the last included, ends with CR LF.
std::string TRichLines::Text() const {
    std::string out;
    for (int i = 0; i < Count(); ++i)
        out += Strings(i) + "\r\n";
    return out;
}

TColor TTextAttributes::Color() const {
    return FromQColor(owner_->view_->textCursor().charFormat().foreground().color());
}

// Applied to the selection through a cursor copy and to the current format, so text typed next
// takes it too; SetStyle does the same.
void TTextAttributes::SetColor(TColor c) {
    QTextCharFormat f;
    f.setForeground(ToQColor(c));
    QTextCursor cur = owner_->view_->textCursor();
    cur.mergeCharFormat(f);
    owner_->view_->mergeCurrentCharFormat(f);
}

TFontStyles TTextAttributes::Style() const {
    const QTextCharFormat f = owner_->view_->textCursor().charFormat();
    TFontStyles s = 0;
    if (f.fontWeight() >= QFont::Bold)
        s |= fsBold;
    if (f.fontItalic())
        s |= fsItalic;
    if (f.fontUnderline())
        s |= fsUnderline;
    if (f.fontStrikeOut())
        s |= fsStrikeOut;
    return s;
}

// Every style flag is written, cleared ones as off, so the new style replaces the old rather than
// adding to it.
void TTextAttributes::SetStyle(TFontStyles s) {
    QTextCharFormat f;
    f.setFontWeight((s & fsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s & fsItalic);
    f.setFontUnderline(s & fsUnderline);
    f.setFontStrikeOut(s & fsStrikeOut);
    QTextCursor cur = owner_->view_->textCursor();
    cur.mergeCharFormat(f);
    owner_->view_->mergeCurrentCharFormat(f);
}

void TRichEdit::SetReadOnly(bool on) {
    readOnly_ = on;
    view_->setReadOnly(on);
}

void TRichEdit::SetWordWrap(bool on) {
    wordWrap_ = on;
    view_->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// Each bar is always on or always off; none appears only when needed.
void TRichEdit::SetScrollBars(TScrollStyle s) {
    scrollBars_ = s;
    const bool v = s == ssVertical || s == ssBoth;
    const bool h = s == ssHorizontal || s == ssBoth;
    view_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// characterCount includes the document's final separator, hence the minus one; an empty document
// gives 0.
int TRichEdit::GetTextLen() const {
    return std::max(0, view_->document()->characterCount() - 1);
}

int TRichEdit::SelStart() const {
    return view_->textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int pos) {
    QTextCursor c = view_->textCursor();
    c.setPosition(std::clamp(pos, 0, GetTextLen()));
    view_->setTextCursor(c);
}

int TRichEdit::SelLength() const {
    const QTextCursor c = view_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

// Keeps the start and stretches the selection forward, clamped to the text; a negative length
// gives an empty selection at the start.
void TRichEdit::SetSelLength(int n) {
    QTextCursor c = view_->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(0, n), 0, GetTextLen()), QTextCursor::KeepAnchor);
    view_->setTextCursor(c);
}

// Qt writes paragraph breaks in a selection as U+2029; they become CR LF to match Text.
std::string TRichEdit::SelText() const {
    QString t = view_->textCursor().selectedText();
    t.replace(QChar(0x2029), QString("\r\n"));
    return Ss(t);
}

void TRichEdit::SelectAll() {
    view_->selectAll();
}

// -1 for a line number past the end.
int TRichEdit::LineStart(int line) const {
    const QTextBlock b = view_->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

void TRichEdit::Clear() {
    lines_.Clear();
}

std::string TRichEdit::Caption() const {
    return lines_.Text();
}

// Splits the caption at CR, LF or CR LF, one line per piece, a CR LF pair counting as one break. A
// trailing break adds no empty line and an empty caption leaves no lines. Example: "a\r\nb\n"
// gives lines a and b.
void TRichEdit::CaptionChanged() {
    const std::string text = TWinControl::Caption();
    lines_.Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines_.Add(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}
