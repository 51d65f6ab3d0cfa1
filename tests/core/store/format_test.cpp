// Judgement, NG mask, result texts and controller dates.
#include "core/access/ControllerDate.h"
#include "core/access/WaveChannels.h"
#include "core/store/DBase.h"
#include "tests/support/ProgramFolder.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

// Each test gets a temporary program folder and a fresh store object with the yyyy/mm/dd date
// format and ';' as list separator.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<ndtest::ProgramFolder>();
        dir_ = folder_->Dir();
        db_ = std::make_unique<TDBase>();
        db_->SetDateFormat("yyyy/mm/dd");
        db_->ListSeparator = ";";
    }
    void TearDown() override {
        db_.reset();
        folder_.reset();
    }
    // Builds an otherwise zeroed record with only the three identity fields set.
    static ResultRecord Record(int spindle, int program, int index) {
        ResultRecord r{};
        r.Spindle = static_cast<uint8_t>(spindle);
        r.Program = static_cast<uint8_t>(program);
        r.Index = static_cast<uint16_t>(index);
        return r;
    }
    // Splits the 64-bit column mask into its low and high 32-bit halves; out starts as junk, so
    // every check below also proves that FormatResult replaces the text instead of appending to
    // it.
    std::string Format(const ResultRecord& r, uint64_t mask) {
        std::string out = "junk";
        db_->FormatResult(&r, out, static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32));
        return out;
    }

    std::unique_ptr<ndtest::ProgramFolder> folder_;
    std::filesystem::path dir_;
    std::unique_ptr<TDBase> db_;
};

// Column mask bit n; bits 32 and up land in the high half.
constexpr uint64_t B(int n) {
    return uint64_t{1} << n;
}

// Bits 1, 2 and 3 give spindle, program and index, and bit 0 the spindle-program pair; bit 63 puts
// the separator between columns, without it they run together, as 030517 shows.
TEST_F(FormatTest, IdentityColumnsJoinOnlyInCsvMode) {
    ResultRecord r = Record(3, 5, 17);
    EXPECT_EQ(Format(r, B(1) | B(2) | B(3)), "030517");
    EXPECT_EQ(Format(r, B(1) | B(2) | B(3) | B(63)), "03;05;17");
    EXPECT_EQ(Format(r, B(1) | B(63)), "03");
    EXPECT_EQ(Format(r, B(0)), "03-05");
    EXPECT_EQ(Format(r, B(0) | B(1) | B(63)), "03-0503");
}

// Spindles 251 and 252 mark the upper and lower records: bit 1 or bit 0 gives their name, and bits
// 2 to 31 give nothing for them.
TEST_F(FormatTest, UpperAndLowerMarkerRecords) {
    EXPECT_EQ(Format(Record(251, 0, 0), B(1)), "Upper");
    EXPECT_EQ(Format(Record(252, 0, 0), B(0)), "Lower");
    uint64_t bits2to31 = 0;
    for (int b = 2; b <= 31; ++b)
        bits2to31 |= B(b);
    EXPECT_EQ(Format(Record(251, 0, 0), bits2to31), "");
}

TEST_F(FormatTest, JudgeCodeColumn) {
    ResultRecord r = Record(1, 1, 1);
    // The high half holds 5 and the low half 2, shown zero-padded as 005/002 while judging is
    // enabled and as -- when it is not.
    r.JudgeCode = static_cast<int32_t>((5u << 16) | 2u);
    r.JudgeEnable = 1;
    EXPECT_EQ(Format(r, B(14)), "005/002");
    r.JudgeEnable = 0;
    EXPECT_EQ(Format(r, B(14)), "--");
}

