/*
 * Emulates the controller's maintenance mailboxes by hooking writes and reads on the emulator's
 * memory: each hook reads the request words, then writes an answer or updates per-spindle state
 * held in vectors sized kSpindles + 1 and indexed by spindle number. The test-facing setters and
 * getters do their work inside e_.Run callbacks, alongside the hooks, rather than touching that
 * state directly. The kept relay state ties C000772 to the amplifier mailbox, because AnswerAmp
 * answers only while it is 2. The tool memory hooks stay silent while the mailbox is handed over,
 * and the destructor removes every hook the constructor registered.
 */
#include "tests/emulator/MaintenanceModel.h"

#include "tests/emulator/PressModel.h"

#include <cstdio>
#include <cstring>

namespace emu {

namespace {

constexpr uint32_t kEeprom = 214;
constexpr uint32_t kCommand = 324;
constexpr int16_t kClearEeprom = 16;
constexpr uint32_t kAlarmRing = 500000;
constexpr uint32_t kAlarmPointer = 47233;
constexpr int kAlarmRecords = 100;
constexpr uint32_t kReset = 17;
constexpr uint32_t kRelay = 772;
constexpr uint32_t kAmpBox = 770;
constexpr uint32_t kToolMemory = 410;
constexpr uint32_t kToolMemoryAnswer = 417;
constexpr uint32_t kToolMemoryRetry = 424;
constexpr uint32_t kSerialSelect = 1000;
constexpr uint32_t kSerialIndex = 1001;
constexpr uint32_t kSerialRing[2] = {1003, 1131};
constexpr uint32_t kCalibrationSwitch = 365;
constexpr uint32_t kCalibration = 366;

// Keeps the low 16 bits and reinterprets them as signed, so 0xFFFF becomes -1 and 0x12345 becomes
// 0x2345.
int16_t MaintWord(uint32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}
// Splits a 32-bit value high word first: 0x00014000 gives w[0] = 1, w[1] = 0x4000.
void MaintPut32(int16_t* w, uint32_t v) {
    w[0] = MaintWord(v >> 16);
    w[1] = MaintWord(v);
}

// Text into words, first character in the high byte.
void PutText(std::vector<int16_t>& w, size_t at, const std::string& text, size_t words) {
    // Pads with zero bytes past the end of the text and drops characters beyond 2 * words: "AB C"
    // in 3 words gives 0x4142, 0x2043, 0x0000.
    for (size_t i = 0; i < words; ++i) {
        const uint8_t hi = 2 * i < text.size() ? static_cast<uint8_t>(text[2 * i]) : 0;
        const uint8_t lo = 2 * i + 1 < text.size() ? static_cast<uint8_t>(text[2 * i + 1]) : 0;
        w[at + i] = MaintWord((hi << 8) | lo);
    }
}
// Reads at most 2 * words characters and stops at the first zero byte, so a text that fills every
// word has no terminator, and a zero high byte in the first word yields an empty string.
std::string GetText(const std::vector<int16_t>& w, size_t at, size_t words) {
    std::string text;
    for (size_t i = 0; i < words; ++i) {
        const auto u = static_cast<uint16_t>(w[at + i]);
        for (char c : {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)}) {
            if (c == '\0')
                return text;
            text += c;
        }
    }
    return text;
}

// Nineteen two-word fields: f = 0 stores 81920 = 0x00014000 as words 1 and 0x4000, and f = 18
// stores 19 x 81920 = 1556480.
std::vector<int16_t> DefaultCalibration() {
    std::vector<int16_t> w(38, 0);
    for (int f = 0; f < 19; ++f) // field f: (f + 1) x 1.25 in 16.16, r fields plain
        MaintPut32(&w[2 * static_cast<size_t>(f)], static_cast<uint32_t>((f + 1) * 81920));
    return w;
}

} // namespace

