// The system's request to end the program as the desktop layer takes it:
// the session's request to quit runs the program's end alone, and the boxes
// and modal windows a person has up when the end comes take their Cancel or
// No.
#include "platform/ui/Desktop.h"
#include "platform/ui/UI.h"
#include "tests/support/Waiting.h"
#include "tests/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The session's request to quit once it really ends (a Quit event) while the
// main window is up: the program's end runs, alone. The toolkit does not
// also close the windows itself, so no window's own close runs and nothing
// is asked.
TEST(SystemEnd, TheSessionsQuitRunsTheProgramsEndAloneWithoutAWindowsClose) {
    // An earlier run ended by the program itself leaves nothing behind: a
    // new run starts with no end taken.
    QTimer::singleShot(0, [] { Application->Exit(); });
    Application->Run();
    GTestSeam seam; // a question would fail the test
    auto* main = new TForm(nullptr);
    int closeQueries = 0;
    main->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++closeQueries;
        canClose = Application->MessageBox("Close?", "Main", MB_YESNO) == IDYES;
    };
    main->Show();
    Application->SetMainForm(main);
    int ended = 0;
    {
        TSystemEnd end;
        end.OnEndRequest([&] { ++ended; });
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        EXPECT_TRUE(ndtest::WaitFor(
            [&] {
                Application->ProcessMessages();
                return ended > 0;
            },
            10s));
        // Another request adds nothing.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        Application->ProcessMessages();
        Application->ProcessMessages();
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(closeQueries, 0);
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(TSystemEnd::EndSignal(), 0);
    Application->SetMainForm(nullptr);
    main->Free();
    EXPECT_TRUE(seam.Done());
}

// A signal asks the end as the session's request does: SIGTERM, SIGHUP, and
// a person's keys at the terminal, Ctrl+C (SIGINT) and Ctrl+\ (SIGQUIT),
// which do not end the process by their default action. The program's end
// runs once, and the signal that began it is told.
class SignalAtTheEnd : public ::testing::TestWithParam<int> {};

TEST_P(SignalAtTheEnd, RunsTheProgramsEndOnce) {
    const int sig = GetParam();
    int ended = 0;
    {
        TSystemEnd end;
        end.OnEndRequest([&] { ++ended; });
        ASSERT_EQ(raise(sig), 0);
        EXPECT_TRUE(ndtest::WaitFor(
            [&] {
                Application->ProcessMessages();
                return ended > 0;
            },
            10s));
        EXPECT_EQ(TSystemEnd::EndSignal(), sig);
        // SIGTERM after the first signal is absorbed.
        ASSERT_EQ(raise(SIGTERM), 0);
        Application->ProcessMessages();
        Application->ProcessMessages();
    }
    EXPECT_EQ(ended, 1);
}

INSTANTIATE_TEST_SUITE_P(SystemEnd, SignalAtTheEnd,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// What is up when the end comes, on screen as a person sees it (the
// toolkit's own dialogs), and the answer the code that opened it gets.
struct UpAtTheEnd {
    const char* name;
    std::function<int()> open;
    int answer;
};

int Box(unsigned kind) {
    return Application->MessageBox("Go on?", "Question", kind);
}

int Modal() {
    auto* form = new TForm(nullptr);
    const int result = form->ShowModal();
    form->Free();
    return result;
}

// A modal window whose close refuses (OnCloseQuery) or keeps it up
// (OnClose: caNone), as one that asks about unsaved changes does: the end is
// not held up by it. It is asked once; it would refuse many times over.
int ModalThatRefuses(bool byCloseQuery) {
    auto* form = new TForm(nullptr);
    int asked = 0;
    if (byCloseQuery)
        form->OnCloseQuery = [&asked](TObject*, bool& can) { can = ++asked > 100; };
    else
        form->OnClose = [&asked](TObject*, TCloseAction& a) {
            if (++asked <= 100)
                a = caNone;
        };
    const int result = form->ShowModal();
    form->Free();
    return asked == 1 ? result : -asked;
}

class AnsweredAtTheEnd : public ::testing::TestWithParam<UpAtTheEnd> {};

TEST_P(AnsweredAtTheEnd, AsItsCancelOrNoAnswersIt) {
    // The toolkit's own dialogs, as the program shows them.
    TDialogSeam* scripted = SetDialogSeam(nullptr);
    int answer = -1;
    bool endedWhileUp = false;
    QTimer::singleShot(0, [&] {
        // The end comes once the box or window waits for the user.
        QTimer::singleShot(50, [&] {
            endedWhileUp = QCoreApplication::instance() && !Application->EndRequested();
            Application->RequestEnd();
        });
        answer = GetParam().open();
        Application->Exit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        ADD_FAILURE() << "nothing answered it";
        CloseOpenDialogs();
        Application->Exit();
    });
    deadline.start(30000);
    Application->Run();
    SetDialogSeam(scripted);
    EXPECT_TRUE(endedWhileUp);
    EXPECT_EQ(answer, GetParam().answer);
    // The loop has ended: the end is behind it.
    EXPECT_FALSE(Application->EndRequested());
}

INSTANTIATE_TEST_SUITE_P(
    SystemEnd, AnsweredAtTheEnd,
    ::testing::Values(UpAtTheEnd{"YesNo", [] { return Box(MB_YESNO); }, IDNO},
                      UpAtTheEnd{"YesNoCancel", [] { return Box(MB_YESNOCANCEL); }, IDCANCEL},
                      UpAtTheEnd{"OkCancel", [] { return Box(MB_OKCANCEL); }, IDCANCEL},
                      UpAtTheEnd{"Ok", [] { return Box(MB_OK); }, IDOK},
                      UpAtTheEnd{"ModalWindow", Modal, mrCancel},
                      UpAtTheEnd{"ModalWindowWhoseCloseQueryRefuses",
                                 [] { return ModalThatRefuses(true); }, mrCancel},
                      UpAtTheEnd{"ModalWindowWhoseCloseKeepsItUp",
                                 [] { return ModalThatRefuses(false); }, mrCancel}),
    [](const ::testing::TestParamInfo<UpAtTheEnd>& info) { return info.param.name; });

} // namespace

