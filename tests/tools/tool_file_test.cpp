// Tool files (".gtl"): the four sections and their keys in order, the
// formats and scale rules, values that do not fit their field, and the Open
// and Save buttons of the tool window with their warning.
#include "platform/Locale.h"
#include "platform/Profile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderState.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

using namespace tool_test;

namespace {

// Each test gets its own temporary folder. File writes t.gtl there with the given text and returns
// its path, so each call replaces the previous file.
class ToolFile : public ::testing::Test {
protected:
    // A file of the given sections' text.
    std::string File(const std::string& text) const { return dir_.Write("t.gtl", text); }
    // With the default "?", a key missing from the file reads as "?" rather than as an empty
    // value.
    std::string Value(const std::string& section, const std::string& key) const {
        return GetPrivateProfileString(section, key, "?", dir_ / "t.gtl");
    }
    TempDir dir_;
};

// The emulator's tool with the reserved words cleared, as a file keeps it.
ToolRecord FileTool() {
    // Reading a file clears the reserved words, so a record meant to equal one read back from a
    // file must start with them at zero.
    ToolRecord r = EmulatorTool();
    std::memset(r.Reserved64, 0, sizeof r.Reserved64);
    r.Reserved83 = 0;
    std::memset(r.Reserved90, 0, sizeof r.Reserved90);
    r.Reserved123 = 0;
    std::memset(r.Reserved132, 0, sizeof r.Reserved132);
    r.Reserved143 = 0;
    return r;
}

// A name of the record as the controller holds it: `bytes`, the rest NUL.
void SetName(char (&field)[16], std::string_view bytes) {
    // Clearing first leaves every byte after the name as NUL. A name of 16 bytes or more fills the
    // field with no terminator, and a longer one is cut at 16.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), sizeof field));
}

// Field by field, as the record's 16-bit words (reserved words included).
void ExpectSameRecord(const ToolRecord& got, const ToolRecord& want) {
    // Comparing 16-bit words instead of one memcmp reports which word differs, with padding and
    // reserved words counted like any other field.
    uint16_t a[sizeof got / 2], b[sizeof want / 2];
    std::memcpy(a, &got, sizeof a);
    std::memcpy(b, &want, sizeof b);
    for (std::size_t i = 0; i < std::size(a); ++i)
        EXPECT_EQ(a[i], b[i]) << "word " << i;
}

// The writer must emit the four sections in this order, with Tool parametor holding 33 keys from
// Full_scale to LoadCorrectionC and Trq-Curnt_Gain as the nineteenth.
TEST_F(ToolFile, FourSectionsWithEveryKeyInOrder) {
    const ToolRecord r = EmulatorTool();
    ASSERT_TRUE(TCTool::WriteToolFile(dir_ / "t.gtl", &r));
    const std::string file = dir_ / "t.gtl";
    EXPECT_EQ(GetPrivateProfileSectionNames(file),
              (std::vector<std::string>{"Tool parametor", "Basic parametor", "Gain parametor",
                                        "Motor parameter"}));
    const auto tool = GetPrivateProfileKeys("Tool parametor", file);
    ASSERT_EQ(tool.size(), 33u);
    EXPECT_EQ(tool.front(), "Full_scale");
    EXPECT_EQ(tool[18], "Trq-Curnt_Gain");
    EXPECT_EQ(tool.back(), "LoadCorrectionC");
    EXPECT_EQ(GetPrivateProfileKeys("Basic parametor", file),
              (std::vector<std::string>{"orgn_drct", "orgn_spd_Q16", "creep_spd_Q16",
                                        "orgn_snsr_lgic", "target"}));
    EXPECT_EQ(GetPrivateProfileKeys("Gain parametor", file).size(), 20u);
    const auto motor = GetPrivateProfileKeys("Motor parameter", file);
    ASSERT_EQ(motor.size(), 12u);
    EXPECT_EQ(motor.front(), "Encoder_type");
    EXPECT_EQ(motor.back(), "i_Smax_Q16_if");
}

TEST_F(ToolFile, ValuesAreWrittenInTheirFormatsWithAPointInEveryLocale) {
    ToolRecord r = EmulatorTool();
    r.CAL_voltage = 123;
    r.Override_rate = -5;
    r.Full_scale = 12.5f;
    r.La_Q16 = 0.00123f;
    r.orgn_spd_Q16 = 299.6f;
    r.kp_omega_Q16 = 1.2341f;
    r.LoadCorrectionA[0] = 12;
    r.LoadCorrectionA[1] = 0;
    r.Offset_gear = 65535;
    // A comma separator is forced only around the write, to show the file still uses a point. It
    // is reset before the assert, so a failed write cannot leave it set.
    SetDecimalSeparatorOverride(',');
    const bool written = TCTool::WriteToolFile(dir_ / "t.gtl", &r);
    SetDecimalSeparatorOverride(0);
    ASSERT_TRUE(written);
    // Worked examples: CAL_voltage 123 is written as 1.23 and Override_rate -5 as -0.50.
    // LoadCorrectionA {12, 0} becomes 12 with no decimals, orgn_spd_Q16 299.6 becomes 300 and
    // kp_omega_Q16 1.2341 becomes 1.234. Offset_gear 65535 is written unsigned.
    const struct {
        const char* section;
        const char* key;
        const char* text;
    } cases[] = {
        {"Tool parametor", "CAL_voltage", "1.23"},
        {"Tool parametor", "Override_rate", "-0.50"},
        {"Tool parametor", "Full_scale", "12.50"},
        {"Tool parametor", "Lead", "5.00"},
        {"Tool parametor", "Trq-Curnt_Offset", "-2.50"},
        {"Tool parametor", "LoadCorrectionA", "12"},
        {"Tool parametor", "LoadCorrectionB", "-12"},
        {"Tool parametor", "LoadCorrectionC", "0.5"},
        {"Tool parametor", "Offset_gear", "65535"},
        {"Tool parametor", "Tool_type_name", "SP-50KN-A"},
        {"Basic parametor", "orgn_drct", "-1"},
        {"Basic parametor", "orgn_spd_Q16", "300"},
        {"Gain parametor", "kp_omega_Q16", "1.234"},
        {"Gain parametor", "in_position", "-20"},
        {"Motor parameter", "enc_offset", "-120"},
        {"Motor parameter", "La_Q16", "0.00123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.section, c.key), c.text) << c.key;
}

TEST_F(ToolFile, ARoundTripKeepsEveryFieldAndClearsTheReservedWords) {
    const ToolRecord written = EmulatorTool();
    ASSERT_TRUE(TCTool::WriteToolFile(dir_ / "t.gtl", &written));
    ToolRecord read;
    // Filling the target with 0x5A first means any byte the reader fails to set, reserved words
    // included, shows up in the memcmp below.
    std::memset(&read, 0x5A, sizeof read);
    ASSERT_TRUE(TCTool::ReadToolFile(dir_ / "t.gtl", &read));
    const ToolRecord expected = FileTool();
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);
    EXPECT_EQ(read.CAL_voltage, 250);
    EXPECT_EQ(read.Override_rate, -5);
    EXPECT_EQ(read.LoadCorrectionA[0], 1250);
    EXPECT_EQ(read.LoadCorrectionA[1], 3);
}

TEST_F(ToolFile, ScaledWordsAndDecimalTextsReadBackExactly) {
    // LoadCorrectionA is two words: the digits as an integer and the count of decimals, so 1.250
    // is stored as 1250 with 3.
    constexpr std::size_t kA = offsetof(ToolRecord, LoadCorrectionA);
    const struct {
        const char* key;
        std::size_t offset;
        const char* text;
        int16_t word, decimals; // the word, or digits and decimals
    } cases[] = {
        {"CAL_voltage", offsetof(ToolRecord, CAL_voltage), "1.23", 123, 0},
        {"CAL_voltage", offsetof(ToolRecord, CAL_voltage), "abc", 0, 0},
        {"Override_rate", offsetof(ToolRecord, Override_rate), "-0.50", -5, 0},
        {"Lead", offsetof(ToolRecord, Lead), "0.29", 29, 0},
        {"Full_scale_out", offsetof(ToolRecord, Full_scale_out), "-1.15", -115, 0},
        {"TrqCoef", offsetof(ToolRecord, TrqCoef), "655.35", -1, 0},
        {"LoadCorrectionA", kA, "1.250", 1250, 3},
        {"LoadCorrectionA", kA, "-12", -12, 0},
        {"LoadCorrectionA", kA, "", 0, 0},
        {"LoadCorrectionA", kA, "7.", 7, 0},
        {"LoadCorrectionA", kA, "-0.0125", -125, 4},
    };
    // Cases of note: "abc" reads as 0 without refusing the file, "7." gives 7 with no decimals,
    // and an empty value gives 0 and 0. TrqCoef 655.35 becomes the unsigned word 65535, which
    // reads as -1 through int16_t.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        ToolRecord r{};
        ASSERT_TRUE(TCTool::ReadToolFile(
            File(std::string("[Tool parametor]\n") + c.key + "=" + c.text + "\n"), &r));
        // Two words are read at each field's offset. The second is checked only for
        // LoadCorrectionA, where it holds the decimals.
        int16_t words[2];
        std::memcpy(words, reinterpret_cast<const char*>(&r) + c.offset, sizeof words);
        EXPECT_EQ(words[0], c.word);
        if (c.offset == kA) {
            EXPECT_EQ(words[1], c.decimals);
        }
    }
}

TEST_F(ToolFile, NamesFillTheirSixteenCharactersAndLongerOnesAreCut) {
    ToolRecord r{};
    ASSERT_TRUE(TCTool::ReadToolFile(File("[Tool parametor]\n"
                                          "Tool_type_name=ABCDEFGHIJKLMNOP\n"
                                          "Motor_type_name=0123456789ABCDEFGHIJ\n"
                                          "Model_number=M\n"),
                                     &r));
    EXPECT_EQ(std::string(r.Tool_type_name, 16), "ABCDEFGHIJKLMNOP");
    // A name longer than 16 bytes is cut to 16 with no terminator, and a short one is padded with
    // NUL.
    EXPECT_EQ(std::string(r.Motor_type_name, 16), "0123456789ABCDEF");
    EXPECT_EQ(std::string(r.Model_number, 2), std::string("M\0", 2));
    EXPECT_EQ(r.Encoder_type, 0); // the field after the names is untouched

    // A cut never leaves half of a character: the "Ä" on bytes 16 and 17 goes.
    ASSERT_TRUE(TCTool::ReadToolFile(File("[Tool parametor]\n"
                                          "Tool_type_name=ABCDEFGHIJKLMNO\xC3\x84Z\n"),
                                     &r));
    // The cut lands inside a two-byte character, so its first byte is dropped too and a NUL takes
    // the sixteenth place.
    EXPECT_EQ(std::string(r.Tool_type_name, 16), std::string("ABCDEFGHIJKLMNO\0", 16));
}

TEST_F(ToolFile, AMissingSectionReadsAsZeros) {
    ToolRecord r{};
    ASSERT_TRUE(TCTool::ReadToolFile(File("[Tool parametor]\nacc_time=120\n"
                                          "[Gain parametor]\nkp_id_Q16=0.75\n"
                                          "[Motor parameter]\nmag_pole_N=8\n"),
                                     &r));
    EXPECT_EQ(r.acc_time, 120);
    EXPECT_EQ(r.kp_id_Q16, 0.75f);
    EXPECT_EQ(r.mag_pole_N, 8);
    // With no Basic parametor section, its fields end as zero while the other sections are still
    // read.
    EXPECT_EQ(r.orgn_drct, 0);
    EXPECT_EQ(r.orgn_spd_Q16, 0.0f);
    EXPECT_EQ(r.creep_spd_Q16, 0.0f);
    EXPECT_EQ(r.orgn_snsr_lgic, 0);
    EXPECT_EQ(r.target, 0);
}

TEST_F(ToolFile, AValueThatDoesNotFitItsFieldRefusesTheWholeFile) {
    const char* cases[] = {
        "[Tool parametor]\nacc_time=70000\n",           "[Tool parametor]\nCAL_alowance=-32769\n",
        "[Tool parametor]\nEncoder_Pulse=2147483648\n", "[Tool parametor]\nCAL_voltage=655.36\n",
        "[Tool parametor]\nOverride_rate=-3276.9\n",    "[Motor parameter]\nLa_Q16=-1e39\n",
        "[Tool parametor]\nGear_rate=1e39\n",           "[Tool parametor]\nLoadCorrectionB=99999\n",
    };
    // Each text overflows its field: a 16-bit word, a 32-bit integer, a scaled word such as
    // CAL_voltage above 655.35, a float beyond its range, or LoadCorrectionB. The reader must
    // return false and leave acc_time at its sentinel 321.
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ToolRecord r{};
        r.acc_time = 321;
        EXPECT_FALSE(TCTool::ReadToolFile(File(text), &r));
        EXPECT_EQ(r.acc_time, 321);
    }
    ToolRecord r{};
    // A file that does not exist is refused as well.
    EXPECT_FALSE(TCTool::ReadToolFile(dir_ / "missing.gtl", &r));
}

