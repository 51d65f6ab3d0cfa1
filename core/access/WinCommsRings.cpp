// Status, clock, I/O and ring accessors of the controller access object.
#include "core/access/ControllerDate.h"
#include "core/access/ProgressGuard.h"
#include "core/access/WinComms.h"
#include "core/store/DBase.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kResultBase = 50000;
// The wave ring's first word; slot i starts kWaveWords × i words later.
constexpr int kWaveBase = 266000;
// First word of the ring that ReceiveStoredWaves reads when ring is not 0, stepped per slot like
// the wave ring.
constexpr int kNgWaveBase = 544200;

// "R" followed by the number as six zero-padded digits, so 266000 gives "R266000".
std::string Address(int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "R%6.6d", number);
    return buf;
}

// Null without a DBase or for a spindle outside 1..32, and every caller treats that case as
// collection off.
const CollectionEntry* EntryOf(int spindle) {
    if (!DBase || spindle < 1 || spindle > 32)
        return nullptr;
    return &DBase->Receive.Entry[spindle - 1];
}

} // namespace

// --- clock -----------------------------------------------------------------

bool TWinComms::ConvertClock(TDateTime* value, uint16_t words[3], int direction) {
    // Direction 1 packs BCD values high byte first: year and month into the first word, day and
    // hour into the second, minute and second into the third. Direction 0 unpacks the same layout.
    // Other directions change nothing and return true.
    if (direction == 1) {
        BcdDateTime b{};
        if (!EncodeBcdDateTime(*value, b))
            return false;
        words[0] = static_cast<uint16_t>(b.Year << 8 | b.Month);
        words[1] = static_cast<uint16_t>(b.Day << 8 | b.Hour);
        words[2] = static_cast<uint16_t>(b.Minute << 8 | b.Second);
        return true;
    }
    if (direction == 0) {
        BcdDateTime b{};
        b.Month = static_cast<uint8_t>(words[0] & 0xFF);
        b.Year = static_cast<uint8_t>(words[0] >> 8);
        b.Hour = static_cast<uint8_t>(words[1] & 0xFF);
        b.Day = static_cast<uint8_t>(words[1] >> 8);
        b.Second = static_cast<uint8_t>(words[2] & 0xFF);
        b.Minute = static_cast<uint8_t>(words[2] >> 8);
        return DecodeBcdDateTime(b, *value);
    }
    return true;
}

// Reads come from C000013. Writes go to C000010, followed by a 1 at C000009 once the three time
// words are in place. invalid separates a clock that was read but does not decode (true) from a
// failed exchange (false).
bool TWinComms::TransferClock(int spindle, TDateTime* value, int direction, bool* invalid) {
    uint16_t words[3] = {};
    if (invalid)
        *invalid = false;
    if (direction == 0) {
        if (!ReadWords(spindle, 1, reinterpret_cast<short*>(words), "C000013", 3))
            return false;
        const bool ok = ConvertClock(value, words, 0);
        if (invalid)
            *invalid = !ok;
        return ok;
    }
    if (direction == 1) {
        if (!ConvertClock(value, words, 1))
            return false;
        if (!WriteWords(spindle, 1, reinterpret_cast<short*>(words), "C000010", 3))
            return false;
        short one = 1;
        return WriteWords(spindle, 1, &one, "C000009", 1);
    }
    return true;
}

// --- I/O and state words -----------------------------------------------------

bool TWinComms::TransferIoBits(int spindle, uint32_t bits[2], int direction, int selector) {
    if (direction != 0 && direction != 1)
        return true;
    struct Part {
        const char* device;
        uint32_t* value;
    };
    Part parts[2];
    int n = 0;
    if (selector == 0) {
        parts[n++] = {"C000118", &bits[0]};
        parts[n++] = {"C000166", &bits[1]};
    } else if (selector == 1) {
        parts[n++] = {"C000118", &bits[0]};
    } else if (selector == 2) {
        parts[n++] = {"C000166", &bits[0]};
    }
    for (int i = 0; i < n; ++i) {
        short w[2];
        if (direction == 0) {
            if (!ReadWords(spindle, 1, w, parts[i].device, 2))
                return false;
            *parts[i].value = (static_cast<uint32_t>(static_cast<uint16_t>(w[0])) << 16) |
                              static_cast<uint16_t>(w[1]);
        } else {
            w[0] = static_cast<short>(static_cast<uint16_t>(*parts[i].value >> 16));
            w[1] = static_cast<short>(static_cast<uint16_t>(*parts[i].value & 0xFFFF));
            if (!WriteWords(spindle, 1, w, parts[i].device, 2))
                return false;
        }
    }
    return true;
}

