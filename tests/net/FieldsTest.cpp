/*
 * Checks Fields splitting on the default ~ separator and on kListSeparator, absent fields reading
 * as empty, joinFields undoing split, and parseCount accepting only plain decimal digits.
 */
#include "net/Fields.h"

#include <gtest/gtest.h>

namespace quorvane::net {
namespace {

TEST(FieldsTest, SplitKeepsEmptyFields) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    // An empty line still gives one empty field, and n separators give n + 1 fields, so a trailing
    // ~ adds an empty last field.
    const std::vector<Case> cases = {
        {"", {""}},
        {"Keyword", {"Keyword"}},
        {"a~~b", {"a", "", "b"}},
        {"~", {"", ""}},
        {"Globalchat~bob~hi~there", {"Globalchat", "bob", "hi", "there"}},
        {"trailing~", {"trailing", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fields::split(c.line).all(), c.fields) << c.line;
    }
}

TEST(FieldsTest, CommaListTakesBlanksAsPartOfAField) {
    // Only commas split here. The space before bob stays in its field, and a ~ is plain text, as
    // the next check shows.
    const auto fields = Fields::split("UserListUpdate,2,Build-game player, bob", kListSeparator);
    EXPECT_EQ(fields.all(),
              (std::vector<std::string>{"UserListUpdate", "2", "Build-game player", " bob"}));
    EXPECT_EQ(Fields::split("a~b,c", kListSeparator).at(0), "a~b");
}

TEST(FieldsTest, MissingFieldsReadAsEmpty) {
    const auto fields = Fields::split("RoomPassCorrect~NBlood");
    EXPECT_EQ(fields.keyword(), "RoomPassCorrect");
    EXPECT_EQ(fields.at(1), "NBlood");
    EXPECT_EQ(fields.at(2), "");
    // Any index past the end reads as an empty string, as does the keyword of an empty Fields.
    EXPECT_EQ(fields.at(1000000), "");
    EXPECT_EQ(Fields().keyword(), "");
}

TEST(FieldsTest, JoinIsTheInverseOfSplit) {
    const std::vector<std::string> parts = {"AdvertiseRoom", "me", "0", "8501", "", "x"};
    EXPECT_EQ(joinFields(parts), "AdvertiseRoom~me~0~8501~~x");
    // The round trip keeps the empty field in the middle.
    EXPECT_EQ(Fields::split(joinFields(parts)).all(), parts);
    EXPECT_EQ(joinFields({}), "");
}

TEST(FieldsTest, ParseCountAcceptsOnlyPlainDecimals) {
    EXPECT_EQ(parseCount("0"), 0u);
    EXPECT_EQ(parseCount("35"), 35u);
    EXPECT_EQ(parseCount("007"), 7u);
    // Refused: empty input, signs, blanks on either side, non-digits, and 9999999999, which is all
    // digits yet still rejected. Leading zeros are accepted, as "007" shows.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "x", "1x", "9999999999"}) {
        EXPECT_FALSE(parseCount(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace quorvane::net