TEST_F(ToolFile, EverySixteenBitFieldTakesOnlyItsOwnRange) {
    const struct {
        const char* line;
        bool taken;
        std::size_t offset;
        int16_t word; // the field's 16 bits
    } cases[] = {
        {"[Tool parametor]\nacc_time=65535\n", true, offsetof(ToolRecord, acc_time), -1},
        {"[Tool parametor]\nacc_time=-1\n", false, 0, 0},
        {"[Tool parametor]\nOffset_gear=-32768\n", false, 0, 0},
        {"[Basic parametor]\norgn_drct=-32768\n", true, offsetof(ToolRecord, orgn_drct), -32768},
        {"[Basic parametor]\norgn_drct=40000\n", false, 0, 0},
        {"[Motor parameter]\nenc_offset=32767\n", true, offsetof(ToolRecord, enc_offset), 32767},
        {"[Motor parameter]\nenc_offset=32768\n", false, 0, 0},
        {"[Tool parametor]\nLoadCorrectionFlg=65535\n", false, 0, 0},
        {"[Tool parametor]\nLoadCorrectionFlg=-1\n", true, offsetof(ToolRecord, LoadCorrectionFlg),
         -1},
        {"[Tool parametor]\nCAL_voltage=655.35\n", true, offsetof(ToolRecord, CAL_voltage), -1},
        {"[Tool parametor]\nCAL_voltage=-0.01\n", false, 0, 0},
        {"[Tool parametor]\nOverride_rate=3276.7\n", true, offsetof(ToolRecord, Override_rate),
         32767},
        {"[Tool parametor]\nOverride_rate=3276.8\n", false, 0, 0},
        {"[Tool parametor]\nFull_scale_out=-327.68\n", true, offsetof(ToolRecord, Full_scale_out),
         -32768},
        {"[Tool parametor]\nFull_scale_out=400.00\n", false, 0, 0},
    };
    // The table fixes each field's signedness. acc_time and Offset_gear are unsigned, while
    // orgn_drct, enc_offset and LoadCorrectionFlg are signed. CAL_voltage is unsigned in
    // hundredths, Override_rate signed in tenths and Full_scale_out signed in hundredths, so
    // Full_scale_out -327.68 is the word -32768.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ToolRecord r{};
        r.acc_time = 321;
        ASSERT_EQ(TCTool::ReadToolFile(File(c.line), &r), c.taken);
        if (!c.taken) {
            EXPECT_EQ(r.acc_time, 321); // the record is left as it was
            continue;
        }
        int16_t word = 0;
        // The word is read back as int16_t, so an unsigned field's 65535 is expected as -1.
        std::memcpy(&word, reinterpret_cast<const char*>(&r) + c.offset, sizeof word);
        EXPECT_EQ(word, c.word);
    }
}

