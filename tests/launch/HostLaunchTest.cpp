// The host's "Launch" pressed in a real room server window with scripted members and the fake
// game: the ready check, the lines the members receive and their order, the game's arguments
// and the files it finds, the room listed in game while it runs, and the folder put back after.
#include "LaunchFixture.h"
#include "room/RoomServerWindowFixture.h"

#include "launch/HostLaunch.h"
#include "maptransfer/MapFingerprint.h"
#include "platform/LocalAddress.h"
#include "room/HostRoomMap.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

const QString kYang = QStringLiteral("yang.txt");
// A player's own compatibility file, which must come back byte for byte.
const QByteArray kPlayersYang("the player's own\r\nno end of line \xff", 34);

class HostLaunchTest : public RoomServerWindowFixture {
  protected:
    void SetUp() override {
        RoomServerWindowFixture::SetUp();
        QDir(sandboxPath()).mkpath(QStringLiteral("duke-maps"));
        QDir(sandboxPath()).mkpath(QStringLiteral("blood-maps"));
        writeFile(QStringLiteral("duke-maps/dm.map"), "duke map");
        writeFile(QStringLiteral("blood-maps/bb.map"), "blood map");
    }
    void TearDown() override {
        // A game still held is let go, so no fake game outlives the test.
        writeFile(QStringLiteral("release"), {});
        RoomServerWindowFixture::TearDown();
    }

    // The room with the user map of its kind (none for NetDuke32), the games installed.
    void openRoom(RoomKind kind, bool userMap) {
        createRoom(kind, [&](CreateRoomWindow& w) {
            if (userMap && kind == RoomKind::hDuke) {
                w.userMapBox().userToggle(true);
                w.userMap().userChoose(0);  // "dm.map"
            } else if (userMap && kind == RoomKind::NBlood) {
                w.userMap().userChoose(1);  // "bb.map", after "None"
            }
        });
        m_games.install(m_program->config(), QStringLiteral("Hostie"));
    }

    // Members that join and tick Ready; returns when the room has settled (listed again with
    // every one of them), so that nothing of the joining is still on its way to them.
    void readyMembers(int count, bool ready = true) {
        for (int i = 0; i < count; ++i) {
            ScriptedRoomMember& member = join(QStringLiteral("Member%1").arg(i + 1));
            if (ready) {
                member.send(QStringLiteral("ClientSentReadyMessage"));
            }
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                if (host().members().rowCount() != count + 1) {
                    return false;
                }
                for (int row = 1; row <= count; ++row) {
                    if ((host().members().image(row) == MemberTable::kReadyIcon) != ready) {
                        return false;
                    }
                }
                return true;
            },
            10s));
        const QString players = QStringLiteral("~%1/").arg(count + 1);
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QString& line : roomLines()) {
                    if (line.startsWith("AdvertiseRoom~") && line.contains(players)) {
                        return true;
                    }
                }
                return false;
            },
            20s))
            << roomLines().join('\n').toStdString();
        for (const auto& member : m_members) {
            member->clearLines();
        }
    }

    // The "In Game" values of the listings the master server received since the lines were
    // last cleared.
    QStringList listedInGame() const {
        QStringList values;
        for (const QString& line : roomLines()) {
            if (line.startsWith(QStringLiteral("AdvertiseRoom~"))) {
                values << line.section(u'~', 11, 11);
            }
        }
        return values;
    }

    QStringList logSince(qsizetype count) { return host().log().lines().mid(count); }

    bool buttonsEnabled() {
        return host().launchButton().isEnabled() &&
               m_program->lobby().getRoomsListButton().isEnabled();
    }
    bool buttonsDisabled() {
        return !host().launchButton().isEnabled() &&
               !m_program->lobby().getRoomsListButton().isEnabled();
    }

    bool waitForLaunchEnd() {
        return waitUntil([&] { return !host().hostLaunch().isUnderWay(); }, 30s);
    }

    // What a scripted member received of the launch, in order.
    static QStringList launchKeywords(const ScriptedRoomMember& member) {
        QStringList keywords;
        for (const QString& line : member.lines()) {
            const QString keyword = line.section(u'~', 0, 0);
            if (keyword == "RoomSettingsUpdate" || keyword == "UserRoomSettingsUpdate" ||
                keyword == "TimeToLaunchGame") {
                keywords << keyword;
            }
        }
        return keywords;
    }

    HeldGame heldGame() {
        return HeldGame(sandboxPath(QStringLiteral("record.txt")),
                        sandboxPath(QStringLiteral("release")));
    }

    FakeGames m_games{sandboxPath()};
};