// Each spindle gets its own copy of the default calibration, which SetCalibrationWords can replace
// per spindle.
MaintenanceModel::MaintenanceModel(Emulator& e, PressModel* press)
    : e_(e), press_(press), pages_(kSpindles + 1), ampPending_(kSpindles + 1, 0),
      relay_(kSpindles + 1, 0), exchanges_(kSpindles + 1), tmBusyLeft_(kSpindles + 1, 0),
      tmRetries_(kSpindles + 1, 0), tmRequests_(kSpindles + 1),
      calibration_(kSpindles + 1, DefaultCalibration()) {
    // Only pages 0-2 of spindles 1..kSpindles are seeded; every other page stays zero from the
    // vector's value initialisation.
    for (int s = 1; s <= kSpindles; ++s) {
        auto& p = pages_[static_cast<size_t>(s)];
        // Page 0: hardware version 1.2, the serial number "SN0042" and the
        // spindle's two digits, the torque field.
        const char head0[16] = {1,
                                2,
                                'S',
                                'N',
                                '0',
                                '0',
                                '4',
                                '2',
                                static_cast<char>('0' + s / 10),
                                static_cast<char>('0' + s % 10)};
        // head0 has 10 initialised bytes and the rest are zero, so the copy also clears words
        // 5..7.
        std::memcpy(p[0].data(), head0, 16);
        // Must follow the memcpy, otherwise the zero tail of head0 would wipe words 6 and 7.
        MaintPut32(&p[0][6], 0x00030004);
        // Page 1: production date, total operations, correction date, the
        // kept field.
        const uint8_t head1[4] = {kProductionDate[0], kProductionDate[1], kProductionDate[2], 0};
        // Each date takes two words: its three bytes followed by a zero byte.
        std::memcpy(p[1].data(), head1, 4);
        MaintPut32(&p[1][2], kTotalOperations);
        const uint8_t middle1[4] = {kCorrectionDate[0], kCorrectionDate[1], kCorrectionDate[2], 0};
        std::memcpy(&p[1][4], middle1, 4);
        MaintPut32(&p[1][6], 0x00010002);
        // Page 2: battery exchange date, spare, backup minutes, distance.
        const uint8_t head[4] = {kBatteryDate[0], kBatteryDate[1], kBatteryDate[2], 0};
        std::memcpy(p[2].data(), head, 4);
        MaintPut32(&p[2][2], kBackupMinutes);
        MaintPut32(&p[2][4], kDistanceMilli);
        MaintPut32(&p[2][6], 0);
    }

    // Returns unless the write starts at C000214, and also while SetEepromBusy holds the mailbox
    // busy; in that case the request stays in memory with its command word still set.
    hooks_.push_back(e_.OnWrite('C', kEeprom, kEeprom, [this](Memory& m, const Access& a) {
        if (a.address != kEeprom || eepromBusy_)
            return;
        const int command = m.Get(a.spindle, 'C', kEeprom);
        const int page = m.Get(a.spindle, 'C', kEeprom + 1);
        // An out-of-range page, or a command other than 1 (page to memory) or 2 (memory to page),
        // is left as written, with word 0 not cleared.
        if (page < 0 || page >= kPages || (command != 1 && command != 2))
            return;
        Page& data = pages_[static_cast<size_t>(a.spindle)][static_cast<size_t>(page)];
        if (command == 1) {
            // The page's 8 words go to C000216..C000223.
            m.SetWords(a.spindle, 'C', kEeprom + 2, std::vector<int16_t>(data.begin(), data.end()));
        } else {
            // The 8 words at C000216 replace the stored page.
            auto w = m.GetWords(a.spindle, 'C', kEeprom + 2, 8);
            std::copy(w.begin(), w.end(), data.begin());
        }
        // Clearing word 0 is what marks the request as done.
        m.Set(a.spindle, 'C', kEeprom, 0);
    }));

    // The write may start below C000324 as long as its count reaches it: a write at 322 with count
    // 3 covers 322..324 and triggers the clear if it leaves 16 there.
    hooks_.push_back(e_.OnWrite('C', kCommand, kCommand, [this](Memory& m, const Access& a) {
        if (a.address <= kCommand && kCommand < a.address + static_cast<uint32_t>(a.count) &&
            m.Get(a.spindle, 'C', kCommand) == kClearEeprom)
            for (Page& p : pages_[static_cast<size_t>(a.spindle)])
                p.fill(-1);
    }));

    // Acts on whatever value the write leaves in C000017: 2 clears D000002 unconditionally, 1
    // clears D000012 only when it holds 99, and any other value does nothing; C000017 itself is
    // left as written.
    hooks_.push_back(e_.OnWrite('C', kReset, kReset, [](Memory& m, const Access& a) {
        const int16_t v = m.Get(a.spindle, 'C', kReset);
        if (v == 2)
            m.Set(a.spindle, 'D', 2, 0);
        else if (v == 1 && m.Get(a.spindle, 'D', 12) == 99)
            m.Set(a.spindle, 'D', 12, 0);
    }));

    // Only a write starting at C000772 changes the kept state, and a written 1 is kept as 2. Any
    // other write that touches C000772, such as the 13-word relay mailbox block from C000770, has
    // the kept state written back over its word 2.
    hooks_.push_back(e_.OnWrite('C', kRelay, kRelay, [this](Memory& m, const Access& a) {
        int16_t& relay = relay_[static_cast<size_t>(a.spindle)];
        if (a.address == kRelay) {
            const int16_t v = m.Get(a.spindle, 'C', kRelay);
            relay = v == 1 ? 2 : v;
        }
        m.Set(a.spindle, 'C', kRelay, relay);
    }));
    // Only a full 13-word write at C000770 with word 3 = 1 counts as a request. It restarts the
    // read countdown from ampReads_, replacing any countdown still pending.
    hooks_.push_back(e_.OnWrite('C', kAmpBox, kAmpBox + 12, [this](Memory& m, const Access& a) {
        if (a.address != kAmpBox || a.count != 13 || m.Get(a.spindle, 'C', kAmpBox + 3) != 1)
            return;
        auto w = m.GetWords(a.spindle, 'C', kAmpBox, 13);
        // Logged before any answer, so requests that AnswerAmp will reject are recorded too.
        exchanges_[static_cast<size_t>(a.spindle)].push_back({static_cast<uint16_t>(w[0]) >> 8,
                                                              static_cast<uint16_t>(w[0]) & 0xFF,
                                                              GetText(w, 4, 9)});
        ampPending_[static_cast<size_t>(a.spindle)] = ampReads_;
    }));
    // Each read of the mailbox range counts down, and the read that brings the count to zero
    // writes the answer: with ampReads_ = 3 it is the third read after the request. A countdown of
    // 0 or less never answers, and while stuck the count is frozen.
    hooks_.push_back(e_.OnRead('C', kAmpBox, kAmpBox + 12, [this](Memory& m, const Access& a) {
        int& left = ampPending_[static_cast<size_t>(a.spindle)];
        if (left <= 0 || ampStuck_)
            return;
        if (--left == 0)
            AnswerAmp(m, a.spindle);
    }));

    // Records the 15 request words, arms the busy countdown from tmBusyPolls_ and answers at once,
    // so the answer's word 7 starts at 1 whenever busy polls are configured.
    hooks_.push_back(e_.OnWrite('C', kToolMemory, kToolMemory, [this](Memory& m, const Access& a) {
        if (tmHandedOver_ || a.address != kToolMemory || a.count != 15)
            return;
        tmRequests_[static_cast<size_t>(a.spindle)].push_back(
            m.GetWords(a.spindle, 'C', kToolMemory, 15));
        tmBusyLeft_[static_cast<size_t>(a.spindle)] = tmBusyPolls_;
        AnswerToolMemory(m, a.spindle);
    }));
    // Word 7 of the answer is C000424, the word the retry hook watches. Each read rewrites it from
    // the countdown before decrementing: with tmBusyPolls_ = 2, the first two reads set it to 1
    // and later reads set it to 0.
    hooks_.push_back(e_.OnRead('C', kToolMemoryAnswer, kToolMemoryAnswer + 7,
                               [this](Memory& m, const Access& a) {
                                   if (tmHandedOver_)
                                       return;
                                   int& left = tmBusyLeft_[static_cast<size_t>(a.spindle)];
                                   m.Set(a.spindle, 'C', kToolMemoryAnswer + 7, left > 0 ? 1 : 0);
                                   if (left > 0)
                                       --left;
                               }));
    // A 2 in C000424 counts a retry and answers again from the request still at C000410, leaving
    // the busy countdown where it stands.
    hooks_.push_back(
        e_.OnWrite('C', kToolMemoryRetry, kToolMemoryRetry, [this](Memory& m, const Access& a) {
            if (!tmHandedOver_ && m.Get(a.spindle, 'C', kToolMemoryRetry) == 2) {
                ++tmRetries_[static_cast<size_t>(a.spindle)];
                AnswerToolMemory(m, a.spindle);
            }
        }));

    hooks_.push_back(
        e_.OnWrite('C', kCalibrationSwitch, kCalibrationSwitch, [this](Memory& m, const Access& a) {
            if (m.Get(a.spindle, 'C', kCalibrationSwitch) == 1)
                m.SetWords(a.spindle, 'C', kCalibration,
                           calibration_[static_cast<size_t>(a.spindle)]);
        }));
}

