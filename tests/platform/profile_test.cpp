/*
 * Exercises the profile layer over a settings file in a temporary folder. The GetPrivateProfile
 * and WritePrivateProfile calls read and rewrite the file, TIniFile adds typed reads and writes,
 * and TProfileTable reads a file once and must answer as the calls do. ProfileTest gives each test
 * a fresh folder and file path, and Put replaces the whole file before a case, so one test can
 * change the text between reads.
 */
#include "platform/Convert.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Profile.h"
#include "platform/ProfileTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string SlurpProfile(const std::string& path) {
    std::string s;
    ReadFileText(path, s);
    return s;
}

class ProfileTest : public ::testing::Test {
protected:
    // An ASSERT inside a void helper ends only the helper, not the test, when the write fails.
    void Put(const std::string& text) { ASSERT_TRUE(WriteFileBytes(file, text)); }
    TempDir dir;
    // dir is declared first, so it is constructed before file takes its path from it.
    std::string file = dir / "Nutdesk.gin";
};

struct ProfileIntCase {
    const char* line; // the line under [S]; key "K"
    int expected;     // with default -7
};

TEST_F(ProfileTest, IntegerReadsLeadingDigitsElseDefault) {
    // Leading blanks and zeros, a sign and trailing text are tolerated. No digits, a value past
    // int range, an unknown key or a line starting with ; give the default -7. The last case is
    // written -2147483647 - 1 because the literal 2147483648 does not fit in int.
    const ProfileIntCase cases[] = {
        {"K=12", 12},
        {"K=012", 12},
        {"K=  42  ", 42},
        {"K=12abc", 12},
        {"K=-5", -5},
        {"K=+8", 8},
        {"K=abc", -7},
        {"K=", -7},
        {"K=99999999999", -7},
        {"k = 3", 3},
        {"X=1", -7},
        {";K=4", -7},
        {"K=2147483647", 2147483647},
        {"K=-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        Put(std::string("[S]\r\n") + c.line + "\r\n");
        EXPECT_EQ(GetPrivateProfileInt("S", "K", -7, file), c.expected) << c.line;
    }
}

// Before Put the file does not exist at all; after it, only the section or the key is absent.
TEST_F(ProfileTest, MissingFileSectionOrKeyGivesDefault) {
    EXPECT_EQ(GetPrivateProfileInt("Communication", "Mode", 0, file), 0);
    EXPECT_EQ(GetPrivateProfileString("Communication", "LAN_IPAddress", "x", file), "x");
    Put("[Other]\nMode=1\n");
    EXPECT_EQ(GetPrivateProfileInt("Communication", "Mode", 0, file), 0);
    EXPECT_EQ(GetPrivateProfileString("Other", "Missing", "dflt", file), "dflt");
}

TEST_F(ProfileTest, NamesAreCaseInsensitiveAndFirstDuplicateWins) {
    Put("; header comment\r\n"
        "  [communication]  \r\n"
        "mode=1\r\n"
        "MODE=2\r\n"
        "  LAN_IPAddress =  127.0.0.1  \r\n"
        "[Second]\r\n"
        "Mode=3\r\n"
        "[COMMUNICATION]\r\n"
        "Extra=9\r\n");
    // mode=1 wins over MODE=2, and the second [COMMUNICATION] block adds nothing: neither its
    // section name nor its Extra key appears in the lists below. Names keep their first spelling
    // in the file, and values lose their surrounding blanks.
    EXPECT_EQ(GetPrivateProfileInt("Communication", "Mode", 0, file), 1);
    EXPECT_EQ(GetPrivateProfileString("COMMUNICATION", "lan_ipaddress", "", file), "127.0.0.1");
    EXPECT_EQ(GetPrivateProfileInt("second", "mode", 0, file), 3);
    EXPECT_EQ(GetPrivateProfileSectionNames(file),
              (std::vector<std::string>{"communication", "Second"}));
    EXPECT_EQ(GetPrivateProfileKeys("Communication", file),
              (std::vector<std::string>{"mode", "LAN_IPAddress"}));
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLine) {
    const std::string before = "; settings\r\n"
                               "[Communication]\r\n"
                               "Mode=1\r\n"
                               "weird line without equals\r\n"
                               "RetryCount=2\r\n"
                               "\r\n"
                               "[Forms]\r\n"
                               "SpeedFormat=%1.2f\r\n";
    Put(before);
    // Writing through a differently cased name updates the existing line and keeps its spelling
    // RetryCount. A new key goes after the section's last key, ahead of its blank line. A new
    // section is appended at the end with the file's CR LF endings.
    ASSERT_TRUE(WritePrivateProfileString("communication", "retrycount", "5", file));
    ASSERT_TRUE(WritePrivateProfileString("Communication", "LogWriteFlg", "0", file));
    ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v a l", file));
    EXPECT_EQ(SlurpProfile(file), "; settings\r\n"
                                  "[Communication]\r\n"
                                  "Mode=1\r\n"
                                  "weird line without equals\r\n"
                                  "RetryCount=5\r\n"
                                  "LogWriteFlg=0\r\n"
                                  "\r\n"
                                  "[Forms]\r\n"
                                  "SpeedFormat=%1.2f\r\n"
                                  "[New]\r\n"
                                  "Key=v a l\r\n");
}

TEST_F(ProfileTest, WriteKeepsLineFeedOnlyFiles) {
    Put("[A]\nx=1\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", file));
    // Lines added to a file that uses bare LF also end in LF.
    EXPECT_EQ(SlurpProfile(file), "[A]\nx=1\ny=2\n");
}

