// The master protocol's builders and parsers, shared by the server and the lobby.
#include "net/MasterMessages.h"
#include "net/MasterRoomRecord.h"

#include <gtest/gtest.h>

namespace quorvane::net {
namespace {

// Each builder puts its keyword first and joins the fields with '~' in the order they are given.
// An empty last field, here the advertisement's password, still leaves a trailing '~'.
TEST(MasterMessagesTest, ProgramLinesAreBuiltInFieldOrder) {
    EXPECT_EQ(buildClientVersionCheck(), "ClientVersionCheck~Quorvex 3836");
    EXPECT_EQ(buildAddNickName({"Build-game player", "DESKTOP-1"}),
              "AddNickName~Build-game player~DESKTOP-1");
    EXPECT_EQ(buildGlobalchat({"bob", "hi"}), "Globalchat~bob~hi");
    EXPECT_EQ(buildCheckRoomPass({"7", "pw", "NBlood", "1.2.3.4", "8501"}),
              "CheckRoomPass~7~pw~NBlood~1.2.3.4~8501");
    EXPECT_EQ(buildRoomPassCorrect({"NBlood", "1.2.3.4", "8501"}),
              "RoomPassCorrect~NBlood~1.2.3.4~8501");
    const RoomAdvertisement room{"alice", "0",        "8501",      "Room", "Blood Game", "NBlood",
                                 "1/8",   "E1M1.MAP", "Bloodbath", "2",    "No",         ""};
    const std::string advert = buildAdvertiseRoom(room);
    EXPECT_EQ(advert,
              "AdvertiseRoom~alice~0~8501~Room~Blood Game~NBlood~1/8~E1M1.MAP~Bloodbath~2~No~");
    // Round trip: splitting the built advertisement and parsing it must bring the tenth of its
    // twelve fields, the skill, back as "2".
    EXPECT_EQ(parseAdvertiseRoom(Fields::split(advert)).skill, "2");
}

TEST(MasterMessagesTest, RecordMapsTheAdvertisementAndLeavesThePasswordOut) {
    const RoomAdvertisement room{"alice", "1",       "8502", "Name", "Duke Nukem 3D", "hDuke",
                                 "2/4",   "MAP.MAP", "DM",   "4",    "Yes",           "secret"};
    // The stored record has 14 fields. It starts with "x" and the given address, continues from
    // the advertisement's second field through "Yes", then adds the "12", the room port and "y".
    // Neither the nickname "alice" nor the password "secret" appears in it.
    const std::string joined = joinRoomRecord(makeRoomRecord(room, "5.6.7.8", "12", "x", "y"));
    EXPECT_EQ(joined, "x~5.6.7.8~1~Name~Duke Nukem 3D~hDuke~2/4~MAP.MAP~DM~4~Yes~12~8502~y");
}

TEST(MasterMessagesTest, ListsAreCutToFitAndCountWhatTheyCarry) {
    const std::vector<std::string> names = {"alice", "bob", "carol"};
    // The user list is the one line here that uses ',' rather than '~', and an empty list still
    // carries its count.
    EXPECT_EQ(buildUserListUpdate({}).line, "UserListUpdate,0");
    EXPECT_EQ(buildUserListUpdate(names).line, "UserListUpdate,3,alice,bob,carol");
    EXPECT_EQ(buildUpdateTimedUserList(names).line, "UpdateTimedUserList~3~alice~bob~carol");

    // Cut exactly at the limit: "UserListUpdate,3,alice,bob" is 26 characters. The user list
    // still says 3 online; the timed list counts only the names it carries.
    for (const std::size_t limit : {26u, 27u, 31u}) {
        // "UserListUpdate,3,alice,bob" is 26 characters, and adding ",carol" makes it 32. Any
        // limit from 26 to 31 therefore cuts after bob: two names carried, while the line still
        // says 3.
        const CutList cut = buildUserListUpdate(names, limit);
        EXPECT_EQ(cut.line, "UserListUpdate,3,alice,bob") << limit;
        EXPECT_EQ(cut.count, 2u);
    }
    // At 25 even ",bob" does not fit, so only "UserListUpdate,3,alice" (22 characters) remains.
    EXPECT_EQ(buildUserListUpdate(names, 25).line, "UserListUpdate,3,alice");
    // The full timed line would be 37 characters. "UpdateTimedUserList~2~alice~bob" is 31, so it
    // fits in 35, and its count is rewritten to the 2 names carried.
    EXPECT_EQ(buildUpdateTimedUserList(names, 35).line, "UpdateTimedUserList~2~alice~bob");

    // Many users: the lines stay within the limit; the user list counts all 5000.
    std::vector<std::string> many(5000, std::string(32, 'n'));
    // 5000 names of 32 characters need about 165000 bytes, so the default limit must cut the list.
    const CutList big = buildUserListUpdate(many);
    EXPECT_LE(big.line.size(), kMaxLineText);
    const auto items = Fields::split(big.line, kListSeparator);
    EXPECT_EQ(items.at(1), "5000");
    // The items are the keyword, the count and then one item per name carried.
    EXPECT_EQ(items.size(), big.count + 2);
    EXPECT_LT(big.count, 5000u);
    const CutList timed = buildUpdateTimedUserList(many);
    EXPECT_LE(timed.line.size(), kMaxLineText);
    const auto fields = Fields::split(timed.line);
    // The timed list's count field always matches the names it actually carries.
    EXPECT_EQ(fields.at(1), std::to_string(timed.count));
    EXPECT_EQ(fields.size(), timed.count + 2);

    std::vector<std::string> records(40, std::string(900, 'r'));
    const CutList rooms = buildNewRoomsListUpdate(records);
    EXPECT_LE(rooms.line.size(), kMaxLineText);
    // 21 is the length of "NewRoomsListUpdate~" plus a two-digit count. Each record adds a '~' and
    // its 900 characters, 901 in all, so the count is how many whole records fit in the rest.
    EXPECT_EQ(rooms.count, (kMaxLineText - 21) / 901);
}

// Each case's record holds 14 fields. The parser yields the smaller of the stated count and the
// number of whole records present. A count that is not a number, is negative or is too large
// yields no rooms, and so does a line with no count.
TEST(MasterMessagesTest, ReceivedListsAreBoundedByTheFieldsPresent) {
    const std::string record = "0~1.2.3.4~1~R~Blood Game~NBlood~1/8~M.MAP~BB~2~No~5~8501~0";
    struct Case {
        std::string line;
        std::size_t rooms;
    };
    const std::vector<Case> cases = {
        {"NewRoomsListUpdate~0", 0},
        {"NewRoomsListUpdate~1~" + record, 1},
        {"NewRoomsListUpdate~3~" + record + "~" + record, 2},  // count says more than is there
        {"NewRoomsListUpdate~2~" + record + "~0~1.2.3.4", 1},  // a partial record is no room
        {"NewRoomsListUpdate~1~" + record + "~" + record, 1},  // fields after the count: ignored
        {"NewRoomsListUpdate~x~" + record, 0},
        {"NewRoomsListUpdate~-1~" + record, 0},
        {"NewRoomsListUpdate~999999999999~" + record, 0},
        {"NewRoomsListUpdate", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNewRoomsListUpdate(Fields::split(c.line)).size(), c.rooms) << c.line;
    }
    // The address is read from the second field, the room id from the twelfth and the room port
    // from the thirteenth.
    const auto rooms = parseNewRoomsListUpdate(Fields::split("NewRoomsListUpdate~1~" + record));
    EXPECT_EQ(rooms.at(0).hostAddress, "1.2.3.4");
    EXPECT_EQ(rooms.at(0).roomId, "5");
    EXPECT_EQ(rooms.at(0).roomPort, "8501");

    // The timed list reads at most `count` names and stops early when fewer are present: count 2
    // with three names gives two, count 5 with one name gives one.
    EXPECT_EQ(parseUpdateTimedUserList(Fields::split("UpdateTimedUserList~2~a~b~c")),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parseUpdateTimedUserList(Fields::split("UpdateTimedUserList~5~a")),
              (std::vector<std::string>{"a"}));
    EXPECT_TRUE(parseUpdateTimedUserList(Fields::split("UpdateTimedUserList~0")).empty());
    EXPECT_TRUE(parseUpdateTimedUserList(Fields::split("UpdateTimedUserList~z~a")).empty());

    // The user list is split on ',' only. The count stays a string, names are not trimmed (so "
    // bob" keeps its blank), and a '~' line gives no result.
    const auto users = parseUserListUpdate("UserListUpdate,2,alice, bob");
    ASSERT_TRUE(users);
    EXPECT_EQ(users->count, "2");
    EXPECT_EQ(users->nicknames, (std::vector<std::string>{"alice", " bob"}));
    EXPECT_TRUE(parseUserListUpdate("UserListUpdate,0")->nicknames.empty());
    EXPECT_FALSE(parseUserListUpdate("UserListUpdate~2~a"));
}

}  // namespace
}  // namespace quorvane::net
