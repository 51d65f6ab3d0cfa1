// Maintenance information and the EEPROM map over UDP loopback against the
// controller emulator with the link's default pauses (PacketSleepInterval
// 20 ms after every frame): a Receive of the record and a Transmit of it to
// a spindle whose tool has no memory chip and to one whose tool has one, and
// one page of the EEPROM map received. The counters give the frames sent and
// the protocol floor: frames x PacketSleepInterval (the record's accessor
// also waits 200 ms for its command).
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "maintenance/ZTQMasterCDebu2.h"
#include "maintenance/ZTQMasterCMainI.h"
#include "platform/Profile.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/MaintenanceModel.h"
#include "tests/emulator/ToolChipModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

struct Setup {
    Setup() {
        for (const char* name : {"Message.gls", "Language.gls"})
            fs::copy_file(fs::path(ND_SOURCE_DIR) / "data" / name, folder.Dir() / name);
        const std::string ini = TDBase::MainSettingsFile();
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                                  ini);
        emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
        emulator.Set(1, 'R', 249, 2); // no chip
        emulator.Set(2, 'R', 249, 0); // a chip
        folder.Start();
        DBase->UserLevel = 1;
        WinComms->Open(5008, 10, ini.c_str());
        window = new TCMainI(true, nullptr);
        window->Sp->SetItemIndex(0);
    }
    ~Setup() {
        window->Free();
        Application->ProcessMessages();
        WinComms->Close();
        emulator.Stop();
    }
    ndtest::ProgramFolder folder;
    emu::Emulator emulator;
    emu::ToolModel tool{emulator};
    emu::MaintenanceModel maintenance{emulator};
    emu::ToolChipModel chip{emulator, &maintenance};
    TCMainI* window = nullptr;
};

void Measure(benchmark::State& state, Setup& s, const std::function<void()>& step) {
    size_t frames = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        step();
        frames = s.emulator.LogSize();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
}

void BM_ReceiveRecord(benchmark::State& state) {
    Setup s;
    Measure(state, s, [&] {
        TScriptedSeam seam;
        seam.Box(IDOK, "completed");
        s.window->BitBtn2->Click();
    });
}
BENCHMARK(BM_ReceiveRecord)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void TransmitTo(benchmark::State& state, int spindleIndex) {
    Setup s;
    {
        TScriptedSeam seam;
        seam.Box(IDOK, "completed");
        s.window->BitBtn2->Click();
    }
    s.window->Sp->SetItemIndex(spindleIndex);
    Measure(state, s, [&] {
        TScriptedSeam seam;
        seam.Box(IDYES).Box(IDOK, "completed");
        s.window->BitBtn1->Click();
    });
}

void BM_TransmitRecord(benchmark::State& state) {
    TransmitTo(state, 0);
}
BENCHMARK(BM_TransmitRecord)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TransmitRecordAndChip(benchmark::State& state) {
    TransmitTo(state, 1);
}
BENCHMARK(BM_TransmitRecordAndChip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_EepromMapPage(benchmark::State& state) {
    Setup s;
    auto* map = new TCDebu2(nullptr);
    Measure(state, s, [&] { map->Receive(); });
    map->Free();
}
BENCHMARK(BM_EepromMapPage)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
