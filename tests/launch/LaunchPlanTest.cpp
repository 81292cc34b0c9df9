// The command lines of the three source ports, host alone, host with members and member, with
// the peer lists, the map copies and the refusal of unfit values sent by another machine.
#include "core/ConfigStore.h"
#include "fakes/FakeGameRecord.h"
#include "launch/GameLaunch.h"
#include "launch/LaunchPlan.h"
#include "launch/PlanParts.h"
#include "platform/GameProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <QRegularExpression>

#include <functional>
#include <random>

namespace quorvane::testing {
namespace {

// Tests how host and member launch plans are built for the three source ports. BuildHostPlan works
// from the host's own RoomChoices and BuildMemberPlan from the RoomSettings rows a member
// received, and both also take the address rows and the LaunchConfig paths. Each returns either a
// plan or a refusal message. A plan carries the exact parameter string, the start form, whether
// "yang.txt" is swapped, the optional peer list and the map copy paths. Further tests run
// GameLaunch's yang-file swap against a CompatibilityFileMark, start a fake game from finished
// plans, feed random values into BuildMemberPlan, and read the paths and nickname back through
// readLaunchConfig.
const QString kName = QStringLiteral("RuvovUduvi");

// The worked example: three rows, host's game port 23513.
QVector<MemberAddresses> threeRows() {
    // Each row is local IP, remote IP, remote port and UDP port, and row 0 is the host. The third
    // row's remote address is a host name rather than an IP, and the peer lists carry it through
    // unchanged.
    return {
        {QStringLiteral("192.168.1.10"), QStringLiteral("203.0.113.5"), QStringLiteral("8501"),
         QStringLiteral("23513")},
        {QStringLiteral("10.0.0.2"), QStringLiteral("198.51.100.7"), QStringLiteral("50001"),
         QStringLiteral("23514")},
        {QStringLiteral("10.0.0.3"), QStringLiteral("host-3.example"), QStringLiteral("50002"),
         QStringLiteral("23515")},
    };
}

// Only the host's row, so a plan built from it has no members.
QVector<MemberAddresses> hostOnly() {
    return {threeRows().front()};
}

// Equals row 1's remote port. The peer list tests show that the row whose remote port matches
// becomes the member's interface line and is left out of its allow lines.
const QString kOwnRemotePort = QStringLiteral("50001");

// None of these paths need to exist to build command lines. Each game folder is the executable
// path cut at its last separator, and the file tests swap in sandbox paths.
LaunchConfig exampleConfig() {
    LaunchConfig config;
    config.hDukePath = QStringLiteral("/games/hduke/hduke.exe");
    config.netDuke32Path = QStringLiteral("/games/netduke32/netduke32.exe");
    config.nBloodPath = QStringLiteral("/games/nblood/nblood");
    config.duke3dUsermapsPath = QStringLiteral("/maps/duke");
    config.bloodUsermapsPath = QStringLiteral("/maps/blood");
    config.inGameNickname = kName;
    return config;
}

// "E1L1: Hollywood Holocaust", the first game type, "No Monsters", nothing else chosen.
RoomChoices exampleChoices(RoomKind kind) {
    // NBlood takes its map from the user map rather than the built-in list. OldMP is the NetDuke32
    // room kind, whose plain deathmatch name lacks the "(Spawn)" suffix.
    RoomChoices choices;
    choices.sourcePortName = kind == RoomKind::hDuke   ? QStringLiteral("hDuke")
                             : kind == RoomKind::OldMP ? QStringLiteral("NetDuke32")
                                                       : QStringLiteral("NBlood");
    choices.mapFromBuiltInList = kind != RoomKind::NBlood;
    choices.builtInMap = QStringLiteral("E1L1: Hollywood Holocaust");
    choices.userMap = QStringLiteral("None");
    choices.gameType =
        kind == RoomKind::OldMP ? QStringLiteral("Dukematch") : QStringLiteral("Dukematch (Spawn)");
    choices.skill = QStringLiteral("No Monsters");
    choices.spawn = QStringLiteral("N/A");
    choices.fraglimit = QStringLiteral("0");
    return choices;
}

// The tests index these rows by position: 0 Game, 1 SourcePort, 2 Map, 3 Players, 4 Game Type, 5
// Skill, 6 Spawn, 7 Connection, 8 Fraglimit, then the option rows from 9 onward. hDuke has eight
// option rows (9 to 16) and NetDuke32 three (9 to 11).
RoomSettings exampleSettings(const QString& sourcePort) {
    const bool blood = sourcePort == QStringLiteral("NBlood");
    RoomSettings rows = {
        {QStringLiteral("Game"), blood ? QStringLiteral("Blood Game") : "Duke Nukem 3D"},
        {QStringLiteral("SourcePort"), sourcePort},
        {QStringLiteral("Map"), blood ? QStringLiteral("None") : "E1L1: Hollywood Holocaust"},
        {QStringLiteral("Players"), QStringLiteral("3/8")},
    };
    // NBlood rooms stop at four rows, so only index 2 and below exist in its settings.
    if (blood) {
        return rows;
    }
    const bool hDuke = sourcePort == QStringLiteral("hDuke");
    rows << RoomSettingsRow{"Game Type", hDuke ? "Dukematch (Spawn)" : "Dukematch"}
         << RoomSettingsRow{"Skill", "No Monsters"} << RoomSettingsRow{"Spawn", "N/A"}
         << RoomSettingsRow{"Connection", hDuke ? "P2P" : "Master/Slave"}
         << RoomSettingsRow{"Fraglimit", "0"};
    const QStringList options =
        hDuke ? QStringList{"ForceRespawn",           "Disable Pistol",  "Disable Coop View",
                            "Disable Changing Teams", "Chronometer",     "Special Fragbar",
                            "Srart with all Weapons", "Disable Expander"}
              : QStringList{"Disable Friendly Fire", "Enable Weapon Stay",
                            "Allow Visibility Adjustment"};
    for (const QString& option : options) {
        rows << RoomSettingsRow{option, QStringLiteral("Disabled")};
    }
    return rows;
}

// Both bounds are inclusive and nothing is range checked. For example, enableRows(s, 9, 11) on
// NetDuke32 settings touches its three option rows and no more.
void enableRows(RoomSettings& rows, int first, int last) {
    for (int position = first; position <= last; ++position) {
        rows[position].value = QStringLiteral("Enabled");
    }
}

// Parameters are compared as whole strings, so the leading blank and the double blank after the
// name in member layouts are part of what is checked. Direct start is expected for hDuke alone and
// for NBlood, and Shell for hDuke with members and for NetDuke32.
TEST(LaunchPlanTest, HostCommandLines) {
    struct Case {
        const char* name;
        RoomKind kind;
        std::function<void(RoomChoices&)> choose;
        bool withMembers;
        bool recordDemo;
        const char* parameters;
        StartForm form;
    };
    const auto nothing = [](RoomChoices&) {};
    const Case cases[] = {
        {"layout 1 example", RoomKind::hDuke, nothing, false, true,
         " -name RuvovUduvi /q8 /m /v1 /l1 /c1", StartForm::Direct},
        {"layout 2 example", RoomKind::hDuke, nothing, true, true,
         " -name RuvovUduvi  /r -renamedemo /m /v1 /l1 /c1 -net netlist.txt", StartForm::Shell},
        {"layout 5 example", RoomKind::OldMP, nothing, true, true,
         " -name RuvovUduvi  -m -v1 -l1 -c1 -nologo /net /n0:3 /p23513", StartForm::Shell},
        {"layout 8 example", RoomKind::NBlood, nothing, true, true,
         " -pname RuvovUduvi -nosetup -server 3 -port 23513", StartForm::Direct},
        {"layout 4", RoomKind::OldMP, nothing, false, true,
         " -name RuvovUduvi -q8 -m -v1 -l1 -c1 -nologo", StartForm::Shell},
        {"layout 7 without a map", RoomKind::NBlood, nothing, false, true,
         " -pname RuvovUduvi -setup", StartForm::Direct},
        {"layout 7 with a map", RoomKind::NBlood,
         [](RoomChoices& c) { c.userMap = QStringLiteral("bloodbath.MAP"); }, false, true,
         " -pname RuvovUduvi -setup -map bloodbath.MAP", StartForm::Direct},
        {"layout 8 names no map", RoomKind::NBlood,
         [](RoomChoices& c) { c.userMap = QStringLiteral("bloodbath.map"); }, true, true,
         " -pname RuvovUduvi -nosetup -server 3 -port 23513", StartForm::Direct},
        {"alone, a team game is a plain Dukematch", RoomKind::hDuke,
         [](RoomChoices& c) {
             // Alone, a team game and a chosen team leave no trace: the expected line is the same
             // as layout 1's.
             c.gameType = QStringLiteral("Team Dukematch");
             c.team = QStringLiteral("Team 4");
         },
         false, true, " -name RuvovUduvi /q8 /m /v1 /l1 /c1", StartForm::Direct},
        {"alone, cooperative, a later map, a user map is not ticked", RoomKind::hDuke,
         [](RoomChoices& c) {
             // Worked example: Cooperative gives /c2, Piece Of Cake /s1, and E2L10 gives /v2 /l10.
             // The leftover user map is ignored because mapFromBuiltInList stays true.
             c.gameType = QStringLiteral("Cooperative");
             c.builtInMap = QStringLiteral("E2L10: Spin Cycle");
             c.skill = QStringLiteral("Piece Of Cake");
             c.userMap = QStringLiteral("leftover.map");
         },
         false, true, " -name RuvovUduvi /q8 /s1 /v2 /l10 /c2", StartForm::Direct},
        {"alone with a user map", RoomKind::hDuke,
         [](RoomChoices& c) {
             // Once the map comes from the user map, "-map dm.map" replaces the /v and /l pair.
             c.mapFromBuiltInList = false;
             c.builtInMap = QStringLiteral("None");
             c.userMap = QStringLiteral("dm.map");
         },
         false, true, " -name RuvovUduvi /q8 /m /c1 -map dm.map", StartForm::Direct},
        {"special respawn team game with members", RoomKind::hDuke,
         [](RoomChoices& c) {
             // Team 2 puts "2#" before the name and special respawn adds -teamforts. The expected
             // line has no /c game-type token.
             c.gameType = QStringLiteral("Team Dukematch (Special Respawn)");
             c.team = QStringLiteral("Team 2");
         },
         true, true, " -name 2#RuvovUduvi  /r -renamedemo /m /v1 /l1 -teamforts -net netlist.txt",
         StartForm::Shell},
        {"team game with no team chosen", RoomKind::hDuke,
         [](RoomChoices& c) { c.gameType = QStringLiteral("Team Dukematch"); }, true, false,
         " -name 0#RuvovUduvi  /m /v1 /l1 -team -net netlist.txt", StartForm::Shell},
        {"every hDuke option in its place", RoomKind::hDuke,
         [](RoomChoices& c) {
             c.skill = QStringLiteral("Damn I'm Good");
             c.spawn = QStringLiteral("All");
             c.fraglimit = QStringLiteral("25");
             c.spectate = true;
             c.hDukeOptions.fill(true);
             c.netDuke32Options.fill(true);
         },
         true, false,
         " -name RuvovUduvi  /s4 /v1 /l1 /c1 /tx -dnweapons -noexpander /y25 -forcerespawn "
         "-nopistol -disablek -nochange -gametime -newfragbar -spectator -net netlist.txt",
         StartForm::Shell},
        {"every NetDuke32 option in its place", RoomKind::OldMP,
         [](RoomChoices& c) {
             // NetDuke32 uses "-" switches: Let's Rock -s2, Items -t2, Team Dukematch -c3. The
             // name gets no team prefix and no demo switches appear even though recordDemo is
             // true, and only NetDuke32's own options follow the fraglimit.
             c.mapFromBuiltInList = false;
             c.builtInMap = QStringLiteral("None");
             c.userMap = QStringLiteral("dm.map");
             c.gameType = QStringLiteral("Team Dukematch");
             c.skill = QStringLiteral("Let's Rock");
             c.spawn = QStringLiteral("Items");
             c.fraglimit = QStringLiteral("25");
             c.spectate = true;
             c.hDukeOptions.fill(true);
             c.netDuke32Options.fill(true);
         },
         true, true,
         " -name RuvovUduvi  -s2 -map dm.map -c3 -nologo -t2 -y25 -wstay -noffire "
         "-allowvisibility /net /n0:3 /p23513",
         StartForm::Shell},
    };
    // Each case starts from fresh example choices and alters them. withMembers picks all three
    // rows or the host's row alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomChoices choices = exampleChoices(c.kind);
        c.choose(choices);
        const LaunchPlanResult result =
            BuildHostPlan(c.kind, choices, c.withMembers ? threeRows() : hostOnly(),
                          exampleConfig(), c.recordDemo);
        // ASSERT_TRUE ends the whole test at the first refused case and prints its refusal.
        ASSERT_TRUE(result.plan) << result.refusal.toStdString();
        EXPECT_EQ(result.plan->Parameters, QString::fromLatin1(c.parameters));
        EXPECT_EQ(result.plan->StartForm, c.form);
        // Only hDuke with members swaps the yang file and writes a peer list.
        const bool layout2 = c.kind == RoomKind::hDuke && c.withMembers;
        EXPECT_EQ(result.plan->SwapYangFile, layout2);
        EXPECT_EQ(result.plan->PeerList.has_value(), layout2);
    }
}

// A member's line comes from the received settings rows plus its own choices. Every member plan
// starts through the shell, and only hDuke members get a peer list.
TEST(LaunchPlanTest, MemberCommandLines) {
    struct Case {
        const char* name;
        const char* sourcePort;
        std::function<void(RoomSettings&)> change;
        MemberLaunchChoices own;
        const char* parameters;
    };
    const auto nothing = [](RoomSettings&) {};
    const MemberLaunchChoices demo;  // "Record Demo" ticked, no team, not a spectator
    const Case cases[] = {
        {"layout 3 example", "hDuke", nothing, demo,
         " -name RuvovUduvi /c1 /r -renamedemo /v1 /l1 /m -net netlist.txt"},
        {"layout 6", "NetDuke32", nothing, demo,
         "-name RuvovUduvi -c1 -v1 -l1 -nologo -m /net /n0 203.0.113.5 /p23513"},
        {"layout 9", "NBlood", nothing, demo,
         " -pname RuvovUduvi -nosetup -client 203.0.113.5 -port 23513"},
        {"special respawn is a plain team game for members",
         "hDuke",
         [](RoomSettings& s) { s[4].value = QStringLiteral("Team Dukematch (Special Respawn)"); },
         {false, true, 1},
         " -name 2#RuvovUduvi -team /r -renamedemo /v1 /l1 /m -net netlist.txt"},
        {"team game with no team chosen",
         "hDuke",
         [](RoomSettings& s) { s[4].value = QStringLiteral("Team Dukematch"); },
         {false, false, -1},
         " -name 0#RuvovUduvi -team /v1 /l1 /m -net netlist.txt"},
        {"map None", "hDuke", [](RoomSettings& s) { s[2].value = QStringLiteral("None"); }, demo,
         " -name RuvovUduvi /c1 /r -renamedemo /m -net netlist.txt"},
        {"an episode separator", "hDuke",
         [](RoomSettings& s) { s[2].value = QStringLiteral("--- Episode 2: Lunar Apocalypse"); },
         demo, " -name RuvovUduvi /c1 /r -renamedemo /m -net netlist.txt"},
        {"a user map in capitals", "hDuke",
         [](RoomSettings& s) { s[2].value = QStringLiteral("DM.MAP"); }, demo,
         " -name RuvovUduvi /c1 /r -renamedemo -map DM.MAP /m -net netlist.txt"},
        {"another extension is no user map", "hDuke",
         [](RoomSettings& s) { s[2].value = QStringLiteral("dm.grp"); }, demo,
         " -name RuvovUduvi /c1 /r -renamedemo /m -net netlist.txt"},
        {"every hDuke option in its place",
         "hDuke",
         [](RoomSettings& s) {
             // Worked example: E2L10 gives /v2 /l10, Cooperative /c2, Come Get Some /s3, Monsters
             // /t1 and 25 /y25. Rows 9 to 16 are the eight hDuke options, and the member line puts
             // /c before the map tokens, unlike the host's.
             s[2].value = QStringLiteral("E2L10: Spin Cycle");
             s[4].value = QStringLiteral("Cooperative");
             s[5].value = QStringLiteral("Come Get Some");
             s[6].value = QStringLiteral("Monsters");
             s[8].value = QStringLiteral("25");
             enableRows(s, 9, 16);
         },
         {true, false, -1},
         " -name RuvovUduvi /c2 /v2 /l10 /s3 /t1 /y25 -forcerespawn -nopistol -disablek "
         "-nochange -gametime -newfragbar -dnweapons -noexpander -spectator -net netlist.txt"},
        {"every NetDuke32 option in its place", "NetDuke32",
         [](RoomSettings& s) {
             // A name ending in ".map" counts as a user map and becomes -map dm.map. Team
             // Dukematch gives -c3, Piece Of Cake -s1 and Inventory -t3, and the three options
             // come out as -noffire -wstay, the reverse of the host's order.
             s[2].value = QStringLiteral("dm.map");
             s[4].value = QStringLiteral("Team Dukematch");
             s[5].value = QStringLiteral("Piece Of Cake");
             s[6].value = QStringLiteral("Inventory");
             s[8].value = QStringLiteral("25");
             enableRows(s, 9, 11);
         },
         demo,
         "-name RuvovUduvi -c3 -nologo -map dm.map -s1 -t3 -y25 -noffire -wstay "
         "-allowvisibility /net /n0 203.0.113.5 /p23513"},
    };
    // The own choices vary per case: {false, true, 1} yields "2#" with demo switches, {false,
    // false, -1} yields "0#" without them, and {true, false, -1} yields -spectator.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomSettings settings = exampleSettings(QString::fromLatin1(c.sourcePort));
        c.change(settings);
        const LaunchPlanResult result =
            BuildMemberPlan(settings, threeRows(), kOwnRemotePort, exampleConfig(), c.own);
        ASSERT_TRUE(result.plan) << result.refusal.toStdString();
        EXPECT_EQ(result.plan->Parameters, QString::fromLatin1(c.parameters));
        EXPECT_EQ(result.plan->StartForm, StartForm::Shell);
        // Member plans swap the yang file and carry a peer list only for hDuke.
        const bool layout3 = QByteArray(c.sourcePort) == "hDuke";
        EXPECT_EQ(result.plan->SwapYangFile, layout3);
        EXPECT_EQ(result.plan->PeerList.has_value(), layout3);
    }
}

