// Stored passwords: salted one-way crypt strings that verify the password
// they were made from and nothing else.
#include "platform/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each call must give a different text, as from a fresh salt, yet both texts verify the one
// password.
TEST(PasswordHash, TwoHashesOfOnePasswordDifferAndBothVerify) {
    const std::string a = HashPassword("secret");
    const std::string b = HashPassword("secret");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifyPassword("secret", a));
    EXPECT_TRUE(VerifyPassword("secret", b));
}

TEST(PasswordHash, IsAYescryptStringWithoutThePassword) {
    const std::string h = HashPassword("secret");
    // rfind with start 0 only checks that the text begins with $y$.
    EXPECT_EQ(h.rfind("$y$", 0), 0u) << h;
    EXPECT_EQ(h.find("secret"), std::string::npos);
    EXPECT_TRUE(IsPasswordHash(h));
}

TEST(PasswordHash, AWrongPasswordFails) {
    const std::string h = HashPassword("secret");
    // The wrong passwords differ by letter case, a trailing blank or a missing last letter, or are
    // empty or unrelated.
    for (const char* wrong : {"Secret", "secret ", "secre", "", "1"}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(VerifyPassword(wrong, h));
    }
}

TEST(PasswordHash, TheEmptyPasswordHashesAndVerifies) {
    const std::string h = HashPassword("");
    ASSERT_TRUE(IsPasswordHash(h)) << h;
    EXPECT_TRUE(VerifyPassword("", h));
    EXPECT_FALSE(VerifyPassword("1", h));
}

TEST(PasswordHash, ClearTextIsNoHashAndMatchesNothing) {
    const std::string h = HashPassword("1234");
    struct Case {
        std::string stored;
        bool hash;
    };
    // The refused texts cover a bare prefix, missing or empty fields, a fourth field, another
    // crypt prefix, and the real hash with its last character replaced; IsPasswordHash must reject
    // each one.
    const Case cases[] = {
        {"1234", false},
        {"", false},
        {"$y$", false},
        {"$y$j9T$", false},
        {"$y$$salt$hash", false}, // an empty field before the last
        {"$y$j9T$$hash", false},
        {"$y$j9T$salt$hash$more", false},
        {"$1$abc$def", false},
        {h.substr(0, h.size() - 1) + "!", false}, // outside the crypt alphabet
        {h, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(IsPasswordHash(c.stored), c.hash);
        if (!c.hash) {
            // A clear text stored in place of a hash must also fail to accept that same text.
            EXPECT_FALSE(VerifyPassword(c.stored, c.stored));
        }
    }
}

TEST(PasswordHash, APasswordWithAZeroByteIsRefused) {
    // The length argument keeps the zero byte and the cd after it in the string. Hashing it gives
    // an empty text, and it does not verify against the hash of ab, the part before the zero.
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(HashPassword(withZero), "");
    const std::string h = HashPassword("ab");
    EXPECT_FALSE(VerifyPassword(withZero, h));
}

TEST(PasswordHash, SameSecretComparesWholeTexts) {
    struct Case {
        const char *a, *b;
        bool same;
    };
    // Texts of one length that differ only before their last byte, at the
    // first or in the middle, are not the same either.
    for (const Case& c : {Case{"", "", true}, Case{"1", "1", true}, Case{"1234", "1235", false},
                          Case{"1234", "0234", false}, Case{"1234", "1334", false},
                          Case{"12", "123", false}, Case{"", "1", false}}) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        EXPECT_EQ(SameSecret(c.a, c.b), c.same);
    }
}

} // namespace