bool TWinComms::TransferRemoteInputFlag(int spindle, uint16_t* value, int direction) {
    if (direction == 0)
        return ReadWords(spindle, 1, reinterpret_cast<short*>(value), "D000000", 1);
    if (direction == 1)
        return WriteWords(spindle, 1, reinterpret_cast<const short*>(value), "D000000", 1);
    return true;
}

// Reads D000001..D000012, and the first check that matches decides the result. A failed read gives
// 3. A nonzero second word w gives w × 65536 + 2, so 7 gives 458754. Next, bit 15 of the first
// word gives 1, then its bit 9 gives 6, then a twelfth word of 99 gives 5. Finally bit 14 gives 0,
// and anything else gives 4.
int TWinComms::ReadSpindleState(int spindle, uint32_t* extra) {
    uint16_t d[12] = {};
    if (!ReadWords(spindle, 1, reinterpret_cast<short*>(d), "D000001", 12))
        return 3;
    if (extra)
        *extra = d[9]; // D000010
    if (d[1] != 0)
        return static_cast<int>(static_cast<uint32_t>(d[1]) * 65536u + 2u);
    if (d[0] & 0x8000)
        return 1;
    if (d[0] & 0x0200)
        return 6;
    if (d[11] == 99)
        return 5;
    return (d[0] & 0x4000) ? 0 : 4;
}

// Reads D000000..D000009. extra joins the tenth word (high half) and the ninth (low half). A
// nonzero third word w returns w × 65536 + 2; otherwise bit 15 of the second word gives 1 or 0. 3
// marks a failed read.
int TWinComms::ReadExecutionState(int spindle, uint32_t* extra) {
    uint16_t d[10] = {};
    if (!ReadWords(spindle, 1, reinterpret_cast<short*>(d), "D000000", 10))
        return 3;
    if (extra)
        *extra = static_cast<uint32_t>(d[9]) * 65536u + d[8];
    if (d[2] != 0)
        return static_cast<int>(static_cast<uint32_t>(d[2]) * 65536u + 2u);
    return (d[1] & 0x8000) ? 1 : 0;
}

// Maps a failed read to 2 and states 1 and 6 to 1. Every other state, the error codes included,
// gives 0.
int TWinComms::CheckSpindleBusy(int spindle) {
    int state = ReadSpindleState(spindle, nullptr);
    if (state == 3)
        return 2;
    if (state == 1 || state == 6)
        return 1;
    return 0;
}

// --- rings -------------------------------------------------------------------

bool TWinComms::ResetRings(int spindle) {
    // Spindle 0 means all 32 spindles; any other number outside 1..32 fails. Spindles whose
    // collection is off are skipped. A failure on one ring or spindle does not stop the rest.
    bool ok = true;
    int first = spindle == 0 ? 1 : spindle;
    int last = spindle == 0 ? 32 : spindle;
    if (first < 1 || last > 32)
        return false;
    for (int s = first; s <= last; ++s) {
        const CollectionEntry* e = EntryOf(s);
        if (!e || e->AnyCollection == 0)
            continue;
        // Collection starts again from the newest record: what an earlier
        // run still held is older than that.
        heldResult_[s - 1] = {};
        heldWave_[s - 1] = {};
        struct RingRef {
            const char* pointer;
            const char* readIndex;
            int count;
        };
        const RingRef rings[2] = {{"R047210", "R047211", NumeCount},
                                  {"R047213", "R047214", WaveCount}};
        for (const auto& r : rings) {
            short w[3] = {};
            if (!ReadWords(s, 1, w, r.pointer, 3)) {
                ok = false;
                continue;
            }
            // When unread records remain, the read index is set one behind the write index, so
            // only the newest record stays unread; a write index of 0 gives count − 1. An empty
            // ring is left alone.
            if (w[0] != w[1]) {
                short read = static_cast<short>(w[0] < 1 ? r.count - 1 : w[0] - 1);
                if (!WriteWords(s, 1, &read, r.readIndex, 1))
                    ok = false;
            }
        }
    }
    return ok;
}

