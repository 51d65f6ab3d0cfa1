// Common controls: page control with tab sheets, tab control, track bar,
// up-down, date picker and rich edit.
//
// Firing rules windows rely on:
// - TPageControl/TTabControl: OnChanging (may refuse) and OnChange follow a
//   click on a tab; setting ActivePage/ActivePageIndex/TabIndex from code
//   fires neither.
// - TTrackBar: OnChange follows every change of Position, from the user or
//   from code (also when a new range moves the position).
// - TUpDown: OnChanging/OnChangingEx run before a new position is taken,
//   from a button click or from code; OnClick follows a button click.
#pragma once

#include "platform/DateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTabBar;
class QWidget;
class TPageControl;
class TImageList;

namespace ndui {
class PageView;
class TabBar;
class TrackView;
class UpDownView;
class DatePickerView;
class RichView;
} // namespace ndui

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// ---------------------------------------------------------------- pages

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    // Placing a sheet in a page control makes it one of its pages.
    void SetParent(TWinControl* parent) override;
    void SetVisible(bool v) override;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    int PageIndex() const;
    void SetPageIndex(int index);
    // Index among the visible tabs, -1 when the tab is hidden.
    int TabIndex() const;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);

protected:
    void CaptionChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

// A row of tabs over a client area: what the page control and the tab
// control share.
class TCustomTabControl : public TWinControl {
public:
    ~TCustomTabControl() override;

    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition p);
    // A fixed tab size (0: sized to the caption). For tabs on the left or
    // right, TabWidth runs along the edge and TabHeight across it.
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int w);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int h);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    explicit TCustomTabControl(TComponent* AOwner);

    // The tab row anew from the pages or the tab texts.
    virtual void RebuildTabs() {}
    // Places the tab row and what lies under it.
    virtual void LayoutTabs() {}
    // A click on a tab that is not the current one; true when it changed.
    virtual bool UserSelectsTab(int /*tabIndex*/) { return false; }
    // Asks OnChanging; when allowed, runs change and tells OnChange. False
    // when refused.
    bool ChangeTab(const std::function<void()>& change);

    ndui::PageView* view_ = nullptr;

private:
    TTabPosition tabPosition_ = tpTop;
    int tabWidth_ = 0, tabHeight_ = 0;
};

class TPageControl : public TCustomTabControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const; // null outside the list
    TTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // Visible tabs only.
    int TabCount() const;
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward);

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    // Captions laid on the pages in order (the rest keep theirs).
    void SetPageCaptions(const std::vector<std::string>& captions);
    // Height (width for side tabs) of the tab row; 0 when no tab shows.
    int TabAreaSize() const;

protected:
    void RebuildTabs() override;
    void LayoutTabs() override;
    bool UserSelectsTab(int tabIndex) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void ShowActive();
    TTabSheet* PageOfTab(int tabIndex) const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
    TImageList* images_ = nullptr;
    bool destroying_ = false;
};

// A row of tabs over one client area whose controls the window changes
// itself when the tab changes.
class TTabControl : public TCustomTabControl {
public:
    explicit TTabControl(TComponent* AOwner);
    ~TTabControl() override;

    TStringItems* Tabs() { return &tabs_; }
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    // The tab texts laid on the existing tabs in order.
    void SetTabTexts(const std::vector<std::string>& texts);
    QWidget* ClientWidget() const override;

protected:
    TRect AlignArea() const override;
    void RebuildTabs() override;
    void LayoutTabs() override;
    bool UserSelectsTab(int tabIndex) override;

private:
    TStringItems tabs_;
    int tabIndex_ = -1;
};

// ---------------------------------------------------------------- track bar

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

// As in the original library, a vertical bar has Min at the top: Position
// grows downwards.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);
    ~TTrackBar() override;

    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);
    void SetParams(int position, int min, int max);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v);
    int LineSize() const { return lineSize_; }
    void SetLineSize(int v);
    int Frequency() const { return frequency_; }
    void SetFrequency(int v);
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation o);
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark t);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle t);
    // The selection band, drawn along the channel (none while SelEnd <=
    // SelStart).
    int SelStart() const { return selStart_; }
    void SetSelStart(int v);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int v);

    TNotifyEvent OnChange;

