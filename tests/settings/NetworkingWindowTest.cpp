/*
 * Drives NetworkingWindow inside the whole program from SettingsFixture. At start-up it reads
 * quorv.cfg, or writes the designed values on a first start. It asks the main window for a port
 * mapping only when the UPnP box ends up ticked. Showing the window locks the main window's seven
 * controls until it is closed. Losing focus stores the fields, and nicknames shorter than two
 * letters become "NoNick". Activation reloads the file without re-enabling a nickname that sign-in
 * locked.
 */
#include "settings/NetworkingWindow.h"

#include "platform/LocalAddress.h"
#include "settings/SettingsFixture.h"

#include <QSignalSpy>

namespace quorvane {
namespace {

class NetworkingWindowTest : public testing::SettingsFixture {
  protected:
    NetworkingWindow& window() { return m_program->networkingWindow(); }
    // Activation after show runs the window's load step, as when it appears on screen.
    void open() {
        window().show();
        window().reportActivated();
    }
};

TEST_F(NetworkingWindowTest, FirstStartKeepsTheDesignAndItsPassWritesTheFile) {
    // The spies are attached before start() so that the start-up request is counted.
    QSignalSpy mapping(&m_program->mainWindow(), &MainWindow::portMappingRequested);
    QSignalSpy showRequests(&window(), &WindowLogic::showRequested);
    m_program->start();
    // The box is ticked by design: the mapping is asked for the designed ports.
    ASSERT_EQ(mapping.count(), 1);
    // The arguments are the local IPv4 address, then the UDP port, then the TCP port.
    EXPECT_EQ(mapping.at(0), (QVariantList{platform::localIPv4Address(), "23513", "8501"}));
    // The pass runs on the logic alone: the window is never mapped, so it cannot take the
    // keyboard from the main window.
    EXPECT_EQ(showRequests.count(), 0);
    EXPECT_FALSE(window().isShown());
    EXPECT_EQ(mainControlsEnabled(), all(true));
    // The designed ticked box, UPnP Checkbox=1, is what caused the mapping request above.
    EXPECT_EQ(configFile(),
              "[Configured Ports]\nUDPPort=23513\nTCPPort=8501\n"
              "\n\n[Nicknames]\nLauncher Nickname=Build-game player\nIn-Game Nickname=RuvovUduvi\n"
              "\n\n[UPnP]\nUPnP Checkbox=1\n");
}

TEST_F(NetworkingWindowTest, StartUpMapsThePortsTheFileNames) {
    writeConfig("[Configured Ports]\nUDPPort=30000\nTCPPort=9000\n[UPnP]\nUPnP Checkbox=1\n");
    QSignalSpy mapping(&m_program->mainWindow(), &MainWindow::portMappingRequested);
    m_program->start();
    ASSERT_EQ(mapping.count(), 1);
    // The ports come from the file, not the designed 23513 and 8501.
    EXPECT_EQ(mapping.at(0), (QVariantList{platform::localIPv4Address(), "30000", "9000"}));
}

TEST_F(NetworkingWindowTest, AFileWithoutTheUpnpSectionLeavesTheBoxUnticked) {
    writeConfig(
        "[Nicknames]\nLauncher Nickname=Duke_Fan\nIn-Game Nickname=Duke\n"
        "[Configured Ports]\nUDPPort=30000\nTCPPort=9000\n");
    QSignalSpy mapping(&m_program->mainWindow(), &MainWindow::portMappingRequested);
    m_program->start();
    // Without the section the box stays unticked, so no mapping is asked for.
    EXPECT_EQ(mapping.count(), 0);
    EXPECT_FALSE(window().upnpBox().isTicked());
    EXPECT_EQ(window().nicknameField().text(), "Duke_Fan");
    EXPECT_EQ(window().inGameNicknameField().text(), "Duke");
    EXPECT_EQ(window().gamePortField().text(), "30000");
    EXPECT_EQ(window().roomPortField().text(), "9000");
    // Reading with a default of true still gives false, so start-up wrote the unticked state into
    // the file.
    EXPECT_FALSE(m_program->config().readBool("UPnP", "UPnP Checkbox", true));
}

TEST_F(NetworkingWindowTest, WhileShownTheMainWindowIsLockedAndClosingUnlocksIt) {
    open();
    EXPECT_EQ(mainControlsEnabled(), all(false));
    // Returning true means the close is accepted, and the controls are unlocked again.
    EXPECT_TRUE(window().reportCloseRequested());
    EXPECT_EQ(mainControlsEnabled(), all(true));
}

TEST_F(NetworkingWindowTest, AfterSignInTheNicknameStaysLockedAndConnectDisabled) {
    connectLobby();
    open();
    EXPECT_FALSE(window().nicknameField().isEnabled());
    window().reportFocusLost();
    EXPECT_TRUE(window().reportCloseRequested());
    // Closing restores Send, but Connect stays disabled after a sign-in.
    EXPECT_FALSE(m_program->lobby().connectButton().isEnabled());
    EXPECT_TRUE(m_program->lobby().sendButton().isEnabled());
    open();
    EXPECT_FALSE(window().nicknameField().isEnabled());
}

TEST_F(NetworkingWindowTest, ShortNicknamesAreStoredAsNoNick) {
    struct Case {
        const char* nickname;
        const char* inGame;
        const char* storedNickname;
        const char* storedInGame;
    };
    // Each case is typed as a pair: an empty or one-letter value ("", "x", "D") is stored as
    // "NoNick", while two letters or more are kept as typed.
    const Case cases[] = {
        {"", "x", "NoNick", "NoNick"},
        {"D", "", "NoNick", "NoNick"},
        {"Du", "ab", "Du", "ab"},  // two letters are kept; Connect refuses them itself
        {"Duke_Fan", "Duke", "Duke_Fan", "Duke"},
    };
    open();
    for (const Case& c : cases) {
        window().nicknameField().userEdit(QString::fromLatin1(c.nickname));
        window().inGameNicknameField().userEdit(QString::fromLatin1(c.inGame));
        // Losing focus is the save step; the stored value also replaces the field's text and the
        // lobby's nickname.
        window().reportFocusLost();
        EXPECT_EQ(window().nicknameField().text(), c.storedNickname);
        EXPECT_EQ(m_program->lobby().nickname().text(), c.storedNickname);
        EXPECT_EQ(m_program->config().readText("Nicknames", "Launcher Nickname"), c.storedNickname);
        EXPECT_EQ(m_program->config().readText("Nicknames", "In-Game Nickname"), c.storedInGame);
    }
}

TEST_F(NetworkingWindowTest, TheMainWindowsNicknameFollowsTyping) {
    open();
    Field& shown = m_program->lobby().nickname();
    window().nicknameField().userEdit(QStringLiteral("D"));
    EXPECT_EQ(shown.text(), "D");
    window().nicknameField().userEdit(QStringLiteral("Du"));
    EXPECT_EQ(shown.text(), "Du");
    // Only the launcher nickname is mirrored into the lobby, not the in-game one.
    window().inGameNicknameField().userEdit(QStringLiteral("Other"));
    EXPECT_EQ(shown.text(), "Du");
}

TEST_F(NetworkingWindowTest, PortsAndTheBoxAreSavedAsTheyStand) {
    open();
    window().gamePortField().userEdit(QString());  // an empty port is stored empty
    window().roomPortField().userEdit(QStringLiteral("65535"));
    window().upnpBox().userToggle(false);
    window().reportFocusLost();
    ConfigStore& config = m_program->config();
    // The default "x" would show if the key were missing, so the empty string proves the empty
    // port was written.
    EXPECT_EQ(config.readText("Configured Ports", "UDPPort", "x"), "");
    EXPECT_EQ(config.readText("Configured Ports", "TCPPort"), "65535");
    EXPECT_FALSE(config.readBool("UPnP", "UPnP Checkbox", true));

    window().upnpBox().userToggle(true);
    window().reportFocusLost();
    // Unticking without losing focus leaves the file saying ticked, so the next activation
    // restores the tick.
    window().upnpBox().userToggle(false);
    window().reportActivated();  // the load step reads the stored tick back
    EXPECT_TRUE(window().upnpBox().isTicked());
}

TEST_F(NetworkingWindowTest, LoadingLeavesADisabledNicknameDisabled) {
    // The lobby locks the nickname after its first sign-in, for the rest of the run.
    window().nicknameField().setEnabled(false);
    writeConfig("[Nicknames]\nLauncher Nickname=Duke_Fan\n");
    open();
    EXPECT_FALSE(window().nicknameField().isEnabled());
    EXPECT_EQ(window().nicknameField().text(), "Duke_Fan");
    window().reportCloseRequested();
    // Closing and reopening runs the load step again, and the field must still stay disabled.
    open();
    EXPECT_FALSE(window().nicknameField().isEnabled());
}

TEST_F(NetworkingWindowTest, TheNoteReadsLineByLine) {
    const QStringList note = NetworkingWindow::portForwardingNote();
    ASSERT_EQ(note.size(), 12);
    EXPECT_EQ(note[0],
              "When hosting a room, if you want to be able to send files to other players such as "
              "the levels ");
    EXPECT_EQ(note[2], "");
    EXPECT_EQ(note[3], "Please make sure TCP port \"27020\" is forwarded.");
    EXPECT_TRUE(note[9].endsWith(" - (Upload Maps here)."));
    EXPECT_EQ(note[11], "Then they get automatically sent to anyone joining your room.");
}

}  // namespace
}  // namespace quorvane