// Spindle and program are checked in their raw form, and a record outside those ranges is left
// untouched. Fields are converted in place by byte offset: hundredths at 12–36, 44–56 and 72–92,
// thousandths at 40, and int32 at 60 and 64; other bytes stay as they are. Running it twice would
// convert the floats again, so held results are kept raw and decoded only when handed out.
bool TWinComms::DecodeResult(ResultRecord* record) {
    if (record->Spindle < 1 || record->Spindle > 32 || record->Program < 1 || record->Program > 31)
        return false;
    auto* bytes = reinterpret_cast<uint8_t*>(record);
    auto scaled = [&](int offset, int scale) {
        auto* p = reinterpret_cast<short*>(bytes + offset);
        float f;
        ConvertScaled(&f, p, 0, scale);
        std::memcpy(bytes + offset, &f, sizeof f);
    };
    auto integer = [&](int offset) {
        auto* p = reinterpret_cast<short*>(bytes + offset);
        int v;
        ConvertInt32(&v, p, 0);
        std::memcpy(bytes + offset, &v, sizeof v);
    };
    for (int off = 12; off <= 36; off += 4)
        scaled(off, 100);
    scaled(40, 1000);
    for (int off = 44; off <= 56; off += 4)
        scaled(off, 100);
    integer(60);
    integer(64);
    for (int off = 72; off <= 92; off += 4)
        scaled(off, 100);
    return true;
}

// Kind 0 uses the numeric receive and filter settings, any other kind the wave ones. Receive off,
// or no entry for the spindle, refuses the record. Filter 1 keeps only records JudgeResult gives
// 0, filter 2 only those it gives nonzero, and any other filter keeps all.
bool TWinComms::FilterResult(const ResultRecord* record, int kind) {
    const CollectionEntry* e = EntryOf(record->Spindle);
    if (!e)
        return false;
    int on = kind == 0 ? e->NumReceive : e->WaveReceive;
    int filter = kind == 0 ? e->NumFilter : e->WaveFilter;
    if (on == 0)
        return false;
    int judge = TDBase::JudgeResult(record);
    if (filter == 1 && judge != 0)
        return false;
    if (filter == 2 && judge == 0)
        return false;
    return true;
}

// The outputs are set only when both indexes lie inside the ring's capacity; wrapped is optional.
bool TWinComms::ReadRingIndexes(int spindle, int ring, int* write, int* read, int* wrapped) {
    if (!ValidSpindle(spindle) || (ring != 0 && ring != 1))
        return false;
    const int capacity = ring == 0 ? NumeCount : WaveCount;
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, ring == 0 ? "R047210" : "R047213", 3))
        return false;
    if (w[0] < 0 || w[0] >= capacity || w[1] < 0 || w[1] >= capacity)
        return false;
    *write = w[0];
    *read = w[1];
    if (wrapped)
        *wrapped = w[2];
    return true;
}

// Returns 1 when the controller's read index now equals next, 0 when it does not, and −1 when the
// pointer words cannot be read.
int TWinComms::ReadBackIndex(int spindle, const char* pointer, int next) {
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, pointer, 3))
        return -1;
    return w[1] == next ? 1 : 0;
}

// Without a look, or when look answers outside 0..capacity − 1, the controller's read index is
// used and picked stays false.
int TWinComms::SlotToRead(const short words[3], int capacity, const RingLook& look, bool* picked) {
    int slot = words[1];
    *picked = false;
    if (look) {
        const int answer = look(RingSeen{true, words[0], words[1], words[2], 0, -1, -1});
        *picked = answer >= 0 && answer < capacity;
        if (*picked)
            slot = answer;
    }
    // Nothing unread, or only the slot the controller writes next.
    return slot == words[0] ? -1 : slot;
}

// ahead is how many slots the record lies past the write index. With capacity 100, write index 10
// and an unpicked slot 95, ahead is 85, so no reread is made. For slot 12, ahead is 2, and a write
// index that has moved to 13 gives written 3, so the result is false. With write index 98 and a
// newly wrapped index of 1, written is 100 − 98 + 1 = 3.
bool TWinComms::StillThere(int spindle, const char* pointer, const short before[3], int capacity,
                           int slot, bool picked, RingSeen* seen) {
    const int write = before[0];
    const int ahead = (slot - write + capacity) % capacity;
    if (!picked && ahead > capacity / 2)
        return true; // out of the controller's reach while one record is read
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, pointer, 3))
        return false;
    // The read index moves only by this program: one that moved, or a write
    // index outside the ring, tells nothing of what was written.
    if (w[1] != before[1] || w[0] < 0 || w[0] >= capacity)
        return false;
    // A wrapped word set meanwhile: the write index went past the ring's end.
    const int written = before[2] == 0 && w[2] != 0 ? capacity - write + w[0]
                                                    : (w[0] - write + capacity) % capacity;
    if (seen)
        seen->during = written;
    // The controller wrote the slots from the write index seen before up to
    // the one it stands on now, and may be writing that one.
    return written < ahead;
}

