/*
 * Progress bar, status bar and toolbar controls backed by Qt widgets. TProgressBar keeps min, max
 * and position itself, clamps the position, and copies all three to its QProgressBar. TStatusBar
 * owns panels allocated on the heap and paints them itself on its widget's paint event, placing
 * them left to right with the last one stretched to the edge. TToolBar and TToolButton keep a
 * two-way link, the bar's buttons_ list and each button's toolBar_, which InsertButton and
 * RemoveButton keep in step; Arrange lays the visible buttons out in a single row.
 */
#include "platform/ui/Bars.h"

#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

// ---- TProgressBar ----------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner)
    : TWinControl(AOwner, new NdWidget<QProgressBar>(this)),
      bar_(static_cast<QProgressBar*>(Widget())) {
    bar_->resize(150, 16);
    bar_->setTextVisible(false);
    bar_->setFocusPolicy(Qt::NoFocus);
    Apply();
}

void TProgressBar::Apply() {
    // The Qt maximum is never below the minimum: with min 10 and max 5 the range becomes 10..10.
    bar_->setRange(min_, std::max(min_, max_));
    bar_->setValue(position_);
}

void TProgressBar::SetMin(int v) {
    min_ = v;
    // A change of bounds clamps the stored position again: with min 0, max 100 and position 80,
    // SetMax(50) leaves the position at 50.
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    Apply();
}

void TProgressBar::SetMax(int v) {
    max_ = v;
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    Apply();
}

void TProgressBar::SetPosition(int v) {
    position_ = std::clamp(v, min_, std::max(min_, max_));
    // Only the value is sent to Qt, because the range has not changed.
    bar_->setValue(position_);
}

// ---- TStatusBar ------------------------------------------------------------

void TStatusPanel::SetText(const std::string& s) {
    text_ = s;
    // A panel has no widget of its own, so each setter repaints the whole bar.
    bar_->Invalidate();
}

void TStatusPanel::SetWidth(int w) {
    // A negative width becomes 0, so the running sums in PanelRect never move backward.
    width_ = std::max(0, w);
    bar_->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    bar_->Invalidate();
}

void TStatusPanel::SetBevel(TStatusPanelBevel b) {
    bevel_ = b;
    bar_->Invalidate();
}

void TStatusPanel::SetStyle(TStatusPanelStyle s) {
    style_ = s;
    bar_->Invalidate();
}

