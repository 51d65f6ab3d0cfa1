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
#include "tests/support/LoopbackLink.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/Waiting.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <signal.h>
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

class SystemEndTest : public ::testing::Test {
protected:
    // Copies the data files, starts the emulator, registers the windows and
    // makes the main window; the system's end runs what the program's runs.
    void StartMain(std::initializer_list<const char*> dataFiles,
                   const std::function<void()>& registerWindows) {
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
    // or the deadline has passed, which fails the test.
    void RunUntilClosed(const std::function<void()>& start) {
        auto* starter = new TTimer(main_);
        starter->SetInterval(1);
        starter->OnTimer = [starter, start](TObject*) {
            starter->SetEnabled(false);
            start();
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
};

} // namespace ndtest
