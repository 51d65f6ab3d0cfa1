// How soon a JOG's stop reaches the controller: from the release of CW (a
// real mouse release), from the program's deactivation, the same two while
// a tick of the window's timer waits for the controller (the press ends
// while the emulator serves the tick's first read: the button let go as the
// window system sees it, with its release event queued behind the tick, or
// the deactivation queued), and from a release the program never hears of
// (found by the next tick), to the motor command that stops the motor
// arriving at the emulator. UDP loopback with the link's default pauses
// (20 ms after every frame). The press is held 60 ms each time, as a short
// tap would be. The counters give the median and the worst of the
// repetitions in ms, for the stop command and for the first frame of the
// stop (the same frame when the stop is the command words alone, else the
// relative word D008557 before them).
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/ProgramFolder.h"
#include "tools/ZTQMasterCMoto.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
    Setup() {
        const std::string ini = TDBase::MainSettingsFile();
        // The link's defaults for what the tests' link settings change.
        for (const auto& [key, value] :
             {std::pair{"PacketSleepInterval", "20"}, std::pair{"ErrorSleepInterval", "50"},
              std::pair{"RetryCount", "2"}})
            WritePrivateProfileString("Communication", key, value, ini);
        WritePrivateProfileString("CMoto", "RestrictionSpeed", "3000", FormsFile());
        emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
        press = std::make_unique<emu::PressModel>(emulator);
        tool = std::make_unique<emu::ToolModel>(emulator);
        tool->StoreTool(1);
        press->SetState(1, 0x4000);
        folder.Start();
        WinComms->Open(5008, 10, ini.c_str());
        window = new TCMoto(nullptr);
        window->Timer1->SetEnabled(false);
        window->SNo->SetItemIndex(0);
        window->SNoChange(window->SNo);
        window->SSpd->SetPosition(window->SSpd->Max() - 600);
        previous = SetMouseButtonProbe([this](TMouseButton b) { return b == mbLeft && held; });
    }
    ~Setup() {
        SetMouseButtonProbe(std::move(previous));
        window->Free();
        Application->ProcessMessages();
        WinComms->Close();
        tool.reset();
        press.reset();
        emulator.Stop();
    }
    void Mouse(QEvent::Type type) {
        QWidget* w = window->SpeedButton3->Widget();
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        held = type == QEvent::MouseButtonPress;
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Ends the press while the emulator serves the next read of the motor
    // monitor (the tick's first exchange), on the emulator's thread: the
    // button is let go (the window system's state at once, the release
    // event queued) or the program deactivated (queued). The moment goes to
    // `endedAt`.
    void EndDuringTick(bool deactivate) {
        QWidget* w = window->SpeedButton3->Widget();
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(at);
        tickHook = emulator.OnRead('C', 326, 326, [=, this](emu::Memory&, const emu::Access&) {
            if (endedAt.load() != 0)
                return;
            endedAt = Clock::now().time_since_epoch().count();
            if (deactivate) {
                QMetaObject::invokeMethod(
                    qGuiApp, [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); },
                    Qt::QueuedConnection);
                return;
            }
            held = false;
            QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                           Qt::LeftButton, Qt::NoButton,
                                                           Qt::NoModifier));
        });
        window->Timer1->SetEnabled(true);
    }
    // When the stop command reached the emulator (the time point's epoch when
    // it has not); `first` the first of its three frames (D008557).
    Clock::time_point StopArrived(Clock::time_point* first) {
        for (const auto& e : emulator.Log()) {
            const emu::Request& r = e.request;
            if (e.valid && r.command == 'W' && r.area == 'D' && r.address == 8557 &&
                *first == Clock::time_point{})
                *first = e.when;
            if (e.valid && r.command == 'W' && r.area == 'C' && r.address == 310 &&
                r.words.size() == 15 && r.words[13] == 4 && r.words[0] == 0 && r.words[1] == 0) {
                if (*first == Clock::time_point{})
                    *first = e.when;
                return e.when;
            }
        }
        return {};
    }
    // One press held for a while, ended by `end`; the time from the end to
    // the stop's arrival in ms (negative when none arrived), and to its first
    // frame's in `firstMs`.
    double Once(const std::function<void()>& end, double* firstMs) {
        Mouse(QEvent::MouseButtonPress);
        QThread::msleep(60);
        emulator.ClearLog();
        endedAt = 0;
        const Clock::time_point start = Clock::now();
        end();
        const Clock::time_point deadline = start + std::chrono::seconds(5);
        Clock::time_point arrived{}, first{};
        while ((arrived = StopArrived(&first)) == Clock::time_point{} && Clock::now() < deadline) {
            first = {};
            Application->ProcessMessages();
            QThread::msleep(1);
        }
        window->Timer1->SetEnabled(false);
        if (tickHook != 0)
            emulator.Remove(tickHook);
        tickHook = 0;
        Application->ProcessMessages(); // a queued release or deactivation
        if (held)
            Mouse(QEvent::MouseButtonRelease); // the late release of an ended press
        if (arrived == Clock::time_point{})
            return -1;
        const Clock::time_point ended =
            endedAt.load() != 0 ? Clock::time_point(Clock::duration(endedAt.load())) : start;
        *firstMs = std::chrono::duration<double, std::milli>(first - ended).count();
        return std::chrono::duration<double, std::milli>(arrived - ended).count();
    }

    ndtest::ProgramFolder folder;
    emu::Emulator emulator;
    std::unique_ptr<emu::PressModel> press;
    std::unique_ptr<emu::ToolModel> tool;
    TCMoto* window = nullptr;
    std::atomic<bool> held{false};
    std::atomic<Clock::rep> endedAt{0}; // the press ended (0: when `end` ran)
    int tickHook = 0;
    TMouseButtonProbe previous;
};

