// Tool and motor accessors: the tool record, the shared command register,
// manual motor commands, the motor and A/D monitors, origin return and ZERO,
// and the current tool's words.
#include "core/access/AccessWords.h"
#include "core/access/WinComms.h"

#include "platform/Tick.h"

#include <cmath>
#include <cstddef>
#include <cstring>

using ctlword::Int32Of;
using ctlword::PutInt32;

namespace {

// The record is 160 controller words. TransferToolRecord moves the first 140 to and from R000200
// and the last 20 to and from R000660, and the words buffer keeps them in that order.
constexpr int kToolWords = 140; // R000200
constexpr int kMotorWords = 20; // R000660
constexpr int kRecordWords = kToolWords + kMotorWords;
constexpr int kToolHeadWords = 82; // the words the small windows read and write back
constexpr int kNameWord = 18;      // Tool_type_name
constexpr int kNameWords = 8;
constexpr int kPulseWord = 46; // Encoder_Pulse
// ToolRecord uses two bytes per controller word, so ConvertRuns finds a run's field at byte 2 ×
// word. These checks tie the name and pulse fields to the word numbers used elsewhere.
static_assert(offsetof(ToolRecord, Tool_type_name) == 2 * kNameWord);
static_assert(offsetof(ToolRecord, Encoder_Pulse) == 2 * kPulseWord);

// How a run of the tool record travels: its first controller word, the
// kind and the number of values of that kind.
enum class Kind { Words, Scaled100, Scaled1000, Q16, Int32, Name };
// count is in words for Words runs. For the other kinds it counts four-byte values, each filling
// two words. A Name run always covers kNameWords words, whatever its count.
struct Run {
    int word;
    Kind kind;
    int count;
};

// Groups 1 to 4 of the record: words 0-81, 82-97, 98-139, 140-159.
constexpr Run kGroup1[] = {
    {0, Kind::Scaled100, 1}, {2, Kind::Scaled1000, 1}, {4, Kind::Words, 4},
    {8, Kind::Scaled100, 1}, {10, Kind::Words, 8},     {18, Kind::Name, 1},
    {26, Kind::Words, 16},   {42, Kind::Scaled100, 2}, {46, Kind::Int32, 1},
    {48, Kind::Words, 2},    {50, Kind::Scaled100, 1}, {52, Kind::Words, 30},
};
constexpr Run kGroup2[] = {{82, Kind::Words, 2}, {84, Kind::Q16, 2}, {88, Kind::Words, 10}};
constexpr Run kGroup3[] = {
    {98, Kind::Q16, 4},    {106, Kind::Words, 2}, {108, Kind::Q16, 7},
    {122, Kind::Words, 2}, {124, Kind::Int32, 2}, {128, Kind::Words, 12},
};
constexpr Run kGroup4[] = {
    {140, Kind::Words, 4}, {144, Kind::Q16, 5}, {154, Kind::Words, 2}, {156, Kind::Q16, 2}};

// Gives the word just past a group's last run, from that run's start and width. For example, the
// last run of group 1, {52, Words, 30}, ends at 82, and the last run of group 3, {128, Words, 12},
// ends at 140.
template <size_t N> constexpr int RunEnd(const Run (&runs)[N]) {
    const Run& r = runs[N - 1];
    return r.word + (r.kind == Kind::Words  ? r.count
                     : r.kind == Kind::Name ? kNameWords
                                            : 2 * r.count);
}
// Each group must end where the next one starts, and the fourth group must end at the end of the
// record. A change to a run table that breaks this fails to compile.
static_assert(RunEnd(kGroup1) == 82 && RunEnd(kGroup2) == 98 && RunEnd(kGroup3) == 140 &&
              RunEnd(kGroup4) == kRecordWords);

// Direction 1 packs the 16-byte name into kNameWords words, and direction 0 unpacks the words into
// the field. Any other direction leaves both alone.
void ConvertName(char* field, short* words, int direction) {
    if (direction == 1) {
        // The 17th byte stays zero, so TextToWords finds an end even when the name fills all 16
        // bytes.
        char text[17] = {};
        std::memcpy(text, field, 16);
        ctlword::TextToWords(text, words, kNameWords, ' ');
    } else if (direction == 0) {
        ctlword::WordsToText(words, field, kNameWords, true);
    }
}

template <size_t N>
void ConvertRuns(ToolRecord* record, short* words, const Run (&runs)[N], int d) {
    // Direction 0 fills the record from words, and direction 1 fills words from the record. Both
    // walk the same runs, so a run's word number fixes its place in both the record and the
    // buffer.
    auto* bytes = reinterpret_cast<unsigned char*>(record);
    for (const Run& r : runs) {
        unsigned char* field = bytes + 2 * r.word;
        short* w = words + r.word;
        // A Words run takes a single pass that copies all its words at once. Every other kind
        // takes one pass per value: the record side moves on four bytes, and w moves by whatever
        // the converter returns.
        for (int i = 0; i < (r.kind == Kind::Words ? 1 : r.count); ++i, field += 4) {
            float f;
            // The field's bytes reach the float through memcpy, not through a float pointer cast
            // from the byte buffer.
            std::memcpy(&f, field, sizeof f);
            switch (r.kind) {
            case Kind::Words:
                w = TWinComms::CopyBlock(field, w, d, 2 * r.count);
                break;
            case Kind::Scaled100:
            case Kind::Scaled1000:
                w = TWinComms::ConvertScaled(&f, w, d, r.kind == Kind::Scaled100 ? 100 : 1000);
                break;
            case Kind::Q16:
                w = TWinComms::ConvertQ16(&f, w, d);
                break;
            // The value is handled as an integer and stored back for direction 0. The continue
            // skips the float store below, which would otherwise put the field's old bytes back
            // over the new integer.
            case Kind::Int32: {
                int v;
                std::memcpy(&v, field, sizeof v);
                w = TWinComms::ConvertInt32(&v, w, d);
                if (d == 0)
                    std::memcpy(field, &v, sizeof v);
                continue;
            }
            // The continue keeps the float store below from overwriting the first four bytes of
            // the name just written.
            case Kind::Name:
                ConvertName(reinterpret_cast<char*>(field), w, d);
                continue;
            }
            // Words runs are left out because CopyBlock has already worked on the field itself.
            // Storing f there would put back the field's first four old bytes.
            if (d == 0 && r.kind != Kind::Words)
                std::memcpy(field, &f, sizeof f);
        }
    }
}

// a / b, or 0 when b is 0 or the quotient is no number.
double SafeDivide(double a, double b) {
    if (b == 0.0)
        return 0.0;
    const double q = a / b;
    return std::isfinite(q) ? q : 0.0;
}

} // namespace