// Removes each hook by the id that OnWrite or OnRead returned.
MaintenanceModel::~MaintenanceModel() {
    for (int id : hooks_)
        e_.Remove(id);
}

// Decodes the mailbox words present at the moment of the final read, not the logged exchange.
void MaintenanceModel::AnswerAmp(Memory& m, int spindle) {
    auto w = m.GetWords(spindle, 'C', kAmpBox, 13);
    const int command = static_cast<uint16_t>(w[0]) >> 8;
    const int data = static_cast<uint16_t>(w[0]) & 0xFF;
    const std::string text = GetText(w, 4, 9);
    std::string answer;
    bool known = true;
    char hex[16] = {};
    // Data numbers 0x10..0x15 give the first value of entries 0..5 and 0x20..0x25 the second, as
    // uppercase hex without padding: 0x2A becomes "2A".
    if (command == 0x33 && data >= 0x10 && data < 0x16) {
        std::snprintf(hex, sizeof hex, "%X", ampAlarm_[data - 0x10][0]);
        answer = hex;
    } else if (command == 0x33 && data >= 0x20 && data < 0x26) {
        std::snprintf(hex, sizeof hex, "%X", ampAlarm_[data - 0x20][1]);
        answer = hex;
    } else if (command == 0x82 && data == 0x20 && text == "1EA5") {
        std::memset(ampAlarm_, 0, sizeof ampAlarm_);
    } else if (command == 0x01 && data == 0x86 && text.empty()) {
        // Four characters of the amplifier's own, then the voltage monitor
        // value as eight hexadecimal digits.
        std::snprintf(hex, sizeof hex, "%08X", ampVoltage_);
        // With the default value 0x12C the answer is kVoltagePrefix followed by "0000012C"; a text
        // set by SetAmpVoltageAnswer replaces the whole answer until SetAmpVoltage clears it.
        answer = ampVoltageAnswer_.empty() ? kVoltagePrefix + std::string(hex) : ampVoltageAnswer_;
    } else {
        known = false;
    }
    // An unknown request, or a relay state other than 2, sets only word 3 to 0x00FF and leaves the
    // rest of the request in place.
    if (!known || relay_[static_cast<size_t>(spindle)] != 2) {
        m.Set(spindle, 'C', kAmpBox + 3, 0x00FF);
        return;
    }
    // Answers beyond 18 characters are cut off. Word 3 = 0 marks the answer, and word 2 (C000772)
    // carries the relay state.
    PutText(w, 4, answer, 9);
    w[3] = 0;
    w[2] = relay_[static_cast<size_t>(spindle)];
    m.SetWords(spindle, 'C', kAmpBox, w);
}

