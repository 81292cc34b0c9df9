// A member program joining a real room server on loopback: both sides see both people, chat
// goes both ways, and the member's ready state reaches the host's table.
#include "core/ConfigStore.h"
#include "core/Timing.h"
#include "elements/MessageLog.h"
#include "fakes/ScriptedDialogs.h"
#include "fakes/ScriptedRoomMember.h"
#include "lobby/MapWebServer.h"
#include "maptransfer/MapFileServer.h"
#include "net/RoomMessages.h"
#include "room/HostRoomMap.h"
#include "room/RoomServer.h"
#include "roomdata/MemberTable.h"
#include "shell/Program.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include <memory>
#include <optional>

namespace quorvane::testing {
namespace {

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

// Builds the settings every room here starts from: nine named pairs, then eight options each
// "Disabled", so 9 + 8 = 17 rows. Row 3 is the "Players" pair, left empty here; the tests later
// read "2/8" from that cell.
RoomSettings hDukeTeamRoom() {
    const QStringList pairs = {"Game",       "Duke Nukem 3D",
                               "SourcePort", "hDuke",
                               "Map",        "E1L1: Hollywood Holocaust",
                               "Players",    "",
                               "Game Type",  "Team Dukematch",
                               "Skill",      "No Monsters",
                               "Spawn",      "All",
                               "Connection", "P2P",
                               "Fraglimit",  "0"};
    RoomSettings settings;
    // Steps two entries at a time. The `i + 1 < size` test keeps a key with no value after it from
    // being read; with 18 entries, i runs 0, 2, … 16, giving nine pairs.
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        settings.append({pairs[i], pairs[i + 1]});
    }
    for (const char* option :
         {"ForceRespawn", "Disable Pistol", "Disable Coop View", "Disable Changing Teams",
          "Chronometer", "Special Fragbar", "Srart with all Weapons", "Disable Expander"}) {
        settings.append({QString::fromLatin1(option), QStringLiteral("Disabled")});
    }
    return settings;
}

// The host side is an in-process RoomServer writing into m_hostTable. The member side is a whole
// Program with its own config file in the sandbox, answering dialogs through m_dialogs.
class RoomMembershipTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        timing::setTimeScaleForTests(0.1);
        // The host's own row is row 0, so each member that joins lands at row 1 or later.
        m_hostTable.resetWithHost(
            {"Duke", "Windows 10 64 bit ", " ", "192.168.1.5", "Team 1", QString(), "23513"});
        RoomServer::Room room;
        room.hostNickname = "Duke";
        room.sourcePortName = "hDuke";
        room.announcedGameType = "Team Dukematch";
        room.settings = hDukeTeamRoom();
        // Collects the host's log lines so tests can check that chat, leave and failure messages
        // reached the host.
        QObject::connect(&m_server, &RoomServer::logLine,
                         [this](const QString& line) { m_hostLog.append(line); });
        m_server.open(room);
        // Listens on a port found free just before. An ASSERT in SetUp ends the test at once if
        // listening fails.
        ASSERT_TRUE(m_server.listen(QString::number(freePort())));