TEST_F(ProfileTest, WriteRefusesTextThatWouldChangeOtherLines) {
    Put("[A]\r\nx=1\r\n");
    struct Bad {
        const char *section, *key, *value;
    };
    // Each case would add or split a line, or uses a name that cannot stand: a line break in a
    // value or key, an empty name, = in a key, a key read as a section or comment, or ] in a
    // section name. The file must come out byte for byte as it went in.
    const Bad cases[] = {
        {"A", "x", "1\r\n[Evil]\r\ny=2"},
        {"A", "x\ny", "1"},
        {"A", "", "1"},
        {"A", "k=v", "1"},
        {"A", "[B]", "1"},
        {"A]", "x", "1"},
        {"A", ";c", "1"},
        {"", "x", "1"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file)) << c.key;
    EXPECT_EQ(SlurpProfile(file), "[A]\r\nx=1\r\n");
}

TEST_F(ProfileTest, SeveralWritesInOneRewriteAreAllOrNone) {
    const std::string before = "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
    // c matches the C section that the write before it creates, the value carries blanks of its
    // own, and the last write repeats a value already in the file.
    const std::vector<ProfileWrite> writes = {
        {"A", "x", "9"}, {"A", "z", "3"}, {"C", "k", "v"}, {"c", "l", " w "}, {"B", "y", "2"}};
    // The same text as the writes one by one.
    Put(before);
    for (const ProfileWrite& w : writes)
        ASSERT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, file));
    const std::string oneByOne = SlurpProfile(file);
    Put(before);
    std::string text;
    ASSERT_TRUE(PrivateProfileTextWith(writes, file, text));
    EXPECT_EQ(text, oneByOne);
    EXPECT_EQ(SlurpProfile(file), before); // only the text: nothing written
    ASSERT_TRUE(WritePrivateProfileStrings(writes, file));
    EXPECT_EQ(SlurpProfile(file), oneByOne);
    // One write refused: none is made.
    Put(before);
    std::vector<ProfileWrite> refused = writes;
    refused.push_back({"A", "x", "1\r\n[Evil]"});
    // The appended write has a line break in its value, so the whole batch fails in both the
    // writing form and the text-only form.
    EXPECT_FALSE(WritePrivateProfileStrings(refused, file));
    EXPECT_FALSE(PrivateProfileTextWith(refused, file, text));
    EXPECT_EQ(SlurpProfile(file), before);
}

TEST_F(ProfileTest, WriteIntoMissingFolderFails) {
    // The missing folders are not created, so the write fails.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", dir / "no/such/dir.gin"));
}

