// Judgement, NG column mask and text formatting of result records.
#include "core/access/ControllerDate.h"
#include "core/store/DBase.h"
#include "platform/Format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Shifts a 64-bit one left by n, so column bits up to 63 fit; n must lie in 0..63, and bit 63 is
// the CSV flag of FormatResult.
constexpr uint64_t Bit(int n) {
    return uint64_t{1} << n;
}

// Judge item bit -> column bit of the result grids.
struct NgColumn {
    int item;
    int column;
};
// The column numbers are the field bits of FormatResult, so a set item marks the grid cell that
// shows the value it judged: item 1 marks PLoad (bit 5), item 4 PStroke (bit 6), item 13 R2Load
// (bit 26). Items 0 and 14 and 15 have no row and mark nothing.
constexpr NgColumn kNgColumns[] = {{1, 5},  {2, 8},  {3, 11},  {4, 6},   {5, 9},   {6, 7},  {7, 10},
                                   {8, 17}, {9, 16}, {10, 15}, {11, 18}, {12, 26}, {13, 25}};

// Selects which of the five user format strings addf passes to ValueText.
enum class FormatKind { Load, Stroke, Loadrate, Time, Speed };

} // namespace

// A spindle or program of zero matches any record. judge 1 keeps only OK records (JudgeResult 0),
// judge 2 keeps only the others, and any other judge value keeps all.
bool TDBase::PassesFilter(const ResultRecord& record, int spindle, int program, int judge) {
    if (spindle != 0 && record.Spindle != spindle)
        return false;
    if (program != 0 && record.Program != program)
        return false;
    // Judged only after the spindle and program tests have passed.
    const int judgement = JudgeResult(&record);
    return !((judge == 1 && judgement != 0) || (judge == 2 && judgement == 0));
}

// A non-zero status byte decides the result, with its bits tested in a fixed order: 0x01 gives 2,
// 0x02 gives 3, 0x04 gives 0, 0x08 gives 1, and a byte with none of those four bits (for example
// 0x10) gives 4. For s = 0x06 the result is 3, because 0x02 is tested before 0x04. FormatResult
// shows 0..4 as OK, NG, Alarm, STOP, ERROR.
int TDBase::JudgeResult(const ResultRecord* record) {
    uint8_t s = record->StatusByte();
    if (s != 0) {
        if (s & 0x01)
            return 2;
        if (s & 0x02)
            return 3;
        if (s & 0x04)
            return 0;
        if (s & 0x08)
            return 1;
        return 4;
    }
    // With no status, a record is OK only when judging is enabled and the code is zero;
    // JudgeEnable zero gives NG even when the code is zero.
    return (record->JudgeEnable != 0 && record->JudgeCode == 0) ? 0 : 1;
}

// Takes the record by value and hands its address to JudgeResult.
uint64_t TDBase::ResultNgMask(ResultRecord record) {
    uint32_t code = static_cast<uint32_t>(record.JudgeCode);
    // ORs the two 16-bit halves of the judge code into one item set. For example, code 0x00020010
    // gives items 0x0012, which sets items 1 and 4 and so marks columns 5 and 6.
    uint32_t items = (code & 0xFFFF) | (code >> 16);
    uint64_t mask = 0;
    // Any result other than OK also marks column 13, the judgement text.
    if (JudgeResult(&record) != 0)
        mask |= Bit(13);
    for (const auto& row : kNgColumns)
        if (items & (1u << row.item))
            mask |= Bit(row.column);
    return mask;
}

bool TDBase::IsValueFormat(const std::string& format) {
    // One floating-point conversion with a width and precision of at most
    // two digits: "%.99999999f" would crawl and eat memory.
    return IsFormatOf(format, "f");
}

std::string TDBase::ValueText(const std::string& format, double value) const {
    // The formats were checked when they were loaded; one set by hand since
    // then is checked again rather than trusted.
    const char* f = IsValueFormat(format) ? format.c_str() : "%1.2f";
    // Text longer than 511 characters is cut to fit this buffer.
    char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(buf, sizeof buf, f, value);
#pragma GCC diagnostic pop
    // snprintf returns a negative count only on an encoding error; that case yields an empty
    // string.
    if (n < 0)
        return {};
    // n is the length the full text would have had. It is capped at sizeof buf - 1 because
    // snprintf stored no more than that before the terminator.
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n)
                                                                : sizeof buf - 1);
}