// Read, write, read again: the same record, field by field, with the
// decimal point of either locale.
TEST_F(ToolFile, WhatIsReadIsWrittenBackUnchanged) {
    // Each text stresses the reader: quoted names, cut UTF-8, single-byte bytes, fields at their
    // limits, and numbers in hexadecimal, exponent or unparseable form.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"names with blanks, quotes and separators",
         "[Tool parametor]\nTool_type_name=\" SP 50 \"\nMotor_type_name='\"Q\"'\n"
         "Model_number=A=B;C,\"D\n"},
        {"names of UTF-8 characters cut at sixteen bytes",
         "[Tool parametor]\nTool_type_name=\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC"
         "\xC3\x9F\xC3\xA9\xC3\xA8\nMotor_type_name=\xE6\x97\xA5\xE6\x9C\xAC\n"},
        {"an old single-byte file",
         "[Tool parametor]\r\nTool_type_name=Caf\xE9 \xC4\x80\r\n"
         "Motor_type_name=\x81\x8D\xFF\r\nModel_number=0123456789ABCDEFG\r\n"},
        {"every 16-bit field at its edges",
         "[Tool parametor]\nacc_time=65535\nOverride_rate=-3276.80\nCAL_voltage=655.35\n"
         "LoadCorrectionFlg=-1\nLoadCorrectionA=-0.000032768\nLoadCorrectionB=32767\n"
         "LoadCorrectionC=0.\n[Basic parametor]\norgn_drct=-32768\n"
         "[Motor parameter]\nenc_offset=32767\n"},
        {"numbers in other spellings",
         "[Tool parametor]\nFull_scale=1e3\nGear_rate=abc\nacc_time=$FF\n"
         "Encoder_Pulse=-2147483648\nTrqInpMax=340282346638528859811704183484516925440\n"
         "[Gain parametor]\nkp_omega_Q16=-0.125\nin_position=0x7FFFFFFF\n"},
    };
    // The whole table runs once with a point and once with a comma as the locale's separator; the
    // override is reset after both passes.
    for (const char decimal : {'.', ','}) {
        SetDecimalSeparatorOverride(decimal);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", decimal separator " + decimal);
            ToolRecord first{}, again{};
            ASSERT_TRUE(TCTool::ReadToolFile(File(c.text), &first));
            ASSERT_TRUE(TCTool::WriteToolFile(dir_ / "written.gtl", &first));
            ASSERT_TRUE(TCTool::ReadToolFile(dir_ / "written.gtl", &again));
            // The record read back is compared with the first record, not with the text, because
            // the written text need not keep the original spelling.
            ExpectSameRecord(again, first);
            // Removing the written file lets the next case start with no file.
            std::filesystem::remove(dir_ / "written.gtl");
        }
    }
    SetDecimalSeparatorOverride(0);
    // The names as read: the quotes taken off, the single-byte file's bytes.
    ToolRecord r{};
    ASSERT_TRUE(TCTool::ReadToolFile(File(cases[0].text), &r));
    // Double quotes around a name are taken off, and the blanks inside them are kept.
    EXPECT_EQ(std::string(r.Tool_type_name), " SP 50 ");
    // Outer single quotes are taken off too, leaving the inner double quotes.
    EXPECT_EQ(std::string(r.Motor_type_name), "\"Q\"");
    // Only the first equals sign splits the line; the rest, with its semicolon, comma and lone
    // quote, stays in the name.
    EXPECT_EQ(std::string(r.Model_number), "A=B;C,\"D");
    ASSERT_TRUE(TCTool::ReadToolFile(File(cases[2].text), &r));
    // The single-byte file's bytes come back as they are, and the 17-character model number is cut
    // to 16.
    EXPECT_EQ(std::string(r.Tool_type_name), "Caf\xE9 \xC4\x80");
    EXPECT_EQ(std::string(r.Motor_type_name), "\x81\x8D\xFF");
    EXPECT_EQ(std::string(r.Model_number, 16), "0123456789ABCDEF");
}

