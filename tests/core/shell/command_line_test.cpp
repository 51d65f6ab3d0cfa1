// The program's command line: serial ports pointed at other devices.
#include "core/shell/CommandLine.h"
#include "link/Linkwire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each "--device" takes the next argument as COMn=PATH, the prefix in either case and the port
// 1..256; arguments it does not know, like "-style fusion", are skipped.
TEST(CommandLine, DevicesAreReadInOrderAndOtherArgumentsLeftAlone) {
    std::vector<SerialDeviceArg> devices;
    std::string error;
    ASSERT_TRUE(ParseSerialDevices(
        {"-style", "fusion", "--device", "COM1=/dev/pts/3", "--device", "com256=/dev/ttyUSB0"},
        devices, error));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].port, 1);
    EXPECT_EQ(devices[0].path, "/dev/pts/3");
    EXPECT_EQ(devices[1].port, 256);
    EXPECT_EQ(devices[1].path, "/dev/ttyUSB0");
}

TEST(CommandLine, MalformedDevicesAreRefusedWithTheUsage) {
    // A missing value, no '=', an empty side, port 0 or 257, a sign, a blank, leading zeros,
    // another prefix or a bare path are each refused, and the error text carries the usage.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--device"},
                                               {"--device", "COM1"},
                                               {"--device", "COM1="},
                                               {"--device", "=/dev/pts/3"},
                                               {"--device", "COM=/dev/pts/3"},
                                               {"--device", "COM0=/dev/pts/3"},
                                               {"--device", "COM257=/dev/pts/3"},
                                               {"--device", "COM-1=/dev/pts/3"},
                                               {"--device", "COM 1=/dev/pts/3"},
                                               {"--device", "COM0001=/dev/pts/3"},
                                               {"--device", "LPT1=/dev/pts/3"},
                                               {"--device", "/dev/pts/3"}}) {
        std::vector<SerialDeviceArg> devices;
        std::string error;
        EXPECT_FALSE(ParseSerialDevices(args, devices, error)) << args.back();
        EXPECT_NE(error.find("COMn=PATH"), std::string::npos) << args.back();
    }
}

TEST(CommandLine, ApplyingPointsOnlyTheNamedPortAndABadLineChangesNothing) {
    std::string exe = "nutdesk", opt = "--device", good = "COM3=/tmp/emulator-line", bad = "COM4";
    // argv is built from the strings' buffers because ApplyCommandLine takes char*.
    char* argv[] = {exe.data(), opt.data(), good.data()};
    std::string error;
    ASSERT_TRUE(ApplyCommandLine(3, argv, error)) << error;
    EXPECT_EQ(Linkwire::SerialDevicePath(3), "/tmp/emulator-line");
    // Port n defaults to /dev/ttyS(n-1): port 2 is /dev/ttyS1 and port 3 /dev/ttyS2.
    EXPECT_EQ(Linkwire::SerialDevicePath(2), "/dev/ttyS1"); // a real port keeps its name
    // An empty path restores port 3's default, which the check at the end depends on.
    Linkwire::SetSerialDevice(3, "");

    char* badArgv[] = {exe.data(), opt.data(), good.data(), opt.data(), bad.data()};
    // COM3 is valid but comes before the bad COM4; the whole line is refused and port 3 keeps its
    // default, so nothing is applied before every argument is checked.
    EXPECT_FALSE(ApplyCommandLine(5, badArgv, error));
    EXPECT_EQ(Linkwire::SerialDevicePath(3), "/dev/ttyS2");
}

} // namespace
