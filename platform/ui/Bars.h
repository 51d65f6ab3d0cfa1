// Progress bars, status bars and tool bars.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

#include <string>
#include <vector>

class QProgressBar;
class QToolButton;
class TImageList;
class TPopupMenu;

// Each change to the position, including StepIt and StepBy, goes through SetPosition: from the
// defaults 0..100 and step 10, ten StepIt calls reach 100 and an eleventh asks for 110, which
// SetPosition keeps within the range.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v);
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v); // kept within Min..Max
    int Step() const { return step_; }
    // Any value is stored, zero or negative too, so StepIt may move backwards or not at all.
    void SetStep(int v) { step_ = v; }
    void StepIt() { SetPosition(position_ + step_); }
    void StepBy(int n) { SetPosition(position_ + n); }
    bool Smooth = false;

private:
    void Apply();
    QProgressBar* bar_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
};

enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
enum TStatusPanelStyle { psText, psOwnerDraw };

class TStatusBar;

// A panel keeps a pointer to its status bar but no index field, so Index has only bar_ to find its
// place from.
class TStatusPanel {
public:
    // Only records the bar; the constructor itself does not put the panel into the bar's list.
    explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
    const std::string& Text() const { return text_; }
    void SetText(const std::string& s);
    int Width() const { return width_; }
    void SetWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel b);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle s);
    int Index() const;

private:
    TStatusBar* bar_;
    std::string text_;
    // A new panel is 50 wide, left-justified, lowered and drawn as text.
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
    TStatusPanelStyle style_ = psText;
};

// A status bar of panels side by side; the last panel reaches to the right
// edge. A child control may be placed in a panel's rectangle (PanelRect).
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel* Panels(int index) const; // null outside the list
    TStatusPanel* AddPanel();
    void ClearPanels();
    TRect PanelRect(int index) const;
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v);
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& s);
    // The canvas is a member, so this pointer lives exactly as long as the bar.
    TCanvas* Canvas() { return &canvas_; }
    std::function<void(TStatusBar*, TStatusPanel*, const TRect&)> OnDrawPanel;

    void EventAfter(QObject* receiver, QEvent* e) override;

private:
    // Lets panel code read panels_ and the bar's other private state.
    friend class TStatusPanel;
    std::vector<TStatusPanel*> panels_;
    TCanvas canvas_;
    // The simple text is kept apart from the panels' own texts.
    bool simplePanel_ = false;
    std::string simpleText_;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolBar;

// A tool button keeps a back-pointer to its tool bar, null until it is placed on one.
class TToolButton : public TControl {
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle s);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    // Check buttons: pressed state.
    bool Down() const { return down_; }
    void SetDown(bool v);
    TPopupMenu* DropdownMenu = nullptr;
    // Placing the button on a tool bar appends it.
    void SetParent(TWinControl* parent) override;
    TToolBar* ToolBar() const { return toolBar_; }
    // Returns false, as TSpeedButton does.
    bool ClicksOnRelease() const override { return false; }
    void UpdateLook();

    void EventAfter(QObject* receiver, QEvent* e) override;

protected:
    void CaptionChanged() override;

private:
    // Lets the tool bar set toolBar_ and reach the button's widget and state.
    friend class TToolBar;
    QToolButton* button_;
    TToolBar* toolBar_ = nullptr;
    TToolButtonStyle style_ = tbsButton;
    // Starts at -1, which is not a valid index of any list.
    int imageIndex_ = -1;
    bool down_ = false;
};

// A row of tool buttons in order; InsertButton places a button before
// index (0: before all).
class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int index) const;
    void InsertButton(int index, TToolButton* b);
    void RemoveButton(TToolButton* b);
    // Deletes every button.
    void DeleteAllButtons();
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v);
    int ButtonWidth() const { return buttonWidth_; }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonSize(int w, int h);
    bool Flat = true;
    void Arrange();

private:
    // The vector's order is the row order of the buttons; it holds raw pointers.
    std::vector<TToolButton*> buttons_;
    TImageList* images_ = nullptr;
    bool showCaptions_ = false;
    // The default size of 23 by 22 matches the starting size of a TSpeedButton's widget.
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
};