        // The member program gets the sandbox config and folder. Any dialog it shows is recorded
        // in m_dialogs rather than shown.
        m_member = std::make_unique<Program>(
            ProgramOptions{sandboxPath("quorv.cfg"), sandboxPath(), {}}, m_dialogs);
        m_member->lobby().nickname().setText("Alice");
    }
    void TearDown() override {
        // The member's room window is closed first, while the server still listens. The time scale
        // is then put back for later tests.
        m_member->roomWindow().close();
        m_server.close();
        timing::setTimeScaleForTests(1.0);
    }

    // The member's set-up, then its rooms list shows the room and a double-click joins it.
    RoomWindow& joinFromRoomsList(const QString& map) {
        // Gives the member a user-map folder, an hDuke checkbox and an hDuke path. The executable
        // is a one-byte file that only needs to exist.
        QDir(sandboxPath()).mkpath("duke-maps");
        writeFile("hduke.exe", "x");
        ConfigStore& config = m_member->config();
        EXPECT_TRUE(config.writeText("Usermaps Directorys", "Duke3d Usermaps Path",
                                     sandboxPath("duke-maps")));
        EXPECT_TRUE(config.writeText("GamePath", "hDuke Checkbox", "1"));
        EXPECT_TRUE(config.writeText("GamePath", "hDuke Path", sandboxPath("hduke.exe")));
        // A rooms-list record with fields joined by '~'. Apart from the chosen map and the live
        // server port, the fields are fixed values, so the double-click connects to this fixture's
        // server.
        const QString record = QStringList{"s",
                                           "127.0.0.1",
                                           "0",
                                           "Team night",
                                           "Duke Nukem 3D",
                                           "hDuke",
                                           "1/8",
                                           map,
                                           "TDM",
                                           "2",
                                           "No",
                                           "7",
                                           QString::number(m_server.port()),
                                           "z"}
                                   .join(u'~');
        // Feeds the lobby a rooms-list update as the master would send it: a count of 1, then the
        // one record. This lets the test join without any master server.
        m_member->lobby().UpdateTheRooms("NewRoomsListUpdate~1~" + record);
        EXPECT_EQ(m_member->lobby().rooms().rowCount(), 1);
        m_member->lobby().doubleClickRoom(0);
        return m_member->roomWindow();
    }

    ScriptedDialogs m_dialogs;
    MemberTable m_hostTable;
    RoomServer m_server{m_hostTable};
    QStringList m_hostLog;
    std::unique_ptr<Program> m_member;
};

TEST_F(RoomMembershipTest, MemberJoinsChatsAndGetsReady) {
    // The map "E1L1" is passed into the record's map field.
    RoomWindow& room = joinFromRoomsList("E1L1");
    ASSERT_TRUE(room.isShown());

    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 2; }));
    EXPECT_EQ(m_hostTable.cell(1, membercol::kNicknames), "Alice");
    ASSERT_TRUE(waitUntil([&] { return room.members().rowCount() == 2; }));
    EXPECT_EQ(room.members().cell(0, membercol::kNicknames), "Duke");
    EXPECT_EQ(room.members().cell(1, membercol::kNicknames), "Alice");
    // The port the member is told it has must match what the host's table holds for row 1.
    ASSERT_TRUE(waitUntil([&] { return !room.ownRemotePort().isEmpty(); }));
    EXPECT_EQ(room.ownRemotePort(), m_hostTable.cell(1, membercol::kRemotePort));
    // The host's listing refresh counts the member in.
    ASSERT_TRUE(waitUntil([&] { return room.settings().cell(3, 1) == "2/8"; }));
    EXPECT_EQ(room.settings().rowCount(), 17);
    // The menus are locked while in the room.
    for (MenuEntry* menu : m_member->mainWindow().menuBar().entries()) {
        EXPECT_FALSE(menu->isEnabled());
    }

    // Chat both ways; the member's own line comes back through the host.
    room.chatEntry().userEdit("hi Duke");
    room.pressSend();
    // The member's own line appears in its log only after the host relays it. The host's log
    // holding the same text shows the line passed through the server.
    ASSERT_TRUE(waitUntil([&] { return room.roomLog().lines().contains("Alice: hi Duke"); }));
    EXPECT_TRUE(m_hostLog.contains("Alice: hi Duke"));
    // Sends a line as if typed at the host, so chat is checked in the other direction.
    ASSERT_TRUE(m_server.ServerRoomSendChatMessageToClientsTyped("hi Alice"));
    ASSERT_TRUE(waitUntil([&] { return room.roomLog().lines().contains("Duke: hi Alice"); }));

    // Ready is pressed only once the window has enabled the button.
    ASSERT_TRUE(waitUntil([&] { return room.readyButton().isEnabled(); }));
    room.pressReady();
    // Both tables must show the ready icon: the host's own table, and the member's copy that the
    // host sends back.
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.image(1) == MemberTable::kReadyIcon; }));
    ASSERT_TRUE(waitUntil([&] { return room.members().image(1) == MemberTable::kReadyIcon; }));

    // Waits until the team list has all nine entries. Choosing index 1 must then arrive at the
    // host as "Team 2".
    ASSERT_TRUE(waitUntil([&] { return room.teamList().entries().size() == 9; }));
    room.teamList().userChoose(1);
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.cell(1, membercol::kTeam) == "Team 2"; }));

    // Leaving: the host's table loses the member, the menus come back.
    room.close();
    // After leaving, the host's table is back to its single host row, and every menu entry is
    // enabled again.
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 1; }));
    for (MenuEntry* menu : m_member->mainWindow().menuBar().entries()) {
        EXPECT_TRUE(menu->isEnabled());
    }
    // The whole join, chat and leave passed without a single dialog.
    EXPECT_TRUE(m_dialogs.texts().isEmpty());
}

