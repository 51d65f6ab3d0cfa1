// The controller access object: construction, word transfers, link check,
// channel list and converters.
#include "core/access/WinComms.h"

#include "core/services/Language.h"
#include "core/store/DBase.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

TWinComms* WinComms = nullptr;

// Settings are loaded first, so the ring sizes and the test switch are in effect before any
// transfer. CheckSpindle(0) clears every link check entry, so each spindle is asked for its
// version on its first check. The wave channel list is loaded and made the active one.
TWinComms::TWinComms() {
    LoadSettings(TDBase::MainSettingsFile());
    std::memset(ToolMemoryCounters, 0, sizeof ToolMemoryCounters);
    CheckSpindle(0);
    WaveChannels.LoadFromFile(ShippedFile("WaveSelect.gls"));
    ActiveWaveChannels = &WaveChannels;
    fakeSeed_ = 0x2545F491u;
}

TWinComms::~TWinComms() {
    // The active list is cleared only while it still points at this object's own list; a list set
    // elsewhere keeps its pointer.
    if (ActiveWaveChannels == &WaveChannels)
        ActiveWaveChannels = nullptr;
    WaveChannels.Clear();
}

void TWinComms::LoadSettings(const std::string& ini) {
    // Ring sizes beyond what the controller's rings hold would address other
    // memory: they take their defaults.
    // A value that is not a whole number ("12abc") gives the default.
    const TIniFile file(ini);
    NumeCount = file.ReadInteger("TWinComms", "ZTQ_ZTQNumeCount", kDefaultNumeCount);
    if (NumeCount < 1 || NumeCount > kMaxNumeCount)
        NumeCount = kDefaultNumeCount;
    WaveCount = file.ReadInteger("TWinComms", "ZTQ_ZTQWaveCount", kDefaultWaveCount);
    if (WaveCount < 1 || WaveCount > kMaxWaveCount)
        WaveCount = kDefaultWaveCount;
    DebugReceiveFlg = file.ReadBool("TWinComms", "DebugReceiveFlg", false);
    // The values in effect are written back, so a missing or rejected entry shows its default in
    // the file. For example, ZTQ_ZTQWaveCount=40 is above 34 and comes back as 25.
    WritePrivateProfileString("TWinComms", "ZTQ_ZTQNumeCount", std::to_string(NumeCount), ini);
    WritePrivateProfileString("TWinComms", "ZTQ_ZTQWaveCount", std::to_string(WaveCount), ini);
    WritePrivateProfileString("TWinComms", "DebugReceiveFlg", DebugReceiveFlg ? "1" : "0", ini);
}

void TWinComms::Warn(int message) {
    // The callback takes precedence over the message box; with neither set, no warning is shown.
    if (ShowWarning)
        ShowWarning(message);
    else if (Msge)
        Msge->ShowWarningMessage(message);
}

// Numbers rise from 1 and are never reused, so a later mark always has a higher number than an
// earlier one.
TransferUnderWay::TransferUnderWay() : number_(++newest_) {
    live_.push_back(number_);
}

TransferUnderWay::~TransferUnderWay() {
    // Each mark's number is unique, so the find meets this mark's own entry.
    live_.erase(std::find(live_.begin(), live_.end(), number_));
}

bool TransferUnderWay::AnyFrom(std::uint64_t newest) {
    // Newest was 5 at the hold: with marks 3 and 7 alive this is true because of 3; with only 7
    // alive it is false.
    return std::any_of(live_.begin(), live_.end(),
                       [newest](std::uint64_t n) { return n <= newest; });
}

bool TWinComms::Refused() const {
    // Refused only while held. An exchange still goes out for a transfer from before the hold, for
    // a live FinishingExchange, or while a window is closing.
    return held_ && !TransferUnderWay::AnyFrom(heldFrom_) && !FinishingExchange::Any() &&
           !(Application && Application->WindowClosing());
}

void TWinComms::HoldExchanges() {
    held_ = true;
    // Marks made after this point number above heldFrom_, so AnyFrom does not count them.
    heldFrom_ = TransferUnderWay::Newest();
}

bool TWinComms::WriteWords(int spindle, int block, const short* data, const char* device,
                           int count) {
    // Writes also accept spindle 255 besides 1..32, while reads do not. A refusal returns false
    // without calling the link.
    if ((!ValidSpindle(spindle) && spindle != 255) || Refused())
        return false;
    return ZTQWrite(spindle, block, data, device, count);
}

bool TWinComms::ReadWords(int spindle, int block, short* data, const char* device, int count) {
    if (!ValidSpindle(spindle) || Refused())
        return false;
    return ZTQRead(spindle, block, data, device, count);
}

int TWinComms::ReadVersionClass(int spindle) {
    short version = 0;
    if (!ReadWords(spindle, 1, &version, "R000010", 1))
        return 0;
    // The word is taken unsigned, and the class comes from its hundreds pair. For example, 10150
    // gives 101 % 100 = 1, which is class 1, while 12345 gives 23, which is class 2. A failed read
    // gives 0.
    int m = (static_cast<uint16_t>(version) / 100) % 100;
    return (m == 1 || m == 99) ? 1 : 2;
}

