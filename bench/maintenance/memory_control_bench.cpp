// Memory control over UDP loopback against the controller emulator: the
// whole buffer (2000 rows of 100 words, one frame a row) received through the
// window's Receive button, with the link's default pause after every frame
// (PacketSleepInterval 20 ms) and with none, so that the window's own cost per
// row (labelling it, stepping the bar, letting messages run) shows; and the
// CSV text of the whole buffer. The counters give the frames, the protocol
// floor (frames x pause) and the ratio of the time taken to that floor.
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "maintenance/ZTQMasterAMemory.h"
#include "platform/Profile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Setup {
    explicit Setup(int pauseMs) {
        const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
        for (const char* name : {"Message.gls", "Language.gls", "MemoryControlItems.gls"})
            fs::copy_file(data / name, folder.Dir() / name);
        const std::string ini = TDBase::MainSettingsFile();
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(pauseMs),
                                  ini);
        emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
        folder.Start();
        WinComms->Open(5008, 10, ini.c_str());
        window = new TAMemory(nullptr);
        window->SNo->SetItemIndex(1);
        window->Adr->SetText("R100000");
        window->Col->SetText("100");
        window->Row->SetText("2000");
    }
    ~Setup() {
        window->Free();
        Application->ProcessMessages();
        WinComms->Close();
        emulator.Stop();
    }
    ndtest::ProgramFolder folder;
    emu::Emulator emulator;
    TAMemory* window = nullptr;
};

void BM_ReceiveWholeBuffer(benchmark::State& state) {
    const int pauseMs = static_cast<int>(state.range(0));
    Setup s(pauseMs);
    size_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        const auto start = std::chrono::steady_clock::now();
        s.window->BitBtn1->Click();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames = s.emulator.LogSize();
        if (s.window->Buffer().Rows != 2000)
            state.SkipWithError("the receive did not read every row");
    }
    const double floor = static_cast<double>(frames) * pauseMs / 1000.0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = floor > 0 ? seconds / floor : 0;
    state.counters["ms_per_row"] = frames > 0 ? seconds * 1000.0 / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_ReceiveWholeBuffer)
    ->Arg(0)
    ->Arg(20)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_CsvOfWholeBuffer(benchmark::State& state) {
    Setup s(0);
    s.window->BitBtn1->Click();
    s.window->Dec->SetItemIndex(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state)
        bytes = s.window->CsvText().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CsvOfWholeBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