int TStatusPanel::Index() const {
    auto& l = bar_->panels_;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner, new NdWidget<QWidget>(this)) {
    Widget()->resize(200, 19);
    Widget()->setFocusPolicy(Qt::NoFocus);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() {
    // The bar owns its panels; this deletes every one of them.
    ClearPanels();
}

TStatusPanel* TStatusBar::Panels(int index) const {
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return panels_[static_cast<size_t>(index)];
}

TStatusPanel* TStatusBar::AddPanel() {
    panels_.push_back(new TStatusPanel(this));
    Invalidate();
    return panels_.back();
}

void TStatusBar::ClearPanels() {
    for (TStatusPanel* p : panels_)
        delete p;
    panels_.clear();
    Invalidate();
}

TRect TStatusBar::PanelRect(int index) const {
    if (index < 0 || index >= PanelCount())
        return {};
    int x = 0;
    // A panel's left edge is the sum of the widths of the panels before it.
    for (int i = 0; i < index; ++i)
        x += panels_[static_cast<size_t>(i)]->Width();
    // The last panel stretches to the bar's right edge whatever its own width. With widths 50 and
    // 80 on a bar 200 wide, panel 1 spans x 50 to 198 (right - 2); max keeps the rectangle from
    // turning inside out on a narrow bar.
    int right =
        index == PanelCount() - 1 ? Width() : x + panels_[static_cast<size_t>(index)]->Width();
    return TRect(x, 2, std::max(x, right - 2), Height());
}

void TStatusBar::SetSimplePanel(bool v) {
    simplePanel_ = v;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& s) {
    simpleText_ = s;
    Invalidate();
}

void TStatusBar::EventAfter(QObject* receiver, QEvent* e) {
    if (e->type() == QEvent::Paint && receiver == Widget()) {
        QPainter p(Widget());
        p.setFont(ToQFont(*Font()));
        p.setPen(ToQColor(Font()->Color()));
        auto drawText = [&](const TRect& r, const std::string& text, TAlignment a) {
            // The text is inset 3 pixels from each side of the panel.
            QRect qr = ToQRect(r).adjusted(3, 0, -3, 0);
            int flags = Qt::AlignVCenter | (a == taCenter         ? Qt::AlignHCenter
                                            : a == taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignLeft);
            p.drawText(qr, flags, Qs(text));
        };
        // In simple mode only simpleText_ is painted, across the whole bar, and the panels are not
        // drawn.
        if (simplePanel_) {
            drawText(TRect(0, 0, Width(), Height()), simpleText_, taLeftJustify);
            return;
        }
        for (int i = 0; i < PanelCount(); ++i) {
            TStatusPanel* panel = panels_[static_cast<size_t>(i)];
            TRect r = PanelRect(i);
            if (panel->Bevel() != pbNone) {
                // A lowered bevel has dark top and left edges and light bottom and right edges; a
                // raised bevel swaps the two colours.
                QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
                if (panel->Bevel() == pbRaised)
                    std::swap(light, dark);
                QRect qr = ToQRect(r).adjusted(0, 0, -1, -1);
                p.setPen(dark);
                p.drawLine(qr.topLeft(), qr.topRight());
                p.drawLine(qr.topLeft(), qr.bottomLeft());
                p.setPen(light);
                p.drawLine(qr.bottomLeft(), qr.bottomRight());
                p.drawLine(qr.topRight(), qr.bottomRight());
                // The pen goes back to the font colour so the text that follows is not drawn in a
                // bevel colour.
                p.setPen(ToQColor(Font()->Color()));
            }
            if (panel->Style() == psOwnerDraw && OnDrawPanel) {
                // canvas_ draws with this painter within the client rectangle while the guard
                // lives, and it is given the bar's font before the handler runs.
                const TCanvas::PaintGuard paint(canvas_, &p, ClientRect());
                *canvas_.Font() = *Font();
                OnDrawPanel(this, panel, r);
            } else {
                drawText(r, panel->Text(), panel->Alignment());
            }
        }
        // Paint events of the bar's widget end here and are not passed to TWinControl::EventAfter.
        return;
    }
    TWinControl::EventAfter(receiver, e);
}

// ---- TToolButton -----------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner)
    : TControl(AOwner, new NdWidget<QToolButton>(this)),
      button_(static_cast<QToolButton*>(Widget())) {
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setAutoRaise(true);
    button_->resize(23, 22);
    // A click does nothing on a separator or divider. A check-style button flips its own down_
    // state; other styles call UpdateLook so that the widget shows what the control's state says.
    // Click runs after either step.
    QObject::connect(button_, &QToolButton::clicked, [this](bool) {
        Dispatch(this, [this] {
            if (style_ == tbsSeparator || style_ == tbsDivider)
                return;
            if (style_ == tbsCheck)
                SetDown(!down_);
            else
                UpdateLook();
            Click();
        });
    });
}

TToolButton::~TToolButton() {
    // The button takes itself out of its bar so buttons_ holds no pointer to a destroyed button.
    if (toolBar_)
        toolBar_->RemoveButton(this);
}

void TToolButton::SetParent(TWinControl* parent) {
    // Giving a button a toolbar as parent goes through InsertButton at the end of the bar, which
    // sets the parent itself. Giving it the same bar again falls through to the plain SetParent.
    auto* bar = dynamic_cast<TToolBar*>(parent);
    if (bar && bar != toolBar_) {
        bar->InsertButton(bar->ButtonCount(), this);
        return;
    }
    // When the button moves from its bar to a parent that is not a toolbar, it leaves the bar's
    // list first.
    if (!bar && toolBar_)
        toolBar_->RemoveButton(this);
    TControl::SetParent(parent);
}

void TToolButton::UpdateLook() {
    // Blocking signals keeps the state changes made below from emitting any signal of the button
    // while they are applied.
    const QSignalBlocker block(button_);
    bool separator = style_ == tbsSeparator || style_ == tbsDivider;
    // Separators and dividers are always disabled and drawn with no text and no icon.
    button_->setEnabled(!separator && Enabled());
    button_->setCheckable(style_ == tbsCheck);
    button_->setChecked(style_ == tbsCheck && down_);
    if (separator) {
        button_->setText(QString());
        button_->setIcon(QIcon());
        return;
    }
    bool captions = toolBar_ && toolBar_->ShowCaptions();
    QIcon icon;
    // The index is checked against the image list's count; an index out of range, or no list at
    // all, gives no icon.
    if (toolBar_ && toolBar_->Images() && imageIndex_ >= 0 &&
        imageIndex_ < toolBar_->Images()->Count())
        icon = toolBar_->Images()->Icon(imageIndex_);
    button_->setIcon(icon);
    button_->setText(Qs(Caption()));
    // The tooltip falls back to the caption when there is no hint.
    button_->setToolTip(Qs(Hint().empty() ? Caption() : Hint()));
    // With captions on, the button shows text under its icon, or text only when it has no icon;
    // with captions off it shows only the icon.
    button_->setToolButtonStyle(
        captions ? (icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon)
                 : Qt::ToolButtonIconOnly);
    // A menu is attached only when the style is dropdown and a menu is set; otherwise any earlier
    // menu is removed.
    if (style_ == tbsDropDown && DropdownMenu) {
        button_->setMenu(DropdownMenu->QtMenu());
        button_->setPopupMode(QToolButton::MenuButtonPopup);
    } else {
        button_->setMenu(nullptr);
    }
}

void TToolButton::SetStyle(TToolButtonStyle s) {
    style_ = s;
    UpdateLook();
    if (toolBar_)
        toolBar_->Arrange();
}

void TToolButton::SetImageIndex(int i) {
    imageIndex_ = i;
    UpdateLook();
}

void TToolButton::SetDown(bool v) {
    down_ = v;
    UpdateLook();
}

void TToolButton::CaptionChanged() {
    UpdateLook();
    if (toolBar_)
        toolBar_->Arrange();
}

void TToolButton::EventAfter(QObject* receiver, QEvent* e) {
    // A divider is drawn as two vertical lines, shadow then highlight, one pixel apart at the
    // button's middle.
    if (e->type() == QEvent::Paint && style_ == tbsDivider) {
        QPainter p(button_);
        int x = button_->width() / 2 - 1;
        p.setPen(ToQColor(clBtnShadow));
        p.drawLine(x, 1, x, button_->height() - 2);
        p.setPen(ToQColor(clBtnHighlight));
        p.drawLine(x + 1, 1, x + 1, button_->height() - 2);
    }
    TControl::EventAfter(receiver, e);
}

// ---- TToolBar --------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner, new NdWidget<QWidget>(this)) {
    Widget()->resize(200, 29);
    Widget()->setFocusPolicy(Qt::NoFocus);
    SetAlign(alTop);
}