bool TWinComms::CheckSpindle(int spindle) {
    // Spindle 0 resets the cache of every spindle instead of checking one.
    if (spindle == 0) {
        std::memset(LinkCheck, 0, sizeof LinkCheck);
        return true;
    }
    if (!ValidSpindle(spindle))
        return false;
    switch (SpindleClass(spindle)) {
    case 0:
        Warn(6);
        return false;
    case 2:
        Warn(137);
        return false;
    default:
        return true;
    }
}

int TWinComms::SpindleClass(int spindle) {
    if (!ValidSpindle(spindle))
        return 0;
    int& entry = LinkCheck[spindle - 1];
    // A 0 entry means not yet known, so a failed read is asked again next time. Classes 1 and 2
    // stay cached until CheckSpindle(0).
    if (entry == 0)
        entry = ReadVersionClass(spindle);
    return entry;
}

bool TWinComms::FindWaveSelect(int code, int* scale, std::string* name) const {
    return WaveChannels.Find(code, scale, name);
}

namespace {

int32_t WordsToInt32(const short* words) {
    // words[0] is the high half. For example, {0x0001, 0x8000} gives 0x00018000, which is 98304.
    uint32_t v = (static_cast<uint32_t>(static_cast<uint16_t>(words[0])) << 16) |
                 static_cast<uint16_t>(words[1]);
    return static_cast<int32_t>(v);
}

void Int32ToWords(int32_t value, short* words) {
    uint32_t v = static_cast<uint32_t>(value);
    words[0] = static_cast<short>(static_cast<uint16_t>(v >> 16));
    words[1] = static_cast<short>(static_cast<uint16_t>(v & 0xFFFF));
}

// Toward zero; 0 when the value does not fit 32 bits.
int32_t ToInt32OrZero(double v) {
    // Within these bounds truncation stays in range: -2147483648.5 truncates to -2147483648.
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0)
        return 0;
    return static_cast<int32_t>(v);
}

} // namespace

short* TWinComms::ConvertQ16(float* value, short* words, int direction) {
    if (direction == 0) {
        int32_t v = WordsToInt32(words);
        // The format is 16.16 fixed point: 98304 / 65536 = 1.5, and a write turns 1.5 back into
        // 98304. Magnitudes of 32768 or more, and non-finite values, are written as 0.
        float f = static_cast<float>(v / 65536.0);
        std::memcpy(value, &f, sizeof f);
    } else if (direction == 1) {
        float f;
        std::memcpy(&f, value, sizeof f);
        double d = static_cast<double>(f);
        int32_t v = (std::isfinite(d) && std::fabs(d) < 32768.0) ? ToInt32OrZero(d * 65536.0) : 0;
        Int32ToWords(v, words);
    }
    // Returning the word past the value lets successive calls walk through a record.
    return words + 2;
}

short* TWinComms::ConvertInt32(int* value, short* words, int direction) {
    if (direction == 0) {
        int32_t v = WordsToInt32(words);
        std::memcpy(value, &v, sizeof v);
    } else if (direction == 1) {
        int32_t v;
        std::memcpy(&v, value, sizeof v);
        Int32ToWords(v, words);
    }
    return words + 2;
}

short* TWinComms::ConvertScaled(float* value, short* words, int direction, int scale) {
    if (direction == 0) {
        int32_t v = WordsToInt32(words);
        // A scale of 0 reads as 0 instead of dividing.
        float f = scale != 0 ? static_cast<float>(static_cast<double>(v) / scale) : 0.0f;
        std::memcpy(value, &f, sizeof f);
    } else if (direction == 1) {
        float f;
        std::memcpy(&f, value, sizeof f);
        double d = static_cast<double>(f);
        // The nudge away from zero keeps float error from dropping a unit. Float 0.29 is
        // 0.28999999…, so with scale 100 it would truncate to 28; with the nudge it gives 29.0099,
        // which truncates to 29.
        double product = d >= 0 ? (d + 0.0001) * scale : (d - 0.0001) * scale;
        Int32ToWords(ToInt32OrZero(product), words);
    }
    return words + 2;
}

short* TWinComms::ConvertWord(short* value, short* words, int direction) {
    if (direction == 0)
        *value = words[0];
    else if (direction == 1)
        words[0] = *value;
    return words + 1;
}

short* TWinComms::CopyBlock(void* field, short* words, int direction, int bytes) {
    // A zero or negative byte count copies nothing and leaves the position where it was.
    if (bytes <= 0)
        return words;
    if (direction == 0)
        std::memmove(field, words, static_cast<size_t>(bytes));
    else if (direction == 1)
        std::memmove(words, field, static_cast<size_t>(bytes));
    // An odd byte count advances by the whole words only.
    return words + bytes / 2;
}

int OperandDecimals(int kind) {
    // Only the low byte counts, so 0x110 is read as 0x10 and gives 2.
    int low = kind & 0xFF;
    return (low == 0x10 || low == 0x20 || low == 0x30 || low == 0x60) ? 2 : 0;
}

void StoreIntAsDouble(double* out, int value) {
    *out = value;
}

void AddDouble(double* sum, const double* add) {
    *sum += *add;
}
