// A room hosted end to end against the real quorvane-master on loopback: one program creates
// the room, another program's lobby finds it in its rooms list, a member joins it (a scripted
// one, then a whole program from its rooms list), and the relisting brings the new count.
#include "RoomServerWindowFixture.h"

#include "core/ConfigStore.h"
#include "support/RealMasterPrograms.h"

#include <QDir>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

class RoomHostingRealMasterTest : public RealMasterProgramsTest {
  protected:
    // A player with hDuke and a user-map folder set up.
    void setUpHDuke(Program& program, const QString& name) {
        const QString folder = sandboxPath(name);
        writeFile(name + QStringLiteral("/hduke.exe"), "x");
        ASSERT_TRUE(QDir().mkpath(folder + "/duke"));
        ConfigStore& config = program.config();
        ASSERT_TRUE(
            config.writeText("Usermaps Directorys", "Duke3d Usermaps Path", folder + "/duke"));
        ASSERT_TRUE(config.writeText("GamePath", "hDuke Path", folder + "/hduke.exe"));
        ASSERT_TRUE(config.writeBool("GamePath", "hDuke Checkbox", true));
    }

    // Creates an hDuke room as the player would; returns its room port.
    quint16 createRoom(Program& hosting, const QString& roomName) {
        setUpHDuke(hosting, QStringLiteral("Hosting"));
        const quint16 roomPort = freeTcpPort();
        hosting.networkingWindow().roomPortField().setText(QString::number(roomPort));
        hosting.roomServerWindow().setMapFilePort(0);  // any free port
        CreateRoomWindow& create = hosting.createRoomWindow();
        create.chooseCreateRoom(RoomKind::hDuke);
        EXPECT_TRUE(create.isShown());
        create.roomName().userEdit(roomName);
        create.pressCreateRoom();
        EXPECT_TRUE(hosting.roomServerWindow().isShown());
        EXPECT_TRUE(hosting.roomServerWindow().server().isListening());
        return roomPort;
    }
};

TEST_F(RoomHostingRealMasterTest, AHostedRoomIsListedJoinedAndRelistedWithItsNewCount) {
    Program& hosting = startProgram(QStringLiteral("Hosting"));
    const quint16 roomPort = createRoom(hosting, QStringLiteral("Wednesday frags"));
    RoomServerWindow& host = hosting.roomServerWindow();
    // The master server tells the host the address it sees.
    EXPECT_TRUE(
        waitUntil([&] { return host.members().cell(0, membercol::kRemoteIps) == "127.0.0.1"; }));

    Program& looking = startProgram(QStringLiteral("Looking"));
    looking.lobby().pressGetRoomsList();
    ASSERT_TRUE(waitUntil([&] { return !roomRow(looking, "Wednesday frags").isEmpty(); }));
    QStringList row = roomRow(looking, "Wednesday frags");
    EXPECT_FALSE(row[kIdColumn].isEmpty());
    row[kIdColumn].clear();
    row[kNotUsedColumn].clear();
    EXPECT_EQ(row, (QStringList{"", "Wednesday frags", "Duke Nukem 3D", "hDuke", "1/8", "None",
                                hosting.roomChoices().gameType, hosting.roomChoices().skill, "No",
                                "", QString::number(roomPort), "127.0.0.1", ""}));
    EXPECT_EQ(looking.lobby().rooms().image(0), Table::kNoImage);

    ScriptedRoomMember member;
    ASSERT_TRUE(member.connectTo(roomPort,
                                 {QStringLiteral("AddUserToList~Ann~Linux 64 bit ~10.0.0.2~23513"),
                                  QStringLiteral("ClientRequestsRemotePort")}));
    ASSERT_TRUE(waitUntil([&] { return host.members().rowCount() == 2; }));
    EXPECT_EQ(host.members().cell(1, membercol::kNicknames), "Ann");
    EXPECT_EQ(host.members().cell(1, membercol::kRemoteIps), "127.0.0.1");
    EXPECT_TRUE(member.waitFor([&] {
        return member.lines().contains(QStringLiteral("YourRemotePortIs~") + member.port());
    }));

    // The looking lobby refreshes its list by itself; the relisting shows the new count.
    EXPECT_TRUE(waitUntil(
        [&] {
            const QStringList current = roomRow(looking, "Wednesday frags");
            return !current.isEmpty() && current[kPlayersColumn] == "2/8";
        },
        10000ms));
    EXPECT_EQ(host.settingsList().cell(3, 1), "2/8");
}

TEST_F(RoomHostingRealMasterTest, APlayerJoinsFromTheRoomsListChatsAndGetsReady) {
    Program& hosting = startProgram(QStringLiteral("Hosting"));
    createRoom(hosting, QStringLiteral("Thursday frags"));
    RoomServerWindow& host = hosting.roomServerWindow();

    Program& joining = startProgram(QStringLiteral("Joining"));
    setUpHDuke(joining, QStringLiteral("Joining"));
    joining.lobby().pressGetRoomsList();
    ASSERT_TRUE(waitUntil([&] { return !roomRow(joining, "Thursday frags").isEmpty(); }));
    joining.lobby().doubleClickRoom(0);
    RoomWindow& room = joining.roomWindow();
    ASSERT_TRUE(waitUntil([&] { return room.isShown(); }));

    // Both tables show both people, the host first.
    ASSERT_TRUE(waitUntil([&] { return host.members().rowCount() == 2; }));
    EXPECT_EQ(host.members().cell(1, membercol::kNicknames), "Joining");
    ASSERT_TRUE(waitUntil([&] { return room.members().rowCount() == 2; }));
    EXPECT_EQ(room.members().cell(0, membercol::kNicknames), "Hosting");
    EXPECT_EQ(room.members().cell(1, membercol::kNicknames), "Joining");
    EXPECT_TRUE(waitUntil([&] { return room.settings().rowCount() == 17; }));

    // Chat both ways, each line shown on both sides once the host has relayed it.
    room.chatEntry().userEdit(QStringLiteral("evening all"));
    room.pressSend();
    host.chatEntry().userEdit(QStringLiteral("welcome"));
    host.pressSend();
    for (const QString& line :
         {QStringLiteral("Joining: evening all"), QStringLiteral("Hosting: welcome")}) {
        EXPECT_TRUE(waitUntil([&] { return room.roomLog().lines().contains(line); }))
            << line.toStdString();
        EXPECT_TRUE(waitUntil([&] { return host.log().lines().contains(line); }))
            << line.toStdString();
    }

    // Ready once the map check has ended; the host's table shows it.
    ASSERT_TRUE(waitUntil([&] { return room.readyButton().isEnabled(); }, 10000ms));
    room.pressReady();
    EXPECT_TRUE(waitUntil([&] { return host.members().image(1) == MemberTable::kReadyIcon; }));

    // Leaving: the host's table loses the member.
    room.close();
    EXPECT_TRUE(waitUntil([&] { return host.members().rowCount() == 1; }));
}

}  // namespace
}  // namespace quorvane::testing
