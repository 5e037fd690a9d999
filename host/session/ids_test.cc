/*
 * Checks that generated tokens and identifiers come out distinct and in lowercase hexadecimal,
 * that near misses are refused as identifiers, and that the secret comparison agrees with plain
 * equality.
 */
#include "ids.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(IDs, TokensAndIdentifiersAreFreshLowercaseHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string token = newToken(), id = newID();
        EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{48}"))) << token;
        EXPECT_TRUE(isID(id)) << id;
        EXPECT_TRUE(seen.insert(token).second);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

TEST(IDs, OnlyTwentyLowercaseHexDigitsNameAnEntry) {
    EXPECT_TRUE(isID("0123456789abcdef0123"));
    // In order: empty, 19 long, 21 long, then three of exactly 20 characters that fail only by
    // their capitals, dots and slashes, or a final "g".
    for (const char* bad : {"", "0123456789abcdef012", "0123456789abcdef01234", "0123456789ABCDEF0123",
                            "../../../../etc/pass", "0123456789abcdef012g"})
        EXPECT_FALSE(isID(bad)) << bad;
}

TEST(IDs, SecretsMatchOnlyWhenEqual) {
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    EXPECT_FALSE(sameSecret("abc", "abcd"));
    EXPECT_FALSE(sameSecret("", "a"));
    EXPECT_TRUE(sameSecret("", ""));
}
