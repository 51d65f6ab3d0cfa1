// Link pieces that need no transport: checksum, byte helpers, address
// splitting, destinations, counters and refused calls.
#include "link/Linkwire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A read request for 2 words at R000010 of spindle 3, checksum stored.
std::vector<char> ReadRequest() {
    // Bytes 7 and 8 hold the length, high byte first. ETX sits at index 9 + length, here 9 + 8 =
    // 17. The checksum byte follows at 18 and is left 0 here, for Checksum(…, 1) to fill. Bytes 11
    // to 14 give the address 10 and bytes 15 and 16 give the count 2, both high byte first.
    std::vector<char> f = {0x16, 0x16, 0x16, 0x02, 3,  10, 7, 0,    8, 'R',
                           'R',  0,    0,    0,    10, 0,  2, 0x03, 0};
    return f;
}

TEST(LinkChecksum, StoresThenVerifiesTheEightBitSumFromStxToEtx) {
    Linkwire lw;
    auto f = ReadRequest();
    // A second argument of 1 computes and stores the checksum; 0 only compares it with the stored
    // byte.
    ASSERT_TRUE(lw.Checksum(f.data(), 1));
    // The sum is recomputed here over STX at index 3 through ETX at 17 inclusive, keeping only the
    // low 8 bits.
    unsigned sum = 0;
    for (int i = 3; i <= 17; ++i)
        sum += static_cast<unsigned char>(f[i]);
    EXPECT_EQ(static_cast<unsigned char>(f[18]), sum & 0xFF);
    EXPECT_TRUE(lw.Checksum(f.data(), 0));
    // Bumping the stored byte by one must make the comparison fail while the rest of the frame
    // stays valid.
    f[18] = static_cast<char>(f[18] + 1);
    EXPECT_FALSE(lw.Checksum(f.data(), 0));
    COMERR e;
    lw.GetErrorInfo(e);
    // Only the two comparing calls count as checks; the storing call adds none. The bumped byte
    // makes one of them an error.
    EXPECT_EQ(e.Value[kChecksumChecks], 2);
    EXPECT_EQ(e.Value[kChecksumErrors], 1);
}

TEST(LinkChecksum, RefusesFramesWithoutStxOrEtx) {
    Linkwire lw;
    // Every one of the 1000 bytes is a SYN, so no STX is found within the limit.
    std::vector<char> noStx(1000, 0x16);
    EXPECT_FALSE(lw.Checksum(noStx.data(), 0));
    auto noEtx = ReadRequest();
    // With ETX cleared and the tail padded with zeros, no ETX lies where the length field puts it.
    // Both storing and comparing are refused.
    noEtx[17] = 0;
    noEtx.resize(1000, 0);
    EXPECT_FALSE(lw.Checksum(noEtx.data(), 0));
    EXPECT_FALSE(lw.Checksum(noEtx.data(), 1));
    COMERR e;
    lw.GetErrorInfo(e);
    EXPECT_EQ(e.Value[kChecksumChecks], 0); // only a located frame is compared
}

TEST(LinkChecksum, NeverLooksPastAThousandBytes) {
    Linkwire lw;
    // Exactly 1000 bytes on the heap so that the sanitizer sees any overrun.
    auto buffer = std::make_unique<char[]>(1000);
    std::memset(buffer.get(), 0, 1000);
    buffer[3] = 0x02;
    // Each of these lengths puts ETX at 9 + length, which is at least 1000 and so outside the
    // buffer. For example, 991 gives index 1000.
    for (int length : {0xFFFF, 991, 992, 993}) {
        buffer[7] = static_cast<char>(length >> 8);
        buffer[8] = static_cast<char>(length & 0xFF);
        EXPECT_FALSE(lw.Checksum(buffer.get(), 0)) << length;
        EXPECT_FALSE(lw.Checksum(buffer.get(), 1)) << length;
    }
    // A length that puts ETX on the last of the 1000 bytes leaves no room for
    // the checksum byte: refused without a look past the buffer.
    buffer[7] = static_cast<char>(990 >> 8);
    buffer[8] = static_cast<char>(990 & 0xFF);
    buffer[999] = 0x03;
    EXPECT_FALSE(lw.Checksum(buffer.get(), 0));
    EXPECT_FALSE(lw.Checksum(buffer.get(), 1));
    buffer[999] = 0;
    // The largest frame (a 490-word write, 1000 bytes) still fits.
    const int length = 2 * 490 + 9;
    buffer[7] = static_cast<char>(length >> 8);
    buffer[8] = static_cast<char>(length & 0xFF);
    buffer[998] = 0x03;
    // Storing comes first, so the comparison that follows finds a matching byte.
    EXPECT_TRUE(lw.Checksum(buffer.get(), 1));
    EXPECT_TRUE(lw.Checksum(buffer.get(), 0));
}

