// The demo settings set of scripts/run.sh (scripts/demo/settings.py): written
// whole on the first run; later the user's settings stay and only the keys
// the demo owns follow ND_EMULATOR_PORT and ND_SPINDLES, with one line that
// says what changed.
#include "tests/support/BuildPaths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Entry = std::array<int32_t, 5>;
constexpr Entry kDemo = {1, 0, 2, 0, 3}; // results and four-channel waves
constexpr Entry kOff = {0, 0, 0, 0, 0};

// Reads a file of the source tree byte for byte, to compare against what the script copies.
std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(ND_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DemoSettings : public ::testing::Test {
protected:
    // Runs the script on the test's folder; its output, and its exit code in
    // `code`.
    std::string Run(const std::string& port, const std::string& spindles, int* code = nullptr) {
        // Passes the folder to write into, the port, the spindle list and the file at
        // demo-spindles; standard error is merged, so refusals show up in the returned text.
        return Shell("'" + std::string(ND_PYTHON) + "' '" + ND_SOURCE_DIR +
                         "/scripts/demo/settings.py' '" + dir_.Dir() + "bin' '" + port + "' '" +
                         spindles + "' '" + dir_.Dir() + "demo-spindles' 2>&1",
                     code);
    }
    // Spindle is 1-based: spindle 1 starts at byte 0, and spindle 32 at byte 620. A file of any
    // other size than 640 bytes answers an all-zero entry.
    Entry ReceiveEntry(int spindle) const {
        const std::string bytes = dir_.Read("bin/ReceiveSetting.gdt");
        Entry e{};
        if (bytes.size() == 640)
            std::memcpy(e.data(), bytes.data() + 20 * (spindle - 1), sizeof e);
        return e;
    }
    // Its ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test.
    void SetReceiveEntry(int spindle, const Entry& e) const {
        std::string bytes = dir_.Read("bin/ReceiveSetting.gdt");
        ASSERT_EQ(bytes.size(), 640u);
        std::memcpy(bytes.data() + 20 * (spindle - 1), e.data(), sizeof e);
        dir_.Write("bin/ReceiveSetting.gdt", bytes);
    }

    TempDir dir_;
};

TEST_F(DemoSettings, TheFirstRunWritesTheWholeSet) {
    // Makes the folder bin exist with none of the settings files in it, which makes this the first
    // run.
    dir_.Write("bin/.keep", "");
    const std::string out = Run("47808", "1,2,3");
    EXPECT_EQ(out, "Writing a demo settings set beside the program (link to 127.0.0.2:47808).\n");
    EXPECT_EQ(dir_.Read("bin/nutdesk.gin"),
              "[Communication]\r\nMode=1\r\nLAN_IPAddress=127.0.0.2\r\nLAN_PortNumber=47808\r\n"
              "LAN_ReadTimeout=200\r\nRetryCount=2\r\n");
    // Spindles 1 to 3 are the ones named; the other 29 must be off.
    for (int s = 1; s <= 32; ++s)
        EXPECT_EQ(ReceiveEntry(s), s <= 3 ? kDemo : kOff) << "spindle " << s;
    EXPECT_EQ(dir_.Read("bin/WaveSetting.gdt"), ReadSource("scripts/demo/WaveSetting.gdt"));
    EXPECT_EQ(dir_.Read("bin/Forms.gin"), "[StartDisplay]\r\nCollect=1\r\nNumerical=1\r\nWave=1\r\n"
                                          "MultiWave=0\r\n[Wave_Monitor]\r\nSpindleIndex=1\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("bin/Data")));
}

TEST_F(DemoSettings, ALaterRunUpdatesOnlyTheKeysTheDemoOwnsAndSaysSo) {
    dir_.Write("bin/.keep", "");
    Run("47808", "1,2,3");
    // The user's own settings: a key of their own, a spindle of their own,
    // and a demo spindle collecting results only.
    dir_.Write("bin/nutdesk.gin", "[Communication]\r\nMode=1\r\nLAN_IPAddress=127.0.0.2\r\n"
                                  "LAN_PortNumber=47808\r\nLogWriteFlg=1\r\n[Maintenance]\r\n"
                                  "Password=x\r\n");
    // Spindle 7 was never a demo spindle, and spindle 2 was one but no longer matches kDemo, so
    // the script must treat both as the user's.
    ASSERT_NO_FATAL_FAILURE(SetReceiveEntry(7, {1, 1, 0, 0, 1}));
    ASSERT_NO_FATAL_FAILURE(SetReceiveEntry(2, {1, 0, 0, 0, 1}));

    // From 1,2,3 to 1,5: spindle 5 is added, and spindle 3 is dropped. Spindle 2 stays out of the
    // message because it is the user's now.
    const std::string out = Run("47900", "1,5");
    EXPECT_EQ(out, "Demo settings brought in line with the emulator: LAN_PortNumber 47808 -> "
                   "47900; collecting from spindle(s) 5; no longer from spindle(s) 3.\n");
    EXPECT_EQ(dir_.Read("bin/nutdesk.gin"),
              "[Communication]\r\nMode=1\r\nLAN_IPAddress=127.0.0.2\r\nLAN_PortNumber=47900\r\n"
              "LogWriteFlg=1\r\n[Maintenance]\r\nPassword=x\r\n");
    EXPECT_EQ(ReceiveEntry(1), kDemo);
    EXPECT_EQ(ReceiveEntry(2), (Entry{1, 0, 0, 0, 1})); // the user's, kept
    EXPECT_EQ(ReceiveEntry(3), kOff);                   // the demo's, no longer pressing
    EXPECT_EQ(ReceiveEntry(5), kDemo);
    EXPECT_EQ(ReceiveEntry(7), (Entry{1, 1, 0, 0, 1}));

    // Nothing to change: nothing said, nothing written.
    const std::string before = dir_.Read("bin/nutdesk.gin") + dir_.Read("bin/ReceiveSetting.gdt");
    // Running again with the same port and spindles must be silent and leave both files byte for
    // byte as they were.
    EXPECT_EQ(Run("47900", "1,5"), "");
    EXPECT_EQ(dir_.Read("bin/nutdesk.gin") + dir_.Read("bin/ReceiveSetting.gdt"), before);
}

TEST_F(DemoSettings, ALinkElsewhereIsNamedAndLeftAsItIs) {
    // Mode=0 is a serial link. The script names it but leaves it alone, with its LF line ends too.
    dir_.Write("bin/nutdesk.gin", "[Communication]\nMode=0\nPortNumber=2\nLAN_PortNumber=47808\n");
    const std::string out = Run("47808", "1");
    EXPECT_EQ(out, "Note: nutdesk.gin links to a serial port, not to the emulator: set Mode=1 and "
                   "LAN_IPAddress=127.0.0.2 in [Communication] to collect from it.\n");
    EXPECT_EQ(dir_.Read("bin/nutdesk.gin"),
              "[Communication]\nMode=0\nPortNumber=2\nLAN_PortNumber=47808\n");
    // The file was missing, so the script writes it with only spindle 1 on.
    EXPECT_EQ(ReceiveEntry(1), kDemo); // written, as it was missing
}

TEST_F(DemoSettings, BadVariablesAreRefusedAndNothingIsWritten) {
    dir_.Write("bin/.keep", "");
    // Spindle 33 is past the 32 entries, 0 is below 1, "a" is not a number, the port is empty, and
    // 70000 is above the largest UDP port.
    for (const auto& [port, spindles] :
         {std::pair{"47808", "1,33"}, {"47808", "0"}, {"47808", "a"}, {"", "1"}, {"70000", "1"}}) {
        int code = 0;
        const std::string out = Run(port, spindles, &code);
        EXPECT_EQ(code, 2) << port << " " << spindles;
        // Each refusal names the ND_ variable at fault.
        EXPECT_NE(out.find("ND_"), std::string::npos) << out;
    }
    // None of the five refused runs may leave a settings file or a demo-spindles file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("bin/nutdesk.gin")));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("demo-spindles")));
}

} // namespace