// A settings file without a "Communication" section: every key reads its
// default, and the keys written back appear with those defaults.
TEST_F(ProfileTest, MissingCommunicationSectionGivesDefaultsAndWriteBack) {
    Put("[Forms]\r\nTimer2Interval=500\r\n");
    struct Def {
        const char* key;
        int def;
        bool writtenBack;
    };
    const Def keys[] = {
        {"Mode", 0, false},
        {"PortNumber", 1, false},
        {"Baudrate", 38400, false},
        {"ByteSize", 8, false},
        {"Parity", 0, false},
        {"StopBits", 0, false},
        {"Serial_GroupNo", 0, true},
        {"RetryCount", 2, true},
        {"ErrorSleepInterval", 50, true},
        {"PacketSleepInterval", 20, true},
        {"LogWriteFlg", 0, true},
    };
    // Each key is read with its default, and each written-back value is written again. With no
    // such section in the file, the section is created after [Forms] with its keys in write order.
    for (const auto& k : keys) {
        int v = GetPrivateProfileInt("Communication", k.key, k.def, file);
        EXPECT_EQ(v, k.def) << k.key;
        if (k.writtenBack) {
            ASSERT_TRUE(WritePrivateProfileString("Communication", k.key, std::to_string(v), file));
        }
    }
    EXPECT_EQ(SlurpProfile(file), "[Forms]\r\nTimer2Interval=500\r\n"
                                  "[Communication]\r\n"
                                  "Serial_GroupNo=0\r\nRetryCount=2\r\nErrorSleepInterval=50\r\n"
                                  "PacketSleepInterval=20\r\nLogWriteFlg=0\r\n");
}

// Numbered texts: the keys are listed in file order and read as integers,
// so a key written 012 also matches code 12 and a key that is no number
// matches nothing.
TEST_F(ProfileTest, NumberedKeysMatchTheirIntegerValue) {
    Put("[Application]\r\nabc=no number\r\n012=Twelve\r\n12=second twelve\r\n"
        "default=Other\r\n");
    // Keys are scanned in file order and the first whose integer value equals code wins, so 012 is
    // found before 12. abc and default parse to the fallback -1, so they miss codes 12 and 13, and
    // 13 falls through to the default key.
    auto textOf = [&](int code) {
        for (const auto& k : GetPrivateProfileKeys("Application", file))
            if (StrToIntDef(k, -1) == code)
                return GetPrivateProfileString("Application", k, "", file);
        return GetPrivateProfileString("Application", "default", "", file);
    };
    EXPECT_EQ(GetPrivateProfileKeys("Application", file),
              (std::vector<std::string>{"abc", "012", "12", "default"}));
    EXPECT_EQ(textOf(12), "Twelve");
    EXPECT_EQ(textOf(13), "Other");
}

TEST_F(ProfileTest, SectionEntriesDeleteAndErase) {
    Put("[A]\r\nk1=1\r\nK1=dup\r\nk2 = two words \r\n;c=3\r\n[B]\r\nz=9\r\n[a]\r\nk3=3\r\n");
    // Only the first [A] block counts. The K1 repeat and the ;c comment line are skipped, and k3
    // under the later [a] is not seen, leaving two entries with blanks trimmed from the value.
    auto entries = GetPrivateProfileSection("a", file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "k1");
    EXPECT_EQ(entries[0].value, "1");
    EXPECT_EQ(entries[1].value, "two words");
    EXPECT_TRUE(ProfileKeyExists("A", "K2", file));
    EXPECT_FALSE(ProfileKeyExists("A", "c", file));

    ASSERT_TRUE(DeletePrivateProfileKey("A", "K1", file)); // both lines of the key
    EXPECT_FALSE(ProfileKeyExists("A", "k1", file));
    ASSERT_TRUE(DeletePrivateProfileSection("A", file)); // both [A] and [a]
    EXPECT_EQ(SlurpProfile(file), "[B]\r\nz=9\r\n");
    EXPECT_TRUE(DeletePrivateProfileSection("Gone", file));
}

TEST_F(ProfileTest, OldWindows1252FileReadsAsUtf8) {
    Put("[Font]\r\nName=Caf\xE9\r\n");
    // The byte E9 is not valid UTF-8 on its own, so the read converts it from Windows-1252 into
    // its two-byte UTF-8 form.
    EXPECT_EQ(GetPrivateProfileString("Font", "Name", "", file), "Caf\xC3\xA9");
}