namespace {

using namespace std::chrono_literals;

// Runs `f` from the message loop of a run, which then ends: an end that `f`
// asks for is gone with the run.
void InARun(const std::function<void()>& f) {
    QTimer::singleShot(0, [&f] {
        f();
        Application->Exit();
    });
    Application->Run();
}

// Lets messages run until a toolkit timer of 5 ms has fired three times: a
// window's timer of 1 ms would have fired meanwhile.
void LetTimersRun() {
    int ticks = 0;
    QTimer reference;
    QObject::connect(&reference, &QTimer::timeout, [&ticks] { ++ticks; });
    reference.start(5);
    EXPECT_TRUE(ndtest::WaitFor(
        [&ticks] {
            Application->ProcessMessages();
            return ticks >= 3;
        },
        30s));
}

// Counts the times a widget is shown on screen.
class ShowCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
    int shows = 0;
};

// Once the system has asked the program to end, a window's timer starts no
// work: it fires while the program runs, not after.
TEST(NothingStartsOnceTheEndIsAsked, NoTimerFires) {
    auto* form = new TForm(nullptr);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    int fired = 0;
    timer->OnTimer = [&fired](TObject*) { ++fired; };
    int beforeTheEnd = 0, afterTheEnd = -1;
    InARun([&] {
        LetTimersRun();
        beforeTheEnd = fired;
        Application->RequestEnd();
        LetTimersRun();
        afterTheEnd = fired - beforeTheEnd;
    });
    EXPECT_GT(beforeTheEnd, 0);
    EXPECT_EQ(afterTheEnd, 0);
    form->Free();
}

// A modal window asked for once the end is asked answers its Cancel unseen:
// it is never shown, and neither its OnShow nor its close runs (which
// would save a place it never had).
TEST(NothingStartsOnceTheEndIsAsked, NoModalWindowComesUp) {
    auto* form = new TForm(nullptr);
    int handlers = 0;
    form->OnShow = [&handlers](TObject*) { ++handlers; };
    form->OnCloseQuery = [&handlers](TObject*, bool&) { ++handlers; };
    form->OnClose = [&handlers](TObject*, TCloseAction&) { ++handlers; };
    ShowCounter shown;
    form->Widget()->installEventFilter(&shown);
    int result = -1;
    InARun([&] {
        Application->RequestEnd();
        result = form->ShowModal();
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(handlers, 0);
    EXPECT_EQ(shown.shows, 0);
    EXPECT_FALSE(form->Visible());
    form->Widget()->removeEventFilter(&shown);
    form->Free();
}

void PressEnter(TControl* c) {
    KeyAsUser(c, Qt::Key_Return, "\r");
}

// Alt and the underlined letter of the button's caption ("&Go"), as the
// window system delivers them; the button shows itself pressed for a moment
// before it clicks.
void PressMnemonic(TControl* c) {
    QWidget* w = c->Widget();
    QApplication::setActiveWindow(w->window());
    QTest::keyClick(w->window(), Qt::Key_G, Qt::AltModifier);
    auto* button = qobject_cast<QAbstractButton*>(w);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(ndtest::WaitFor(
        [button] {
            Application->ProcessMessages();
            return !button->isDown();
        },
        30s));
}

struct UserInput {
    const char* name;
    void (*give)(TControl*);
};

void PrintTo(const UserInput& input, std::ostream* os) {
    *os << input.name;
}

class UserInputAtTheEnd : public ::testing::TestWithParam<UserInput> {};

// Once the end is asked, what the user begins (a click, Enter on a button)
// reaches no handler: it would start work while the program closes.
TEST_P(UserInputAtTheEnd, ReachesNoHandler) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 240, 120);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 100, 30);
    button->SetCaption("&Go");
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    form->Show();
    int beforeTheEnd = -1, afterTheEnd = -1;
    InARun([&] {
        GetParam().give(button);
        beforeTheEnd = clicks;
        Application->RequestEnd();
        GetParam().give(button);
        Application->ProcessMessages();
        afterTheEnd = clicks - beforeTheEnd;
    });
    EXPECT_EQ(beforeTheEnd, 1);
    EXPECT_EQ(afterTheEnd, 0);
    form->Free();
}