// Returns 2 when the record fails its range check, 4 when numeric filtering refuses it, and 0 when
// it is kept.
int TWinComms::FinishResult(ResultRecord* out) {
    if (!DecodeResult(out))
        return 2;
    if (!FilterResult(out, 0))
        return 4;
    return 0;
}

// Returns 0 for a kept record, and 2 or 4 from FinishResult. It returns 3 when nothing is unread
// or an index had to be reset, and 1 when an exchange failed or the read index did not move. With
// DebugReceiveFlg, a made-up record is returned in host form and the controller is not touched.
int TWinComms::ReceiveResult(int spindle, ResultRecord* out, RingSeen* seen, const RingLook& look) {
    if (seen)
        *seen = {};
    if (DebugReceiveFlg) {
        FakeResult(out, nullptr);
        return 0;
    }
    if (!ValidSpindle(spindle))
        return 1;
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, "R047210", 3))
        return 1;
    if (seen)
        *seen = RingSeen{true, w[0], w[1], w[2], 0, -1, -1};
    HeldRecord& held = heldResult_[spindle - 1];
    if (held.held) {
        // Settle the record held from an earlier tick first: the controller
        // took its read-index write when it now holds the new index;
        // otherwise the record is read again below.
        held.held = false;
        // When the read index is not the held next, the held record is dropped. The read index
        // never moved, so the same slot is read again below.
        if (w[1] == held.next) {
            std::memcpy(out, &heldResults_[spindle - 1], sizeof *out);
            return FinishResult(out);
        }
    }
    // A write index outside the ring clears all three pointer words, restarting the ring; 3 then
    // tells the caller nothing was read.
    if (w[0] < 0 || w[0] >= NumeCount) {
        short zero[3] = {0, 0, 0};
        return WriteWords(spindle, 1, zero, "R047210", 3) ? 3 : 1;
    }
    // A read index outside the ring is set to the write index, which leaves nothing unread.
    if (w[1] < 0 || w[1] >= NumeCount) {
        return WriteWords(spindle, 1, &w[0], "R047211", 1) ? 3 : 1;
    }
    bool picked = false;
    const int i = SlotToRead(w, NumeCount, look, &picked);
    if (i < 0)
        return 3;
    // The slot number plus one is the block of the exchange.
    if (!ReadWords(spindle, i + 1, reinterpret_cast<short*>(out), "R050000", kResultWords))
        return 1;
    if (!StillThere(spindle, "R047210", w, NumeCount, i, picked, seen))
        return 1; // written into while it was read, or not known: nothing moves
    // Past the last slot, the read index wraps to 0.
    short next = static_cast<short>(i == NumeCount - 1 ? 0 : i + 1);
    if (seen)
        seen->next = next;
    if (!WriteWords(spindle, 1, &next, "R047211", 1)) {
        // The write may have reached the controller with every answer lost.
        switch (ReadBackIndex(spindle, "R047210", next)) {
        case 1:
            break; // taken: the record is ours
        case 0:
            return 1; // not taken: the record is read again next time
        default:
            // Neither outcome is known. The raw record is kept with the index it waits for, to be
            // settled on the next receive or by SettleHeld or GiveUpHeld.
            held = {true, next};
            std::memcpy(&heldResults_[spindle - 1], out, sizeof *out);
            if (seen)
                seen->moved = -1;
            return 1;
        }
    }
    if (seen)
        seen->moved = 1;
    return FinishResult(out);
}

