// Tool table files and motor files read into a tool record, finding a tool
// type under "ToolTable", the tool table picker and the shipped tool tables.
#include "core/access/ControllerRecords.h"
#include "core/store/DBase.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A line of at least 20 characters: the key, blanks, a comma and the value.
std::string Entry(const std::string& key, const std::string& value) {
    // Keys shorter than 20 characters are padded with blanks before the comma, and longer keys are
    // kept whole. For example, "Lead" gets 16 blanks, so Entry("Lead","12") is 23 characters
    // before the CRLF and passes the length rule that the first cases of LineKeyAndValueRules
    // show.
    std::string k = key;
    k.resize(std::max<std::size_t>(key.size(), 20), ' ');
    return k + "," + value + "\r\n";
}

// Compares byte by byte and is true for n == 0. Callers fill a record with 0x5A first, so an
// all-zero result proves the loader cleared every byte.
bool IsZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// A full 16-character field may have no terminator, so strnlen is bounded by the field size
// instead of relying on a NUL.
std::string Text16(const char (&field)[16]) {
    return std::string(field, strnlen(field, sizeof field));
}

// Each test points the executable directory at a fresh TempDir, so the ToolTable folder the
// loaders search lies under it. M1.mtr's enc_base_reso 2500 times enc_magnify 4 gives the
// Encoder_Pulse of 10000 that later tests expect.
class ToolTableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SetExeDirOverride(dir_.Dir());
        dir_.Write("ToolTable/M1.mtr",
                   Entry("EEPROM_position", "7") + Entry("Encoder_type", "2") +
                       Entry("mag_pole_N", "8") + Entry("enc_offset", "-5") +
                       Entry("ratd_crnt_Q16", "2.75") + Entry("enc_base_reso", "2500") +
                       Entry("enc_magnify", "4") + Entry("i_Smax_Q16_if", "9.5"));
    }
    // Clears the override set in SetUp; TearDown runs before dir_ is destroyed.
    void TearDown() override { SetExeDirOverride(""); }

    // A tool file with the motor file M1.mtr and the given further text.
    std::string WriteTool(const std::string& name, const std::string& more) {
        // Every tool file names M1.mtr, Motor_EEPROM_pos 3 and Gear_rate 3.5 ahead of the extra
        // lines, so a later line in `more` can override these. The returned path is the one handed
        // to the loader.
        return dir_.Write("ToolTable/" + name, Entry("Motor_type_file", "M1.mtr") +
                                                   Entry("Motor_EEPROM_pos", "3") +
                                                   Entry("Gear_rate", "3.5") + more);
    }

    // Owns the temporary folder for the lifetime of one test.
    TempDir dir_;
};

// The `lines` text is appended to a tool file. `loads` is the expected return value, and `check`
// runs only when loading succeeds, which is why refused cases leave it null.
struct LineCase {
    const char* what;
    std::string lines;
    bool loads;
    std::function<void(const ToolRecord&)> check;
};