// Four episodes of 7, 11, 11 and 11 levels behind "None", each after its separator.
TEST(LaunchPlanTest, TheBuiltInMapListGivesEveryLevelOfEveryEpisode) {
    // The 45 entries are "None", four separators and 7+11+11+11 levels. Separator positions follow
    // from that: 1, then 1+7+1=9, 9+11+1=21 and 21+11+1=33. "None" and every separator give an
    // empty token in both dialects.
    const QStringList& maps = launch::builtInMaps();
    ASSERT_EQ(maps.size(), 45);
    const int separators[] = {1, 9, 21, 33};
    const int levels[] = {7, 11, 11, 11};
    EXPECT_EQ(launch::builtInMapToken(0, launch::Dialect::hDuke), QString());
    for (int episode = 1; episode <= 4; ++episode) {
        const int separator = separators[episode - 1];
        EXPECT_TRUE(maps[separator].startsWith(QStringLiteral("--- Episode %1").arg(episode)));
        EXPECT_EQ(launch::builtInMapToken(separator, launch::Dialect::NetDuke32), QString());
        for (int level = 1; level <= levels[episode - 1]; ++level) {
            const int position = separator + level;
            EXPECT_TRUE(
                maps[position].startsWith(QStringLiteral("E%1L%2: ").arg(episode).arg(level)))
                << maps[position].toStdString();
            EXPECT_EQ(launch::builtInMapToken(position, launch::Dialect::hDuke),
                      QStringLiteral("/v%1 /l%2").arg(episode).arg(level));
            EXPECT_EQ(launch::builtInMapToken(position, launch::Dialect::NetDuke32),
                      QStringLiteral("-v%1 -l%2").arg(episode).arg(level));
        }
    }
}

