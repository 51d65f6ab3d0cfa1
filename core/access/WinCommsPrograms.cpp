// Programs, their dates and directory, value and judge tables, standard
// position and home, zones, collection forgetting, stroke range and the step
// trace of a spindle.
#include "core/access/WinComms.h"

#include "core/access/AccessWords.h"
#include "core/access/ControllerDate.h"
#include "core/access/OperandKind.h"
#include "core/store/DBase.h"

#include "platform/DateTime.h"
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Words in one program block. It is also the stride between program names: program n's name starts
// at word 1724 + 1056 × (n − 1), so program 2's is at 2780.
constexpr int kProgramWords = 1056;
// Words in one judge table. A table moves in a single exchange, with the table number as the
// block.
constexpr int kJudgeWords = 96;
// Words in one zone block. ListZones also steps its count address by this much for each zone.
constexpr int kZoneWords = 518;
// Words in one value table, two per float entry. This is also the quarter of the caller's buffer
// that each table fills.
constexpr int kValueTableWords = 64;

using ctlword::Int32Of;
using ctlword::U16;

// The program number doubles as the block number of every exchange, so it is checked against
// 1..kProgramCount before any word moves.
bool ValidProgram(int program) {
    return program >= 1 && program <= kProgramCount;
}

// The scaled converters work in place: the float and its two words share
// the same four bytes.
void ConvertInPlace(void* field, int direction, int factor) {
    // Both pointers name the same address, so the converted result replaces the source inside the
    // caller's structure.
    TWinComms::ConvertScaled(static_cast<float*>(field), static_cast<short*>(field), direction,
                             factor);
}

// Swapping the two halves undoes itself, so kind 0 needs no direction: 0x00010002 becomes
// 0x00020001 either way. Any other kind is scaled by the factor OperandScale gives for that kind.
void ConvertOperand(int32_t* operand, uint8_t kind, int direction) {
    if (kind == 0) {
        // A plain value: the controller holds the high half first.
        uint32_t v = static_cast<uint32_t>(*operand);
        *operand = static_cast<int32_t>(v << 16 | v >> 16);
    } else {
        ConvertInPlace(operand, direction, OperandScale(kind));
    }
}

// Counts from 0 up to kZoneBlockPoints inclusive pass. A negative count fails just as an oversized
// one does.
bool ValidZoneCounts(const ZoneBlock& z) {
    return z.Line1Count >= 0 && z.Line1Count <= kZoneBlockPoints && z.Line2Count >= 0 &&
           z.Line2Count <= kZoneBlockPoints;
}

} // namespace

// The counts are cut before the loops so that no index passes the point arrays. The cut values
// stay in the block and go out with it on a write. Only the counted points are scaled; points
// beyond them keep whatever bytes they held. Both line values are always scaled by 100.
void TWinComms::ConvertZoneBlock(ZoneBlock* z, int direction) {
    // A count read from a file or an image may lie beyond the block's 64
    // points: it is cut to the block first.
    z->Line1Count = static_cast<int16_t>(std::clamp<int>(z->Line1Count, 0, kZoneBlockPoints));
    z->Line2Count = static_cast<int16_t>(std::clamp<int>(z->Line2Count, 0, kZoneBlockPoints));
    for (int i = 0; i < z->Line1Count; ++i) {
        ConvertInPlace(&z->Line1[i].X, direction, 100);
        ConvertInPlace(&z->Line1[i].Y, direction, 100);
    }
    for (int i = 0; i < z->Line2Count; ++i) {
        ConvertInPlace(&z->Line2[i].X, direction, 100);
        ConvertInPlace(&z->Line2[i].Y, direction, 100);
    }
    ConvertInPlace(&z->Line1Value, direction, 100);
    ConvertInPlace(&z->Line2Value, direction, 100);
}

// --- programs -------------------------------------------------------------------

void TWinComms::SwapWordBytes(void* buffer, int bytes) {
    // Exchanges the two bytes of each word, so "AB" becomes "BA"; a trailing odd byte is left
    // alone. Doing it twice restores the buffer, so the same call serves both reads and writes.
    auto* p = static_cast<uint8_t*>(buffer);
    for (int i = 0; i + 1 < bytes; i += 2) {
        uint8_t t = p[i];
        p[i] = p[i + 1];
        p[i + 1] = t;
    }
}

