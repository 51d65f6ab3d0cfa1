/*
 * Builds the application, screen and form objects on Qt widgets. Handlers run through Dispatch or
 * RouteEvent, which keep the handler's form on Application's busy list and show their exceptions
 * in an error box; a released form waits on a pending list until it is no longer busy. An event
 * filter, installed by EnsureHooks once a QApplication exists, routes keys to previews, focused
 * controls and default or cancel buttons, and drops new input after an end request. TForm holds a
 * frame with a menu bar and a client widget, may host an MDI area or sit in one, and reruns its
 * modal window until a close is accepted.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>

// Both globals exist from static initialisation on, before any QApplication, so code that may run
// that early checks qApp or the primary screen before using Qt.
TApplication* Application = new TApplication;
TScreen* Screen = new TScreen;

// ---- dispatch --------------------------------------------------------------

static TForm* FormOfComponent(TComponent* c) {
    // The owner chain is walked from the component itself; the first control that has a parent
    // form decides, so a non-control component is credited to the form of its nearest owning
    // control. Null when none has one; MarkBusy then records a null entry, which Busy never
    // matches.
    for (TComponent* o = c; o; o = o->Owner()) {
        if (auto* ctl = dynamic_cast<TControl*>(o)) {
            if (TForm* f = ctl->ParentForm())
                return f;
        }
    }
    return nullptr;
}

// Set once the idle handler reports itself done; each dispatched handler and each event other than
// a timer or queued call clears it, so idle becomes due again only after new work.
static bool gIdleDone = false;

// The form stays on the busy list for the handler's whole run, so a Release or close that the
// handler starts defers the free until this scope ends.
DispatchScope::DispatchScope(TComponent* source) : form_(FormOfComponent(source)) {
    Application->MarkBusy(form_);
    gIdleDone = false;
}

DispatchScope::~DispatchScope() {
    Application->UnmarkBusy(form_);
}

namespace {
// A window whose OnShow runs is at work (see TForm::DoShow).
class OpeningScope {
public:
    // Passing false keeps the form from being freed during OnShow without raising the handler
    // depth that idle and AtMessageLoop test.
    explicit OpeningScope(TForm* form) : form_(form) { Application->MarkBusy(form_, false); }
    ~OpeningScope() { Application->UnmarkBusy(form_, false); }
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;

private:
    TForm* form_;
};
} // namespace

void ShowHandlerException(const char* what) {
    Application->ShowException(what ? what : "");
}

// The scope outlives the catch blocks, so the form is still busy while the error box is up and
// cannot be freed under it; the exception goes no further.
void Dispatch(TComponent* source, const std::function<void()>& f) {
    DispatchScope scope(source);
    try {
        f();
    } catch (const std::exception& e) {
        ShowHandlerException(e.what());
    } catch (...) {
        ShowHandlerException("Unknown exception");
    }
}

// The order is EventBefore, Qt's own handling through base, then EventAfter; a consumed event
// skips both of the others and reports true. An exception thrown by either hook is shown and
// counts as not consumed.
bool RouteEvent(TControl* control, QObject* receiver, QEvent* e,
                const std::function<bool()>& base) {
    DispatchScope scope(control);
    bool consumed = false;
    try {
        consumed = control->EventBefore(receiver, e);
    } catch (const std::exception& ex) {
        ShowHandlerException(ex.what());
    } catch (...) {
        ShowHandlerException("Unknown exception");
    }
    if (consumed)
        return true;
    bool result = base();
    try {
        control->EventAfter(receiver, e);
    } catch (const std::exception& ex) {
        ShowHandlerException(ex.what());
    } catch (...) {
        ShowHandlerException("Unknown exception");
    }
    return result;
}

// ---- keys ------------------------------------------------------------------

static uint16_t VirtualKey(int key) {
    // Letters map to their upper-case code whatever the shift state and digits to their
    // characters; function keys count up from VK_F1, e.g. Qt::Key_F3 gives VK_F1 + 2. Keys with no
    // mapping give 0.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint16_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Period:
        return 0xBE;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Minus:
        return 0xBD;
    default:
        return 0;
    }
}

// Enter, Escape, Backspace and Tab give their control codes whatever text the event carries;
// otherwise only a single character in 1..127 counts, so an accented letter or a dead key gives 0
// and no OnKeyPress fires.
static char KeyChar(const QKeyEvent* ke) {
    switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    default:
        break;
    }
    QString t = ke->text();
    if (t.size() == 1 && t[0].unicode() > 0 && t[0].unicode() < 128)
        return static_cast<char>(t[0].unicode());
    return 0;
}

// Depth-first in child order; a hidden or disabled container is skipped with everything in it, and
// the first match wins.
static TControl* FindButton(TWinControl* w, bool wantDefault) {
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Controls(i);
        if (!c->Visible() || !c->Enabled())
            continue;
        if (wantDefault ? c->IsDefaultButton() : c->IsCancelButton())
            return c;
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            if (TControl* found = FindButton(wc, wantDefault))
                return found;
    }
    return nullptr;
}

// Key events reach the form first when its KeyPreview is on, then the
// control that has the focus; a handler that sets the key to 0 consumes
// it. Enter and Escape then press the form's default and cancel buttons.
// Once the end is asked, no input that begins something reaches anything.
class KeyRouter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
        // Any message but a timer's makes the idle handler due again.
        if (e->type() != QEvent::Timer && e->type() != QEvent::MetaCall)
            gIdleDone = false;
        // Once the system has asked the program to end, nothing the user
        // begins (a click, a key, the wheel) starts work: the close is on its
        // way. A release still ends what a press began before.
        if (Application->EndRequested() && BeginsInput(e->type()))
            return true;
        // Past here only key presses and releases are handled; every other event goes on to Qt
        // untouched.
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        if (!obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        // Only the first receiver; propagation to parents is not routed again.
        if (QApplication::focusWidget() && QApplication::focusWidget() != w)
            return false;
        // A widget with no control behind it keeps Qt's own key handling.
        TControl* ctl = ControlOfWidget(w);
        if (!ctl)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        bool consumed = false;
        // Dispatch marks the form busy and shows a handler's exception; consumed then stays false
        // and Qt handles the key.
        Dispatch(ctl, [&] { consumed = Route(ctl, ke); });
        return consumed;
    }

private:
    // Releases and moves are not listed, so a drag or press begun before the end request can still
    // finish.
    static bool BeginsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
    static bool Route(TControl* ctl, QKeyEvent* ke) {
        TForm* form = ctl->ParentForm();
        auto* wc = dynamic_cast<TWinControl*>(ctl);
        // Excluding the form itself keeps its handlers from running twice when the form has the
        // focus.
        bool preview = form && form->KeyPreview() && static_cast<TControl*>(form) != ctl;
        TShiftState shift = ShiftFromQt(ke->modifiers());
        // vk and ch are passed by reference: a handler may change them for the next handler, and
        // setting either to 0 stops the routing with the key consumed.
        uint16_t vk = VirtualKey(ke->key());
        // A release reaches only OnKeyUp; characters and the default or cancel buttons belong to
        // the press.
        if (ke->type() == QEvent::KeyRelease) {
            if (preview && form->OnKeyUp) {
                form->OnKeyUp(form, vk, shift);
                if (vk == 0)
                    return true;
            }
            if (wc && wc->OnKeyUp) {
                wc->OnKeyUp(wc, vk, shift);
                if (vk == 0)
                    return true;
            }
            return false;
        }
        if (preview && form->OnKeyDown) {
            form->OnKeyDown(form, vk, shift);
            if (vk == 0)
                return true;
        }
        if (wc && wc->OnKeyDown) {
            wc->OnKeyDown(wc, vk, shift);
            if (vk == 0)
                return true;
        }
        // The character comes from the event, so a key-down handler that changed vk does not
        // change what is typed.
        char ch = KeyChar(ke);
        if (ch != 0) {
            if (preview && form->OnKeyPress) {
                form->OnKeyPress(form, ch);
                if (ch == 0)
                    return true;
            }
            if (wc && wc->OnKeyPress) {
                wc->OnKeyPress(wc, ch);
                if (ch == 0)
                    return true;
            }
            // A handler that replaced the character has it typed instead.
            char typed = KeyChar(ke);
            // Both must be printable. For example a handler turning ',' into '.' inserts '.' into
            // an editable line or text edit and consumes the key so Qt does not type the ','; a
            // read-only edit swallows the key, and other widgets get Qt's original character.
            if (ch != typed && static_cast<unsigned char>(ch) >= 32 && typed >= 32) {
                QWidget* target =
                    QApplication::focusWidget() ? QApplication::focusWidget() : ctl->Widget();
                if (auto* le = qobject_cast<QLineEdit*>(target)) {
                    if (!le->isReadOnly())
                        le->insert(QString(QChar(ch)));
                    return true;
                }
                if (auto* pe = qobject_cast<QPlainTextEdit*>(target)) {
                    if (!pe->isReadOnly())
                        pe->insertPlainText(QString(QChar(ch)));
                    return true;
                }
            }
        }
        // Keys in a non-modal MDI main form without KeyPreview stop here, so Enter and Escape
        // press none of its buttons.
        if (form && !form->Modal() && !form->KeyPreview() && form->FormStyle() == fsMDIForm)
            return false;
        // ch is the value the OnKeyPress handlers left, so a handler that turns a key into 13 also
        // presses a button; WantsReturns lets a control keep Enter for itself.
        if (form && ch == 13 && !ctl->WantsReturns()) {
            // A push button that has the focus takes Enter itself; otherwise
            // the form's default button does.
            if (dynamic_cast<TButton*>(ctl) && ctl->Enabled()) {
                ctl->Click();
                return true;
            }
            if (TControl* b = form->DefaultButton()) {
                b->Click();
                return true;
            }
        }
        if (form && ch == 27) {
            if (TControl* b = form->CancelButton()) {
                b->Click();
                return true;
            }
        }
        return false;
    }
};

// ---- TApplication ----------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

// The title names the program in its message boxes; it is not given to the
// window system, which would append it to every window's caption.
void TApplication::SetTitle(const std::string& t) {
    title_ = t;
}

// A file that cannot be read yields an icon with no sizes; then false is returned and the old icon
// stays.
bool TApplication::SetIcon(const std::string& file) {
    const QIcon icon(Qs(file));
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return false;
    QApplication::setWindowIcon(icon);
    return true;
}

// Runs at most once and only after a QApplication exists, which is why the form constructor, Run,
// ProcessMessages and DoIdle all call it; the router, parented to qApp, goes with it.
void TApplication::EnsureHooks() {
    if (hooked_ || !qApp)
        return;
    hooked_ = true;
    auto* router = new KeyRouter;
    router->setParent(qApp);
    qApp->installEventFilter(router);
    // When the program stops being the active application, presses still held are ended and
    // OnDeactivate is dispatched; becoming active again does nothing here.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, router,
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             return;
                         EndHeldPresses();
                         if (OnDeactivate)
                             Dispatch(this, [this] { OnDeactivate(this); });
                     });
    if (auto* d = QAbstractEventDispatcher::instance()) {
        // Idle is the main loop running empty: not a handler at work and
        // not the nested loop of a modal box or window.
        auto idleNow = [this] { return depth_ == 0 && QThread::currentThread()->loopLevel() <= 1; };
        // aboutToBlock fires each time the loop is about to wait. The idle handler is posted
        // through a zero timer instead of running inside the signal; idleScheduled_ keeps one post
        // pending at a time, and idleNow is checked again because a handler or nested loop may
        // have started meanwhile.
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this, idleNow] {
            if (!OnIdle || idleScheduled_ || gIdleDone || !idleNow())
                return;
            idleScheduled_ = true;
            QTimer::singleShot(0, [this, idleNow] {
                idleScheduled_ = false;
                if (idleNow())
                    DoIdle();
            });
        });
    }
}

void TApplication::DoIdle() {
    EnsureHooks();
    if (!OnIdle)
        return;
    bool done = true;
    TIdleEvent handler = OnIdle; // the handler may remove itself
    Dispatch(this, [&] { handler(this, done); });
    // Set after Dispatch, whose scope cleared gIdleDone on entry: a handler that leaves done true
    // is not called again until new events arrive, while one that sets it false is called at the
    // next wait.
    gIdleDone = done;
}

void TApplication::Run() {
    EnsureHooks();
    terminated_ = false;
    endRequests_ = 0;
    inRun_ = true;
    // Showing the main form runs its OnShow, which may call Terminate; then the loop never starts.
    if (mainForm_ && !mainForm_->Visible())
        mainForm_->Show();
    if (!terminated_) {
        running_ = true;
        QApplication::exec();
        running_ = false;
    }
    inRun_ = false;
    // The end that was asked for has come: a later run, or a quit the
    // desktop session asks for before it, starts with none taken.
    endRequests_ = 0;
    terminated_ = false;
    // Forms released but not yet freed when the loop ended go now, unless they are still on the
    // busy list.
    CompleteDeferredFrees();
}

void TApplication::Terminate() {
    // The flag also covers a call made before the loop runs, which Run checks after showing the
    // main form.
    terminated_ = true;
    if (qApp)
        QCoreApplication::quit();
}

bool TApplication::AtMessageLoop() const {
    // True only inside Run's own loop with no handler running and no nested loop such as a modal
    // box's.
    return running_ && depth_ == 0 && QThread::currentThread()->loopLevel() <= 1;
}

int TApplication::LoopLevel() const {
    return QThread::currentThread()->loopLevel();
}

void TApplication::Exit() {
    terminated_ = true;
    if (qApp)
        QCoreApplication::exit(0);
}

// Polls ready every 20 ms on a timer owned by qApp; the first time it answers true the timer stops
// and is deleted later and f runs once, its exception printed to stderr rather than shown in a
// box. Without a QApplication nothing is scheduled and f never runs.
void TApplication::RunWhen(std::function<bool()> ready, std::function<void()> f) {
    if (!qApp)
        return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, ready = std::move(ready), f = std::move(f)] {
                         if (!ready())
                             return;
                         timer->stop();
                         timer->deleteLater();
                         try {
                             f();
                         } catch (const std::exception& e) {
                             std::fprintf(stderr, "%s\n", e.what());
                         } catch (...) {
                         }
                     });
    timer->start();
}

void TApplication::ProcessMessages() {
    EnsureHooks();
    if (qApp) {
        // Posted events are delivered first, then everything pending; forms released meanwhile are
        // freed afterwards unless still busy, such as the form whose handler called this.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    CompleteDeferredFrees();
}

void TApplication::ProcessStateMessages() {
    EnsureHooks();
    // User input and socket notifiers stay queued, and timers too where the platform honours that
    // flag, so repaints and state changes happen without the user starting new work.
    if (qApp)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
}

void TApplication::CompleteDeferredFrees() {
    // The search restarts after each free because Free runs destructors and handlers that may
    // change pending_; erasing before Free lets BeforeDestruction's RemovePendingFree find nothing
    // and keeps a re-entrant call from freeing the form twice.
    for (;;) {
        auto it =
            std::find_if(pending_.begin(), pending_.end(), [this](TForm* f) { return !Busy(f); });
        if (it == pending_.end())
            return;
        TForm* f = *it;
        pending_.erase(it);
        f->Free();
    }
}

void TApplication::ScheduleFrees() {
    // Only one zero timer at a time; later requests are covered by the one already pending.
    if (freesScheduled_ || !qApp)
        return;
    freesScheduled_ = true;
    QTimer::singleShot(0, [this] {
        freesScheduled_ = false;
        CompleteDeferredFrees();
    });
}

void TApplication::AddPendingFree(TForm* f) {
    // A form released twice is listed once.
    if (std::find(pending_.begin(), pending_.end(), f) == pending_.end())
        pending_.push_back(f);
    ScheduleFrees();
}

void TApplication::RemovePendingFree(TForm* f) {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), f), pending_.end());
}

void TApplication::MarkBusy(TForm* f, bool handler) {
    if (handler)
        ++depth_;
    // busy_ works as a stack: a form appears once per nested scope and null entries are kept, e.g.
    // A's handler opening modal B gives [A, B].
    busy_.push_back(f);
}

void TApplication::UnmarkBusy(TForm* f, bool handler) {
    if (handler)
        --depth_;
    // The last occurrence is removed so nested scopes unwind in order; once the form has no entry
    // left and is waiting to be freed, a free is scheduled.
    auto it = std::find(busy_.rbegin(), busy_.rend(), f);
    if (it != busy_.rend())
        busy_.erase(std::next(it).base());
    if (f && !Busy(f) && std::find(pending_.begin(), pending_.end(), f) != pending_.end())
        ScheduleFrees();
}

bool TApplication::Busy(const TForm* f) const {
    return f && std::find(busy_.begin(), busy_.end(), f) != busy_.end();
}

void TApplication::ShowException(const std::string& message) {
    // The program's title is the caption of every error box.
    MessageBox(message, title_, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    EndHeldPresses(); // the box takes the mouse
    // A RequestEnd during the box raises endRequests_, e.g. from 0 to 1; the caller then gets
    // CancelAnswer(flags) instead of the user's answer, so it takes its cancel path.
    const int ends = endRequests_;
    const int answer = DialogSeam().MessageBox(text, caption, flags);
    return endRequests_ != ends ? CancelAnswer(flags) : answer;
}

void TApplication::RequestEnd() {
    // Each modal form still without a result gets mrCancel, which ShowModal's loop turns into a
    // close that no OnCloseQuery or caNone can refuse.
    ++endRequests_;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* f = Screen->Forms(i);
        if (f->Modal() && f->ModalResult() == mrNone)
            f->SetModalResult(mrCancel);
    }
    CloseOpenDialogs();
}

TApplication::ClosingScope::ClosingScope() {
    // A counter rather than a flag, so nested closes, such as an OnClose that closes another
    // window, keep closing_ above zero until the outermost one ends.
    ++Application->closing_;
}

TApplication::ClosingScope::~ClosingScope() {
    --Application->closing_;
}

TForm* TApplication::WorkingForm() const {
    // The innermost window at work; a modal window's handler (the OK of a
    // value entry) works for the window that opened it, unless the main
    // window opened it.
    TForm* modal = nullptr; // the outermost modal one met so far
    // Worked cases: busy_ [Main, Entry] with Entry modal returns Entry, since Main opened it;
    // [Monitor, Entry] returns Monitor; a list holding only modal forms or null entries returns
    // null.
    for (auto it = busy_.rbegin(); it != busy_.rend(); ++it) {
        TForm* f = *it;
        if (!f)
            continue;
        if (f->Modal()) {
            modal = f;
            continue;
        }
        return modal && f == mainForm_ ? modal : f;
    }
    return nullptr;
}

void TApplication::NoticeBox(const std::string& text, const std::string& caption, unsigned flags) {
    EndHeldPresses();
    // Unlike MessageBox it gives no answer and does not check for an end request.
    DialogSeam().NoticeBox(text, caption, flags);
}

// ---- TScreen ---------------------------------------------------------------

int TScreen::Width() const {
    if (override_)
        return screenOverride_.Width();
    // Without a primary screen the size falls back to 1024 by 768.
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const {
    if (override_)
        return screenOverride_.Height();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

TRect TScreen::WorkAreaRect() const {
    if (override_)
        return workOverride_;
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? FromQRect(s->availableGeometry()) : TRect(0, 0, 1024, 768);
}

TRect TScreen::PlaceWindow(int left, int top, int width, int height) const {
    // Beyond these no desktop reaches, and sums of them cannot overflow.
    constexpr int kMaxPosition = 30000;
    constexpr int kMaxExtent = 30000;
    // The strip of the title bar that must lie on a screen, and how much of
    // its width, for the window to be within reach of the mouse.
    constexpr int kTitleHeight = 20;
    constexpr int kTitleReach = 40;
    // Clamping first keeps left + width and the centring sums within int range.
    left = std::clamp(left, -kMaxPosition, kMaxPosition);
    top = std::clamp(top, -kMaxPosition, kMaxPosition);
    width = std::clamp(width, 0, kMaxExtent);
    height = std::clamp(height, 0, kMaxExtent);
    std::vector<TRect> screens;
    if (override_) {
        screens.push_back(workOverride_);
    } else {
        for (QScreen* s : QGuiApplication::screens())
            screens.push_back(FromQRect(s->availableGeometry()));
    }
    // Only the top strip is tested: at most 20 rows, and never more than the window's height.
    const TRect title(left, top, left + width, top + std::min(height, kTitleHeight));
    // Example: a work area from 0,0 to 1920,1040 and a 300-wide window at left 1900 overlap by 20,
    // below min(300, 40), so no screen keeps it and it is centred.
    for (const TRect& s : screens) {
        const int x0 = std::max(title.left, s.left);
        const int x1 = std::min(title.right, s.right);
        // The title bar's top row on the screen, and enough of it to grab.
        if (title.top >= s.top && title.top < s.bottom && x1 - x0 >= std::min(width, kTitleReach))
            return TRect(left, top, left + width, top + height);
    }
    // Centring uses the primary work area, e.g. 300x200 in 1920x1040 from 0,0 gives 810, 420; a
    // window larger than the area keeps the area's top-left corner.
    const TRect work = WorkAreaRect();
    const int x = work.left + std::max(0, (work.Width() - width) / 2);
    const int y = work.top + std::max(0, (work.Height() - height) / 2);
    return TRect(x, y, x + width, y + height);
}

void TScreen::SetWorkAreaOverride(const TRect& screen, const TRect& workArea) {
    // The override replaces the screen size, the work area and the list of screens PlaceWindow
    // tests, until ClearWorkAreaOverride.
    override_ = true;
    screenOverride_ = screen;
    workOverride_ = workArea;
}

void TScreen::ClearWorkAreaOverride() {
    override_ = false;
}

void TScreen::SetCursor(TCursor c) {
    // At most one override cursor is kept on Qt's stack: the previous one is popped before a new
    // one is pushed. Any cursor but crHourGlass shows as the arrow.
    if (c == cursor_)
        return;
    if (cursor_ != crDefault && qApp)
        QApplication::restoreOverrideCursor();
    cursor_ = c;
    if (c != crDefault && qApp)
        QApplication::setOverrideCursor(c == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor);
}

TForm* TScreen::Forms(int index) const {
    // An index out of range gives null rather than failing.
    if (index < 0 || index >= FormCount())
        return nullptr;
    return forms_[static_cast<size_t>(index)];
}

TForm* TScreen::ActiveForm() const {
    // The first active form in the order the forms were created, or null when none is active.
    for (TForm* f : forms_)
        if (f->Active())
            return f;
    return nullptr;
}

void TScreen::AddForm(TForm* f) {
    forms_.push_back(f);
}
void TScreen::RemoveForm(TForm* f) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
}

// ---- TForm -----------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new NdWidget<QWidget>(this)) {
    // A form starts hidden and registered with Screen; controls live in the client widget, which
    // sits below the menu bar inside the frame, and neither frame nor client takes the focus
    // itself.
    visible_ = false;
    Screen->AddForm(this);
    Application->EnsureHooks();
    QWidget* frame = Widget();
    frame->setWindowFlags(Qt::Window);
    frame->setFocusPolicy(Qt::NoFocus);
    auto* client = new NdWidget<QWidget>(this, frame);
    client_ = client;
    ArmWidget(client_);
    client_->setFocusPolicy(Qt::NoFocus);
    client_->setAutoFillBackground(true);
    frame->resize(320, 240);
    LayoutFrame();
    SetColor(clBtnFace);
}

void TForm::BeforeDestruction() {
    // Runs once whether reached through Free or the destructor. destroying_ is set before
    // OnDestroy so FormRef holders read null inside it, and the form leaves the pending list so a
    // deferred free cannot follow.
    if (destroyFired_)
        return;
    destroyFired_ = true;
    destroying_ = true;
    Application->RemovePendingFree(this);
    EndHeldPresses(this);
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (const std::exception& e) {
            ShowHandlerException(e.what());
        } catch (...) {
            ShowHandlerException("Unknown exception");
        }
    }
}

TForm::~TForm() {
    // A window deleted without Free gets its OnDestroy here, when only the
    // TForm part is left.
    BeforeDestruction();
    *alive_ = false;
    SetMenu(nullptr);
    DestroyComponents();
    // A form destroyed while its modal loop runs ends that loop; RunModalLoop then returns without
    // touching the form.
    if (modalLoop_)
        modalLoop_->quit();
    if (Application->MainForm() == this)
        Application->SetMainForm(nullptr);
    Screen->RemoveForm(this);
    if (mdiArea_) {
        // Children owned elsewhere leave the MDI area before it goes.
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TForm* f = Screen->Forms(i);
            if (f->subWindow_ && f->subWindow_->mdiArea() == mdiArea_) {
                // Unparenting first keeps the deletion of the subwindow, and later of the area,
                // from deleting the child's widget; the child becomes a plain fsNormal window.
                f->Widget()->setParent(nullptr);
                delete f->subWindow_;
                f->subWindow_ = nullptr;
                f->formStyle_ = fsNormal;
            }
        }
    }
    DisarmWidget(client_);
    if (subWindow_) {
        // Same order for the form's own subwindow: its widget leaves before the subwindow is
        // deleted.
        Widget()->setParent(nullptr);
        delete subWindow_;
        subWindow_ = nullptr;
    }
}

QWidget* TForm::FrameWidget() const {
    // Geometry and state calls go to the subwindow for an MDI child and to the form's own widget
    // otherwise.
    return subWindow_ ? static_cast<QWidget*>(subWindow_) : Widget();
}

QWidget* TForm::ClientWidget() const {
    return client_;
}
int TForm::ClientWidth() const {
    return client_ ? client_->width() : 0;
}
int TForm::ClientHeight() const {
    return client_ ? client_->height() : 0;
}

bool TForm::NameTaken(const std::string& name) const {
    // Besides the base check, a name used by any other form on Screen counts as taken.
    if (TComponent::NameTaken(name))
        return true;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* f = Screen->Forms(i);
        if (f != this && f->Name() == name)
            return true;
    }
    return false;
}

void TForm::LayoutFrame() {
    QWidget* frame = Widget();
    if (!frame || !client_)
        return;
    int mh = 0;
    if (menuBar_ && !menuBar_->isHidden()) {
        mh = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, frame->width(), mh);
    }
    // Example: a 400x300 frame with a 22-row menu bar gives a client at 0,22 of 400x278; a hidden
    // bar gives the client the whole frame.
    client_->setGeometry(0, mh, frame->width(), std::max(0, frame->height() - mh));
    Realign();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    QWidget* f = FrameWidget();
    if (!f)
        return;
    if (subWindow_) {
        // A size of the program's own (a restored place) is kept as given.
        if (QSize(width, height) != f->size())
            keepChildInner_ = false;
        f->setGeometry(left, top, std::max(0, width), std::max(0, height));
        // The subwindow lays out its widget when it is shown; keep the
        // client size right before that, from the frame's size as the
        // size constraints left it.
        QMargins m = subWindow_->contentsMargins();
        Widget()->resize(std::max(0, f->width() - m.left() - m.right()),
                         std::max(0, f->height() - m.top() - m.bottom()));
    } else {
        // A top-level window reports its position with the window manager's
        // frame (x(), y()); move() takes the same kind of position, while
        // setGeometry() would place the inside and the saved position would
        // creep by the frame on every run.
        f->resize(std::max(0, width), std::max(0, height));
        f->move(left, top);
    }
    LayoutFrame();
}

void TForm::FitChildFrame() {
    // Re-applies the size the form description gave plus the subwindow's borders, so the client
    // keeps that size. Skipped while minimised or maximised, and once keepChildInner_ has been
    // cleared by the first show or a SetBounds with another size.
    if (!subWindow_ || !keepChildInner_ ||
        (subWindow_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    subWindow_->ensurePolished();
    const QMargins m = subWindow_->contentsMargins();
    subWindow_->resize(childInner_.cx + m.left() + m.right(),
                       childInner_.cy + m.top() + m.bottom());
    Widget()->resize(childInner_.cx, childInner_.cy);
}

void TForm::Loaded() {
    // An MDI child is shown as soon as it is loaded, before OnCreate runs.
    if (formStyle_ == fsMDIChild)
        Show();
    if (OnCreate)
        OnCreate(this);
}

void TForm::SetFormStyle(TFormStyle style) {
    if (style == formStyle_)
        return;
    formStyle_ = style;
    QWidget* frame = Widget();
    if (style == fsMDIForm) {
        if (!mdiArea_) {
            // The area is made once and parented to the client; the first MDI main form becomes
            // the application's main form if none is set.
            mdiArea_ = new QMdiArea(client_);
            mdiArea_->setBackground(ToQColor(clAppWorkSpace));
            // A child larger than the client area, or placed beyond it, is
            // scrolled to, as the system's MDI client does.
            mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            mdiArea_->show();
        }
        if (!Application->MainForm())
            Application->SetMainForm(this);
        Realign();
        return;
    }
    if (style == fsMDIChild) {
        // Without a main form that has an MDI area the style is only recorded and the window stays
        // top-level; window flags are not reapplied for either MDI style.
        TForm* main = Application->MainForm();
        if (main && main->mdiArea_ && !subWindow_) {
            // The geometry is read before addSubWindow moves the widget into the subwindow.
            const QRect g = frame->geometry();
            subWindow_ = main->mdiArea_->addSubWindow(frame);
            subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
            subWindow_->hide();
            // The window keeps its size inside the child's borders and title
            // bar, which are added around it.
            childInner_ = TSize{g.width(), g.height()};
            keepChildInner_ = true;
            FitChildFrame();
            // A subwindow reports activation only through its state changes: a change of the
            // active bit fires OnActivate or OnDeactivate, and any change repaints.
            QObject::connect(subWindow_, &QMdiSubWindow::windowStateChanged,
                             [this](Qt::WindowStates before, Qt::WindowStates now) {
                                 Invalidate();
                                 const bool was = before.testFlag(Qt::WindowActive);
                                 const bool is = now.testFlag(Qt::WindowActive);
                                 if (was != is)
                                     ChildActivationChanged(is);
                             });
        }
        return;
    }
    ApplyWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
    borderStyle_ = s;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    // CustomizeWindowHint makes the title bar show only the buttons added below; minimise and
    // maximise appear only for bsSizeable or bsSingle with the matching icon.
    Qt::WindowFlags f;
    switch (borderStyle_) {
    case bsDialog:
        f = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f = Qt::Tool;
        break;
    default:
        f = Qt::Window;
        break;
    }
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderStyle_ == bsNone)
        f |= Qt::FramelessWindowHint;
    if (borderIcons_ & biSystemMenu)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    bool sizeable = borderStyle_ == bsSizeable || borderStyle_ == bsSingle;
    if (sizeable && (borderIcons_ & biMinimize))
        f |= Qt::WindowMinimizeButtonHint;
    if (sizeable && (borderIcons_ & biMaximize))
        f |= Qt::WindowMaximizeButtonHint;
    if (formStyle_ == fsStayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    if (subWindow_) {
        // A subwindow drops the Dialog and Tool types and becomes a SubWindow, keeping the button
        // hints.
        subWindow_->setWindowFlags((f & ~(Qt::Dialog | Qt::Tool)) | Qt::SubWindow);
        return;
    }
    QWidget* frame = Widget();
    bool wasVisible = frame->isVisible();
    // setWindowFlags hides a visible top-level widget, so it is shown again.
    frame->setWindowFlags(f);
    if (wasVisible)
        frame->show();
}

TWindowState TForm::WindowState() const {
    QWidget* f = FrameWidget();
    if (!f)
        return wsNormal;
    Qt::WindowStates s = f->windowState();
    // A state carrying both flags reads as minimised.
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState s) {
    QWidget* f = FrameWidget();
    if (!f)
        return;
    // Other state bits, such as active or full screen, are kept.
    Qt::WindowStates ws = f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (s == wsMinimized)
        ws |= Qt::WindowMinimized;
    else if (s == wsMaximized)
        ws |= Qt::WindowMaximized;
    f->setWindowState(ws);
    // A visible subwindow is also shown in the new state so the MDI area lays it out; a hidden one
    // only records the state.
    if (subWindow_ && visible_) {
        if (s == wsMinimized)
            subWindow_->showMinimized();
        else if (s == wsMaximized)
            subWindow_->showMaximized();
        else
            subWindow_->showNormal();
    }
}

void TForm::SetConstraints(const TSizeConstraints& c) {
    constraints_ = c;
    QWidget* f = FrameWidget();
    // Negative minimums count as 0; a maximum of 0 or less means no limit.
    f->setMinimumSize(std::max(0, c.MinWidth), std::max(0, c.MinHeight));
    f->setMaximumSize(c.MaxWidth > 0 ? c.MaxWidth : QWIDGETSIZE_MAX,
                      c.MaxHeight > 0 ? c.MaxHeight : QWIDGETSIZE_MAX);
}

TControl* TForm::DefaultButton() const {
    return FindButton(const_cast<TForm*>(this), true);
}
TControl* TForm::CancelButton() const {
    return FindButton(const_cast<TForm*>(this), false);
}

void TForm::PlaceAtShow() {
    // Placement happens only at the first show, so a window the user moved stays put; MDI children
    // are left to their area.
    if (everShown_)
        return;
    everShown_ = true;
    if (subWindow_)
        return;
    TRect area;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        area = Screen->WorkAreaRect();
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TForm* over = Application->MainForm();
        if (position_ == poOwnerFormCenter)
            over = dynamic_cast<TForm*>(Owner());
        // An owner that is not a form, or the form itself, falls back to the work area.
        if (over && over != this)
            area = over->BoundsRect();
        else
            area = Screen->WorkAreaRect();
        break;
    }
    default:
        return;
    }
    // A window larger than the one it is centred on keeps its top-left
    // corner (and its title bar) on the screen.
    int left = std::max(0, area.left + (area.Width() - Width()) / 2);
    int top = std::max(0, area.top + (area.Height() - Height()) / 2);
    // Example: an area from 0,0 to 1920,1040 and a 400x300 form give 760, 370; a 2000-wide form
    // gets left 0.
    Widget()->move(left, top);
}

void TForm::DoShow() {
    // shown_ keeps OnShow to one call per show; DoHide clears it.
    if (shown_)
        return;
    shown_ = true;
    if (OnShow) {
        // What a window does as it opens is its own work, whoever opened it.
        // It adds no handler depth of its own: a window opens from a handler
        // (which counts already) or as Run shows the main window, before the
        // message loop runs; a box that the main window's OnShow shows then
        // runs the first loop, beneath which the first idle moment comes and
        // starts the collection, as beneath any other box it runs.
        const OpeningScope opening(this);
        OnShow(this);
    }
}

void TForm::DoHide() {
    if (!shown_)
        return;
    shown_ = false;
    if (OnHide)
        OnHide(this);
}

void TForm::SetVisible(bool v) {
    if (v) {
        // Showing a form that is already up only brings it forward.
        if (visible_ && shown_) {
            BringToFront();
            return;
        }
        // visible_ is set before placing and OnShow, so a Hide inside OnShow finds the form
        // visible, hides it, runs OnHide and stops the show here.
        visible_ = true;
        PlaceAtShow();
        DoShow();
        if (!visible_)
            return; // OnShow hid it again
        if (subWindow_) {
            subWindow_->show();
            Widget()->show();
            // Only a shown child knows its borders for sure.
            FitChildFrame();
            // After the first show, a later SetBounds or user resize is no longer undone.
            keepChildInner_ = false;
            subWindow_->mdiArea()->setActiveSubWindow(subWindow_);
        } else {
            Widget()->show();
            Widget()->raise();
        }
        LayoutFrame();
    } else {
        if (!visible_)
            return;
        visible_ = false;
        if (subWindow_)
            subWindow_->hide();
        else
            Widget()->hide();
        DoHide();
    }
}

void TForm::BringToFront() {
    if (subWindow_) {
        subWindow_->raise();
        if (visible_)
            subWindow_->mdiArea()->setActiveSubWindow(subWindow_);
        return;
    }
    Widget()->raise();
    // Only a visible window is activated; a hidden one is just raised in the stacking order.
    if (visible_)
        Widget()->activateWindow();
}

void TForm::ChildActivationChanged(bool active) {
    if (destroying_)
        return; // a window on its way out tells nobody
    // The child that another child replaces loses the mouse as a window
    // that loses the focus does.
    if (!active)
        EndHeldPresses(this);
    const TNotifyEvent handler = active ? OnActivate : OnDeactivate;
    if (handler)
        Dispatch(this, [&] { handler(this); });
}

bool TForm::Active() const {
    // An MDI child is active when it is its area's active subwindow, whether or not the program
    // has the focus.
    if (subWindow_)
        return subWindow_->mdiArea()->activeSubWindow() == subWindow_;
    return Widget()->isActiveWindow();
}

bool TForm::CloseQuery() {
    // An MDI main form asks each child first; the first refusal refuses the whole close without
    // the main form's own OnCloseQuery running.
    if (mdiArea_) {
        for (int i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery())
                return false;
    }
    bool can = true;
    if (OnCloseQuery) {
        const TApplication::ClosingScope closing;
        OnCloseQuery(this, can);
    }
    return can;
}

void TForm::Close() {
    DoClose(false);
}

void TForm::DoClose(bool) {
    // A modal form only sets mrCancel; ShowModal's loop then asks CloseQuery and runs OnClose.
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (closing_ || releasing_)
        return;
    // closing_ keeps a close started from OnCloseQuery or OnClose from running again; Reset clears
    // it on every return.
    closing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{closing_};
    if (!CloseQuery())
        return;
    // An MDI child minimises by default, any other form hides.
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    if (OnClose) {
        const TApplication::ClosingScope closing;
        OnClose(this, action);
    }
    switch (action) {
    case caHide:
        SetVisible(false);
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    case caNone:
        break;
    }
    // Any action but caNone on the main form ends the program, even caMinimize; a refusal in
    // CloseQuery has returned before this.
    if (action != caNone && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::Release() {
    // The free is deferred to the pending list, so a form can release itself from its own handler;
    // repeated calls and calls during destruction do nothing.
    if (releasing_ || destroying_)
        return;
    releasing_ = true;
    Application->AddPendingFree(this);
}

void TForm::SetModalResult(TModalResult r) {
    modalResult_ = r;
    // Any result but mrNone ends a running RunModalLoop; the loop itself decides what happens
    // next.
    if (r != mrNone && modalLoop_)
        modalLoop_->quit();
}

void TForm::RunModalLoop() {
    // The copied flag outlives the form, so the loop can tell when the form is deleted under it. A
    // form hidden without a result ends with mrCancel.
    auto alive = alive_;
    QEventLoop loop;
    modalLoop_ = &loop;
    while (*alive && modalResult_ == mrNone && visible_)
        loop.exec();
    if (!*alive)
        return; // destroyed while it was shown (its owner went)
    modalLoop_ = nullptr;
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
}

int TForm::ShowModal() {
    // Throws for a form that is already modal, already shown, or an MDI child.
    if (modal_ || (visible_ && shown_) || subWindow_)
        throw std::logic_error("Cannot make a visible window modal");
    // Once the system has asked the program to end, no modal window comes
    // up: it answers its Cancel unseen, and neither its OnShow nor its close
    // runs.
    if (Application->EndRequested()) {
        modalResult_ = mrCancel;
        return mrCancel;
    }
    EndHeldPresses(); // the modal window takes the mouse
    modal_ = true;
    modalResult_ = mrNone;
    QWidget* frame = Widget();
    frame->setWindowModality(Qt::ApplicationModal);
    auto alive = alive_;
    // Restore undoes the modality on every exit path, early returns and exceptions included, but
    // not for a form deleted while shown.
    struct Restore {
        TForm* f;
        std::shared_ptr<bool> alive;
        ~Restore() {
            if (!*alive)
                return;
            f->modal_ = false;
            f->Widget()->setWindowModality(Qt::NonModal);
        }
    } restore{this, alive};
    SetVisible(true);
    TCloseAction action = caHide;
    for (;;) {
        if (!*alive)
            return mrCancel;
        // The modal run is skipped when a result is already set, e.g. by OnShow, or when an end
        // was requested meanwhile.
        if (modalResult_ == mrNone && !Application->EndRequested())
            DialogSeam().RunModal(*this);
        if (!*alive)
            return mrCancel;
        // Up while the system asked the program to end: its Cancel. What
        // holds the window up for the user cannot hold up the end.
        const bool ending = Application->EndRequested();
        if (modalResult_ == mrNone || ending)
            modalResult_ = mrCancel;
        // A refusal sends the window back up: OK gives mrOk, OnCloseQuery says no, the result
        // returns to mrNone and the loop runs again. After an end request refusals and caNone are
        // ignored.
        if (!CloseQuery() && !ending) {
            modalResult_ = mrNone;
            continue;
        }
        action = caHide;
        if (OnClose) {
            const TApplication::ClosingScope closing;
            OnClose(this, action);
        }
        if (action == caNone && !ending) {
            modalResult_ = mrNone;
            continue;
        }
        if (action == caNone)
            action = caHide;
        break;
    }
    TModalResult result = modalResult_;
    // The result is read before hiding, since OnHide may change it; caFree frees the form later
    // through Release.
    SetVisible(false);
    if (action == caFree)
        Release();
    return result;
}

int TForm::MDIChildCount() const {
    return mdiArea_ ? static_cast<int>(mdiArea_->subWindowList().size()) : 0;
}

TForm* TForm::MDIChildren(int index) const {
    if (!mdiArea_ || index < 0)
        return nullptr;
    // Index 0 is the topmost subwindow: the stacking list runs bottom to top and is read
    // backwards, e.g. [a, b, c] gives c at 0. A subwindow that belongs to no form on Screen gives
    // null.
    auto list = mdiArea_->subWindowList(QMdiArea::StackingOrder);
    if (index >= list.size())
        return nullptr;
    QMdiSubWindow* sw = list[list.size() - 1 - index];
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->subWindow_ == sw)
            return Screen->Forms(i);
    return nullptr;
}

TForm* TForm::ActiveMDIChild() const {
    if (!mdiArea_)
        return nullptr;
    QMdiSubWindow* sw = mdiArea_->activeSubWindow();
    // With no active subwindow the topmost child stands in.
    if (!sw)
        return MDIChildren(0);
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->subWindow_ == sw)
            return Screen->Forms(i);
    return nullptr;
}

void TForm::Cascade() {
    if (mdiArea_)
        mdiArea_->cascadeSubWindows();
}

void TForm::Tile() {
    if (mdiArea_)
        mdiArea_->tileSubWindows();
}

void TForm::MinimizeAllChildren() {
    for (int i = 0; i < MDIChildCount(); ++i)
        if (TForm* f = MDIChildren(i))
            f->SetWindowState(wsMinimized);
}

// Minimised children line up along the bottom of the MDI area, left to
// right, wrapping upwards.
void TForm::ArrangeIcons() {
    if (!mdiArea_)
        return;
    // Example: a 300x300 viewport and 160x30 icons put the first at 0,270; the second would end at
    // 320, so it wraps to 0,240.
    int x = 0, rowTop = mdiArea_->viewport()->height();
    int areaW = mdiArea_->viewport()->width();
    for (QMdiSubWindow* sw : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sw->isMinimized())
            continue;
        QSize s = sw->size();
        if (x > 0 && x + s.width() > areaW) {
            x = 0;
            rowTop -= s.height();
        }
        sw->move(x, rowTop - s.height());
        x += s.width();
    }
}

void TForm::AlignRemainder(const TRect& r) {
    // The area takes the rectangle as given, in client coordinates since it is a child of the
    // client widget.
    if (mdiArea_)
        mdiArea_->setGeometry(ToQRect(r));
}

void TForm::ColorChanged() {
    // The client fills its background from the palette's Window colour, so the form colour is set
    // there.
    TWinControl::ColorChanged();
    if (client_) {
        QPalette pal = client_->palette();
        pal.setColor(QPalette::Window, ToQColor(Color()));
        client_->setPalette(pal);
    }
}

void TForm::CaptionChanged() {
    QString t = Qs(Caption());
    Widget()->setWindowTitle(t);
    // A subwindow draws its own title bar, so it gets the caption too.
    if (subWindow_)
        subWindow_->setWindowTitle(t);
}

bool TForm::EventBefore(QObject* receiver, QEvent* e) {
    // A close from the title bar or the window system is ignored so Qt never hides the window
    // itself; the form's own close decides, and during destruction nothing happens.
    if (receiver == Widget() && e->type() == QEvent::Close) {
        e->ignore();
        if (!destroying_)
            DoClose(true);
        return true;
    }
    // Other frame events go to Qt untouched; only client events get the control's handling.
    if (receiver != client_)
        return false;
    return TWinControl::EventBefore(receiver, e);
}

void TForm::EventAfter(QObject* receiver, QEvent* e) {
    if (receiver == Widget()) {
        // Frame resizes lay out the menu and client before OnResize runs.
        if (e->type() == QEvent::Resize)
            LayoutFrame();
        if (e->type() == QEvent::WindowActivate && OnActivate)
            OnActivate(this);
        if (e->type() == QEvent::WindowDeactivate && OnDeactivate)
            OnDeactivate(this);
        if (e->type() == QEvent::Resize && OnResize)
            OnResize(this);
        return;
    }
    if (receiver == client_ && e->type() == QEvent::Paint && OnPaint) {
        QPainter p(client_);
        // The guard binds the canvas to this painter only for OnPaint; with OnPaint set, the
        // control's own paint handling is skipped.
        const TCanvas::PaintGuard paint(canvas_, &p,
                                        TRect(0, 0, client_->width(), client_->height()));
        OnPaint(this);
        return;
    }
    // A client resize realigns the controls instead of going to the base handling.
    if (receiver == client_ && e->type() != QEvent::Resize)
        TWinControl::EventAfter(receiver, e);
    else if (receiver == client_)
        Realign();
}