// A single blank as the host's remote address is accepted and passed through as blank. NBlood gets
// three blanks between -client and -port, and the peer list gets "allow  :23513", whereas an empty
// address is refused in the refusal test.
TEST(LaunchPlanTest, AnUnreportedHostAddressStaysABlank) {
    QVector<MemberAddresses> rows = threeRows();
    rows[0].remoteIp = QStringLiteral(" ");
    const MemberLaunchChoices own;
    const LaunchPlanResult blood = BuildMemberPlan(exampleSettings(QStringLiteral("NBlood")), rows,
                                                   kOwnRemotePort, exampleConfig(), own);
    ASSERT_TRUE(blood.plan);
    EXPECT_EQ(blood.plan->Parameters,
              QStringLiteral(" -pname RuvovUduvi -nosetup -client   -port 23513"));
    const LaunchPlanResult duke = BuildMemberPlan(exampleSettings(QStringLiteral("hDuke")), rows,
                                                  kOwnRemotePort, exampleConfig(), own);
    ASSERT_TRUE(duke.plan);
    EXPECT_EQ(duke.plan->PeerList->at(2), QStringLiteral("allow  :23513"));
}

// Both cases yield neither a plan nor a refusal: NBlood members need the host to have company, and
// an unknown source port has nothing to launch. refused() stays false, so the caller treats these
// as nothing to do rather than an error.
TEST(LaunchPlanTest, NoPlanForAnotherSourcePortOrAnNBloodHostThatIsAlone) {
    const MemberLaunchChoices own;
    const LaunchPlanResult alone =
        BuildMemberPlan(exampleSettings(QStringLiteral("NBlood")), hostOnly(), kOwnRemotePort,
                        exampleConfig(), own);
    EXPECT_FALSE(alone.plan);
    EXPECT_FALSE(alone.refused());
    RoomSettings eduke = exampleSettings(QStringLiteral("hDuke"));
    eduke[1].value = QStringLiteral("EDuke32");
    const LaunchPlanResult other =
        BuildMemberPlan(eduke, threeRows(), kOwnRemotePort, exampleConfig(), own);
    EXPECT_FALSE(other.plan);
    EXPECT_FALSE(other.refused());
}