// Reads records without moving the read index. It reads all of them, oldest first, when
// newestCount is 0 or less; otherwise the newest newestCount. Once wrapped the whole ring is
// available; before that, only the slots below the write index. With NumeCount 100, a wrapped
// ring, write index 5 and newestCount 10, reading runs from slot 95 to slot 4. A decode failure
// returns 0x80000000 plus its position; −1 marks a failed exchange.
int TWinComms::ReceiveStoredResults(int spindle, ResultRecord* out, TComponent* owner,
                                    int newestCount) {
    downloadRefused_ = false;
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, "R047210", 3))
        return -1;
    // A write index outside the ring sizes nothing.
    if (w[0] < 0 || w[0] >= NumeCount)
        return -1;
    const int write = w[0];
    const int available = w[2] != 0 ? NumeCount : write;
    int count;
    int start;
    if (newestCount <= 0) {
        count = available;
        start = w[2] != 0 ? write : 0;
    } else {
        count = newestCount < available ? newestCount : available;
        start = write - count;
        if (start < 0)
            start += NumeCount;
    }
    // A refused progress guard stops before any record is read.
    ProgressGuard progress(*this, owner);
    downloadRefused_ = progress.Refused();
    if (downloadRefused_)
        return kDownloadRefused;
    const TransferUnderWay transfer;
    progress.Begin(count);
    for (int k = 0; k < count && !progress.Cancelled(); ++k) {
        if (!ReadWords(spindle, start + 1, reinterpret_cast<short*>(&out[k]), "R050000",
                       kResultWords))
            return -1;
        if (!DecodeResult(&out[k]))
            return static_cast<int>(0x80000000u + static_cast<uint32_t>(k));
        progress.Step();
        // The slot wraps to 0 past the ring's end.
        start = start + 1 >= NumeCount ? 0 : start + 1;
    }
    return count;
}

// The embedded result is decoded first, and a count above kWaveSamples fails before any sample is
// touched. Four header floats at bytes 336–348 are hundredths. The two sample arrays (at the
// header's end and 4000 bytes later) are also hundredths. The two channel arrays after them are
// converted as their channel codes select.
bool TWinComms::DecodeWave(WaveRecord* record) const {
    if (!DecodeResult(&record->Result))
        return false;
    if (record->Count > kWaveSamples)
        return false;
    auto* bytes = reinterpret_cast<uint8_t*>(record);
    auto scaledAt = [&](size_t offset, int scale) {
        float f;
        ConvertScaled(&f, reinterpret_cast<short*>(bytes + offset), 0, scale);
        std::memcpy(bytes + offset, &f, sizeof f);
    };
    for (int k = 0; k < 4; ++k)
        scaledAt(336 + 4 * k, 100);

    // Without a DBase, selector s divides by these, so selector 2 gives hundredths.
    const float defaultScales[4] = {1, 10, 100, 1000};
    const float* scales = DBase ? DBase->ScaleTable : defaultScales;
    // -1: not in the channel list, carried as a raw int32.
    int selector[2] = {-1, -1};
    // The high byte of Channels names the first channel, the low byte the second.
    const int codes[2] = {(record->Channels >> 8) & 0xFF, record->Channels & 0xFF};
    for (int c = 0; c < 2; ++c) {
        int s = 0;
        if (FindWaveSelect(codes[c], &s, nullptr) && s >= 0 && s <= 3)
            selector[c] = s;
    }
    const int n = record->Count;
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(kWaveHeaderBytes) + 4 * static_cast<size_t>(i);
        scaledAt(at, 100);
        scaledAt(at + 4000, 100);
        for (int c = 0; c < 2; ++c) {
            const size_t off = at + 8000 + 4000 * static_cast<size_t>(c);
            auto* p = reinterpret_cast<short*>(bytes + off);
            if (selector[c] == 0) {
                float f;
                ConvertQ16(&f, p, 0);
                std::memcpy(bytes + off, &f, sizeof f);
            } else if (selector[c] > 0) {
                // The scale is truncated to an int, and one that truncates to 0 divides by 1.
                int divisor = static_cast<int>(scales[selector[c]]);
                if (divisor == 0)
                    divisor = 1;
                scaledAt(off, divisor);
            } else {
                int v;
                ConvertInt32(&v, p, 0);
                float f = static_cast<float>(v);
                std::memcpy(bytes + off, &f, sizeof f);
            }
        }
    }
    return true;
}

