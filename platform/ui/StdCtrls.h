// Standard controls: labels, buttons, edits, memos, combo boxes, check
// boxes, radio buttons and group boxes.
#pragma once

#include "platform/ui/Controls.h"

#include <string>

class QLabel;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QCheckBox;
class QRadioButton;
class QGroupBox;

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    // AutoSize (on by default) fits the label to its caption.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

protected:
    void CaptionChanged() override;
    void FontChanged() override;
    void ApplyPalette() override;

private:
    void Fit();
    void ApplyAlignment();
    QLabel* label_;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool transparent_ = false;
    bool wordWrap_ = false;
};

// A push button. Its ModalResult ends a modal window when clicked; Default
// and Cancel make Enter and Escape press it.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    TModalResult ModalResult = mrNone;
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    // Sets the form's modal result (when ModalResult is set), then fires
    // OnClick.
    void Click() override;
    bool IsDefaultButton() const override { return default_; }
    bool IsCancelButton() const override { return cancel_; }
    bool ClicksOnRelease() const override { return false; }

protected:
    void CaptionChanged() override;
    QPushButton* button_;

private:
    bool default_ = false;
    bool cancel_ = false;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    std::string Caption() const override;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    int MaxLength() const { return maxLength_; }
    // Limits what the user types or pastes (0: no limit); text set by the
    // program is kept whole.
    void SetMaxLength(int n);
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c); // 0: plain text
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    void SelectAll();
    void Clear() { SetText(""); }
    int SelStart() const;
    void SetSelStart(int n);
    int SelLength() const;
    void SetSelLength(int n);
    // Fires when the text changes, by the user or by the program.
    TNotifyEvent OnChange;

protected:
    void CaptionChanged() override;

private:
    QLineEdit* edit_;
    bool readOnly_ = false;
    int maxLength_ = 0;
    char passwordChar_ = 0;
    TAlignment alignment_ = taLeftJustify;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;
    TStringItems* Lines() { return &lines_; }
    std::string Caption() const override;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    // Limits what the user types or pastes (0: no limit); a line break
    // counts as two characters. Lines set by the program are kept whole.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    void Clear() { lines_.Clear(); }
    bool WantsReturns() const override { return true; }
    TNotifyEvent OnChange;

protected:
    void CaptionChanged() override;

private:
    void Push();
    QPlainTextEdit* memo_;
    TStringItems lines_;
    bool dirty_ = false;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    int maxLength_ = 0;
    TScrollStyle scrollBars_ = ssNone;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// Setting ItemIndex from the program does not fire OnChange; a choice of
// the user fires OnClick and then OnSelect (or OnChange when no OnSelect
// is set); typing in an editable box fires OnChange.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;
    TStringItems* Items() { return &items_; }
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    int ItemIndex() const;
    void SetItemIndex(int i); // -1: nothing chosen
    std::string Caption() const override;
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int n);
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    void Clear();
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    bool ClicksOnRelease() const override { return false; }

protected:
    void CaptionChanged() override;

private:
    void Resync();
    QComboBox* combo_;
    TStringItems items_;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Setting Checked from the program fires OnClick when the state changes, as
// a click of the user does.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState s);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v);
    bool ClicksOnRelease() const override { return false; }

protected:
    void CaptionChanged() override;

private:
    QCheckBox* box_;
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
};

// Radio buttons with the same parent exclude one another. Becoming checked
// (by the user or the program) fires OnClick.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const;
    void SetChecked(bool v);
    bool ClicksOnRelease() const override { return false; }

protected:
    void CaptionChanged() override;

private:
    QRadioButton* radio_;
};

// A framed box with a caption; disabling it disables everything in it.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    TRect AlignArea() const override;

protected:
    void CaptionChanged() override;

private:
    QGroupBox* group_;
};
