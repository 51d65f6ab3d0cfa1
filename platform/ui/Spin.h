// TSpinEdit: an integer field with up and down arrows. A value typed or set
// outside MinValue..MaxValue is clamped into it (no limits while both are
// equal); OnChange follows every change of the value, by the user or by the
// program.
#pragma once

#include "platform/ui/Controls.h"

namespace ndui {
class SpinView;
}

class TSpinEdit : public TWinControl {
public:
    explicit TSpinEdit(TComponent* AOwner);
    ~TSpinEdit() override;

    int Value() const { return value_; }
    void SetValue(int v);
    int MinValue() const { return min_; }
    void SetMinValue(int v);
    int MaxValue() const { return max_; }
    void SetMaxValue(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v);
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    std::string Caption() const override;

    TNotifyEvent OnChange;

private:
    friend class ndui::SpinView;
    int Clamp(int v) const;
    void Apply();
    ndui::SpinView* view_ = nullptr;
    int value_ = 0, min_ = 0, max_ = 0, increment_ = 1;
    bool editorEnabled_ = true, readOnly_ = false;
};

// The same control under the name the form library's sample unit gave it.
using TCSpinEdit = TSpinEdit;
