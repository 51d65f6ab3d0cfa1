// The end the system asks for (a real SIGTERM through the program's own
// signal path) while a window's work lets messages run: the main window in a
// fresh program folder against the emulator over UDP on loopback, the
// message loop running as in the program, and the test's hooks sending the
// signal at the moment they choose.
//
// A test file must define ND_SOURCE_DIR (the folder of data/).
#pragma once

#include "core/shell/Dispatcher.h"
#include "core/shell/ZTQMasterMain.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/Waiting.h"
#include "tests/ui/UiTestSupport.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ndtest {

// What a shutdown sends to the program; its handler only wakes the message
// loop. Any thread may send it (an emulator hook while a frame is answered).
inline void SendTerminate() {
    ::kill(::getpid(), SIGTERM);
}

// Sends the signal from inside a box or a window's work and lets messages
// run until the program has taken it.
inline void SendTerminateAndWait() {
    SendTerminate();
    EXPECT_TRUE(WaitFor(
        [] {
            Application->ProcessMessages();
            return Application->EndRequested();
        },
        std::chrono::seconds(30)))
        << "the end was not taken";
}

// The system's signal comes as `window` closes, after its own OnClose: it
// is raised on this thread, so its handler has run when the close returns.
inline void SignalAsItCloses(TForm* window) {
    const TCloseEvent closed = window->OnClose;
    window->OnClose = [closed](TObject* sender, TCloseAction& action) {
        if (closed)
            closed(sender, action);
        ::raise(SIGTERM);
    };
}

// The thread that runs the message loop (the test's main thread).
inline pid_t& LoopThread() {
    static pid_t tid = 0;
    return tid;
}

// True while `tid` of this process is blocked in poll(), as the link is
// while it waits for an answer.
inline bool BlockedInPoll(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(in >> number))
        return false;
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

// From an emulator hook, while the answer to the request in hand is held
// back: once the message loop's thread waits for that answer, the signal is
// sent to that very thread, so that it surely comes while the link waits.
inline void SendTerminateWhileTheLinkWaits() {
    const pid_t tid = LoopThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!BlockedInPoll(tid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(BlockedInPoll(tid)) << "the link did not wait for the answer";
    ::syscall(SYS_tgkill, ::getpid(), tid, SIGTERM);
}

// A script under which the box whose text holds `part` waits in a loop of
// its own, as a box on screen does, and the system ends the program while
// it is up; the program must answer it. Then it is answered as scripted.
class SeamEndingInBox : public GTestSeam {
public:
    explicit SeamEndingInBox(std::string part) : part_(std::move(part)) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (!ended_ && text.find(part_) != std::string::npos) {
            QDialog box;
            box.setModal(true);
            QTimer::singleShot(0, [] { SendTerminate(); });
            // Nobody answers it but the program.
            QTimer::singleShot(30000, &box, &QDialog::accept);
            answeredByTheProgram_ = box.exec() == QDialog::Rejected;
            ended_ = true;
        }
        return GTestSeam::MessageBox(text, caption, flags);
    }
    bool Ended() const { return ended_ && answeredByTheProgram_; }

private:
    std::string part_;
    bool ended_ = false;
    bool answeredByTheProgram_ = false;
};

class SystemEndTest : public ::testing::Test {
protected:
    // Copies the data files, starts the emulator, registers the windows and
    // makes the main window; the system's end runs what the program's runs.
    // Unless `show` is false: then the run shows it, as the program's does.
    void StartMain(std::initializer_list<const char*> dataFiles,
                   const std::function<void()>& registerWindows, bool show = true) {
        namespace fs = std::filesystem;
        for (const char* f : dataFiles)
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / f, folder_.Dir() / f);
        ASSERT_TRUE(emulator_.ListenUdp(folder_.Port(), kEmulatorAddress));
        MainDispatcher().Clear();
        registerWindows();
        // A close that would end the process ends this test as failed.
        TMain::EndProcess = [](int) {
            std::fputs("the main window ended the process\n", stderr);
            std::_Exit(3);
        };
        main_ = new TMain(nullptr);
        Application->SetMainForm(main_);
        end_ = std::make_unique<TSystemEnd>();
        end_->OnEndRequest(SystemEndRequest);
        LoopThread() = static_cast<pid_t>(::syscall(SYS_gettid));
        if (show)
            main_->Show();
    }
    void TearDown() override {
        if (Main)
            main_->Free();
        Application->SetMainForm(nullptr);
        Application->ProcessMessages();
        end_.reset();
        MainDispatcher().Clear();
        emulator_.Stop();
    }

    // Runs the message loop as the program does; `start` runs from it, as a
    // click does. Returns once the loop has ended: the program has closed,
    // or the deadline has passed, which fails the test. The close runs once
    // the work has returned: until then nothing of it has happened (the
    // history has no line of the end yet), and the process never ends
    // inside the work.
    // Without `start`, the loop alone runs (the end comes as the run shows
    // the main window).
    void RunUntilClosed(const std::function<void()>& start) {
        auto* starter = new TTimer(main_);
        starter->SetInterval(1);
        starter->SetEnabled(static_cast<bool>(start));
        workReturned_ = !start;
        starter->OnTimer = [this, starter, start](TObject*) {
            starter->SetEnabled(false);
            start();
            workReturned_ = true;
            EXPECT_NE(Main, nullptr) << "the program closed inside the work";
            for (const std::string& line : HistoryLines())
                EXPECT_EQ(line.find("The system ended the program"), std::string::npos)
                    << "the close ran inside the work: " << line;
        };
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] {
            ADD_FAILURE() << "the program did not close";
            Application->Exit();
        });
        deadline.start(120000);
        Application->Run();
        EXPECT_EQ(Main, nullptr) << "the program did not close";
        EXPECT_TRUE(workReturned_) << "the work did not return";
    }

    std::string ReadText(const std::string& name) const {
        return ReadWholeFile(folder_.Dir() / name);
    }
    // The lines of the operation history, without line ends.
    std::vector<std::string> HistoryLines() const {
        std::ifstream in(folder_.Dir() / "OperationHistory.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
        return lines;
    }
    // Forgets what the program wrote of its settings and history so far.
    void ForgetWrittenFiles() {
        std::filesystem::remove(folder_.Dir() / "Forms.gin");
        std::filesystem::remove(folder_.Dir() / "OperationHistory.txt");
    }

    ProgramFolder folder_{1};
    emu::Emulator emulator_;
    TMain* main_ = nullptr;
    std::unique_ptr<TSystemEnd> end_;
    bool workReturned_ = false;
};

} // namespace ndtest
