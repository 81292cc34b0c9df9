/*
 * Checks makeRoomSettings, which turns a room kind, the host's RoomChoices and a member count into
 * ordered caption/value rows. Each parameterised case renders the rows as "caption = value" lines
 * and compares them with one exact text, so any change of caption, order, value or row count
 * fails. It also checks the row count against the kHDukeRoomRows, kNetDuke32RoomRows and
 * kNBloodRoomRows constants. A second test checks that the roomrow position constants index the
 * captions they name, and what roomPlayersValue returns.
 */
#include "room/RoomSettingsBuilder.h"

#include "support/TestSupport.h"

namespace quorvane {
namespace {

// Choices with a different value in every field, as a NetDuke32 room followed by other rooms
// in the same run might leave them.
RoomChoices sampleChoices(const char* sourcePort) {
    // Every field is set, including both option sets, so each kind's expected text shows which
    // fields it reads and which it ignores.
    RoomChoices choices;
    choices.roomName = QStringLiteral("Friday frags");
    choices.sourcePortName = QString::fromLatin1(sourcePort);
    choices.maxPlayers = QStringLiteral("8");
    choices.password = QStringLiteral("secret");
    choices.passwordEnabled = true;
    choices.mapFromBuiltInList = true;
    choices.builtInMap = QStringLiteral("E1L2: Red Light District");
    choices.userMap = QStringLiteral("dukedc.map");
    choices.gameType = QStringLiteral("Team Dukematch");
    choices.skill = QStringLiteral("Let's Rock");
    choices.spawn = QStringLiteral("Items");
    choices.team = QStringLiteral("Team 2");
    choices.fraglimit = QStringLiteral("25");
    // Eight hDuke flags, read in the order of the hDuke rows from ForceRespawn to the last row;
    // true renders as "Enabled", so the first flag gives "ForceRespawn = Enabled" and the second
    // "Disable Pistol = Disabled".
    choices.hDukeOptions = {true, false, true, false, false, true, true, false};
    // Three NetDuke32 flags in row order: false gives "Disable Friendly Fire = Disabled", and the
    // two true flags give the two "Enabled" rows after it.
    choices.netDuke32Options = {false, true, true};
    return choices;
}

// Each row becomes a single text line, so a failing EXPECT_EQ prints the whole table with the rows
// that differ. No rows gives empty text.
QString render(const RoomSettings& rows) {
    QString text;
    for (const RoomSettingsRow& row : rows) {
        text += row.caption + QStringLiteral(" = ") + row.value + QLatin1Char('\n');
    }
    return text;
}

// One parameter set. builtInMap overrides the sample's mapFromBuiltInList, members is the count
// passed to makeRoomSettings, and rows is the exact expected rendering.
struct SettingsCase {
    RoomKind kind;
    const char* sourcePort;
    bool builtInMap;
    int members;
    const char* rows;
};

// gtest finds PrintTo by argument lookup when it prints a parameter, so failure output shows only
// the source port and not the struct's bytes.
void PrintTo(const SettingsCase& test, std::ostream* out) {
    *out << test.sourcePort;
}

class RoomSettingsBuilderTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(RoomSettingsBuilderTest, RowsFollowTheKindInOrder) {
    const SettingsCase& test = GetParam();
    RoomChoices choices = sampleChoices(test.sourcePort);
    // false makes the Map row show userMap ("dukedc.map") and true makes it show builtInMap,
    // whatever the sample set.
    choices.mapFromBuiltInList = test.builtInMap;
    const RoomSettings rows = makeRoomSettings(test.kind, choices, test.members);
    EXPECT_EQ(render(rows), QString::fromLatin1(test.rows));
    // OldMP is the kind the NetDuke32 case uses, and any other kind counts as NBlood.
    const int expectedCount = test.kind == RoomKind::hDuke   ? kHDukeRoomRows
                              : test.kind == RoomKind::OldMP ? kNetDuke32RoomRows
                                                             : kNBloodRoomRows;
    EXPECT_EQ(rows.size(), expectedCount);
}

// Players is the member count over maxPlayers "8": 1, 3 and 2 members give "1/8", "3/8" and "2/8".
// The NBlood case stops after Players at four rows.
INSTANTIATE_TEST_SUITE_P(Kinds, RoomSettingsBuilderTest,
                         ::testing::Values(SettingsCase{RoomKind::hDuke, "hDuke", true, 1,
                                                        "Game = Duke Nukem 3D\n"
                                                        "SourcePort = hDuke\n"
                                                        "Map = E1L2: Red Light District\n"
                                                        "Players = 1/8\n"
                                                        "Game Type = Team Dukematch\n"
                                                        "Skill = Let's Rock\n"
                                                        "Spawn = Items\n"
                                                        "Connection = P2P\n"
                                                        "Fraglimit = 25\n"
                                                        "ForceRespawn = Enabled\n"
                                                        "Disable Pistol = Disabled\n"
                                                        "Disable Coop View = Enabled\n"
                                                        "Disable Changing Teams = Disabled\n"
                                                        "Chronometer = Disabled\n"
                                                        "Special Fragbar = Enabled\n"
                                                        "Srart with all Weapons = Enabled\n"
                                                        "Disable Expander = Disabled\n"},
                                           SettingsCase{RoomKind::OldMP, "NetDuke32", false, 3,
                                                        "Game = Duke Nukem 3D\n"
                                                        "SourcePort = NetDuke32\n"
                                                        "Map = dukedc.map\n"
                                                        "Players = 3/8\n"
                                                        "Game Type = Team Dukematch\n"
                                                        "Skill = Let's Rock\n"
                                                        "Spawn = Items\n"
                                                        "Connection = Master/Slave\n"
                                                        "Fraglimit = 25\n"
                                                        "Disable Friendly Fire = Disabled\n"
                                                        "Enable Weapon Stay = Enabled\n"
                                                        "Allow Visibility Adjustment = Enabled\n"},
                                           // An NBlood room carries the user map even when an older
                                           // room left the other box on.
                                           SettingsCase{RoomKind::NBlood, "NBlood", false, 2,
                                                        "Game = Blood Game\n"
                                                        "SourcePort = NBlood\n"
                                                        "Map = dukedc.map\n"
                                                        "Players = 2/8\n"}),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) {
                             // Test names take the source port, which is distinct and alphanumeric
                             // in every case, as gtest requires for parameter names.
                             return std::string(info.param.sourcePort);
                         });

TEST(RoomSettingsPositionsTest, TheNamedPositionsPointAtTheirCaptions) {
    const RoomSettings rows = makeRoomSettings(RoomKind::hDuke, sampleChoices("hDuke"), 1);
    EXPECT_EQ(rows[roomrow::kGame].caption, "Game");
    EXPECT_EQ(rows[roomrow::kSourcePort].caption, "SourcePort");
    EXPECT_EQ(rows[roomrow::kMap].caption, "Map");
    EXPECT_EQ(rows[roomrow::kPlayers].caption, "Players");
    EXPECT_EQ(rows[roomrow::kGameType].caption, "Game Type");
    EXPECT_EQ(rows[roomrow::kSkill].caption, "Skill");
    EXPECT_EQ(rows[roomrow::kSpawn].caption, "Spawn");
    EXPECT_EQ(rows[roomrow::kConnection].caption, "Connection");
    EXPECT_EQ(rows[roomrow::kFraglimit].caption, "Fraglimit");
    // Sixteen members with a maximum of "16" give "16/16", the count first and the maximum after
    // the slash.
    EXPECT_EQ(roomPlayersValue(16, QStringLiteral("16")), "16/16");
}

}  // namespace
}  // namespace quorvane