// Direction 1 packs the date into one 32-bit value, direction 0 reads and unpacks it, and any
// other direction does nothing and reports success. Bits 0–5 hold the year after 2000, 6–9 the
// month, 10–14 the day, 15–19 the hour, 20–25 the minute and 26–31 the second.
bool TWinComms::TransferProgramDate(int spindle, int program, int direction, TDateTime* value) {
    if (!ValidProgram(program))
        return false;
    short w[2] = {};
    if (direction == 1) {
        // The value's own fields, its milliseconds dropped as the clock's
        // are: 23:59:59.6 on 31 December is stamped with that year.
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
        DecodeDate(*value, year, month, day);
        DecodeTime(*value, hour, minute, second, msec);
        // The year has six bits: 2064 and later must not spill into the month.
        uint32_t v = static_cast<uint32_t>(((year - 2000) % 100 + 100) % 100) & 0x3F;
        v |= (static_cast<uint32_t>(month) & 0x0F) << 6;
        v |= (static_cast<uint32_t>(day) & 0x1F) << 10;
        v |= (static_cast<uint32_t>(hour) & 0x1F) << 15;
        v |= (static_cast<uint32_t>(minute) & 0x3F) << 20;
        v |= (static_cast<uint32_t>(second) & 0x3F) << 26;
        // The low half goes in the first word and the high half in the second; DecodeProgramDate
        // joins them in the same order.
        w[0] = static_cast<short>(v & 0xFFFF);
        w[1] = static_cast<short>(v >> 16);
        // The program number is the block, so each program keeps its own pair of date words.
        return WriteWords(spindle, program, w, "R047000", 2);
    }
    if (direction == 0) {
        if (!ReadWords(spindle, program, w, "R047000", 2))
            return false;
        *value = DecodeProgramDate(w);
        return true;
    }
    return true;
}

// Unpacks the bit fields laid down by TransferProgramDate. With a DBase, its FormatControllerDate
// builds the date. Without one, the year is 2000 plus the field, and any set of fields
// TryEncodeDateTime rejects gives 0.0; the month 0 of two cleared words is one such case.
TDateTime TWinComms::DecodeProgramDate(const short words[2]) {
    const uint32_t v = static_cast<uint32_t>(U16(words[1])) << 16 | U16(words[0]);
    const int year = static_cast<int>(v & 0x3F);
    const int month = static_cast<int>(v >> 6 & 0x0F);
    const int day = static_cast<int>(v >> 10 & 0x1F);
    const int hour = static_cast<int>(v >> 15 & 0x1F);
    const int minute = static_cast<int>(v >> 20 & 0x3F);
    const int second = static_cast<int>(v >> 26 & 0x3F);
    std::optional<TDateTime> date;
    if (DBase) {
        date = DBase->FormatControllerDate(year, month, day, hour, minute, second, false);
    } else {
        TDateTime t = 0;
        if (TryEncodeDateTime(2000 + year, month, day, hour, minute, second, t))
            date = t;
    }
    return date ? *date : 0.0;
}

// All flags come from one read at block 1. Each name is then read as 8 words from its own address
// and its bytes put in order. Every name is read before any entry is filled, so a failed read
// returns false with the directory still zeroed. Only programs whose flag is nonzero get an entry,
// in program order. A date that cannot be read leaves that entry's date at 0.
bool TWinComms::ReadProgramDirectory(int spindle, ProgramDirectory* out) {
    std::memset(out, 0, sizeof *out);
    short flags[kProgramCount] = {};
    if (!ReadWords(spindle, 1, flags, "R047068", kProgramCount))
        return false;
    char names[kProgramCount][kProgramNameLength] = {};
    for (int n = 1; n <= kProgramCount; ++n) {
        const std::string device = ctlword::DeviceAddress('R', 1724 + kProgramWords * (n - 1));
        if (!ReadWords(spindle, 1, reinterpret_cast<short*>(names[n - 1]), device.c_str(), 8))
            return false;
        SwapWordBytes(names[n - 1], kProgramNameLength);
    }
    for (int n = 1; n <= kProgramCount; ++n) {
        if (flags[n - 1] == 0)
            continue;
        ProgramDirectoryEntry& e = out->Entry[out->Count++];
        e.Program = n;
        std::memcpy(e.Name, names[n - 1], kProgramNameLength);
        // Terminates the copied name even when all kProgramNameLength characters are used.
        e.Name[kProgramNameLength] = '\0';
        TDateTime date = 0;
        if (TransferProgramDate(spindle, n, 0, &date))
            e.Date = date;
    }
    return true;
}

