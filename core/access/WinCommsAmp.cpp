// Servo amplifier, calibration and tool memory accessors: the relay mailbox
// to the amplifier, its alarm history, I/O and torque voltage, the current and
// voltage calibration, the tool memory frame mailbox and the origin sensor,
// stroke, serial port and fieldbus monitors.
#include "core/access/AccessWords.h"
#include "core/access/WinComms.h"

#include "platform/Tick.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

using ctlword::Int32Of;
using ctlword::PutInt32;

namespace {

constexpr int kAmpStation = 0;       // the spindle's own amplifier
// Nine words at two characters each give the 18; the text buffers below hold one more character,
// so they always end in a zero.
constexpr int kAmpTextChars = 18;    // words 4-12 of the relay mailbox
constexpr int kAlarmCommand = 0x33;  // alarm history entries
// Entry i's code is asked for with data number 0x10 + i and its time with 0x20 + i, so entry 2's
// time is data number 0x22.
constexpr int kAlarmCodeData = 0x10; // + entry: its code
constexpr int kAlarmTimeData = 0x20; // + entry: its time
constexpr int kClearCommand = 0x82;
constexpr int kClearDataNumber = 0x20;
constexpr const char* kClearText = "1EA5";
constexpr int kVoltageCommand = 0x01; // read a monitor value
constexpr int kVoltageDataNumber = 0x86;
// The monitor value stands in characters 5 to 12 of the answer.
constexpr size_t kVoltageFirst = 4;
constexpr size_t kVoltageDigits = 8;
constexpr int kTorqueStoredCommand = 18; // command register: the limit was stored

// "0x" + text as a hexadecimal number; 0 when it is none (a blank, sign or
// prefix included).
int32_t HexValue(const std::string& text) {
    // std::isxdigit gets each character as an unsigned byte, since a negative char value is
    // outside its allowed range. Any non-digit, including 'x' or a space, makes the whole text 0
    // rather than a partial value.
    if (text.empty() || text.size() > 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
        return 0;
    // The digits are read as unsigned and then taken as signed, so eight digits above 7FFFFFFF
    // come out negative: "FFFFFFFE" gives -2, while "1A" gives 26.
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)));
}

// The torque layout by the controller version R000010.
struct TorqueLayout {
    int kind;
    int minor;
    // Only kind 1 with a minor below 45 counts as old; kind 0, kind 2 or kind 1 from minor 45 on
    // use the newer addresses.
    bool old() const { return kind == 1 && minor < 45; }
};

// Field 4 (words 6-7, high word first) of an EEPROM page.
constexpr int kFourthField = 6;

} // namespace

// --- relay mailbox -----------------------------------------------------------

bool TWinComms::SetAmpRelay(int spindle, bool on) {
    // Switching off writes 0 without reading back. Switching on does nothing when the register
    // already reads 2; otherwise it writes 1, and one immediate read must show 2 or the result is
    // false.
    short state = 0;
    if (!on)
        return WriteWords(spindle, 1, &state, "C000772", 1);
    if (!ReadWords(spindle, 1, &state, "C000772", 1))
        return false;
    if (state == 2)
        return true;
    const short one = 1;
    return WriteWords(spindle, 1, &one, "C000772", 1) &&
           ReadWords(spindle, 1, &state, "C000772", 1) && state == 2;
}

