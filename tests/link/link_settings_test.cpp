// Settings that Open reads from section "Communication", their defaults and
// the keys it writes back.
#include "link/Linkwire.h"
#include "link/Transports.h"
#include "platform/Profile.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using linktest::TempDir;
using linktest::WriteSettings;

std::string Key(const std::string& ini, const char* key) {
    // "<missing>" marks a key that Open did not write back.
    return GetPrivateProfileString("Communication", key, "<missing>", ini);
}

TEST(LinkSettings, EmptyFileGivesSerialDefaultsAndWritesKeysBack) {
    TempDir dir;
    const std::string ini = dir / "Nutdesk.gin";
    // COM1 must not be touched by a test: point it at a path that does not exist.
    Linkwire::SetSerialDevice(1, (dir / "no-such-port"));
    Linkwire lw;
    EXPECT_FALSE(lw.Open(5008, 10, ini.c_str()));
    Linkwire::SetSerialDevice(1, "");

    EXPECT_EQ(lw.GetMode(), 0);
    ASSERT_NE(lw.Rs232c, nullptr);
    EXPECT_EQ(lw.Udp, nullptr);
    EXPECT_EQ(lw.Rs232c->PortNumber, 1);
    EXPECT_EQ(lw.Rs232c->BaudRate, 38400);
    EXPECT_EQ(lw.Rs232c->ByteSize, 8);
    EXPECT_EQ(lw.Rs232c->Parity, 0);
    EXPECT_EQ(lw.Rs232c->StopBits, 0);
    EXPECT_EQ(lw.Rs232c->InQueue, 32000);
    EXPECT_EQ(lw.Rs232c->OutQueue, 8000);
    EXPECT_EQ(lw.Rs232c->Timeouts.ReadTotalTimeoutMultiplier, 50u);
    EXPECT_EQ(lw.Rs232c->Timeouts.ReadTotalTimeoutConstant, 10u);
    // The handle stays -1 because the device never opened.
    EXPECT_EQ(lw.Rs232c->Handle, -1);
    EXPECT_EQ(lw.RetryCount, 2);
    EXPECT_EQ(lw.ErrorSleepInterval, 50);
    EXPECT_EQ(lw.PacketSleepInterval, 20);
    EXPECT_TRUE(lw.ByteReplaceOn);
    EXPECT_EQ(lw.LogWriteFlg, 0);

    // These keys are written back with their defaults even though the file had none.
    const std::pair<const char*, const char*> written[] = {{"Serial_GroupNo", "0"},
                                                           {"RetryCount", "2"},
                                                           {"ErrorSleepInterval", "50"},
                                                           {"PacketSleepInterval", "20"},
                                                           {"LogWriteFlg", "0"}};
    for (auto [key, value] : written)
        EXPECT_EQ(Key(ini, key), value) << key;
    // These keys stay absent: Open reads their defaults without writing them.
    for (const char* key : {"Mode", "PortNumber", "Baudrate", "ByteReplace", "LAN_IPAddress"})
        EXPECT_EQ(Key(ini, key), "<missing>") << key;

    COMERR e;
    lw.GetErrorInfo(e);
    EXPECT_EQ(e.Value[kOpenCalls], 1);
    // The counters also hold copies of the settings that were read.
    EXPECT_EQ(e.Value[kRetryCountCopy], 2);
    EXPECT_EQ(e.Value[kErrorSleepCopy], 50);
    EXPECT_EQ(e.Value[kPacketSleepCopy], 20);
    EXPECT_EQ(e.Value[kSerialOpen], 0);
    lw.ClearErrorInfo(); // the settings copies go too, until the next Open
    lw.GetErrorInfo(e);
    for (int v : e.Value)
        EXPECT_EQ(v, 0);
}

TEST(LinkSettings, UdpWithoutAddressTakesTheProgramDefaults) {
    TempDir dir;
    const std::string ini = dir / "Nutdesk.gin";
    const int port = linktest::FreeUdpPort();
    WriteSettings(ini, {{"Mode", "1"}});
    Linkwire lw;
    // The default port is given by the caller; a free one stands in for 5008.
    EXPECT_TRUE(lw.Open(port, 10, ini.c_str()));
    EXPECT_EQ(lw.GetMode(), 1);
    EXPECT_STREQ(lw.LanAddress, "192.168.10.*");
    EXPECT_EQ(Key(ini, "LAN_IPAddress"), "192.168.10.*");
    EXPECT_EQ(Key(ini, "LAN_PortNumber"), std::to_string(port));
    EXPECT_EQ(Key(ini, "LAN_ReadTimeout"), "100");
    EXPECT_EQ(lw.Octet3, 10);
    // A "*" as the last part of the default address is stored as 999.
    EXPECT_EQ(lw.Octet4, 999);
    // Computed, never sent.
    EXPECT_EQ(lw.Destination(3), "192.168.10.3");
    EXPECT_EQ(lw.Destination(255), "192.168.255.255");
    EXPECT_GE(lw.Sockets.SendSocket, 0);
    EXPECT_TRUE(lw.Sockets.ReceiveBound);
    // Close releases the send socket, marked -1, and drops the UDP transport.
    lw.Close();
    EXPECT_EQ(lw.Sockets.SendSocket, -1);
    EXPECT_EQ(lw.Udp, nullptr);
}

