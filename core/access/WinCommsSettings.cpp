// Remote inputs and execution (starting and stopping programs on one spindle
// or on all of them) and the small settings blocks of the settings windows.
#include "core/access/WinComms.h"

#include "core/access/AccessWords.h"

#include "platform/Tick.h"

#include <cstring>

namespace {

constexpr uint32_t kBusyInput = 0x80000000u; // input bit 31
constexpr uint32_t kStartAck = 0x10;         // output bit 4
constexpr uint32_t kStopInputs = 0x2001;
constexpr int kBroadcast = 255;
constexpr int kBroadcastCopies = 3;
constexpr int kBlockWords = 34;

using ctlword::S16;
using ctlword::U16;

} // namespace

// --- remote inputs and execution --------------------------------------------

bool TWinComms::WriteRemoteStartFlag(int spindle, int value) {
    // Writes the value to D008611, the same device that BroadcastStart sets to 1 for all spindles
    // before it sends its start block.
    short w = S16(value);
    return WriteWords(spindle, 1, &w, "D008611", 1);
}

// Returns 0 when the spindle acknowledges the start, 2 for a bad argument or a failed transfer, 3
// when the spindle is busy and 4 when no acknowledgement arrives. The optional status tells which
// step stopped it (1 to 5, or 0).
int TWinComms::StartProgram(int spindle, int program, int* status) {
    int ignored = 0;
    // Binding the reference to a local lets callers pass a null status while every step below
    // still writes through the same name.
    int& step = status ? *status : ignored;
    step = 0;
    // Above 31 the program number would reach the bits of other inputs.
    if (!ValidSpindle(spindle) || program < 1 || program > 31)
        return 2;
    uint32_t bits[2] = {};
    // Reads the input bits first, so a spindle that is already busy is refused before any input is
    // changed.
    if (!TransferIoBits(spindle, bits, 0, 1)) {
        step = 1;
        return 2;
    }
    if (bits[0] & kBusyInput) {
        step = 2;
        return 3;
    }
    // The remote input flag is raised before the program bits are written and lowered right after.
    uint16_t flag = 1;
    if (!TransferRemoteInputFlag(spindle, &flag, 1)) {
        step = 3;
        return 2;
    }
    WriteRemoteStartFlag(spindle, 1);
    // The program number goes in bits 8 and up and bit 3 is set: program 5 gives 0x508.
    bits[0] = static_cast<uint32_t>(program) << 8 | 8;
    if (!TransferIoBits(spindle, bits, 1, 1)) {
        step = 4;
        return 2;
    }
    flag = 0;
    if (!TransferRemoteInputFlag(spindle, &flag, 1)) {
        step = 5;
        return 2;
    }
    // Polls the outputs up to 100 times with no pause between tries. A failed read counts as no
    // acknowledgement, and the loop only ends early on the acknowledgement.
    for (int i = 0; i < 100; ++i) {
        uint32_t out[2] = {};
        if (TransferIoBits(spindle, out, 0, 2) && (out[0] & kStartAck))
            return 0;
    }
    return 4;
}

// Raises the remote input flag, sets the stop inputs (bits 0 and 13) and holds them 200 ms before
// lowering the flag. If the write of the bits fails, it returns with the flag still raised.
bool TWinComms::PulseErrorResetInputs(int spindle) {
    uint16_t flag = 1;
    if (!TransferRemoteInputFlag(spindle, &flag, 1))
        return false;
    uint32_t bits[2] = {kStopInputs, 0};
    if (!TransferIoBits(spindle, bits, 1, 1))
        return false;
    SleepMs(200);
    flag = 0;
    return TransferRemoteInputFlag(spindle, &flag, 1);
}