// Echoes request words 1..5 and leaves word 6 at 0. With tmWrong_ set, the lowest bit of the
// command byte is flipped, so 0x52 comes back as 0x53.
void MaintenanceModel::AnswerToolMemory(Memory& m, int spindle) {
    auto request = m.GetWords(spindle, 'C', kToolMemory, 6);
    std::vector<int16_t> answer(8, 0);
    const int command = (static_cast<uint16_t>(request[0]) >> 8) ^ (tmWrong_ ? 0x01 : 0x00);
    answer[0] = MaintWord((command << 8) | 0x06); // command byte, ACK
    for (size_t i = 1; i < 6; ++i)
        answer[i] = request[i];
    answer[7] = MaintWord(tmBusyLeft_[static_cast<size_t>(spindle)] > 0 ? 1 : 0);
    m.SetWords(spindle, 'C', kToolMemoryAnswer, answer);
}

// Copies the page inside e_.Run, the context in which the hooks change pages.
MaintenanceModel::Page MaintenanceModel::GetPage(int spindle, int page) {
    Page out{};
    e_.Run([&](Memory&) {
        out = pages_.at(static_cast<size_t>(spindle)).at(static_cast<size_t>(page));
    });
    return out;
}

void MaintenanceModel::SetPage(int spindle, int page, const Page& words) {
    e_.Run([&](Memory&) {
        pages_.at(static_cast<size_t>(spindle)).at(static_cast<size_t>(page)) = words;
    });
}

