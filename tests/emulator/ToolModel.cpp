/*
 * Turns emulator reads and writes of controller memory into logged commands and a simulated motor,
 * through hooks the constructor registers and the destructor removes by the ids kept in hooks_. A
 * write to the command register logs the code and arms a per-spindle deadline; the first read
 * after that deadline applies the chosen behaviour. A motor command is decoded into a MotorCommand
 * and logged, and when obeyed it replaces the spindle's Motion, which holds a start point and
 * start time rather than a running count. CountNow derives the count from that Motion and the
 * clock on demand, and ShowMotor writes it into the monitor block and origin bit each time they
 * are read.
 */
#include "tests/emulator/ToolModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace emu {

namespace {

constexpr uint32_t kToolCommand = 324;
constexpr uint32_t kMotorCommand = 310;
constexpr uint32_t kModeWord = 13; // C000323
constexpr uint32_t kManual = 298;
constexpr uint32_t kMonitor = 326;
constexpr uint32_t kAmpInputs = 755;

// Keeps the low 16 bits and reinterprets them as signed, so 0x12345 becomes 0x2345 and 0xFFFF
// becomes -1.
int16_t ToolWord(uint32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}
// High half first: 100000 (0x000186A0) is stored as 1 then -31072 (0x86A0).
void ToolPut32(std::vector<int16_t>& w, size_t at, int32_t v) {
    w[at] = ToolWord(static_cast<uint32_t>(v) >> 16);
    w[at + 1] = ToolWord(static_cast<uint32_t>(v));
}
// Casting each half through uint16_t keeps a negative low word from sign-extending, so hi 0 and lo
// -1 give 65535.
int32_t Get32(int16_t hi, int16_t lo) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) |
                                static_cast<uint16_t>(lo));
}
// Rounds to 16.16 fixed point: 4.5 becomes 294912 (0x48000), stored as 4 and -32768.
void PutQ16(std::vector<int16_t>& w, size_t at, double v) {
    ToolPut32(w, at, static_cast<int32_t>(std::lround(v * 65536.0)));
}
bool Covers(const Access& a, uint32_t address) {
    return a.address <= address && address < a.address + static_cast<uint32_t>(a.count);
}

} // namespace