// Directions other than 0 and 1 leave the block alone. Each operand is converted by its own kind
// byte, which itself stays as it is. Going out, the name is padded with spaces from its first NUL
// and then byte-swapped. Coming in, it is swapped back and trailing spaces become NULs, so an
// all-space name comes back empty. A name with no NUL goes out unpadded.
void TWinComms::ConvertProgramBlock(ProgramBlock* block, int direction) {
    if (direction != 0 && direction != 1)
        return;
    for (ProgramStep& s : block->Steps) {
        ConvertOperand(&s.Operand1, s.Operand1Kind, direction);
        ConvertOperand(&s.Operand2, s.Operand2Kind, direction);
    }
    char* name = block->Name;
    if (direction == 1) {
        const void* end = std::memchr(name, '\0', kProgramNameLength);
        if (end) {
            const auto from = static_cast<const char*>(end) - name;
            std::memset(name + from, ' ', static_cast<size_t>(kProgramNameLength - from));
        }
        SwapWordBytes(name, kProgramNameLength);
    } else {
        SwapWordBytes(name, kProgramNameLength);
        for (int i = kProgramNameLength - 1; i >= 0 && name[i] == ' '; --i)
            name[i] = '\0';
    }
}

// Returns 0 on success, 1 when a read finds the program's flag clear, and 2 for a bad program or a
// failed exchange. Direction 0 reads, direction 1 writes after checking the spindle, and direction
// 2 clears the flag but leaves the block's words. Any other direction returns 0 without touching
// anything.
int TWinComms::TransferProgram(int spindle, int program, int direction, ProgramBlock* block) {
    if (!ValidProgram(program))
        return 2;
    short flag = 0;
    switch (direction) {
    case 0: {
        if (!ReadWords(spindle, program, &flag, "R047068", 1))
            return 2;
        if (flag == 0)
            return 1;
        // Reads into a local copy, so *block changes only when the whole block has arrived.
        ProgramBlock copy;
        if (!ReadWords(spindle, program, reinterpret_cast<short*>(&copy), "R000700", kProgramWords))
            return 2;
        ConvertProgramBlock(&copy, 0);
        *block = copy;
        return 0;
    }
    case 1: {
        if (!CheckSpindle(spindle))
            return 2;
        // Converts a copy, so the caller's block stays in host form whether or not the write
        // succeeds.
        ProgramBlock copy = *block;
        ConvertProgramBlock(&copy, 1);
        if (!WriteWords(spindle, program, reinterpret_cast<const short*>(&copy), "R000700",
                        kProgramWords))
            return 2;
        TDateTime now = Now();
        // A failed date write does not fail the transfer.
        TransferProgramDate(spindle, program, 1, &now);
        // The flag is set last, so a program whose block write failed is never marked present.
        flag = 1;
        return WriteWords(spindle, program, &flag, "R047068", 1) ? 0 : 2;
    }
    case 2:
        // flag is still 0 here, so this marks the program absent without clearing its block.
        return WriteWords(spindle, program, &flag, "R047068", 1) ? 0 : 2;
    default:
        return 0;
    }
}

// Clears every flag in one write at block 1, then zeroes each program block. The first failure
// stops it, leaving later blocks as they were. The static zero buffer serves both kinds of write.
bool TWinComms::ClearAllPrograms(int spindle) {
    static const short kZeros[kProgramWords] = {};
    if (!WriteWords(spindle, 1, kZeros, "R047068", kProgramCount))
        return false;
    for (int n = 1; n <= kProgramCount; ++n)
        if (!WriteWords(spindle, n, kZeros, "R000700", kProgramWords))
            return false;
    return true;
}

// --- value and judge tables, standard position and home --------------------

