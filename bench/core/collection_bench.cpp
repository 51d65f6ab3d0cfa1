// Collection capacity: how fast spindles may press before the collection
// poll falls behind. The main window's poll (one spindle per tick, at most
// one result and one wave, 400 ms from the end of one tick to the next)
// collects from the emulator over UDP on loopback with the link's default
// settings (20 ms pause after every frame; a four-channel wave is 17 frames)
// while the emulator presses on 1, 3, 8 or 32 spindles, all of them once a
// period with the judgements of its producer, as in the demo.
//
// For each count the benchmark estimates the capacity from the time of a tick
// that files a result and a wave (count x (tick + 400 ms)), then runs the
// producer at candidate periods on a 100 ms grid, 10 % apart, to find the
// shortest period whose records are all filed with no growing lag. A run
// produces for at least 8 cycles (30 s to 4 min), then lets the poll drain
// the rings. Each record's lag is the time from its production to the tick
// that filed it. A run passes when every produced result and wave is in the
// day's files and the lag did not grow: the mean lag of the last third of
// the records at most a quarter period above that of the first third (a
// period 10 % too short adds a tenth of a period per cycle).
// The reported time is that shortest period; the counters give the tick, the
// capacity in cycles per second, the mean lag and the longest period that
// failed.
// The windows that show collected records (monitors) cost extra time on the
// program's thread and are not part of this figure.
//
// Collection from a full ring (BM_FullRing): one spindle presses faster than,
// as fast as, or slower than the link reads (a press every 0.5, 1 or 2 turns
// of the poll, a turn being a tick that files a result and a wave and the
// 400 ms after it), into rings of 6 results and 6 waves, for a minute. The
// counters give, per minute of pressing, the waves pressed, the waves filed
// and the turns the link had (what it can read at most: one wave a turn),
// and of the whole run the waves pressed, filed and lost. BM_FullRingAt120ms
// is the same with a pause of 120 ms after each frame and a press every
// second, for 140 s. Every filed wave must be one pressed, once and in the
// order pressed, else the run fails.
#include "bench/support/BenchFolder.h"
#include "core/access/WinComms.h"
#include "core/shell/CollectionPoll.h"
#include "core/store/DBase.h"
#include "platform/Profile.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kTimerInterval = 400ms;                  // the poll timer's default interval
constexpr CollectionEntry kDemoEntry = {1, 0, 2, 0, 3}; // results, four-channel waves

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The program's collection objects in a fresh folder, against a fresh
// emulator whose spindles 1..n stand ready.
// With `ring`, both rings hold that many records (in the controller and as
// the program knows them); with `pauseMs`, the link pauses that long after
// each frame.
struct Collector {
    explicit Collector(int spindles, int ring = 0, int pauseMs = -1) : count(spindles) {
        const std::string ini = TDBase::MainSettingsFile();
        const int port = ndtest::FreeUdpPort();
        // Only the link's address and port: everything else is its default.
        WritePrivateProfileString("Communication", "Mode", "1", ini);
        WritePrivateProfileString("Communication", "LAN_IPAddress", ndtest::kEmulatorAddress, ini);
        WritePrivateProfileString("Communication", "LAN_PortNumber", std::to_string(port), ini);
        if (pauseMs >= 0)
            WritePrivateProfileString("Communication", "PacketSleepInterval",
                                      std::to_string(pauseMs), ini);
        if (ring > 0) {
            WritePrivateProfileString("TWinComms", "ZTQ_ZTQNumeCount", std::to_string(ring), ini);
            WritePrivateProfileString("TWinComms", "ZTQ_ZTQWaveCount", std::to_string(ring), ini);
        }
        if (!emulator.ListenUdp(port, ndtest::kEmulatorAddress))
            std::abort();
        model = ring > 0 ? std::make_unique<emu::PressModel>(emulator, ring, ring)
                         : std::make_unique<emu::PressModel>(emulator);
        store = std::make_unique<TDBase>();
        DBase = store.get();
        for (int s = 1; s <= count; ++s) {
            store->Receive.Entry[s - 1] = kDemoEntry;
            model->SetState(s, 0x4000);
            list.push_back(s);
        }
        comms = std::make_unique<TWinComms>();
        comms->ShowWarning = [](int) {};
        if (!comms->Open(5008, 10, ini.c_str()))
            std::abort();
        poll.ShowWarning = [](int) {};
    }
    ~Collector() {
        StopPressing();
        comms.reset();
        model.reset();
        emulator.Stop();
        DBase = nullptr;
        store.reset();
    }

