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
#include <QTimer>

#include <signal.h>

#include <chrono>
#include <functional>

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
