// A member program's launch on the host's "TimeToLaunchGame", against a scripted host and the
// fake game: the plan from what the host sent, the files in the game folder, the member marked
// not ready, its game marked running, and the folder put back after.
#include "LaunchFixture.h"

#include "core/Timing.h"
#include "elements/MessageLog.h"
#include "fakes/RoomHostLines.h"
#include "fakes/ScriptedDialogs.h"
#include "fakes/ScriptedRoomHost.h"
#include "launch/MemberLaunch.h"
#include "maptransfer/MapFileServer.h"
#include "shell/Notifications.h"
#include "shell/Program.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

#include <algorithm>
#include <memory>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// Drives a member's side of a room launch from end to end. Each test joins a scripted host's room
// through joinReady, sends "TimeToLaunchGame" and watches a fake game through HeldGame. The
// parameterised case checks several things: the command line, working folder, map and peer list
// the game sees, and the not-ready line sent back. It also checks that the folder is put back once
// the game is released. The other tests cover launches that must start nothing, repeated or burst
// launch lines, a game that outlives the program, and which protocol lines reach the host.
const QString kYang = QStringLiteral("yang.txt");
// A player's own compatibility file, which must come back byte for byte.
const QByteArray kPlayersYang("the player's own\r\nno end of line \xff", 34);

// Builds "RoomSettingsUpdate~N~k1~v1~...~" with N as the pair count. For example,
// nBloodSettingsLine's 8 strings give "RoomSettingsUpdate~4~Game~Blood
// Game~SourcePort~NBlood~Map~bb.map~Players~3/8~".
QString settingsLine(const QStringList& pairs) {
    return QStringLiteral("RoomSettingsUpdate~%1~").arg(pairs.size() / 2) + pairs.join(u'~') + u'~';
}

// Twelve pairs, so the count field is 12. The host address and port in the expected NetDuke32
// arguments come from peopleLine's Duke row, not from these settings.
QString netDuke32SettingsLine() {
    return settingsLine({"Game",
                         "Duke Nukem 3D",
                         "SourcePort",
                         "NetDuke32",
                         "Map",
                         "dm.map",
                         "Players",
                         "3/8",
                         "Game Type",
                         "Dukematch",
                         "Skill",
                         "No Monsters",
                         "Spawn",
                         "All",
                         "Connection",
                         "Master/Slave",
                         "Fraglimit",
                         "10",
                         "Disable Friendly Fire",
                         "Enabled",
                         "Enable Weapon Stay",
                         "Disabled",
                         "Allow Visibility Adjustment",
                         "Disabled"});
}

// Only four pairs, with no game type or skill, so the expected NBlood command line carries just
// the name and the host's address and port.
QString nBloodSettingsLine() {
    return settingsLine(
        {"Game", "Blood Game", "SourcePort", "NBlood", "Map", "bb.map", "Players", "3/8"});
}

// Swaps the fixture line's stock map name for dm.map, the user map SetUp writes into duke-maps.
// The launch therefore has a file to place in the game folder and remove afterwards.
QString hDukeUserMapSettingsLine() {
    QString line = hDukeSettingsLine(QStringLiteral("Dukematch (Spawn)"));
    return line.replace(QStringLiteral("E1L1: Hollywood Holocaust"), QStringLiteral("dm.map"));
}

// Host "Duke" at 198.51.100.1, then Alice (this member) and Bob.
QString peopleLine(const QString& alicePort, const QString& bobAddress = "198.51.100.20") {
    return memberListLine({memberRowText(true, "Duke", "Windows 10 64 bit ", "198.51.100.1",
                                         "192.168.1.5", " ", "", "23513"),
                           memberRowText(true, "Alice", "Linux 64 bit ", "203.0.113.7", "10.0.0.2",
                                         " ", alicePort, "23514"),
                           memberRowText(true, "Bob", "Windows 7 32 Bit ", bobAddress,
                                         "192.168.0.9", " ", "51234", "23600")});
}