ToolModel::ToolModel(Emulator& e)
    : e_(e), pending_(kSpindles + 1), commands_(kSpindles + 1), toolChanges_(kSpindles + 1),
      motion_(kSpindles + 1), motorCommands_(kSpindles + 1) {
    hooks_.push_back(
        e_.OnWrite('C', kToolCommand, kToolCommand, [this](Memory& m, const Access& a) {
            // Logs only when the written range actually includes C000324.
            if (!Covers(a, kToolCommand))
                return;
            commands_[a.spindle].push_back(m.Get(a.spindle, 'C', kToolCommand));
            // Each write restarts the deadline, so a second code written before the first is due
            // postpones the change.
            pending_[a.spindle] = {true, std::chrono::steady_clock::now() + delay_};
        }));
    hooks_.push_back(e_.OnRead('C', kToolCommand, kToolCommand, [this](Memory& m, const Access& a) {
        Pending& p = pending_[a.spindle];
        // Reads before the deadline leave the written code in place; for Stuck the pending state
        // is cleared and neither branch below changes the word.
        if (!p.active || std::chrono::steady_clock::now() < p.due)
            return;
        p.active = false;
        if (behaviour_ == Command::Clears)
            m.Set(a.spindle, 'C', kToolCommand, 0);
        else if (behaviour_ == Command::TurnsInto)
            m.Set(a.spindle, 'C', kToolCommand, other_);
    }));
    hooks_.push_back(e_.OnWrite('C', 1400, 1400, [this](Memory& m, const Access& a) {
        // Each non-zero word gives a tool number of its offset from C001400 plus one, so a
        // non-zero C001402 logs tool 3.
        for (int i = 0; i < a.count; ++i)
            if (m.Get(a.spindle, 'C', a.address + static_cast<uint32_t>(i)) != 0)
                toolChanges_[a.spindle].push_back(static_cast<int>(a.address) + i - 1400 + 1);
    }));
    hooks_.push_back(
        e_.OnWrite('C', kMotorCommand, kMotorCommand, [this](Memory& m, const Access& a) {
            // Only a write starting at C000310 and covering at least the mode word (14 or more
            // words) is decoded; shorter writes are neither logged nor obeyed.
            if (a.address != kMotorCommand || a.count <= static_cast<int>(kModeWord))
                return;
            auto w = m.GetWords(a.spindle, 'C', kMotorCommand, kModeWord + 1);
            MotorCommand c;
            c.rpm = Get32(w[0], w[1]) / 65536.0;
            c.target = Get32(w[2], w[3]);
            c.mode = w[kModeWord];
            // Manual operation is sampled at the time of the write, and the command is logged
            // before that check.
            c.obeyed = m.Get(a.spindle, 'C', kManual) == 1;
            c.when = std::chrono::steady_clock::now();
            motorCommands_[a.spindle].push_back(c);
            if (!c.obeyed)
                return;
            // Pulses per revolution come from R000246-247 (word 46 of the tool block StoreTool
            // writes at R000200), falling back to 8192 when zero or negative.
            auto tool = m.GetWords(a.spindle, 'R', 246, 2);
            int32_t pulses = Get32(tool[0], tool[1]);
            if (pulses <= 0)
                pulses = 8192;
            Motion& mo = motion_[a.spindle];
            // The new motion starts from the count reached so far, so a command given mid-move
            // continues without a jump.
            const int32_t here = CountNow(m, a.spindle, nullptr);
            const Motion still{here, here, 0, false, c.when};
            switch (c.mode) {
            case 3:
                // Positioning uses the speed's magnitude: 600 rpm with 8192 pulses gives 81920
                // pulses per second toward the target.
                mo = {here, c.target, std::fabs(c.rpm) / 60.0 * pulses, false, c.when};
                break;
            case 4:
                // A speed run keeps the sign of rpm, so a negative speed counts down.
                mo = c.rpm == 0 ? still : Motion{here, here, c.rpm / 60.0 * pulses, true, c.when};
                break;
            case 0:
                mo = still;
                break;
            // Other modes are logged but leave the current motion running.
            default:
                break;
            }
        }));
    hooks_.push_back(e_.OnRead('C', kMonitor, kMonitor + 25,
                               [this](Memory& m, const Access& a) { ShowMotor(m, a.spindle); }));
    hooks_.push_back(e_.OnRead('C', kAmpInputs, kAmpInputs,
                               [this](Memory& m, const Access& a) { ShowMotor(m, a.spindle); }));
}

ToolModel::~ToolModel() {
    for (int id : hooks_)
        e_.Remove(id);
}

void ToolModel::SetCommandBehaviour(Command behaviour, int16_t other,
                                    std::chrono::milliseconds delay) {
    // A changed delay only affects writes made afterwards, since a pending deadline was already
    // computed.
    e_.Run([&](Memory&) {
        behaviour_ = behaviour;
        other_ = other;
        delay_ = delay;
    });
}

std::vector<int> ToolModel::Commands(int spindle) {
    std::vector<int> out;
    e_.Run([&](Memory&) { out = commands_.at(static_cast<size_t>(spindle)); });
    return out;
}

std::vector<int> ToolModel::ToolChangeRequests(int spindle) {
    std::vector<int> out;
    e_.Run([&](Memory&) { out = toolChanges_.at(static_cast<size_t>(spindle)); });
    return out;
}