INSTANTIATE_TEST_SUITE_P(SystemEnd, UserInputAtTheEnd,
                         ::testing::Values(UserInput{"Click", PressAndRelease},
                                           UserInput{"Enter", PressEnter},
                                           UserInput{"Mnemonic", PressMnemonic}),
                         [](const ::testing::TestParamInfo<UserInput>& info) {
                             return info.param.name;
                         });

// A window's close runs while its OnCloseQuery and its OnClose run, whether
// it closes as a window or as a modal one: what they send to the controller
// is the close's own. Before and after, no close runs.
TEST(WindowClosing, WhileItsCloseQueryAndItsCloseRun) {
    auto* form = new TForm(nullptr);
    std::vector<bool> seen;
    form->OnCloseQuery = [&seen](TObject*, bool&) { seen.push_back(Application->WindowClosing()); };
    form->OnClose = [&seen](TObject*, TCloseAction&) {
        seen.push_back(Application->WindowClosing());
    };
    form->Show();
    form->Close();
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Application->WindowClosing());
    seen.clear();
    form->OnShow = [form](TObject*) { form->SetModalResult(mrOk); };
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Application->WindowClosing());
    form->Free();
}

// A box that the main window shows as it opens (as Run shows it, before the
// message loop runs) holds back neither the first idle moment nor what that
// starts (the collection, the start's windows): the moment comes beneath the
// box, whose loop is the first to run. Meanwhile the main window is at work.
TEST(WindowAtWork, TheMainWindowsBoxAtTheStartHoldsBackNoIdleMoment) {
    auto* main = new TForm(nullptr);
    Application->SetMainForm(main);
    bool boxUp = false;
    int idleBeneath = 0, idle = 0;
    TForm* working = nullptr;
    main->OnShow = [&](TObject*) {
        // The box: a loop of its own, up until the idle moment came (a
        // person answers it much later).
        QEventLoop box;
        QTimer answered;
        QObject::connect(&answered, &QTimer::timeout, &box, [&] {
            if (idle > 0)
                box.quit();
        });
        answered.start(5);
        QTimer::singleShot(20000, &box, &QEventLoop::quit);
        boxUp = true;
        working = Application->WorkingForm();
        box.exec();
        boxUp = false;
        Application->Exit();
    };
    Application->OnIdle = [&](TObject*, bool&) {
        Application->OnIdle = nullptr;
        ++idle;
        if (boxUp)
            ++idleBeneath;
    };
    Application->Run();
    Application->OnIdle = nullptr;
    EXPECT_EQ(idleBeneath, 1);
    EXPECT_EQ(working, main);
    Application->SetMainForm(nullptr);
    main->Free();
}

// What a window does as it opens is its own work, whoever opened it: the
// window at work is the one whose OnShow runs, also a modal window the main
// window opens from its menu; a modal window another window opens works for
// that window.
TEST(WindowAtWork, IsTheOneThatOpensUnlessAnotherOpenedItModally) {
    auto* main = new TForm(nullptr);
    Application->SetMainForm(main);
    TForm* working = nullptr;
    auto* feature = new TForm(main);
    feature->OnShow = [&working](TObject*) { working = Application->WorkingForm(); };
    auto* modal = new TForm(main);
    modal->OnShow = [&working, modal](TObject*) {
        working = Application->WorkingForm();
        modal->SetModalResult(mrOk);
    };

    Dispatch(main, [feature] { feature->Show(); });
    EXPECT_EQ(working, feature);
    working = nullptr;
    Dispatch(main, [modal] { modal->ShowModal(); });
    EXPECT_EQ(working, modal);
    working = nullptr;
    Dispatch(feature, [modal] { modal->ShowModal(); });
    EXPECT_EQ(working, feature);

    // Two modal levels (a preset window that a modal window of the main
    // window opens): the one the main window opened is at work, whichever
    // handler of the one above it runs.
    auto* inner = new TForm(main);
    auto* button = new TButton(inner);
    button->SetParent(inner);
    button->OnClick = [&working](TObject*) { working = Application->WorkingForm(); };
    auto* outer = new TForm(main);
    outer->OnShow = [outer, inner](TObject*) {
        Dispatch(outer, [inner] { inner->ShowModal(); });
        outer->SetModalResult(mrOk);
    };
    inner->OnShow = [inner, button](TObject*) {
        Dispatch(button, [button] { button->OnClick(button); });
        inner->SetModalResult(mrOk);
    };
    working = nullptr;
    Dispatch(main, [outer] { outer->ShowModal(); });
    EXPECT_EQ(working, outer);

    Application->SetMainForm(nullptr);
    main->Free();
}

} // namespace