TEST_F(RoomMembershipTest, APrivateRoomAsksALinkJoinForItsPasswordAndLetsInOnlyTheRightOne) {
    // Reopens the same server as a private room with a password. The member window is reused, and
    // `fromLink` marks the join as coming from a link.
    RoomServer::Room room;
    room.hostNickname = "Duke";
    room.sourcePortName = "hDuke";
    room.settings = hDukeTeamRoom();
    room.isPrivate = true;
    room.password = "sesame";
    m_server.open(room);
    RoomWindow& window = m_member->roomWindow();
    JoinTarget link{"127.0.0.1", QString::number(m_server.port()), "hDuke", {}, {}};
    link.fromLink = true;

    // A wrong password, then the box cancelled: the member never gets in and leaves.
    m_dialogs.queueText("guess");
    // Only one answer is queued, the wrong one. The second prompt therefore finds no answer, and
    // the window ends up closed.
    window.openFor(link);
    ASSERT_TRUE(waitUntil([&] { return !window.isShown(); }));
    EXPECT_TRUE(window.roomLog().lines().contains("Wrong password"));
    EXPECT_EQ(m_hostTable.rowCount(), 1);
    // Exactly two prompts: the first asks for the password, the second repeats the question after
    // "Wrong password".
    ASSERT_EQ(m_dialogs.shown().size(), 2u);
    EXPECT_EQ(m_dialogs.shown()[0].caption, "Room is Passworded");
    EXPECT_EQ(m_dialogs.shown()[0].text, "Please Enter the Password?");
    EXPECT_EQ(m_dialogs.shown()[1].text, "Wrong password. Please Enter the Password?");
    // The logs from the failed attempt are saved now, because the later join adds to the same
    // windows.
    QStringList logs = window.roomLog().lines() + window.rawLog().lines();

    // The right one lets it in.
    m_dialogs.clear();
    m_dialogs.queueText("sesame");
    window.openFor(link);
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 2; }));
    EXPECT_EQ(m_hostTable.cell(1, membercol::kNicknames), "Alice");
    ASSERT_TRUE(waitUntil([&] { return window.members().rowCount() == 2; }));
    // The right password on the first prompt means only one box was shown.
    EXPECT_EQ(m_dialogs.shown().size(), 1u);

    // No log on either side ever shows a password.
    logs += window.roomLog().lines() + window.rawLog().lines() + m_hostLog +
            m_member->lobby().log().lines();
    // Every line from the member's room, raw and lobby logs, and from the host's log, is checked
    // against both typed passwords.
    for (const QString& line : logs) {
        EXPECT_FALSE(line.contains("sesame") || line.contains("guess")) << line.toStdString();
    }
}

// A scripted member on loopback, of ours when it announces, or speaking only the designed lines.
std::unique_ptr<ScriptedRoomMember> scriptedMember(quint16 port, const QString& nickname,
                                                   bool ofOurs) {
    QStringList first{
        QStringLiteral("AddUserToList~%1~Linux 64 bit ~10.0.0.3~23513").arg(nickname)};
    if (ofOurs) {
        first.append("QuorvaneRoomExtensions~password~events");
    }
    first.append("ClientRequestsRemotePort");
    auto member = std::make_unique<ScriptedRoomMember>();
    EXPECT_TRUE(member->connectTo(port, first));
    return member;
}