// Follows ReceiveResult's steps and return codes on the wave ring, with two differences. The held
// wave is kept already decoded. A filtered or undecodable wave is still passed over: the read
// index moves and its code is returned.
int TWinComms::ReceiveWave(int spindle, WaveRecord* out, RingSeen* seen, const RingLook& look) {
    if (seen)
        *seen = {};
    if (!ValidSpindle(spindle))
        return 1;
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, "R047213", 3))
        return 1;
    if (seen)
        *seen = RingSeen{true, w[0], w[1], w[2], 0, -1, -1};
    HeldRecord& held = heldWave_[spindle - 1];
    if (held.held) {
        // As for results: settle the held wave before anything new is read.
        held.held = false;
        if (w[1] == held.next && heldWaves_[spindle - 1]) {
            std::memcpy(out, heldWaves_[spindle - 1].get(), sizeof *out);
            return 0;
        }
    }
    if (w[0] < 0 || w[0] >= WaveCount) {
        short zero[3] = {0, 0, 0};
        return WriteWords(spindle, 1, zero, "R047213", 3) ? 3 : 1;
    }
    if (w[1] < 0 || w[1] >= WaveCount)
        return WriteWords(spindle, 1, &w[0], "R047214", 1) ? 3 : 1;
    bool picked = false;
    const int i = SlotToRead(w, WaveCount, look, &picked);
    if (i < 0)
        return 3;
    std::memset(out, 0, sizeof *out);
    const std::string address = Address(kWaveBase + kWaveWords * i);
    const CollectionEntry* e = EntryOf(spindle);
    int code = 0;
    // With filtering on, only the header is read and it is judged on a copy, so out keeps the raw
    // header when the wave is refused.
    if (e && e->WaveFilter != 0) {
        if (!ReadWords(spindle, 1, reinterpret_cast<short*>(out), address.c_str(), kResultWords))
            return 1;
        ResultRecord r = out->Result;
        if (!DecodeResult(&r))
            code = 2;
        else if (!FilterResult(&r, 1))
            code = 4;
    }
    if (code == 0) {
        // WaveReceive 1 reads the shorter two-channel form.
        const int words = (e && e->WaveReceive == 1) ? kWaveWordsTwoChannels : kWaveWords;
        if (!ReadWords(spindle, 1, reinterpret_cast<short*>(out), address.c_str(), words))
            return 1;
        if (!DecodeWave(out))
            code = 2;
    }
    // A wave is read in many frames: the controller may have written part of
    // it meanwhile.
    if (!StillThere(spindle, "R047213", w, WaveCount, i, picked, seen))
        return 1;
    short next = static_cast<short>(i == WaveCount - 1 ? 0 : i + 1);
    if (seen)
        seen->next = next;
    if (!WriteWords(spindle, 1, &next, "R047214", 1)) {
        // A wave that is not to be filed needs no settling: read again or
        // not, nothing is kept of it.
        if (code != 0) {
            if (seen)
                seen->moved = -1;
            return 1;
        }
        switch (ReadBackIndex(spindle, "R047213", next)) {
        case 1:
            if (seen)
                seen->moved = 1;
            return 0; // taken: the wave is ours
        case 0:
            return 1; // not taken: read again next time
        default:
            break;
        }
        // Only a wave with code 0 reaches this point, so every held wave is one to file.
        held = {true, next};
        // The buffer is allocated once per spindle, on first need, and reused afterwards.
        if (!heldWaves_[spindle - 1])
            heldWaves_[spindle - 1] = std::make_unique<WaveRecord>();
        std::memcpy(heldWaves_[spindle - 1].get(), out, sizeof *out);
        if (seen)
            seen->moved = -1;
        return 1;
    }
    if (seen)
        seen->moved = 1;
    return code;
}

bool TWinComms::HoldsRecord(int spindle, int ring) const {
    if (!ValidSpindle(spindle) || (ring != 0 && ring != 1))
        return false;
    // Ring 0 names the result ring, ring 1 the wave ring.
    return (ring == 0 ? heldResult_ : heldWave_)[spindle - 1].held;
}

bool TWinComms::SettleHeldIndex(int spindle, int ring) {
    // The spindle is not checked here; callers check HoldsRecord first. Held next 0 means the
    // record was slot capacity − 1. On failure the held flag stays set, so settling can be tried
    // again.
    HeldRecord& held = (ring == 0 ? heldResult_ : heldWave_)[spindle - 1];
    const char* pointer = ring == 0 ? "R047210" : "R047213";
    const int capacity = ring == 0 ? NumeCount : WaveCount;
    // The end holds every other exchange: these finish the receive's
    // read-index write.
    const FinishingExchange finishing;
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, pointer, 3))
        return false;
    if (w[1] != held.next) {
        // Not taken while the read index still names the record: the write
        // goes again, as the receive would read the record again and move
        // past it. A read index anywhere else tells nothing of the record.
        const int record = held.next == 0 ? capacity - 1 : held.next - 1;
        if (w[1] != record)
            return false;
        short next = held.next;
        if (!WriteWords(spindle, 1, &next, ring == 0 ? "R047211" : "R047214", 1) &&
            ReadBackIndex(spindle, pointer, next) != 1)
            return false;
    }
    held.held = false;
    return true;
}

