// Ban rules as the operator writes them: which lines load, what each rule matches, expiry.
#include "BanList.h"

#include <gtest/gtest.h>

namespace quorvane::master {
namespace {

TEST(BanListTest, RulesMatchAddressesRangesAndNicknamePatterns) {
    struct Case {
        const char* rule;
        const char* address;
        const char* nickname;
        bool matches;
    };
    const Case cases[] = {
        {"203.0.113.7", "203.0.113.7", "anyone", true},
        {"203.0.113.7", "203.0.113.8", "anyone", false},
        {"198.51.100.0/24", "198.51.100.255", "x", true},
        {"198.51.100.0/24", "198.51.101.0", "x", false},
        {"198.51.100.128/25", "198.51.100.127", "x", false},
        {"10.0.0.0/8", "10.200.1.1", "x", true},
        {"0.0.0.0/0", "192.0.2.1", "x", true},
        {"0.0.0.0/0", "2001:db8::1", "x", false},  // an IPv4 range never takes in IPv6
        {"2001:db8::/32", "2001:db8:ffff::1", "x", true},
        {"2001:db8::/32", "2001:db9::1", "x", false},
        {"2001:db8::1", "2001:db8:0:0::1", "x", true},
        {"::ffff:192.0.2.1", "192.0.2.1", "x", true},
        {"*troll*", "192.0.2.1", "BigTroll99", true},
        {"*troll*", "192.0.2.1", "Trol", false},
        {"Bob", "192.0.2.1", "bob", true},
        {"Bob", "192.0.2.1", "bobby", false},
        {"b*b", "192.0.2.1", "Build-game b", true},
        {"*", "192.0.2.1", "anyone", true},
        {"1234", "192.0.2.1", "1234", true},  // a nickname of digits, not an address
    };
    for (const Case& c : cases) {
        std::string error;
        const auto rule = parseBanRule(c.rule, error);
        // Every rule in the table must parse, so a rejected rule stops the loop and prints the
        // parser's error.
        ASSERT_TRUE(rule) << c.rule << ": " << error;
        EXPECT_EQ(rule->matches(c.address, c.nickname), c.matches)
            << c.rule << " " << c.address << " " << c.nickname;
    }
}

TEST(BanListTest, AMalformedLineIsReportedWithItsNumberAndTheRestLoad) {
    const ParsedBans parsed = parseBanFile(
        "# bans\n"
        "\n"
        "203.0.113.7 spamming the chat\n"
        "198.51.100.0/33\n"
        "10.0.0.256\n"
        "bad~nick\n"
        "*bot* 2027-02-30 typo in the date\n"
        "  *raid*   2027-01-31   raiders  \n"
        "2001:db8::/48 2027-01-31T18:30:00Z\n"
        "way-too-long-a-pattern-for-any-nickname*\n"
        "1.2.3.4/x\n");
    ASSERT_EQ(parsed.rules.size(), 3u);
    EXPECT_EQ(parsed.rules[0].reason, "spamming the chat");
    EXPECT_FALSE(parsed.rules[0].expiresAt);
    EXPECT_EQ(parsed.rules[1].rule, "*raid*");
    EXPECT_EQ(parsed.rules[1].reason, "raiders");
    // A date without a time means midnight UTC. fileLine writes it back in full form with single
    // spaces, trimming the padded input.
    EXPECT_EQ(parsed.rules[1].expiresAt, 1801353600);
    EXPECT_EQ(parsed.rules[1].fileLine(), "*raid* 2027-01-31T00:00:00Z raiders");
    // 18:30 UTC on the same day is 18.5 × 3600 = 66600 seconds after 1801353600, giving
    // 1801420200.
    EXPECT_EQ(parsed.rules[2].expiresAt, 1801420200);
    std::vector<std::size_t> lines;
    for (const BanFileError& error : parsed.errors) {
        lines.push_back(error.line);
        EXPECT_FALSE(error.message.empty());
    }
    // Line numbers count from 1, comment and blank lines included. The errors are a prefix over
    // 32, an octet of 256, a '~' in a nickname, 30 February, an over-long pattern and a
    // non-numeric prefix.
    EXPECT_EQ(lines, (std::vector<std::size_t>{4, 5, 6, 7, 10, 11}));
}

TEST(BanListTest, ExpiredRulesHoldNobodyAndRuntimeRulesOutliveAReload) {
    BanList bans;
    std::string error;
    auto soon = parseBanRule("192.0.2.0/24", error);
    soon->expiresAt = 1000;
    bans.setFileRules({*soon});
    EXPECT_NE(bans.match("192.0.2.9", "x", 999), nullptr);
    // Expiry is exclusive: at t equal to expiresAt the rule no longer holds, while one second
    // earlier it still does.
    EXPECT_EQ(bans.match("192.0.2.9", "x", 1000), nullptr);

    bans.addRuntimeRule(*parseBanRule("*spam*", error));
    // Replacing the file rules leaves runtime rules in place, so the nickname ban still matches
    // afterwards.
    bans.setFileRules({});
    EXPECT_NE(bans.match("192.0.2.9", "spammer", 0), nullptr);
    EXPECT_TRUE(bans.remove("*spam*"));
    // remove reports whether a rule with that exact text was present, so a second removal finds
    // nothing.
    EXPECT_FALSE(bans.remove("*spam*"));
    EXPECT_EQ(bans.match("192.0.2.9", "spammer", 0), nullptr);

    EXPECT_EQ(parseBanDuration("90s"), 90);
    EXPECT_EQ(parseBanDuration("2w"), 14 * 86400);
    // Rejected in turn: empty input, a unit without a number, zero, an unknown unit, a negative
    // value and a fraction.
    for (const char* bad : {"", "h", "0h", "5y", "-5m", "1.5h"}) {
        EXPECT_FALSE(parseBanDuration(bad)) << bad;
    }
}

}  // namespace
}  // namespace quorvane::master
