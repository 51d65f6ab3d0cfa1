// The alarm history and the connected spindle list over UDP loopback against
// the controller emulator with the link's default pause (PacketSleepInterval
// 20 ms after every frame): Receive of a full ring of 100 alarms, the texts
// of 100 rows from "ErrorCode.gls", the CSV export of 100 rows, and a scan of
// all 32 spindles. The counters give the frames sent and the protocol floor.
#include "core/access/ControllerRecords.h"
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "maintenance/ZTQMasterCAlar.h"
#include "maintenance/ZTQMasterCCSmo.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

// Keeps only the low 16 bits of v and reinterprets them as a signed word, so a value such as
// 0xFFFF becomes -1 instead of overflowing int16_t.
int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

struct Setup {
    Setup() {
        const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
        // The message files and ErrorCode.gls must be in the program folder before folder.Start()
        // runs, and ErrorCode.gls is what the row-text benchmark reads its texts from.
        for (const char* name : {"Message.gls", "Language.gls", "ErrorCode.gls"})
            fs::copy_file(data / name, folder.Dir() / name);
        const std::string ini = TDBase::MainSettingsFile();
        // The pause goes into the same settings file that WinComms->Open is given further down, so
        // it has to be written before the link opens.
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                                  ini);
        emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
        // Every slot filled, codes and details of every kind.
        std::vector<int16_t> ring;
        // Fills all 100 ring slots with six words each (600 in all): the first word cycles 38, 6,
        // 26 as k % 3 goes 0, 1, 2, then come three fixed words, a zero, and k % 40 + 1 (for k = 4
        // that is code 6 and last word 5).
        for (int k = 0; k < 100; ++k) {
            const int code = k % 3 == 0 ? 38 : k % 3 == 1 ? 6 : 26;
            ring.insert(ring.end(), {W(code), W(0x2407), W(0x1509), W(0x3015), 0, W(k % 40 + 1)});
        }
        emulator.SetWords(1, 'R', 500000, ring);
        emulator.Set(1, 'R', 47233, 37);
        folder.Start();
        WinComms->Open(5008, 10, ini.c_str());
    }
    // Windows are not owned here; each benchmark frees its own before Setup is destroyed, then
    // pending messages run before the link and emulator close.
    ~Setup() {
        Application->ProcessMessages();
        WinComms->Close();
        emulator.Stop();
    }
    ndtest::ProgramFolder folder;
    emu::Emulator emulator;
};

// Receives the history once into a new window for benchmarks that only need it filled; the caller
// must Free the returned window.
TCAlar* ReceivedHistory(Setup& s) {
    auto* w = new TCAlar(nullptr);
    w->Sp->SetItemIndex(0);
    s.emulator.ClearLog();
    TScriptedSeam seam;
    seam.Box(IDOK);
    w->Receive();
    return w;
}

void BM_AlarmReceive(benchmark::State& state) {
    Setup s;
    auto* w = new TCAlar(nullptr);
    w->Sp->SetItemIndex(0);
    size_t frames = 0;
    // The window is built once and Receive is repeated; clearing the log each pass makes frames
    // the count of the last receive only, and the fresh seam scripts the one OK box that Receive
    // answers.
    for (auto _ : state) {
        s.emulator.ClearLog();
        TScriptedSeam seam;
        seam.Box(IDOK);
        w->Receive();
        frames = s.emulator.LogSize();
    }
    state.counters["rows"] = w->ListView->Items()->Count();
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
    w->Free();
}
BENCHMARK(BM_AlarmReceive)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_AlarmRowTexts(benchmark::State& state) {
    Setup s;
    AlarmRow rows[100];
    // Reads the 100 alarms straight through WinComms into a local array, with no window, so the
    // loop below times only TextsOf.
    WinComms->TransferAlarmHistory(1, rows, 0);
    for (auto _ : state)
        for (const AlarmRow& r : rows)
            benchmark::DoNotOptimize(TCAlar::TextsOf(r));
    state.counters["rows"] = 100;
}
BENCHMARK(BM_AlarmRowTexts)->Unit(benchmark::kMillisecond);

void BM_AlarmCsv(benchmark::State& state) {
    Setup s;
    TCAlar* w = ReceivedHistory(s);
    const std::string path = (s.folder.Dir() / "alarms.csv").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(w->WriteCsv(path));
    state.counters["rows"] = w->ListView->Items()->Count();
    // The size is taken after the last iteration's write, so it is the size of one full export.
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    w->Free();
}
BENCHMARK(BM_AlarmCsv)->Unit(benchmark::kMicrosecond);

void BM_ConnectedSpindleScan(benchmark::State& state) {
    Setup s;
    auto* w = new TCCSmo(nullptr);
    size_t frames = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        // The click handler is called directly rather than through a click, so the button is put
        // down first to give it the state a press would leave.
        w->SpeedButton1->SetDown(true);
        w->SpeedButton1Click(w->SpeedButton1);
        frames = s.emulator.LogSize();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
    w->Free();
}
BENCHMARK(BM_ConnectedSpindleScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