bool TWinComms::AmpRelayExchange(int spindle, int station, std::string* text, int dataNumber,
                                 int command) {
    short box[13] = {};
    // Word 0 carries the command in its high byte and the data number in its low byte, so command
    // 0x33 with data number 0x21 gives 0x3321. Word 1 carries the station in its high byte.
    box[0] = static_cast<short>(((command & 0xFF) << 8) | (dataNumber & 0xFF));
    box[1] = static_cast<short>((station & 0xFF) << 8);
    box[2] = 2;
    box[3] = 1;
    char out[kAmpTextChars + 1] = {};
    // The text is cut to 18 characters, and out starts zero-filled, so shorter text is padded with
    // zeros in the last words.
    if (text)
        std::memcpy(out, text->data(), std::min<size_t>(text->size(), kAmpTextChars));
    ctlword::TextToWords(out, box + 4, 9, '\0');
    if (!WriteWords(spindle, 1, box, "C000770", 13))
        return false;
    // Up to five reads are made, with 5 ms sleeps between them, so the wait is about 20 ms in all.
    // Each read overwrites box, so box[3] holds the controller's status: 0 is an answer, a low
    // byte of 0xFF is a refusal, and any other value keeps polling.
    for (int read = 0; read < 5; ++read) {
        if (read > 0)
            SleepMs(5);
        if (!ReadWords(spindle, 1, box, "C000770", 13))
            return false;
        if (box[3] == 0) {
            char answer[kAmpTextChars + 1] = {};
            ctlword::WordsToText(box + 4, answer, 9, false);
            // An answer without text leaves none: the request's text is no
            // answer.
            if (text)
                text->assign(answer, strnlen(answer, kAmpTextChars));
            return true;
        }
        if ((box[3] & 0xFF) == 0xFF)
            return false;
    }
    return false;
}

bool TWinComms::AmpRelayCommand(int spindle, int station, std::string* text, int dataNumber,
                                int command) {
    if (!SetAmpRelay(spindle, true))
        return false;
    if (!AmpRelayExchange(spindle, station, text, dataNumber, command))
        return false; // the relay stays on; the window's close switches it off
    // On success the relay is switched off again, but the result of that switch is not part of the
    // return value.
    SetAmpRelay(spindle, false);
    return true;
}

bool TWinComms::TransferAmpAlarmHistory(int spindle, int32_t values[6][2], int operation) {
    // The relay stays on for all twelve exchanges; a failed exchange returns with it still on, as
    // in AmpRelayCommand.
    if (!SetAmpRelay(spindle, true))
        return false;
    // Operation 0 reads and any other operation clears the history. values may be null, in which
    // case the twelve exchanges still run and their answers are dropped.
    if (operation == 0) {
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 2; ++j) {
                std::string t;
                if (!AmpRelayExchange(spindle, kAmpStation, &t,
                                      (j == 0 ? kAlarmCodeData : kAlarmTimeData) + i,
                                      kAlarmCommand))
                    return false;
                // values[i][0] gets entry i's code and values[i][1] its time; an answer that is
                // not 1 to 8 hexadecimal digits stores 0.
                if (values)
                    values[i][j] = HexValue(t);
            }
        }
    } else {
        std::string t = kClearText;
        if (!AmpRelayExchange(spindle, kAmpStation, &t, kClearDataNumber, kClearCommand))
            return false;
    }
    SetAmpRelay(spindle, false);
    return true;
}

bool TWinComms::TransferAmpIo(int spindle, int32_t* data, int direction, int item) {
    // A null data pointer gives false, while an unknown direction with a pointer does nothing and
    // gives true. Reads widen words as unsigned, so a word of -1 comes back as 65535.
    if (!data || (direction != 0 && direction != 1))
        return data != nullptr;
    short w[2] = {};
    switch (item) {
    case 0:
    case 1:
    case 2:
        if (direction == 1) {
            // For items 0 to 2 the item number itself is the value written, and data[0] is not
            // used. A read ignores the item and returns the register.
            w[0] = static_cast<short>(item);
            return WriteWords(spindle, 1, w, "C000754", 1);
        }
        if (!ReadWords(spindle, 1, w, "C000754", 1))
            return false;
        data[0] = static_cast<uint16_t>(w[0]);
        return true;
    case 4:
        if (direction == 1) {
            w[0] = static_cast<short>(data[0]);
            w[1] = static_cast<short>(data[1]);
            // Item 4 moves two words starting at C000755, the register that item 5 moves on its
            // own; data[0] goes first.
            return WriteWords(spindle, 1, w, "C000755", 2);
        }
        if (!ReadWords(spindle, 1, w, "C000755", 2))
            return false;
        data[0] = static_cast<uint16_t>(w[0]);
        data[1] = static_cast<uint16_t>(w[1]);
        return true;
    case 5:
    case 6: {
        const char* device = item == 5 ? "C000755" : "C000756";
        if (direction == 1) {
            w[0] = static_cast<short>(data[0]);
            return WriteWords(spindle, 1, w, device, 1);
        }
        if (!ReadWords(spindle, 1, w, device, 1))
            return false;
        data[0] = static_cast<uint16_t>(w[0]);
        return true;
    }
    // Item 3 and any item above 6 do nothing and report success.
    default:
        return true;
    }
}