TEST_F(ToolTableFiles, LineKeyAndValueRules) {
    // Hundredths fields are stored times 100, so Lead "12" becomes 1200, while "327.68" would
    // become 32768, one past the int16 maximum of 32767, and is refused. Scaled coefficients keep
    // their digits and a decimal count, so "3.2768" likewise needs 32768 digits and is refused.
    const std::vector<LineCase> cases = {
        {"a line of 7 characters is ignored", "Lead,12\r\n", true,
         [](const ToolRecord& r) { EXPECT_EQ(r.Lead, 0); }},
        {"the same padded to 20 is used", "Lead,12             \r\n", true,
         [](const ToolRecord& r) { EXPECT_EQ(r.Lead, 1200); }},
        {"a comment of 20 characters is ignored", ";Lead,12            \r\n", true,
         [](const ToolRecord& r) { EXPECT_EQ(r.Lead, 0); }},
        {"keys are case-sensitive", Entry("lead", "12"), true,
         [](const ToolRecord& r) { EXPECT_EQ(r.Lead, 0); }},
        {"the last line wins", Entry("Lead", "5") + Entry("Lead", "10"), true,
         [](const ToolRecord& r) { EXPECT_EQ(r.Lead, 1000); }},
        {"hundredths round toward zero after the nudge", Entry("CAL_voltage", "1.235"), true,
         [](const ToolRecord& r) { EXPECT_EQ(static_cast<int16_t>(r.CAL_voltage), 123); }},
        {"negative hundredths", Entry("CAL_voltage", "-1.235"), true,
         [](const ToolRecord& r) { EXPECT_EQ(static_cast<int16_t>(r.CAL_voltage), -123); }},
        {"0.29 survives the float error", Entry("TrqCoef", "0.29"), true,
         [](const ToolRecord& r) { EXPECT_EQ(r.TrqCoef, 29); }},
        {"scaled coefficient with decimals", Entry("LoadCorrectionA", "-0.0125"), true,
         [](const ToolRecord& r) {
             // "-0.0125" is kept as digits -125 and 4 decimals, that is -125 / 10^4.
             EXPECT_EQ(r.LoadCorrectionA[0], -125);
             EXPECT_EQ(r.LoadCorrectionA[1], 4);
         }},
        {"scaled coefficient without a point", Entry("LoadCorrectionC", "12"), true,
         [](const ToolRecord& r) {
             EXPECT_EQ(r.LoadCorrectionC[0], 12);
             EXPECT_EQ(r.LoadCorrectionC[1], 0);
         }},
        {"a long type name keeps 16 characters",
         Entry("Tool_type_name", "ABCDEFGHIJKLMNOPQRS") + Entry("Model_number", "\"M 12\""), true,
         [](const ToolRecord& r) {
             // The 19-character name is cut to its first 16 characters. The comparison takes
             // exactly 16 bytes because a full field carries no terminator.
             EXPECT_EQ(std::string(r.Tool_type_name, 16), "ABCDEFGHIJKLMNOP");
             // The surrounding quotes are removed and the inner blank survives.
             EXPECT_EQ(Text16(r.Model_number), "M 12");
         }},
        {"an unreadable decimal leaves 0 and reading goes on",
         Entry("Full_scale", "abc") + Entry("Maxmum_stroke", "50.5"), true,
         [](const ToolRecord& r) {
             // The unreadable value becomes 0 without failing the load, and the next line is still
             // applied.
             EXPECT_EQ(r.Full_scale, 0.0f);
             EXPECT_FLOAT_EQ(r.Maxmum_stroke, 50.5f);
         }},
        {"an integer that is no number is 0", Entry("CAL_mode", "x") + Entry("ZERO_mode", "2"),
         true,
         [](const ToolRecord& r) {
             EXPECT_EQ(r.CAL_mode, 0);
             EXPECT_EQ(r.ZERO_mode, 2);
         }},
        {"words, 32-bit fields and negative words",
         Entry("orgn_drct", "-1") + Entry("SpdInpMax", "65535") + Entry("itg_pos_lmt", "-70000") +
             Entry("in_position", "40"),
         true,
         [](const ToolRecord& r) {
             // A negative word, a full unsigned 16-bit value and a value needing 32 bits all load.
             EXPECT_EQ(r.orgn_drct, -1);
             EXPECT_EQ(r.SpdInpMax, 65535);
             EXPECT_EQ(r.itg_pos_lmt, -70000);
             EXPECT_EQ(r.in_position, 40);
         }},
        {"a hundredths value beyond a word is refused", Entry("Lead", "327.68"), false, nullptr},
        {"a word beyond 16 bits is refused", Entry("CAL_alowance", "65536"), false, nullptr},
        {"a negative word beyond 16 bits is refused", Entry("orgn_drct", "-32769"), false, nullptr},
        {"coefficient digits beyond 16 bits are refused", Entry("LoadCorrectionB", "3.2768"), false,
         nullptr},
        {"a coefficient of 10 decimals is refused", Entry("LoadCorrectionB", "0.0000000001"), false,
         nullptr},
        {"a float beyond its range is refused", Entry("Full_scale", "1e40"), false, nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same T.tlst, so no lines carry over from the previous case.
        const std::string path = WriteTool("T.tlst", c.lines);
        ToolRecord r;
        // The 0x5A fill makes any byte the loader does not clear show up as nonzero.
        std::memset(&r, 0x5A, sizeof r);
        EXPECT_EQ(TDBase::LoadToolTableFile(path, &r), c.loads);
        if (c.loads) {
            c.check(r);
            EXPECT_FLOAT_EQ(r.Gear_rate, 3.5f);
            // A reserved field that no line sets is zero, so the whole record was cleared before
            // reading.
            EXPECT_EQ(r.Reserved132[0], 0) << "the record is cleared first";
        } else {
            // A refusal zeroes even Gear_rate, which was read successfully earlier in the same
            // file.
            EXPECT_TRUE(IsZero(&r, sizeof r)) << "a refused file leaves a zero record";
        }
    }
}

TEST_F(ToolTableFiles, MotorFileFillsTheMotorBlock) {
    ToolRecord r{};
    ASSERT_TRUE(TDBase::LoadToolTableFile(WriteTool("T.tlst", ""), &r));
    // The motor file's EEPROM_position of 7 overrides the 3 from the tool file, so the motor file
    // is read after the tool lines.
    EXPECT_EQ(r.Motor_EEPROM_pos, 7) << "EEPROM_position replaces the tool file's value";
    EXPECT_EQ(r.Encoder_type, 2);
    EXPECT_EQ(r.mag_pole_N, 8);
    EXPECT_EQ(r.enc_offset, -5);
    EXPECT_FLOAT_EQ(r.ratd_crnt_Q16, 2.75f);
    EXPECT_FLOAT_EQ(r.i_Smax_Q16_if, 9.5f);
    // 2500 × 4 = 10000, derived from the two encoder keys in M1.mtr.
    EXPECT_EQ(r.Encoder_Pulse, 10000);

    // Standalone: the block is cleared first and the position kept without the key.
    dir_.Write("ToolTable/sub/M2.mtr", Entry("Encoder_type", "3"));
    // Twenty words, 40 bytes, the same span later checked from Encoder_type in the failure test.
    uint16_t block[20];
    std::memset(block, 0x11, sizeof block);
    uint16_t eeprom = 9;
    // The name uses a backslash and different letter case from sub/M2.mtr and is still found,
    // relative to the ToolTable folder.
    ASSERT_TRUE(TDBase::LoadMotorFile("sub\\m2.MTR", block, &eeprom));
    EXPECT_EQ(block[0], 3);
    // block + 1 spans 38 bytes, words 1 to 19. They lose their 0x11 fill, so the whole block is
    // cleared before the file is read.
    EXPECT_TRUE(IsZero(block + 1, sizeof block - 2));
    // M2.mtr has no EEPROM_position, so the value passed in stays 9.
    EXPECT_EQ(eeprom, 9);
}

TEST_F(ToolTableFiles, MotorFileFailuresKeepTheToolPart) {
    struct Case {
        const char* what;
        std::string motorLine;
        bool toolKept;
    };
    // This file lies above the ToolTable folder, so both names at 236 and 237 reach a real file
    // and their refusal is not a missing-file failure.
    dir_.Write("outside.mtr", Entry("Encoder_type", "2"));
    // The product 65535 × 65535 = 4294836225 is refused as a pulse count.
    dir_.Write("ToolTable/Big.mtr",
               Entry("enc_base_reso", "65535") + Entry("enc_magnify", "65535"));
    // 70000 does not fit a 16-bit motor word.
    dir_.Write("ToolTable/Wide.mtr", Entry("mag_pole_N", "70000"));
    const std::vector<Case> cases = {
        {"missing motor file", Entry("Motor_type_file", "None.mtr"), true},
        {"no motor file named", "", true},
        {"a name leading out of the folder", Entry("Motor_type_file", "..\\outside.mtr"), true},
        {"an absolute name", Entry("Motor_type_file", "\"" + dir_.Dir() + "outside.mtr\""), true},
        {"pulses beyond 32 bits", Entry("Motor_type_file", "Big.mtr"), false},
        {"a motor word beyond 16 bits", Entry("Motor_type_file", "Wide.mtr"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.Write(
            "ToolTable/T.tlst", Entry("Lead", "5") + Entry("Motor_EEPROM_pos", "3") + c.motorLine);
        ToolRecord r;
        std::memset(&r, 0x5A, sizeof r);
        // Every case reports failure. The record content then shows which failures keep the tool
        // lines.
        EXPECT_FALSE(TDBase::LoadToolTableFile(path, &r));
        if (c.toolKept) {
            EXPECT_EQ(r.Lead, 500);
            EXPECT_EQ(r.Motor_EEPROM_pos, 3);
            // The tool lines stay, with Lead "5" giving 500, while the motor block starting at
            // Encoder_type stays zero.
            EXPECT_TRUE(IsZero(&r.Encoder_type, 40)) << "motor block zero";
        } else {
            // An out-of-range motor value clears the entire record, tool lines included.
            EXPECT_TRUE(IsZero(&r, sizeof r));
        }
    }
    ToolRecord r;
    std::memset(&r, 0x5A, sizeof r);
    // A missing tool file also returns false and zeroes the record.
    EXPECT_FALSE(TDBase::LoadToolTableFile(dir_.Dir() + "ToolTable/Missing.tlst", &r));
    EXPECT_TRUE(IsZero(&r, sizeof r)) << "an unreadable tool file leaves a zero record";
}

TEST_F(ToolTableFiles, FindsToolTypesByNameInSubFolders) {
    // Upper-case extension, to show that case is ignored when matching.
    WriteTool("Top.TLST", Entry("Lead", "1"));
    WriteTool("B/Deep.tlst", Entry("Lead", "2"));
    // Two files share the type name Deep. The expected a\x\Deep.tlst shows "a" is searched before
    // "B".
    WriteTool("a/x/Deep.tlst", Entry("Lead", "3"));
    // Its folder name starts with ".", so this file must not be found.
    WriteTool(".hidden/Hidden.tlst", "");
    const std::string folder = TDBase::ToolTableFolder();
    struct Case {
        const char* type;
        bool found;
        const char* relative;
        int lead;
    };
    const Case cases[] = {
        {"top", true, "Top.TLST", 100},         // letter case of name and extension ignored
        {"Deep", true, "a\\x\\Deep.tlst", 300}, // depth first, sub-folders in name order
        {"Hidden", false, "", 0},               // folders beginning with "." are skipped
        {"None", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string relative = "unchanged";
        EXPECT_EQ(TDBase::FindToolTableFile(folder, c.type, relative), c.found);
        ToolRecord r{};
        // 77 is a sentinel. Unlike LoadToolTableFile, a type that is not found leaves the record
        // untouched.
        r.Lead = 77;
        EXPECT_EQ(TDBase::LoadToolTableEntry(c.type, &r), c.found);
        if (c.found) {
            // The relative path is joined with backslashes, whatever separator the file system
            // uses.
            EXPECT_EQ(relative, c.relative);
            EXPECT_EQ(r.Lead, c.lead);
        } else {
            EXPECT_EQ(r.Lead, 77) << "not found leaves the record as it was";
        }
    }
}

TEST_F(ToolTableFiles, EntryLoadsFromASubFolderAndRefusesPathNames) {
    // The motor name "sub\M3.mtr" resolves from the ToolTable folder, not from the tool file's own
    // folder.
    dir_.Write("ToolTable/sub/Only.tlst",
               Entry("Motor_type_file", "sub\\M3.mtr") + Entry("Lead", "4"));
    dir_.Write("ToolTable/sub/M3.mtr", Entry("enc_base_reso", "100") + Entry("enc_magnify", "2"));
    ToolRecord r{};
    ASSERT_TRUE(TDBase::LoadToolTableEntry("Only", &r));
    EXPECT_EQ(r.Lead, 400);
    // 100 × 2 = 200 encoder pulses.
    EXPECT_EQ(r.Encoder_Pulse, 200);

    dir_.Write("Outside.tlst", Entry("Lead", "4"));
    // Names with either separator, with a parent step or empty are all refused, even though
    // sub/Only.tlst exists and loads by its bare type name.
    for (const char* name : {"../Outside", "..\\Outside", "sub/Only", "sub\\Only", ""}) {
        SCOPED_TRACE(name);
        r.Lead = 77;
        EXPECT_FALSE(TDBase::LoadToolTableEntry(name, &r));
        EXPECT_EQ(r.Lead, 77);
    }
}

// A third argument of 0 reads text into value and decimals, and 1 writes them back as text.
TEST(ConvertScaledValue, ReadsAndWritesDigitsAndDecimals) {
    struct Case {
        std::string text;
        bool ok;
        int16_t value;
        int16_t decimals;
    };
    const Case reads[] = {
        {"1.250", true, 1250, 3},  {"-12", true, -12, 0},   {"", true, 0, 0},
        {"abc", true, 0, 0},       {"x.5", true, 0, 1},     {"-0.0125", true, -125, 4},
        {"32767", true, 32767, 0}, {"3.2768", false, 0, 0}, {"0.1234567890", false, 0, 0},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // The 99 sentinels show that every read sets both outputs, including the refused ones,
        // which leave 0 and 0.
        int16_t value = 99, decimals = 99;
        EXPECT_EQ(ConvertScaledValue(text, value, 0, decimals), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(decimals, c.decimals);
    }
    const Case writes[] = {
        {"-0.0125", true, -125, 4}, {"12", true, 12, 0}, {"1.250", true, 1250, 3},
        {"", false, 5, 10},         {"", false, 5, -1},
    };
    for (const Case& c : writes) {
        SCOPED_TRACE(c.text);
        std::string text = "old";
        int16_t value = c.value, decimals = c.decimals;
        // Writing -125 with 4 decimals gives "-0.0125". A decimal count of 10 or -1 is refused and
        // sets text to empty rather than leaving "old".
        EXPECT_EQ(ConvertScaledValue(text, value, 1, decimals), c.ok);
        EXPECT_EQ(text, c.text);
    }
}

// Records the open dialog's request before answering from the script.
class RequestSeam : public GTestSeam {
public:
    // Copies each request before deferring to GTestSeam, so the scripted answers still apply.
    bool FileDialog(TFileDialogRequest& request) override {
        Requests.push_back(request);
        return GTestSeam::FileDialog(request);
    }
    std::vector<TFileDialogRequest> Requests;
};

TEST_F(ToolTableFiles, ChooseToolTableThroughTheDialog) {
    const std::string inside = WriteTool("sub/Pick.tlst", Entry("Lead", "6"));
    const std::string outside =
        dir_.Write("elsewhere/Out.tlst", Entry("Motor_type_file", "M1.mtr") + Entry("Lead", "8"));
    const std::string broken = dir_.Write("ToolTable/Broken.tlst", Entry("Lead", "6"));

    RequestSeam seam;
    // The four scripted answers are used in order, one per ChooseToolTable call below.
    seam.File(inside).File(outside).File("").File(broken);

    std::string name = "unchanged";
    ToolRecord r{};
    // Returns 0 on success and stores the name relative to the ToolTable folder with a backslash.
    EXPECT_EQ(TDBase::ChooseToolTable(&name, &r), 0);
    EXPECT_EQ(name, "sub\\Pick.tlst");
    EXPECT_EQ(r.Lead, 600);
    // The motor block comes from M1.mtr in the ToolTable folder.
    EXPECT_EQ(r.Encoder_Pulse, 10000);

    EXPECT_EQ(TDBase::ChooseToolTable(&name, &r), 0) << "a file outside loads";
    // A file picked outside the ToolTable folder still loads its record, but the stored name
    // becomes empty. Its motor name M1.mtr still resolves from the ToolTable folder.
    EXPECT_EQ(name, "");
    EXPECT_EQ(r.Lead, 800);

    // An empty answer means cancel: return 1, with the record and name left as they were.
    EXPECT_EQ(TDBase::ChooseToolTable(&name, &r), 1) << "cancelled";
    EXPECT_EQ(r.Lead, 800) << "record untouched";

    // Broken.tlst names no motor file, so the call returns 2 and zeroes the record. A null name
    // pointer is accepted.
    EXPECT_EQ(TDBase::ChooseToolTable(nullptr, &r), 2) << "no motor file";
    EXPECT_TRUE(IsZero(&r, sizeof r));
    EXPECT_TRUE(seam.Done());

    ASSERT_EQ(seam.Requests.size(), 4u);
    const TFileDialogRequest& q = seam.Requests[0];
    EXPECT_FALSE(q.save);
    EXPECT_EQ(q.defaultExt, "tlst");
    // dir_.Dir() already ends with a separator, and the initial folder carries no trailing one.
    EXPECT_EQ(q.initialDir, dir_.Dir() + "ToolTable");
    EXPECT_EQ(q.fileName, "*.tlst");
    EXPECT_EQ(q.filter, "Tool table file (*.tlst)|*.tlst");
}

// Runs without the fixture, so the ToolTable folder is not redirected to a temporary directory.
TEST(ShippedToolTables, EveryToolTableLoads) {
    const std::string folder = TDBase::ToolTableFolder();
    std::vector<std::string> types;
    // Each file stem is used as a type name, so each must load by name and report that same
    // Tool_type_name.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().extension() == ".tlst")
            types.push_back(e.path().stem().string());
    ASSERT_GE(types.size(), 2u);
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        ToolRecord r{};
        ASSERT_TRUE(TDBase::LoadToolTableEntry(type, &r));
        EXPECT_EQ(Text16(r.Tool_type_name), type);
        EXPECT_GT(r.Lead, 0);
        EXPECT_GT(r.Full_scale, 0.0f);
        EXPECT_GT(r.Encoder_Pulse, 0);
        EXPECT_GT(r.ratd_crnt_Q16, 0.0f);
        EXPECT_NE(r.LoadCorrectionB[0], 0);
    }
    ToolRecord r{};
    // Fixed values of one table: Lead 500 and CAL_voltage 200 in hundredths, and LoadCorrectionA
    // digits -125.
    ASSERT_TRUE(TDBase::LoadToolTableEntry("NDT-050", &r));
    EXPECT_EQ(r.Lead, 500);
    EXPECT_EQ(r.CAL_voltage, 200);
    EXPECT_EQ(r.LoadCorrectionA[0], -125);
    EXPECT_EQ(r.Encoder_Pulse, 10000);
    EXPECT_EQ(r.Motor_EEPROM_pos, 1);
    std::string relative;
    ASSERT_TRUE(TDBase::FindToolTableFile(folder, "NDT-200H", relative));
    // Found in the Heavy sub-folder, reported with a backslash.
    EXPECT_EQ(relative, "Heavy\\NDT-200H.tlst");
}

} // namespace