    // One timer tick; its duration.
    Clock::duration Tick() {
        const auto start = Clock::now();
        poll.CollectTick(*comms, *store);
        return Clock::now() - start;
    }
    // Presses on every spindle each period, with the judgements the
    // emulator's producer makes, and notes when each cycle was produced.
    void StartPressing(std::chrono::milliseconds period) {
        producer = emulator.Every(period, [this](emu::Memory&) {
            static const emu::Judge kOrder[] = {
                emu::Judge::Ok,   emu::Judge::Ok,    emu::Judge::Ng,
                emu::Judge::Ok,   emu::Judge::Alarm, emu::Judge::Ok,
                emu::Judge::Stop, emu::Judge::Ok,    emu::Judge::Error};
            const auto now = Clock::now();
            std::lock_guard lock(mu);
            for (int s : list) {
                model->Produce(s, kOrder[cycles % 9]);
                produced[s].push_back(now);
            }
            ++cycles;
        });
    }
    void StopPressing() {
        if (producer)
            emulator.Remove(producer);
        producer = 0;
    }
    // The lags (seconds) of the waves filed since the last call, in the
    // order of their production per spindle.
    void NoteFiled(std::vector<double>& lags) {
        const int capacity = model->Layout(emu::Ring::Waves).capacity;
        const auto now = Clock::now();
        for (int s : list) {
            const int read = model->Pointers(s, emu::Ring::Waves)[1];
            std::lock_guard lock(mu);
            for (; lastRead[s] != read; lastRead[s] = (lastRead[s] + 1) % capacity) {
                const size_t k = filed[s]++;
                if (k < produced[s].size())
                    lags.push_back(Seconds(now - produced[s][k]));
            }
        }
    }
    bool Drained() {
        for (int s : list)
            for (emu::Ring r : {emu::Ring::Results, emu::Ring::Waves}) {
                const auto p = model->Pointers(s, r);
                if (p[0] != p[1])
                    return false;
            }
        return true;
    }
    // Results produced so far: the result rings' write indexes (they hold
    // 3600 records, far more than a run produces).
    long Produced() {
        long n = 0;
        for (int s : list)
            n += model->Pointers(s, emu::Ring::Results)[0];
        return n;
    }
    // Results and waves in the day's files.
    std::pair<long, long> Filed() const {
        long results = 0, waves = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder.dir)) {
            if (e.path().extension() == ".gnd")
                results += static_cast<long>(e.file_size() / sizeof(ResultRecord));
            if (e.path().extension() == ".ggi")
                waves += static_cast<long>(e.file_size() / sizeof(WaveIndexRecord));
        }
        return {results, waves};
    }

    ndbench::Folder folder;
    int count;
    std::vector<int> list;
    emu::Emulator emulator;
    std::unique_ptr<emu::PressModel> model;
    std::unique_ptr<TDBase> store;
    std::unique_ptr<TWinComms> comms;
    TCollectionPoll poll;
    int producer = 0;
    std::mutex mu;
    long cycles = 0;
    std::map<int, std::vector<Clock::time_point>> produced;
    std::map<int, int> lastRead;
    std::map<int, size_t> filed;
};

