// Device model of the press controller's status, clock, I/O and ring memory:
//   D000000 remote input flag, D000001..D000012 state words (action bits,
//   alarm code, step/program, battery);
//   C000013..C000015 clock (12-hour BCD, read), C000010..C000012 new time and
//   C000009 "take the new time";
//   C000118 inputs, C000166 outputs (2 words each, high word first);
//   R047145 extra wave channel codes;
//   the result ring (pointers R047210..R047212, records of 60 words at
//   R050000 + 60 x i), the normal wave ring (R047213..R047215, 8176 words at
//   R266000 + 8176 x i) and the NG/alarm wave ring (R047193..R047195,
//   R544200 + 8176 x i).
// A producer pushes realistic results and waves into the rings on demand or
// on a period. Every layout here is written from the controller's side and
// shares no code with the program.
#pragma once

#include "tests/emulator/Emulator.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

namespace emu {

// Judgements the producer can make.
enum class Judge { Ok, Ng, Alarm, Stop, Error };

enum class Ring { Results, Waves, NgWaves };

struct RingLayout {
    uint32_t pointer; // write index; +1 read index; +2 wrapped flag
    uint32_t base;    // first record
    uint32_t words;   // words per record
    int capacity;     // records
};

inline constexpr uint32_t kResultPointer = 47210;
inline constexpr uint32_t kResultBase = 50000;
inline constexpr uint32_t kWavePointer = 47213;
inline constexpr uint32_t kWaveBase = 266000;
inline constexpr uint32_t kNgWavePointer = 47193;
inline constexpr uint32_t kNgWaveBase = 544200;
inline constexpr uint32_t kExtraChannels = 47145;
inline constexpr int kResultWords = 60;
inline constexpr int kWaveWords = 8176;

// One produced cycle, as the test wants to see it back.
struct Cycle {
    int spindle = 1;
    int program = 1;
    int index = 0;
    Judge judge = Judge::Ok;
    // Local time of the cycle.
    int year = 2013, month = 1, day = 24, hour = 14, minute = 7, second = 9;
    int32_t pLoad = 0;   // x100
    int32_t pStroke = 0; // x100
    int32_t cycleMs = 0;
    int samples = 0; // waves only
    int exp1 = 0, exp2 = 0;
};

class PressModel {
public:
    explicit PressModel(Emulator& e, int resultCapacity = 3600, int waveCapacity = 25);
    ~PressModel();
    PressModel(const PressModel&) = delete;
    PressModel& operator=(const PressModel&) = delete;

    RingLayout Layout(Ring ring) const;

    // --- state words ---
    // d1 = D000001 (bit 15 action, bit 14 ready, bit 9 origin), d2 = alarm
    // code, d10 = D000010, d12 = D000012 (99 battery error).
    void SetState(int spindle, uint16_t d1, uint16_t d2 = 0, uint16_t d10 = 0, uint16_t d12 = 0);

    // --- clock ---
    // The controller's clock runs from this local time on.
    void SetClock(int spindle, int year, int month, int day, int hour, int minute, int second);
    // The clock words as the controller would answer now.
    std::vector<int16_t> ClockWords(int spindle);
    // The clock read answers these three words as they are (a broken clock:
    // any value, no valid date needed) until an empty list clears them;
    // the running clock then answers again.
    void SetRawClockWords(int spindle, const std::vector<int16_t>& words);

    // --- zones ---
    // Writes zone table z (1..31) of the spindle: the 518 words at
    // R503000 + 518 x (z - 1). Points are (x, y) in hundredths; a line's
    // count is written as given, so tests can store counts beyond a line.
    struct ZonePoint {
        int32_t x, y;
    };
    void SetZone(int spindle, int z, const std::vector<ZonePoint>& upper,
                 const std::vector<ZonePoint>& lower, int32_t value1, int32_t value2,
                 int upperCount = -1, int lowerCount = -1);

    // --- rings ---
    void SetPointers(int spindle, Ring ring, int16_t write, int16_t read, int16_t wrapped);
    std::vector<int16_t> Pointers(int spindle, Ring ring);
    // Stores a record at the write index and advances it (wrapping).
    void Push(int spindle, Ring ring, const std::vector<int16_t>& words);
    // Stores words [from, to) of a record into the slot at the write index
    // and leaves the index where it stands: a controller that writes a record
    // in parts, and moves the index once the last part is in (Push).
    void PushPart(int spindle, Ring ring, const std::vector<int16_t>& words, size_t from,
                  size_t to);

    // --- producer ---
    // The 60 words of a result of the cycle.
    static std::vector<int16_t> ResultWords(const Cycle& c);
    // The 8176 words of a wave of the cycle: load rising with stroke.
    static std::vector<int16_t> WaveWords(const Cycle& c);
    // A realistic cycle for the spindle with the next running number.
    Cycle NextCycle(int spindle, Judge judge);
    // Produces one cycle: its result and its wave (into the NG ring as well
    // when it is not OK). Returns it.
    Cycle Produce(int spindle, Judge judge, bool withWave = true);
    // Produces a cycle on each of the spindles every period (judgements in
    // turn OK, OK, NG, OK, Alarm, OK, STOP, OK, ERROR).
    void StartProducer(std::chrono::milliseconds period, std::vector<int> spindles);
    void StopProducer();

private:
    Emulator& e_;
    int resultCapacity_;
    int waveCapacity_;
    std::vector<int> hooks_;
    int producer_ = 0;
    std::vector<long long> clockOffset_;         // seconds, per spindle
    std::vector<std::vector<int16_t>> rawClock_; // per spindle; empty: running
    std::vector<int> nextIndex_;
    std::mt19937 rng_{12345};
    int produced_ = 0;
};

} // namespace emu