bool TWinComms::TransferValueTables(int spindle, float* tables, int direction) {
    // Buffer order: position, speed, load, home.
    static const char* const kTables[4] = {"R046420", "R046560", "R046490", "R046630"};
    // The caller's float buffer is exchanged as words: table t fills words 64t to 64t + 63, in the
    // order of kTables.
    auto* words = reinterpret_cast<short*>(tables);
    // All four tables are read before any float is converted, so a failed read returns with the
    // buffer still holding controller words.
    if (direction == 0) {
        for (int t = 0; t < 4; ++t)
            if (!ReadWords(spindle, 1, words + kValueTableWords * t, kTables[t], kValueTableWords))
                return false;
        for (int i = 0; i < 4 * kValueTableEntries; ++i)
            ConvertInPlace(&tables[i], 0, 100);
        return true;
    }
    if (direction == 1) {
        if (!CheckSpindle(spindle))
            return false;
        // The spindle is checked first, so a refused spindle leaves the buffer untouched.
        // Conversion is done in place, so from here on the caller's buffer holds controller words
        // rather than floats.
        for (int i = 0; i < 4 * kValueTableEntries; ++i)
            ConvertInPlace(&tables[i], 1, 100);
        for (int t = 0; t < 4; ++t)
            if (!WriteWords(spindle, 1, words + kValueTableWords * t, kTables[t], kValueTableWords))
                return false;
        return true;
    }
    // Other directions exchange nothing and report success.
    return true;
}

// Both bounds of each item are converted; only the first item uses factor 1.
void TWinComms::ConvertJudgeTable(JudgeTableBlock* block, int direction) {
    for (int i = 0; i < kJudgeItems; ++i) {
        // Item 1 is the zone judgement: a count, not hundredths.
        const int factor = i == 0 ? 1 : 100;
        ConvertInPlace(&block->Item[i].Lower, direction, factor);
        ConvertInPlace(&block->Item[i].Upper, direction, factor);
    }
}

// An unknown direction returns true before the table number is checked, and tables outside
// 1..kJudgeTables fail. The table number is the block of the exchange. On a write the caller's
// block is converted in place and stays in controller form.
bool TWinComms::TransferJudgeTable(int spindle, int table, int direction, JudgeTableBlock* block) {
    if (direction != 0 && direction != 1)
        return true;
    if (table < 1 || table > kJudgeTables)
        return false;
    auto* words = reinterpret_cast<short*>(block);
    if (direction == 0) {
        if (!ReadWords(spindle, table, words, "R034492", kJudgeWords))
            return false;
        ConvertJudgeTable(block, 0);
        return true;
    }
    if (!CheckSpindle(spindle))
        return false;
    ConvertJudgeTable(block, 1);
    return WriteWords(spindle, table, words, "R034492", kJudgeWords);
}

// On direction 1 the kind is written first. For kind 2, the chosen home-table entry (block index +
// 1) is also copied to D008564 and its number to D008566. Every direction then reads
// D008564..D008567 back into a zeroed record, so a failed read leaves it all zero. Words 0–1 hold
// the value, word 2 the table number and word 3 the kind; a table number of 5 gives TableIndex 4.
bool TWinComms::TransferStandardPosition(int spindle, StandardPositionRecord* record,
                                         int direction) {
    if (direction == 1) {
        const int index = record->TableIndex;
        // Only the 32 entries of the home table can be chosen.
        if (record->Kind == 2 && (index < 0 || index >= kValueTableEntries))
            return false;
        if (!WriteWords(spindle, 1, &record->Kind, "D008567", 1))
            return false;
        if (record->Kind == 2) {
            short entry[2] = {};
            short number = static_cast<short>(index + 1);
            if (!ReadWords(spindle, index + 1, entry, "R046630", 2) ||
                !WriteWords(spindle, 1, entry, "D008564", 2) ||
                !WriteWords(spindle, 1, &number, "D008566", 1))
                return false;
        }
    }
    std::memset(record, 0, sizeof *record);
    short w[4] = {};
    if (!ReadWords(spindle, 1, w, "D008564", 4))
        return false;
    record->TableIndex = w[2] - 1;
    record->Kind = w[3];
    if (record->Kind == 0)
        return true;
    // Only kind 2 has a table value, scaled from hundredths: an int32 of 12345 gives 123.45.
    if (record->Kind == 2)
        record->TableValue = static_cast<float>(Int32Of(w) / 100.0);
    // Every nonzero kind also carries the system home, read from its own address.
    short home[2] = {};
    if (!ReadWords(spindle, 1, home, "R047100", 2))
        return false;
    record->SystemHome = static_cast<float>(Int32Of(home) / 100.0);
    return true;
}