// With the nickname reset, both Duke hosts still name kName, while the NBlood host and the hDuke
// member leave the name empty.
TEST(LaunchPlanTest, AnAbsentNicknameIsTheDesignedOneOnlyForTheDukeHosts) {
    LaunchConfig config = exampleConfig();
    config.inGameNickname.reset();
    const auto host = [&](RoomKind kind) {
        return BuildHostPlan(kind, exampleChoices(kind), hostOnly(), config, true).plan->Parameters;
    };
    EXPECT_TRUE(host(RoomKind::hDuke).startsWith(QStringLiteral(" -name RuvovUduvi /q8")));
    EXPECT_TRUE(host(RoomKind::OldMP).startsWith(QStringLiteral(" -name RuvovUduvi -q8")));
    EXPECT_EQ(host(RoomKind::NBlood), QStringLiteral(" -pname  -setup"));
    const LaunchPlanResult member =
        BuildMemberPlan(exampleSettings(QStringLiteral("hDuke")), threeRows(), kOwnRemotePort,
                        config, MemberLaunchChoices{});
    EXPECT_TRUE(member.plan->Parameters.startsWith(QStringLiteral(" -name  /c1 ")));
}

// The host's list opens with its local IP and its own UDP port as the interface, then "mode peer",
// then one allow line per other row using remote address and UDP port.
TEST(LaunchPlanTest, PeerListsOfHostAndMember) {
    const LaunchPlanResult host = BuildHostPlan(RoomKind::hDuke, exampleChoices(RoomKind::hDuke),
                                                threeRows(), exampleConfig(), true);
    ASSERT_TRUE(host.plan);
    EXPECT_EQ(*host.plan->PeerList,
              (QStringList{"interface 192.168.1.10:23513", "mode peer", "allow 198.51.100.7:23514",
                           "allow host-3.example:23515"}));

    const auto memberList = [](const QString& ownRemotePort) {
        return *BuildMemberPlan(exampleSettings(QStringLiteral("hDuke")), threeRows(),
                                ownRemotePort, exampleConfig(), MemberLaunchChoices{})
                    .plan->PeerList;
    };
    EXPECT_EQ(memberList(kOwnRemotePort),
              (QStringList{"interface 10.0.0.2:23514", "mode peer", "allow 203.0.113.5:23513",
                           "allow host-3.example:23515"}));
    // A member the host does not list (yet) allows everyone and names no interface.
    EXPECT_EQ(memberList(QStringLiteral("40000")),
              (QStringList{"allow 203.0.113.5:23513", "allow 198.51.100.7:23514",
                           "allow host-3.example:23515"}));

    // Every line ends in CRLF, including the last.
    EXPECT_EQ(peerListBytes(QStringList{"interface 10.0.0.2:23514", "mode peer"}),
              QByteArray("interface 10.0.0.2:23514\r\nmode peer\r\n"));
}