namespace {

// Each broadcast goes out three times: spindle 255 does not answer.
bool Broadcast(TWinComms& comms, const short* words, const char* device, int count) {
    // ok holds only the result of the last copy, so earlier failed copies do not show in the
    // return value.
    bool ok = true;
    for (int i = 0; i < kBroadcastCopies; ++i)
        ok = comms.WriteWords(kBroadcast, 1, words, device, count);
    return ok;
}

} // namespace

// The order is: the start flag on, D000000 on, the 34-word block to D000018, then D000000 off.
// Without check the result is true whenever every program number is in range.
bool TWinComms::BroadcastStart(const int32_t programs[32], bool check) {
    // A program number outside 0..31 would start another program than the
    // one asked for: nothing starts.
    for (int s = 0; s < 32; ++s)
        if (programs[s] < 0 || programs[s] > 31)
            return false;
    // Word s carries spindle s+1's inputs. Word 32 stays zero and word 33 is set to 1. Spindles
    // with program 0 get an all-zero word.
    short block[kBlockWords] = {};
    for (int s = 0; s < 32; ++s)
        if (programs[s] != 0)
            block[s] = S16(((programs[s] << 8) & 0x1F00) | 8);
    block[33] = 1;
    const short one = 1, zero = 0;
    Broadcast(*this, &one, "D008611", 1);
    Broadcast(*this, &one, "D000000", 1);
    Broadcast(*this, block, "D000018", kBlockWords);
    bool result = true;
    // Each spindle that was given a program is asked once. The result is true if at least one of
    // them reports state 1, so an all-zero table gives false.
    if (check) {
        bool started = false;
        for (int s = 1; s <= 32; ++s)
            if (programs[s - 1] != 0 && ReadExecutionState(s, nullptr) == 1)
                started = true;
        result = started;
    } else {
        // Without the check, a fixed 50 ms passes before D000000 is lowered again.
        SleepMs(50);
    }
    Broadcast(*this, &zero, "D000000", 1);
    return result;
}

// Spindle s+1 is stopped when flags[s] is nonzero. The result is true only if the final
// broadcast's last copy succeeded and no flagged spindle still reports state 1 or 3.
bool TWinComms::BroadcastEmergencyStop(const int32_t flags[32], uint32_t* notStopped) {
    short block[kBlockWords] = {};
    for (int s = 0; s < 32; ++s)
        if (flags[s] != 0)
            block[s] = S16(kStopInputs);
    block[33] = 1;
    const short one = 1, zero = 0;
    Broadcast(*this, &one, "D000000", 1);
    Broadcast(*this, block, "D000018", kBlockWords);
    // The stop inputs are held 200 ms before D000000 is cleared, the same hold as
    // PulseErrorResetInputs.
    SleepMs(200);
    bool ok = Broadcast(*this, &zero, "D000000", 1);
    // A broadcast is not answered: ask every flagged spindle whether it
    // stopped. Busy (1) or silent (3) counts as not stopped.
    uint32_t running = 0;
    for (int s = 1; s <= 32; ++s) {
        if (flags[s - 1] == 0)
            continue;
        int state = ReadExecutionState(s, nullptr);
        // Bit s-1 marks spindle s: if spindle 3 is still busy, running becomes 0x4.
        if (state == 1 || state == 3)
            running |= 1u << (s - 1);
    }
    // notStopped is optional, and it is written even when the result is true (then as 0).
    if (notStopped)
        *notStopped = running;
    return ok && running == 0;
}

// --- settings blocks ------------------------------------------------------------

namespace {

// One settings word: read zero-extended, written as its low 16 bits.
bool TransferSettingsWord(TWinComms& comms, int spindle, int* value, int direction,
                          const char* device) {
    short w = 0;
    // Direction 0 reads and 1 writes. Any other direction touches nothing and reports success. For
    // example, a stored 0xFFFF reads back as 65535.
    if (direction == 0) {
        if (!comms.ReadWords(spindle, 1, &w, device, 1))
            return false;
        *value = U16(w);
        return true;
    }
    if (direction == 1) {
        w = S16(*value);
        return comms.WriteWords(spindle, 1, &w, device, 1);
    }
    return true;
}

} // namespace