void MaintenanceModel::SetEepromBusy(bool busy) {
    e_.Run([&](Memory&) { eepromBusy_ = busy; });
}

// Without a press model the record gets a fixed three-word date.
void MaintenanceModel::RaiseAlarm(int spindle, int16_t code, int32_t detail) {
    std::vector<int16_t> date =
        press_ ? press_->ClockWords(spindle) : std::vector<int16_t>{0x1305, 0x2410, 0x3015};
    RaiseAlarm(spindle, code, detail, date);
}

void MaintenanceModel::RaiseAlarm(int spindle, int16_t code, int32_t detail,
                                  const std::vector<int16_t>& date) {
    e_.Run([&](Memory& m) {
        // A pointer outside 0..99 restarts the ring at record 0. After the write it advances
        // modulo 100, so writing record 99 sets it back to 0.
        int p = m.Get(spindle, 'R', kAlarmPointer);
        if (p < 0 || p >= kAlarmRecords)
            p = 0;
        // Record layout: code, three date words, then the detail as high word and low word; date
        // needs at least three words.
        int16_t record[6] = {code, date.at(0), date.at(1), date.at(2)};
        MaintPut32(record + 4, static_cast<uint32_t>(detail));
        // Record p starts at R500000 + 6p, so p = 2 writes R500012..R500017.
        m.SetWords(spindle, 'R', kAlarmRing + 6 * static_cast<uint32_t>(p),
                   std::vector<int16_t>(record, record + 6));
        m.Set(spindle, 'R', kAlarmPointer,
              MaintWord(static_cast<uint32_t>((p + 1) % kAlarmRecords)));
        m.Set(spindle, 'D', 2, code);
    });
}

// Sets both the kept state and C000772, so relay reads and the next mailbox answer agree.
void MaintenanceModel::SetAmpRelayState(int spindle, int16_t state) {
    e_.Run([&](Memory& m) {
        relay_.at(static_cast<size_t>(spindle)) = state;
        m.Set(spindle, 'C', kRelay, state);
    });
}