TEST(LinkBytes, CombineAsUnsigned) {
    Linkwire lw;
    struct Case {
        // a is the high byte and b the low one.
        char a, b;
        short w; // RepB2W(a, b)
    } cases[] = {{0x12, 0x34, 0x1234},
                 {static_cast<char>(0xFF), static_cast<char>(0xFF), -1},
                 {0x00, static_cast<char>(0x80), 0x0080},
                 {static_cast<char>(0x80), 0x00, static_cast<short>(0x8000)}};
    for (const auto& c : cases) {
        EXPECT_EQ(lw.RepB2W(c.a, c.b), c.w);
        // With ByteReplace on, RepB2W2 keeps RepB2W's order. With it off, the same word comes from
        // the two bytes swapped.
        lw.ByteReplace(true);
        EXPECT_EQ(lw.RepB2W2(c.a, c.b), c.w);
        lw.ByteReplace(false);
        EXPECT_EQ(lw.RepB2W2(c.b, c.a), c.w);
    }
    lw.ByteReplace(false);
    EXPECT_EQ(lw.RepB2W2(0x12, 0x34), 0x3412);
    EXPECT_EQ(lw.RepB2W(0x12, 0x34), 0x1234);
    // RepB2D joins four bytes, highest first. 0xFF bytes in the low half give 0xFFFE with no sign
    // spread into the upper half.
    EXPECT_EQ(lw.RepB2D(0x12, 0x34, 0x56, 0x78), 0x12345678);
    EXPECT_EQ(lw.RepB2D(0, 0, static_cast<char>(0xFF), static_cast<char>(0xFE)), 0xFFFE);
    EXPECT_EQ(lw.RepB2D(static_cast<char>(0xFF), static_cast<char>(0xFF), static_cast<char>(0xFF),
                        static_cast<char>(0xFF)),
              -1);
}