// Bits 0 to 3 of groupMask pick groups 1 to 4, and a mask with none of them set converts all four.
// For example, 0x02 converts words 82-97 only, while 0 or 0x10 converts the whole record. words
// must still hold all 160 entries, because every run indexes it from word 0. Null pointers, or a
// direction other than 0 or 1, do nothing.
void TWinComms::ConvertToolRecord(ToolRecord* record, short* words, int groupMask, int direction) {
    if (!record || !words || (direction != 0 && direction != 1))
        return;
    const bool all = (groupMask & 0x0F) == 0;
    if (all || (groupMask & 1))
        ConvertRuns(record, words, kGroup1, direction);
    if (all || (groupMask & 2))
        ConvertRuns(record, words, kGroup2, direction);
    if (all || (groupMask & 4))
        ConvertRuns(record, words, kGroup3, direction);
    if (all || (groupMask & 8))
        ConvertRuns(record, words, kGroup4, direction);
}

// Returns 0 on success and 1 when a read finds no tool stored. Returns 2 on a failed transfer or
// for a tool other than 1. Returns 4 when a record with a different type name was written, and 2
// or 3 when a follow-up command fails.
int TWinComms::TransferToolRecord(int spindle, int tool, int direction, ToolRecord* record) {
    if (direction != 0 && direction != 1)
        return 0;
    // One tool a spindle: the name and motor blocks exist for tool 1 only.
    if (tool != 1 || !record)
        return 2;
    short words[kRecordWords] = {};
    if (direction == 0) {
        short present = 0;
        // R000680 flags whether tool data is stored. A 0 there returns 1 and leaves *record
        // unchanged.
        if (!ReadWords(spindle, tool, &present, "R000680", 1))
            return 2;
        if (present == 0)
            return 1;
        if (!ReadWords(spindle, tool, words, "R000200", kToolWords) ||
            !ReadWords(spindle, 1, words + kToolWords, "R000660", kMotorWords))
            return 2;
        // The record is built in a local copy, so *record changes only after every read has
        // succeeded.
        ToolRecord work{};
        ConvertToolRecord(&work, words, 0, 0);
        *record = work;
        return 0;
    }
    if (!CheckSpindle(spindle))
        return 2;
    // The connected tool's name is compared before anything is written. A result of 2 means the
    // comparison could not read the name.
    const int same = CompareConnectedTool(spindle, tool, record->Tool_type_name);
    if (same == 2)
        return 2;
    ToolRecord work = *record;
    // Encoder_Pulse is always recomputed from the resolution and the magnification, for example
    // 2500 × 4 = 10000. The product is formed in unsigned 32-bit arithmetic, so an overflow wraps
    // instead of being undefined.
    work.Encoder_Pulse = static_cast<int32_t>(static_cast<uint32_t>(work.enc_base_reso) *
                                              static_cast<uint32_t>(work.enc_magnify));
    ConvertToolRecord(&work, words, 0, 1);
    const short one = 1;
    // The tool words go first, then the stored flag is set to 1, then the motor block is written.
    // A failure at any step returns 2, and later steps are not attempted.
    if (!WriteWords(spindle, tool, words, "R000200", kToolWords) ||
        !WriteWords(spindle, tool, &one, "R000680", 1) ||
        !WriteWords(spindle, 1, words + kToolWords, "R000660", kMotorWords))
        return 2;
    // When the name differs, C001400 is set to 1 instead of running the commands, and the return
    // value 4 reports this.
    if (same == 1)
        return WriteWords(spindle, tool, &one, "C001400", 1) ? 4 : 2;
    // For the same tool, commands 3 and 12 run in that order and the first failure stops the
    // sequence. ExecuteCommand's 1 or 2 becomes 2 or 3 here.
    for (int code : {3, 12}) {
        const int r = ExecuteCommand(spindle, code);
        if (r != 0)
            return r + 1;
    }
    return 0;
}