std::vector<int16_t> ToolModel::ToolWords(const std::string& name) {
    std::vector<int16_t> w(140, 0);
    ToolPut32(w, 0, 5000);  // Full_scale 50.00 kN
    ToolPut32(w, 2, 5000);  // Gear_rate 5.000
    w[4] = 250;             // CAL_voltage 2.50
    w[5] = 30;              // CAL_alowance
    w[6] = 20;              // ZERO_alowance
    w[7] = 500;             // Lead 5.00 mm
    ToolPut32(w, 8, 15000); // Maxmum_stroke 150.00 mm
    w[10] = -5;             // override rate
    w[11] = 1000;           // Full_scale_out 10.00
    for (int i = 12; i < 18; ++i)
        w[static_cast<size_t>(i)] = ToolWord(static_cast<uint32_t>(i - 11));
    char text[16];
    std::memset(text, ' ', sizeof text);
    // Names longer than 16 characters are cut, shorter ones padded with spaces.
    std::memcpy(text, name.data(), name.size() < 16 ? name.size() : 16);
    // Characters are paired high byte first, so "SP" becomes 0x5350.
    for (int i = 0; i < 8; ++i) // first character in the high byte
        w[18 + static_cast<size_t>(i)] = ToolWord((static_cast<uint8_t>(text[2 * i]) << 8) |
                                                  static_cast<uint8_t>(text[2 * i + 1]));
    const char motor[17] = "MTR-750W\0\0\0\0\0\0\0";
    const char model[17] = "PX-2013\0\0\0\0\0\0\0\0";
    // These strings are copied as raw bytes, so their order within each word follows the host's
    // memory layout, not the high-first packing used for the name.
    std::memcpy(&w[26], motor, 16);
    std::memcpy(&w[34], model, 16);
    ToolPut32(w, 42, 12345); // Trq-Curnt_Gain 123.45
    ToolPut32(w, 44, -250);  // Trq-Curnt_Offset -2.50
    ToolPut32(w, 46, 8192);  // encoder pulses
    w[48] = 1;
    w[49] = 2;
    ToolPut32(w, 50, 3000); // TrqInpMax 30.00
    w[52] = 150;
    for (int i = 53; i < 58; ++i)
        w[static_cast<size_t>(i)] = ToolWord(static_cast<uint32_t>(i));
    w[58] = 1250;
    w[59] = 3; // LoadCorrectionA 1.250
    w[60] = -12;
    w[61] = 0;
    w[62] = 5;
    w[63] = 1;
    for (int i = 64; i < 82; ++i)
        w[static_cast<size_t>(i)] = ToolWord(static_cast<uint32_t>(0x100 + i));
    w[82] = -1;
    w[83] = 0x55;
    PutQ16(w, 84, 300.0);
    PutQ16(w, 86, 30.0);
    w[88] = 1;
    w[89] = 7;
    for (int i = 90; i < 98; ++i)
        w[static_cast<size_t>(i)] = ToolWord(static_cast<uint32_t>(0x200 + i));
    for (int i = 0; i < 4; ++i)
        PutQ16(w, 98 + 2 * static_cast<size_t>(i), 0.25 * (i + 1));
    w[106] = 3;
    w[107] = 4;
    for (int i = 0; i < 7; ++i)
        PutQ16(w, 108 + 2 * static_cast<size_t>(i), 1.5 + i);
    w[122] = 12;
    w[123] = 0x77;
    ToolPut32(w, 124, 100000);
    ToolPut32(w, 126, -20);
    for (int i = 128; i < 132; ++i)
        w[static_cast<size_t>(i)] = ToolWord(static_cast<uint32_t>(i));
    for (int i = 132; i < 140; ++i)
        w[static_cast<size_t>(i)] = ToolWord(static_cast<uint32_t>(0x300 + i));
    return w;
}

std::vector<int16_t> ToolModel::MotorWords() {
    std::vector<int16_t> w(20, 0);
    w[0] = 1;
    w[1] = 8;
    w[2] = -120;
    w[3] = 0x44;
    PutQ16(w, 4, 4.5);
    PutQ16(w, 6, 13.5);
    PutQ16(w, 8, 3000.0);
    PutQ16(w, 10, 0.125);
    PutQ16(w, 12, 2.75);
    w[14] = 2048;
    w[15] = 4;
    PutQ16(w, 16, 1.0);
    PutQ16(w, 18, -2.5);
    return w;
}