// A record received from a controller: its names come back with the bytes
// the controller holds, blanks and all, whether UTF-8 or not.
TEST_F(ToolFile, AReceivedRecordComesBackFromItsFileAsReceived) {
    const struct {
        const char* what;
        std::function<void(ToolRecord&)> edit;
        std::vector<std::string> lines; // in the file as written
    } cases[] = {
        {"names with blanks at their ends",
         [](ToolRecord& r) {
             SetName(r.Tool_type_name, "  SP-50KN-A     ");
             SetName(r.Motor_type_name, "'M'");
             SetName(r.Model_number, "\"\"");
         },
         {}},
        {"names with a blank at one end only",
         [](ToolRecord& r) {
             // A blank at one end only makes the writer quote the name, as the expected lines of
             // this case show.
             SetName(r.Tool_type_name, "SP-50 ");
             SetName(r.Motor_type_name, " M-3");
         },
         {"Tool_type_name=\"SP-50 \"", "Motor_type_name=\" M-3\""}},
        {"names that are not UTF-8",
         [](ToolRecord& r) {
             SetName(r.Tool_type_name, "Pr\xFC"
                                       "fkopf 50 kN \x80\x81");
             SetName(r.Motor_type_name, "M\xC3\xB6tor");     // UTF-8 beside them
             SetName(r.Model_number, "ABCDEFGHIJKLMNO\xC3"); // half a character
         },
         {}},
        {"numbers at their fields' edges",
         [](ToolRecord& r) {
             // Float and integer extremes, the unsigned Lead at 65535 and nine decimals for
             // LoadCorrectionA must all survive the text form exactly.
             r.Full_scale = std::numeric_limits<float>::max();
             r.Gear_rate = -std::numeric_limits<float>::max();
             r.orgn_drct = -32768;
             r.Override_rate = 32767;
             r.Lead = 65535;
             r.LoadCorrectionA[0] = -32768;
             r.LoadCorrectionA[1] = 9;
             r.Encoder_Pulse = std::numeric_limits<int32_t>::min();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from FileTool keeps the reserved words at zero, so ExpectSameRecord can demand
        // every word back after the round trip.
        ToolRecord received = FileTool();
        c.edit(received);
        ASSERT_TRUE(TCTool::WriteToolFile(dir_ / "t.gtl", &received));
        ToolRecord read{};
        ASSERT_TRUE(TCTool::ReadToolFile(dir_ / "t.gtl", &read));
        ExpectSameRecord(read, received);
        // Each expected line must stand whole between a newline and a CR LF, so the writer ends
        // its lines with CR LF.
        for (const std::string& line : c.lines)
            EXPECT_NE(dir_.Read("t.gtl").find("\n" + line + "\r\n"), std::string::npos) << line;
        // Written again over itself, the file does not change.
        const std::string once = dir_.Read("t.gtl");
        ASSERT_TRUE(TCTool::WriteToolFile(dir_ / "t.gtl", &read));
        EXPECT_EQ(dir_.Read("t.gtl"), once);
        std::filesystem::remove(dir_ / "t.gtl");
    }
}

TEST_F(ToolFile, NamesTheWriterCannotWriteRefuseTheFile) {
    for (const std::string& line :
         {std::string("Tool_type_name=AB\rCD"), std::string("Motor_type_name=AB\0CD", 22)}) {
        SCOPED_TRACE(line);
        ToolRecord r{};
        EXPECT_FALSE(TCTool::ReadToolFile(File("[Tool parametor]\n" + line + "\n"), &r));
    }
}

TEST_F(ToolFile, NamesThatAreNotUtf8KeepTheFilesOtherText) {
    ToolRecord r = FileTool();
    // A name that is not UTF-8 makes the file single-byte, yet the UTF-8 text already in the Notes
    // section must come back unchanged.
    SetName(r.Tool_type_name, "Caf\xE9");
    File("[Notes]\nBy=J\xC3\xB6rg\n");
    ASSERT_TRUE(TCTool::WriteToolFile(dir_ / "t.gtl", &r));
    EXPECT_EQ(Value("Notes", "By"), "J\xC3\xB6rg");
    ToolRecord read{};
    ASSERT_TRUE(TCTool::ReadToolFile(dir_ / "t.gtl", &read));
    EXPECT_EQ(std::string(read.Tool_type_name), "Caf\xE9");

    // Text that a single-byte file cannot hold: the record is refused and
    // the file stays as it was.
    const std::string path = File("[Notes]\nBy=\xE6\x97\xA5\xE6\x9C\xAC\n");
    EXPECT_FALSE(TCTool::WriteToolFile(path, &r));
    EXPECT_EQ(dir_.Read("t.gtl"), "[Notes]\nBy=\xE6\x97\xA5\xE6\x9C\xAC\n");
}

// A record the writer refuses, or a disk that cannot take the file: the
// existing file stays as it was and no new or partial file appears.
TEST_F(ToolFile, AFailedWriteLeavesTheFolderAsItWas) {
    const ToolRecord good = EmulatorTool();
    ToolRecord badDecimals = good;
    badDecimals.LoadCorrectionC[1] = 12;
    ToolRecord notANumber = good;
    notANumber.Gear_rate = std::numeric_limits<float>::quiet_NaN();
    ToolRecord infinite = good;
    infinite.La_Q16 = -std::numeric_limits<float>::infinity();
    // Three records have no text form, and two limits let a file grow to only 37 bytes or 1 byte.
    // Each case must fail and leave the folder unchanged.
    const struct {
        const char* what;
        const ToolRecord* record;
        long limit; // bytes a file may grow to, 0 no limit
    } cases[] = {
        {"decimals outside 0..9", &badDecimals, 0},
        {"a float that is no number", &notANumber, 0},
        {"an infinite float", &infinite, 0},
        {"a nearly full disk", &good, 37},
        {"a full disk", &good, 1},
    };
    for (const auto& c : cases) {
        // Each case runs over an existing file and again to a new name, so neither a changed old
        // file nor a leftover new one can pass.
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", over a file" : ", to a new name"));
            std::filesystem::remove(dir_ / "t.gtl");
            if (existing)
                File("[Notes]\nBy=me\n[Tool parametor]\nacc_time=120\n");
            // FolderState is taken before and after the write, so any file left behind or altered
            // shows as a difference.
            const auto before = ndtest::FolderState(dir_.path());
            bool written = true;
            {
                // The size limit lives only inside this block, so it is lifted before the folder
                // is checked.
                std::optional<ndtest::FileSizeLimit> full;
                if (c.limit)
                    full.emplace(c.limit);
                written = TCTool::WriteToolFile(dir_ / "t.gtl", c.record);
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(ndtest::FolderState(dir_.path()), before);
        }
    }
}