// Writes the code to the command register, waits 400 ms, then polls the register up to 60 times,
// 100 ms apart, about 6.3 s in all. Returns 0 once the register reads 0 and 2 if it holds a value
// other than the code. Returns 1 when the write fails, a read fails twice in a row, or the polls
// run out.
int TWinComms::ExecuteCommand(int spindle, int code) {
    const short value = static_cast<short>(code);
    if (!WriteWords(spindle, 1, &value, "C000324", 1))
        return 1;
    SleepMs(400);
    for (int poll = 0; poll < 60; ++poll) {
        if (poll > 0)
            SleepMs(100);
        short now = 0;
        // A failed read is retried once after a further 100 ms before the command counts as
        // failed.
        if (!ReadWords(spindle, 1, &now, "C000324", 1)) {
            SleepMs(100);
            if (!ReadWords(spindle, 1, &now, "C000324", 1))
                return 1;
        }
        if (now == 0)
            return 0;
        if (now != value)
            return 2;
    }
    return 1;
}

bool TWinComms::WriteMotorCommand(int spindle, const MotorCommandRecord* record) {
    if (!record)
        return false;
    // The same G value fills both words at D008561.
    const short g[2] = {record->G, record->G};
    if (!WriteWords(spindle, 1, &record->J, "D008557", 1) ||
        !WriteWords(spindle, 1, g, "D008561", 2))
        return false;
    return WriteMotorCommandWords(spindle, record);
}

bool TWinComms::WriteMotorCommandWords(int spindle, const MotorCommandRecord* record) {
    if (!record)
        return false;
    // The converters take non-const pointers, so they work on a copy and the caller's record is
    // not changed.
    MotorCommandRecord r = *record;
    // A takes 2 words, B and C 2 each, D and E 2 each, F 2, and G, H and I 1 each. That makes 15
    // words, written as one block to C000310.
    short words[15] = {};
    short* w = ConvertQ16(&r.A, words, 1);
    w = ConvertInt32(&r.B, w, 1);
    w = ConvertInt32(&r.C, w, 1);
    w = ConvertQ16(&r.D, w, 1);
    w = ConvertQ16(&r.E, w, 1);
    w = ConvertScaled(&r.F, w, 1, 100);
    w = ConvertWord(&r.G, w, 1);
    w = ConvertWord(&r.H, w, 1);
    ConvertWord(&r.I, w, 1);
    return WriteWords(spindle, 1, words, "C000310", 15);
}

// Only direction 1 writes: a nonzero flag puts code 10 into the command register and a zero flag
// puts 11. This skips the wait that ExecuteCommand performs. Any other direction returns true
// without I/O.
bool TWinComms::WriteCalSwitch(int spindle, int flag, int direction) {
    if (direction != 1)
        return true;
    const short code = flag != 0 ? 10 : 11;
    return WriteWords(spindle, 1, &code, "C000324", 1);
}