bool TWinComms::TransferAmpTorque(int spindle, int32_t* value, int operation) {
    if (!value)
        return false;
    short version = 0;
    if (!ReadWords(spindle, 1, &version, "R000010", 1))
        return false;
    const auto v = static_cast<uint16_t>(version);
    // The version word is read again on every call. For example, 10144 gives kind (10144 % 10000)
    // / 100 = 1 and minor 10144 % 100 = 44, so the old layout.
    const TorqueLayout layout{(v % 10000) / 100, v % 100};
    short w[2] = {};
    // After a limit change, 18 is written to the command register; operation 8 writes the limit
    // without it.
    auto storedCommand = [&] {
        const short code = kTorqueStoredCommand;
        return WriteWords(spindle, 1, &code, "C000324", 1);
    };
    // The fourth field of an EEPROM page, read or changed in place.
    auto pageField = [&](int page, int32_t* field, bool write) {
        // The whole eight-word page is read and, for a change, written back with only the field
        // replaced, so the other fields keep the controller's values.
        short words[8];
        if (!TransferEepromPage(spindle, page, 0, words))
            return false;
        if (!write) {
            *field = Int32Of(words + kFourthField);
            return true;
        }
        PutInt32(words + kFourthField, *field);
        return TransferEepromPage(spindle, page, 1, words);
    };
    switch (operation) {
    // Operation 0 reads the stored limit and leaves the relay on. Operation 1 exchanges through
    // the relay without switching it, and operation 2 switches it off.
    case 0:
        if (!ReadWords(spindle, 1, w, layout.old() ? "D008542" : "D008617", 2))
            return false;
        *value = Int32Of(w);
        return SetAmpRelay(spindle, true);
    case 1: {
        std::string t;
        // The value is characters 5 to 12 of the answer. An answer of four characters or fewer
        // gives 0, and so does a tail that is not hexadecimal.
        if (!AmpRelayExchange(spindle, kAmpStation, &t, kVoltageDataNumber, kVoltageCommand))
            return false;
        *value = t.size() > kVoltageFirst ? HexValue(t.substr(kVoltageFirst, kVoltageDigits)) : 0;
        return true;
    }
    case 2:
        return SetAmpRelay(spindle, false);
    case 3:
        // PutInt32 puts the high word first, so w[1] is the low half. The newer layout writes only
        // those 16 bits to D008619; the old layout writes both words to D008542.
        PutInt32(w, *value);
        if (layout.old() ? !WriteWords(spindle, 1, w, "D008542", 2)
                         : !WriteWords(spindle, 1, w + 1, "D008619", 1))
            return false;
        return storedCommand();
    case 4: {
        // The value is split into signed halves: 0x00012345 gives high 1 and low 0x2345, and
        // 0xFFFF8000 gives high -1 and low -32768. Page 1 always gets the high half; page 0 and
        // D008617 get values only on the newer layout.
        int32_t high = static_cast<int16_t>(static_cast<uint32_t>(*value) >> 16);
        int32_t low = static_cast<int16_t>(*value & 0xFFFF);
        if (!pageField(1, &high, true))
            return false;
        if (!layout.old()) {
            PutInt32(w, *value);
            if (!WriteWords(spindle, 1, w, "D008617", 2) || !pageField(0, &low, true))
                return false;
        }
        return storedCommand();
    }
    case 5:
    case 6: {
        // Operation 6 on the newer layout reads D008617 directly; every other case rebuilds the
        // value from the pages.
        if (operation == 6 && !layout.old()) {
            if (!ReadWords(spindle, 1, w, "D008617", 2))
                return false;
            *value = Int32Of(w);
            return true;
        }
        int32_t high = 0, low = 0;
        // The old layout reads only page 1, so low stays 0 and a stored high half of 1 returns
        // 0x10000. The newer layout with low 0x2345 returns 0x12345.
        if (!pageField(1, &high, false) || (!layout.old() && !pageField(0, &low, false)))
            return false;
        *value = static_cast<int32_t>((static_cast<uint32_t>(high) << 16) |
                                      (static_cast<uint32_t>(low) & 0xFFFF));
        return true;
    }
    // The layout is reported as kind in the high half and minor in the low half, so version 10144
    // gives 0x1002C.
    case 7:
        *value = (layout.kind << 16) | layout.minor;
        return true;
    case 8:
        PutInt32(w, *value);
        return WriteWords(spindle, 1, w, layout.old() ? "D008542" : "D008617", 2);
    default:
        return true;
    }
}

