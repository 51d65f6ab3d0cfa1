// Bitmap buttons and speed buttons.
#pragma once

#include "platform/ui/StdCtrls.h"

class QToolButton;

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

// A push button of a standard kind: bkOK (caption "OK", modal result 1,
// default button), bkCancel ("Cancel", 2, cancel button), bkYes, bkNo,
// bkAbort, bkRetry, bkIgnore, bkAll; bkClose closes its form.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind k);
    void Click() override;

private:
    TBitBtnKind kind_ = bkCustom;
};

// A speed button. With GroupIndex 0 it is a plain button. With a group
// index the buttons of that group under the same parent work together:
// clicking an up button presses it and releases the others; clicking a
// down one releases it only when AllowAllUp is set, and otherwise keeps it
// down and fires OnClick again. Down may be set from the program (no
// OnClick); releasing the last down button of a group without AllowAllUp
// is refused. Like the graphic control it stands for, a speed button is drawn
// by its own Enabled: inside a disabled container it takes no clicks yet
// keeps its font colour, so a disabled box of buttons still shows their
// states.
//
// A press is always followed by exactly one OnMouseUp, so a button that acts
// while it is held can rely on hearing its end: the release wherever the
// mouse is, or, when that release is lost, the first of these: a move
// without a button, a second press, the mouse grab taken away, its window's
// deactivation (another window, a modal box or dialog, the program losing
// the focus), the button disabled (itself or a container), hidden or freed.
// The button then comes up; the late real release is not reported again.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g);
    bool AllowAllUp() const { return allowAllUp_; }
    // Shared by the whole group.
    void SetAllowAllUp(bool v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    // Fonts by state: the font used while the button is down (the normal
    // Font otherwise) when one is set.
    void SetDownFont(const TFont& f);
    void ClearDownFont();
    bool ClicksOnRelease() const override { return false; }
    void SetEnabled(bool v) override;
    // A mouse press is held on the button (OnMouseDown came, OnMouseUp not
    // yet).
    bool MouseHeld() const { return pressed_; }
    // Ends a held press as its release would: the button comes up and
    // OnMouseUp runs. Nothing when no press is held.
    void EndPress();

    bool EventBefore(QObject* receiver, QEvent* e) override;
    void BeforeDestruction() override;

protected:
    void CaptionChanged() override;
    void FontChanged() override;
    void ApplyPalette() override;

private:
    void UserClick();
    void Reflect();
    std::vector<TSpeedButton*> Group() const;
    QToolButton* button_;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    bool flat_ = false;
    bool hasDownFont_ = false;
    TFont downFont_;
    bool pressed_ = false;
    bool strayRelease_ = false; // the press was ended before its release came
    TMouseButton pressButton_ = mbLeft;
    TPoint last_;
};