// From the table: status 0x00 is OK only with judging enabled and a zero code, 0x04 is OK whatever
// the code, 0x05 has the 0x04 bit too yet gives Alarm, 0x02 gives STOP, 0x08 NG and 0x10 ERROR;
// JudgeResult's number and the bit 13 text agree in every row.
TEST_F(FormatTest, Judgement) {
    struct Case {
        uint8_t status;
        uint16_t enable;
        uint32_t code;
        int judge;
        const char* text;
    };
    const Case cases[] = {
        {0x00, 1, 0, 0, "OK"},    {0x00, 0, 0, 1, "NG"},    {0x00, 1, 0x10, 1, "NG"},
        {0x05, 1, 0, 2, "Alarm"}, {0x02, 0, 0, 3, "STOP"},  {0x04, 0, 7, 0, "OK"},
        {0x08, 1, 0, 1, "NG"},    {0x10, 1, 0, 4, "ERROR"}, {0x00, 1, 0x80008000u, 1, "NG"},
    };
    for (const auto& c : cases) {
        ResultRecord r = Record(1, 1, 1);
        r.Word50 = c.status;
        r.JudgeEnable = c.enable;
        r.JudgeCode = static_cast<int32_t>(c.code);
        EXPECT_EQ(TDBase::JudgeResult(&r), c.judge) << int(c.status);
        EXPECT_EQ(Format(r, B(13)), c.text) << int(c.status);
    }
}

// The NG mask is a column mask marking the column behind each failed item, plus bit 13 for the
// judgement column.
TEST_F(FormatTest, NgMask) {
    ResultRecord r = Record(1, 1, 1);
    r.JudgeEnable = 1;
    r.JudgeCode = static_cast<int32_t>(1u << (16 + 1)); // item 1 in the high half
    // Item 1 in the high half marks bit 5, the load column shown in the values test.
    EXPECT_EQ(TDBase::ResultNgMask(r), B(5) | B(13));
    // Every item of the table in the low half; items 0, 14, 15 mark nothing.
    r.JudgeCode = 0xFFFF;
    // Fourteen bits: bit 13 and one column each for items 1 to 13.
    uint64_t expected = B(13) | B(5) | B(8) | B(11) | B(6) | B(9) | B(7) | B(10) | B(17) | B(16) |
                        B(15) | B(18) | B(26) | B(25);
    EXPECT_EQ(TDBase::ResultNgMask(r), expected);
    // OK record: no Judge bit.
    r.JudgeCode = 0;
    EXPECT_EQ(TDBase::ResultNgMask(r), 0u);
    r.Word50 = 0x04; // OK by status even though item 3 is set
    r.JudgeCode = 1 << 3;
    // Status 0x04 drops the judgement bit, but the set item still marks its column.
    EXPECT_EQ(TDBase::ResultNgMask(r), B(11));
}

TEST_F(FormatTest, ValuesUseTheStoreFormats) {
    ResultRecord r = Record(1, 1, 1);
    r.PLoad = 12.345f;
    r.CycleTime = 1.5f;
    r.R1Pio = 0x1A2B;
    r.LastStep = 42;
    r.Word50 = 300; // WorkPos: the whole word
    r.Word51 = -150;
    db_->LoadFormat = "%1.1f kN";
    // Bit 12 then falls back to two decimals, giving 1.50 for 1.5.
    db_->TimeFormat = "%d"; // not a floating-point conversion: shown with %1.2f
    EXPECT_EQ(Format(r, B(5)), "12.3 kN");
    EXPECT_EQ(Format(r, B(12)), "1.50");
    // R1Pio shows as eight upper-case hex digits.
    EXPECT_EQ(Format(r, B(19)), "00001A2B");
    EXPECT_EQ(Format(r, B(20)), "42");
    EXPECT_EQ(Format(r, B(29)), "300");
    // Bit 31 shows Word51 divided by 100 with two decimals: -150 gives -1.50.
    EXPECT_EQ(Format(r, B(31)), "-1.50");
    // R1.Timer (bit 30) comes before WorkPos (bit 29).
    r.R1Timer = 2.0f;
    // Columns come out in a fixed order, not in bit order.
    EXPECT_EQ(Format(r, B(29) | B(30) | B(63)), "2.00;300");
}

