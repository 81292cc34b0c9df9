/*
 * Tests the room conversation's builders and readers. Each builder writes its tag and then
 * "~"-separated fields; each reader takes the Fields split of such a line and reads a missing
 * field as empty. The two list messages carry a row count and then fixed-width rows whose every
 * field is closed by "~". The readers keep only complete rows up to that count. The list builders
 * return a CutList whose line and count cover only the whole rows that fit, and the tests read
 * those lines back to check that build and parse agree.
 */
#include "net/RoomMessages.h"

#include <gtest/gtest.h>

namespace quorvane::net {
namespace {

// A MemberRow whose leading ready flag is true; the builder writes that flag as the icon "0", as
// the expected "~0~Host" line shows.
MemberRow hostBeforeItsAddressIsKnown() {
    return {true, "Host", "Windows 10 64 bit ", " ", "192.168.1.5", "", "", "23513"};
}

// Ready is false here, so its row is written with the icon "1".
MemberRow ann() {
    return {false,         "Ann",      "Debian GNU/Linux 12 (bookworm) 64 bit ",
            "203.0.113.7", "10.0.0.2", " ",
            "50123",       "23513"};
}

TEST(RoomMessagesTest, BuildersWriteTheExactLines) {
    const std::vector<SettingsRow> nblood = {
        {"Game", "Blood Game"}, {"SourcePort", "NBlood"}, {"Map", "None"}, {"Players", "1/8"}};
    // Builders always write every field, so an empty struct still gives "AddUserToList~~~~" and an
    // empty chat text still leaves its trailing "~"; list lines put the count first and close
    // every field with "~", so an empty settings list is "RoomSettingsUpdate~0~".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {buildClientRequestsRemotePort(), "ClientRequestsRemotePort"},
        {buildAddUserToList({"Ann", "Windows 10 64 bit ", "10.0.0.2", "23513"}),
         "AddUserToList~Ann~Windows 10 64 bit ~10.0.0.2~23513"},
        {buildAddUserToList({}), "AddUserToList~~~~"},
        {buildClientSentGetGameType(), "ClientSentGetGameType"},
        {buildClientSentReadyMessage(), "ClientSentReadyMessage"},
        {buildClientSentNotReadyMessage(), "ClientSentNotReadyMessage"},
        {buildClientSentTeamChanged("Team 3"), "ClientSentTeamChanged~Team 3"},
        {buildRoomChat({"Ann", "hi"}), "RoomChat~Ann~hi"},
        {buildRoomChat({"Ann", ""}), "RoomChat~Ann~"},
        {buildTCPPing("50123"), "TCPPing~50123"},
        {buildYourRemotePortIs("50123"), "YourRemotePortIs~50123"},
        {buildYourGameTypeIs({"hDuke", "Team Dukematch"}), "YourGameTypeIs~hDuke~Team Dukematch"},
        {buildYourGameTypeIs({"NBlood", ""}), "YourGameTypeIs~NBlood~"},
        {buildRoomIsFull(), "RoomIsFull"},
        {buildTimeToLaunchGame(), "TimeToLaunchGame"},
        {buildPingPong(), "PingPong"},
        {buildRoomSettingsUpdate(nblood).line,
         "RoomSettingsUpdate~4~Game~Blood Game~SourcePort~NBlood~Map~None~Players~1/8~"},
        {buildRoomSettingsUpdate({}).line, "RoomSettingsUpdate~0~"},
        {buildUserRoomSettingsUpdate({hostBeforeItsAddressIsKnown()}).line,
         "UserRoomSettingsUpdate~1~0~Host~Windows 10 64 bit ~ ~192.168.1.5~~~23513~"},
        {buildUserRoomSettingsUpdate({hostBeforeItsAddressIsKnown(), ann()}).line,
         "UserRoomSettingsUpdate~2~0~Host~Windows 10 64 bit ~ ~192.168.1.5~~~23513~"
         "1~Ann~Debian GNU/Linux 12 (bookworm) 64 bit ~203.0.113.7~10.0.0.2~ ~50123~23513~"},
    };
    for (const auto& [built, expected] : cases) {
        EXPECT_EQ(built, expected);
    }
}

TEST(RoomMessagesTest, SingleMessageReadersTakeTheirFieldsAndReadMissingOnesAsEmpty) {
    const auto member =
        parseAddUserToList(Fields::split("AddUserToList~Ann~Windows 10 64 bit ~10.0.0.2~23513"));
    EXPECT_EQ(member.nickname, "Ann");
    EXPECT_EQ(member.osDescription, "Windows 10 64 bit ");
    EXPECT_EQ(member.localAddress, "10.0.0.2");
    EXPECT_EQ(member.gamePort, "23513");
    // Fields beyond the end of the line read as empty strings, not as errors.
    EXPECT_EQ(parseAddUserToList(Fields::split("AddUserToList~Ann")).gamePort, "");

    // A chat text holding "~" arrives cut at its first "~".
    const ChatLine chat = parseRoomChat(Fields::split("RoomChat~Bob~a~b"));
    EXPECT_EQ(chat.nickname, "Bob");
    EXPECT_EQ(chat.text, "a");
    // Rebuilding from the read value gives the shorter line, so the "~b" that was cut off is not
    // restored.
    EXPECT_EQ(buildRoomChat(chat), "RoomChat~Bob~a");

    EXPECT_EQ(parseClientSentTeamChanged(Fields::split("ClientSentTeamChanged~Team 9")), "Team 9");
    EXPECT_EQ(parseTCPPing(Fields::split("TCPPing~50123")), "50123");
    EXPECT_EQ(parseYourRemotePortIs(Fields::split("YourRemotePortIs~50123")), "50123");
    const GameTypeAnswer answer = parseYourGameTypeIs(Fields::split("YourGameTypeIs~NetDuke32"));
    EXPECT_EQ(answer.sourcePortName, "NetDuke32");
    // A missing game type reads as empty while the port name is still taken.
    EXPECT_EQ(answer.gameType, "");
}

TEST(RoomMessagesTest, SettingsListReadsOnlyTheCompleteRowsItPromises) {
    struct Case {
        std::string line;
        std::vector<SettingsRow> rows;
    };
    // Traces: with count 99, only the one complete row is read and "Map" without a value is
    // dropped; with count 1, only the first of two rows is read; a count of 0, a non-number or a
    // count with no rows behind it all give nothing.
    const std::vector<Case> cases = {
        {"RoomSettingsUpdate~4~Game~Blood Game~SourcePort~NBlood~Map~None~Players~1/8~",
         {{"Game", "Blood Game"}, {"SourcePort", "NBlood"}, {"Map", "None"}, {"Players", "1/8"}}},
        // The trailing "~" is what makes the last value present, empty or not.
        {"RoomSettingsUpdate~1~Team~", {{"Team", ""}}},
        {"RoomSettingsUpdate~1~Team", {}},
        {"RoomSettingsUpdate~99~Game~Blood Game~Map", {{"Game", "Blood Game"}}},
        {"RoomSettingsUpdate~1~Game~a~Map~b~", {{"Game", "a"}}},
        {"RoomSettingsUpdate~0~Game~a~", {}},
        {"RoomSettingsUpdate~x~Game~a~", {}},
        {"RoomSettingsUpdate~999999999", {}},
        {"RoomSettingsUpdate", {}},
        // A map name holding "~" shifts every later row by one field; the reader keeps going.
        {"RoomSettingsUpdate~2~Map~a~b.map~Players~1/8~", {{"Map", "a"}, {"b.map", "Players"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseRoomSettingsUpdate(Fields::split(c.line)), c.rows) << c.line;
    }
}

TEST(RoomMessagesTest, MemberListReadsCompleteRowsAndTheReadyIconAsANumber) {
    const std::string twoRows =
        buildUserRoomSettingsUpdate({hostBeforeItsAddressIsKnown(), ann()}).line;
    // Rows built and then read back compare equal, field for field.
    EXPECT_EQ(parseUserRoomSettingsUpdate(Fields::split(twoRows)),
              (std::vector<MemberRow>{hostBeforeItsAddressIsKnown(), ann()}));

    // One row and a half: only the complete one.
    EXPECT_EQ(parseUserRoomSettingsUpdate(
                  Fields::split("UserRoomSettingsUpdate~2~0~Host~os~ ~10.0.0.1~~~23513~1~Ann~os~")),
              (std::vector<MemberRow>{{true, "Host", "os", " ", "10.0.0.1", "", "", "23513"}}));
    // A negative count gives no rows even though a complete row follows it.
    EXPECT_TRUE(
        parseUserRoomSettingsUpdate(Fields::split("UserRoomSettingsUpdate~-1~0~a~b~c~d~e~f~g~"))
            .empty());

    // Ready is true only when the icon reads as the number 0: "0" and "00" do, while "1", "2", an
    // empty field, a letter and a leading space do not.
    const std::vector<std::pair<std::string, bool>> icons = {
        {"0", true}, {"00", true}, {"1", false}, {"2", false},
        {"", false}, {"x", false}, {" 0", false}};
    for (const auto& [icon, ready] : icons) {
        const auto rows = parseUserRoomSettingsUpdate(
            Fields::split("UserRoomSettingsUpdate~1~" + icon + "~a~b~c~d~e~f~g~"));
        ASSERT_EQ(rows.size(), 1u) << icon;
        EXPECT_EQ(rows[0].ready, ready) << '"' << icon << '"';
    }
}

// The second argument caps the line's length, and the returned count says how many rows the line
// holds.
TEST(RoomMessagesTest, ListsTooLongForOneLineAreCutToWholeRowsWithAMatchingCount) {
    std::vector<MemberRow> rows(16, ann());
    rows[0].nickname = std::string(5000, 'n');
    // The first row is 5000 bytes and alone exceeds 200, so no row fits and the count is 0, even
    // though later rows are short.
    const CutList members = buildUserRoomSettingsUpdate(rows, 200);
    EXPECT_LE(members.line.size(), 200u);
    const auto parsed = parseUserRoomSettingsUpdate(Fields::split(members.line));
    EXPECT_EQ(members.count, 0u);  // the first row alone is too long
    EXPECT_TRUE(parsed.empty());

    rows[0] = ann();
    // With ordinary rows and a cap of 300, at least one row fits but not all sixteen, and the rows
    // read back are exactly the first count rows, in order.
    const CutList cut = buildUserRoomSettingsUpdate(rows, 300);
    EXPECT_LE(cut.line.size(), 300u);
    EXPECT_GE(cut.count, 1u);
    EXPECT_LT(cut.count, rows.size());
    EXPECT_EQ(parseUserRoomSettingsUpdate(Fields::split(cut.line)),
              std::vector<MemberRow>(rows.begin(), rows.begin() + static_cast<long>(cut.count)));

    const std::vector<SettingsRow> settings(17, {"Caption", std::string(1000, 'v')});
    // Without a cap, the line is held to kMaxLineText; each row costs over a thousand bytes, so 16
    // of the 17 fit.
    const CutList listed = buildRoomSettingsUpdate(settings);
    EXPECT_LE(listed.line.size(), kMaxLineText);
    EXPECT_EQ(listed.count, 16u);
    EXPECT_EQ(parseRoomSettingsUpdate(Fields::split(listed.line)).size(), 16u);
}

// Only "Team " followed by a single digit from 1 to 9 is a team name; other case, extra spaces,
// trailing text, 0, 10 and a bare "Team" are all refused.
TEST(RoomMessagesTest, OnlyTeamOneToNineIsATeam) {
    for (const char* team : {"Team 1", "Team 5", "Team 9"}) {
        EXPECT_TRUE(isTeamName(team)) << team;
    }
    for (const char* team :
         {"", " ", "Team 0", "Team 10", "team 1", "Team  1", "Team 1 ", "Team", "Team A", "Blue"}) {
        EXPECT_FALSE(isTeamName(team)) << team;
    }
}

}  // namespace
}  // namespace quorvane::net