void ToolModel::StoreTool(int spindle, const std::string& name) {
    e_.Set(spindle, 'R', 680, 1);
    e_.SetWords(spindle, 'R', 200, ToolWords(name));
    e_.SetWords(spindle, 'R', 660, MotorWords());
}

void ToolModel::SetEncoderCount(int spindle, int32_t count) {
    e_.Run([&](Memory&) {
        // Equal from and target with zero speed make the spindle read as still at `count`.
        motion_.at(static_cast<size_t>(spindle)) = {count, count, 0, false,
                                                    std::chrono::steady_clock::now()};
    });
}

int32_t ToolModel::EncoderCount(int spindle) {
    int32_t count = 0;
    e_.Run([&](Memory& m) { count = CountNow(m, spindle, nullptr); });
    return count;
}

void ToolModel::SetOriginBand(int32_t halfWidth) {
    e_.Run([&](Memory&) { band_ = halfWidth; });
}

bool ToolModel::Moving(int spindle) {
    bool moving = false;
    e_.Run([&](Memory& m) { CountNow(m, spindle, &moving); });
    return moving;
}

std::vector<ToolModel::MotorCommand> ToolModel::MotorCommands(int spindle) {
    std::vector<MotorCommand> out;
    e_.Run([&](Memory&) { out = motorCommands_.at(static_cast<size_t>(spindle)); });
    return out;
}

int32_t ToolModel::CountNow(const Memory&, int spindle, bool* moving) const {
    const Motion& mo = motion_.at(static_cast<size_t>(spindle));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - mo.start).count();
    // A run with zero speed never reports moving, even though run is set.
    if (mo.run) {
        if (moving)
            *moving = mo.pulsesPerSecond != 0;
        const double count = mo.from + seconds * mo.pulsesPerSecond;
        // Clamping keeps a long run from overflowing the cast to int32_t.
        return static_cast<int32_t>(std::clamp(count, -2147483648.0, 2147483647.0));
    }
    const double distance = static_cast<double>(mo.target) - mo.from;
    // Positioning stops at the target: from 0 to 16384 at 81920 pulses per second gives 8192 and
    // moving after 0.1 s, then 16384 and still from 0.2 s on.
    const double travelled = std::min(std::fabs(distance), seconds * mo.pulsesPerSecond);
    if (moving)
        *moving = travelled < std::fabs(distance);
    return mo.from + static_cast<int32_t>(distance < 0 ? -travelled : travelled);
}

void ToolModel::ShowMotor(Memory& m, int spindle) {
    bool moving = false;
    const int32_t count = CountNow(m, spindle, &moving);
    const Motion& mo = motion_.at(static_cast<size_t>(spindle));
    // Reads, patches and writes back the block, so words the model does not set keep what the test
    // stored.
    auto w = m.GetWords(spindle, 'C', kMonitor, 26);
    w[0] = moving ? 1 : 11;
    w[3] = moving ? 1 : 0;
    auto tool = m.GetWords(spindle, 'R', 246, 2);
    int32_t pulses = Get32(tool[0], tool[1]);
    if (pulses <= 0)
        pulses = 8192;
    // Converts pulses per second back to rpm with the tool's pulses; positioning speed is always
    // positive because it was stored as a magnitude.
    PutQ16(w, 4, moving ? mo.pulsesPerSecond * 60.0 / pulses : 0.0); // signed for a run
    ToolPut32(w, 6, count);
    m.SetWords(spindle, 'C', kMonitor, w);
    int16_t inputs = m.Get(spindle, 'C', kAmpInputs);
    // The band is inclusive: with the default 100, counts from -100 to 100 set bit 7; the other
    // input bits are preserved.
    const bool origin = count >= -band_ && count <= band_;
    inputs = ToolWord(origin ? (static_cast<uint16_t>(inputs) | 0x80u)
                             : (static_cast<uint16_t>(inputs) & ~0x80u));
    m.Set(spindle, 'C', kAmpInputs, inputs);
}

} // namespace emu