struct HostCase {
    const char* name;
    RoomKind kind;
    int members;
    const char* game;
    const char* arguments;  // as the game received them, one blank between
    QStringList log;
    bool userMap;
};

void PrintTo(const HostCase& c, std::ostream* out) {
    *out << c.name;
}

class HostLaunchKindsTest : public HostLaunchTest,
                            public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostLaunchKindsTest, LaunchesTheHostsGameAndListsTheRoomInGameWhileItRuns) {
    const HostCase& c = GetParam();
    signIn();
    openRoom(c.kind, c.userMap);
    const QString gameFolder = m_games.folder(c.game);
    writeBytes(QDir(gameFolder).filePath(kYang), kPlayersYang);
    readyMembers(c.members);

    HeldGame game = heldGame();
    const qsizetype logBefore = host().log().lines().size();
    m_master.clearLines();
    QSignalSpy toFront(&host(), &WindowLogic::focusRequested);
    host().pressLaunch();
    EXPECT_TRUE(buttonsDisabled());

    const std::optional<FakeGameRecord> record = game.waitForStart();
    ASSERT_TRUE(record);
    for (const auto& member : m_members) {
        EXPECT_TRUE(member->waitFor([&] { return launchKeywords(*member).size() >= 3; }));
    }
    EXPECT_EQ(record->arguments.join(u' '), QString::fromLatin1(c.arguments));
    EXPECT_EQ(QDir(record->workingFolder).canonicalPath(), QDir(gameFolder).canonicalPath());
    const QString map = c.kind == RoomKind::NBlood ? "bb.map" : "dm.map";
    EXPECT_EQ(record->files.contains(map), c.userMap);

    const bool withMembers = c.members > 0;
    const bool hDukeWithMembers = c.kind == RoomKind::hDuke && withMembers;
    // The yang file is out of the way only while an hDuke game with players runs.
    EXPECT_EQ(record->files.contains(kYang), !hDukeWithMembers);
    if (hDukeWithMembers) {
        const QString host = platform::localIPv4Address();
        QByteArray expected = "interface " + host.toLatin1() + ":23513\r\nmode peer\r\n";
        for (int i = 0; i < c.members; ++i) {
            expected += "allow 127.0.0.1:23513\r\n";
        }
        EXPECT_EQ(record->netlist, expected);
    } else {
        EXPECT_FALSE(record->netlist);
    }

    // Every member was told, after the settings and the member table it builds its plan from
    // (the launch's listing refreshes send the settings again later).
    for (const auto& member : m_members) {
        EXPECT_EQ(
            launchKeywords(*member).mid(0, 3),
            (QStringList{"RoomSettingsUpdate", "UserRoomSettingsUpdate", "TimeToLaunchGame"}));
    }

    // In game while it runs: the room's listing says so, and the buttons wait.
    EXPECT_EQ(host().inGame(), "Yes");
    EXPECT_TRUE(waitUntil([&] { return listedInGame().contains("Yes"); }, 20s));
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_TRUE(host().hostLaunch().isGameRunning());
    EXPECT_EQ(toFront.count(), 0);

    // "Launch" is usable again only once the launch has ended, so a press is never lost.
    bool enabledWhileUnderWay = false;
    QObject::connect(&host().launchButton(), &Button::changed, [&] {
        enabledWhileUnderWay = enabledWhileUnderWay || (host().launchButton().isEnabled() &&
                                                        host().hostLaunch().isUnderWay());
    });
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
    EXPECT_FALSE(enabledWhileUnderWay);
    EXPECT_EQ(host().inGame(), "No");
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_GE(toFront.count(), 1);  // the room comes back to the front
    EXPECT_EQ(logSince(logBefore), c.log);
    EXPECT_FALSE(QFile::exists(QDir(gameFolder).filePath(map)));  // it was copied for the game
    EXPECT_EQ(bytesOf(QDir(gameFolder).filePath(kYang)), kPlayersYang);
    EXPECT_TRUE(waitUntil([&] { return listedInGame().endsWith("No"); }, 20s));
    EXPECT_EQ(listedInGame().first(), "Yes");
}