// Keeps only the lines starting with "Quorvane", which are the extension messages sent to this
// member.
QStringList extensionLines(const ScriptedRoomMember& member) {
    return member.lines().filter(QRegularExpression("^Quorvane"));
}

TEST_F(RoomMembershipTest, TheRoomSaysWhatHappenedToTheMembersOfOursAndOnlyToThem) {
    RoomWindow& room = m_member->roomWindow();
    room.openFor({"127.0.0.1", QString::number(m_server.port()), "hDuke", {}, {}});
    auto bob = scriptedMember(m_server.port(), "Bob", true);
    auto carol = scriptedMember(m_server.port(), "Carol", true);
    auto dan = scriptedMember(m_server.port(), "Dan", false);
    // Five rows: the host, Alice, Bob, Carol and Dan.
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 5; }));
    // Waits until Alice's window reports that the host has announced itself.
    ASSERT_TRUE(waitUntil([&] { return room.hostAnnounced(); }));

    // Alice's game could not start: the host's log and the others of ours hear why.
    room.gameCouldNotStart("Error starting hDuke!");
    ASSERT_TRUE(waitUntil(
        [&] { return m_hostLog.contains("Alice's game could not start: Error starting hDuke!"); }));
    ASSERT_TRUE(bob->waitFor([&] {
        return bob->lines().contains("QuorvaneGameNotStarted~Alice~Error starting hDuke!");
    }));

    // A refused launch asks those of ours who are not ready to press Ready.
    bob->send("ClientSentReadyMessage");
    // Bob's row is found by name, starting at row 1 to skip the host. The wait returns false until
    // Bob's row exists, so nothing depends on the order people joined in.
    ASSERT_TRUE(waitUntil([&] {
        for (int row = 1; row < m_hostTable.rowCount(); ++row) {
            if (m_hostTable.cell(row, membercol::kNicknames) == "Bob") {
                return m_hostTable.image(row) == MemberTable::kReadyIcon;
            }
        }
        return false;
    }));
    // Alice and Carol are not ready and must be asked. Bob is ready and must not be, and Dan never
    // receives extension lines (checked below).
    m_server.askNotReadyToPressReady();
    ASSERT_TRUE(waitUntil(
        [&] { return room.roomLog().lines().contains("Duke wants to start: press Ready"); }));
    ASSERT_TRUE(carol->waitFor([&] { return carol->lines().contains("QuorvanePressReady~Duke"); }));
    EXPECT_TRUE(bob->linesOf("QuorvanePressReady").isEmpty());

    // Leaving on purpose or losing the connection, each as it happened; a member that cannot
    // say goodbye is taken to leave when it closes.
    carol->close();
    dan->close();
    bob->send("QuorvaneLeaving");
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 3; }));
    bob->close();
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 2; }));
    for (const char* line :
         {"Carol lost the connection.", "Dan left the room.", "Bob left the room."}) {
        EXPECT_TRUE(m_hostLog.contains(line)) << line;
    }
    // Dan was told nothing through the extension lines, neither the failure nor the Ready request.
    EXPECT_EQ(extensionLines(*dan), QStringList{});

    // The host closes the room: Alice is told so, not that the connection was lost.
    m_server.close();
    ASSERT_TRUE(waitUntil([&] { return !room.isShown(); }));
    // Waits twice the scaled connection-watch time, so a "lost connection" dialog would have had
    // time to appear. Only the closing message is expected.
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kConnectionWatch) * 2));
    EXPECT_EQ(m_dialogs.texts(), QStringList{"Duke closed the room."});
}

