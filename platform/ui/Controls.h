// Visual controls: TControl (a thin class over one Qt widget) and
// TWinControl (a control that holds other controls), plus the item lists
// of list-like controls.
#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class QEvent;
class QObject;
class TWinControl;
class TForm;

// The item list of a combo box, a radio group or a memo: texts with one
// integer object each. The owning control mirrors every change on screen.
class TStringItems {
public:
    TStringItems() = default;
    TStringItems(const TStringItems&) = delete;
    TStringItems& operator=(const TStringItems&) = delete;

    int Count() const;
    std::string Strings(int index) const; // empty text outside the list
    std::string operator[](int index) const { return Strings(index); }
    void SetString(int index, const std::string& s);
    intptr_t Objects(int index) const; // 0 outside the list
    void SetObject(int index, intptr_t value);
    int Add(const std::string& s) { return AddObject(s, 0); }
    int AddObject(const std::string& s, intptr_t object);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    int IndexOf(const std::string& s) const;
    int IndexOfObject(intptr_t object) const;
    void Assign(const std::vector<std::string>& lines);
    std::vector<std::string> ToVector() const;
    // Lines joined with "\r\n" after each line; setting splits at line ends.
    std::string Text() const;
    void SetText(const std::string& text);
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    // Hooks of the owning control.
    std::function<void()> OnChanged;                      // after a change, outside BeginUpdate
    std::function<void()> OnRead;                         // before a read: pull what the user typed
    void SetQuiet(const std::vector<std::string>& lines); // no OnChanged

private:
    void Changed();
    void Pull() const;
    struct Item {
        std::string text;
        intptr_t object = 0;
    };
    std::vector<Item> items_;
    int updating_ = 0;
    bool pending_ = false;
};

// Whether a mouse button is held down now as the window system sees it, not
// as the events delivered so far tell: a release that never reached the
// program shows here. Tests answer it through SetMouseButtonProbe.
bool MouseButtonHeld(TMouseButton button);
using TMouseButtonProbe = std::function<bool(TMouseButton)>;
// Installs a probe (null: the window system's own) and returns the previous
// one.
TMouseButtonProbe SetMouseButtonProbe(TMouseButtonProbe probe);

class TControl : public TComponent {
public:
    // Takes ownership of the widget (which must not have a Qt parent yet).
    TControl(TComponent* AOwner, QWidget* widget);
    ~TControl() override;

    bool IsVisualControl() const override { return true; }

    // The Qt boundary (for classes of the layer).
    QWidget* Widget() const { return widget_; }
    // The widget whose geometry is the control's position and size.
    virtual QWidget* FrameWidget() const { return widget_; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form that shows the control (the control itself for a form).
    TForm* ParentForm() const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const;
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // True when the control is actually on screen (it and all its parents).
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    // Caption and Text are one text, as in the original library.
    virtual std::string Caption() const { return caption_; }
    virtual void SetCaption(const std::string& s);
    std::string Text() const { return Caption(); }
    void SetText(const std::string& s) { SetCaption(s); }

    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& s);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    int HelpContext = 0;

    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    // Fires OnClick (buttons add their own behaviour).
    virtual void Click();
    // Buttons that a form presses on Enter / Escape; controls that keep
    // Enter for themselves (a memo).
    virtual bool IsDefaultButton() const { return false; }
    virtual bool IsCancelButton() const { return false; }
    virtual bool WantsReturns() const { return false; }
    // Controls whose OnClick comes from a mouse press and release on them
    // (buttons fire it from their own click instead).
    virtual bool ClicksOnRelease() const { return true; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

    // Event routing from the widget; true consumes the event.
    virtual bool EventBefore(QObject* receiver, QEvent* e);
    virtual void EventAfter(QObject* receiver, QEvent* e);
    virtual void WidgetDestroyed(QObject* widget);

protected:
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void CaptionChanged() {}
    // A list of widgets that take the text and background colours.
    virtual void ApplyPalette();
    bool mouseCaptured_ = false;
    bool visible_ = true;

private:
    friend class TWinControl;
    QWidget* widget_ = nullptr;
    TWinControl* parent_ = nullptr;
    std::string caption_;
    std::string hint_;
    TFont font_;
    TColor color_ = clBtnFace;
    TAlign align_ = alNone;
    TCursor cursor_ = crDefault;
    bool enabled_ = true;
    bool parentFont_ = true;
    bool parentColor_ = true;
    bool showHint_ = false;
    bool settingFont_ = false;
};

class TWinControl : public TControl {
public:
    TWinControl(TComponent* AOwner, QWidget* widget);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    // The widget that child controls are placed in.
    virtual QWidget* ClientWidget() const { return Widget(); }

    // Lays out the children by their Align.
    void Realign();
    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();
    int TabOrder = 0;
    bool TabStop = true;

    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    bool EventBefore(QObject* receiver, QEvent* e) override;
    void EventAfter(QObject* receiver, QEvent* e) override;

protected:
    // The area that aligned children share.
    virtual TRect AlignArea() const;
    // What is left after the aligned children (the MDI client takes it).
    virtual void AlignRemainder(const TRect&) {}
    void FontChanged() override;
    void ColorChanged() override;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    bool aligning_ = false;
};

// Entry from the event loop into the layer (a Qt signal, a timer, a menu
// action): runs f with the source's form marked busy (a deferred free waits
// until the dispatch ends); an exception raised by a handler is shown in the
// error box and the program goes on. Handlers called from program code are
// called directly, so their exceptions reach the caller.
void Dispatch(TComponent* source, const std::function<void()>& f);

// Marks the form of a source busy while one of its events is dispatched: a
// deferred free of that form waits until the dispatch ends.
class DispatchScope {
public:
    explicit DispatchScope(TComponent* source);
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    TForm* form_;
};

void ShowHandlerException(const char* what);