// Fixture owning a whole Program against ScriptedDialogs and a ScriptedRoomHost. Tests read
// results from the room log, the dialog texts, the host's received lines and fake game records.
class MemberLaunchTest : public SandboxTest {
  protected:
    // Installs the fake games under the name Ali, which is why every expected command line says
    // "-name Ali" or "-pname Ali". The map port belongs to a QTcpServer destroyed when SetUp
    // returns. One test replaces it with a real MapFileServer.
    void SetUp() override {
        SandboxTest::SetUp();
        // Program timers run at a tenth of their length, which includes the launch gap the burst
        // test waits out through timing::scaled. TearDown sets the scale back to 1.0.
        timing::setTimeScaleForTests(0.1);
        m_program = std::make_unique<Program>(
            ProgramOptions{sandboxPath("quorv.cfg"), sandboxPath(), {}}, m_dialogs);
        m_program->lobby().nickname().setText("Alice");
        // The test database: the room log says nothing of a missing one.
        room().pings().setCountryDatabaseCandidates({QStringLiteral(QUORVANE_TEST_COUNTRIES)});
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        m_program->setHostMapFilePort(closed.serverPort());  // nothing is fetched
        m_games.install(m_program->config(), QStringLiteral("Ali"));
        writeFile("duke-maps/dm.map", "duke map");
        writeFile("blood-maps/bb.map", "blood map");
    }
    // The release file is written first, so a held fake game can end. m_program is checked because
    // a test may already have reset it, as TheGameOutlivesTheRoomAndTheProgram does.
    void TearDown() override {
        writeFile("release", {});  // no fake game outlives the test
        if (m_program) {
            m_program->roomWindow().close();
        }
        m_program.reset();
        timing::setTimeScaleForTests(1.0);
    }

    RoomWindow& room() { return m_program->roomWindow(); }

    // Joins the scripted host's room, gets the room's lists and ticks "Ready".
    void joinReady(const QString& sourcePort, const QString& settings,
                   const QString& bobAddress = "198.51.100.20") {
        // Connects to the scripted host on localhost with the case's source port.
        room().openFor({QStringLiteral("127.0.0.1"), m_host.portText(), sourcePort, {}, {}});
        ASSERT_TRUE(m_host.waitForMember());
        // The host answers YourRemotePortIs only after the member asks for it. joinReady then
        // waits for that port to show as ownRemotePort.
        ASSERT_TRUE(m_host.waitForLine("ClientRequestsRemotePort"));
        m_host.send("YourRemotePortIs~" + m_host.memberPort());
        m_host.send(settings);
        m_host.send(peopleLine(m_host.memberPort(), bobAddress));
        // Ready is pressed only once the button is enabled, all three rows of peopleLine are
        // listed and the port answer has arrived.
        ASSERT_TRUE(waitUntil([&] {
            return room().readyButton().isEnabled() && room().members().rowCount() == 3 &&
                   room().ownRemotePort() == m_host.memberPort();
        }));
        room().pressReady();
        ASSERT_TRUE(m_host.waitForLine("ClientSentReadyMessage"));
        // Lines logged while joining are set aside, so logSince returns only what the launch
        // added.
        m_logBefore = room().roomLog().lines().size();
    }

    QStringList logSince() { return room().roomLog().lines().mid(m_logBefore); }
    bool roomsListEnabled() { return m_program->lobby().getRoomsListButton().isEnabled(); }
    bool waitForLaunchEnd() {
        return waitUntil([&] { return !m_program->memberLaunch().isUnderWay(); }, 30s);
    }

    // Every call wraps the same record.txt and release paths. Because TearDown writes release, a
    // game held here cannot survive the test.
    HeldGame heldGame() { return HeldGame(sandboxPath("record.txt"), sandboxPath("release")); }

    ScriptedDialogs m_dialogs;
    ScriptedRoomHost m_host;
    FakeGames m_games{sandboxPath()};
    std::unique_ptr<Program> m_program;
    qsizetype m_logBefore = 0;
};

// One launch kind. logBeforeEnd is the exact room log while the game runs, and map must be in the
// game folder during the run and gone after it.
struct MemberCase {
    const char* name;
    const char* sourcePort;
    QString settings;
    const char* game;
    const char* arguments;
    QStringList logBeforeEnd;  // the lines while the game runs
    const char* map;
};

// Lets gtest print a failing case by its name rather than as the struct's raw bytes.
void PrintTo(const MemberCase& c, std::ostream* out) {
    *out << c.name;
}

class MemberLaunchKindsTest : public MemberLaunchTest,
                              public ::testing::WithParamInterface<MemberCase> {};