void Report(benchmark::State& state, const char* name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const bool missed = ms.empty() || ms.front() < 0;
    state.counters[std::string(name) + "_median_ms"] = missed ? -1 : ms[ms.size() / 2];
    state.counters[std::string(name) + "_worst_ms"] = missed ? -1 : ms.back();
}

// The stop command's arrival ("stop") and its first frame's ("first").
void Measure(benchmark::State& state, int repetitions, const std::function<void(Setup&)>& end) {
    Setup s;
    std::vector<double> stop, first;
    for (auto _ : state)
        for (int i = 0; i < repetitions; ++i) {
            double firstMs = -1;
            stop.push_back(s.Once([&] { end(s); }, &firstMs));
            first.push_back(firstMs);
        }
    Report(state, "stop", stop);
    Report(state, "first", first);
    state.counters["repetitions"] = static_cast<double>(stop.size());
}

void BM_StopAfterRelease(benchmark::State& state) {
    Measure(state, 100, [](Setup& s) { s.Mouse(QEvent::MouseButtonRelease); });
}
BENCHMARK(BM_StopAfterRelease)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_StopAfterDeactivation(benchmark::State& state) {
    Measure(state, 100,
            [](Setup&) { emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); });
}
BENCHMARK(BM_StopAfterDeactivation)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The button let go while a tick of the window's timer waits for the
// controller; its release event waits behind the tick.
void BM_StopAfterReleaseDuringTick(benchmark::State& state) {
    Measure(state, 50, [](Setup& s) { s.EndDuringTick(false); });
}
BENCHMARK(BM_StopAfterReleaseDuringTick)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The program deactivated while a tick waits for the controller.
void BM_StopAfterDeactivationDuringTick(benchmark::State& state) {
    Measure(state, 50, [](Setup& s) { s.EndDuringTick(true); });
}
BENCHMARK(BM_StopAfterDeactivationDuringTick)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The release is lost; the window's timer (300 ms) finds it.
void BM_StopAfterLostRelease(benchmark::State& state) {
    Measure(state, 30, [](Setup& s) {
        s.held = false;
        s.window->Timer1->SetEnabled(true);
    });
}
BENCHMARK(BM_StopAfterLostRelease)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