TEST(LinkSettings, ValuesAreReadAndBadAddressesRefused) {
    struct Case {
        const char* address;
        bool opens;
        int o1, o2, o3, o4;
    } cases[] = {{"127.0.0.9", true, 127, 0, 0, 9},
                 {"127.0.0", false, 127, 0, 0, 0},
                 {"localhost", false, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string ini = dir / "Nutdesk.gin";
        WriteSettings(ini, {{"Mode", "2"},
                            {"LAN_IPAddress", c.address},
                            {"LAN_PortNumber", std::to_string(linktest::FreeUdpPort())},
                            {"RetryCount", "5"},
                            {"ByteReplace", "0"},
                            {"LogWriteFlg", "1"}});
        Linkwire lw;
        // Settings are read whether or not Open succeeds. A three-part address or a name fails,
        // yet the octets still hold what DissolutionIP made of them.
        EXPECT_EQ(lw.Open(5008, 10, ini.c_str()), c.opens) << c.address;
        EXPECT_EQ(lw.Octet1, c.o1);
        EXPECT_EQ(lw.Octet2, c.o2);
        EXPECT_EQ(lw.Octet3, c.o3);
        EXPECT_EQ(lw.Octet4, c.o4);
        EXPECT_EQ(lw.RetryCount, 5);
        EXPECT_FALSE(lw.ByteReplaceOn);
        EXPECT_EQ(lw.LogWriteFlg, 1);
        // The address key keeps the text as given, even when it was refused.
        EXPECT_EQ(Key(ini, "LAN_IPAddress"), c.address);
        EXPECT_EQ(Key(ini, "RetryCount"), "5");
    }
}

TEST(LinkSettings, SecondLinkOnTheSamePortFailsUntilTheFirstCloses) {
    TempDir dir;
    const std::string ini = dir / "Nutdesk.gin";
    WriteSettings(ini, {{"Mode", "1"},
                        {"LAN_IPAddress", "127.0.0.2"},
                        {"LAN_PortNumber", std::to_string(linktest::FreeUdpPort())}});
    Linkwire first, second;
    ASSERT_TRUE(first.Open(5008, 10, ini.c_str()));
    // The second link cannot bind the port the first holds.
    EXPECT_FALSE(second.Open(5008, 10, ini.c_str()));
    // Opening the first again closes its old sockets first.
    EXPECT_TRUE(first.Open(5008, 10, ini.c_str()));
    first.Close();
    EXPECT_TRUE(second.Open(5008, 10, ini.c_str()));
    COMERR e;
    first.GetErrorInfo(e);
    // Two opens and two closes: the reopen closed the first sockets, and Close closed the second
    // ones. Only the explicit Close is counted as a call.
    EXPECT_EQ(e.Value[kUdpOpen], 2);
    EXPECT_EQ(e.Value[kUdpClose], 2);
    EXPECT_EQ(e.Value[kCloseCalls], 1);
}

TEST(LinkSettings, CloseThenOpenSwitchesBetweenSerialAndUdp) {
    TempDir dir;
    const std::string ini = dir / "Nutdesk.gin";
    Linkwire::SetSerialDevice(4, (dir / "absent"));
    WriteSettings(ini, {{"Mode", "0"}, {"PortNumber", "4"}});
    Linkwire lw;
    // A failed serial Open keeps its Rs232c object until Close drops it.
    EXPECT_FALSE(lw.Open(5008, 10, ini.c_str()));
    EXPECT_NE(lw.Rs232c, nullptr);
    lw.Close();
    EXPECT_EQ(lw.Rs232c, nullptr);
    WriteSettings(ini, {{"Mode", "1"},
                        {"LAN_IPAddress", "127.0.0.2"},
                        {"LAN_PortNumber", std::to_string(linktest::FreeUdpPort())}});
    // After Close the next Open follows the new Mode, so only the UDP transport exists.
    EXPECT_TRUE(lw.Open(5008, 10, ini.c_str()));
    EXPECT_EQ(lw.GetMode(), 1);
    EXPECT_NE(lw.Udp, nullptr);
    EXPECT_EQ(lw.Rs232c, nullptr);
    Linkwire::SetSerialDevice(4, "");
}

TEST(LinkSettings, SerialDeviceRule) {
    // By default, port n maps to /dev/ttyS(n-1), and port 0 has no device.
    EXPECT_EQ(Linkwire::SerialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(Linkwire::SerialDevicePath(12), "/dev/ttyS11");
    EXPECT_EQ(Linkwire::SerialDevicePath(0), "");
    Linkwire::SetSerialDevice(3, "/tmp/somewhere");
    EXPECT_EQ(Linkwire::SerialDevicePath(3), "/tmp/somewhere");
    // Setting an empty path removes the override and restores the rule.
    Linkwire::SetSerialDevice(3, "");
    EXPECT_EQ(Linkwire::SerialDevicePath(3), "/dev/ttyS2");
}

} // namespace