TEST_F(ToolFile, WritingKeepsTheFilesOtherKeysAndRefusesWhatCannotBeWritten) {
    // The writer replaces only its own keys: a foreign section and an extra key in Tool parametor
    // must survive.
    File("[Notes]\nBy=me\n[Tool parametor]\nExtra=1\n");
    ToolRecord r = EmulatorTool();
    ASSERT_TRUE(TCTool::WriteToolFile(dir_ / "t.gtl", &r));
    EXPECT_EQ(Value("Notes", "By"), "me");
    EXPECT_EQ(Value("Tool parametor", "Extra"), "1");

    // Decimals outside 0..9 have no text: nothing is written.
    const std::string before = dir_.Read("t.gtl");
    r.LoadCorrectionC[1] = 12;
    EXPECT_FALSE(TCTool::WriteToolFile(dir_ / "t.gtl", &r));
    EXPECT_EQ(dir_.Read("t.gtl"), before);
    // A folder where the file should be.
    r = EmulatorTool();
    // t.gtl is a file here, so a path under it cannot be created and the write must fail.
    EXPECT_FALSE(TCTool::WriteToolFile(dir_ / "t.gtl/sub.gtl", &r));
}

// The window's Open and Save: the dialogs start in "Tool" beside the
// program, a failure warns with 9 and leaves the window's record.
class ToolFileWindow : public ToolTest {};

