// Backup receive and transmit of one spindle over UDP loopback against the
// controller emulator, with the link's default pauses (PacketSleepInterval
// 20 ms after every frame). The counters give the frames sent and the
// protocol floor: frames x PacketSleepInterval.
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/LoopbackLink.h"

#include "platform/Paths.h"
#include "platform/Profile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

// No windows here: a progress window that is never cancelled.
struct QuietProgress : TransferProgress {
    void Begin(int) override {}
    void Step() override {}
    void ProcessMessages() override {}
    bool Cancelled() const override { return false; }
    void Close() override {}
};

struct Setup {
    Setup() {
        std::string tmpl = (fs::temp_directory_path() / "nd_backup_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        dir = tmpl;
        SetExeDirOverride(dir.string());
        const std::string ini = TDBase::MainSettingsFile();
        const int port = ndtest::FreeUdpPort();
        for (const auto& [k, v] : ndtest::LoopbackLinkKeys(port))
            WritePrivateProfileString("Communication", k, v, ini);
        // The default pauses and receive time-out of the link.
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                                  ini);
        emulator.ListenUdp(port, ndtest::kEmulatorAddress);
        comms = std::make_unique<TWinComms>();
        comms->CreateProgress = [this](TComponent*) { return &progress; };
        comms->Open(5008, 10, ini.c_str());
    }
    ~Setup() {
        comms.reset();
        emulator.Stop();
        SetExeDirOverride("");
        fs::remove_all(dir);
    }
    size_t Frames() { return emulator.LogSize(); }

    fs::path dir;
    emu::Emulator emulator;
    std::unique_ptr<TWinComms> comms;
    QuietProgress progress;
};

void Report(benchmark::State& state, size_t frames) {
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
}

void BM_BackupReceive(benchmark::State& state) {
    Setup s;
    auto image = std::make_unique<BackupImage>();
    size_t frames = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        if (s.comms->TransferBackupImage(2, nullptr, 0, image.get(), nullptr) != 0)
            state.SkipWithError("receive failed");
        frames = s.Frames();
    }
    Report(state, frames);
}
BENCHMARK(BM_BackupReceive)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_BackupTransmit(benchmark::State& state) {
    Setup s;
    auto image = std::make_unique<BackupImage>();
    uint8_t flags[32] = {};
    flags[1] = 1;
    size_t frames = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        if (s.comms->TransferBackupImage(0, flags, 1, image.get(), nullptr) != 0)
            state.SkipWithError("transmit failed");
        frames = s.Frames();
    }
    Report(state, frames);
}
BENCHMARK(BM_BackupTransmit)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
