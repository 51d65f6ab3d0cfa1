// The backup window over UDP loopback against the controller emulator, with
// the link's default pauses (PacketSleepInterval 20 ms after every frame):
// one image restored to all 32 spindles through Transmit ("Select", every
// spindle chosen, inside the wait dialog), and the compare of a check
// against a spindle that differs in every word. The counters give the frames
// sent, the protocol floor (frames x PacketSleepInterval) and the ratio of
// the time taken to that floor.
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "maintenance/ZTQMasterCBack.h"
#include "platform/Profile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

struct Setup {
    Setup() {
        const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
        for (const char* name :
             {"Message.gls", "Language.gls", "BackupCheck.gls", "BackupException.gls"})
            fs::copy_file(data / name, folder.Dir() / name);
        const std::string ini = TDBase::MainSettingsFile();
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                                  ini);
        emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
        folder.Start();
        DBase->UserLevel = 1;
        WinComms->Open(5008, 10, ini.c_str());
        window = new TCBack(nullptr);
    }
    ~Setup() {
        window->Free();
        Application->ProcessMessages();
        WinComms->Close();
        emulator.Stop();
    }
    ndtest::ProgramFolder folder;
    emu::Emulator emulator;
    TCBack* window = nullptr;
};

void BM_RestoreToAll32(benchmark::State& state) {
    Setup s;
    for (uint32_t& flag : s.window->TargetFlags)
        flag = 1;
    s.window->TSNo->SetItemIndex(0);
    s.window->BitBtn3->SetEnabled(true);
    size_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        TScriptedSeam seam;
        seam.Box(IDYES, "32 chosen spindles").Box(IDOK, "transmission has finished");
        const auto start = std::chrono::steady_clock::now();
        s.window->BitBtn3->Click();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!seam.Done())
            state.SkipWithError("the restore did not finish");
        frames = s.emulator.LogSize();
    }
    const double floor = static_cast<double>(frames) * kPauseMs / 1000.0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = floor > 0 ? seconds / floor : 0;
}
BENCHMARK(BM_RestoreToAll32)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The compare alone, inside its wait dialog: every one of the 64,576 words
// differs, so every word is listed and counted.
void BM_CheckEveryWordDiffers(benchmark::State& state) {
    Setup s;
    auto spindle = std::make_unique<BackupImage>();
    for (int16_t& w : spindle->Words)
        w = 0x1234;
    bool same = true;
    for (auto _ : state)
        same = s.window->CheckBackupImage(s.window->Image(), *spindle);
    if (same || s.window->ResultList.Count() == 0)
        state.SkipWithError("no difference was counted");
}
BENCHMARK(BM_CheckEveryWordDiffers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