// One launch per kind through the whole cycle: the start, what the game saw, the not-ready report,
// the state during the run, and the state after the game closes.
TEST_P(MemberLaunchKindsTest, StartsTheMembersGameAndPutsTheFolderBackAfter) {
    const MemberCase& c = GetParam();
    const QString folder = m_games.folder(c.game);
    // A player's own yang.txt is placed before joining. That way the test can see whether it is
    // present during the run and check that it comes back unchanged after.
    writeBytes(QDir(folder).filePath(kYang), kPlayersYang);
    joinReady(QString::fromLatin1(c.sourcePort), c.settings);
    HeldGame game = heldGame();
    QSignalSpy toFront(&room(), &WindowLogic::focusRequested);

    m_host.send("TimeToLaunchGame");
    // An empty optional means no game started within the wait, and the ASSERT stops the test
    // there.
    const std::optional<FakeGameRecord> record = game.waitForStart();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments.join(u' '), QString::fromLatin1(c.arguments));
    EXPECT_EQ(QDir(record->workingFolder).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_TRUE(record->files.contains(QString::fromLatin1(c.map)));
    // Only hDuke runs without yang.txt and with a netlist.txt. The other kinds keep yang.txt and
    // get no peer list.
    const bool hDuke = QByteArray(c.sourcePort) == "hDuke";
    EXPECT_EQ(record->files.contains(kYang), !hDuke);
    if (hDuke) {
        // Built from peopleLine: the member's interface first, then one allow line per other
        // member in list order. The CRLF endings are part of the expected bytes.
        EXPECT_EQ(record->netlist, QByteArray("interface 10.0.0.2:23514\r\nmode peer\r\n"
                                              "allow 198.51.100.1:23513\r\n"
                                              "allow 198.51.100.20:23600\r\n"));
    } else {
        EXPECT_FALSE(record->netlist);
    }
    // As soon as its game starts, the member reports not ready. The rooms list button stays
    // disabled until the game closes.
    EXPECT_TRUE(m_host.waitForLine("ClientSentNotReadyMessage"));
    EXPECT_FALSE(room().isReady());
    EXPECT_TRUE(room().MemberGameRunning());
    EXPECT_FALSE(roomsListEnabled());
    // hDuke's line has four dots and NBlood's three, while NetDuke32 logs nothing, so each case
    // carries its exact list.
    EXPECT_EQ(logSince(), c.logBeforeEnd);

    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
    EXPECT_EQ(logSince(), c.logBeforeEnd + QStringList{"Game has closed..."});
    EXPECT_FALSE(room().MemberGameRunning());
    EXPECT_TRUE(roomsListEnabled());
    // Counted after the game has closed: the window asks for focus exactly once over the whole
    // launch.
    EXPECT_EQ(toFront.count(), 1);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QString::fromLatin1(c.map))));
    // Compared byte for byte against kPlayersYang, including for hDuke, where the file was absent
    // during the run.
    EXPECT_EQ(bytesOf(QDir(folder).filePath(kYang)), kPlayersYang);
    // No dialog may appear on a normal launch. On failure the message lists every text shown.
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join(" | ").toStdString();
}

// The name generator gives test names such as
// Kinds/MemberLaunchKindsTest.StartsTheMembersGameAndPutsTheFolderBackAfter/hDuke.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MemberLaunchKindsTest,
    ::testing::Values(
        MemberCase{"hDuke",
                   "hDuke",
                   hDukeUserMapSettingsLine(),
                   "hduke",
                   "-name Ali /c1 /r -renamedemo -map dm.map /m /tx /y25 -forcerespawn -gametime "
                   "-net netlist.txt",
                   {"Launching game...."},
                   "dm.map"},
        MemberCase{
            "NetDuke32",
            "NetDuke32",
            netDuke32SettingsLine(),
            "netduke32",
            "-name Ali -c1 -nologo -map dm.map -m -tx -y10 -noffire /net /n0 198.51.100.1 /p23513",
            {},
            "dm.map"},
        MemberCase{"NBlood",
                   "NBlood",
                   nBloodSettingsLine(),
                   "nblood",
                   "-pname Ali -nosetup -client 198.51.100.1 -port 23513",
                   {"Launching game..."},
                   "bb.map"}),
    [](const ::testing::TestParamInfo<MemberCase>& info) { return std::string(info.param.name); });