TEST_F(RoomMembershipTest, AMemberOfOursLeavingIsLoggedAsLeaving) {
    RoomWindow& room = m_member->roomWindow();
    room.openFor({"127.0.0.1", QString::number(m_server.port()), "hDuke", {}, {}});
    // Alice leaves only after the host has announced itself, so her goodbye is logged as "left the
    // room".
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 2 && room.hostAnnounced(); }));
    room.close();
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.rowCount() == 1; }));
    EXPECT_TRUE(m_hostLog.contains("Alice left the room.")) << m_hostLog.join('\n').toStdString();
}

// A room on the user map "night.map": the host serves `served` and announces `announced`.
class RoomMapTest : public RoomMembershipTest {
  protected:
    // Writes `served` into the host's map folder and sets the room map to "night.map". When given,
    // the announcement carries the name, size and SHA-256 hex of `announced`, not of `served`.
    // Tests can therefore make the file and its announcement disagree.
    void openMapRoom(const QByteArray& served, const std::optional<QByteArray>& announced) {
        QDir(sandboxPath()).mkpath("host-maps");
        writeFile("host-maps/night.map", served);
        ASSERT_TRUE(m_hostConfig.writeText("Usermaps Directorys", "Duke3d Usermaps Path",
                                           sandboxPath("host-maps")));
        m_settings = hDukeTeamRoom();
        m_settings[roomrow::kMap].value = "night.map";
        RoomServer::Room room;
        room.hostNickname = "Duke";
        room.sourcePortName = "hDuke";
        room.settings = m_settings;
        m_server.open(room);
        if (announced) {
            m_server.setRoomMap(net::RoomMapAnnouncement{
                "night.map", static_cast<std::size_t>(announced->size()),
                QCryptographicHash::hash(*announced, QCryptographicHash::Sha256)
                    .toHex()
                    .toStdString()});
        }
        // The host's map file server starts on any free port, and the member program is told that
        // port directly.
        ASSERT_TRUE(m_mapFiles.start(0));
        m_member->setHostMapFilePort(m_mapFiles.port());
        QDir(sandboxPath()).mkpath("duke-maps");
        ASSERT_TRUE(m_member->config().writeText("Usermaps Directorys", "Duke3d Usermaps Path",
                                                 sandboxPath("duke-maps")));
    }
    RoomWindow& join() {
        RoomWindow& window = m_member->roomWindow();
        window.openFor({"127.0.0.1", QString::number(m_server.port()), "hDuke", {}, {}});
        return window;
    }

    // Declared before m_mapFiles, so the config exists when the file server is built from it. The
    // server reads m_settings through the lambda each time, so later changes to m_settings reach
    // it.
    ConfigStore m_hostConfig{sandboxPath("host.cfg")};
    RoomSettings m_settings;
    MessageLog m_hostMapLog;
    MapFileServer m_mapFiles{m_hostConfig, m_hostMapLog, [this] { return m_settings; }};
};

TEST_F(RoomMapTest, AMemberFetchesTheRoomsMissingMapFromTheHost) {
    // A host that announces no hash, as the designed one: the map is served, nothing more. A web
    // link joins without the map repository website, so the map is only on the host.
    const QByteArray content(300000, 'm');
    openMapRoom(content, std::nullopt);
    RoomWindow& window = join();
    ASSERT_TRUE(window.isShown());
    // Ready stays disabled until the map has arrived, up to 20 seconds.
    EXPECT_FALSE(window.readyButton().isEnabled());
    ASSERT_TRUE(
        waitUntil([&] { return window.readyButton().isEnabled(); }, std::chrono::seconds(20)));
    const QStringList log = window.roomLog().lines();
    EXPECT_TRUE(log.contains("Usermap transfer success: " + sandboxPath("duke-maps/night.map")))
        << log.join('\n').toStdString();
    EXPECT_EQ(readFile("duke-maps/night.map"), content);
    EXPECT_TRUE(m_hostMapLog.lines().contains("Sent file to a client " +
                                              sandboxPath("host-maps/night.map")))
        << m_hostMapLog.lines().join('\n').toStdString();
}

