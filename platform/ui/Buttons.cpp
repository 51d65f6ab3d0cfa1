/*
 * Gives a TBitBtn its standard caption, modal result and default or cancel role from its kind, and
 * lets a bkClose button close its form. Runs speed buttons on a checkable QToolButton whose
 * checked state is always overwritten from down_ by Reflect, so group rules, not Qt's toggle,
 * decide which buttons are down. Each press is recorded in a shared list of held buttons.
 * EndPress, reached from a real release, a lost-release sign, EndHeldPresses or destruction, takes
 * the button off that list and reports one OnMouseUp. It then marks the press as stray so that the
 * late real release and its drag are swallowed.
 */
#include "platform/ui/Buttons.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtBridge.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

// ---- TBitBtn ---------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

// kind_ is stored even for bkCustom, which leaves caption, ModalResult and the default and cancel
// roles as they were. The table is indexed by the enum value, so its eleven entries must follow
// TBitBtnKind's order. A caption already set is kept: SetKind(bkNo) on an empty button gives
// "&No", mrNo, default off and cancel on.
void TBitBtn::SetKind(TBitBtnKind k) {
    kind_ = k;
    struct KindInfo {
        const char* caption;
        TModalResult result;
    };
    static const KindInfo info[] = {{"", mrNone},          {"OK", mrOk},       {"Cancel", mrCancel},
                                    {"&Help", mrNone},     {"&Yes", mrYes},    {"&No", mrNo},
                                    {"&Close", mrNone},    {"Abort", mrAbort}, {"&Retry", mrRetry},
                                    {"&Ignore", mrIgnore}, {"&All", mrAll}};
    if (k == bkCustom)
        return;
    if (Caption().empty())
        SetCaption(info[k].caption);
    ModalResult = info[k].result;
    // Only OK and Yes become default and only Cancel and No become cancel; every other kind clears
    // both roles.
    SetDefault(k == bkOK || k == bkYes);
    SetCancel(k == bkCancel || k == bkNo);
}

// A bkClose button with a parent form runs the normal click first, so OnClick sees the form still
// open, then closes it; without a form it clicks like any button.
void TBitBtn::Click() {
    if (kind_ == bkClose) {
        if (TForm* f = ParentForm()) {
            TButton::Click();
            f->Close();
            return;
        }
    }
    TButton::Click();
}

// ---- TSpeedButton ----------------------------------------------------------

namespace {

// The speed buttons whose press is held now, in the order pressed.
std::vector<TSpeedButton*>& HeldButtons() {
    // Function-local static, shared by every speed button.
    static std::vector<TSpeedButton*> held;
    return held;
}

// Removes every entry for b, so a pointer added twice is still fully forgotten.
void Forget(TSpeedButton* b) {
    auto& held = HeldButtons();
    held.erase(std::remove(held.begin(), held.end(), b), held.end());
}

} // namespace

void EndHeldPresses(const TForm* form) {
    // Works on a copy, because EndPress changes the list and the OnMouseUp handlers it runs may
    // change it too.
    const std::vector<TSpeedButton*> held = HeldButtons();
    for (TSpeedButton* b : held) {
        // A handler may have ended (or freed) another one meanwhile.
        const auto& now = HeldButtons();
        if (std::find(now.begin(), now.end(), b) == now.end())
            continue;
        // A null form ends the held presses of all forms.
        if (!form || b->ParentForm() == form)
            b->EndPress();
    }
}

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, new NdWidget<QToolButton>(this)),
      button_(static_cast<QToolButton*>(Widget())) {
    // Starts at 23 by 22, takes no keyboard focus and shows text only.
    button_->resize(23, 22);
    button_->setCheckable(true);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Moves without a button reach it too: one tells of a release that was
    // lost.
    button_->setMouseTracking(true);
    // Qt has already flipped the checked state by now; Reflect puts down_ back before UserClick
    // applies the group rules.
    QObject::connect(button_, &QToolButton::clicked, [this](bool) {
        Reflect(); // Qt toggled it; the group rules decide
        Dispatch(this, [this] { UserClick(); });
    });
}

TSpeedButton::~TSpeedButton() {
    // Keeps EndHeldPresses from ever reaching a freed button.
    Forget(this);
}

void TSpeedButton::BeforeDestruction() {
    // A press still held when the button goes gets its OnMouseUp before destruction.
    EndPress();
}

void TSpeedButton::EndPress() {
    if (!pressed_)
        return;
    // The press is cleared and taken off the list before OnMouseUp runs, so a handler that ends
    // presses again finds nothing to end.
    pressed_ = false;
    Forget(this);
    mouseCaptured_ = false;
    // The real release, when it comes, and any drag before it are now ignored.
    strayRelease_ = true;
    if (button_->isDown())
        button_->setDown(false);
    if (OnMouseUp)
        OnMouseUp(this, pressButton_, 0, last_.x, last_.y);
}