bool TWinComms::TransferDateFormat(int spindle, int* value, int direction) {
    return TransferSettingsWord(*this, spindle, value, direction, "R000008");
}

// Three ports of four words each live at R000100, R000104 and R000108. Word 0 is the high half of
// Value and word 1 the low half.
bool TWinComms::TransferPortSettings(int spindle, PortSettingsRecord* record, int direction) {
    if (direction == 0) {
        short w[14] = {};
        short last = 0;
        if (!ReadWords(spindle, 1, w, "R000100", 14) || !ReadWords(spindle, 1, &last, "R000685", 1))
            return false;
        for (int i = 0; i < 3; ++i) {
            PortSettings& p = record->Port[i];
            // The high word is shifted up before the low word is joined: words 0x0001 and 0x0002
            // give 65538.
            p.Value = static_cast<int32_t>(static_cast<uint32_t>(U16(w[4 * i])) << 16 |
                                           U16(w[4 * i + 1]));
            p.Word2 = w[4 * i + 2];
            p.Word3 = w[4 * i + 3];
        }
        record->Word685 = last;
        record->Reserved = 0;
        return true;
    }
    if (direction == 1) {
        for (int i = 0; i < 3; ++i) {
            const PortSettings& p = record->Port[i];
            const uint32_t v = static_cast<uint32_t>(p.Value);
            short w[4] = {S16(static_cast<int>(v >> 16)), S16(static_cast<int>(v & 0xFFFF)),
                          p.Word2, p.Word3};
            // Each port is written as its own four-word block at R000100 + 4*i, followed by the
            // port number 1 to 3 at D000149 and a 5 ms pause. Word685 is written last.
            if (!WriteWords(spindle, 1, w, ctlword::DeviceAddress('R', 100 + 4 * i).c_str(), 4))
                return false;
            short port = S16(i + 1);
            if (!WriteWords(spindle, 1, &port, "D000149", 1))
                return false;
            SleepMs(5);
        }
        return WriteWords(spindle, 1, &record->Word685, "R000685", 1);
    }
    return true;
}

namespace {

// A 16-character text of the controller (two characters a word, the first in
// the high byte) into a terminated field of 17, trailing spaces removed.
void TextFromWords(char out[17], const short words[8]) {
    // Bytes are swapped inside each word, so the first character, held in the high byte, ends up
    // first in the buffer.
    std::memcpy(out, words, 16);
    TWinComms::SwapWordBytes(out, 16);
    out[16] = '\0';
    // Trailing spaces and NULs are cut from index 15 down, so an all-blank text becomes an empty
    // string.
    for (int i = 15; i >= 0 && (out[i] == ' ' || out[i] == '\0'); --i)
        out[i] = '\0';
}

} // namespace

bool TWinComms::TransferJogSpeeds(int spindle, JogSettingsRecord* record, int direction) {
    if (direction == 0) {
        // The whole record is zeroed first, so fields that are not read stay zero. A failed read
        // returns with only the earlier fields filled.
        std::memset(record, 0, sizeof *record);
        short name[8] = {};
        short max = 0;
        if (!ReadWords(spindle, 1, record->Speeds, "R047128", 4) ||
            !ReadWords(spindle, 1, name, "R000218", 8) ||
            !ReadWords(spindle, 1, &max, "R000253", 1) ||
            !ReadWords(spindle, 1, &record->Word690, "R000690", 1))
            return false;
        TextFromWords(record->ToolName, name);
        // The maximum is read as a signed word before it becomes a float.
        record->SpeedInputMax = static_cast<float>(max);
        return true;
    }
    // Only Speeds and Word690 are written. ToolName and SpeedInputMax are only read.
    if (direction == 1)
        return WriteWords(spindle, 1, record->Speeds, "R047128", 4) &&
               WriteWords(spindle, 1, &record->Word690, "R000690", 1);
    return true;
}