TEST_F(RoomMapTest, AMembersOwnDifferentCopyIsKeptAsideAndTheHostsIsFetched) {
    // The host both serves and announces the same 300000 bytes, while the member already has a
    // different night.map.
    const QByteArray hosts(300000, 'h');
    openMapRoom(hosts, hosts);
    writeFile("duke-maps/night.map", "the player's own night");
    writeFile("duke-maps/night.mine-1.map", "an older one of the player's");

    RoomWindow& window = join();
    ASSERT_TRUE(waitUntil([&] { return readFile("duke-maps/night.map") == hosts; },
                          std::chrono::seconds(20)))
        << window.roomLog().lines().join('\n').toStdString();
    // Nothing of the player's is lost: the next free name takes the own copy.
    EXPECT_EQ(readFile("duke-maps/night.mine-1.map"), "an older one of the player's");
    // "night.mine-1.map" is taken, so the player's copy goes to the next free number, 2.
    EXPECT_EQ(readFile("duke-maps/night.mine-2.map"), "the player's own night");
    EXPECT_TRUE(window.roomLog().lines().contains(
        "Your copy of night.map differs from the host's; it is kept as night.mine-2.map and the "
        "host's copy is fetched."));
    ASSERT_TRUE(waitUntil([&] { return window.readyButton().isEnabled(); }));
    ASSERT_TRUE(waitUntil([&] { return !window.mapAgreement().blocksLaunch(); }));
}

TEST_F(RoomMapTest, AFetchedCopyThatDiffersFromTheAnnouncementIsDiscardedAndNothingLaunched) {
    // The served text does not match the announced hash of 300000 'h' bytes, so the fetched copy
    // fails the check.
    openMapRoom("a corrupted night", QByteArray(300000, 'h'));
    RoomWindow& window = join();
    const QString discarded =
        "The copy of night.map that came for this room differs from the host's; it was "
        "discarded and nothing is launched on it.";
    ASSERT_TRUE(waitUntil([&] { return window.roomLog().lines().contains(discarded); },
                          std::chrono::seconds(20)))
        << window.roomLog().lines().join('\n').toStdString();
    // The discarded copy is not left in the member's map folder.
    EXPECT_FALSE(QFile::exists(sandboxPath("duke-maps/night.map")));

    // Ready or not, the launch line starts nothing on it, and the host sees it not ready.
    ASSERT_TRUE(waitUntil([&] { return window.readyButton().isEnabled(); }));
    // The member is marked ready before the launch line. The host's table then turning back to not
    // ready shows the refused launch was reported.
    window.pressReady();
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.image(1) == MemberTable::kReadyIcon; }));
    m_server.sendToAll("TimeToLaunchGame");
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.image(1) == MemberTable::kNotReadyIcon; }));
    EXPECT_TRUE(window.roomLog().lines().contains(
        "Nothing is launched: this room's map does not match the host's."));
    EXPECT_FALSE(m_member->memberLaunch().isUnderWay());
}