bool TWinComms::ReadMotorMonitor(int spindle, MotorMonitorRecord* record) {
    short w[26] = {};
    // The 26 words are read in one block. *record is written only after all of them are decoded,
    // so a failed read leaves it unchanged.
    if (!record || !ReadWords(spindle, 1, w, "C000326", 26))
        return false;
    MotorMonitorRecord r{};
    // The first sizeof r.Word bytes are also kept raw. The values after them are decoded at fixed
    // offsets, and each two-word value takes one even-numbered pair.
    std::memcpy(r.Word, w, sizeof r.Word);
    ConvertQ16(&r.Speed, w + 4, 0);
    r.EncoderCount = Int32Of(w + 6);
    ConvertQ16(&r.Value8, w + 8, 0);
    ConvertScaled(&r.Value10, w + 10, 0, 100);
    r.Word12 = w[12];
    r.Word13 = w[13];
    r.Value14 = Int32Of(w + 14);
    r.Word16 = w[16];
    r.Word17 = w[17];
    ConvertQ16(&r.Value18, w + 18, 0);
    ConvertQ16(&r.Value20, w + 20, 0);
    ConvertScaled(&r.Value22, w + 22, 0, 100);
    r.Value24 = Int32Of(w + 24);
    *record = r;
    return true;
}

// A nonzero mode fills the type name and limits from the stored tool record, and mode 0 reads the
// live values. MaxSpeed is Lead × 0.01 × max speed ÷ (Gear_rate × 60). For example, Lead 1000, max
// speed 3000 and gear rate 1 give 10 × 3000 ÷ 60 = 500, and a zero gear rate gives 0.
bool TWinComms::ReadAdMonitor(int spindle, AdMonitorRecord* record, int mode) {
    if (!record)
        return false;
    if (mode != 0) {
        ToolRecord tool{};
        if (TransferToolRecord(spindle, 1, 0, &tool) != 0)
            return false;
        std::memset(record->ToolTypeName, 0, sizeof record->ToolTypeName);
        std::memcpy(record->ToolTypeName, tool.Tool_type_name, sizeof tool.Tool_type_name);
        record->MaxMotorSpeed = tool.max_spd_Q16;
        record->MaxSpeed = static_cast<float>(SafeDivide(
            tool.Lead * 0.01 * tool.max_spd_Q16, static_cast<double>(tool.Gear_rate) * 60.0));
        record->TrqInpMax = tool.TrqInpMax;
        record->MaxRatedCurrent = tool.max_ratd_crnt_Q16;
        return true;
    }
    // State 3 fails before anything is read or written.
    if (ReadSpindleState(spindle, nullptr) == 3)
        return false;
    record->Spare[0] = record->Spare[1] = 0;
    // A failed monitor read does not stop the rest; its result becomes the return value. Speed and
    // Position are then computed from whatever record->Motor already held.
    const bool monitor = ReadMotorMonitor(spindle, &record->Motor);
    short tool[kToolHeadWords] = {};
    if (!ReadWords(spindle, 1, tool, "R000200", kToolHeadWords))
        return false;
    float gear = 0;
    // Gear rate, lead and pulses come from the tool head read above. Gear is word 2 scaled by
    // 1000, lead is word 7 read unsigned times 0.01, and pulses is the two-word value at
    // kPulseWord.
    ConvertScaled(&gear, tool + 2, 0, 1000);
    const double lead = static_cast<uint16_t>(tool[7]) * 0.01;
    const double pulses = Int32Of(tool + kPulseWord);
    // Speed = lead × motor speed ÷ (gear × 60), and Position = count ÷ gear ÷ pulses × lead. For
    // example, a count of 20000, gear 2, 10000 pulses and lead 5 give a Position of 5. Any zero
    // divisor gives 0 through SafeDivide.
    record->Speed = static_cast<float>(SafeDivide(lead * record->Motor.Speed, gear * 60.0));
    record->Position =
        static_cast<float>(SafeDivide(SafeDivide(record->Motor.EncoderCount, gear), pulses) * lead);
    short v372[2] = {}, v722[4] = {};
    if (!ReadWords(spindle, 1, v372, "C000372", 2) || !ReadWords(spindle, 1, v722, "C000722", 4))
        return false;
    ConvertQ16(&record->Value372, v372, 0);
    record->Value722[0] = Int32Of(v722);
    record->Value722[1] = Int32Of(v722 + 2);
    return monitor;
}

