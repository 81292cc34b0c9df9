// The lobby inside the whole program: what a sign-in unlocks in other windows, the start-up
// tasks for the URL scheme and a web link, and the joins that reach the member's room window.
#include "support/FakeMasterPrograms.h"

#include <QSignalSpy>

namespace quorvane::testing {
namespace {

// Builds the whole program on the sandbox configuration file, with the lobby options and scripted
// dialogs that the base test provides.
class ProgramLobbyTest : public FakeMasterProgramsTest {
  protected:
    std::unique_ptr<Program> makeProgram(QStringList arguments = {}) {
        // The argument list goes in as command-line arguments, as with "-url" in the start-up
        // test.
        ProgramOptions options{sandboxPath(QStringLiteral("quorv.cfg")), {}, std::move(arguments)};
        return std::make_unique<Program>(options, lobbyOptions(), m_dialogs);
    }
};

// Room creation stays disabled until the lobby is connected to the master.
TEST_F(ProgramLobbyTest, SigningInFixesTheNicknameAndUnlocksRoomCreation) {
    auto program = makeProgram();
    program->start();
    EXPECT_FALSE(program->mainWindow().createRoomMenu().isEnabled());
    program->lobby().nickname().setText(QStringLiteral("alice"));
    program->lobby().pressConnect();
    ASSERT_TRUE(waitUntil([&] { return program->lobby().isConnected(); }));
    EXPECT_TRUE(program->mainWindow().createRoomMenu().isEnabled());
    EXPECT_FALSE(program->networkingWindow().nicknameField().isEnabled());
    // Still fixed after the networking window has been opened and closed again.
    program->networkingWindow().show();
    program->networkingWindow().reportActivated();
    program->networkingWindow().reportFocusLost();
    program->networkingWindow().close();
    EXPECT_FALSE(program->networkingWindow().nicknameField().isEnabled());
    // The connect button also stays disabled while the connection is up.
    EXPECT_FALSE(program->lobby().connectButton().isEnabled());
}

TEST_F(ProgramLobbyTest, StartUpRegistersTheSchemeAndJoinsTheLinkedRoom) {
    auto program = makeProgram({QStringLiteral("-url"), QStringLiteral("quorvex://4.3.2.1:8700")});
    program->lobby().nickname().setText(QStringLiteral("alice"));  // no file: the designed name
    program->start();
    ASSERT_TRUE(waitUntil([&] { return program->roomWindow().isShown(); }));
    EXPECT_EQ(program->roomWindow().joinTarget().hostAddress, QStringLiteral("4.3.2.1"));
    EXPECT_EQ(program->roomWindow().joinTarget().roomPort, QStringLiteral("8700"));
    EXPECT_TRUE(readFile(QStringLiteral("applications/quorvane-quorvex.desktop"))
                    .contains("Exec=\"/opt/quorvane/quorvane\" -url %u"));
    EXPECT_TRUE(readFile(QStringLiteral("mimeapps.list"))
                    .contains("x-scheme-handler/quorvex=quorvane-quorvex.desktop"));
    EXPECT_TRUE(program->lobby().log().lines().contains(
        QStringLiteral("Trying to join game room from web link click...")));
}

TEST_F(ProgramLobbyTest, ManualJoinOpensTheRoomWindowForTheTypedAddress) {
    auto program = makeProgram();
    program->start();
    EXPECT_FALSE(program->mainWindow().joinManuallyEntry().isEnabled());
    program->manualJoinWindow().show();
    program->manualJoinWindow().pressConnect();
    EXPECT_TRUE(program->roomWindow().isShown());
    EXPECT_FALSE(program->manualJoinWindow().isShown());
    EXPECT_EQ(program->roomWindow().joinTarget().hostAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(program->roomWindow().joinTarget().roomPort, QStringLiteral("8501"));
}

// Emitting the lobby's signal directly stands for the updater taking over; the program must ask to
// quit once and drop its master connection for good.
TEST_F(ProgramLobbyTest, TheUpdaterTakingOverEndsTheProgramAndItsConnection) {
    auto program = makeProgram();
    QSignalSpy quit(program.get(), &Program::quitRequested);
    program->start();
    program->lobby().nickname().setText(QStringLiteral("alice"));
    program->lobby().pressConnect();
    ASSERT_TRUE(waitUntil([&] { return program->lobby().isConnected(); }));
    ASSERT_TRUE(m_master.waitForConnections(1));
    Q_EMIT program->lobby().terminateRequested();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(program->lobby().isConnected());
    // The master server sees the connection go, and nothing tries to bring it back.
    EXPECT_TRUE(waitUntil([&] { return m_master.connectionCount() == 0; }));
    // A running reconnect timer would dial the master again after the program chose to end.
    EXPECT_FALSE(program->lobby().isReconnectTimerRunning());
}

// The name comes from a hand-written configuration file, so no input field checked it; pressing
// connect must refuse it in the log without opening any connection and leave the button usable.
TEST_F(ProgramLobbyTest, AHandEditedNicknameTheMasterRefusesIsStoppedBeforeConnecting) {
    writeFile(QStringLiteral("quorv.cfg"), "[Nicknames]\nLauncher Nickname=Smith, John\n");
    auto program = makeProgram();
    program->start();
    ASSERT_EQ(program->lobby().nickname().text(), QStringLiteral("Smith, John"));
    program->lobby().pressConnect();
    EXPECT_TRUE(program->lobby().log().lastLine().startsWith(
        QStringLiteral("Your NickName \"Smith, John\" can not be used on the Main Server")));
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(m_master.connectionCount(), 0);
    EXPECT_TRUE(program->lobby().connectButton().isEnabled());
}

}  // namespace
}  // namespace quorvane::testing