const QStringList kDirectLog = {"Launching game....", "Game closed...."};
const QStringList kShellLog = {"Launching game....", "Game has closed..."};

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostLaunchKindsTest,
    ::testing::Values(
        HostCase{"hDukeAlone", RoomKind::hDuke, 0, "hduke", "-name Hostie /q8 /m /c1 -map dm.map",
                 kDirectLog, true},
        HostCase{"hDukeWithTwoMembers", RoomKind::hDuke, 2, "hduke",
                 "-name Hostie /r -renamedemo /m -map dm.map /c1 /tx -net netlist.txt", kShellLog,
                 true},
        HostCase{"NetDuke32Alone",
                 RoomKind::OldMP,
                 0,
                 "netduke32",
                 "-name Hostie -q8 -m -c1 -nologo",
                 {"Game has closed..."},
                 false},
        HostCase{"NetDuke32WithTwoMembers", RoomKind::OldMP, 2, "netduke32",
                 "-name Hostie -m -c1 -nologo -tx /net /n0:3 /p23513", kShellLog, false},
        HostCase{"NBloodAlone", RoomKind::NBlood, 0, "nblood", "-pname Hostie -setup -map bb.map",
                 kDirectLog, true},
        HostCase{"NBloodWithTwoMembers", RoomKind::NBlood, 2, "nblood",
                 "-pname Hostie -nosetup -server 3 -port 23513", kDirectLog, true}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

TEST_F(HostLaunchTest, MembersNotReadyAreNamedInOneLineAndNobodyIsTold) {
    signIn();
    openRoom(RoomKind::hDuke, false);
    readyMembers(2, false);
    HeldGame game = heldGame();
    const qsizetype logBefore = host().log().lines().size();

    host().pressLaunch();
    EXPECT_EQ(logSince(logBefore),
              QStringList{"Cannot launch the game because some players have not clicked ready: "
                          "Member1, Member2."});
    EXPECT_FALSE(host().hostLaunch().isUnderWay());
    EXPECT_TRUE(buttonsEnabled());
    // Longer than the launch's steps would take.
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kLaunchStep * 4)));
    for (const auto& member : m_members) {
        EXPECT_TRUE(launchKeywords(*member).isEmpty());
    }
    EXPECT_FALSE(game.hasStarted());
}

// A member that speaks only the designed lines, at a private room of a host of ours: it is let
// in (the master server checked its password), readies and launches as designed, and is cut off
// as designed when the room closes, without ever hearing a line beyond the designed ones.
TEST_F(HostLaunchTest, AMemberSpeakingOnlyTheDesignedLinesHearsOnlyThem) {
    signIn();
    createRoom(RoomKind::hDuke, [](CreateRoomWindow& w) {
        w.passwordBox().userToggle(true);
        w.password().userEdit("sesame");
    });
    m_games.install(m_program->config(), QStringLiteral("Hostie"));
    ASSERT_TRUE(host().passwordEnabled());
    readyMembers(1);
    ScriptedRoomMember& member = *m_members.front();

    HeldGame game = heldGame();
    host().pressLaunch();
    ASSERT_TRUE(game.waitForStart());
    ASSERT_TRUE(member.waitFor([&] { return launchKeywords(member).size() >= 3; }));
    EXPECT_EQ(launchKeywords(member).mid(0, 3),
              (QStringList{"RoomSettingsUpdate", "UserRoomSettingsUpdate", "TimeToLaunchGame"}));
    game.release();
    ASSERT_TRUE(waitUntil([&] { return !host().hostLaunch().isUnderWay(); }, 20s));

    host().close();
    ASSERT_TRUE(member.waitForClosed());
    const QStringList designed = {"RoomSettingsUpdate",
                                  "UserRoomSettingsUpdate",
                                  "YourRemotePortIs",
                                  "TimeToLaunchGame",
                                  "TCPPing",
                                  "PingPong"};
    for (const QString& line : member.lines()) {
        EXPECT_TRUE(designed.contains(line.section(u'~', 0, 0))) << line.toStdString();
    }
}