// Mode 0 only sets D008588. Any other mode checks the state first, then sets D008611, takes the
// remote inputs, sends the input bit, and hands the inputs back.
bool TWinComms::RequestOriginReturn(int spindle, int mode) {
    const uint16_t one = 1;
    if (mode == 0)
        return WriteWords(spindle, 1, reinterpret_cast<const short*>(&one), "D008588", 1);
    const int state = ReadSpindleState(spindle, nullptr);
    if (state == 3)
        return false;
    if ((state & 0xFF) == 6)
        return true; // already returning to the origin
    if (!WriteWords(spindle, 1, reinterpret_cast<const short*>(&one), "D008611", 1))
        return false;
    uint16_t flag = 1;
    if (!TransferRemoteInputFlag(spindle, &flag, 1))
        return false;
    uint32_t bits[2] = {0x04, 0};
    const bool sent = TransferIoBits(spindle, bits, 1, 1);
    // The inputs go back to the controller's own whatever happened.
    flag = 0;
    const bool released = TransferRemoteInputFlag(spindle, &flag, 1);
    return sent && released;
}

// Mode 0 writes 1 and then 2 to D000006, and skips the 2 if the 1 fails. Modes 1 to 3 write the
// mode number itself. Any other mode writes nothing and returns true.
bool TWinComms::WriteZeroCommand(int spindle, int mode) {
    auto write = [&](short v) { return WriteWords(spindle, 1, &v, "D000006", 1); };
    switch (mode) {
    case 0:
        return write(1) && write(2);
    case 1:
    case 2:
    case 3:
        return write(static_cast<short>(mode));
    default:
        return true;
    }
}

// Operation 0 reads live values, 1 reads the settings from the tool head, 2 writes them back, 3
// reads one live value, and 4 writes the two override values alone. Operations 2 and 4 then run
// command 3 and succeed only if it returns 0. An unknown operation returns true without I/O.
bool TWinComms::TransferToolProofreadValues(int spindle, ToolProofreadRecord* record, int operation,
                                            bool keep) {
    if (!record)
        return false;
    short tool[kToolHeadWords] = {};
    auto readTool = [&] { return ReadWords(spindle, 1, tool, "R000200", kToolHeadWords); };
    switch (operation) {
    case 0: {
        short live[5] = {};
        if (!ReadWords(spindle, 1, live, "C000462", 5) || !readTool())
            return false;
        const double raw = live[0];
        float fullScale = 0;
        ConvertScaled(&fullScale, tool, 0, 100);
        // LiveA maps a raw reading of -2048..2048 onto 0..1 of word 11 × 0.01; for example, raw 0
        // with word 11 at 1000 gives 0.5 × 10 = 5. LiveB scales raw ÷ 2048 by the full scale; for
        // example, raw 1024 with a full scale of 50 gives 25.
        record->LiveA = static_cast<float>((raw + 2048.0) / 4096.0 * tool[11] * 0.01);
        record->LiveB = static_cast<float>(raw / 2048.0 * fullScale);
        return true;
    }
    case 1:
        if (!readTool())
            return false;
        ConvertScaled(&record->Full_scale, tool, 0, 100);
        record->Full_scale_out = tool[11];
        record->CAL_voltage = static_cast<uint16_t>(tool[4]);
        record->CAL_alowance = static_cast<uint16_t>(tool[5]);
        record->ZERO_alowance = static_cast<uint16_t>(tool[6]);
        record->Override_rate = tool[10];
        record->OverrideUuseFlag = static_cast<uint16_t>(tool[48]);
        return true;
    case 2:
        if (!readTool())
            return false;
        // With keep set, Full_scale, word 11 and word 4 stay as the controller has them. The other
        // four words are always written.
        if (!keep) {
            ConvertScaled(&record->Full_scale, tool, 1, 100);
            tool[11] = record->Full_scale_out;
            tool[4] = static_cast<short>(record->CAL_voltage);
        }
        tool[5] = static_cast<short>(record->CAL_alowance);
        tool[6] = static_cast<short>(record->ZERO_alowance);
        tool[10] = record->Override_rate;
        tool[48] = static_cast<short>(record->OverrideUuseFlag);
        // The head read above supplies every word not set here, so the block write changes only
        // these fields.
        return WriteWords(spindle, 1, tool, "R000200", kToolHeadWords) &&
               ExecuteCommand(spindle, 3) == 0;
    case 3: {
        short v[2] = {};
        if (!ReadWords(spindle, 1, v, "C000336", 2))
            return false;
        ConvertScaled(&record->LiveB, v, 0, 100);
        return true;
    }
    case 4: {
        // Only these two words are written, not the whole head. Command 3 follows, as in operation
        // 2.
        const short w48 = static_cast<short>(record->OverrideUuseFlag);
        if (!WriteWords(spindle, 1, &record->Override_rate, "R000210", 1) ||
            !WriteWords(spindle, 1, &w48, "R000248", 1))
            return false;
        return ExecuteCommand(spindle, 3) == 0;
    }
    default:
        return true;
    }
}