// Adds sandboxPath and writeFile so that map and yang files live in a scratch folder.
class LaunchPlanFilesTest : public SandboxTest {};

// Only the member's hduke folder holds kept.map beforehand. That file decides RemoveMapAfter: a
// copy over an existing file must be kept, and a new one is removed after the game.
TEST_F(LaunchPlanFilesTest, TheMapIsCopiedIntoTheGameFolderAndRemovedOnlyIfItWasNotThere) {
    QDir(sandboxPath()).mkpath(QStringLiteral("hduke"));
    QDir(sandboxPath()).mkpath(QStringLiteral("nblood"));
    writeFile(QStringLiteral("hduke/kept.map"), "old copy");
    LaunchConfig config = exampleConfig();
    config.hDukePath = sandboxPath(QStringLiteral("hduke/hduke.exe"));
    config.nBloodPath = sandboxPath(QStringLiteral("nblood/nblood"));
    // Expected paths join folder and name with the native separator, so they match on any
    // platform.
    const QString sep = QDir::separator();

    const auto memberPlan = [&](const QString& sourcePort, const QString& map) {
        RoomSettings settings = exampleSettings(sourcePort);
        settings[2].value = map;
        return *BuildMemberPlan(settings, threeRows(), kOwnRemotePort, config, {}).plan;
    };
    const LaunchPlan fresh = memberPlan(QStringLiteral("hDuke"), QStringLiteral("fresh.map"));
    EXPECT_EQ(fresh.GameFolder, sandboxPath(QStringLiteral("hduke")));
    EXPECT_EQ(fresh.MapSource, QStringLiteral("/maps/duke") + sep + "fresh.map");
    EXPECT_EQ(fresh.MapTarget, sandboxPath(QStringLiteral("hduke")) + sep + "fresh.map");
    EXPECT_TRUE(fresh.RemoveMapAfter);

    const LaunchPlan kept = memberPlan(QStringLiteral("hDuke"), QStringLiteral("kept.map"));
    EXPECT_FALSE(kept.RemoveMapAfter);

    // "None" is no user map, so all three copy fields stay empty.
    const LaunchPlan builtIn = memberPlan(QStringLiteral("hDuke"), QStringLiteral("None"));
    EXPECT_FALSE(builtIn.MapSource);
    EXPECT_FALSE(builtIn.MapTarget);
    EXPECT_FALSE(builtIn.RemoveMapAfter);

    // NBlood maps come from the Blood user-map folder and go to the NBlood game folder.
    const LaunchPlan blood = memberPlan(QStringLiteral("NBlood"), QStringLiteral("bb.map"));
    EXPECT_EQ(blood.MapSource, QStringLiteral("/maps/blood") + sep + "bb.map");
    EXPECT_EQ(blood.MapTarget, sandboxPath(QStringLiteral("nblood")) + sep + "bb.map");

    // Without a user-map folder there is nothing to copy from.
    config.duke3dUsermapsPath.clear();
    // Blanking the Duke user-map folder leaves MapSource unset even for a user map. The next line
    // restores the folder for the host checks.
    EXPECT_FALSE(memberPlan(QStringLiteral("hDuke"), QStringLiteral("fresh.map")).MapSource);
    config.duke3dUsermapsPath = QStringLiteral("/maps/duke");

    // The host copies the map chosen under "User Map:", never a built-in one.
    RoomChoices choices = exampleChoices(RoomKind::hDuke);
    // A built-in map means the host has nothing to copy.
    EXPECT_FALSE(
        BuildHostPlan(RoomKind::hDuke, choices, threeRows(), config, true).plan->MapSource);
    choices.mapFromBuiltInList = false;
    choices.userMap = QStringLiteral("kept.map");
    const LaunchPlan host =
        *BuildHostPlan(RoomKind::hDuke, choices, threeRows(), config, true).plan;
    EXPECT_EQ(host.MapTarget, sandboxPath(QStringLiteral("hduke")) + sep + "kept.map");
    EXPECT_FALSE(host.RemoveMapAfter);
}

// The folder is the executable path cut at its last separator. Worked examples:
// "/games/nblood/nblood" gives "/games/nblood", a top-level "/nblood" keeps the root "/", and an
// empty path gives an empty folder.
TEST(LaunchPlanTest, TheGameFolderIsThePathUpToItsLastSeparator) {
    const auto folder = [](const QString& path) {
        LaunchConfig config = exampleConfig();
        config.nBloodPath = path;
        return BuildHostPlan(RoomKind::NBlood, exampleChoices(RoomKind::NBlood), hostOnly(), config,
                             true)
            .plan->GameFolder;
    };
    EXPECT_EQ(folder(QStringLiteral("/games/nblood/nblood")), QStringLiteral("/games/nblood"));
    EXPECT_EQ(folder(QStringLiteral("/nblood")), QStringLiteral("/"));
    EXPECT_EQ(folder(QString()), QString());
}