// The room's user map is hashed off the event loop and its fingerprint said to members of ours
// only, after the settings.
TEST_F(HostLaunchTest, AUserMapRoomTellsTheMembersOfOursItsMapsSizeAndHash) {
    signIn();
    openRoom(RoomKind::hDuke, true);
    const QString folder =
        m_program->config().readText("Usermaps Directorys", "Duke3d Usermaps Path");
    const std::optional<MapFingerprint> map = fingerprintOfFile(QDir(folder).filePath("dm.map"));
    ASSERT_TRUE(map);
    readyMembers(1, false);  // speaks only the designed lines
    m_members.push_back(std::make_unique<ScriptedRoomMember>());
    ScriptedRoomMember& ours = *m_members.back();
    ASSERT_TRUE(
        ours.connectTo(m_roomPort, {"AddUserToList~Kestrel~Linux 64 bit ~10.0.0.3~23513",
                                    "QuorvaneRoomExtensions~maphash", "ClientRequestsRemotePort"}));
    const QString announcement = QStringLiteral("QuorvaneRoomMap~dm.map~%1~%2")
                                     .arg(map->size)
                                     .arg(QString::fromLatin1(map->sha256));
    ASSERT_TRUE(ours.waitFor([&] { return ours.lines().contains(announcement); }))
        << ours.lines().join('\n').toStdString();
    // Again after the next settings update, which the member's joining brings.
    ASSERT_TRUE(ours.waitFor([&] {
        const QStringList lines = ours.lines();
        for (qsizetype i = lines.size() - 1; i > 0; --i) {
            if (lines[i - 1].startsWith("RoomSettingsUpdate~") && lines[i] == announcement &&
                lines.indexOf(announcement) < i - 1) {
                return true;
            }
        }
        return false;
    })) << ours.lines().join('\n').toStdString();
    EXPECT_TRUE(m_members.front()->linesOf("QuorvaneRoomMap").isEmpty());
}

TEST_F(HostLaunchTest, ARefusedLaunchAsksTheMembersOfOursWhoAreNotReadyToPressReady) {
    signIn();
    openRoom(RoomKind::hDuke, false);
    readyMembers(1, false);  // speaks only the designed lines
    m_members.push_back(std::make_unique<ScriptedRoomMember>());
    ScriptedRoomMember& ours = *m_members.back();
    ASSERT_TRUE(
        ours.connectTo(m_roomPort, {"AddUserToList~Kestrel~Linux 64 bit ~10.0.0.3~23513",
                                    "QuorvaneRoomExtensions~events", "ClientRequestsRemotePort"}));
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 3; }));

    host().pressLaunch();
    ASSERT_TRUE(ours.waitFor([&] { return ours.lines().contains("QuorvanePressReady~Host"); }));
    // Once it is ready it is not asked again; the designed member never hears any of it.
    ours.send("ClientSentReadyMessage");
    ASSERT_TRUE(waitUntil([&] { return host().members().image(2) == MemberTable::kReadyIcon; }));
    host().pressLaunch();
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kLaunchStep)));
    EXPECT_EQ(ours.linesOf("QuorvanePressReady").size(), 1);
    EXPECT_TRUE(m_members.front()->lines().filter(QRegularExpression("^Quorvane")).isEmpty());
}