// words[0..3] map to tool words 48, 10, 6 and 5. Direction 0 copies them out after reading the
// head. Direction 1 puts them into the head just read, writes the 82 words back and runs command
// 3. Any other direction returns true without I/O.
bool TWinComms::TransferToolAllowanceWords(int spindle, short words[4], int direction) {
    if (direction != 0 && direction != 1)
        return true;
    short tool[kToolHeadWords] = {};
    if (!ReadWords(spindle, 1, tool, "R000200", kToolHeadWords))
        return false;
    constexpr int kPlaces[4] = {48, 10, 6, 5};
    for (int i = 0; i < 4; ++i) {
        if (direction == 0)
            words[i] = tool[kPlaces[i]];
        else
            tool[kPlaces[i]] = words[i];
    }
    if (direction == 0)
        return true;
    return WriteWords(spindle, 1, tool, "R000200", kToolHeadWords) &&
           ExecuteCommand(spindle, 3) == 0;
}

// A which of 0 writes value unchanged to C000466. Any other which writes to C000467: 2 when value
// is 0, and 1 otherwise.
bool TWinComms::WriteToolSwitch(int spindle, int value, int which) {
    if (which == 0) {
        const short v = static_cast<short>(value);
        return WriteWords(spindle, 1, &v, "C000466", 1);
    }
    const short v = value == 0 ? 2 : 1;
    return WriteWords(spindle, 1, &v, "C000467", 1);
}

bool TWinComms::WriteManualOperation(int spindle, int value) {
    const short v = static_cast<short>(value);
    return WriteWords(spindle, 1, &v, "C000298", 1);
}

// The name is filled from R000218 whatever the version read does. version is filled even when that
// read fails, with zeros in that case, and only the version read decides the result.
bool TWinComms::ReadConnectedSpindle(int spindle, std::string* name, short version[2]) {
    short w[kNameWords] = {};
    if (!ReadWords(spindle, 1, w, "R000218", kNameWords))
        return false;
    char text[2 * kNameWords];
    ctlword::WordsToText(w, text, kNameWords, false);
    if (name)
        name->assign(text, strnlen(text, sizeof text));
    short a = 0, b = 0;
    const bool ok = ReadVersionWords(spindle, &a, &b);
    if (version) {
        version[0] = a;
        version[1] = b;
    }
    return ok;
}

bool TWinComms::ReadVersionWords(int spindle, short* a, short* b) {
    short va = 0, vb = 0;
    // R000010 goes to *b and C000007 to *a. Neither output is touched unless both reads succeed,
    // and either may be null.
    if (!ReadWords(spindle, 1, &vb, "R000010", 1) || !ReadWords(spindle, 1, &va, "C000007", 1))
        return false;
    if (a)
        *a = va;
    if (b)
        *b = vb;
    return true;
}

// Returns 0 when the stored name matches, 1 when it differs, and 2 for a tool other than 1 or a
// failed read. The wanted name is cut to 16 bytes and packed the way ConvertName packs it, so both
// sides compare as eight equally packed words. A null name is packed as an empty one.
int TWinComms::CompareConnectedTool(int spindle, int tool, const char* toolTypeName) {
    if (tool != 1)
        return 2;
    char wanted[17] = {};
    if (toolTypeName)
        std::memcpy(wanted, toolTypeName, strnlen(toolTypeName, 16));
    short mine[kNameWords], theirs[kNameWords] = {};
    ctlword::TextToWords(wanted, mine, kNameWords, ' ');
    if (!ReadWords(spindle, tool, theirs, "R000218", kNameWords))
        return 2;
    return std::memcmp(mine, theirs, sizeof mine) == 0 ? 0 : 1;
}