bool TSpeedButton::EventBefore(QObject* receiver, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A press that arrives while one is held first gets the earlier press's OnMouseUp, keeping
        // one OnMouseUp for each press.
        EndPress(); // a second press without a release in between
        strayRelease_ = false;
        pressed_ = true;
        HeldButtons().push_back(this);
        pressButton_ = me->button() == Qt::RightButton    ? mbRight
                       : me->button() == Qt::MiddleButton ? mbMiddle
                                                          : mbLeft;
        last_ = TPoint(int(me->position().x()), int(me->position().y()));
        const bool consumed = TControl::EventBefore(receiver, e); // OnMouseDown
        // A press that its handler already ended leaves the button up.
        return consumed || !pressed_;
    }
    case QEvent::MouseButtonRelease:
        if (!pressed_) {
            // The release of a press already ended (reported then), or of
            // none at all.
            strayRelease_ = false;
            // Swallowed without reaching TControl, so no second OnMouseUp is reported.
            return true;
        }
        pressed_ = false;
        Forget(this);
        break;
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (!pressed_) {
            if (!strayRelease_)
                break;
            if (me->buttons() == Qt::NoButton) {
                strayRelease_ = false; // the lost release will not come
                break;
            }
            // While the ended press's buttons stay down its moves are swallowed; the first move
            // with none clears the stray flag.
            return true; // the ended press's drag does not press it again
        }
        last_ = TPoint(int(me->position().x()), int(me->position().y()));
        // A held press seen moving with no button down lost its release, so it ends here.
        if (me->buttons() == Qt::NoButton)
            EndPress();
        break;
    }
    default:
        if (EndsAHeldPress(e, button_))
            EndPress();
        break;
    }
    return TControl::EventBefore(receiver, e);
}

std::vector<TSpeedButton*> TSpeedButton::Group() const {
    std::vector<TSpeedButton*> out;
    // Group index 0 or no parent gives an empty group.
    if (groupIndex_ == 0 || !Parent())
        return out;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)))
            if (b != this && b->groupIndex_ == groupIndex_)
                out.push_back(b);
    return out;
}

void TSpeedButton::Reflect() {
    // Signals are blocked while the checked state and font are set, so this sync cannot trigger
    // the button's own handlers.
    const QSignalBlocker block(button_);
    button_->setChecked(down_);
    if (hasDownFont_)
        button_->setFont(ToQFont(down_ ? downFont_ : *Font()));
}

// Example: in a group without AllowAllUp, clicking a down button leaves it down and OnClick still
// runs; with group 0 only Click runs.
void TSpeedButton::UserClick() {
    if (groupIndex_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    Click();
}

void TSpeedButton::SetGroupIndex(int g) {
    groupIndex_ = g;
    // Leaving every group forces the button up; the new group's other buttons are not checked
    // here.
    if (g == 0)
        down_ = false;
    Reflect();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    allowAllUp_ = v;
    // Only buttons in the group now get the value; one that joins later keeps its own.
    for (TSpeedButton* b : Group())
        b->allowAllUp_ = v;
}

void TSpeedButton::SetDown(bool v) {
    // Example: a down button of a group without AllowAllUp given SetDown(false) stays down, and
    // group 0 always gives false.
    if (groupIndex_ == 0)
        v = false;
    if (v == down_)
        return;
    if (down_ && !allowAllUp_)
        return; // the group keeps one button down
    down_ = v;
    // Pressing one button releases each other down button of its group.
    if (v)
        for (TSpeedButton* b : Group())
            if (b->down_) {
                b->down_ = false;
                b->Reflect();
            }
    Reflect();
}

void TSpeedButton::SetFlat(bool v) {
    flat_ = v;
    button_->setAutoRaise(v);
}

void TSpeedButton::SetDownFont(const TFont& f) {
    downFont_ = f;
    hasDownFont_ = true;
    Reflect();
}

void TSpeedButton::ClearDownFont() {
    hasDownFont_ = false;
    // Reflect only sets the font while a down font is set, so the normal font is restored here
    // directly.
    button_->setFont(ToQFont(*Font()));
}

void TSpeedButton::SetEnabled(bool v) {
    TControl::SetEnabled(v);
    ApplyPalette();
}

// When the button itself is disabled it keeps the greyed base palette; otherwise its disabled
// colours copy the font colour, so a disabled parent does not grey it.
void TSpeedButton::ApplyPalette() {
    TControl::ApplyPalette();
    if (!Enabled() || !button_)
        return;
    // Greyed only by its own Enabled, not by a disabled parent.
    QPalette pal = button_->palette();
    const QColor text = ToQColor(Font()->Color());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, text);
    button_->setPalette(pal);
}

void TSpeedButton::CaptionChanged() {
    button_->setText(Qs(Caption()));
}

void TSpeedButton::FontChanged() {
    // The base runs first so that Reflect can then lay the down font over it while the button is
    // down.
    TControl::FontChanged();
    Reflect();
}