// The mean time of a tick that files a result and a wave.
double BusyTickSeconds(int spindles, int ring = 0, int pauseMs = -1) {
    Collector c(spindles, ring, pauseMs);
    double total = 0;
    constexpr int kTicks = 8;
    for (int k = 0; k < kTicks; ++k) {
        for (int s : c.list)
            c.model->Produce(s, emu::Judge::Ok);
        total += Seconds(c.Tick());
    }
    return total / kTicks;
}

struct RunOutcome {
    bool kept = false;
    long produced = 0, results = 0, waves = 0;
    double meanLag = 0; // seconds
    double growth = 0;  // seconds, last third of the records minus the first
    double tick = 0;    // mean tick, seconds
};

RunOutcome Run(int spindles, int periodMs) {
    Collector c(spindles);
    const auto period = std::chrono::milliseconds(periodMs);
    const auto length = std::clamp<Clock::duration>(8 * period, 30s, 240s);
    std::vector<double> lags;
    double busy = 0;
    long ticks = 0;
    auto tick = [&] {
        busy += Seconds(c.Tick());
        ++ticks;
        c.NoteFiled(lags);
        std::this_thread::sleep_for(kTimerInterval);
    };
    c.StartPressing(period);
    const auto start = Clock::now();
    while (Clock::now() - start < length)
        tick();
    c.StopPressing();
    RunOutcome out;
    out.produced = c.Produced();
    // The backlog left over is collected at the same pace; a ring that
    // overran lost its oldest records, which shows in the count.
    const auto drainEnd = Clock::now() + 60s + (length / 4);
    while (!c.Drained() && Clock::now() < drainEnd)
        tick();
    const size_t third = lags.size() / 3;
    auto mean = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += lags[i];
        return to > from ? sum / static_cast<double>(to - from) : 0.0;
    };
    out.meanLag = mean(0, lags.size());
    out.growth = mean(lags.size() - third, lags.size()) - mean(0, third);
    std::tie(out.results, out.waves) = c.Filed();
    out.tick = ticks ? busy / static_cast<double>(ticks) : 0;
    out.kept = c.Drained() && out.results == out.produced && out.waves == out.produced &&
               out.growth <= Seconds(period) / 4;
    std::fprintf(stderr,
                 "  %2d spindle(s) every %6d ms for %3.0f s: %s (produced %ld, filed %ld results "
                 "and %ld waves; lag %.1f s, growing %+.1f s; tick %.0f ms)\n",
                 spindles, periodMs, Seconds(length), out.kept ? "kept up" : "fell behind",
                 out.produced, out.results, out.waves, out.meanLag, out.growth, out.tick * 1000);
    return out;
}

int RoundUp100(double ms) {
    return static_cast<int>(std::ceil(ms / 100.0)) * 100;
}

void BM_CollectionCapacity(benchmark::State& state) {
    const int spindles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double tick = BusyTickSeconds(spindles);
        const double estimate = spindles * (tick + Seconds(kTimerInterval)) * 1000;
        std::fprintf(stderr,
                     "%d spindle(s): busy tick %.0f ms, estimated shortest period %.0f ms\n",
                     spindles, tick * 1000, estimate);
        int period = RoundUp100(estimate);
        int kept = 0, failed = 0;
        double lag = 0;
        // Up from the estimate until a run keeps up, or down from it until
        // one falls behind; at most six runs.
        for (int runs = 0; runs < 6 && period >= 100; ++runs) {
            const RunOutcome run = Run(spindles, period);
            const bool ok = run.kept;
            if (ok) {
                kept = period;
                lag = run.meanLag;
            } else {
                failed = std::max(failed, period);
            }
            if (kept && failed)
                break;
            period = ok ? std::min(RoundUp100(period / 1.1), period - 100)
                        : std::max(RoundUp100(period * 1.1), period + 100);
        }
        if (!kept) {
            state.SkipWithError("no period kept up");
            return;
        }
        state.SetIterationTime(kept / 1000.0);
        state.counters["busy_tick_ms"] = tick * 1000;
        state.counters["period_ms"] = kept;
        state.counters["failed_ms"] = failed;
        state.counters["lag_s"] = lag;
        state.counters["cycles_per_s"] = spindles * 1000.0 / kept;
    }
}