TToolBar::~TToolBar() {
    // The bar does not delete its buttons. It only unlinks them, so a button destroyed later does
    // not call RemoveButton on a bar that no longer exists.
    auto list = buttons_;
    for (TToolButton* b : list)
        b->toolBar_ = nullptr;
    buttons_.clear();
}

TToolButton* TToolBar::Buttons(int index) const {
    if (index < 0 || index >= ButtonCount())
        return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void TToolBar::InsertButton(int index, TToolButton* b) {
    if (!b)
        return;
    // A button coming from another bar is removed there first, which also rearranges that bar. A
    // button already on this bar is removed too, so `index` then counts the list without it.
    if (b->toolBar_)
        b->toolBar_->RemoveButton(b);
    index = std::clamp(index, 0, ButtonCount());
    buttons_.insert(buttons_.begin() + index, b);
    b->toolBar_ = this;
    // The base SetParent is named explicitly because TToolButton::SetParent would call
    // InsertButton again.
    b->TControl::SetParent(this);
    if (b->style_ == tbsSeparator || b->style_ == tbsDivider) {
        // 23 is the width the button constructor sets, so a separator still at that width is
        // narrowed to 8, while a width the caller chose is kept.
        if (b->Width() == 23)
            b->SetWidth(8);
    }
    b->UpdateLook();
    Arrange();
}

void TToolBar::RemoveButton(TToolButton* b) {
    auto it = std::find(buttons_.begin(), buttons_.end(), b);
    if (it == buttons_.end())
        return;
    buttons_.erase(it);
    b->toolBar_ = nullptr;
    // The base SetParent is named explicitly here for the same reason, to stay out of
    // TToolButton::SetParent.
    b->TControl::SetParent(nullptr);
    Arrange();
}

void TToolBar::DeleteAllButtons() {
    // Each delete runs ~TToolButton, which calls RemoveButton and shortens buttons_; that is what
    // makes this loop end.
    while (!buttons_.empty())
        delete buttons_.back();
}

void TToolBar::SetImages(TImageList* images) {
    images_ = images;
    for (TToolButton* b : buttons_)
        b->UpdateLook();
    Arrange();
}

void TToolBar::SetShowCaptions(bool v) {
    showCaptions_ = v;
    for (TToolButton* b : buttons_)
        b->UpdateLook();
    Arrange();
}

void TToolBar::SetButtonSize(int w, int h) {
    // Sizes below 1 are raised to 1.
    buttonWidth_ = std::max(1, w);
    buttonHeight_ = std::max(1, h);
    Arrange();
}

void TToolBar::Arrange() {
    int x = 0;
    for (TToolButton* b : buttons_) {
        // Hidden buttons take no space in the row.
        if (!b->Visible())
            continue;
        bool separator = b->Style() == tbsSeparator || b->Style() == tbsDivider;
        int w = separator ? b->Width() : buttonWidth_;
        // With captions shown, a button grows to its widget's size hint but is never narrower than
        // buttonWidth_.
        if (!separator && showCaptions_)
            w = std::max(buttonWidth_, b->button_->sizeHint().width());
        // Every button sits at y 2 with the same height, and x keeps adding up: widths 23, 8 and
        // 23 put the buttons at x 0, 23 and 31.
        b->FrameWidget()->setGeometry(x, 2, w, buttonHeight_);
        x += w;
    }
}
