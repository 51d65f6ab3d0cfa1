#include "platform/ui/Buttons.h"

#include "platform/ui/Forms.h"
#include "platform/ui/QtBridge.h"

#include <QPushButton>
#include <QToolButton>

// ---- TBitBtn ---------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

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
    SetDefault(k == bkOK || k == bkYes);
    SetCancel(k == bkCancel || k == bkNo);
}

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

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, new NdWidget<QToolButton>(this)),
      button_(static_cast<QToolButton*>(Widget())) {
    button_->resize(23, 22);
    button_->setCheckable(true);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(button_, &QToolButton::clicked, [this](bool) {
        Reflect(); // Qt toggled it; the group rules decide
        Dispatch(this, [this] { UserClick(); });
    });
}

std::vector<TSpeedButton*> TSpeedButton::Group() const {
    std::vector<TSpeedButton*> out;
    if (groupIndex_ == 0 || !Parent())
        return out;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)))
            if (b != this && b->groupIndex_ == groupIndex_)
                out.push_back(b);
    return out;
}

void TSpeedButton::Reflect() {
    const QSignalBlocker block(button_);
    button_->setChecked(down_);
    if (hasDownFont_)
        button_->setFont(ToQFont(down_ ? downFont_ : *Font()));
}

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
    if (g == 0)
        down_ = false;
    Reflect();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    allowAllUp_ = v;
    for (TSpeedButton* b : Group())
        b->allowAllUp_ = v;
}

void TSpeedButton::SetDown(bool v) {
    if (groupIndex_ == 0)
        v = false;
    if (v == down_)
        return;
    if (down_ && !allowAllUp_)
        return; // the group keeps one button down
    down_ = v;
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
    button_->setFont(ToQFont(*Font()));
}

void TSpeedButton::SetEnabled(bool v) {
    TControl::SetEnabled(v);
    ApplyPalette();
}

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
    TControl::FontChanged();
    Reflect();
}