// Bit 4 gives month/day and time, quoted in CSV mode; bit 32, in the high half, gives the full
// date in the store's format; bit 27 gives the time alone; bit 28 the full date quoted.
TEST_F(FormatTest, DateColumns) {
    ResultRecord r = Record(2, 1, 9);
    r.DateTime = BcdDateTime{0x01, 0x13, 0x23, 0x24, 0x05, 0x04}; // 2013-01-24 15:04:05
    EXPECT_EQ(Format(r, B(4)), "01/24 15:04");
    EXPECT_EQ(Format(r, B(4) | B(63)), "\"01/24 15:04\"");
    EXPECT_EQ(Format(r, B(32)), "2013/01/24 15:04");
    EXPECT_EQ(Format(r, B(27) | B(63)), "15:04");
    EXPECT_EQ(Format(r, B(2) | B(28) | B(63)), "01;\"2013/01/24 15:04\"");
}

// The CSV masks give 29 fields, so 28 separators, the same count as the header line; the index is
// not zero-padded there.
TEST_F(FormatTest, CsvLineHasTwentyNineFields) {
    ResultRecord r = Record(4, 2, 1);
    r.DateTime = BcdDateTime{0x01, 0x13, 0x12, 0x24, 0x00, 0x30};
    std::string line;
    db_->FormatResult(&r, line, TDBase::kCsvMaskLow, TDBase::kCsvMaskHigh);
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 28);
    EXPECT_EQ(line.substr(0, 27), "04;02;1;\"2013/01/24 00:30\";");
    std::string header = TDBase::CsvHeaderLine(";");
    EXPECT_EQ(std::count(header.begin(), header.end(), ';'), 28);
}

// A value format must hold exactly one floating-point conversion (f, e, g or G, with flags, width
// and precision); %% is literal text, while integer, string, %n, incomplete and doubled
// conversions, plain text and the empty string are refused.
TEST_F(FormatTest, ValueFormatValidation) {
    struct Case {
        const char* format;
        bool ok;
    };
    const Case cases[] = {{"%1.2f", true}, {"%.3e mm", true},  {"%%%g%%", true}, {"%d", false},
                          {"%s", false},   {"%f%f", false},    {"plain", false}, {"%1.2", false},
                          {"%n", false},   {"%-+08.3G", true}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TDBase::IsValueFormat(c.format), c.ok) << c.format;
}

TEST_F(FormatTest, ControllerDate) {
    db_->SetDateFormat("yyyy/mm/dd");
    EXPECT_EQ(db_->ControllerDateText(13, 1, 24, 3, 4, 5, false), "2013/01/24 03:04:05");
    // With the last argument true the parts are BCD: 0x13 and plain 13 decode alike.
    EXPECT_EQ(db_->ControllerDateText(0x13, 0x01, 0x24, 0x03, 0x04, 0x05, true),
              "2013/01/24 03:04:05");
    auto plain = db_->FormatControllerDate(13, 1, 24, 3, 4, 5, false);
    auto bcd = db_->FormatControllerDate(0x13, 0x01, 0x24, 0x03, 0x04, 0x05, true);
    ASSERT_TRUE(plain && bcd);
    EXPECT_DOUBLE_EQ(*plain, *bcd);
    // 2013-01-24 is day 41298 after 1899-12-30.
    EXPECT_NEAR(*plain, 41298.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0, 1e-9);

    // Invalid parts are an explicit failure, not an exception.
    EXPECT_FALSE(db_->FormatControllerDate(13, 13, 1, 0, 0, 0, false));
    // 0x1A is no BCD digit pair, and February 30 below does not exist; both give an empty result.
    EXPECT_FALSE(db_->FormatControllerDate(0x13, 0x1A, 0x01, 0, 0, 0, true));
    EXPECT_FALSE(db_->FormatControllerDate(13, 2, 30, 0, 0, 0, false));

    db_->SetDateFormat("dd.mm.yyyy");
    // Here the dots of the format come out as / while the day-month-year order is kept.
    EXPECT_EQ(db_->ControllerDateText(13, 1, 24, 3, 4, 5, false), "24/01/2013 03:04:05");
    db_->SetDateFormat("mm/dd/yyyy");
    EXPECT_EQ(db_->ControllerDateText(13, 1, 24, 3, 4, 5, false), "01/24/2013 03:04:05");
    // A format with no date parts gives a present value of 0.0 rather than an empty result.
    db_->SetDateFormat("ee");
    auto none = db_->FormatControllerDate(13, 1, 24, 3, 4, 5, false);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, 0.0);
}