// Bob's address "-exec" is rejected while the launch is planned. The log names the bad value and
// no game is held or marked running.
TEST_F(MemberLaunchTest, AnUnfitValueFromTheHostStartsNothing) {
    joinReady("hDuke", hDukeSettingsLine("Dukematch (Spawn)"), "-exec");
    HeldGame game = heldGame();

    m_host.send("TimeToLaunchGame");
    // Waits for the one log line the refused launch writes, then checks that it is the only one.
    ASSERT_TRUE(waitUntil([&] { return !logSince().isEmpty(); }));
    EXPECT_EQ(logSince(),
              QStringList{"Cannot launch the game: the address \"-exec\" is not valid."});
    EXPECT_TRUE(roomsListEnabled());
    EXPECT_FALSE(m_program->memberLaunch().isUnderWay());
    EXPECT_FALSE(room().MemberGameRunning());
    // No game will start: the host sees this member not ready.
    EXPECT_TRUE(m_host.waitForLine("ClientSentNotReadyMessage"));
    EXPECT_FALSE(room().isReady());
    EXPECT_FALSE(game.hasStarted());
}

// Reuses the "-exec" refusal so nothing runs. With the program marked inactive, the launch line
// still raises Notifications::told, and its second argument carries the text.
TEST_F(MemberLaunchTest, TheHostsLaunchIsToldToAPlayerLookingElsewhere) {
    joinReady("hDuke", hDukeSettingsLine("Dukematch (Spawn)"), "-exec");  // nothing starts
    m_program->notifications().setProgramActive(false);
    QSignalSpy told(&m_program->notifications(), &Notifications::told);
    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told.first().at(1).toString(), QStringLiteral("The host launched the game."));
}

// A folder created where netlist.txt belongs makes writing the peer list fail. The hDuke launch
// ends without a game, and the member is still sent not ready.
TEST_F(MemberLaunchTest, APeerListThatCannotBeWrittenLeavesTheMemberNotReady) {
    ASSERT_TRUE(QDir().mkpath(QDir(m_games.folder("hduke")).filePath("netlist.txt")));
    joinReady("hDuke", hDukeSettingsLine("Dukematch (Spawn)"));
    HeldGame game = heldGame();

    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(waitForLaunchEnd());
    EXPECT_TRUE(m_host.waitForLine("ClientSentNotReadyMessage"));
    EXPECT_FALSE(room().isReady());
    EXPECT_FALSE(game.hasStarted());
}

TEST_F(MemberLaunchTest, ASecondLaunchLineWhileTheGameRunsIsIgnoredAndSaidSo) {
    joinReady("NetDuke32", netDuke32SettingsLine());
    HeldGame game = heldGame();
    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(game.waitForStart());
    // The count is taken only after the first game started, so the wait below sees just the reply
    // to the second launch line.
    const qsizetype before = room().roomLog().lines().size();

    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(waitUntil([&] { return room().roomLog().lines().size() > before; }));
    EXPECT_EQ(room().roomLog().lastLine(),
              "The host asked to launch again; ignored, since your game is still running.");
    EXPECT_TRUE(m_program->memberLaunch().isUnderWay());  // the first game's launch goes on
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
}

// Pointing the NetDuke32 path at a file that does not exist makes the start fail. One box opens,
// the log names the path, and the launch is over with the rooms list usable.
TEST_F(MemberLaunchTest, ARefusedStartSaysWhyAndGivesTheButtonBack) {
    const QString missing = QDir(m_games.folder("netduke32")).filePath("gone");
    ASSERT_TRUE(m_program->config().writeText("GamePath", "NetDuke32 Path", missing));
    joinReady("NetDuke32", netDuke32SettingsLine());

    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(waitUntil([&] { return !m_dialogs.texts().isEmpty(); }));
    EXPECT_EQ(m_dialogs.texts(), QStringList{"Error starting NetDuke32!"});
    EXPECT_EQ(logSince(),
              QStringList{QStringLiteral("The game \"%1\" does not exist.").arg(missing)});
    EXPECT_FALSE(m_program->memberLaunch().isUnderWay());
    EXPECT_FALSE(room().MemberGameRunning());
    EXPECT_TRUE(roomsListEnabled());
    EXPECT_TRUE(m_host.waitForLine("ClientSentNotReadyMessage"));
    // This host never announced: it hears nothing beyond the designed lines.
    EXPECT_TRUE(m_host.lines().filter("QuorvaneGameNotStarted").isEmpty());
}