// Returns 1 when nothing is held or the index cannot be settled. Otherwise the raw held record is
// decoded and filtered like a fresh one.
int TWinComms::SettleHeld(int spindle, ResultRecord* out) {
    if (!HoldsRecord(spindle, 0) || !SettleHeldIndex(spindle, 0))
        return 1;
    std::memcpy(out, &heldResults_[spindle - 1], sizeof *out);
    return FinishResult(out);
}

// Held waves are already decoded, so a settled one is returned as it is, with 0.
int TWinComms::SettleHeld(int spindle, WaveRecord* out) {
    if (!HoldsRecord(spindle, 1) || !heldWaves_[spindle - 1] || !SettleHeldIndex(spindle, 1))
        return 1;
    std::memcpy(out, heldWaves_[spindle - 1].get(), sizeof *out);
    return 0;
}

// Drops the held flag without any exchange. The read index may not have moved, so a later receive
// can read the same slot again.
int TWinComms::GiveUpHeld(int spindle, ResultRecord* out) {
    if (!HoldsRecord(spindle, 0))
        return 1;
    heldResult_[spindle - 1].held = false;
    // Held as read: decoded and filtered here, as a settled one is.
    std::memcpy(out, &heldResults_[spindle - 1], sizeof *out);
    return FinishResult(out);
}

int TWinComms::GiveUpHeld(int spindle, WaveRecord* out) {
    if (!HoldsRecord(spindle, 1))
        return 1;
    heldWave_[spindle - 1].held = false;
    // Held decoded: only a wave to file is ever held.
    if (!heldWaves_[spindle - 1])
        return 1;
    std::memcpy(out, heldWaves_[spindle - 1].get(), sizeof *out);
    return 0;
}

// The first extra channel goes in the high byte, the second in the low byte, so 3 and 5 give
// 0x0305. Other directions return true.
bool TWinComms::TransferWaveExtraChannels(int spindle, int* exp1, int direction, int* exp2) {
    if (direction == 0) {
        short w = 0;
        if (!ReadWords(spindle, 1, &w, "R047145", 1))
            return false;
        *exp1 = (static_cast<uint16_t>(w) >> 8) & 0xFF;
        *exp2 = static_cast<uint16_t>(w) & 0xFF;
        return true;
    }
    if (direction == 1) {
        short w = static_cast<short>(static_cast<uint16_t>((*exp1 & 0xFF) << 8 | (*exp2 & 0xFF)));
        return WriteWords(spindle, 1, &w, "R047145", 1);
    }
    return true;
}

// Ring 0 is the wave ring; any other value selects the ring at kNgWaveBase. Slots are read from 0
// up to the write index, or the whole ring once wrapped, and slot i lands in out[i]. Without
// select, only each header is read. With select, only chosen slots are read whole, up to 31 waves.
// Unchosen entries keep their contents, and an entry that fails to decode is zeroed.
bool TWinComms::ReceiveStoredWaves(int spindle, WaveRecord* out, int ring, const uint8_t* select,
                                   TComponent* owner) {
    downloadRefused_ = false;
    const char* pointer = ring == 0 ? "R047213" : "R047193";
    const int capacity = ring == 0 ? WaveCount : kNgWaveCount;
    const int base = ring == 0 ? kWaveBase : kNgWaveBase;
    short w[3] = {};
    if (!ReadWords(spindle, 1, w, pointer, 3))
        return false;
    if (w[0] < 0 || w[0] >= capacity)
        return false;
    const int entries = w[2] != 0 ? capacity : w[0];
    ProgressGuard progress(*this, owner);
    downloadRefused_ = progress.Refused();
    if (downloadRefused_)
        return false;
    const TransferUnderWay transfer;
    progress.Begin(entries);
    int wavesRead = 0;
    for (int i = 0; i < entries && !progress.Cancelled(); ++i) {
        const std::string address = Address(base + kWaveWords * i);
        bool read = false;
        if (!select) {
            if (!ReadWords(spindle, 1, reinterpret_cast<short*>(&out[i]), address.c_str(),
                           kResultWords))
                return false;
            read = true;
        } else if (select[i]) {
            // A chosen slot is read in the full kWaveWords form, whatever WaveReceive says.
            if (!ReadWords(spindle, 1, reinterpret_cast<short*>(&out[i]), address.c_str(),
                           kWaveWords))
                return false;
            read = true;
            ++wavesRead;
        }
        if (read) {
            if (!select) {
                // Only the header was read: the rest of the entry is not a wave.
                std::memset(reinterpret_cast<uint8_t*>(&out[i]) + sizeof(ResultRecord), 0,
                            sizeof(WaveRecord) - sizeof(ResultRecord));
                if (!DecodeResult(&out[i].Result))
                    std::memset(&out[i], 0, sizeof out[i]);
            } else if (!DecodeWave(&out[i])) {
                std::memset(&out[i], 0, sizeof out[i]);
            }
        }
        progress.Step();
        // The 31-wave limit counts waves read, not slots passed.
        if (select && wavesRead >= 31)
            break;
    }
    return true;
}

