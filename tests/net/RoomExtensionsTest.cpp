// The lines beyond the designed room conversation: built exactly, read within their bounds.
#include "net/RoomMessages.h"

#include <gtest/gtest.h>

namespace quorvane::net {
namespace {

TEST(RoomExtensionsTest, AnnouncementsAndPasswordLinesAreBuiltAndReadWithinTheirBounds) {
    // The builder writes the names as given, including ones no reader knows.
    EXPECT_EQ(buildQuorvaneRoomExtensions({"password", "x"}), "QuorvaneRoomExtensions~password~x");
    // As with the master announcement, the empty name and the name one byte over
    // kMaxExtensionNameBytes are skipped, leaving only "password".
    const auto names = parseQuorvaneRoomExtensions(Fields::split(
        "QuorvaneRoomExtensions~~password~" + std::string(kMaxExtensionNameBytes + 1, 'n')));
    EXPECT_EQ(names, std::vector<std::string>{"password"});
    EXPECT_TRUE(hasExtension(names, kPasswordExtension));
    // hasExtension wants a whole-name match; the prefix "pass" does not count.
    EXPECT_FALSE(hasExtension(names, "pass"));

    EXPECT_EQ(buildQuorvanePasswordWanted(), "QuorvanePasswordWanted");
    EXPECT_EQ(buildQuorvanePasswordWrong(), "QuorvanePasswordWrong");
    // The lockout travels as a number in the field after the tag and reads back as that number.
    EXPECT_EQ(buildQuorvanePasswordLocked(60), "QuorvanePasswordLocked~60");
    EXPECT_EQ(parseQuorvanePasswordLocked(Fields::split("QuorvanePasswordLocked~60")), 60);
    // A missing field, a negative number, a number too large to convert, and 86401 are all
    // refused, so 86401 is past the accepted range while 60 is within it.
    for (const char* bad :
         {"QuorvanePasswordLocked", "QuorvanePasswordLocked~-1",
          "QuorvanePasswordLocked~99999999999999999999", "QuorvanePasswordLocked~86401"}) {
        EXPECT_FALSE(parseQuorvanePasswordLocked(Fields::split(bad)).has_value()) << bad;
    }

    // A password is never longer than a room's can be, either way.
    EXPECT_EQ(buildQuorvanePassword("sesame"), "QuorvanePassword~sesame");
    const std::string longPassword(100, 'p');
    // The builder cuts a 100-byte password to kMaxRoomPasswordBytes, so the line is the tag, one
    // "~", and that many bytes; the reader cuts the same way.
    EXPECT_EQ(buildQuorvanePassword(longPassword).size(),
              kQuorvanePassword.size() + 1 + kMaxRoomPasswordBytes);
    EXPECT_EQ(parseQuorvanePassword(Fields::split("QuorvanePassword~" + longPassword)),
              std::string(kMaxRoomPasswordBytes, 'p'));
    // A missing password field reads as an empty password.
    EXPECT_EQ(parseQuorvanePassword(Fields::split("QuorvanePassword")), "");
}

TEST(RoomExtensionsTest, WhatHappenedTravelsAsOneBoundedFieldEach) {
    EXPECT_EQ(buildQuorvaneGameNotStarted("wine is needed"),
              "QuorvaneGameNotStarted~wine is needed");
    // The two-argument form writes a name field before the text field.
    EXPECT_EQ(buildQuorvaneGameNotStarted("Kestrel", "no game"),
              "QuorvaneGameNotStarted~Kestrel~no game");
    EXPECT_EQ(buildQuorvanePressReady("Oriole"), "QuorvanePressReady~Oriole");
    EXPECT_EQ(buildQuorvaneRoomClosed("Oriole"), "QuorvaneRoomClosed~Oriole");
    EXPECT_EQ(buildQuorvaneLeaving(), "QuorvaneLeaving");

    // A "~" cannot shift the fields, a control character cannot upset a log, and a long text
    // is cut, both when built and when read.
    EXPECT_EQ(buildQuorvaneGameNotStarted("a~b\r\nc\x1b"), "QuorvaneGameNotStarted~a-b??c?");
    const std::string longText(1000, 'r');
    // A text longer than kMaxEventTextBytes is cut to that length when built.
    EXPECT_EQ(buildQuorvaneGameNotStarted(longText),
              "QuorvaneGameNotStarted~" + std::string(kMaxEventTextBytes, 'r'));
    // The trailing DEL lies beyond the cut, so it disappears along with the excess text.
    const Fields fields = Fields::split("QuorvaneGameNotStarted~Kestrel~" + longText + "\x7f");
    EXPECT_EQ(parseEventText(fields, 1), "Kestrel");
    EXPECT_EQ(parseEventText(fields, 2), std::string(kMaxEventTextBytes, 'r'));
    // A field index past the end reads as empty text.
    EXPECT_EQ(parseEventText(fields, 3), "");
}

TEST(RoomExtensionsTest, TheRoomMapIsAnnouncedAndReadOnlyWithinItsBounds) {
    // The digest is 64 lowercase hex characters, and a built announcement parses back equal to
    // what was built.
    const std::string sha(64, 'a');
    const RoomMapAnnouncement map{"night.map", 1234, sha};
    EXPECT_EQ(buildQuorvaneRoomMap(map), "QuorvaneRoomMap~night.map~1234~" + sha);
    EXPECT_EQ(parseQuorvaneRoomMap(Fields::split(buildQuorvaneRoomMap(map))), map);
    const std::string tooLarge = std::to_string(kMaxAnnouncedMapBytes + 1);
    // Refused in turn: missing fields, an empty name, a non-numeric size, a size over
    // kMaxAnnouncedMapBytes, a 65-character digest, uppercase hex, a non-hex character, and a name
    // over kMaxAnnouncedMapNameBytes.
    for (const std::string& bad :
         {std::string("QuorvaneRoomMap"), "QuorvaneRoomMap~~1~" + sha, "QuorvaneRoomMap~a.map~x~" + sha,
          "QuorvaneRoomMap~a.map~" + tooLarge + "~" + sha, "QuorvaneRoomMap~a.map~1~" + sha + "0",
          "QuorvaneRoomMap~a.map~1~" + std::string(64, 'A'),
          "QuorvaneRoomMap~a.map~1~" + std::string(63, 'a') + "g",
          "QuorvaneRoomMap~" + std::string(kMaxAnnouncedMapNameBytes + 1, 'n') + "~1~" + sha}) {
        EXPECT_FALSE(parseQuorvaneRoomMap(Fields::split(bad))) << bad;
    }
}

}  // namespace
}  // namespace quorvane::net
