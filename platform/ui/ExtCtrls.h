// Panels, radio groups, timers and paint boxes.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

#include <memory>
#include <vector>

class QFrame;
class QGroupBox;
class QRadioButton;
class QTimer;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A panel shows its caption (centred unless Alignment says otherwise) over
// its colour, inside a raised bevel by default.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TCanvas* Canvas() { return &canvas_; }

    void EventAfter(QObject* receiver, QEvent* e) override;

protected:
    void CaptionChanged() override;
    TRect AlignArea() const override;

private:
    void ApplyBevel();
    QFrame* frame_;
    TCanvas canvas_;
    TAlignment alignment_ = taCenter;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int borderWidth_ = 0;
};

// Radio buttons in a group box. Items holds the captions; ItemIndex -1
// means none is chosen. At most one is checked, whichever way a choice is
// made (mouse, keyboard, an accessibility action, the program), and
// ItemIndex follows it. Setting ItemIndex from the program fires OnClick
// when the choice changes, as a click of the user does.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;
    TStringItems* Items() { return &items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    int Columns() const { return columns_; }
    void SetColumns(int n);
    bool ClicksOnRelease() const override { return false; }

    void EventAfter(QObject* receiver, QEvent* e) override;

protected:
    void CaptionChanged() override;
    void FontChanged() override;

private:
    void Rebuild();
    void Arrange();
    void Check(int i);
    QGroupBox* group_;
    TStringItems items_;
    std::vector<QRadioButton*> radios_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool checking_ = false; // the program sets the choice: no OnClick from Qt
};

// A timer: fires OnTimer every Interval ms while Enabled (Interval 0 stops
// it). A handler may stop and restart its own timer.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    TNotifyEvent OnTimer;

private:
    void Update();
    QTimer* timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};

// A plain drawing surface: OnPaint draws on Canvas.
class TPaintBox : public TControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    TCanvas* Canvas() { return &canvas_; }
    TNotifyEvent OnPaint;
    void EventAfter(QObject* receiver, QEvent* e) override;

private:
    TCanvas canvas_;
};