bool TWinComms::ResetAmpPulse(int spindle) {
    // Command 20 goes to the same command register as commands 18 and 14, with no wait and no
    // read-back.
    const short code = 20;
    return WriteWords(spindle, 1, &code, "C000324", 1);
}

// --- amplifier calibration ---------------------------------------------------

namespace {

// r from two words as it lies in the record: the low half first.
int32_t RFromWords(const short* w) {
    // w[0] is the low half and w[1] the high half, so words {0x1234, 0x0056} give 0x00561234.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(w[1])) << 16) |
                                static_cast<uint16_t>(w[0]));
}

// A calibration group in a page: a (16.16), the low word of r, the word of
// r's fourth byte (high) and its checksum (low).
void GroupFromPage(AmpCalibrationGroup& g, short* w) {
    TWinComms::ConvertQ16(&g.A, w, 0);
    // Words 0-1 are a and words 2-3 are r, so r's third byte comes back as the stored checksum;
    // two groups fit in one eight-word page.
    g.R = RFromWords(w + 2);
}

void GroupToPage(AmpCalibrationGroup& g, short* w) {
    TWinComms::ConvertQ16(&g.A, w, 1);
    w[2] = static_cast<short>(g.R & 0xFFFF);
    // The checksum covers the first six bytes in memory order: the two words of a and r's low
    // word.
    uint8_t six[6];
    std::memcpy(six, w, sizeof six);
    const uint8_t sum = TWinComms::Checksum6(six);
    // Only r's fourth byte is stored beside the checksum, and r's third byte is replaced by the
    // sum so the record matches a later read. For example, r 0x12AB3456 with sum 0x7C stores word
    // 3 as 0x127C and leaves r as 0x127C3456.
    const auto fourth = static_cast<uint8_t>(static_cast<uint32_t>(g.R) >> 24);
    w[3] = static_cast<short>((fourth << 8) | sum);
    g.R = static_cast<int32_t>((static_cast<uint32_t>(g.R) & 0xFF00FFFFu) |
                               (static_cast<uint32_t>(sum) << 16));
}

// The four groups as 24 words (a 16.16, r, b 16.16). r travels as it lies
// in the record: its low half (the hard offset) first, then the word of the
// check byte (low) and the gain (high).
void ConvertGroups(AmpCalibrationRecord& r, short* w, int direction) {
    for (AmpCalibrationGroup& g : r.Group) {
        // ConvertQ16 returns the word after the value it converted, so each group takes six words
        // (a at 0-1, r at 2-3, b at 4-5), and four groups fill 24 words.
        w = TWinComms::ConvertQ16(&g.A, w, direction);
        if (direction == 0) {
            g.R = RFromWords(w);
        } else if (direction == 1) {
            // A write splits r low half first, the reverse of RFromWords, so a read after a write
            // returns the same r.
            w[0] = static_cast<short>(static_cast<uint32_t>(g.R) & 0xFFFFu);
            w[1] = static_cast<short>(static_cast<uint32_t>(g.R) >> 16);
        }
        w = TWinComms::ConvertQ16(&g.B, w + 2, direction);
    }
}

} // namespace