bool TWinComms::TransferOtherSettings(int spindle, short words[5], int direction) {
    // words[i] goes to kWords[i] in this order. A failure stops the loop, and words already
    // transferred stay transferred.
    static const char* const kWords[5] = {"R047246", "R047244", "R047147", "R047296", "R000694"};
    if (direction != 0 && direction != 1)
        return true;
    for (int i = 0; i < 5; ++i) {
        bool ok = direction == 0 ? ReadWords(spindle, 1, &words[i], kWords[i], 1)
                                 : WriteWords(spindle, 1, &words[i], kWords[i], 1);
        if (!ok)
            return false;
    }
    return true;
}

bool TWinComms::TransferIndex(int spindle, int* value, int direction) {
    // Reading uses D000220 alone. Writing puts the same low 16 bits at D000220 and then at
    // R047251, and the second write is skipped if the first fails.
    if (!TransferSettingsWord(*this, spindle, value, direction, "D000220"))
        return false;
    if (direction != 1)
        return true;
    const short w = S16(*value);
    return WriteWords(spindle, 1, &w, "R047251", 1);
}

bool TWinComms::TransferAnybusSettings(int spindle, FieldbusSettingsRecord* record, int direction) {
    // The three 4-byte addresses are each held as two controller words at R000016, R000018 and
    // R000020.
    uint8_t* const addresses[3] = {record->IpAddress, record->SubnetMask, record->Gateway};
    static const char* const kAddresses[3] = {"R000016", "R000018", "R000020"};
    if (direction == 0) {
        short w13[3] = {}, w22[2] = {}, w28[2] = {}, name[8] = {}, a[3][2] = {};
        if (!ReadWords(spindle, 1, w13, "R000013", 3))
            return false;
        for (int i = 0; i < 3; ++i)
            if (!ReadWords(spindle, 1, a[i], kAddresses[i], 2))
                return false;
        if (!ReadWords(spindle, 1, w22, "R000022", 2) ||
            !ReadWords(spindle, 1, w28, "R000028", 2) || !ReadWords(spindle, 1, name, "R000030", 8))
            return false;
        record->DeviceType = U16(w13[0]);
        record->Word13_1 = U16(w13[1]);
        record->Word13_2 = U16(w13[2]);
        record->Word22_0 = U16(w22[0]);
        record->Word22_1 = U16(w22[1]);
        record->Word28_0 = U16(w28[0]);
        record->Word28_1 = U16(w28[1]);
        // For DeviceType 5 the configured addresses read above are replaced by the ones at C000800
        // to C000804.
        if (record->DeviceType == 5) {
            // This interface reports the addresses it really uses once asked.
            short one = 1;
            if (!WriteWords(spindle, 1, &one, "C000114", 1))
                return false;
            bool ready = false;
            // Waits up to 30 reads, 100 ms apart (about 2.9 s), for C000114 to return to 0.
            // Otherwise the read fails.
            for (int i = 0; i < 30 && !ready; ++i) {
                if (i > 0)
                    SleepMs(100);
                short busy = 0;
                if (!ReadWords(spindle, 1, &busy, "C000114", 1))
                    return false;
                ready = busy == 0;
            }
            if (!ready)
                return false;
            static const char* const kActual[3] = {"C000800", "C000802", "C000804"};
            for (int i = 0; i < 3; ++i)
                if (!ReadWords(spindle, 1, a[i], kActual[i], 2))
                    return false;
        }
        for (int i = 0; i < 3; ++i) {
            // After the swap, the first address byte is the high byte of the first word.
            std::memcpy(addresses[i], a[i], 4);
            SwapWordBytes(addresses[i], 4);
        }
        std::memcpy(record->StationName, name, 16);
        SwapWordBytes(record->StationName, 16);
        // The station name keeps any trailing spaces; only the terminator at index 16 is added.
        record->StationName[16] = '\0';
        return true;
    }
    if (direction == 1) {
        // Only the configured address words at R000016 to R000020 are written back, never the
        // C0008xx ones read for type 5.
        short w13[3] = {S16(record->DeviceType), S16(record->Word13_1), S16(record->Word13_2)};
        short w22[2] = {S16(record->Word22_0), S16(record->Word22_1)};
        short w28[2] = {S16(record->Word28_0), S16(record->Word28_1)};
        short a[3][2], name[8];
        for (int i = 0; i < 3; ++i) {
            std::memcpy(a[i], addresses[i], 4);
            SwapWordBytes(a[i], 4);
        }
        std::memcpy(name, record->StationName, 16);
        SwapWordBytes(name, 16);
        const short zero = 0;
        // The writes stop at the first failure. The two zero words at R000050 and R000040 go last.
        return WriteWords(spindle, 1, w13, "R000013", 3) &&
               WriteWords(spindle, 1, w22, "R000022", 2) &&
               WriteWords(spindle, 1, w28, "R000028", 2) &&
               WriteWords(spindle, 1, a[0], kAddresses[0], 2) &&
               WriteWords(spindle, 1, a[1], kAddresses[1], 2) &&
               WriteWords(spindle, 1, a[2], kAddresses[2], 2) &&
               WriteWords(spindle, 1, name, "R000030", 8) &&
               WriteWords(spindle, 1, &zero, "R000050", 1) &&
               WriteWords(spindle, 1, &zero, "R000040", 1);
    }
    return true;
}