// Direction 0 reads the system home and table number and stores the number even when it lies
// outside 1..kValueTableEntries. It then fails for such a number before reading the entry.
// Direction 1 checks the number, writes the system home and the number, then copies that
// home-table entry to D008564, as kind 2 of TransferStandardPosition does; the kind word is not
// written. Other directions return true.
bool TWinComms::TransferHomePosition(int spindle, float* systemHome, int direction, float* userHome,
                                     int* tableNo) {
    auto validTable = [](int n) { return n >= 1 && n <= kValueTableEntries; };
    short home[2] = {}, entry[2] = {};
    if (direction == 0) {
        short number = 0;
        if (!ReadWords(spindle, 1, home, "R047100", 2) ||
            !ReadWords(spindle, 1, &number, "D008566", 1))
            return false;
        ConvertScaled(systemHome, home, 0, 100);
        *tableNo = number;
        if (!validTable(number) || !ReadWords(spindle, number, entry, "R046630", 2))
            return false;
        ConvertScaled(userHome, entry, 0, 100);
        return true;
    }
    if (direction == 1) {
        if (!validTable(*tableNo))
            return false;
        short number = static_cast<short>(*tableNo);
        ConvertScaled(systemHome, home, 1, 100);
        return WriteWords(spindle, 1, home, "R047100", 2) &&
               WriteWords(spindle, 1, &number, "D008566", 1) &&
               ReadWords(spindle, number, entry, "R046630", 2) &&
               WriteWords(spindle, 1, entry, "D008564", 2);
    }
    return true;
}

// --- zones ------------------------------------------------------------------------

bool TWinComms::TransferZone(int spindle, int zone, int operation, ZoneBlock* block) {
    // Operation 0 reads, operation 1 writes the caller's zone, and operation 2 writes an all-zero
    // block. Any other operation returns true before the zone number is checked.
    if (operation < 0 || operation > 2)
        return true;
    if (zone < 1 || zone > kZoneCount)
        return false;
    // Zero-initialized, which is exactly what operation 2 writes.
    ZoneBlock copy{};
    auto* words = reinterpret_cast<short*>(&copy);
    switch (operation) {
    case 0:
        if (!ReadWords(spindle, zone, words, "R503000", kZoneWords))
            return false;
        // A line holds 64 points: a block that claims more is not a zone.
        if (!ValidZoneCounts(copy))
            return false;
        ConvertZoneBlock(&copy, 0);
        *block = copy;
        return true;
    case 1:
        // Counts are checked before conversion, because ConvertZoneBlock would cut an oversized
        // count rather than refuse it.
        if (!ValidZoneCounts(*block) || !CheckSpindle(spindle))
            return false;
        copy = *block;
        // Converting a copy leaves the caller's block in host form.
        ConvertZoneBlock(&copy, 1);
        return WriteWords(spindle, zone, words, "R503000", kZoneWords);
    default:
        return WriteWords(spindle, zone, words, "R503000", kZoneWords);
    }
}

// The two count words sit 512 words into each zone block; zone 2's are at word 503512 + 518 =
// 504030. A zone with both counts zero gets no entry. The others are listed in zone order, with
// the second word placed before the first.
bool TWinComms::ListZones(int spindle, ZoneDirectory* out) {
    std::memset(out, 0, sizeof *out);
    for (int z = 1; z <= kZoneCount; ++z) {
        short counts[2] = {};
        const std::string device = ctlword::DeviceAddress('R', 503512 + kZoneWords * (z - 1));
        if (!ReadWords(spindle, 1, counts, device.c_str(), 2))
            return false;
        if (counts[0] != 0 || counts[1] != 0)
            out->Entry[out->Count++] = {z, counts[1], counts[0]};
    }
    return true;
}

// --- collection forgetting, stroke range, step trace ---------------------------