// Joins the two 32-bit halves into one mask. Bit 63 selects CSV output, and each other set bit
// adds one field in the fixed order below, so the field order does not follow the bit order (32
// comes after 4, and 30 before 29). out is always overwritten.
void TDBase::FormatResult(const ResultRecord* record, std::string& out, uint32_t maskLow,
                          uint32_t maskHigh) const {
    const uint64_t mask = (uint64_t{maskHigh} << 32) | maskLow;
    const bool csv = (mask & Bit(63)) != 0;
    std::string text;
    auto has = [&](int bit) { return (mask & Bit(bit)) != 0; };

    // Records of spindle 251 or 252 give only the name "Upper" or "Lower", and only when bit 0 or
    // 1 is set; otherwise they give an empty string and no other field.
    if (record->Spindle == 251 || record->Spindle == 252) {
        if (has(0) || has(1))
            text = record->Spindle == 251 ? "Upper" : "Lower";
        out = text;
        return;
    }

    char buf[64];
    // A separator goes before a field only in CSV mode, only for bits 2 and up, and only after
    // some text already exists. Fields for bits 0 and 1 never get one, and outside CSV mode
    // nothing at all is put between fields.
    auto add = [&](int bit, const std::string& value) {
        if (bit >= 2 && csv && !text.empty())
            text += ListSeparator;
        text += value;
    };
    // f starts at LoadFormat, so it points at a format even if kind matches no case.
    auto addf = [&](int bit, FormatKind kind, float value) {
        const std::string* f = &LoadFormat;
        switch (kind) {
        case FormatKind::Load:
            f = &LoadFormat;
            break;
        case FormatKind::Stroke:
            f = &StrokeFormat;
            break;
        case FormatKind::Loadrate:
            f = &LoadrateFormat;
            break;
        case FormatKind::Time:
            f = &TimeFormat;
            break;
        case FormatKind::Speed:
            f = &SpeedFormat;
            break;
        }
        add(bit, ValueText(*f, static_cast<double>(value)));
    };
    // When the BCD date does not decode, the value is empty; in CSV mode it is still quoted when
    // quoteInCsv is set, so an empty field appears as "".
    auto addDate = [&](int bit, const char* pattern, bool quoteInCsv) {
        TDateTime when = 0;
        std::string value;
        if (DecodeBcdDateTime(record->DateTime, when))
            value = FormatDateTime(pattern, when, DateFormat);
        if (csv && quoteInCsv)
            value = "\"" + value + "\"";
        add(bit, value);
    };

    if (has(0)) {
        // For example, spindle 3 and program 12 give "03-12".
        std::snprintf(buf, sizeof buf, "%02d-%02d", record->Spindle, record->Program);
        add(0, buf);
    }
    if (has(1)) {
        std::snprintf(buf, sizeof buf, "%02d", record->Spindle);
        add(1, buf);
    }
    if (has(2)) {
        std::snprintf(buf, sizeof buf, "%02d", record->Program);
        add(2, buf);
    }
    if (has(3))
        add(3, std::to_string(record->Index));
    if (has(4))
        addDate(4, "mm/dd hh:nn", true);
    if (has(32))
        addDate(32, "ddddd hh:nn", true);
    if (has(5))
        addf(5, FormatKind::Load, record->PLoad);
    if (has(6))
        addf(6, FormatKind::Stroke, record->PStroke);
    if (has(7))
        addf(7, FormatKind::Loadrate, record->PLoadrate);
    if (has(8))
        addf(8, FormatKind::Load, record->FLoad);
    if (has(9))
        addf(9, FormatKind::Stroke, record->FStroke);
    if (has(10))
        addf(10, FormatKind::Loadrate, record->FLoadrate);
    if (has(11))
        addf(11, FormatKind::Load, record->BLoad);
    if (has(12))
        addf(12, FormatKind::Time, record->CycleTime);
    if (has(13)) {
        static const char* const kJudge[] = {"OK", "NG", "Alarm", "STOP", "ERROR"};
        int j = JudgeResult(record);
        // Any result outside 0..3 shows as ERROR, so the array is never indexed out of range.
        add(13, kJudge[j >= 0 && j <= 3 ? j : 4]);
    }
    if (has(14)) {
        // Disabled judging shows "--". Otherwise the high half of the code is shown before the low
        // half, in three hex digits each; code 0x00020010 gives "002/010".
        if (record->JudgeEnable == 0) {
            add(14, "--");
        } else {
            uint32_t code = static_cast<uint32_t>(record->JudgeCode);
            std::snprintf(buf, sizeof buf, "%03X/%03X", code >> 16, code & 0xFFFF);
            add(14, buf);
        }
    }
    if (has(15))
        addf(15, FormatKind::Speed, record->R1Speed);
    if (has(16))
        addf(16, FormatKind::Stroke, record->R1Stroke);
    if (has(17))
        addf(17, FormatKind::Load, record->R1Load);
    if (has(18))
        addf(18, FormatKind::Loadrate, record->R1Loadrate);
    if (has(19)) {
        // The raw PIO word as eight hex digits.
        std::snprintf(buf, sizeof buf, "%08X", static_cast<uint32_t>(record->R1Pio));
        add(19, buf);
    }
    if (has(20))
        add(20, std::to_string(record->LastStep));
    if (has(21))
        addf(21, FormatKind::Stroke, record->UserHome);
    if (has(22))
        addf(22, FormatKind::Stroke, record->SysHome);
    if (has(23))
        addf(23, FormatKind::Load, record->ZNgLoad);
    if (has(24))
        addf(24, FormatKind::Stroke, record->ZNgStroke);
    if (has(25))
        addf(25, FormatKind::Stroke, record->R2Stroke);
    if (has(26))
        addf(26, FormatKind::Load, record->R2Load);
    if (has(27))
        addDate(27, "hh:nn", false);
    if (has(28))
        addDate(28, "ddddd hh:nn", true);
    // Bit 30 is emitted before bit 29, so the timer column comes ahead of Word50.
    if (has(30))
        addf(30, FormatKind::Time, record->R1Timer);
    if (has(29))
        add(29, std::to_string(record->Word50));
    if (has(31)) {
        // Word51 is shown in hundredths with a fixed format, not with a user format: 1234 gives
        // "12.34".
        std::snprintf(buf, sizeof buf, "%1.2f", record->Word51 * 0.01);
        add(31, buf);
    }
    out = text;
}