// The host refuses a value a member reported before telling anybody: no member starts a game
// its host will not join.
TEST_F(HostLaunchTest, AValueTheHostRefusesStopsTheLaunchBeforeAnyMemberIsTold) {
    signIn();
    openRoom(RoomKind::hDuke, false);
    ScriptedRoomMember& member = join(QStringLiteral("Mallory"));
    ASSERT_TRUE(waitUntil([&] { return host().members().rowCount() == 2; }));
    host().members().setCell(1, membercol::kUdpPort, QStringLiteral("23513 -x"));
    member.send(QStringLiteral("ClientSentReadyMessage"));
    ASSERT_TRUE(waitUntil([&] { return host().members().image(1) == MemberTable::kReadyIcon; }));
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kListingRefresh) * 2));
    member.clearLines();
    m_master.clearLines();
    HeldGame game = heldGame();
    const qsizetype logBefore = host().log().lines().size();

    host().pressLaunch();
    EXPECT_EQ(logSince(logBefore),
              QStringList{"Cannot launch the game: the port \"23513 -x\" is not valid."});
    EXPECT_FALSE(host().hostLaunch().isUnderWay());
    EXPECT_TRUE(buttonsEnabled());
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kLaunchStep * 4)));
    EXPECT_TRUE(launchKeywords(member).isEmpty());
    EXPECT_FALSE(listedInGame().contains("Yes"));
    EXPECT_EQ(host().inGame(), "No");
    EXPECT_FALSE(game.hasStarted());
}

TEST_F(HostLaunchTest, AMapThatWasThereStaysAndNoYangFileAppears) {
    signIn();
    openRoom(RoomKind::hDuke, true);
    const QString folder = m_games.folder("hduke");
    writeBytes(QDir(folder).filePath("dm.map"), "older copy");
    readyMembers(1);
    HeldGame game = heldGame();

    host().pressLaunch();
    const std::optional<FakeGameRecord> record = game.waitForStart();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->files.contains("dm.map"));
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
    EXPECT_EQ(bytesOf(QDir(folder).filePath("dm.map")), QByteArray("duke map"));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(kYang)));
}

// A refused start gives the room back as it was before the press, says why, and still owes the
// yang file it took: the next game with players that starts gives it back.
TEST_F(HostLaunchTest, ARefusedStartGivesEverythingBackAndTheYangFileIsOwedToTheNextGame) {
    signIn();
    openRoom(RoomKind::hDuke, false);
    const QString folder = m_games.folder("hduke");
    writeBytes(QDir(folder).filePath(kYang), kPlayersYang);
    readyMembers(1);
    const QString missing = QDir(folder).filePath("gone");
    ASSERT_TRUE(m_program->config().writeText("GamePath", "hDuke Path", missing));
    const qsizetype logBefore = host().log().lines().size();
    m_dialogs.clear();

    host().pressLaunch();
    ASSERT_TRUE(waitForLaunchEnd());
    const QString failure = QStringLiteral("The game \"%1\" does not exist.").arg(missing);
    EXPECT_EQ(logSince(logBefore), (QStringList{"Launching game....", failure}));
    EXPECT_EQ(m_dialogs.texts(), QStringList{"Error starting hDuke!"});
    EXPECT_EQ(host().inGame(), "No");
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(kYang)));
    EXPECT_TRUE(m_program->yangMark().isSet());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("netlist.txt")));  // left as laid

    ASSERT_TRUE(
        m_program->config().writeText("GamePath", "hDuke Path", m_games.executable("hduke")));
    HeldGame game = heldGame();
    host().pressLaunch();
    ASSERT_TRUE(game.waitForStart());
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
    EXPECT_EQ(bytesOf(QDir(folder).filePath(kYang)), kPlayersYang);
    EXPECT_FALSE(m_program->yangMark().isSet());
}

TEST_F(HostLaunchTest, APeerListThatCannotBeWrittenStartsNothing) {
    signIn();
    openRoom(RoomKind::hDuke, false);
    const QString netlist = QDir(m_games.folder("hduke")).filePath("netlist.txt");
    ASSERT_TRUE(QDir().mkpath(netlist));  // a folder where the file would go
    readyMembers(1);
    HeldGame game = heldGame();
    const qsizetype logBefore = host().log().lines().size();

    host().pressLaunch();
    ASSERT_TRUE(waitForLaunchEnd());
    const QStringList lines = logSince(logBefore);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Cannot launch the game: \"" + netlist + "\" could not be"))
        << lines[0].toStdString();
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_EQ(host().inGame(), "No");
    EXPECT_FALSE(game.hasStarted());
}