// The host's map changes while a member of ours is in the room with the copy it fetched: the
// member hears the new fingerprint, is not ready meanwhile, and ends up with the new copy.
TEST_F(RoomMapTest, TheHostsMapChangingWhileAMemberIsInTheRoomBringsItTheNewCopy) {
    const QByteArray first(300000, 'h');
    openMapRoom(first, first);
    // The log callback ignores its lines. Each fingerprint HostRoomMap announces for the watched
    // file is passed on to the server.
    HostRoomMap hostMap([](const QString&) {});
    QObject::connect(&hostMap, &HostRoomMap::announced,
                     [this](const net::RoomMapAnnouncement& map) { m_server.setRoomMap(map); });
    hostMap.watch(sandboxPath("host-maps/night.map"), "night.map");
    RoomWindow& window = join();
    ASSERT_TRUE(waitUntil([&] { return readFile("duke-maps/night.map") == first; },
                          std::chrono::seconds(20)))
        << window.roomLog().lines().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return window.readyButton().isEnabled(); }));
    window.pressReady();
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.image(1) == MemberTable::kReadyIcon; }));

    // Rewriting the host's file with 200000 different bytes should bring a new announcement. The
    // member then loses its ready state and blocks launch until the new copy is in.
    const QByteArray fixed(200000, 'f');
    writeFile("host-maps/night.map", fixed);
    ASSERT_TRUE(waitUntil([&] { return m_hostTable.image(1) == MemberTable::kNotReadyIcon; }));
    EXPECT_TRUE(window.mapAgreement().blocksLaunch());
    ASSERT_TRUE(waitUntil([&] { return readFile("duke-maps/night.map") == fixed; },
                          std::chrono::seconds(20)))
        << window.roomLog().lines().join('\n').toStdString();
    EXPECT_TRUE(window.roomLog().lines().contains(
        "The host's copy of night.map changed; the new one is fetched."));
    ASSERT_TRUE(waitUntil([&] { return !window.mapAgreement().blocksLaunch(); }));
    EXPECT_TRUE(window.readyButton().isEnabled());
    // The member's own copy was the host's: nothing was kept aside.
    EXPECT_FALSE(QFile::exists(sandboxPath("duke-maps/night.mine-1.map")));
}

// The map website's copy, downloaded on joining from the rooms list, is not the host's: it is
// discarded as a fetched copy that differs, nothing is launched on it, and the host's copy is
// fetched in its place. A copy the player kept aside earlier stays as it was.
TEST_F(RoomMapTest, AWebsiteCopyThatDiffersFromTheAnnouncementIsDiscardedAndNothingLaunched) {
    const QByteArray hosts(300000, 'h');
    openMapRoom(hosts, hosts);
    const QByteArray websites("the night of another upload");
    ScriptedWebServer website(
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(websites.size()), websites,
        false);
    // The member program is rebuilt so its map repository option points at the scripted website.
    // Its nickname and host map port are set again on the new program.
    m_member.reset();
    ProgramOptions options{sandboxPath("quorv.cfg"), sandboxPath(), {}};
    options.servers.mapRepositoryOption = website.url();
    m_member = std::make_unique<Program>(options, m_dialogs);
    m_member->lobby().nickname().setText("Alice");
    m_member->setHostMapFilePort(m_mapFiles.port());
    // A copy the player kept aside earlier, which must survive untouched.
    writeFile("duke-maps/night.mine-1.map", "the player's own night");

    RoomWindow& window = joinFromRoomsList("night.map");
    const QString discarded =
        "The copy of night.map that came for this room differs from the host's; it was "
        "discarded and nothing is launched on it.";
    ASSERT_TRUE(waitUntil([&] { return window.roomLog().lines().contains(discarded); },
                          std::chrono::seconds(20)))
        << window.roomLog().lines().join('\n').toStdString();
    // The website was asked exactly once, and its content is not what stays in night.map.
    EXPECT_EQ(website.requests(), 1);
    EXPECT_NE(readFile("duke-maps/night.map"), websites);
    m_server.sendToAll("TimeToLaunchGame");
    ASSERT_TRUE(waitUntil([&] {
        return window.roomLog().lines().contains(
            "Nothing is launched: this room's map does not match the host's.");
    }));
    EXPECT_FALSE(m_member->memberLaunch().isUnderWay());

    // The host's copy replaces the discarded one, and launch is no longer blocked.
    ASSERT_TRUE(waitUntil([&] { return readFile("duke-maps/night.map") == hosts; },
                          std::chrono::seconds(20)))
        << window.roomLog().lines().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !window.mapAgreement().blocksLaunch(); }));
    EXPECT_EQ(readFile("duke-maps/night.mine-1.map"), "the player's own night");
    // The discarded website copy was not kept aside, so no second numbered copy exists.
    EXPECT_FALSE(QFile::exists(sandboxPath("duke-maps/night.mine-2.map")));
}

}  // namespace
}  // namespace quorvane::testing