private:
    friend class ndui::TrackView;
    void Apply();
    void Changed();
    ndui::TrackView* view_ = nullptr;
    int min_ = 0, max_ = 10, position_ = 0;
    int pageSize_ = 2, lineSize_ = 1, frequency_ = 1;
    int selStart_ = 0, selEnd_ = 0;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
};

// ---------------------------------------------------------------- up-down

enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
enum TUpDownDirection { updNone, updUp, updDown };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TUDChangingEventEx = std::function<void(TObject* Sender, bool& AllowChange, short NewValue,
                                              TUpDownDirection Direction)>;

class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;

    short Min() const { return min_; }
    void SetMin(short v);
    short Max() const { return max_; }
    void SetMax(short v);
    short Position() const { return position_; }
    // A new position (kept within Min..Max) runs OnChangingEx and OnChanging
    // first; either may refuse it.
    void SetPosition(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool w) { wrap_ = w; }
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation o);
    // Steps as a click on a button does (OnChanging..., then OnClick).
    void ClickButton(TUDBtnType button);

    TUDChangingEvent OnChanging;
    TUDChangingEventEx OnChangingEx;
    // The button's click (hides the control's plain OnClick).
    TUDClickEvent OnClick;

protected:
    bool ClicksOnRelease() const override { return false; }

private:
    friend class ndui::UpDownView;
    bool TryPosition(int v, TUpDownDirection direction);
    ndui::UpDownView* view_ = nullptr;
    short min_ = 0, max_ = 100, position_ = 0;
    int increment_ = 1;
    bool wrap_ = false;
    TUDOrientation orientation_ = udVertical;
};

// ---------------------------------------------------------------- date picker

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    ~TDateTimePicker() override;

    // The date and time as the program stores them (days since 1899-12-30).
    TDateTime DateTime() const { return value_; }
    void SetDateTime(TDateTime v);
    TDateTime Date() const;    // whole days
    void SetDate(TDateTime v); // keeps the time of day
    TDateTime Time() const;    // the fraction
    void SetTime(TDateTime v); // keeps the date
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind k);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat f);
    // The shown text, in the short date format (dates) or hh:mm:ss.
    std::string Text() const;

    TNotifyEvent OnChange;

private:
    friend class ndui::DatePickerView;
    void Show();
    ndui::DatePickerView* view_ = nullptr;
    TDateTime value_ = 0;
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
};

// ---------------------------------------------------------------- rich edit

class TRichEdit;

// The lines of a rich edit (paragraphs).
class TRichLines {
public:
    int Count() const;
    std::string Strings(int index) const;
    std::string operator[](int index) const { return Strings(index); }
    int Add(const std::string& s);
    void Delete(int index);
    void Clear();
    std::string Text() const; // lines ended by "\r\n"

private:
    friend class TRichEdit;
    explicit TRichLines(TRichEdit* owner) : owner_(owner) {}
    TRichEdit* owner_;
};

// Character attributes of the selection.
class TTextAttributes {
public:
    TColor Color() const;
    void SetColor(TColor c);
    TFontStyles Style() const;
    void SetStyle(TFontStyles s);

private:
    friend class TRichEdit;
    explicit TTextAttributes(TRichEdit* owner) : owner_(owner) {}
    TRichEdit* owner_;
};

class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* AOwner);
    ~TRichEdit() override;

    TRichLines* Lines() { return &lines_; }
    TTextAttributes* SelAttributes() { return &selAttributes_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    // Character positions: a line break counts as one character.
    int SelStart() const;
    void SetSelStart(int pos);
    int SelLength() const;
    void SetSelLength(int n);
    std::string SelText() const;
    void SelectAll();
    int GetTextLen() const;
    // Character position of the start of a line (-1 past the last line).
    int LineStart(int line) const;
    void Clear();
    std::string Caption() const override;

    TNotifyEvent OnChange;

protected:
    void CaptionChanged() override;

private:
    friend class TRichLines;
    friend class TTextAttributes;
    ndui::RichView* view_ = nullptr;
    TRichLines lines_;
    TTextAttributes selAttributes_;
    bool readOnly_ = false, wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
};