// The cycle numbers of the waves in the day's wave index files, in the order
// filed (one spindle).
std::vector<int> FiledWaves(const fs::path& dir) {
    std::vector<int> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".ggi")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        WaveIndexRecord r{};
        while (in.read(reinterpret_cast<char*>(&r), sizeof r))
            out.push_back(r.Result.Index);
    }
    return out;
}

void FullRing(benchmark::State& state, int pauseMs, Clock::duration period, Clock::duration length,
              double turn) {
    constexpr int kRing = 6;
    Collector c(1, kRing, pauseMs);
    long turns = 0;
    auto tick = [&] {
        c.Tick();
        ++turns;
        std::this_thread::sleep_for(kTimerInterval);
    };
    tick(); // the rings are seen
    turns = 0;
    c.StartPressing(std::chrono::duration_cast<std::chrono::milliseconds>(period));
    const auto start = Clock::now();
    while (Clock::now() - start < length)
        tick();
    c.StopPressing();
    const double minutes = Seconds(Clock::now() - start) / 60;
    const long pressingTurns = turns;
    const long pressed = c.cycles;
    const auto whilePressing = static_cast<long>(FiledWaves(c.folder.dir).size());
    const auto drainEnd = Clock::now() + 60s;
    while (!c.Drained() && Clock::now() < drainEnd)
        tick();
    const std::vector<int> filed = FiledWaves(c.folder.dir);
    // The producer numbers its cycles 1, 2, ...: each filed once, in order.
    bool ordered =
        std::adjacent_find(filed.begin(), filed.end(), std::greater_equal<int>()) == filed.end();
    ordered = ordered && (filed.empty() || (filed.front() >= 1 && filed.back() <= pressed));
    std::fprintf(stderr,
                 "  press every %.2f s, pause %d ms, turn %.2f s: pressed %ld, filed %zu (%ld "
                 "while pressing), lost %ld; per minute %.1f pressed, %.1f filed, %.1f turns%s\n",
                 Seconds(period), pauseMs, turn, pressed, filed.size(), whilePressing,
                 pressed - static_cast<long>(filed.size()), pressed / minutes,
                 whilePressing / minutes, pressingTurns / minutes, ordered ? "" : " OUT OF ORDER");
    if (!ordered) {
        state.SkipWithError("a wave filed twice or out of order");
        return;
    }
    state.SetIterationTime(Seconds(period));
    state.counters["turn_ms"] = turn * 1000;
    state.counters["pressed"] = static_cast<double>(pressed);
    state.counters["filed"] = static_cast<double>(filed.size());
    state.counters["lost"] = static_cast<double>(pressed - static_cast<long>(filed.size()));
    state.counters["pressed_per_min"] = pressed / minutes;
    state.counters["filed_per_min"] = whilePressing / minutes;
    state.counters["turns_per_min"] = pressingTurns / minutes;
}

// Arguments: the pause after each frame (ms) and the press period in
// hundredths of a turn.
void BM_FullRing(benchmark::State& state) {
    const int pauseMs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double turn = BusyTickSeconds(1, 6, pauseMs) + Seconds(kTimerInterval);
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(turn * static_cast<double>(state.range(1)) / 100));
        FullRing(state, pauseMs, period, 60s, turn);
    }
}

void BM_FullRingAt120ms(benchmark::State& state) {
    for (auto _ : state) {
        const double turn = BusyTickSeconds(1, 6, 120) + Seconds(kTimerInterval);
        FullRing(state, 120, 1s, 140s, turn);
    }
}

BENCHMARK(BM_FullRing)
    ->Args({20, 50})
    ->Args({20, 100})
    ->Args({20, 200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRingAt120ms)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CollectionCapacity)
    ->Arg(1)
    ->Arg(3)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