void MaintenanceModel::SetAmpReads(int reads) {
    e_.Run([&](Memory&) { ampReads_ = reads; });
}
void MaintenanceModel::SetAmpStuck(bool stuck) {
    e_.Run([&](Memory&) { ampStuck_ = stuck; });
}
// entry must lie in 0..5, and value must be 0 or 1 for AmpAlarm.
void MaintenanceModel::SetAmpAlarm(int entry, uint32_t value1, uint32_t value2) {
    e_.Run([&](Memory&) {
        ampAlarm_[entry][0] = value1;
        ampAlarm_[entry][1] = value2;
    });
}
uint32_t MaintenanceModel::AmpAlarm(int entry, int value) {
    uint32_t v = 0;
    e_.Run([&](Memory&) { v = ampAlarm_[entry][value]; });
    return v;
}
// Also drops any text set by SetAmpVoltageAnswer, so the answer is built from the value again.
void MaintenanceModel::SetAmpVoltage(uint32_t value) {
    e_.Run([&](Memory&) {
        ampVoltage_ = value;
        ampVoltageAnswer_.clear();
    });
}
void MaintenanceModel::SetAmpVoltageAnswer(const std::string& text) {
    e_.Run([&](Memory&) { ampVoltageAnswer_ = text; });
}
std::vector<MaintenanceModel::Exchange> MaintenanceModel::AmpExchanges(int spindle) {
    std::vector<Exchange> out;
    e_.Run([&](Memory&) { out = exchanges_.at(static_cast<size_t>(spindle)); });
    return out;
}

void MaintenanceModel::SetToolMemoryBusyPolls(int polls) {
    e_.Run([&](Memory&) { tmBusyPolls_ = polls; });
}
void MaintenanceModel::SetToolMemoryWrongCommand(bool wrong) {
    e_.Run([&](Memory&) { tmWrong_ = wrong; });
}
int MaintenanceModel::ToolMemoryRetryRequests(int spindle) {
    int n = 0;
    e_.Run([&](Memory&) { n = tmRetries_.at(static_cast<size_t>(spindle)); });
    return n;
}
void MaintenanceModel::HandOverToolMemory(bool handedOver) {
    e_.Run([&](Memory&) { tmHandedOver_ = handedOver; });
}

std::vector<std::vector<int16_t>> MaintenanceModel::ToolMemoryRequests(int spindle) {
    std::vector<std::vector<int16_t>> out;
    e_.Run([&](Memory&) { out = tmRequests_.at(static_cast<size_t>(spindle)); });
    return out;
}

// Writes nothing while C001000 is 0. Bytes go two to a word, the even index in the high byte,
// starting at the low byte of C001001 (ring 0) or C001002 (ring 1). The index wraps at 256, so
// each ring spans 128 words: 1003..1130 for IN and 1131..1258 for OUT.
bool MaintenanceModel::FeedSerial(int spindle, int ring, const std::vector<uint8_t>& bytes) {
    bool flowed = false;
    e_.Run([&](Memory& m) {
        if (m.Get(spindle, 'C', kSerialSelect) == 0)
            return;
        flowed = true;
        const uint32_t indexAt = kSerialIndex + static_cast<uint32_t>(ring);
        int index = m.Get(spindle, 'C', indexAt) & 0xFF;
        for (uint8_t b : bytes) {
            const uint32_t at = kSerialRing[ring] + static_cast<uint32_t>(index / 2);
            auto u = static_cast<uint16_t>(m.Get(spindle, 'C', at));
            // Only the addressed byte changes: feeding a byte at index 5 rewrites the low byte of
            // word ring + 2.
            u = (index % 2 == 0) ? static_cast<uint16_t>((u & 0x00FF) | (b << 8))
                                 : static_cast<uint16_t>((u & 0xFF00) | b);
            m.Set(spindle, 'C', at, MaintWord(u));
            index = (index + 1) & 0xFF;
        }
        // The advanced index is written back: index 255 plus two bytes becomes 1.
        m.Set(spindle, 'C', indexAt, MaintWord(static_cast<uint32_t>(index)));
    });
    return flowed;
}

// Writes the whole index word directly; FeedSerial later uses only its low byte.
void MaintenanceModel::SetSerialIndex(int spindle, int ring, int index) {
    e_.Set(spindle, 'C', kSerialIndex + static_cast<uint32_t>(ring),
           MaintWord(static_cast<uint32_t>(index)));
}

// The vector is stored as given, and the next write of 1 to C000365 copies exactly these words to
// C000366.
void MaintenanceModel::SetCalibrationWords(int spindle, const std::vector<int16_t>& words38) {
    e_.Run([&](Memory&) { calibration_.at(static_cast<size_t>(spindle)) = words38; });
}

} // namespace emu
