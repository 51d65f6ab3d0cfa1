// Windows (TForm), the application object and the screen.
#pragma once

#include "platform/ui/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class QEventLoop;
class TMainMenu;

struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0; // 0: no limit
    int MaxHeight = 0;
};

// A window. Window classes derive from it, hold their controls as members
// and build them in their form description (forms/<Name>.cpp), which ends
// with Loaded(). An MDI child is shown by Loaded(), so its OnShow runs
// inside construction, before OnCreate and before the rest of the window's
// constructor.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    QWidget* FrameWidget() const override;
    QWidget* ClientWidget() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;

    // End of the form description: fires OnCreate; an MDI child is shown
    // first (OnShow, then OnCreate).
    void Loaded();

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    TSizeConstraints Constraints() const { return constraints_; }
    void SetConstraints(const TSizeConstraints& c);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    TCanvas* Canvas() { return &canvas_; }
    // The control that presses itself on Enter / Escape.
    TControl* DefaultButton() const;
    TControl* CancelButton() const;

    void SetVisible(bool v) override;
    void SetBounds(int left, int top, int width, int height) override;
    void BringToFront();
    bool Active() const;

    // Closing: Close asks OnCloseQuery (which may refuse), then OnClose
    // chooses the action: caHide, caMinimize, caFree (deferred, completed
    // when messages run) or caNone. On a modal window Close sets the modal
    // result mrCancel.
    void Close();
    bool CloseQuery();
    // Schedules deletion for when pending messages run.
    void Release();
    bool Releasing() const { return releasing_; }

    // Modal: shows the window, waits for a modal result (any integer),
    // closes it and returns the result. Runs through the dialog seam.
    int ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r);
    bool Modal() const { return modal_; }
    // Waits in a nested loop until ModalResult is set (the real seam).
    void RunModalLoop();
    // False once the window is destroyed (for code that waits on it).
    std::shared_ptr<const bool> AliveFlag() const { return alive_; }
    // True from the start of the window's destruction (its OnDestroy).
    bool Destroying() const { return destroying_; }

    // MDI parent.
    int MDIChildCount() const;
    // Child i, the active (top) one first.
    TForm* MDIChildren(int index) const;
    TForm* ActiveMDIChild() const;
    void Cascade();
    void Tile();
    void ArrangeIcons();
    void MinimizeAllChildren();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    // Writes what the window keeps of itself in the settings (its place, its
    // last choices) while it stays open, as its close writes them: the
    // desktop session asks for that before a logout. Set by the windows that
    // keep settings; nothing else runs it.
    TNotifyEvent OnSaveSettings;

    bool EventBefore(QObject* receiver, QEvent* e) override;
    void EventAfter(QObject* receiver, QEvent* e) override;
    // Fires OnDestroy once, while the window is whole.
    void BeforeDestruction() override;

protected:
    bool NameTaken(const std::string& name) const override;
    void AlignRemainder(const TRect& r) override;
    void ColorChanged() override;
    void CaptionChanged() override;