// --- made-up records (DebugReceiveFlg) ----------------------------------------

int TWinComms::RandomBelow(int m) {
    // A nonpositive m returns 0 without advancing the seed.
    if (m <= 0)
        return 0;
    // xorshift32
    fakeSeed_ ^= fakeSeed_ << 13;
    fakeSeed_ ^= fakeSeed_ >> 17;
    fakeSeed_ ^= fakeSeed_ << 5;
    return static_cast<int>(fakeSeed_ % static_cast<uint32_t>(m));
}

// Fills a result, a wave, or both. The result is fixed at program 8 and spindle 31, with an index
// counting 1..99998 and a P.Load of 5.00 to 20.00. Its time is packed by ConvertClock and split
// again in the order ConvertClock reads it. The wave copies the last made-up result, so asking for
// a wave alone reuses the previous result.
void TWinComms::FakeResult(ResultRecord* out, WaveRecord* wave) {
    if (out) {
        std::memset(out, 0, sizeof *out);
        out->Program = 8;
        out->Spindle = 31;
        ++fakeCounter_;
        // At 99999 the counter starts again from 1.
        if (fakeCounter_ >= 99999)
            fakeCounter_ = 1;
        out->Index = static_cast<uint16_t>(fakeCounter_ & 0xFFFF);
        // 500 + 0..1500 hundredths gives 5.00 to 20.00.
        out->PLoad = static_cast<float>((500 + RandomBelow(1501)) * 0.01);
        TDateTime now = Now();
        uint16_t words[3];
        if (ConvertClock(&now, words, 1)) {
            out->DateTime.Month = static_cast<uint8_t>(words[0] & 0xFF);
            out->DateTime.Year = static_cast<uint8_t>(words[0] >> 8);
            out->DateTime.Hour = static_cast<uint8_t>(words[1] & 0xFF);
            out->DateTime.Day = static_cast<uint8_t>(words[1] >> 8);
            out->DateTime.Second = static_cast<uint8_t>(words[2] & 0xFF);
            out->DateTime.Minute = static_cast<uint8_t>(words[2] >> 8);
        }
        std::memcpy(&lastFake_, out, sizeof lastFake_);
    }
    if (wave) {
        std::memset(wave, 0, sizeof *wave);
        std::memcpy(&wave->Result, &lastFake_, sizeof lastFake_);
        wave->Word312 = 1;
        wave->Interval = 4;
        // Between 100 and 1000 samples.
        const int n = 100 + RandomBelow(901);
        wave->Count = static_cast<uint16_t>(n);
        // Load rises from P.Load / n towards P.Load in n steps (hundredths).
        const int peak = static_cast<int>(lastFake_.PLoad * 100.0f + 0.5f);
        // With a P.Load of 10.00 and 200 samples, peak is 1000 and the first sample is 5
        // hundredths.
        int current = peak / n;
        for (int i = 0; i < n; ++i) {
            wave->Channel[0][i] = static_cast<float>(current * 0.01);
            const int remaining = n - i;
            const int room = peak - current;
            // Each step adds at most room / remaining, so the load never passes peak; once room
            // reaches 0, RandomBelow(0) adds nothing.
            current += RandomBelow(room > 0 ? room / remaining + 1 : 0);
        }
    }
}
