// Reading a whole wave (8176 words, 17 frames) and one result record (60
// words) from the emulator over UDP on loopback with the default link
// settings. Every frame ends with PacketSleepInterval, so 17 of them are the
// floor of the wave read; "over_floor" is the share above it.
#include "link/Linkwire.h"
#include "tests/emulator/Emulator.h"
#include "tests/support/LoopbackLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

struct Setup {
    Setup() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "linkwire-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        port = ndtest::FreeUdpPort();
        emulator.ListenUdp(port, ndtest::kEmulatorAddress);
        // The wave holds the words 0 to 8175 in order, written at R266000, which is the address
        // the wave benchmark reads.
        std::vector<int16_t> wave(8176);
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i] = static_cast<int16_t>(i);
        emulator.SetWords(1, 'R', 266000, wave);
        // Only the address and port differ from the defaults.
        const std::string ini = dir + "/Nutdesk.gin";
        // Only Mode, the address and the port are written, so PacketSleepInterval and every other
        // link setting keep their defaults.
        std::ofstream(ini) << "[Communication]\nMode=1\nLAN_IPAddress=127.0.0.2\nLAN_PortNumber="
                           << port << "\n";
        link.ExeFolder = dir + "/";
        // A failed open is kept in ok, and each benchmark then skips with an error instead of
        // reading.
        ok = link.Open(5008, 10, ini.c_str());
    }
    ~Setup() {
        link.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    int port = 0;
    emu::Emulator emulator;
    Linkwire link;
    bool ok = false;
};

// The static Setup is built on the first call and then shared by both benchmarks, so the emulator
// listens and the link opens only once per process.
Setup& Shared() {
    static Setup s;
    return s;
}

void BM_ReadWholeWave(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) {
        state.SkipWithError("link did not open");
        return;
    }
    std::vector<short> words(8176);
    // The time is measured around the whole loop and divided by the iteration count, with at least
    // 1 so the division never fails. For example, with a pause of 20 ms the floor is 340 ms, and a
    // mean of 400 ms gives an over_floor_pct of 17.6.
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!s.link.ZTQRead(1, 1, words.data(), "R266000", 8176))
            state.SkipWithError("wave read failed");
    }
    const double meanMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count() /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double floorMs = 17.0 * s.link.PacketSleepInterval;
    state.counters["floor_ms"] = floorMs;
    // A pause of 0 gives a floor of 0, and then the percentage is reported as 0.
    state.counters["over_floor_pct"] = floorMs > 0 ? 100.0 * (meanMs / floorMs - 1.0) : 0.0;
}

void BM_ReadResultRecord(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) {
        state.SkipWithError("link did not open");
        return;
    }
    short words[60];
    for (auto _ : state) {
        if (!s.link.ZTQRead(1, 3, words, "R050000", 60))
            state.SkipWithError("record read failed");
    }
    // A 60-word record fits in one frame, so its floor is a single pause.
    state.counters["floor_ms"] = 1.0 * s.link.PacketSleepInterval;
}

} // namespace

// Real time is used because most of the time is spent waiting on the link rather than on the CPU.
BENCHMARK(BM_ReadWholeWave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ReadResultRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

BENCHMARK_MAIN();
