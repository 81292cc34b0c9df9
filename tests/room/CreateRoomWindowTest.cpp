/*
 * Tests of the create-room window over a whole program: what an opening shows for each kind of
 * room, which folder maps the user-map list offers, the map boxes, option and field interlocks,
 * the game type's team list, what carries over between openings, and the hand-over of the choices
 * to the room server window through roomChoices. The fixture writes complete set-ups and opens the
 * window; each test then drives controls through their user* calls, so the window's own reactions
 * run as they would for a person. The parametrised shape test checks the three kinds from one
 * table of ShapeCase values.
 */
#include "room/CreateRoomFixture.h"

#include <QDir>

namespace quorvane {
namespace {

// Takes the list by value and sorts the copy, so tests need not rely on the order in which the
// folder is listed. The sort is case-sensitive by code unit, so "ROCK.MAP" comes before
// "dukedc.map" ('R' sorts before 'd').
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Builds "1" to last as text, the entries expected in the max-players list: numbers(8) gives eight
// entries, "1" to "8"; numbers(0) gives an empty list.
QStringList numbers(int last) {
    QStringList list;
    for (int i = 1; i <= last; ++i) {
        list.append(QString::number(i));
    }
    return list;
}

class CreateRoomWindowTest : public testing::CreateRoomFixture {
  protected:
    // Goes through userToggle rather than setting the box, so the window's reaction runs; that is
    // what disables the expander when all-weapons is unticked.
    void tickHDukeOption(int position, bool ticked) {
        window().hDukeOption(position).userToggle(ticked);
    }
    // One entry per hDuke option, in position order; the shape table gives eight entries, so the
    // equality check also needs kHDukeOptionCount to be eight.
    QVector<bool> hDukeOptionsShown() {
        QVector<bool> shown;
        for (int i = 0; i < CreateRoomWindow::kHDukeOptionCount; ++i) {
            shown.append(window().hDukeOption(i).isShown());
        }
        return shown;
    }
    // As above for the NetDuke32 options; the shape table gives three entries for these.
    QVector<bool> netDuke32OptionsShown() {
        QVector<bool> shown;
        for (int i = 0; i < CreateRoomWindow::kNetDuke32OptionCount; ++i) {
            shown.append(window().netDuke32Option(i).isShown());
        }
        return shown;
    }
};

// Opens hDuke on a fresh program, so every value here is the window's design plus what an opening
// sets.
TEST_F(CreateRoomWindowTest, FirstOpeningShowsTheDesignedHDukeWindow) {
    open(RoomKind::hDuke);
    CreateRoomWindow& w = window();
    EXPECT_EQ(w.title(), "Create a hDuke room.");
    EXPECT_EQ(w.roomName().text(), "");
    EXPECT_EQ(w.maxPlayers().entries(), numbers(8));
    EXPECT_EQ(w.maxPlayers().text(), "8");
    EXPECT_TRUE(w.spectateBox().isEnabled());
    EXPECT_FALSE(w.spectateBox().isTicked());
    EXPECT_TRUE(w.team().entries().isEmpty());
    EXPECT_FALSE(w.team().isEnabled());
    EXPECT_FALSE(w.passwordBox().isTicked());
    EXPECT_FALSE(w.password().isEnabled());
    EXPECT_EQ(w.fraglimitSlider().position(), 0);
    EXPECT_EQ(w.fraglimitSlider().maximum(), 100);
    EXPECT_EQ(w.fraglimit().text(), "0");
    EXPECT_TRUE(w.fraglimit().isReadOnly());
    EXPECT_EQ(w.sourcePort().text(), "hDuke");
    EXPECT_EQ(w.tcMod().text(), "Not implemented yet");
    EXPECT_TRUE(w.sourcePort().isReadOnly() && w.tcMod().isReadOnly());
    EXPECT_TRUE(w.builtInMapBox().isTicked());
    // The 45 entries include episode heading lines, such as the one at index 9, as well as the
    // maps.
    EXPECT_EQ(w.builtInMap().entries().size(), 45);
    EXPECT_EQ(w.builtInMap().entries().at(9), "--- Episode 2: Lunar Apocalypse");
    EXPECT_EQ(w.builtInMap().entries().last(), "E4L11: Area 51");
    EXPECT_EQ(w.builtInMap().text(), "None");
    EXPECT_FALSE(w.userMapBox().isTicked());
    EXPECT_FALSE(w.userMap().isEnabled());
    EXPECT_EQ(w.userMap().text(), "None");
    EXPECT_EQ(w.gameType().text(), "Dukematch (Spawn)");
    EXPECT_EQ(w.gameType().entries().size(), 5);
    EXPECT_EQ(w.skill().text(), "No Monsters");
    EXPECT_EQ(w.skill().entries(), (QStringList{"No Monsters", "Piece Of Cake", "Let's Rock",
                                                "Come Get Some", "Damn I'm Good"}));
    EXPECT_EQ(w.spawn().entries(), (QStringList{"N/A", "Monsters", "Items", "Inventory", "All"}));
    EXPECT_EQ(w.spawn().text(), "All");  // every opening sets it, whatever the design says
    for (int i = 0; i < CreateRoomWindow::kHDukeOptionCount; ++i) {
        EXPECT_FALSE(w.hDukeOption(i).isTicked()) << i;
        // Every option starts unticked and enabled except the expander, which stays disabled until
        // the all-weapons option is ticked.
        EXPECT_EQ(w.hDukeOption(i).isEnabled(), i != CreateRoomWindow::kExpanderOption) << i;
    }
    EXPECT_TRUE(w.createRoomButton().isEnabled());
}

// One row of expectations per kind; duke drives most checks, since NBlood hides the Duke-only
// lists and fields and uses only the user-map list.
struct ShapeCase {
    RoomKind kind;
    const char* caption;
    const char* sourcePort;
    int players;
    QStringList gameTypes;
    const char* gameType;
    bool duke;  // game type, skill, spawn and fraglimit shown
    bool spectateEnabled;
    QVector<bool> hDukeShown;
    QVector<bool> netDuke32Shown;
};

// GoogleTest prints parameter values with PrintTo in failure messages; printing the source port
// name tells which row failed.
void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.sourcePort;
}

class CreateRoomShapeTest : public CreateRoomWindowTest,
                            public ::testing::WithParamInterface<ShapeCase> {};

// Each shape is opened after the other two, so what it shows is its own doing.
TEST_P(CreateRoomShapeTest, OpeningShapesTheWindowForItsKind) {
    // For NBlood, for example, an hDuke and a NetDuke32 room are opened and closed first, so
    // anything they leave behind is present when NBlood opens.
    const ShapeCase& shape = GetParam();
    for (RoomKind before : {RoomKind::hDuke, RoomKind::OldMP, RoomKind::NBlood}) {
        if (before != shape.kind) {
            open(before);
            closeByCloseBox();
        }
    }
    open(shape.kind);
    CreateRoomWindow& w = window();
    EXPECT_EQ(w.title(), shape.caption);
    EXPECT_EQ(w.sourcePort().text(), shape.sourcePort);
    EXPECT_EQ(w.maxPlayers().entries(), numbers(shape.players));
    // The shown count is "8" even for NetDuke32, whose list runs to 16.
    EXPECT_EQ(w.maxPlayers().text(), "8");
    EXPECT_EQ(w.gameType().entries(), shape.gameTypes);
    EXPECT_EQ(w.gameType().text(), shape.gameType);
    EXPECT_EQ(w.gameType().isEnabled(), shape.duke);
    for (ChoiceList* list : {&w.gameType(), &w.skill(), &w.spawn()}) {
        EXPECT_EQ(list->isShown(), shape.duke);
    }
    EXPECT_EQ(w.fraglimitSlider().isShown(), shape.duke);
    EXPECT_EQ(w.fraglimit().isShown(), shape.duke);
    EXPECT_EQ(w.spectateBox().isEnabled(), shape.spectateEnabled);
    EXPECT_EQ(hDukeOptionsShown(), shape.hDukeShown);
    EXPECT_EQ(netDuke32OptionsShown(), shape.netDuke32Shown);
    // Map boxes: Duke rooms pick from the original maps, NBlood rooms only from user maps.
    EXPECT_EQ(w.builtInMapBox().isTicked(), shape.duke);
    EXPECT_EQ(w.builtInMapBox().isEnabled(), shape.duke);
    EXPECT_EQ(w.builtInMap().isEnabled(), shape.duke);
    EXPECT_EQ(w.builtInMap().text(), "None");
    // For NBlood the user-map box is ticked but disabled, so it cannot be unticked; for Duke rooms
    // it is enabled and unticked.
    EXPECT_EQ(w.userMapBox().isTicked(), !shape.duke);
    EXPECT_EQ(w.userMapBox().isEnabled(), shape.duke);
    EXPECT_EQ(w.userMap().isEnabled(), !shape.duke);
    EXPECT_EQ(w.userMap().text(), "None");
    // The fixture's folders hold no maps here: Duke kinds list nothing, while the NBlood list
    // always leads with "None".
    EXPECT_EQ(w.userMap().entries(), shape.duke ? QStringList() : QStringList{"None"});
    if (shape.kind != RoomKind::hDuke) {
        EXPECT_FALSE(w.spectateBox().isTicked());
        EXPECT_FALSE(w.team().isEnabled());
        EXPECT_EQ(w.team().text(), "");
    }
    // While the window is shown, the main window's controls are expected to be locked.
    EXPECT_EQ(mainControlsEnabled(), all(false));
}

// Eight entries, matching the hDuke option count that hDukeOptionsShown returns.
const QVector<bool> kAll8(8, true);
const QVector<bool> kNone8(8, false);

// Only NetDuke32 offers 16 players and shows its three options; only hDuke allows spectating and
// shows its eight options; NBlood has no game types at all.
INSTANTIATE_TEST_SUITE_P(Kinds, CreateRoomShapeTest,
                         ::testing::Values(ShapeCase{RoomKind::hDuke,
                                                     "Create a hDuke room.",
                                                     "hDuke",
                                                     8,
                                                     {"Dukematch (Spawn)", "Cooperative",
                                                      "Dukematch (No Spawn)", "Team Dukematch",
                                                      "Team Dukematch (Special Respawn)"},
                                                     "Dukematch (Spawn)",
                                                     true,
                                                     true,
                                                     kAll8,
                                                     {false, false, false}},
                                           ShapeCase{RoomKind::OldMP,
                                                     "Create a NetDuke32 room.",
                                                     "NetDuke32",
                                                     16,
                                                     {"Dukematch", "Cooperative", "Team Dukematch"},
                                                     "Dukematch",
                                                     true,
                                                     false,
                                                     kNone8,
                                                     {true, true, true}},
                                           ShapeCase{RoomKind::NBlood,
                                                     "Create a NBlood room.",
                                                     "NBlood",
                                                     8,
                                                     {},
                                                     "",
                                                     false,
                                                     false,
                                                     kNone8,
                                                     {false, false, false}}));

TEST_F(CreateRoomWindowTest, TheUserMapListOffersTheFolderMapsThatCanTravel) {
    writeCompleteSetups();
    QDir maps(dukeMaps());
    // Each name is either offered, refused with a logged reason, or (notes.txt, not a map) skipped
    // silently.
    for (const char* name : {"dukedc.map", "ROCK.MAP", "notes.txt", "x~y.map", "caf\xc3\xa9.map",
                             "my map.map", "-dm.map"}) {
        writeFile(QStringLiteral("duke-maps/") + QString::fromUtf8(name), "map");
    }
    // A folder whose name looks like a map must not be offered.
    ASSERT_TRUE(maps.mkdir(QStringLiteral("folder.map")));
    writeFile(QStringLiteral("blood-maps/cryptic.map"), "map");
    // Only log lines written after this point are compared, so earlier output does not matter.
    const qsizetype logBefore = m_program->lobby().log().lines().size();

    // Only what a launch accepts is offered; what is left out is named once, with the reason.
    window().chooseCreateRoom(RoomKind::hDuke);
    EXPECT_EQ(sorted(window().userMap().entries()), (QStringList{"ROCK.MAP", "dukedc.map"}));
    closeByCloseBox();
    // A second opening lists the same maps; the log check below expects four lines, so each
    // refusal was logged once across both openings.
    window().chooseCreateRoom(RoomKind::hDuke);
    EXPECT_EQ(sorted(window().userMap().entries()), (QStringList{"ROCK.MAP", "dukedc.map"}));
    EXPECT_EQ(sorted(m_program->lobby().log().lines().mid(logBefore)),
              (QStringList{
                  "The user map \"-dm.map\" is not offered for rooms: it starts with \"-\", "
                  "which the games read as a switch.",
                  QString::fromUtf8("The user map \"caf\xc3\xa9.map\" is not offered for rooms: it "
                                    "holds characters that members would receive as \"?\"."),
                  "The user map \"my map.map\" is not offered for rooms: it holds a blank, where "
                  "the games split their command line.",
                  "The user map \"x~y.map\" is not offered for rooms: it holds a \"~\", which "
                  "splits the room's settings."}));
    // -1 means nothing is chosen yet.
    EXPECT_EQ(window().userMap().chosen(), -1);
    EXPECT_EQ(window().userMap().text(), "None");
    // A user map is chosen in the hDuke room; the NBlood opening below still shows "None", so that
    // choice does not reach the other folder's list.
    window().userMapBox().userToggle(true);
    window().userMap().userChoose(window().userMap().entries().indexOf("dukedc.map"));
    closeByCloseBox();

    window().chooseCreateRoom(RoomKind::NBlood);
    EXPECT_EQ(window().userMap().entries(), (QStringList{"None", "cryptic.map"}));
    EXPECT_EQ(window().userMap().text(), "None");
    closeByCloseBox();

    // A folder that vanished after the check lists nothing; the room can still be made.
    ASSERT_TRUE(QDir(bloodMaps()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(bloodMaps()));
    window().chooseCreateRoom(RoomKind::NBlood);
    ASSERT_TRUE(QDir(bloodMaps()).removeRecursively());
    window().close();
    // Showing again lists the now-missing folder, which leaves only "None"; pressing create still
    // succeeds and hands over "None".
    window().show();
    EXPECT_EQ(window().userMap().entries(), QStringList{"None"});
    window().pressCreateRoom();
    EXPECT_EQ(m_program->roomChoices().userMap, "None");
}

TEST_F(CreateRoomWindowTest, MapBoxesAreExclusiveAndNeverBothUnticked) {
    open(RoomKind::hDuke);
    CreateRoomWindow& w = window();
    // Index 2 is "E1L1: Hollywood Holocaust" (see the NetDuke32 room below), so index 3 is the
    // next map.
    w.builtInMap().userChoose(3);
    ASSERT_EQ(w.builtInMap().text(), "E1L2: Red Light District");

    w.userMapBox().userToggle(true);
    EXPECT_FALSE(w.builtInMapBox().isTicked());
    EXPECT_FALSE(w.builtInMap().isEnabled());
    EXPECT_TRUE(w.userMap().isEnabled());
    EXPECT_EQ(w.builtInMap().text(), "None");  // set back when the user maps take over

    w.userMapBox().userToggle(false);  // unticking one ticks the other
    EXPECT_TRUE(w.builtInMapBox().isTicked());
    EXPECT_TRUE(w.builtInMap().isEnabled());
    EXPECT_FALSE(w.userMap().isEnabled());

    // Unticking from the other side works the same way: the user-map box is ticked in its place.
    w.builtInMapBox().userToggle(false);
    EXPECT_TRUE(w.userMapBox().isTicked());
    EXPECT_FALSE(w.builtInMap().isEnabled());
    EXPECT_TRUE(w.userMap().isEnabled());

    w.builtInMapBox().userToggle(true);
    EXPECT_FALSE(w.userMapBox().isTicked());
    EXPECT_TRUE(w.builtInMap().isEnabled());
}

TEST_F(CreateRoomWindowTest, OptionAndFieldInterlocks) {
    open(RoomKind::hDuke);
    CreateRoomWindow& w = window();
    TickBox& expander = w.hDukeOption(CreateRoomWindow::kExpanderOption);
    // The expander is enabled only while all-weapons is ticked; unticking all-weapons also unticks
    // the expander, not just disables it.
    tickHDukeOption(CreateRoomWindow::kAllWeaponsOption, true);
    EXPECT_TRUE(expander.isEnabled());
    expander.userToggle(true);
    tickHDukeOption(CreateRoomWindow::kAllWeaponsOption, false);
    EXPECT_FALSE(expander.isEnabled());
    EXPECT_FALSE(expander.isTicked());

    // The field follows the slider, including its maximum of 100.
    w.fraglimitSlider().userMove(42);
    EXPECT_EQ(w.fraglimit().text(), "42");
    w.fraglimitSlider().userMove(100);
    EXPECT_EQ(w.fraglimit().text(), "100");

    // The password box enables its field and keeps the text when it disables it again.
    w.passwordBox().userToggle(true);
    EXPECT_TRUE(w.password().isEnabled());
    w.password().userEdit(QStringLiteral("hunter2"));
    w.passwordBox().userToggle(false);
    EXPECT_FALSE(w.password().isEnabled());
    EXPECT_EQ(w.password().text(), "hunter2");
}

TEST_F(CreateRoomWindowTest, TheGameTypeFillsOrEmptiesTheTeamList) {
    open(RoomKind::hDuke);
    ChoiceList& team = window().team();
    const struct {
        int gameType;
        int teams;
    } steps[] = {{3, 9}, {1, 0}, {4, 2}, {0, 0}, {4, 2}, {3, 9}, {2, 0}};
    for (const auto& step : steps) {
        // Choosing the first team before each change shows the change clears the choice; on an
        // empty list this asks for a team that is not there.
        team.userChoose(0);  // a team chosen before the change is forgotten
        window().gameType().userChoose(step.gameType);
        EXPECT_EQ(team.entries().size(), step.teams) << step.gameType;
        EXPECT_EQ(team.isEnabled(), step.teams > 0) << step.gameType;
        EXPECT_EQ(team.chosen(), -1) << step.gameType;
    }
    window().gameType().userChoose(4);
    EXPECT_EQ(team.entries(), (QStringList{"Team 1", "Team 2"}));
    closeByCloseBox();

    // In a NetDuke32 room every game type sits at 0 to 2: the team list stays off.
    open(RoomKind::OldMP);
    // Index 2 is "Team Dukematch" here, yet no teams appear, so the team list follows the index,
    // not the name.
    window().gameType().userChoose(2);
    EXPECT_EQ(window().gameType().text(), "Team Dukematch");
    EXPECT_FALSE(team.isEnabled());
}

TEST_F(CreateRoomWindowTest, WhatOpeningDoesNotResetIsKeptForTheNextRoom) {
    open(RoomKind::hDuke);
    CreateRoomWindow& w = window();
    w.roomName().userEdit(QStringLiteral("Late night"));
    w.passwordBox().userToggle(true);
    w.password().userEdit(QStringLiteral("pw"));
    w.skill().userChoose(3);
    w.spawn().userChoose(1);
    w.fraglimitSlider().userMove(30);
    w.spectateBox().userToggle(true);
    // Game type 3 gives nine teams; team index 4 is "Team 5". The next opening resets the game
    // type but leaves the team list and its choice as they were.
    w.gameType().userChoose(3);
    w.team().userChoose(4);
    // Index 2 is "3" players; the opening below sets it back to "8".
    w.maxPlayers().userChoose(2);
    tickHDukeOption(0, true);
    w.builtInMap().userChoose(5);
    closeByCloseBox();

    open(RoomKind::hDuke);
    EXPECT_EQ(w.roomName().text(), "Late night");
    EXPECT_TRUE(w.passwordBox().isTicked());
    EXPECT_TRUE(w.password().isEnabled());
    EXPECT_EQ(w.password().text(), "pw");
    EXPECT_EQ(w.skill().text(), "Come Get Some");
    EXPECT_EQ(w.fraglimit().text(), "30");
    EXPECT_TRUE(w.spectateBox().isTicked());
    EXPECT_TRUE(w.hDukeOption(0).isTicked());
    EXPECT_EQ(w.team().text(), "Team 5");  // the team list is left as it was
    EXPECT_TRUE(w.team().isEnabled());
    // What every opening sets.
    EXPECT_EQ(w.builtInMap().text(), "None");
    EXPECT_EQ(w.spawn().text(), "All");
    EXPECT_EQ(w.maxPlayers().text(), "8");
    EXPECT_EQ(w.gameType().text(), "Dukematch (Spawn)");
    closeByCloseBox();

    // NBlood unticks and disables spectating; the next hDuke room may spectate again.
    open(RoomKind::NBlood);
    EXPECT_FALSE(w.spectateBox().isEnabled());
    closeByCloseBox();
    open(RoomKind::hDuke);
    EXPECT_TRUE(w.spectateBox().isEnabled());
    EXPECT_FALSE(w.spectateBox().isTicked());
    // The room name carries over even across an NBlood room.
    EXPECT_EQ(w.roomName().text(), "Late night");
}

TEST_F(CreateRoomWindowTest, CreateRoomTakesTheChoicesOfItsKindAndHandsOver) {
    open(RoomKind::OldMP);
    CreateRoomWindow& w = window();
    w.roomName().userEdit(QStringLiteral("Net room"));
    // Index 11 in NetDuke32's list from 1 to 16 is "12".
    w.maxPlayers().userChoose(11);
    w.passwordBox().userToggle(true);
    w.password().userEdit(QStringLiteral("pw1"));
    // Index 2 is "E1L1: Hollywood Holocaust"; game type index 1 is "Cooperative" and skill index 2
    // is "Let's Rock".
    w.builtInMap().userChoose(2);
    w.gameType().userChoose(1);
    w.skill().userChoose(2);
    w.fraglimitSlider().userMove(15);
    w.netDuke32Option(1).userToggle(true);
    tickHDukeOption(0, true);  // hidden in this room, yet taken along
    bool handedOver = false;
    // The check inside the slot shows the signal is sent before the window hides itself.
    QObject::connect(&w, &CreateRoomWindow::roomServerWindowRequested, [&] {
        handedOver = true;
        EXPECT_TRUE(w.isShown());  // the room server window opens first
    });

    w.pressCreateRoom();
    EXPECT_TRUE(handedOver);
    EXPECT_FALSE(w.isShown());
    EXPECT_TRUE(m_program->roomServerWindow().isShown());
    // Hidden, not closed: the menus and Connect stay locked; the room server window gives the
    // lobby's chat back.
    EXPECT_EQ(mainControlsEnabled(), (QVector<bool>{false, false, false, false, true, false, true}));
    const RoomChoices& c = m_program->roomChoices();
    EXPECT_EQ(c.roomName, "Net room");
    EXPECT_EQ(c.sourcePortName, "NetDuke32");
    EXPECT_EQ(c.maxPlayers, "12");
    EXPECT_TRUE(c.passwordEnabled);
    EXPECT_EQ(c.password, "pw1");
    EXPECT_TRUE(c.mapFromBuiltInList);
    EXPECT_EQ(c.builtInMap, "E1L1: Hollywood Holocaust");
    EXPECT_EQ(c.userMap, "None");
    EXPECT_EQ(c.gameType, "Cooperative");
    EXPECT_EQ(c.skill, "Let's Rock");
    EXPECT_EQ(c.spawn, "All");
    // Spectating stays off because a NetDuke32 room disables and unticks its box.
    EXPECT_FALSE(c.spectate);
    EXPECT_EQ(c.team, "");
    EXPECT_EQ(c.fraglimit, "15");
    // The one-element initialiser sets only the first entry; the other seven are false, matching
    // the single hDuke option ticked above.
    EXPECT_EQ(c.hDukeOptions, (std::array<bool, 8>{true}));
    EXPECT_EQ(c.netDuke32Options, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(c.announcedGameType, "");  // only hDuke rooms announce their game type

    // A second press of a hidden window does nothing.
    handedOver = false;
    w.pressCreateRoom();
    EXPECT_FALSE(handedOver);

    // hDuke: the game type is also announced; NetDuke32's flags keep the earlier room's.
    m_program->roomServerWindow().close();
    open(RoomKind::hDuke);
    // Index 4 is "Team Dukematch (Special Respawn)", which offers two teams, so team index 1 is
    // "Team 2".
    w.gameType().userChoose(4);
    w.team().userChoose(1);
    w.spectateBox().userToggle(true);
    w.pressCreateRoom();
    EXPECT_EQ(c.sourcePortName, "hDuke");
    // The opening set the count back to "8", although the NetDuke32 room handed over "12".
    EXPECT_EQ(c.maxPlayers, "8");
    EXPECT_EQ(c.gameType, "Team Dukematch (Special Respawn)");
    EXPECT_EQ(c.announcedGameType, "Team Dukematch (Special Respawn)");
    EXPECT_EQ(c.team, "Team 2");
    EXPECT_TRUE(c.spectate);
    // This room has no NetDuke32 options, so the flags handed over by the earlier room are left as
    // they were.
    EXPECT_EQ(c.netDuke32Options, (std::array<bool, 3>{false, true, false}));

    // NBlood takes name, size, password, port and user map and empties the team; the room
    // server window then empties the game type and skill. The other Duke fields stay as the
    // last Duke room set them.
    m_program->roomServerWindow().close();
    open(RoomKind::NBlood);
    w.roomName().userEdit(QStringLiteral("Blood bath"));
    w.pressCreateRoom();
    EXPECT_EQ(c.roomName, "Blood bath");
    EXPECT_EQ(c.sourcePortName, "NBlood");
    EXPECT_EQ(c.userMap, "None");
    // False because NBlood rooms pick their map only from the ticked user-map box.
    EXPECT_FALSE(c.mapFromBuiltInList);
    EXPECT_EQ(c.team, "");
    EXPECT_EQ(c.gameType, "");
    EXPECT_EQ(c.skill, "");
    // The announced game type and spectating are still those of the hDuke room.
    EXPECT_EQ(c.announcedGameType, "Team Dukematch (Special Respawn)");
    EXPECT_TRUE(c.spectate);
}

}  // namespace
}  // namespace quorvane