// The room closed while its game runs: the game is left alone, and its end still puts the game
// folder back and gives the lobby its button back.
TEST_F(HostLaunchTest, ClosingTheRoomWhileTheGameRunsStillCleansUpAfterIt) {
    signIn();
    openRoom(RoomKind::hDuke, true);
    const QString folder = m_games.folder("hduke");
    writeBytes(QDir(folder).filePath(kYang), kPlayersYang);
    readyMembers(1);
    HeldGame game = heldGame();
    host().pressLaunch();
    ASSERT_TRUE(game.waitForStart());

    host().close();
    EXPECT_FALSE(game.hasEnded());
    EXPECT_TRUE(host().hostLaunch().isGameRunning());
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
    EXPECT_TRUE(m_program->lobby().getRoomsListButton().isEnabled());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("dm.map")));
    EXPECT_EQ(bytesOf(QDir(folder).filePath(kYang)), kPlayersYang);
}

TEST_F(HostLaunchTest, TheGameOutlivesTheProgram) {
    signIn();
    openRoom(RoomKind::NBlood, true);
    HeldGame game = heldGame();
    host().pressLaunch();
    ASSERT_TRUE(game.waitForStart());

    m_members.clear();
    m_program.reset();
    pumpEvents(100ms);
    EXPECT_FALSE(game.hasEnded());
    game.release();
    EXPECT_TRUE(waitUntil([&] { return game.hasEnded(); }, 20s));
}

// The host's map rewritten while the room is open (a mapper's fix between rounds): members of
// ours hear its new fingerprint, and a launch pressed at once goes nowhere; once they have had
// their time to check their copies, the next press launches.
TEST_F(HostLaunchTest, AMapChangedWhileTheRoomIsOpenIsAnnouncedAndALaunchAtOnceIsRefused) {
    signIn();
    openRoom(RoomKind::hDuke, true);
    const QString map =
        QDir(m_program->config().readText("Usermaps Directorys", "Duke3d Usermaps Path"))
            .filePath("dm.map");
    m_members.push_back(std::make_unique<ScriptedRoomMember>());
    ScriptedRoomMember& ours = *m_members.back();
    ASSERT_TRUE(
        ours.connectTo(m_roomPort, {"AddUserToList~Kestrel~Linux 64 bit ~10.0.0.3~23513",
                                    "QuorvaneRoomExtensions~maphash", "ClientRequestsRemotePort"}));
    ours.send("ClientSentReadyMessage");
    ASSERT_TRUE(waitUntil([&] {
        return host().members().rowCount() == 2 &&
               host().members().image(1) == MemberTable::kReadyIcon;
    }));
    ASSERT_TRUE(ours.waitFor([&] { return !ours.linesOf("QuorvaneRoomMap").isEmpty(); }));

    writeBytes(map, "duke map, fixed");
    const qsizetype logBefore = host().log().lines().size();
    host().pressLaunch();
    EXPECT_EQ(logSince(logBefore), QStringList{HostRoomMap::kChanged});
    const std::optional<MapFingerprint> fixed = fingerprintOfFile(map);
    ASSERT_TRUE(fixed);
    const QString announcement = QStringLiteral("QuorvaneRoomMap~dm.map~%1~%2")
                                     .arg(fixed->size)
                                     .arg(QString::fromLatin1(fixed->sha256));
    ASSERT_TRUE(ours.waitFor([&] { return ours.lines().contains(announcement); }))
        << ours.lines().join('\n').toStdString();
    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kLaunchStep * 3)));
    EXPECT_TRUE(ours.linesOf("TimeToLaunchGame").isEmpty());
    EXPECT_FALSE(host().hostLaunch().isUnderWay());

    pumpEvents(std::chrono::milliseconds(timing::scaled(timing::kMapRecheckGrace)));
    HeldGame game = heldGame();
    host().pressLaunch();
    ASSERT_TRUE(game.waitForStart());
    EXPECT_TRUE(ours.waitFor([&] { return !ours.linesOf("TimeToLaunchGame").isEmpty(); }));
    game.release();
    ASSERT_TRUE(waitForLaunchEnd());
}

}  // namespace
}  // namespace quorvane::testing