TEST(LinkAddress, DissolutionSplitsFourPartsAndFillsMissingOnesWithZero) {
    Linkwire lw;
    struct Case {
        const char* text;
        // Expected parts: "*" becomes 999; absent, empty or non-numeric parts become 0; an
        // oversized number stops at 2147483647.
        int o[4];
    } cases[] = {{"192.168.15.*", {192, 168, 15, 999}},
                 {"10.0.0.7", {10, 0, 0, 7}},
                 {"192.168.1", {192, 168, 1, 0}},
                 {"abc", {0, 0, 0, 0}},
                 {"", {0, 0, 0, 0}},
                 {"1..3.4", {1, 0, 3, 4}},
                 {"99999999999.1.2.3", {2147483647, 1, 2, 3}}};
    for (const auto& c : cases) {
        // Filling with -5 shows that every one of the four outputs is written, even when the text
        // lacks that part.
        int o[4] = {-5, -5, -5, -5};
        lw.DissolutionIP(c.text, o[0], o[1], o[2], o[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(o[i], c.o[i]) << c.text << " part " << i;
    }
}

TEST(LinkAddress, DestinationOfEachSpindle) {
    struct Case {
        const char* address;
        int spindle;
        // An address ending in "*" takes the spindle as its last octet. Spindle 255 gives 255 for
        // the third octet as well. A fixed address is used as it is for every spindle.
        const char* destination;
    } cases[] = {{"192.168.10.*", 3, "192.168.10.3"},
                 {"192.168.10.*", 255, "192.168.255.255"},
                 {"192.168.10.*", 32, "192.168.10.32"},
                 {"192.168.15.7", 3, "192.168.15.7"},
                 {"192.168.15.7", 255, "192.168.15.7"}};
    for (const auto& c : cases) {
        Linkwire lw;
        // Destination reads both the address text and its split octets. Both are set here by hand,
        // in place of Open.
        std::strcpy(lw.LanAddress, c.address);
        lw.DissolutionIP(c.address, lw.Octet1, lw.Octet2, lw.Octet3, lw.Octet4);
        EXPECT_EQ(lw.Destination(c.spindle), c.destination) << c.address << " " << c.spindle;
    }
}

TEST(LinkUtility, VersionCountersAndNoTransport) {
    Linkwire lw;
    char version[16] = {};
    lw.Version(version);
    EXPECT_STREQ(version, "0.99.18");

    COMERR e;
    lw.GetErrorInfo(e);
    for (int v : e.Value)
        EXPECT_EQ(v, 0);

    // No transport: every attempt fails, nothing to wait for.
    lw.RetryCount = 2;
    lw.ErrorSleepInterval = 0;
    short words[4] = {1, 2, 3, 4};
    // Without Open there is no transport. Each call is counted once as made and once as failed.
    EXPECT_FALSE(lw.ZTQWrite(1, 1, words, "R000100", 4));
    EXPECT_FALSE(lw.ZTQRead(1, 1, words, "R000100", 4));
    EXPECT_FALSE(lw.IsReceive());
    char ip[32] = "untouched";
    // A failed GetSelfIP leaves the caller's buffer as it was.
    EXPECT_FALSE(lw.GetSelfIP(ip));
    EXPECT_STREQ(ip, "untouched");
    lw.Close();
    lw.GetErrorInfo(e);
    EXPECT_EQ(e.Value[kWriteCalls], 1);
    EXPECT_EQ(e.Value[kWriteFailed], 1);
    EXPECT_EQ(e.Value[kReadCalls], 1);
    EXPECT_EQ(e.Value[kReadFailed], 1);
    EXPECT_EQ(e.Value[kIsReceiveCalls], 1);
    EXPECT_EQ(e.Value[kCloseCalls], 1);

    // ClearErrorInfo sets every counter back to zero.
    lw.ClearErrorInfo();
    lw.GetErrorInfo(e);
    for (int v : e.Value)
        EXPECT_EQ(v, 0);
}

TEST(LinkUtility, RefusesBadArgumentsBeforeSending) {
    Linkwire lw;
    lw.RetryCount = 2;
    short words[2] = {};
    // Each of these calls is refused: a negative count, a block index of 0 or below, a null
    // address or buffer, or a non-digit in the address.
    EXPECT_FALSE(lw.ZTQWrite(1, 1, words, "R000100", -1));
    EXPECT_FALSE(lw.ZTQWrite(1, 0, words, "R000100", 2));
    EXPECT_FALSE(lw.ZTQRead(1, -3, words, "R000100", 2));
    EXPECT_FALSE(lw.ZTQRead(1, 1, words, nullptr, 2));
    EXPECT_FALSE(lw.ZTQRead(1, 1, nullptr, "R000100", 2));
    EXPECT_FALSE(lw.ZTQRead(1, 1, words, "R-00100", 2));
    // With block index 3000000 and 2000 words, the start is 999999 + 2999999 × 2000, about 6.0e9,
    // which is past 4294967295.
    EXPECT_FALSE(lw.ZTQRead(1, 3000000, words, "R999999", 2000)); // past 32 bits
}

} // namespace