// A host that speaks only the designed lines: a member of ours joins, fetches the map, launches
// and loses the connection exactly as designed, and says nothing beyond the designed lines but
// its one announcement, right after its introduction.
TEST_F(MemberLaunchTest, AHostSpeakingOnlyTheDesignedLinesMeetsTheDesignedMember) {
    // Without the member's own dm.map, joinReady has to fetch it from the MapFileServer below. The
    // check after joining proves the bytes came from host-maps.
    ASSERT_TRUE(QFile::remove(QDir(m_games.dukeMaps()).filePath("dm.map")));
    QDir(sandboxPath()).mkpath("host-maps");
    writeFile("host-maps/dm.map", "the host's duke map");
    ConfigStore hostConfig(sandboxPath("host.cfg"));
    ASSERT_TRUE(hostConfig.writeText("Usermaps Directorys", "Duke3d Usermaps Path",
                                     sandboxPath("host-maps")));
    MessageLog hostMapLog;
    const RoomSettings hostSettings{
        {"Game", "Duke Nukem 3D"}, {"SourcePort", "hDuke"}, {"Map", "dm.map"}};
    // Serves from hostSettings, whose map is dm.map, on a free port (0). The member is pointed at
    // that port instead of SetUp's closed one.
    MapFileServer mapFiles(hostConfig, hostMapLog, [&] { return hostSettings; });
    ASSERT_TRUE(mapFiles.start(0));
    m_program->setHostMapFilePort(mapFiles.port());

    joinReady("hDuke", hDukeUserMapSettingsLine());
    EXPECT_EQ(bytesOf(QDir(m_games.dukeMaps()).filePath("dm.map")), "the host's duke map");
    HeldGame game = heldGame();
    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(game.waitForStart());
    EXPECT_TRUE(m_host.waitForLine("ClientSentNotReadyMessage"));
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());

    // Dropping the connection hides the room and shows one box about the lost connection.
    m_host.dropMember();
    ASSERT_TRUE(waitUntil([&] { return !room().isShown(); }, 10s));
    EXPECT_EQ(m_dialogs.texts(), QStringList{"You have lost the connection to the Room."});
    const QStringList designed = {"ClientRequestsRemotePort",  "AddUserToList",
                                  "ClientSentGetGameType",     "ClientSentReadyMessage",
                                  "ClientSentNotReadyMessage", "TCPPing"};
    const QStringList sent = m_host.lines();
    for (const QString& line : sent) {
        // Takes the text before the first tilde; for example, "AddUserToList~Alice" gives
        // "AddUserToList".
        const QString keyword = line.section(u'~', 0, 0);
        EXPECT_TRUE(designed.contains(keyword) || keyword == "QuorvaneRoomExtensions")
            << line.toStdString();
    }
    const auto introduction = std::find_if(sent.begin(), sent.end(), [](const QString& line) {
        return line.startsWith("AddUserToList~");
    });
    ASSERT_NE(introduction, sent.end());
    // Guards the dereference below when AddUserToList is the last line.
    ASSERT_NE(introduction + 1, sent.end());
    EXPECT_TRUE((introduction + 1)->startsWith("QuorvaneRoomExtensions~"));
    // Exactly one line starts with Quorvane, the announcement checked just above.
    EXPECT_EQ(sent.filter(QRegularExpression("^Quorvane")).size(), 1);
}

// Once the host has sent QuorvaneRoomExtensions with events, a refused start goes back as
// QuorvaneGameNotStarted followed by the same text as the log line.
// ARefusedStartSaysWhyAndGivesTheButtonBack checks that a host that never announced gets no such
// line.
TEST_F(MemberLaunchTest, ARefusedStartIsToldToAHostOfOurs) {
    const QString missing = QDir(m_games.folder("netduke32")).filePath("gone");
    ASSERT_TRUE(m_program->config().writeText("GamePath", "NetDuke32 Path", missing));
    joinReady("NetDuke32", netDuke32SettingsLine());
    m_host.send("QuorvaneRoomExtensions~events");
    // The launch line is sent only after the announcement has been taken in, so the member knows
    // this host accepts the extra line.
    ASSERT_TRUE(waitUntil([&] { return room().hostAnnounced(); }));

    m_host.send("TimeToLaunchGame");
    EXPECT_TRUE(m_host.waitForLine(
        QStringLiteral("QuorvaneGameNotStarted~The game \"%1\" does not exist.").arg(missing)))
        << m_host.lines().join('\n').toStdString();
}