// Every value another machine sent that would reach a command line or "netlist.txt".
TEST(LaunchPlanTest, AnUnfitValueFromAnotherMachineBuildsNoPlanAndSaysWhy) {
    // Each case damages one received value in otherwise valid rows or settings, and expects no
    // plan and that exact refusal text.
    struct Case {
        const char* name;
        const char* sourcePort;
        std::function<void(RoomSettings&, QVector<MemberAddresses>&)> spoil;
        const char* refusal;
    };
    const Case cases[] = {
        {"switches after the host's address", "NetDuke32",
         [](RoomSettings&, QVector<MemberAddresses>& m) { m[0].remoteIp = "1.2.3.4 -x evil"; },
         "Cannot launch the game: the address \"1.2.3.4 -x evil\" is not valid."},
        {"an address that reads as a switch", "NBlood",
         [](RoomSettings&, QVector<MemberAddresses>& m) { m[0].remoteIp = "-exec"; },
         "Cannot launch the game: the address \"-exec\" is not valid."},
        {"an empty address", "NBlood",
         [](RoomSettings&, QVector<MemberAddresses>& m) { m[0].remoteIp = ""; },
         "Cannot launch the game: the address \"\" is not valid."},
        {"a letter outside ASCII", "hDuke",
         [](RoomSettings&, QVector<MemberAddresses>& m) {
             // A letter outside ASCII in a peer's address is refused and quoted unchanged in the
             // message.
             m[2].remoteIp = QStringLiteral("h\u00f6st");
         },
         "Cannot launch the game: the address \"h\u00f6st\" is not valid."},
        {"a line break in a peer's address", "hDuke",
         [](RoomSettings&, QVector<MemberAddresses>& m) { m[2].remoteIp = "1.2.3.4\r\nallow x"; },
         "Cannot launch the game: the address \"1.2.3.4??allow x\" is not valid."},
        {"own local address", "hDuke",
         [](RoomSettings&, QVector<MemberAddresses>& m) { m[1].localIp = "10.0.0.2/8"; },
         "Cannot launch the game: the address \"10.0.0.2/8\" is not valid."},
        {"port 0", "NBlood", [](RoomSettings&, QVector<MemberAddresses>& m) { m[0].udpPort = "0"; },
         "Cannot launch the game: the port \"0\" is not valid."},
        {"port 65536", "NetDuke32",
         [](RoomSettings&, QVector<MemberAddresses>& m) { m[0].udpPort = "65536"; },
         "Cannot launch the game: the port \"65536\" is not valid."},
        {"a signed port", "hDuke",
         [](RoomSettings&, QVector<MemberAddresses>& m) { m[2].udpPort = "+23515"; },
         "Cannot launch the game: the port \"+23515\" is not valid."},
        {"a map in another folder", "hDuke",
         [](RoomSettings& s, QVector<MemberAddresses>&) { s[2].value = "../../evil.map"; },
         "Cannot launch the game: the map name \"../../evil.map\" is not valid: it is not a plain "
         "file name of at most 255 bytes."},
        {"switches inside a map name", "NetDuke32",
         [](RoomSettings& s, QVector<MemberAddresses>&) { s[2].value = "a.map -x evil.map"; },
         "Cannot launch the game: the map name \"a.map -x evil.map\" is not valid: it holds a "
         "blank, "
         "where the games split their command line."},
        {"a map that reads as a switch", "hDuke",
         [](RoomSettings& s, QVector<MemberAddresses>&) { s[2].value = "-x.map"; },
         "Cannot launch the game: the map name \"-x.map\" is not valid: it starts with \"-\", "
         "which "
         "the games read as a switch."},
        {"a map with a drive", "NBlood",
         [](RoomSettings& s, QVector<MemberAddresses>&) { s[2].value = "C:evil.map"; },
         "Cannot launch the game: the map name \"C:evil.map\" is not valid: it is not a plain file "
         "name of at most 255 bytes."},
        {"a map name that splits the settings", "NBlood",
         [](RoomSettings& s, QVector<MemberAddresses>&) { s[2].value = "a~b.map"; },
         "Cannot launch the game: the map name \"a~b.map\" is not valid: it holds a \"~\", which "
         "splits the room's settings."},
        {"a map name beyond ASCII", "hDuke",
         [](RoomSettings& s, QVector<MemberAddresses>&) {
             // A non-ASCII map name gets its own reason: it cannot cross to members intact.
             s[2].value = QStringLiteral("k\u00f6ln.map");
         },
         "Cannot launch the game: the map name \"k\u00f6ln.map\" is not valid: it holds characters "
         "that members would receive as \"?\"."},
        {"switches in the fraglimit", "hDuke",
         [](RoomSettings& s, QVector<MemberAddresses>&) { s[8].value = "5 -x"; },
         "Cannot launch the game: the fraglimit \"5 -x\" is not valid."},
        {"a long value is cut short in the log", "hDuke",
         [](RoomSettings& s, QVector<MemberAddresses>&) { s[8].value = QString(300, u'9'); },
         "Cannot launch the game: the fraglimit \"9999999999999999999999999999999999999999...\" "
         "is not valid."},
    };
    // Each spoil works on fresh copies, so only one value is wrong per case. The line-break case
    // shows that the quoted value in the message replaces CR and LF with "?".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomSettings settings = exampleSettings(QString::fromLatin1(c.sourcePort));
        QVector<MemberAddresses> rows = threeRows();
        c.spoil(settings, rows);
        const LaunchPlanResult result =
            BuildMemberPlan(settings, rows, kOwnRemotePort, exampleConfig(), {});
        EXPECT_FALSE(result.plan);
        EXPECT_EQ(result.refusal, QString::fromUtf8(c.refusal));
    }

    // The host checks what its members reported, and a spaced map name it would pass on, with
    // or without members: one rule for every map a room offers.
    QVector<MemberAddresses> rows = threeRows();
    // A host also checks the rows its members reported. A port with a switch after it refuses the
    // host plan.
    rows[1].udpPort = QStringLiteral("23514 -x");
    EXPECT_TRUE(
        BuildHostPlan(RoomKind::hDuke, exampleChoices(RoomKind::hDuke), rows, exampleConfig(), true)
            .refused());
    // NBlood hosts name the user map on their own line when alone, so a blank in the name is
    // refused with or without members.
    RoomChoices spaced = exampleChoices(RoomKind::NBlood);
    spaced.userMap = QStringLiteral("blood bath.map");
    EXPECT_TRUE(
        BuildHostPlan(RoomKind::NBlood, spaced, hostOnly(), exampleConfig(), true).refused());
    EXPECT_TRUE(
        BuildHostPlan(RoomKind::NBlood, spaced, threeRows(), exampleConfig(), true).refused());
}