bool TWinComms::TransferCollectionForgetting(int32_t values[32], int direction,
                                             const TControl* window) {
    // Works on all 32 spindles, using the loop number as the spindle of each exchange. Spindles
    // whose collection is off, or every spindle when there is no DBase, read as 0 and are not
    // written. A failed exchange makes the result false, but the loop goes on.
    if (direction != 0 && direction != 1)
        return true;
    const std::string caption = window ? window->Caption() : std::string();
    bool ok = true;
    for (int s = 1; s <= 32; ++s) {
        const bool enabled = DBase && DBase->Receive.Entry[s - 1].AnyCollection != 0;
        short w = 0;
        if (direction == 0) {
            values[s - 1] = 0;
            if (!enabled)
                continue;
            // The short is sign-extended, so a word of 0xFFFF reads as −1.
            if (ReadWords(s, 1, &w, "R000190", 1))
                values[s - 1] = w;
            else
                ok = false;
        } else if (enabled) {
            // Only the low 16 bits go out.
            w = static_cast<short>(static_cast<uint16_t>(values[s - 1] & 0xFFFF));
            if (!WriteWords(s, 1, &w, "R000190", 1))
                ok = false;
            // The history records the attempt, written or not.
            DBase->LogOperation(caption, s, "WOH_TRANSMIT");
        }
    }
    return ok;
}

// Five words: upper (two), lower (two), then a flag word with the output bit in its low byte and
// the enable in bit 15. Output bit 3, enabled, gives 0x8003. Reading ignores bits 8–14. Other
// directions return true.
bool TWinComms::TransferStrokeRange(int spindle, StrokeRangeRecord* record, int direction) {
    short w[5] = {};
    if (direction == 1) {
        ConvertScaled(&record->Upper, &w[0], 1, 100);
        ConvertScaled(&record->Lower, &w[2], 1, 100);
        w[4] = static_cast<short>((record->OutputBit & 0xFF) | (record->Enable ? 0x8000 : 0));
        return WriteWords(spindle, 1, w, "R047216", 5);
    }
    if (direction == 0) {
        if (!ReadWords(spindle, 1, w, "R047216", 5))
            return false;
        ConvertScaled(&record->Upper, &w[0], 0, 100);
        ConvertScaled(&record->Lower, &w[2], 0, 100);
        record->OutputBit = static_cast<int16_t>(U16(w[4]) & 0xFF);
        record->Enable = (U16(w[4]) & 0x8000) ? 1 : 0;
        return true;
    }
    return true;
}

// Reading packs three fields into one int: the program from the first word's high byte, the second
// word's low byte, and the step from the first word's low byte. Words 0x0507 and 0x0001 give 5 ×
// 65536 + 256 + 7 = 327943. Any direction but 0 writes the two zero words. −1 marks a failed
// exchange.
int TWinComms::TransferStepTrace(int spindle, int direction) {
    short w[2] = {};
    if (direction == 0) {
        if (!ReadWords(spindle, 1, w, "D008598", 2))
            return -1;
        const int program = U16(w[0]) >> 8;
        const int step = U16(w[0]) & 0xFF;
        const int flag = U16(w[1]) & 0xFF;
        return program * 65536 + flag * 256 + step;
    }
    return WriteWords(spindle, 1, w, "D008598", 2) ? 0 : -1;
}

// Reads the program word and 64 title words, puts the title's bytes in order, and counts the
// characters before its first NUL (128 when there is none, in which case the buffer is not
// terminated). Program 3 with title "ABC" returns 3 × 65536 + 3 = 196611. −1 marks a failed read.
int TWinComms::ReadProgramTitle(int spindle, char buffer[128]) {
    short program = 0;
    short trace[64] = {};
    if (!ReadWords(spindle, 1, &program, "D000010", 1) ||
        !ReadWords(spindle, 1, trace, "D009000", 64))
        return -1;
    std::memcpy(buffer, trace, sizeof trace);
    SwapWordBytes(buffer, 128);
    const void* end = std::memchr(buffer, '\0', 128);
    const int count = end ? static_cast<int>(static_cast<const char*>(end) - buffer) : 128;
    // Keeps the result clear of -1 whatever the word holds.
    return (U16(program) & 0x7FFF) * 65536 + count;
}