// The parts of a date-time value.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// Splits a date value with DecodeDate and DecodeTime, dropping the milliseconds.
Parts PartsOf(TDateTime v) {
    Parts p;
    int msec = 0;
    DecodeDate(v, p.year, p.month, p.day);
    DecodeTime(v, p.hour, p.minute, p.second, msec);
    return p;
}

// Hours are kept in a 12-hour BCD form: midnight is 0x12, 1 to 11 are themselves, and after noon
// 0x20 is added, so 12 is 0x32, 13 is 0x21 and 23 is 0x31; each case round-trips to the same hour.
TEST(ControllerDateTest, TwelveHourBcdHours) {
    struct Case {
        int hour, minute;
        uint8_t bcdHour, bcdMinute;
    };
    const Case cases[] = {{0, 30, 0x12, 0x30}, {12, 5, 0x32, 0x05}, {23, 59, 0x31, 0x59},
                          {1, 0, 0x01, 0x00},  {11, 0, 0x11, 0x00}, {13, 0, 0x21, 0x00}};
    for (const auto& c : cases) {
        TDateTime p = 0;
        ASSERT_TRUE(TryEncodeDateTime(2024, 2, 29, c.hour, c.minute, 7, p));
        BcdDateTime b{};
        ASSERT_TRUE(EncodeBcdDateTime(p, b));
        EXPECT_EQ(b.Hour, c.bcdHour) << c.hour;
        EXPECT_EQ(b.Minute, c.bcdMinute) << c.hour;
        EXPECT_EQ(b.Year, 0x24);
        EXPECT_EQ(b.Day, 0x29);
        TDateTime back = 0;
        ASSERT_TRUE(DecodeBcdDateTime(b, back));
        EXPECT_EQ(PartsOf(back).hour, c.hour);
        EXPECT_EQ(PartsOf(back).minute, c.minute);
        EXPECT_EQ(PartsOf(back).year, 2024);
    }
    // 0x1A is no BCD digit pair, so decoding fails.
    BcdDateTime bad{0x01, 0x13, 0x1A, 0x24, 0, 0};
    TDateTime out = 0;
    EXPECT_FALSE(DecodeBcdDateTime(bad, out));
}

TEST(ControllerDateTest, DateValueRoundTrip) {
    TDateTime v = 0;
    ASSERT_TRUE(TryEncodeDateTime(2013, 1, 24, 15, 4, 5, v));
    BcdDateTime b{};
    ASSERT_TRUE(EncodeBcdDateTime(v, b));
    TDateTime back = 0;
    ASSERT_TRUE(DecodeBcdDateTime(b, back));
    Parts q = PartsOf(back);
    EXPECT_EQ(q.year, 2013);
    EXPECT_EQ(q.month, 1);
    EXPECT_EQ(q.day, 24);
    EXPECT_EQ(q.hour, 15);
    EXPECT_EQ(q.minute, 4);
    EXPECT_EQ(q.second, 5);
    // Day numbers count from 1899-12-30; the time of day is the fraction.
    EXPECT_DOUBLE_EQ(v, 41298.0 + (15 * 3600 + 4 * 60 + 5) / 86400.0);
    TDateTime t = -1;
    ASSERT_TRUE(TryEncodeDateTime(1899, 12, 30, 0, 0, 0, t));
    EXPECT_EQ(t, 0.0);
    ASSERT_TRUE(TryEncodeDateTime(2000, 2, 29, 12, 0, 0, t));
    // 2000 is a leap year: 36585 days after 1899-12-30 is 29 February, and the .5 is noon; 2013
    // below is not a leap year.
    EXPECT_EQ(t, 36585.5);
    EXPECT_FALSE(TryEncodeDateTime(2013, 2, 29, 0, 0, 0, t));
    // The controller's clock takes the whole seconds: 23:59:59.6 stays on
    // its day, never the next day's 00:00:00.
    ASSERT_TRUE(EncodeBcdDateTime(41298.0 - 0.4 / 86400.0, b));
    ASSERT_TRUE(DecodeBcdDateTime(b, back));
    q = PartsOf(back);
    EXPECT_EQ(q.day, 23);
    EXPECT_EQ(q.hour, 23);
    EXPECT_EQ(q.minute, 59);
    EXPECT_EQ(q.second, 59);
    q = PartsOf(36585.5);
    EXPECT_EQ(q.month, 2);
    EXPECT_EQ(q.day, 29);
    EXPECT_EQ(q.hour, 12);
}