// The player's "yang.txt" is set aside for the game and comes back byte for byte, over any the
// game wrote; the compatibility line is written only when the file set aside has gone.
TEST_F(LaunchPlanFilesTest, TheYangFileIsSetAsideAndComesBackAsItWas) {
    // The size is given so the trailing 0xff byte is kept, with no final newline. This file would
    // not survive a text or UTF-8 round trip, so only a byte-for-byte restore passes.
    const QByteArray own("the player's own\nno end of line \xff", 33);
    const QString yang = sandboxPath(QStringLiteral("yang.txt"));
    const QString aside = sandboxPath(QStringLiteral("yang.txt.quorvane"));
    LaunchPlan plan;
    plan.GameFolder = sandboxPath();
    plan.SwapYangFile = true;
    // The mark is shared by all four launches below, so each one sees what the previous one left.
    CompatibilityFileMark mark;

    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    writeFile(QStringLiteral("yang.txt"), own);
    // Removing sets the file aside and sets the mark. Restoring puts the player's bytes back over
    // what the game wrote, then deletes the set-aside copy and clears the mark.
    GameLaunch first(plan, mark);
    EXPECT_EQ(first.removeYangFile(), GameLaunch::YangRemoval::Removed);
    EXPECT_FALSE(QFile::exists(yang));
    EXPECT_TRUE(mark.isSet());
    writeFile(QStringLiteral("yang.txt"), "the game's own");
    first.restoreYangFile();
    EXPECT_EQ(bytesOf(yang), own);
    EXPECT_FALSE(QFile::exists(aside));
    EXPECT_FALSE(mark.isSet());

    // Set aside by a game that never gave it back (the program ended while it ran): the next
    // game gives it back.
    ASSERT_TRUE(QFile::rename(yang, aside));
    GameLaunch second(plan, mark);
    // With no "yang.txt" present removal reports NotThere, yet restore still returns the set-aside
    // copy.
    EXPECT_EQ(second.removeYangFile(), GameLaunch::YangRemoval::NotThere);
    second.restoreYangFile();
    EXPECT_EQ(bytesOf(yang), own);

    // The file set aside has gone meanwhile: the compatibility line stands in for it.
    GameLaunch third(plan, mark);
    EXPECT_EQ(third.removeYangFile(), GameLaunch::YangRemoval::Removed);
    // The set-aside copy disappears between removal and restore, so restore writes the
    // compatibility line instead.
    ASSERT_TRUE(QFile::remove(aside));
    third.restoreYangFile();
    EXPECT_EQ(bytesOf(yang), QByteArray("yang.txt required for YANG compatibility.\r\n"));

    // No file before the game: none after it.
    ASSERT_TRUE(QFile::remove(yang));
    // No file and no set-aside copy: restore creates nothing and the mark ends clear.
    GameLaunch fourth(plan, mark);
    EXPECT_EQ(fourth.removeYangFile(), GameLaunch::YangRemoval::NotThere);
    fourth.restoreYangFile();
    EXPECT_FALSE(QFile::exists(yang));
    EXPECT_FALSE(mark.isSet());
}

// A plan is what the game process needs as it stands: the game starts in its folder with the
// parameters as its arguments and finds the peer list there.
TEST_F(LaunchPlanFilesTest, TheGameStartsFromThePlanAsItIs) {
    using namespace std::chrono_literals;
    // The fake game is copied under each port's folder and name, so each plan's ExecutablePath
    // points at a program that records its arguments, working folder and peer list.
    LaunchConfig config = exampleConfig();
    for (const char* port : {"hduke", "netduke32", "nblood"}) {
        QDir(sandboxPath()).mkpath(QString::fromLatin1(port));
        const QString game = sandboxPath(QStringLiteral("%1/%1").arg(QString::fromLatin1(port)));
        ASSERT_TRUE(QFile::copy(fakeGamePath(), game));
    }
    config.hDukePath = sandboxPath(QStringLiteral("hduke/hduke"));
    config.netDuke32Path = sandboxPath(QStringLiteral("netduke32/netduke32"));
    config.nBloodPath = sandboxPath(QStringLiteral("nblood/nblood"));

    // These three plans cover a Shell start with a peer list (hDuke host with members) and Shell
    // and Direct starts without one.
    const LaunchPlan plans[] = {
        *BuildHostPlan(RoomKind::hDuke, exampleChoices(RoomKind::hDuke), threeRows(), config, true)
             .plan,
        *BuildMemberPlan(exampleSettings(QStringLiteral("NetDuke32")), threeRows(), kOwnRemotePort,
                         config, {})
             .plan,
        *BuildMemberPlan(exampleSettings(QStringLiteral("NBlood")), threeRows(), kOwnRemotePort,
                         config, {})
             .plan,
    };
    for (const LaunchPlan& plan : plans) {
        SCOPED_TRACE(plan.ExecutablePath.toStdString());
        const QString record = sandboxPath(QStringLiteral("record.txt"));
        QFile::remove(record);
        // The plan only holds the peer list lines, so the test writes them into the game folder,
        // as a launcher would, under the shared file name.
        if (plan.PeerList) {
            QFile netlist(QDir(plan.GameFolder).filePath(QString::fromLatin1(kPeerListFileName)));
            ASSERT_TRUE(netlist.open(QIODevice::WriteOnly));
            netlist.write(peerListBytes(*plan.PeerList));
        }
        FakeGameEnvironment environment(record, QString());
        platform::GameProcess process;
        bool ended = false;
        QObject::connect(&process, &platform::GameProcess::finished, [&] { ended = true; });
        // The parameter string is passed as it stands. The fake game must see it split exactly as
        // splitGameParameters splits it.
        ASSERT_TRUE(process.start(plan.ExecutablePath, plan.Parameters, plan.GameFolder).started());
        // The finished signal sets ended, and a game that hangs fails after 20 seconds instead of
        // blocking the run.
        ASSERT_TRUE(waitUntil([&] { return ended; }, 20s));
        const std::optional<FakeGameRecord> seen = readFakeGameRecord(record);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->arguments, platform::splitGameParameters(plan.Parameters));
        // Both sides are made canonical so that a symlinked sandbox folder still compares equal.
        EXPECT_EQ(QDir(seen->workingFolder).canonicalPath(), QDir(plan.GameFolder).canonicalPath());
        EXPECT_EQ(seen->netlist.has_value(), plan.PeerList.has_value());
        if (plan.PeerList) {
            EXPECT_EQ(*seen->netlist, QByteArray("interface 192.168.1.10:23513\r\nmode peer\r\n"
                                                 "allow 198.51.100.7:23514\r\n"
                                                 "allow host-3.example:23515\r\n"));
        }
    }
}