bool TWinComms::TransferAmpCalibration(int spindle, AmpCalibrationRecord* record, int operation,
                                       int channel) {
    if (!record)
        return false;
    AmpCalibrationRecord& r = *record;
    short w[38] = {};
    switch (operation) {
    case 0: {
        const short one = 1, zero = 0;
        // Operation 0 writes 1 to C000365, waits 10 ms, reads 38 words and then writes 0 back
        // whether or not the read worked. Success also needs that write of 0 to succeed.
        if (!WriteWords(spindle, 1, &one, "C000365", 1))
            return false;
        SleepMs(10);
        const bool ok = ReadWords(spindle, 1, w, "C000366", 38);
        const bool off = WriteWords(spindle, 1, &zero, "C000365", 1);
        if (!ok)
            return false;
        short* at = w;
        for (float& v : r.Value)
            at = ConvertQ16(&v, at, 0);
        ConvertGroups(r, at, 0);
        return off;
    }
    case 1:
        if (!ReadWords(spindle, 1, w, "C000380", 24))
            return false;
        ConvertGroups(r, w, 0);
        return true;
    case 2:
        ConvertGroups(r, w, 1);
        // With a channel, the channel goes out as word 24 of one 25-word write and no step
        // commands follow. Without one, 24 words are written and then 1, 2, 3 and 4 go to C000404
        // in that order, stopping at the first failed write.
        if (channel >= 0) {
            r.Channel = channel;
            w[24] = static_cast<short>(channel);
            return WriteWords(spindle, 1, w, "C000380", 25);
        }
        if (!WriteWords(spindle, 1, w, "C000380", 24))
            return false;
        for (short step = 1; step <= 4; ++step)
            if (!WriteWords(spindle, 1, &step, "C000404", 1))
                return false;
        return true;
    case 3:
    case 4: {
        // Pages 2c + 5 and 2c + 6 of the channel, then page 4.
        if (channel < 0 || 2 * channel + 6 > 31)
            return false;
        // Channel 12 is the last one accepted, with pages 29 and 30; channel 13 would need page
        // 32. Page 2c+5 holds groups 0 and 1, page 2c+6 holds group 2, and page 4 holds group 3
        // with its b in words 4-5.
        short pages[3][8] = {};
        const int numbers[3] = {2 * channel + 5, 2 * channel + 6, 4};
        if (operation == 3) {
            for (int i = 0; i < 3; ++i)
                if (!TransferEepromPage(spindle, numbers[i], 0, pages[i]))
                    return false;
            GroupFromPage(r.Group[0], pages[0]);
            GroupFromPage(r.Group[1], pages[0] + 4);
            GroupFromPage(r.Group[2], pages[1]);
            GroupFromPage(r.Group[3], pages[2]);
            ConvertQ16(&r.Group[3].B, pages[2] + 4, 0);
            return true;
        }
        // A write changes the caller's groups first, because each R gets its checksum byte before
        // any page goes out. The pages start zeroed, so words 4-7 of page 2c+6 and words 6-7 of
        // page 4 are written as 0.
        GroupToPage(r.Group[0], pages[0]);
        GroupToPage(r.Group[1], pages[0] + 4);
        GroupToPage(r.Group[2], pages[1]);
        GroupToPage(r.Group[3], pages[2]);
        ConvertQ16(&r.Group[3].B, pages[2] + 4, 1);
        // Pages are written one by one, so a failure leaves the earlier pages already written.
        for (int i = 0; i < 3; ++i)
            if (!TransferEepromPage(spindle, numbers[i], 1, pages[i]))
                return false;
        return true;
    }
    default:
        return true;
    }
}

bool TWinComms::ReadAmpReference(int spindle, float* value) {
    short w[2] = {};
    if (!value || !ReadWords(spindle, 1, w, "R000024", 2))
        return false;
    ConvertQ16(value, w, 0);
    return true;
}

bool TWinComms::LeaveAmpCalibration(int spindle) {
    short word = 14;
    for (int read = 0; read < 3; ++read) {
        if (!WriteWords(spindle, 1, &word, "C000324", 1))
            return false;
        SleepMs(50);
        if (!ReadWords(spindle, 1, &word, "C000324", 1))
            return false;
        if (word == 0)
            return true;
    }
    return true;
}

// --- tool memory ---------------------------------------------------------------

bool TWinComms::WriteToolMcuMode(int spindle, int value) {
    const short v = static_cast<short>(value);
    return WriteWords(spindle, 1, &v, "D008616", 1);
}

bool TWinComms::WriteToolMcuCommand(int spindle, int value) {
    const short v = static_cast<short>(value);
    return WriteWords(spindle, 1, &v, "C000425", 1);
}

