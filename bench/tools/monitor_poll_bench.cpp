// One poll of the I/O window (mode word and both images) and one tick of the
// A/D monitor (state, motor monitor, tool words, C000372, C000722) over UDP
// loopback against the controller emulator, with the link's default pause
// after every frame (PacketSleepInterval 20 ms). Both must fit well inside
// their 300 ms timer interval; the counters give the frames and the protocol
// floor (frames x pause).
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/Profile.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/ProgramFolder.h"
#include "tools/ZTQMasterCADmo.h"
#include "tools/ZTQMasterCIOmo.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

struct Setup {
    Setup() {
        const std::string ini = TDBase::MainSettingsFile();
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                                  ini);
        emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
        emulator.SetWords(1, 'R', 200, emu::ToolModel::ToolWords());
        emulator.Set(1, 'D', 1, 0x4000);
        folder.Start();
        WinComms->Open(5008, 10, ini.c_str());
    }
    ~Setup() {
        Application->ProcessMessages();
        WinComms->Close();
        emulator.Stop();
    }
    ndtest::ProgramFolder folder;
    emu::Emulator emulator;
};

// Polls the window `T` (its timer stopped) once per iteration.
template <class T, class Make, class Poll> void Run(benchmark::State& state, Make make, Poll poll) {
    Setup s;
    T* w = make();
    w->Timer->SetEnabled(false);
    size_t frames = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        poll(w);
        frames = s.emulator.LogSize();
    }
    w->Free();
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
}

void BM_IoWindowRefresh(benchmark::State& state) {
    Run<TCIOmo>(
        state, [] { return new TCIOmo(nullptr, 0); }, [](TCIOmo* w) { w->Refresh(); });
}
BENCHMARK(BM_IoWindowRefresh)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_AdMonitorTick(benchmark::State& state) {
    Run<TCADmo>(
        state, [] { return new TCADmo(nullptr); }, [](TCADmo* w) { w->ShowValues(); });
}
BENCHMARK(BM_AdMonitorTick)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
