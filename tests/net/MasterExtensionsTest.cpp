// The lines beyond the designed master conversation: the extensions announcement and notices.
#include "net/MasterMessages.h"

#include <gtest/gtest.h>

namespace quorvane::net {
namespace {

TEST(MasterExtensionsTest, AnnouncementsAreBuiltAndReadWithinTheirBounds) {
    // The builder joins the names after the tag with "~", one field per name.
    EXPECT_EQ(buildQuorvaneExtensions({"notice"}), "QuorvaneExtensions~notice");
    // Names the reader does not know, such as "future", are returned too; nothing is filtered by
    // name.
    EXPECT_EQ(parseQuorvaneExtensions(Fields::split("QuorvaneExtensions~notice~future")),
              (std::vector<std::string>{"notice", "future"}));
    // A bare tag yields an empty list rather than an error.
    EXPECT_TRUE(parseQuorvaneExtensions(Fields::split("QuorvaneExtensions")).empty());

    // Empty and overlong names are skipped; no more than a handful are read.
    const std::string longName(kMaxExtensionNameBytes + 1, 'n');
    // Both the empty field between "~~" and the name one byte over kMaxExtensionNameBytes are
    // dropped, and only "notice" is kept.
    EXPECT_EQ(parseQuorvaneExtensions(Fields::split("QuorvaneExtensions~~" + longName + "~notice")),
              (std::vector<std::string>{"notice"}));
    std::string many = "QuorvaneExtensions";
    for (int i = 0; i < 100; ++i) {
        many += "~x" + std::to_string(i);
    }
    const auto names = parseQuorvaneExtensions(Fields::split(many));
    // Reading stops after kMaxExtensions names and keeps the first ones in their order, so the
    // last name kept is "x" followed by kMaxExtensions - 1.
    ASSERT_EQ(names.size(), kMaxExtensions);
    EXPECT_EQ(names.back(), "x" + std::to_string(kMaxExtensions - 1));
}

TEST(MasterExtensionsTest, NoticesCarryTheRestOfTheLineAndObeyTheLineRules) {
    // The notice text is everything after the tag's "~", so a "~" inside the text is sent as it
    // is.
    EXPECT_EQ(buildQuorvaneNotice("Server restarts at 20:00 ~ back soon"),
              "QuorvaneNotice~Server restarts at 20:00 ~ back soon");
    // This reader takes the raw line rather than split Fields, which is how "a~b" comes back
    // whole.
    EXPECT_EQ(parseQuorvaneNotice("QuorvaneNotice~a~b"), "a~b");
    // A tag with no text is a notice with empty text, not a missing one.
    EXPECT_EQ(parseQuorvaneNotice("QuorvaneNotice"), "");
    // The tag must end at the "~" or at the end of the line; a longer word is not a notice.
    EXPECT_FALSE(parseQuorvaneNotice("QuorvaneNoticeX~a").has_value());
    EXPECT_FALSE(parseQuorvaneNotice("Globalchat~a~b").has_value());

    // CR, LF and every other control character go out as "?".
    EXPECT_EQ(buildQuorvaneNotice(std::string("a\r\nb\x1b[2J\x7f\0c", 11)),
              "QuorvaneNotice~a??b?[2J??c");
    // No line over the limit, CR LF included.
    const std::string line = buildQuorvaneNotice(std::string(40000, 'z'));
    // The 40000-byte text is cut so that the whole line, tag included, is exactly kMaxLineText
    // bytes.
    EXPECT_EQ(line.size(), kMaxLineText);
    // A line of kMaxLineText bytes still passes encodeLineChecked, so kMaxLineText is below
    // kMaxLineBytes.
    EXPECT_TRUE(encodeLineChecked(line).has_value());
}

TEST(MasterExtensionsTest, RoomsPushSwitchesReadOnlyOnAndOff) {
    EXPECT_EQ(buildQuorvaneRoomsPush(false), "QuorvaneRoomsPush~off");
    EXPECT_EQ(buildQuorvaneRoomsPush(true), "QuorvaneRoomsPush~on");
    // Only the exact lowercase words "on" and "off" in the first field are read, and any later
    // fields are ignored; other case, digits, an empty field or a missing one give no value.
    const std::pair<std::string, std::optional<bool>> cases[] = {
        {"QuorvaneRoomsPush~on", true}, {"QuorvaneRoomsPush~off~extra", false},
        {"QuorvaneRoomsPush~ON", {}},   {"QuorvaneRoomsPush~1", {}},
        {"QuorvaneRoomsPush", {}},      {"QuorvaneRoomsPush~", {}},
    };
    for (const auto& [line, on] : cases) {
        EXPECT_EQ(parseQuorvaneRoomsPush(Fields::split(line)), on) << line;
    }
}

TEST(MasterExtensionsTest, ReachabilityReportsAndUnreachableRoomsReadOnlyWhatIsThere) {
    // The fields are room port, room flag, map port and map flag, and each flag is written as 0 or
    // 1.
    EXPECT_EQ(buildQuorvaneReachability({"8501", false, "27020", true}),
              "QuorvaneReachability~8501~0~27020~1");
    struct Case {
        std::string line;
        std::string roomPort;
        std::optional<bool> room;
        std::string mapPort;
        std::optional<bool> map;
    };
    // A pair reads as an empty port and no flag unless its flag field is exactly "0" or "1": "yes"
    // and an empty flag lose their ports, a missing room flag loses the room pair, and "~~0" gives
    // an empty room port with false.
    const Case cases[] = {
        {"QuorvaneReachability~8501~1~27020~0", "8501", true, "27020", false},
        {"QuorvaneReachability~8501~yes~27020~", "", std::nullopt, "", std::nullopt},
        {"QuorvaneReachability~8501", "", std::nullopt, "", std::nullopt},
        {"QuorvaneReachability~~0", "", false, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const RoomReachability reach = parseQuorvaneReachability(Fields::split(c.line));
        EXPECT_EQ(reach.roomPort, c.roomPort) << c.line;
        EXPECT_EQ(reach.roomReachable, c.room) << c.line;
        EXPECT_EQ(reach.mapPort, c.mapPort) << c.line;
        EXPECT_EQ(reach.mapReachable, c.map) << c.line;
    }

    // Empty identifiers between "~~" are skipped.
    EXPECT_EQ(parseQuorvaneUnreachableRooms(Fields::split("QuorvaneUnreachableRooms~3~~12")),
              (std::vector<std::string>{"3", "12"}));
    // Cut to whole identifiers that fit.
    const std::vector<std::string> ids(5000, "123456");
    // 5000 six-digit identifiers cannot fit, so only whole identifiers are kept; each costs seven
    // bytes, "~" plus six digits, so the line ends within seven bytes of kMaxLineText and its last
    // identifier reads back complete.
    const std::string line = buildQuorvaneUnreachableRooms(ids);
    EXPECT_LE(line.size(), kMaxLineText);
    EXPECT_GT(line.size(), kMaxLineText - 7);
    EXPECT_EQ(parseQuorvaneUnreachableRooms(Fields::split(line)).back(), "123456");
}

}  // namespace
}  // namespace quorvane::net