bool TWinComms::ToolMcuExchange(int spindle, const short frame[6], int parameter, short answer[6]) {
    if (!frame || !answer)
        return false;
    // The request is 15 words: the frame in words 0-5, its byte length in word 6, zeros in words
    // 7-13 and the parameter in word 14.
    short request[15] = {};
    std::memcpy(request, frame, 6 * sizeof(short));
    // The frame's bytes lie low byte first (byte 2k in the low byte of word
    // k); its length counts the bytes before the first zero byte.
    int length = 0;
    // A frame whose bytes start 0x41, 0x42, 0x00 has length 2; a frame with no zero byte has
    // length 12.
    while (length < 12 &&
           ((static_cast<uint16_t>(frame[length / 2]) >> (8 * (length % 2))) & 0xFF) != 0)
        ++length;
    request[6] = static_cast<short>(length);
    request[14] = static_cast<short>(parameter);
    // The command is the high byte of word 0, which is frame byte 1. A reply belongs to this
    // request only when its word 0 carries the same high byte.
    const int command = (static_cast<uint16_t>(request[0]) >> 8) & 0xFF;
    // The counters live in the object, so they keep adding up across calls and spindles.
    int32_t* counters = ToolMemoryCounters;
    // There are up to three writes of the request, each followed by up to three polls of C000417
    // with no wait between them. A failed write goes straight to the next attempt.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ++counters[kFramesSent];
        if (!WriteWords(spindle, 1, request, "C000410", 15)) {
            ++counters[kWriteFailures];
            continue;
        }
        bool retried = false;
        for (int poll = 0; poll < 3; ++poll) {
            short reply[8] = {};
            if (!ReadWords(spindle, 1, reply, "C000417", 8)) {
                ++counters[kReadFailures];
                continue;
            }
            // A nonzero word 7 counts as a busy answer, and the poll is repeated.
            if (reply[7] != 0) {
                ++counters[kBusyAnswers];
                continue;
            }
            if (((static_cast<uint16_t>(reply[0]) >> 8) & 0xFF) == command) {
                std::memcpy(answer, reply, 6 * sizeof(short));
                if (retried)
                    ++counters[kRetriedExchanges];
                return true;
            }
            // An answer for another command asks for a resend by writing 2 to C000424, and polling
            // goes on. A later match then also counts as a retried exchange.
            ++counters[kRetryRequests];
            retried = true;
            const short again = 2;
            if (!WriteWords(spindle, 1, &again, "C000424", 1))
                ++counters[kWriteFailures];
        }
    }
    // After all attempts fail to match, answer is left unchanged.
    return false;
}

// --- monitors ------------------------------------------------------------------

bool TWinComms::TransferOriginSensor(int spindle, int values[3], int operation) {
    if (!values)
        return false;
    short w[82] = {};
    switch (operation) {
    case 0: {
        MotorMonitorRecord m{};
        short sensor = 0;
        if (!ReadMotorMonitor(spindle, &m) || !ReadWords(spindle, 1, w, "R000200", 82) ||
            !ReadWords(spindle, 1, &sensor, "C000755", 1))
            return false;
        // Without a pulse count there is no angle.
        const int64_t pulses = Int32Of(w + 46);
        // The pulse count is words 46-47 of the R000200 block. Zero or a negative count gives
        // false, with values unchanged.
        if (pulses <= 0)
            return false;
        // 64-bit products keep the scaling from overflowing. values[1] is the position within one
        // turn in tenths of a degree: 4000 pulses and a count of 9000 give 9000 % 4000 = 1000,
        // then 1000 * 3600 / 4000 = 900. A negative count keeps its sign through %.
        values[0] = static_cast<int>(int64_t{m.Value24} * 360 / pulses);
        values[1] = static_cast<int>((int64_t{m.EncoderCount} % pulses) * 3600 / pulses);
        // values[2] is bit 7 of C000755.
        values[2] = (sensor & 0x80) ? 1 : 0;
        return true;
    }
    case 1:
        // Operation 1 reads D008578 as unsigned, and operation 2 writes only values[0]'s low 16
        // bits.
        if (!ReadWords(spindle, 1, w, "D008578", 1))
            return false;
        values[0] = static_cast<uint16_t>(w[0]);
        return true;
    case 2:
        w[0] = static_cast<short>(values[0] & 0xFFFF);
        return WriteWords(spindle, 1, w, "D008578", 1);
    default:
        return true;
    }
}