// A hostile host's burst of launch lines: one game, one box, however many lines.
TEST_F(MemberLaunchTest, ABurstOfLaunchLinesStartsOneGameAndOpensOneBox) {
    const auto burst = [&](int lines) {
        for (int i = 0; i < lines; ++i) {
            m_host.send("TimeToLaunchGame");
            pumpEvents(30ms);  // each game may end before the next line
        }
    };
    // A game that ends at once: each game writes its own record in the folder.
    const QString records = sandboxPath("records");
    ASSERT_TRUE(QDir().mkpath(records));
    writeFile("release", {});
    // The release file already exists, so each started game ends at once and writes its own .txt
    // in records. Counting the files counts the starts.
    FakeGameEnvironment environment(records, sandboxPath("release"));
    joinReady("NetDuke32", netDuke32SettingsLine());
    burst(10);  // within the launch gap
    ASSERT_TRUE(waitForLaunchEnd());
    pumpEvents(100ms);
    // Ten lines inside one launch gap produce exactly one record, so exactly one game ran.
    EXPECT_EQ(QDir(records).entryList({"*.txt"}, QDir::Files).size(), 1);

    // A missing game: the box of the first launch stays open, and no later line opens another.
    ASSERT_TRUE(m_program->config().writeText("GamePath", "NetDuke32 Path",
                                              QDir(m_games.folder("netduke32")).filePath("gone")));
    // From here on, boxes stay pending until closePendingMessages. A second failed start while one
    // is open would therefore show as a second text.
    m_dialogs.holdMessages(true);
    // Waiting a full scaled launch gap before each burst means the gap alone cannot be what stops
    // the later lines. Only the open box can.
    pumpEvents(std::chrono::milliseconds(timing::scaled(MemberLaunch::kLaunchGap)));
    burst(10);
    pumpEvents(std::chrono::milliseconds(timing::scaled(MemberLaunch::kLaunchGap)));
    burst(10);
    EXPECT_EQ(m_dialogs.texts(), QStringList{"Error starting NetDuke32!"});

    // Once the player has closed it, the host's next launch is the player's again.
    m_dialogs.closePendingMessages();
    // With the box closed, a single line opens a second one.
    burst(1);
    EXPECT_EQ(m_dialogs.texts(),
              QStringList({"Error starting NetDuke32!", "Error starting NetDuke32!"}));
    m_dialogs.closePendingMessages();
}

// Leaving the room and closing the program while the game runs never take the game down.
TEST_F(MemberLaunchTest, TheGameOutlivesTheRoomAndTheProgram) {
    joinReady("hDuke", hDukeUserMapSettingsLine());
    HeldGame game = heldGame();
    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(game.waitForStart());

    // Closing the room leaves the launch under way, and destroying the program right after must
    // not end the game either.
    room().close();
    EXPECT_TRUE(m_program->memberLaunch().isUnderWay());
    m_program.reset();
    pumpEvents(100ms);
    // Still running 100 ms after the program is gone; it ends only once released.
    EXPECT_FALSE(game.hasEnded());
    game.release();
    EXPECT_TRUE(waitUntil([&] { return game.hasEnded(); }, 20s));
}

// A "yang.txt" that cannot be removed is reported; the game starts all the same and nothing is
// written back for it afterwards.
TEST_F(MemberLaunchTest, AYangFileThatCannotBeRemovedIsReportedAndTheGameStartsAnyway) {
    const QString yang = QDir(m_games.folder("hduke")).filePath(kYang);
    ASSERT_TRUE(QDir().mkpath(yang + "/inside"));  // a folder in its place: remove fails
    joinReady("hDuke", hDukeSettingsLine("Dukematch (Spawn)"));
    HeldGame game = heldGame();

    m_host.send("TimeToLaunchGame");
    ASSERT_TRUE(game.waitForStart());
    // The box names yang.txt and hDuke. The game still starts, as the wait above proved.
    EXPECT_EQ(m_dialogs.texts(),
              QStringList{"Error when trying to remove the file \"yang.txt\", this file can "
                          "cause problems on launching hDuke."});
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
    // The folder in yang.txt's place is left as it was, and yangMark stays unset, so nothing is
    // restored over it later.
    EXPECT_TRUE(QFileInfo(yang).isDir());
    EXPECT_FALSE(m_program->yangMark().isSet());
}

}  // namespace
}  // namespace quorvane::testing
