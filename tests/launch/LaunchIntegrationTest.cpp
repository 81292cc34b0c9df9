// A whole launch over loopback against the real quorvane-master: a host and two member programs
// in one room, everybody ready, the host presses "Launch"; the fake game starts three times with
// the arguments and peer lists of each role, and a fourth program's rooms list shows the room in
// game while the games run and out of game after. A lobby that polls the rooms list all along
// never finds the room missing, and sees it in game soon after the press.
#include "LaunchFixture.h"

#include "fakes/RoomsListPoller.h"
#include "fakes/ScriptedRoomMember.h"

#include "platform/LocalAddress.h"
#include "shell/Program.h"
#include "support/RealMasterPrograms.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

#include <memory>
#include <vector>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

class LaunchIntegrationTest : public RealMasterProgramsTest {
  protected:
    void SetUp() override {
        RealMasterProgramsTest::SetUp();
        QDir().mkpath(sandboxPath("records"));
    }
    void TearDown() override {
        writeFile("release", {});  // no fake game outlives the test
        RealMasterProgramsTest::TearDown();
    }

    // A program signed in to the master server, with the fake game as its three source ports
    // under "<sandbox>/<nickname>".
    Program& startProgram(const QString& nickname) {
        return RealMasterProgramsTest::startProgram(nickname, [this, nickname](Program& program) {
            FakeGames(sandboxPath(nickname)).install(program.config(), nickname.left(3));
            EXPECT_TRUE(program.config().writeBool("GamePath", "hDuke Checkbox", true));
        });
    }

    // The records of the games started so far, by the program whose game folder they ran in.
    QMap<QString, FakeGameRecord> recordsByPlayer() const {
        QMap<QString, FakeGameRecord> byPlayer;
        for (const FakeGameRecord& record : readFakeGameRecords(sandboxPath("records"))) {
            // ".../<nickname>/hduke-game"
            byPlayer.insert(QFileInfo(QFileInfo(record.workingFolder).path()).fileName(), record);
        }
        return byPlayer;
    }
};

TEST_F(LaunchIntegrationTest, TheHostsLaunchStartsEveryonesGameAndTheRoomShowsInGame) {
    Program& hosting = startProgram(QStringLiteral("Hosting"));
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    const quint16 roomPort = probe.serverPort();
    hosting.networkingWindow().roomPortField().setText(QString::number(roomPort));
    probe.close();
    hosting.roomServerWindow().setMapFilePort(0);
    RoomsListPoller poller(QStringLiteral("Launch night"));
    ASSERT_TRUE(poller.start(m_master.port(), QStringLiteral("Poller")));
    hosting.createRoomWindow().chooseCreateRoom(RoomKind::hDuke);
    hosting.createRoomWindow().roomName().userEdit(QStringLiteral("Launch night"));
    hosting.createRoomWindow().pressCreateRoom();
    RoomServerWindow& host = hosting.roomServerWindow();
    ASSERT_TRUE(host.isShown());
    ASSERT_TRUE(
        waitUntil([&] { return host.members().cell(0, membercol::kRemoteIps) == "127.0.0.1"; }));

    ASSERT_TRUE(waitUntil([&] { return poller.firstInGame("No", 0).has_value(); }));

    // Somebody comes and goes before the players arrive.
    ScriptedRoomMember passing;
    ASSERT_TRUE(passing.connectTo(
        roomPort, {QStringLiteral("AddUserToList~Pat~Linux 64 bit ~10.0.0.9~23513")}));
    ASSERT_TRUE(waitUntil([&] { return host.members().rowCount() == 2; }));
    passing.close();
    ASSERT_TRUE(waitUntil([&] { return host.members().rowCount() == 1; }));

    for (const QString& nickname : {QStringLiteral("Alice"), QStringLiteral("Bobby")}) {
        Program& member = startProgram(nickname);
        member.lobby().pressGetRoomsList();
        ASSERT_TRUE(waitUntil([&] { return !roomRow(member, "Launch night").isEmpty(); }));
        member.lobby().doubleClickRoom(0);
        RoomWindow& room = member.roomWindow();
        ASSERT_TRUE(waitUntil([&] { return room.readyButton().isEnabled(); }, 20s));
        room.pressReady();
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return host.members().rowCount() == 3 &&
                   host.members().image(1) == MemberTable::kReadyIcon &&
                   host.members().image(2) == MemberTable::kReadyIcon;
        },
        20s));

    Program& watching = startProgram(QStringLiteral("Watching"));
    const auto listedInGame = [&] {
        const QStringList row = roomRow(watching, "Launch night");
        return row.isEmpty() ? QString() : row[kInGameColumn];
    };
    watching.lobby().pressGetRoomsList();
    ASSERT_TRUE(waitUntil([&] { return listedInGame() == "No"; }, 20s));

    FakeGameEnvironment games(sandboxPath("records"), sandboxPath("release"));
    const qint64 pressed = poller.now();
    host.pressLaunch();
    ASSERT_TRUE(waitUntil([&] { return recordsByPlayer().size() == 3; }, 30s));
    // The watching lobby refreshes by itself and finds the room in game while the games run.
    EXPECT_TRUE(waitUntil([&] { return listedInGame() == "Yes"; }, 30s));
    // Other lobbies learn of the launch within 2 s (at the tests' pace).
    const auto inGame = poller.firstInGame("Yes", pressed);
    ASSERT_TRUE(inGame);
    EXPECT_LE(inGame->at - pressed, timing::scaled(2000ms));

    const QMap<QString, FakeGameRecord> records = recordsByPlayer();
    ASSERT_EQ(records.keys(), (QStringList{"Alice", "Bobby", "Hosting"}));
    const QByteArray peers = "interface " + platform::localIPv4Address().toLatin1() +
                             ":23513\r\nmode peer\r\n"
                             "allow 127.0.0.1:23513\r\nallow 127.0.0.1:23513\r\n";
    const QMap<QString, QString> arguments = {
        {"Hosting", "-name Hos /r -renamedemo /m /c1 /tx -net netlist.txt"},
        {"Alice", "-name Ali /c1 /r -renamedemo /m /tx -net netlist.txt"},
        {"Bobby", "-name Bob /c1 /r -renamedemo /m /tx -net netlist.txt"}};
    for (auto record = records.cbegin(); record != records.cend(); ++record) {
        EXPECT_EQ(record->arguments.join(u' '), arguments.value(record.key()))
            << record.key().toStdString();
        EXPECT_EQ(record->netlist, peers) << record.key().toStdString();
    }

    writeFile("release", {});
    EXPECT_TRUE(waitUntil([&] { return !host.hostLaunch().isUnderWay(); }, 30s));
    EXPECT_TRUE(waitUntil([&] { return listedInGame() == "No"; }, 30s));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(waitUntil([&] { return !m_programs[i]->memberLaunch().isUnderWay(); }));
        EXPECT_EQ(m_programs[i]->roomWindow().roomLog().lastLine(), "Game has closed...");
    }
    EXPECT_EQ(host.log().lines().filter("Game").last(), "Game has closed...");
    EXPECT_TRUE(waitUntil([&] { return poller.firstInGame("No", inGame->at).has_value(); }));
    EXPECT_EQ(poller.gapsAfterFirstListed(), 0);
    EXPECT_GT(poller.answers().size(), 100U);  // it did poll all along
}

}  // namespace
}  // namespace quorvane::testing