// Keeps the pattern for FormatDateTime and ControllerDateText. FileDateFormat is the same pattern
// with every '/' replaced by '-', so "yyyy/mm/dd" becomes "yyyy-mm-dd".
void TDBase::SetDateFormat(const std::string& shortDate) {
    DateFormat = shortDate;
    FileDateFormat.clear();
    for (char c : DateFormat)
        FileDateFormat += c == '/' ? '-' : c;
}

// The first letter of DateFormat picks the field order: y gives year first, d gives day first, m
// gives month first. An empty format or any other first letter gives an empty string. The output
// always uses '/' and ':' and puts "20" before a two-digit year.
std::string TDBase::ControllerDateText(int year, int month, int day, int hour, int minute,
                                       int second, bool bcd) const {
    char first = DateFormat.empty() ? '\0' : DateFormat[0];
    const char sep = '/';
    const char tsep = ':';
    char buf[96];
    switch (first) {
    case 'y':
    case 'Y':
        // With bcd set, each byte is printed as hex, so its BCD digits show as they are: year
        // 0x24, month 0x05 and day 0x09 give "2024/05/09". Without bcd, the fields are printed in
        // decimal.
        std::snprintf(buf, sizeof buf,
                      bcd ? "20%02X%c%02X%c%02X %02X%c%02X%c%02X"
                          : "20%02d%c%02d%c%02d %02d%c%02d%c%02d",
                      year, sep, month, sep, day, hour, tsep, minute, tsep, second);
        return buf;
    case 'd':
    case 'D':
        std::snprintf(buf, sizeof buf,
                      bcd ? "%02X%c%02X%c20%02X %02X%c%02X%c%02X"
                          : "%02d%c%02d%c20%02d %02d%c%02d%c%02d",
                      day, sep, month, sep, year, hour, tsep, minute, tsep, second);
        return buf;
    case 'm':
    case 'M':
        std::snprintf(buf, sizeof buf,
                      bcd ? "%02X%c%02X%c20%02X %02X%c%02X%c%02X"
                          : "%02d%c%02d%c20%02d %02d%c%02d%c%02d",
                      month, sep, day, sep, year, hour, tsep, minute, tsep, second);
        return buf;
    default:
        return {};
    }
}

// Returns a zero value rather than nullopt when the date format yields no text. Otherwise each
// field is checked, converted from BCD if bcd is set, and encoded as a year 2000..2099.
std::optional<TDateTime> TDBase::FormatControllerDate(int year, int month, int day, int hour,
                                                      int minute, int second, bool bcd) const {
    // Text is formed only to test whether the format's first letter is one the controller order
    // knows.
    if (ControllerDateText(year, month, day, hour, minute, second, bcd).empty())
        return 0.0;
    int v[6] = {year, month, day, hour, minute, second};
    for (int& x : v) {
        if (bcd) {
            // A BCD field must fit in one byte before BcdToInt converts it.
            if (x < 0 || x > 0xFF)
                return std::nullopt;
            x = BcdToInt(static_cast<uint8_t>(x));
        }
        if (x < 0)
            return std::nullopt;
    }
    // Year is added to 2000, so only two-digit years are accepted.
    if (v[0] > 99)
        return std::nullopt;
    TDateTime value = 0;
    // Range checks of month, day and time are left to TryEncodeDateTime, whose failure gives
    // nullopt.
    if (!TryEncodeDateTime(2000 + v[0], v[1], v[2], v[3], v[4], v[5], value))
        return std::nullopt;
    return value;
}