private:
    // An MDI child became the active child, or another one took its place.
    void ChildActivationChanged(bool active);
    void ApplyWindowFlags();
    void LayoutFrame();
    // Gives an MDI child's frame the size its window had before it became a
    // child (its form description's client size), now that the child's
    // borders and title bar are known.
    void FitChildFrame();
    void PlaceAtShow();
    void DoShow();
    void DoHide();
    void DoClose(bool fromWindowSystem);
    QMdiArea* MdiArea() const { return mdiArea_; }

    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QMdiSubWindow* subWindow_ = nullptr;
    // The size the window (menu bar and client area) keeps as an MDI child:
    // set when it becomes one, until its first show or until the program
    // gives it a size of its own (keepChildInner_ false then).
    TSize childInner_;
    bool keepChildInner_ = false;
    QEventLoop* modalLoop_ = nullptr;
    // Cleared when the window is destroyed (a modal loop may outlive it).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    TMainMenu* menu_ = nullptr;
    TCanvas canvas_;
    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TSizeConstraints constraints_;
    TModalResult modalResult_ = mrNone;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool releasing_ = false;
    bool shown_ = false;     // OnShow has run for the current showing
    bool everShown_ = false; // placed by Position once
    bool destroying_ = false;
    bool destroyFired_ = false;
    bool closing_ = false;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t);
    // The program's icon, shown by every window that has none of its own
    // (MDI children included). False when the file is not a picture.
    bool SetIcon(const std::string& file);
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* f) { mainForm_ = f; }

    // Runs the message loop until Terminate.
    void Run();
    // Run has begun and not yet returned (also while it shows the main
    // window, before its loop runs).
    bool InRun() const { return inRun_; }
    void Terminate();
    // Terminate or Exit was called in the run under way (false again once
    // Run has returned).
    bool Terminated() const { return terminated_; }
    // Ends the message loop of Run now, whatever window is still up (a
    // notice box): for an end the system asked for.
    void Exit();
    // Lets pending messages run, then completes the deferred frees.
    void ProcessMessages();
    // Lets only what changes the state of the windows run (activation,
    // focus, painting) and the calls posted to the message queue: no user
    // input and no timers, which stay queued.
    void ProcessStateMessages();
    // Deletes the windows waiting for a deferred free (those whose events
    // are still being dispatched wait further).
    void CompleteDeferredFrees();
    // True when the message loop of Run runs and nothing else beneath the
    // caller: no handler, and no modal box or window waiting in a loop of
    // its own (also none shown while Run shows the main window).
    bool AtMessageLoop() const;
    // How many message loops run one inside the other: 1 in the loop of
    // Run, one more for each modal box or window waiting in a loop of its
    // own (a handler letting messages run adds none).
    int LoopLevel() const;
    // Runs `f` once, from the message loop and outside any handler's
    // dispatch, as soon as `ready` answers true (looked at every 20 ms while
    // messages run, also beneath a handler that lets them run).
    void RunWhen(std::function<bool()> ready, std::function<void()> f);

    // The system asked the program to end while a window's work lets
    // messages run (a handler at work, a box or a modal window above it):
    // every box, dialog and modal window up is answered as its Cancel or No
    // answers it, and from then on EndRequested is true. Work that lets
    // messages run looks at it after each step and stops there as its
    // Cancel stops it.
    void RequestEnd();
    bool EndRequested() const { return endRequests_ > 0; }
    // Counts the requests: a box, dialog or modal window that was up while
    // the count changed takes its Cancel or No, whatever else answered it.
    int EndRequests() const { return endRequests_; }
    // A window's close runs (its OnCloseQuery or its OnClose): what it sends
    // to the controller as it closes is the close's own, which goes out
    // also once the end is asked.
    bool WindowClosing() const { return closing_ > 0; }
    // The window whose work is under way: the innermost one whose handler
    // (or OnShow) runs, modal windows left out, as they work for the window
    // that opened them; but a modal window the main window opened (a
    // feature window its menu shows modally) is at work itself. Null when no
    // window's handler runs.
    TForm* WorkingForm() const;

    // Idle handler: called when the message queue has run empty.
    TIdleEvent OnIdle;
    // The program lost the focus to another one (or was minimised); held
    // speed button presses have ended before it runs.
    TNotifyEvent OnDeactivate;
    // Calls OnIdle once now (as the loop does when it runs empty).
    void DoIdle();

    // The exception display: an error box with the application title.
    void ShowException(const std::string& message);
    // A message box through the dialog seam (flags MB_*; answers IDOK,
    // IDYES, IDNO, ...).
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
    // A box that stays up while the program goes on (see TDialogSeam).
    void NoticeBox(const std::string& text, const std::string& caption, unsigned flags);

    // Layer internals.
    void AddPendingFree(TForm* f);
    void RemovePendingFree(TForm* f);
    // A form at work (`handler`: a handler of it runs, so the loop beneath
    // is not idle; else only its OnShow runs, which may be the start's own,
    // shown before the message loop runs).
    void MarkBusy(TForm* f, bool handler = true);
    void UnmarkBusy(TForm* f, bool handler = true);
    bool Busy(const TForm* f) const;
    int DispatchDepth() const { return depth_; }
    void EnsureHooks();
    // Counts a close that runs while it lives (see WindowClosing).
    class ClosingScope {
    public:
        ClosingScope();
        ~ClosingScope();
        ClosingScope(const ClosingScope&) = delete;
        ClosingScope& operator=(const ClosingScope&) = delete;
    };

private:
    void ScheduleFrees();
    std::string title_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> pending_;
    std::vector<TForm*> busy_;
    int depth_ = 0;
    int endRequests_ = 0;
    int closing_ = 0;
    bool terminated_ = false;
    bool running_ = false; // the message loop of Run
    bool inRun_ = false;
    bool hooked_ = false;
    bool freesScheduled_ = false;
    bool idleScheduled_ = false;
};

class TScreen {
public:
    int Width() const;
    int Height() const;
    // The screen without the task bar.
    TRect WorkAreaRect() const;
    // Where a window of that place and size (as read from a settings file)
    // can go: every number held within what a desktop can have, and a window
    // whose title bar would lie on no screen moved to the middle of the
    // primary screen's work area.
    TRect PlaceWindow(int left, int top, int width, int height) const;
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    int PixelsPerInch() const { return 96; }
    TCursor Cursor() const { return cursor_; }
    // crHourGlass shows the busy cursor until crDefault.
    void SetCursor(TCursor c);
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* Forms(int index) const;
    TForm* ActiveForm() const;

    // Layer internals.
    void AddForm(TForm* f);
    void RemoveForm(TForm* f);
    // Tests may stand in a work area (e.g. 1280 x 1024 with a task bar).
    void SetWorkAreaOverride(const TRect& screen, const TRect& workArea);
    void ClearWorkAreaOverride();

private:
    std::vector<TForm*> forms_;
    TCursor cursor_ = crDefault;
    bool override_ = false;
    TRect screenOverride_;
    TRect workOverride_;
};

extern TApplication* Application;
extern TScreen* Screen;
