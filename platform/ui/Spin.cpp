/*
 * Keeps the value in value_ and pushes every setting into a QSpinBox through Apply, which blocks
 * the box's signals so updates from the program do not come back through valueChanged. Edits by
 * the user arrive through valueChanged, are clamped, and raise OnChange through Dispatch only when
 * the value differs. The program's setters clamp too and call OnChange directly.
 */
#include "platform/ui/Spin.h"

#include "platform/ui/QtBridge.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <climits>

namespace ndui {
class SpinView : public NdWidget<QSpinBox> {
public:
    explicit SpinView(TSpinEdit* s) : NdWidget<QSpinBox>(s) {}
    QLineEdit* edit() const { return lineEdit(); }
};
} // namespace ndui

TSpinEdit::TSpinEdit(TComponent* AOwner) : TWinControl(AOwner, new ndui::SpinView(this)) {
    view_ = static_cast<ndui::SpinView*>(Widget());
    view_->setKeyboardTracking(true);
    Apply();
    // The view is the connection's context, so the connection ends with the widget.
    QObject::connect(view_, &QSpinBox::valueChanged, view_, [this](int v) {
        v = Clamp(v);
        if (v == value_)
            return;
        value_ = v;
        if (OnChange)
            Dispatch(this, [this] { OnChange(this); });
    });
}

TSpinEdit::~TSpinEdit() {
    // Cutting the connection first stops a value change during teardown from reaching this
    // half-destroyed control.
    QObject::disconnect(view_, nullptr, view_, nullptr);
}

int TSpinEdit::Clamp(int v) const {
    // Equal limits mean no limits; reversed limits still work, so with min 10 and max 0 a value of
    // 15 becomes 10.
    if (min_ == max_)
        return v;
    return std::clamp(v, std::min(min_, max_), std::max(min_, max_));
}

void TSpinEdit::Apply() {
    const QSignalBlocker block(view_);
    if (min_ == max_)
        view_->setRange(INT_MIN, INT_MAX);
    else
        view_->setRange(std::min(min_, max_), std::max(min_, max_));
    view_->setSingleStep(increment_);
    view_->setValue(value_);
    view_->setReadOnly(readOnly_);
    // The text field is read-only when the control is read-only or the editor is disabled, so with
    // only the editor disabled the arrows still change the value.
    view_->edit()->setReadOnly(readOnly_ || !editorEnabled_);
}

void TSpinEdit::SetValue(int v) {
    v = Clamp(v);
    if (v == value_)
        return;
    value_ = v;
    Apply();
    if (OnChange)
        OnChange(this);
}

void TSpinEdit::SetMinValue(int v) {
    min_ = v;
    const int old = value_;
    // A new limit can move the value: value 5 with SetMaxValue(3) and min 0 becomes 3 and fires
    // OnChange.
    value_ = Clamp(value_);
    Apply();
    if (value_ != old && OnChange)
        OnChange(this);
}

void TSpinEdit::SetMaxValue(int v) {
    max_ = v;
    const int old = value_;
    value_ = Clamp(value_);
    Apply();
    if (value_ != old && OnChange)
        OnChange(this);
}

void TSpinEdit::SetIncrement(int v) {
    increment_ = v;
    Apply();
}

void TSpinEdit::SetEditorEnabled(bool on) {
    editorEnabled_ = on;
    Apply();
}

void TSpinEdit::SetReadOnly(bool on) {
    readOnly_ = on;
    Apply();
}

std::string TSpinEdit::Caption() const {
    return std::to_string(value_);
}