TEST_F(ToolFileWindow, OpenAndSaveGoThroughTheToolFolder) {
    TCTool* w = Open();
    // Both dialogs must start in the Tool folder beside the program and use the .gtl extension,
    // and the save dialog must ask before overwriting.
    const std::string folder = Path("Tool/");
    EXPECT_EQ(w->OpenDialog->InitialDir, folder);
    EXPECT_EQ(w->SaveDialog->InitialDir, folder);
    EXPECT_EQ(w->OpenDialog->DefaultExt, "gtl");
    EXPECT_EQ(w->SaveDialog->Filter, "Tool file (*.gtl)|*.gtl");
    EXPECT_NE(w->SaveDialog->Options & ofOverwritePrompt, 0u);

    Show(w, EmulatorTool());
    // Editing acc_time in the window before saving shows that the window's edit, not only the
    // shown record, reaches the file.
    w->Acm->SetText("250");
    {
        // The seam answers the file dialog with this path; Done is expected to be true once the
        // click is over.
        GTestSeam seam;
        seam.File(folder + "a.gtl");
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(GetPrivateProfileString("Tool parametor", "acc_time", "", folder + "a.gtl"), "250");

    // A second window opening the same file must show its name and value and hold them in its
    // record.
    TCTool* other = new TCTool(nullptr);
    {
        GTestSeam seam;
        seam.File(folder + "a.gtl");
        other->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(other->Tty->Caption(), "SP-50KN-A");
    EXPECT_EQ(other->Acm->Text(), "250");
    EXPECT_EQ(other->Record.acc_time, 250);
    other->Free();
}

TEST_F(ToolFileWindow, AFileThatCannotBeReadOrWrittenWarnsAndKeepsTheRecord) {
    TCTool* w = Open();
    Show(w, EmulatorTool());
    const ToolRecord before = w->Record;
    // acc_time=70000 does not fit its field, so the read fails, the warning is answered with OK,
    // and the record stays byte for byte as before.
    const std::string bad = folder_.Write("Tool/bad.gtl", "[Tool parametor]\nacc_time=70000\n");
    {
        GTestSeam seam;
        seam.File(bad).Box(IDOK, "could not be read");
        w->BitBtn1->Click();
        EXPECT_TRUE(seam.Done());
    }
    EXPECT_EQ(std::memcmp(&w->Record, &before, sizeof before), 0);
    EXPECT_EQ(w->Tty->Caption(), "SP-50KN-A");

    // A file where a folder should be stops everyone; a read-only folder
    // stops everyone but root.
    folder_.Write("Tool/plain.txt", "x");
    std::vector<std::string> targets = {Path("Tool/plain.txt/t.gtl")};
    const std::string locked = Path("Tool/locked");
    std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0555);
    // Root ignores folder permissions, so the read-only folder is a target only for other users.
    if (::geteuid() != 0)
        targets.push_back(locked + "/t.gtl");
    for (const std::string& name : targets) {
        SCOPED_TRACE(name);
        GTestSeam seam;
        seam.File(name).Box(IDOK, "could not be read or written");
        w->BitBtn2->Click();
        EXPECT_TRUE(seam.Done());
    }
    ::chmod(locked.c_str(), 0755);
}

TEST_F(ToolFileWindow, SavingToAFullDiskWarnsOnceAndLeavesTheFolderAsItWas) {
    TCTool* w = Open();
    Show(w, EmulatorTool());
    const std::string folder = Path("Tool/");
    // The 100-byte limit stops the save. Overwriting old.gtl first asks for confirmation, answered
    // with Yes, then the failure warning follows, and the folder must match its earlier state.
    folder_.Write("Tool/old.gtl", "[Tool parametor]\nacc_time=120\n");
    for (const std::string name : {"old.gtl", "new.gtl"}) {
        SCOPED_TRACE(name);
        const auto before = ndtest::FolderState(folder);
        {
            GTestSeam seam;
            seam.File(folder + name);
            if (name == "old.gtl")
                seam.Box(IDYES, "already exists");
            seam.Box(IDOK, "could not be read or written");
            // The limit is destroyed with the block, before the folder is compared.
            const ndtest::FileSizeLimit full(100);
            w->BitBtn2->Click();
            EXPECT_TRUE(seam.Done());
        }
        EXPECT_EQ(ndtest::FolderState(folder), before);
    }
}

} // namespace
