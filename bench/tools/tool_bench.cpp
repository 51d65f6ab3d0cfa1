// Tool files and the tool window's Transmit. Writing a ".gtl" goes key by
// key through the profile writer (70 keys, each an atomic rewrite of the
// file); reading parses the file once. Transmit to one spindle runs over UDP
// loopback against the controller emulator with the link's default pauses
// (PacketSleepInterval 20 ms after every frame): the receive that the motion
// check makes, the two blocks and the two commands, whose register the
// emulator clears after 100 ms.
#include "bench/support/BenchFolder.h"
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/Profile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UI.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/ProgramFolder.h"
#include "tools/ZTQMasterCTool.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

ToolRecord EmulatorTool() {
    std::vector<int16_t> words = emu::ToolModel::ToolWords();
    const std::vector<int16_t> motor = emu::ToolModel::MotorWords();
    words.insert(words.end(), motor.begin(), motor.end());
    ToolRecord r{};
    TWinComms::ConvertToolRecord(&r, words.data(), 0, 0);
    return r;
}

void BM_WriteToolFile(benchmark::State& state) {
    ndbench::Folder folder;
    const std::string path = (folder.dir / "bench.gtl").string();
    const ToolRecord r = EmulatorTool();
    for (auto _ : state)
        if (!TCTool::WriteToolFile(path, &r))
            state.SkipWithError("write failed");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_WriteToolFile)->Unit(benchmark::kMillisecond);

void BM_ReadToolFile(benchmark::State& state) {
    ndbench::Folder folder;
    const std::string path = (folder.dir / "bench.gtl").string();
    const ToolRecord written = EmulatorTool();
    TCTool::WriteToolFile(path, &written);
    ToolRecord r{};
    for (auto _ : state)
        if (!TCTool::ReadToolFile(path, &r))
            state.SkipWithError("read failed");
}
BENCHMARK(BM_ReadToolFile)->Unit(benchmark::kMicrosecond);

void BM_TransmitToOneSpindle(benchmark::State& state) {
    ndtest::ProgramFolder folder;
    const std::string ini = TDBase::MainSettingsFile();
    WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                              ini);
    emu::Emulator emulator;
    emu::ToolModel tools(emulator);
    emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
    tools.StoreTool(3);
    folder.Start();
    DBase->UserLevel = 1;
    WinComms->Open(5008, 10, ini.c_str());
    auto* w = new TCTool(nullptr);
    w->Sp->SetItemIndex(3);
    w->Record = EmulatorTool();
    w->ExchangeRecord(&w->Record, 0);
    size_t frames = 0;
    for (auto _ : state) {
        emulator.ClearLog();
        TScriptedSeam seam;
        seam.Box(IDYES).Box(IDOK);
        w->Transmit();
        if (!seam.Done())
            state.SkipWithError("transmit did not finish");
        frames = emulator.LogSize();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
    w->Free();
    Application->ProcessMessages();
    WinComms->Close();
    emulator.Stop();
}
BENCHMARK(BM_TransmitToOneSpindle)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