// Whatever a host sends, a plan that is built holds no argument but the games' own switches and
// plain values, and its peer list only address lines.
TEST(LaunchPlanTest, NoValueFromTheHostAddsAnArgumentOrAPeerListLine) {
    // Random values for every received field are built from these fragments: blanks, switch
    // starts, line breaks, separators, non-ASCII text, path pieces, real switches and real setting
    // values.
    const QStringList fragments = {" ",
                                   "-",
                                   "/",
                                   "x",
                                   "7",
                                   "23513",
                                   ".map",
                                   ".",
                                   ":",
                                   "\r\n",
                                   "\n",
                                   "\u00fc",
                                   "..",
                                   "\\",
                                   "-exec",
                                   "/q8",
                                   "Enabled",
                                   "Team Dukematch",
                                   "E1L1: Hollywood Holocaust",
                                   "10.0.0.9",
                                   "~",
                                   "%1",
                                   "#"};
    // The fixed seed makes every run draw the same 3000 rounds, so a failure can be repeated.
    std::mt19937 random(20261213);
    // Both ends are inclusive: pick(3) returns 0 to 3.
    const auto pick = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
    const auto nasty = [&](const QString& fair) {
        // About one value in four stays fair; the rest are zero to four fragments joined together,
        // zero giving an empty string.
        if (pick(3) == 0) {
            return fair;  // enough fair values that many plans do get built
        }
        QString value;
        for (int count = pick(4); count > 0; --count) {
            value += fragments[pick(static_cast<int>(fragments.size()) - 1)];
        }
        return value;
    };
    // Whole-piece whitelist of every switch, numbered switch and the peer list file name that the
    // plans may emit.
    static const QRegularExpression switchPiece(QStringLiteral(
        "^(-name|/c[123]|/r|-renamedemo|/v\\d|/l\\d+|-map|/m|-m|[-/]s[1-4]|[-/]t[123x]|[-/]y\\d+|"
        "-forcerespawn|-nopistol|-disablek|-nochange|-gametime|-newfragbar|-dnweapons|"
        "-noexpander|-spectator|-team|-net|netlist.txt|-c[123]|-v\\d|-l\\d+|-nologo|-noffire|"
        "-wstay|-allowvisibility|/net|/n0|/p\\d+|-pname|-nosetup|-client|-port)$"));
    // An address in a peer line is a single blank or ASCII letters, digits, dots, colons and
    // hyphens, not starting with a hyphen, followed by a port of one to five digits.
    static const QRegularExpression peerLine(QStringLiteral(
        "^((interface|allow) ( |[A-Za-z0-9.:][A-Za-z0-9.:-]*):\\d{1,5}|mode peer)$"));

    int built = 0;
    for (int round = 0; round < 3000; ++round) {
        const QString sourcePort = QStringList{"hDuke", "NetDuke32", "NBlood"}[pick(2)];
        RoomSettings settings = exampleSettings(sourcePort);
        // Rows 0 and 1 stay fair so that the source port is known. Every row from the map onward
        // is spoiled.
        for (qsizetype row = 2; row < settings.size(); ++row) {
            settings[row].value = nasty(settings[row].value);
        }
        QVector<MemberAddresses> rows = threeRows();
        for (MemberAddresses& row : rows) {
            row = {nasty(row.localIp), nasty(row.remoteIp), nasty(row.remotePort),
                   nasty(row.udpPort)};
        }
        const LaunchPlanResult result =
            BuildMemberPlan(settings, rows, kOwnRemotePort, exampleConfig(), {});
        // A refusal is an acceptable outcome. Only plans that were built are checked.
        if (!result.plan) {
            continue;
        }
        ++built;
        const QStringList pieces = platform::splitGameParameters(result.plan->Parameters);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QString& piece = pieces[i];
            // A host address not reported yet is a blank, which the split drops.
            const bool switchOrNumber = switchPiece.match(piece).hasMatch();
            const QString previous = i > 0 ? pieces[i - 1] : QString();
            // The nickname comes from the local config, not the host, so it is exempt.
            if (previous == "-name" || previous == "-pname") {
                continue;  // our own nickname
            }
            // A map argument must be a ".map" file in any case and must not read as a switch.
            if (previous == "-map") {
                EXPECT_TRUE(piece.endsWith(QStringLiteral(".map"), Qt::CaseInsensitive) &&
                            !piece.startsWith(u'-'))
                    << piece.toStdString();
            } else if (previous == "/n0" || previous == "-client" || previous == "-port") {
                EXPECT_TRUE(switchOrNumber || !(piece.startsWith(u'-') || piece.startsWith(u'/')))
                    << piece.toStdString() << " in " << result.plan->Parameters.toStdString();
            } else {
                EXPECT_TRUE(switchOrNumber)
                    << piece.toStdString() << " in " << result.plan->Parameters.toStdString();
            }
        }
        for (const QString& line : result.plan->PeerList.value_or(QStringList())) {
            EXPECT_TRUE(peerLine.match(line).hasMatch()) << line.toStdString();
        }
        // The first failing round stops the loop so one fault does not report thousands of times.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // This guards against the checks passing only because nearly every round was refused.
    EXPECT_GT(built, 100);
}

class LaunchConfigTest : public SandboxTest {};

// A missing config file gives an absent nickname, while an empty "In-Game Nickname=" gives an
// empty one. The keys sit under the GamePath, Usermaps Directorys and Nicknames sections as
// written.
TEST_F(LaunchConfigTest, ReadsThePathsAndTellsAnAbsentNicknameFromAnEmptyOne) {
    ConfigStore store(sandboxPath(QStringLiteral("quorv.cfg")));
    EXPECT_FALSE(readLaunchConfig(store).inGameNickname);
    writeFile(QStringLiteral("quorv.cfg"),
              "[GamePath]\nhDuke Path=/g/hduke.exe\nNetDuke32 Path=/g/nd.exe\n"
              "nBlood Path=/g/nblood\n[Usermaps Directorys]\nDuke3d Usermaps Path=/m/duke\n"
              "Blood Usermaps Path=/m/blood\n[Nicknames]\nIn-Game Nickname=\n");
    const LaunchConfig config = readLaunchConfig(store);
    EXPECT_EQ(config.hDukePath, QStringLiteral("/g/hduke.exe"));
    EXPECT_EQ(config.netDuke32Path, QStringLiteral("/g/nd.exe"));
    EXPECT_EQ(config.nBloodPath, QStringLiteral("/g/nblood"));
    EXPECT_EQ(config.duke3dUsermapsPath, QStringLiteral("/m/duke"));
    EXPECT_EQ(config.bloodUsermapsPath, QStringLiteral("/m/blood"));
    EXPECT_EQ(config.inGameNickname, QString());
}

}  // namespace
}  // namespace quorvane::testing