bool TWinComms::ReadStrokeMonitor(int spindle, float values[5], int operation) {
    if (!values)
        return false;
    short w[8] = {};
    if (operation == 0) {
        if (!ReadWords(spindle, 1, w, "R047100", 2))
            return false;
        // Operation 0 fills only values[0]. Operation 1 fills values[1] to values[4] and leaves
        // values[0] alone.
        ConvertScaled(&values[0], w, 0, 100);
        return true;
    }
    if (operation != 1)
        return true;
    if (!ReadWords(spindle, 1, w, "C000330", 8))
        return false;
    ConvertQ16(&values[1], w, 0);
    values[2] = static_cast<float>(Int32Of(w + 2));
    ConvertScaled(&values[3], w + 4, 0, 100);
    ConvertScaled(&values[4], w + 6, 0, 100);
    return true;
}

int TWinComms::ReadSerialMonitor(int spindle, int operation, uint8_t* buffer, int* newIndex,
                                 int fromIndex) {
    // Operations 0 and 3 only write the select register and return 1 on success. Operation 0
    // writes fromIndex and two zeros; operation 3 writes a single zero.
    if (operation == 0 || operation == 3) {
        const short select[3] = {static_cast<short>(operation == 0 ? fromIndex : 0), 0, 0};
        return WriteWords(spindle, 1, select, "C001000", operation == 0 ? 3 : 1) ? 1 : -1;
    }
    if ((operation != 1 && operation != 2) || !buffer)
        return -1;
    short indexes[2] = {};
    if (!ReadWords(spindle, 1, indexes, "C001001", 2))
        return -1;
    // Operation 1 uses the first write index and the ring at C001003, and operation 2 uses the
    // second index and the ring at C001131. Both index a 256-byte ring.
    const int write = indexes[operation - 1] & 0xFF;
    const int from = fromIndex & 0xFF;
    // An unchanged index returns 0 and leaves buffer and newIndex untouched.
    if (write == from)
        return 0;
    short ring[128] = {};
    if (!ReadWords(spindle, 1, ring, operation == 1 ? "C001003" : "C001131", 128))
        return -1;
    char bytes[256];
    ctlword::WordsToText(ring, bytes, 128, false);
    int count = 0;
    // Bytes run from fromIndex up to the write index and wrap at 256: from 250 to 4 copies bytes
    // 250-255 and 0-3, a count of 10. At most 255 bytes are copied before the added zero, so
    // buffer needs 256 bytes.
    for (int i = from; i != write; i = (i + 1) & 0xFF)
        buffer[count++] = static_cast<uint8_t>(bytes[i]);
    buffer[count] = 0;
    // newIndex gets the write index, to be passed as fromIndex next time.
    if (newIndex)
        *newIndex = write;
    return count;
}

bool TWinComms::ReadAnybusAreas(int spindle, FieldbusMonitorRecord* record) {
    if (!record)
        return false;
    // The record is built in a local, so the caller's record changes only after all three reads
    // work.
    FieldbusMonitorRecord r{};
    if (!ReadWords(spindle, 1, r.Area[0].Words, "C000026", 20) ||
        !ReadWords(spindle, 1, r.Area[1].Words, "C000070", 20) ||
        !ReadWords(spindle, 1, &r.Type, "R000022", 1))
        return false;
    static constexpr int kTypedPairs[] = {0, 2, 8, 10, 12, 14, 16};
    static constexpr int kPlainPairs[] = {0, 4};
    for (FieldbusArea& a : r.Area) {
        // A nonzero type swaps seven word pairs (0/1, 2/3 and 8/9 up to 16/17); type 0 swaps only
        // 0/1 and 4/5. The other words keep their order.
        if (r.Type != 0)
            for (int p : kTypedPairs)
                std::swap(a.Words[p], a.Words[p + 1]);
        else
            for (int p : kPlainPairs)
                std::swap(a.Words[p], a.Words[p + 1]);
        // Each area's 20 words become 40 bytes, low byte first.
        for (int i = 0; i < 20; ++i) {
            const auto u = static_cast<uint16_t>(a.Words[i]);
            a.Bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
            a.Bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
        }
    }
    *record = r;
    return true;
}