bool TWinComms::TransferWaveSampling(int spindle, short words[4], int direction) {
    if (direction == 0)
        return ReadWords(spindle, 1, words, "R047200", 4);
    if (direction == 1)
        return WriteWords(spindle, 1, words, "R047200", 4);
    return true;
}

// Two 8-bit codes share R047205, the first in the high byte: codes {3, 7} are written as 0x0307.
bool TWinComms::TransferWaveJudgeChannels(int spindle, int codes[2], int direction) {
    short w = 0;
    if (direction == 0) {
        if (!ReadWords(spindle, 1, &w, "R047205", 1))
            return false;
        codes[0] = U16(w) >> 8;
        codes[1] = U16(w) & 0xFF;
        return true;
    }
    if (direction == 1) {
        w = S16((codes[0] & 0xFF) << 8 | (codes[1] & 0xFF));
        return WriteWords(spindle, 1, &w, "R047205", 1);
    }
    return true;
}

// Operation 0 writes value[0]+1 to C000483 and operation 1 writes value[0]+21. Operation 2 reads
// two words into value, which then needs room for two. Operation 3 writes two zero words to
// C000484.
bool TWinComms::CommTestControl(int spindle, short* value, int operation) {
    short w[2] = {};
    switch (operation) {
    case 0:
        w[0] = S16(value[0] + 1);
        return WriteWords(spindle, 1, w, "C000483", 1);
    case 1:
        w[0] = S16(value[0] + 21);
        return WriteWords(spindle, 1, w, "C000483", 1);
    case 2:
        return ReadWords(spindle, 1, value, "C000484", 2);
    case 3:
        return WriteWords(spindle, 1, w, "C000484", 2);
    default:
        return false;
    }
}

bool TWinComms::ReadRotarySwitches(int spindle, int out[3]) {
    short w[2] = {};
    if (!ReadWords(spindle, 1, w, "C000018", 2))
        return false;
    // The low byte of the second word holds two nibbles: 0x0025 gives out[0] = 2 and out[1] = 5.
    // The first word is returned whole, zero-extended.
    out[0] = (U16(w[1]) >> 4) & 0x0F;
    out[1] = U16(w[1]) & 0x0F;
    out[2] = U16(w[0]);
    return true;
}
