/*
 * Emulates the controller's clock and its three record rings on top of the emulator's memory. A
 * read hook on C13..C15 answers either stored raw words or the local time shifted by a per-spindle
 * offset. A write hook on C9 turns the time written to C10..C12 into that offset. Push and
 * PushPart store records at the write index that the ring's pointer block in R memory holds.
 * Produce chains NextCycle, ResultWords and WaveWords to fill the result ring and, when a wave is
 * wanted, the wave rings. Offsets, raw clock words and running indices are per-spindle vectors
 * that this code only touches inside emulator hooks or Run.
 */
#include "tests/emulator/PressModel.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace emu {

namespace {

// Keeps the low 16 bits and reads them as signed: 0xFFFF and -1 both give -1, and 0x12345 gives
// 0x2345.
int16_t W(int v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// Packs the last two decimal digits into one byte, tens in the high nibble: 24 gives 0x24, and 113
// loses its hundreds and gives 0x13.
uint8_t Bcd(int v) {
    return static_cast<uint8_t>(((v / 10) % 10) * 16 + v % 10);
}
// Reverses Bcd for a byte whose nibbles are 0..9: 0x24 gives 24. Nibbles above 9 are not checked.
int FromBcd(int b) {
    return ((b >> 4) & 0x0F) * 10 + (b & 0x0F);
}

// The 12-hour BCD hour byte of 0..23.
uint8_t BcdHour(int h) {
    // Midnight is 0x12 and noon 0x32, and bit 5 (0x20) marks the afternoon: 14 gives Bcd(2) + 0x20
    // = 0x22, while 9 gives 0x09.
    if (h == 0)
        return 0x12;
    if (h == 12)
        return 0x32;
    if (h > 12)
        return static_cast<uint8_t>(Bcd(h - 12) + 0x20);
    return Bcd(h);
}
// 0x32 must be tested before the 0x20 bit, or noon would come back as 12 + 12 = 24. Otherwise 0x22
// gives 2 + 12 = 14 and 0x09 gives 9.
int HourOf(int bcd) {
    if (bcd == 0x12)
        return 0;
    if (bcd == 0x32)
        return 12;
    if (bcd & 0x20)
        return FromBcd(bcd - 0x20) + 12;
    return FromBcd(bcd);
}

// Stores v high word first: 0x00010203 gives w[at] = 0x0001 and w[at + 1] = 0x0203. Both indices
// must lie inside w.
void Put32(std::vector<int16_t>& w, size_t at, int32_t v) {
    w[at] = W(static_cast<int>(static_cast<uint32_t>(v) >> 16));
    w[at + 1] = W(static_cast<int>(static_cast<uint32_t>(v) & 0xFFFF));
}

// Builds three words of two BCD bytes each: year-2000 with month, day with the 12-hour hour, and
// minute with second. For example, 2013-01-24 14:07:09 gives 0x1301, 0x2422, 0x0709.
std::vector<int16_t> DateWords(int year, int month, int day, int hour, int minute, int second) {
    return {W(Bcd(year - 2000) * 256 + Bcd(month)), W(Bcd(day) * 256 + BcdHour(hour)),
            W(Bcd(minute) * 256 + Bcd(second))};
}

// Returns the local broken-down time of now plus offset seconds, using the reentrant localtime_r.
std::tm LocalAt(long long offset) {
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(offset);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

// The per-spindle vectors get kSpindles + 1 slots so a spindle number indexes them directly, and
// running indices start at 1. Both hook ids go into hooks_ so the destructor can remove them.
PressModel::PressModel(Emulator& e, int resultCapacity, int waveCapacity)
    : e_(e), resultCapacity_(resultCapacity), waveCapacity_(waveCapacity),
      clockOffset_(kSpindles + 1, 0), rawClock_(kSpindles + 1), nextIndex_(kSpindles + 1, 1) {
    // The clock: the read answers the running time (or the raw words set),
    // a 1 in C000009 takes the time written to C000010..C000012.
    hooks_.push_back(e_.OnRead('C', 13, 15, [this](Memory& m, const Access& a) {
        // Stored raw words take precedence over the running clock until SetRawClockWords clears
        // them.
        if (!rawClock_[a.spindle].empty()) {
            m.SetWords(a.spindle, 'C', 13, rawClock_[a.spindle]);
            return;
        }
        std::tm tm = LocalAt(clockOffset_[a.spindle]);
        // tm_sec can be 60 on a leap second and is capped at 59.
        auto words = DateWords(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec > 59 ? 59 : tm.tm_sec);
        m.SetWords(a.spindle, 'C', 13, words);
    }));
    hooks_.push_back(e_.OnWrite('C', 9, 9, [this](Memory& m, const Access& a) {
        // Only the value 1 acts; any other written value stays in C9 untouched.
        if (m.Get(a.spindle, 'C', 9) != 1)
            return;
        auto w = m.GetWords(a.spindle, 'C', 10, 3);
        std::tm tm{};
        // Decodes the words in the DateWords layout. tm_isdst = -1 lets mktime decide daylight
        // saving.
        tm.tm_year = FromBcd((w[0] >> 8) & 0xFF) + 2000 - 1900;
        tm.tm_mon = FromBcd(w[0] & 0xFF) - 1;
        tm.tm_mday = FromBcd((w[1] >> 8) & 0xFF);
        tm.tm_hour = HourOf(w[1] & 0xFF);
        tm.tm_min = FromBcd((w[2] >> 8) & 0xFF);
        tm.tm_sec = FromBcd(w[2] & 0xFF);
        tm.tm_isdst = -1;
        std::time_t set = std::mktime(&tm);
        // If mktime returns -1, the old offset stays in place, but C9 is still reset to 0 below.
        if (set != static_cast<std::time_t>(-1))
            clockOffset_[a.spindle] = static_cast<long long>(set - std::time(nullptr));
        m.Set(a.spindle, 'C', 9, 0);
    }));
}

PressModel::~PressModel() {
    StopProducer();
    for (int id : hooks_)
        e_.Remove(id);
}

RingLayout PressModel::Layout(Ring ring) const {
    switch (ring) {
    case Ring::Results:
        return {kResultPointer, kResultBase, kResultWords, resultCapacity_};
    case Ring::Waves:
        return {kWavePointer, kWaveBase, kWaveWords, waveCapacity_};
    case Ring::NgWaves:
        return {kNgWavePointer, kNgWaveBase, kWaveWords, 15};
    }
    return {};
}

// Writes 12 words starting at D1: d1, d2, d10 and d12 go to their own addresses, and D3..D9 and
// D11 get zeros.
void PressModel::SetState(int spindle, uint16_t d1, uint16_t d2, uint16_t d10, uint16_t d12) {
    std::vector<int16_t> w(12, 0);
    w[0] = W(d1);
    w[1] = W(d2);
    w[9] = W(d10);
    w[11] = W(d12);
    e_.SetWords(spindle, 'D', 1, w);
}

void PressModel::SetZone(int spindle, int z, const std::vector<ZonePoint>& upper,
                         const std::vector<ZonePoint>& lower, int32_t value1, int32_t value2,
                         int upperCount, int lowerCount) {
    // The table holds upper points in words 0..255 and lower points in 256..511, at four words per
    // point (x, then y, each high word first). That limits each line to 64 points. The counts sit
    // at 512 and 513, value1 at 514 and value2 at 516.
    constexpr int kLinePoints = 64;
    std::vector<int16_t> w(518, 0);
    const std::vector<ZonePoint>* lines[2] = {&upper, &lower};
    for (int j = 0; j < 2; ++j)
        for (size_t i = 0; i < lines[j]->size() && i < kLinePoints; ++i) {
            Put32(w, 256 * j + 4 * i, (*lines[j])[i].x);
            Put32(w, 256 * j + 4 * i + 2, (*lines[j])[i].y);
        }
    // A negative count writes the vector's size, which may exceed the 64 points actually stored.
    w[512] = static_cast<int16_t>(upperCount >= 0 ? upperCount : static_cast<int>(upper.size()));
    w[513] = static_cast<int16_t>(lowerCount >= 0 ? lowerCount : static_cast<int>(lower.size()));
    Put32(w, 514, value1);
    Put32(w, 516, value2);
    // Zone z = 1 is written from R503000 and z = 2 from R503518.
    e_.SetWords(spindle, 'R', 503000 + 518 * static_cast<uint32_t>(z - 1), w);
}

void PressModel::SetClock(int spindle, int year, int month, int day, int hour, int minute,
                          int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::time_t set = std::mktime(&tm);
    // mktime runs outside Run; only the offset store happens under the emulator lock, where the
    // clock hooks also run.
    e_.Run(
        [&](Memory&) { clockOffset_[spindle] = static_cast<long long>(set - std::time(nullptr)); });
}

std::vector<int16_t> PressModel::ClockWords(int spindle) {
    long long offset = 0;
    // Only the offset is read under the lock; the words are then built the same way the read hook
    // builds them, though raw words are ignored here.
    e_.Run([&](Memory&) { offset = clockOffset_[spindle]; });
    std::tm tm = LocalAt(offset);
    return DateWords(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                     tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

void PressModel::SetRawClockWords(int spindle, const std::vector<int16_t>& words) {
    // A non-empty list is cut or padded with zeros to exactly three words. An empty list stays
    // empty and so restores the running clock.
    std::vector<int16_t> kept = words;
    if (!kept.empty())
        kept.resize(3, 0);
    e_.Run([&](Memory&) { rawClock_[spindle] = kept; });
}

void PressModel::SetPointers(int spindle, Ring ring, int16_t write, int16_t read, int16_t wrapped) {
    // The pointer block is three consecutive words: write index, read index, wrapped flag.
    e_.SetWords(spindle, 'R', Layout(ring).pointer, {write, read, wrapped});
}

std::vector<int16_t> PressModel::Pointers(int spindle, Ring ring) {
    return e_.GetWords(spindle, 'R', Layout(ring).pointer, 3);
}

void PressModel::Push(int spindle, Ring ring, const std::vector<int16_t>& words) {
    RingLayout l = Layout(ring);
    e_.Run([&](Memory& m) {
        int w = m.Get(spindle, 'R', l.pointer);
        // An index outside 0..capacity-1 restarts the ring at slot 0.
        if (w < 0 || w >= l.capacity)
            w = 0;
        std::vector<int16_t> record = words;
        // Pads with zeros or cuts the record to the ring's record size.
        record.resize(l.words, 0);
        m.SetWords(spindle, 'R', l.base + l.words * static_cast<uint32_t>(w), record);
        int next = w + 1;
        // Wrapping sets the flag at pointer + 2, and Push never clears it. With capacity 25, a
        // push at index 24 stores the record there, writes 0 as the new index and sets the flag.
        if (next >= l.capacity) {
            next = 0;
            m.Set(spindle, 'R', l.pointer + 2, 1);
        }
        m.Set(spindle, 'R', l.pointer, W(next));
    });
}

void PressModel::PushPart(int spindle, Ring ring, const std::vector<int16_t>& words, size_t from,
                          size_t to) {
    RingLayout l = Layout(ring);
    e_.Run([&](Memory& m) {
        int w = m.Get(spindle, 'R', l.pointer);
        if (w < 0 || w >= l.capacity)
            w = 0;
        // Stops at whichever comes first: to, the input's end, or the record size. For a 60-word
        // result with from 40 and to 100, words 40..59 land at slot offset 40. An empty range
        // writes nothing.
        const size_t end = std::min({to, words.size(), static_cast<size_t>(l.words)});
        if (from >= end)
            return;
        const std::vector<int16_t> part(words.begin() + static_cast<std::ptrdiff_t>(from),
                                        words.begin() + static_cast<std::ptrdiff_t>(end));
        m.SetWords(spindle, 'R',
                   l.base + l.words * static_cast<uint32_t>(w) + static_cast<uint32_t>(from), part);
    });
}

std::vector<int16_t> PressModel::ResultWords(const Cycle& c) {
    std::vector<int16_t> w(kResultWords, 0);
    // Spindle goes in the high byte and program in the low byte: spindle 2 with program 5 gives
    // 0x0205.
    w[0] = W(c.spindle * 256 + c.program);
    w[1] = W(c.index);
    auto date = DateWords(c.year, c.month, c.day, c.hour, c.minute, c.second);
    std::copy(date.begin(), date.end(), w.begin() + 2);
    w[5] = 12; // last step
    Put32(w, 6, c.pLoad);
    Put32(w, 8, c.pStroke);
    Put32(w, 10, 150);           // P.Loadrate 1.50
    Put32(w, 12, c.pLoad - 120); // F.Load
    Put32(w, 14, c.pStroke - 5); // F.Stroke
    Put32(w, 16, 140);           // F.Loadrate
    Put32(w, 18, 35);            // B.Load
    Put32(w, 20, c.cycleMs);     // Cycle_time, thousandths
    Put32(w, 22, 1000);          // R1.Speed 10.00
    Put32(w, 24, c.pStroke / 2); // R1.Stroke
    Put32(w, 26, c.pLoad / 2);   // R1.Load
    Put32(w, 28, 120);           // R1.Loadrate
    Put32(w, 30, 0x00010203);    // R1.PIO
    // The judgement selects the status bits stored at word 50. Only NG carries a judge code, which
    // is 0x00020010.
    int32_t judgeCode = 0;
    uint16_t status = 0;
    switch (c.judge) {
    case Judge::Ok:
        status = 0x04;
        break;
    case Judge::Ng:
        status = 0x08;
        judgeCode = (1 << 1) << 16 | (1 << 4); // P.Load high, P.Stroke low
        break;
    case Judge::Alarm:
        status = 0x01;
        break;
    case Judge::Stop:
        status = 0x02;
        break;
    case Judge::Error:
        status = 0x10;
        break;
    }
    Put32(w, 32, judgeCode);
    w[34] = W(0x3FFF);             // items 0..13 judged
    Put32(w, 36, 500);             // UserHome 5.00
    Put32(w, 38, 0);               // SysHome
    Put32(w, 40, 0);               // Z.NGLoad
    Put32(w, 42, 0);               // Z.NGStroke
    Put32(w, 44, c.pStroke - 300); // R2.Stroke
    Put32(w, 46, c.pLoad / 3);     // R2.Load
    w[50] = W(status);
    w[51] = W(-150); // zero value -1.50
    return w;
}

std::vector<int16_t> PressModel::WaveWords(const Cycle& c) {
    std::vector<int16_t> w(kWaveWords, 0);
    // The wave begins with the 60 result words, so it carries the same header as its result.
    auto r = ResultWords(c);
    std::copy(r.begin(), r.end(), w.begin());
    const int n = c.samples;
    w[156] = 1;
    w[157] = 4;
    w[158] = W(n);
    w[159] = W(c.exp1 * 256 + c.exp2);
    Put32(w, 168, c.pLoad - 200); // judge box: load limits
    Put32(w, 170, c.pLoad + 200);
    Put32(w, 172, c.pStroke - 100); // stroke limits
    Put32(w, 174, c.pStroke + 100);
    // At most 1000 samples are written, though word 158 keeps n. Four channels of 1000 two-word
    // samples each start at 176, 2176, 4176 and 6176. With count 4 and pStroke 2000, strokes are
    // 500, 1000, 1500, 2000, and loads are 1/16, 4/16, 9/16, 16/16 of pLoad.
    const int count = n > 1000 ? 1000 : n;
    for (int i = 0; i < count; ++i) {
        // Stroke rises linearly, load rises with the square of the stroke.
        int32_t stroke = static_cast<int32_t>(static_cast<long long>(c.pStroke) * (i + 1) / count);
        int32_t load = static_cast<int32_t>(static_cast<long long>(c.pLoad) * (i + 1) * (i + 1) /
                                            (static_cast<long long>(count) * count));
        Put32(w, 176 + 2 * i, load);
        Put32(w, 2176 + 2 * i, stroke);
        Put32(w, 4176 + 2 * i, 65536 * i / 10); // 16.16 or raw: i / 10
        Put32(w, 6176 + 2 * i, 100 * i);
    }
    return w;
}

Cycle PressModel::NextCycle(int spindle, Judge judge) {
    Cycle c;
    c.spindle = spindle;
    // Program numbers cycle through 1..31, driven by the number of cycles produced so far on all
    // spindles together.
    c.program = 1 + (produced_ % 31);
    {
        int idx = 0;
        // The running index is per spindle and taken under the lock. It is masked to 16 bits, so
        // index 65536 comes back as 0.
        e_.Run([&](Memory&) { idx = nextIndex_[spindle]++; });
        c.index = idx & 0xFFFF;
    }
    c.judge = judge;
    std::tm tm = LocalAt(0);
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    // The generator has a fixed seed, so the same sequence of calls yields the same values on
    // every run.
    std::uniform_int_distribution<int> load(500, 2000);
    std::uniform_int_distribution<int> stroke(1000, 3000);
    std::uniform_int_distribution<int> samples(100, 1000);
    c.pLoad = load(rng_);
    c.pStroke = stroke(rng_);
    // Cycle time follows the stroke: a stroke of 2000 gives 1000 ms.
    c.cycleMs = 800 + c.pStroke / 10;
    c.samples = samples(rng_);
    c.exp1 = 1;
    c.exp2 = 5;
    ++produced_;
    return c;
}

Cycle PressModel::Produce(int spindle, Judge judge, bool withWave) {
    Cycle c = NextCycle(spindle, judge);
    Push(spindle, Ring::Results, ResultWords(c));
    if (withWave) {
        auto wave = WaveWords(c);
        Push(spindle, Ring::Waves, wave);
        // Every non-OK judgement also copies the wave into the NG ring.
        if (judge != Judge::Ok)
            Push(spindle, Ring::NgWaves, wave);
    }
    return c;
}

void PressModel::StartProducer(std::chrono::milliseconds period, std::vector<int> spindles) {
    StopProducer();
    // Any running producer is stopped first, so only one periodic task exists. spindles is
    // captured by value, so the caller's vector need not outlive the task.
    producer_ = e_.Every(period, [this, spindles](Memory&) {
        // produced_ rises once per spindle per tick, so the nine-step order runs across all
        // spindles: with two spindles, the first tick gives OK, OK and the second NG, OK.
        static const Judge kOrder[] = {Judge::Ok, Judge::Ok,   Judge::Ng, Judge::Ok,   Judge::Alarm,
                                       Judge::Ok, Judge::Stop, Judge::Ok, Judge::Error};
        // Runs on the emulator thread with the lock held; Run() and the
        // memory calls of the emulator take the same recursive lock.
        for (int s : spindles)
            Produce(s, kOrder[produced_ % 9]);
    });
}

void PressModel::StopProducer() {
    // A zero id means no producer is running, so a second call does nothing.
    if (producer_) {
        e_.Remove(producer_);
        producer_ = 0;
    }
}

} // namespace emu
