// The tool memory chip's whole record read and written (with the finishing
// frame) through the controller's mailbox over UDP loopback against the
// emulator's chip model, with the link's default pause (PacketSleepInterval
// 20 ms after every frame): what Receive, Transmit and Regist of the
// calibration dialog cost. The counters give the frames and the protocol
// floor: frames x PacketSleepInterval.
#include "bench/support/BenchFolder.h"
#include "core/access/ToolMCUCom.h"
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ToolChipModel.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/LoopbackLink.h"

#include "platform/Profile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

struct Setup {
    Setup() {
        const std::string ini = TDBase::MainSettingsFile();
        const int port = ndtest::FreeUdpPort();
        for (const auto& [k, v] : ndtest::LoopbackLinkKeys(port))
            WritePrivateProfileString("Communication", k, v, ini);
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                                  ini);
        emulator.ListenUdp(port, ndtest::kEmulatorAddress);
        comms = std::make_unique<TWinComms>();
        comms->Open(5008, 10, ini.c_str());
        WinComms = comms.get();
        link.SetSpindle(2);
    }
    ~Setup() {
        WinComms = nullptr;
        comms.reset();
        emulator.Stop();
    }

    ndbench::Folder folder;
    emu::Emulator emulator;
    emu::ToolModel tools{emulator};
    emu::ToolChipModel chip{emulator};
    std::unique_ptr<TWinComms> comms;
    TToolMCUCom link;
};

void BM_ChipRecord(benchmark::State& state) {
    const int direction = static_cast<int>(state.range(0));
    Setup s;
    ToolMcuRecord record{};
    if (s.link.TransferRecord(record, 0, false) != 0)
        state.SkipWithError("first read failed");
    size_t frames = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        if (s.link.TransferRecord(record, direction, direction == 1) != 0)
            state.SkipWithError("transfer failed");
        frames = s.emulator.LogSize();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
}
// 0: read (Receive), 1: write with the finishing frame (Regist).
BENCHMARK(BM_ChipRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