TEST_F(ProfileTest, IniFileTypedReadsAndWrites) {
    Put("[S]\r\nInt=012\r\nBad=12abc\r\nHex=0x1F\r\nB0=0\r\nB1=7\r\nBx=yes\r\nF=1.25\r\n");
    TIniFile ini(file);
    // Unlike GetPrivateProfileInt, ReadInteger refuses trailing text (12abc gives the default) but
    // accepts a 0x prefix, so 0x1F reads as 31.
    EXPECT_EQ(ini.ReadInteger("S", "Int", -1), 12);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "Hex", -1), 31);
    EXPECT_FALSE(ini.ReadBool("S", "B0", true));
    EXPECT_TRUE(ini.ReadBool("S", "B1", false));
    EXPECT_TRUE(ini.ReadBool("S", "Bx", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 0), 1.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Bad", 2.5), 2.5);
    EXPECT_EQ(ini.ReadString("S", "Missing", "d"), "d");

    ASSERT_TRUE(ini.WriteInteger("T", "I", -42));
    ASSERT_TRUE(ini.WriteBool("T", "B", true));
    ASSERT_TRUE(ini.WriteFloat("T", "F", 0.1));
    ASSERT_TRUE(ini.WriteString("T", "S", "%1.2f"));
    // WriteBool stores 1 and WriteFloat stores 0.1 as given. The new section T follows S in
    // ReadSections, and name checks ignore case.
    EXPECT_EQ(ini.ReadSectionValues("T"),
              (std::vector<std::string>{"I=-42", "B=1", "F=0.1", "S=%1.2f"}));
    EXPECT_EQ(ini.ReadSection("T"), (std::vector<std::string>{"I", "B", "F", "S"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"S", "T"}));
    EXPECT_TRUE(ini.SectionExists("t"));
    EXPECT_TRUE(ini.ValueExists("T", "b"));
    ASSERT_TRUE(ini.DeleteKey("T", "B"));
    EXPECT_FALSE(ini.ValueExists("T", "B"));
    ASSERT_TRUE(ini.EraseSection("S"));
    EXPECT_FALSE(ini.SectionExists("S"));
}

// Two objects on one file: neither holds a copy that could undo the other's
// write.
TEST_F(ProfileTest, IniFileObjectsWriteThrough) {
    TIniFile a(file), b(file);
    ASSERT_TRUE(a.WriteInteger("Main", "Left", 10));
    ASSERT_TRUE(b.WriteInteger("Main", "Top", 20));
    ASSERT_TRUE(a.WriteInteger("Main", "Width", 30));
    EXPECT_EQ(b.ReadInteger("Main", "Left", 0), 10);
    EXPECT_EQ(a.ReadInteger("Main", "Top", 0), 20);
    EXPECT_EQ(b.ReadInteger("Main", "Width", 0), 30);
}

TEST_F(ProfileTest, ATableReadOnceAnswersAsTheCallsDo) {
    Put("  [communication]  \r\n"
        "mode=1\r\n"
        "MODE=2\r\n"
        "; comment=5\r\n"
        "  LAN_IPAddress =  127.0.0.1  \r\n"
        "orphan line\r\n"
        "[Second]\r\n"
        "b=x\r\n"
        "a=12abc\r\n"
        "[COMMUNICATION]\r\n"
        "Extra=9\r\n");
    // The table is compared entry by entry against the call-based readers. Sections are looked up
    // by upper-cased names to show that the lookup ignores case, while name keeps the file's
    // spelling.
    const TProfileTable table(file);
    ASSERT_TRUE(table.Loaded());
    ASSERT_EQ(table.Sections().size(), 2u);
    for (const auto& s : GetPrivateProfileSectionNames(file)) {
        const ProfileSection* t = table.FindSection(UpperCase(s));
        ASSERT_NE(t, nullptr) << s;
        EXPECT_EQ(t->name, s);
        const auto entries = GetPrivateProfileSection(s, file);
        ASSERT_EQ(t->entries.size(), entries.size()) << s;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(t->entries[i].key, entries[i].key);
            EXPECT_EQ(t->entries[i].value, entries[i].value);
        }
    }
    // As with the calls, the first mode line wins, and the key matches regardless of case and
    // surrounding blanks.
    EXPECT_EQ(table.ReadInteger("Communication", "MODE", 0), 1);
    EXPECT_EQ(table.ReadString("COMMUNICATION", " lan_ipaddress ", ""), "127.0.0.1");
    EXPECT_FALSE(table.Value("Communication", "Extra")); // a later section of the same name
    EXPECT_FALSE(table.Value("Communication", "; comment"));
    EXPECT_EQ(table.ReadInteger("Second", "a", -1), -1); // not a whole number, as TIniFile
    EXPECT_EQ(table.ReadFloat("Second", "b", 2.5), 2.5);
    EXPECT_EQ(table.ReadString("Third", "b", "def"), "def");

    // A table on a missing file can still be built; it reports not loaded and holds no sections.
    const TProfileTable missing(dir / "none.gin");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_TRUE(missing.Sections().empty());
}

} // namespace