// A channel line is number, code (0 to 65535), scale selector (0 to 3) and name, at least 10
// characters in all; each line below failing a check is dropped, so two of eleven survive.
TEST(WaveChannelTest, ChannelListLines) {
    WaveChannelList list;
    list.AddLine("00,12,2,Torque");
    list.AddLine("; 01,13,1,Comment");
    list.AddLine("1,0,A");             // shorter than 10 characters
    list.AddLine("02,70000,1,TooBig"); // code outside 0..65535
    list.AddLine("03,14,7,BadScale");  // scale selector outside 0..3
    list.AddLine("04,-1,1,Negative");
    // The quotes and trailing carriage return do not end up in the name.
    list.AddLine("05,15,0,\"Motor current\"\r");
    list.AddLine("12,2,Torque");        // the scale item is "Torque": no channel
    list.AddLine("06,16,x,NotANumber"); // scale selector not a number
    list.AddLine("07,17,1,\"\"");       // empty name
    list.AddLine("08,18,1,   ,");       // blank name
    ASSERT_EQ(list.Entries().size(), 2u);
    // Each entry packs the scale selector in the high 16 bits and the code in the low 16: scale 2
    // and code 12 give 0x0002000C.
    EXPECT_EQ(list.Entries()[0].Value, 0x0002000Cu);
    int scale = -1;
    std::string name;
    ASSERT_TRUE(list.Find(12, &scale, &name));
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(name, "Torque");
    ASSERT_TRUE(list.Find(15, &scale, &name));
    EXPECT_EQ(scale, 0);
    EXPECT_EQ(name, "Motor current");
    scale = 9;
    name = "keep";
    // A code with no entry returns false and leaves both outputs as they were.
    EXPECT_FALSE(list.Find(13, &scale, &name));
    EXPECT_EQ(scale, 9);
    EXPECT_EQ(name, "keep");
}

// Items split at commas and also at blanks outside quotes, so "b c" d gives two items; an empty
// item between commas is kept and a doubled quote inside quotes is one quote.
TEST(WaveChannelTest, CommaTextSplitting) {
    auto items = SplitCommaText("a, \"b c\" d,,\"e\"\"f\"");
    std::vector<std::string> expected = {"a", "b c", "d", "", "e\"f"};
    EXPECT_EQ(items, expected);
}

TEST_F(FormatTest, FileNameDateFormat) {
    db_->SetDateFormat("yyyy/MM/dd");
    // The file-name date format is the date format with / changed to -, so the same record gives
    // 2013-01-24 or 24-01-2013.
    EXPECT_EQ(db_->FileDateFormat, "yyyy-MM-dd");
    EXPECT_EQ(db_->DayText(BcdDateTime{0x01, 0x13, 0x22, 0x24, 0x09, 0x07}), "2013-01-24");
    db_->SetDateFormat("dd/MM/yyyy");
    EXPECT_EQ(db_->DayText(BcdDateTime{0x01, 0x13, 0x22, 0x24, 0x09, 0x07}), "24-01-2013");
    // A date that is no date gives no day (nothing is filed under it).
    EXPECT_EQ(db_->DayText(BcdDateTime{0x13, 0x13, 0x22, 0x24, 0x09, 0x07}), "");
}

} // namespace
