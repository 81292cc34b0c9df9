// Connecting and signing in, the Connect button's states, the refresh timer, the wrong-version
// hand-over to the updater, and reconnecting after the link was lost.
#include "LobbyFixture.h"

#include "lobby/MasterNickname.h"
#include "platform/ComputerName.h"
#include "platform/UpdaterLauncher.h"

#include <QFile>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// ConnectionTest uses the LobbyFixture as is. Some tests call makeLobby() to start again with a
// fresh lobby.
class ConnectionTest : public LobbyFixture {};

// The exact log texts for a nickname that is too short, wording included. The tests compare them
// character for character.
const QString kEmptyNickname =
    QStringLiteral("You must change your NickName before joining the Main Server.");
const QString kShortNickname =
    QStringLiteral("You must change your NickName before joining the Main Server, its to small.");

// These checks run before any connection is opened, so pressConnect's callback has already run
// when it returns. A two-letter name passes both messages silently and still never connects.
TEST_F(ConnectionTest, NicknamesTooShortToSignInNeverConnect) {
    struct Case {
        QString nickname;
        QStringList logged;
    };
    const Case cases[] = {
        {QString(), {kEmptyNickname, kShortNickname}},  // both tests apply to an empty name
        {QStringLiteral("a"), {kShortNickname}},
        {QStringLiteral("ab"), {}},  // exactly two passes neither test, and is not tried either
    };
    for (const Case& c : cases) {
        // A fresh lobby for each case, so logs and button states from one case don't leak into the
        // next.
        makeLobby();
        m_lobby->nickname().setText(c.nickname);
        bool finished = false;
        m_lobby->pressConnect([&] { finished = true; });
        EXPECT_TRUE(finished) << c.nickname.toStdString();
        pumpEvents(50ms);
        // A fresh lobby's log starts with one empty line, and the expected messages follow it.
        EXPECT_EQ(m_lobby->log().lines(), QStringList{QString()} + c.logged);
        EXPECT_EQ(m_master.connectionCount(), 0);
        EXPECT_TRUE(m_lobby->connectButton().isEnabled());
    }
}

// A name must be 3 to 32 characters long, with no ",", "~" or control character. Characters are
// counted as they go out on the wire: one per code point, so "\U0001F600a" counts 2 and is
// refused, though it is three UTF-16 units.
TEST(MasterNicknameTest, OnlyNamesTheMasterServerTakesPass) {
    struct Case {
        QString nickname;
        bool accepted;
    };
    const Case cases[] = {
        {QStringLiteral("alice"), true},
        {QStringLiteral("abc"), true},
        {QStringLiteral("ab"), false},
        {QStringLiteral("n").repeated(32), true},
        {QStringLiteral("n").repeated(33), false},
        {QStringLiteral("Build-game player"), true},
        {QStringLiteral("bob,smith"), false},
        {QStringLiteral("bob~smith"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("del\x7f"), false},
        // Each character is one byte on the wire ("?" above 127), so this is 32 long.
        {QString(QChar(0x00e9)).repeated(32), true},
        {QString(QChar(0x00e9)).repeated(33), false},
        {QStringLiteral("\U0001F600\U0001F600a"), true},  // three characters, five UTF-16 units
        {QStringLiteral("\U0001F600a"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNicknameAcceptedByMaster(c.nickname), c.accepted) << c.nickname.toStdString();
    }
}

// Each refused name logs its reason quoting the name, and leaves Connect usable. No connection or
// reconnect timer is ever started.
TEST_F(ConnectionTest, NicknamesTheMasterRefusesAreStoppedWithAReason) {
    for (const QString& nickname : {QStringLiteral("bob,smith"), QStringLiteral("bob~smith"),
                                    QStringLiteral("n").repeated(33)}) {
        makeLobby();
        m_lobby->nickname().setText(nickname);
        bool finished = false;
        m_lobby->pressConnect([&] { finished = true; });
        EXPECT_TRUE(finished);
        EXPECT_EQ(m_lobby->log().lastLine(),
                  QStringLiteral("Your NickName \"") + nickname +
                      QStringLiteral("\" can not be used on the Main Server: it must be 3 to 32 "
                                     "characters long, without \",\" or \"~\"."));
        EXPECT_TRUE(m_lobby->connectButton().isEnabled());
    }
    pumpEvents(50ms);
    EXPECT_EQ(m_master.connectionCount(), 0);
    EXPECT_FALSE(m_lobby->isReconnectTimerRunning());
}

// Sign-in sends four lines in order: the version check, the nickname with the computer name, the
// extensions, then a rooms request. Only then is the lobby connected, Connect disabled and the
// refresh timer started.
TEST_F(ConnectionTest, ConnectSignsInWithTheVersionCheckThenTheNicknameThenAsksForRooms) {
    QSignalSpy connected(m_lobby.get(), &Lobby::connectedToServer);
    m_lobby->nickname().setText(QStringLiteral("alice"));
    m_lobby->pressConnect();
    ASSERT_TRUE(m_master.waitForLines(4));
    // Right after the nickname, the extensions this lobby understands: a master that does not
    // know the keyword ignores it.
    EXPECT_EQ(m_master.lines(),
              (QStringList{QStringLiteral("ClientVersionCheck~Quorvex 3836"),
                           QStringLiteral("AddNickName~alice~") + platform::computerName(),
                           QStringLiteral("QuorvaneExtensions~notice~reach~roomspush"),
                           QStringLiteral("RequestRoomsList")}));
    EXPECT_EQ(m_lobby->log().lastLine(),
              QStringLiteral("You are now connected to the Quorvane main server!"));
    EXPECT_EQ(connected.count(), 1);
    EXPECT_TRUE(m_lobby->isConnected());
    EXPECT_FALSE(m_lobby->connectButton().isEnabled());
    EXPECT_TRUE(m_lobby->isRoomsListRefreshRunning());
}

TEST_F(ConnectionTest, FailedConnectIsLoggedAndConnectStaysUsable) {
    // With nothing listening, the attempt fails on its own and the finished callback fires once
    // the failure is handled.
    m_master.stop();  // nothing listens on the port any more
    m_lobby->nickname().setText(QStringLiteral("alice"));
    bool finished = false;
    m_lobby->pressConnect([&] { finished = true; });
    EXPECT_FALSE(m_lobby->connectButton().isEnabled());  // no second attempt meanwhile
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(m_lobby->log().lastLine().startsWith(
        QStringLiteral("CLIENT CONNECTION ERROR, server might be down! ")));
    // The fixed prefix is 47 characters, so a length above 48 means a reason of at least two
    // characters follows it.
    EXPECT_GT(m_lobby->log().lastLine().size(), 48);  // the platform's reason follows
    EXPECT_FALSE(m_lobby->isConnected());
    EXPECT_TRUE(m_lobby->connectButton().isEnabled());
    EXPECT_FALSE(m_lobby->isRoomsListRefreshRunning());
}

TEST_F(ConnectionTest, RefreshAsksForTheRoomsOnlyWhileTheButtonIsEnabled) {
    signIn();
    // The 2000 ms wait must cover the refresh period, which the comment gives as 10 s, scaled.
    ASSERT_TRUE(m_master.waitForLines(1, 2000));  // 10 s, scaled
    EXPECT_EQ(m_master.lines().first(), QStringLiteral("RequestRoomsList"));

    // Disabling Get Rooms List stops the periodic requests. The 30 ms pump lets a request already
    // on its way arrive before the lines are cleared.
    m_lobby->getRoomsListButton().setEnabled(false);  // a game is running
    pumpEvents(30ms);
    m_master.clearLines();
    pumpEvents(400ms);
    EXPECT_TRUE(m_master.lines().isEmpty()) << m_master.lines().join(u'|').toStdString();
}

TEST_F(ConnectionTest, WhileTheMasterPushesListsTheRefreshRestsAndResumesWhenTheyStop) {
    // At scale 0.05 the period is 500 ms, so 24 pushes at 50 ms (1.2 s) span more than two periods
    // and should see at least two requests.
    timing::setTimeScaleForTests(0.05);  // a 500 ms period: pushes every 50 ms stay well inside
    signIn();
    const QString list = QStringLiteral("NewRoomsListUpdate~0");
    auto requests = [&] { return m_master.lines().count(QStringLiteral("RequestRoomsList")); };
    auto pushFor = [&](int lists) {
        for (int i = 0; i < lists; ++i) {
            m_master.sendLine(list);
            pumpEvents(50ms);
        }
    };
    // Lists that come unasked from a master that never said it pushes change nothing.
    pushFor(24);
    EXPECT_GE(requests(), 2);

    // Once the master says "roomspush", its pushes count as fresh lists. Thirty pushes (1.5 s,
    // three periods) must then bring no request.
    m_master.sendLine(QStringLiteral("QuorvaneExtensions~notice~reach~roomspush"));
    pumpEvents(20ms);
    m_master.clearLines();
    pushFor(30);
    EXPECT_EQ(requests(), 0) << "three periods of pushes";
    // A master that said it pushes but went quiet is asked again.
    EXPECT_TRUE(waitUntil([&] { return requests() > 0; }, 1200ms));
}

TEST_F(ConnectionTest, AGameTurnsPushesOffAndItsEndOnAgainOnlyWithAMasterThatPushes) {
    // switches keeps only the QuorvaneRoomsPush lines the lobby sent.
    auto switches = [&] {
        QStringList lines;
        for (const QString& line : m_master.lines()) {
            if (line.startsWith(QStringLiteral("QuorvaneRoomsPush"))) {
                lines.append(line);
            }
        }
        return lines;
    };
    // A game is simulated by disabling Get Rooms List (twice, with a caption change between), then
    // enabling it again.
    auto playAGame = [&] {
        m_lobby->getRoomsListButton().setEnabled(false);
        m_lobby->getRoomsListButton().setCaption(QStringLiteral("Get Rooms List"));
        m_lobby->getRoomsListButton().setEnabled(false);
        pumpEvents(30ms);
        m_lobby->getRoomsListButton().setEnabled(true);
        pumpEvents(30ms);
    };
    // A designed master, and one of ours that does not push, never hear the line.
    signIn();
    // After a plain sign-in the master has not yet said it pushes, and "reach" without "roomspush"
    // does not count, so neither game sends a switch.
    playAGame();
    receive({QStringLiteral("QuorvaneExtensions~notice~reach")});
    playAGame();
    EXPECT_TRUE(switches().isEmpty()) << switches().join(u'|').toStdString();

    receive({QStringLiteral("QuorvaneExtensions~notice~reach~roomspush")});
    m_master.clearLines();
    m_lobby->getRoomsListButton().setEnabled(false);
    m_lobby->getRoomsListButton().setEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return !switches().isEmpty(); }, 1000ms));
    m_lobby->getRoomsListButton().setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return switches().size() > 1; }, 1000ms));
    pumpEvents(30ms);
    EXPECT_EQ(switches(), (QStringList{QStringLiteral("QuorvaneRoomsPush~off"),
                                       QStringLiteral("QuorvaneRoomsPush~on")}));

    // Signing in again while a game runs: the master, which pushes from the sign-in on, is told
    // once it has said that it pushes.
    m_lobby->getRoomsListButton().setEnabled(false);
    // Third switch, "off", for a game still running when the link is closed.
    ASSERT_TRUE(waitUntil([&] { return switches().size() > 2; }, 1000ms));
    m_lobby->disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return !m_lobby->isConnected(); }));
    m_master.clearLines();
    m_lobby->pressConnect();
    ASSERT_TRUE(waitUntil([&] {
        return m_master.lines().contains(
            QStringLiteral("QuorvaneExtensions~notice~reach~roomspush"));
    }));
    // After signing in again nothing is sent until the master announces "roomspush". Then the
    // running game is reported with a single "off".
    EXPECT_TRUE(switches().isEmpty());
    receive({QStringLiteral("QuorvaneExtensions~notice~reach~roomspush")});
    EXPECT_EQ(switches(), QStringList{QStringLiteral("QuorvaneRoomsPush~off")});
}

TEST_F(ConnectionTest, SwitchingWindowsDoesNotHoldTheRoomsRefreshOff) {
    signIn();
    // Activations far more often than the refresh interval must not keep restarting it.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Called on every poll, far more often than the refresh period; the request must still
            // arrive within 2000 ms.
            m_lobby->mainWindowActivated();
            return !m_master.lines().isEmpty();
        },
        2000ms));
    EXPECT_EQ(m_master.lines().value(0), QStringLiteral("RequestRoomsList"));

    // An activation still starts a refresh that is not running.
    m_lobby->stopRoomsListRefresh();
    m_lobby->mainWindowActivated();
    EXPECT_TRUE(m_lobby->isRoomsListRefreshRunning());
}

TEST_F(ConnectionTest, GetRoomsListSendsOnlyWhenConnected) {
    // Before sign-in, a press opens no connection and only logs the not-connected message.
    m_lobby->pressGetRoomsList();
    pumpEvents(50ms);
    EXPECT_EQ(m_master.connectionCount(), 0);
    EXPECT_EQ(m_lobby->log().lastLine(), QStringLiteral("You are not connected to the server!"));
    signIn();
    m_lobby->pressGetRoomsList();
    ASSERT_TRUE(m_master.waitForLines(1));
    EXPECT_EQ(m_master.lines().first(), QStringLiteral("RequestRoomsList"));
}

TEST_F(ConnectionTest, WrongVersionOffersTheUpdaterAndNamesTheMissingFile) {
    signIn();
    // The yes/no answer is queued before WrongVersion arrives. No updater file is written, so the
    // launch fails.
    m_dialogs.queueYesNo(true);
    QSignalSpy terminate(m_lobby.get(), &Lobby::terminateRequested);
    // A user is listed first, so the test can check that the users list is cleared afterwards.
    m_master.sendLine(QStringLiteral("UserListUpdate,1,alice"));
    m_master.sendLine(QStringLiteral("WrongVersion"));
    ASSERT_TRUE(waitUntil([&] { return !m_dialogs.shown().empty(); }));
    const QStringList log = m_lobby->log().lines();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2],
              QStringLiteral("You have an outdated version of Quorvex. Please download the most "
                             "recent version from http://example.invalid/quorvex.zip."));
    EXPECT_EQ(log.last(), QStringLiteral("Disconnected from the server."));
    EXPECT_FALSE(m_lobby->isConnected());
    EXPECT_TRUE(m_lobby->connectButton().isEnabled());
    EXPECT_EQ(m_lobby->users().rowCount(), 0);
    // Two dialogs: the update question, then one naming the missing updater file.
    ASSERT_EQ(m_dialogs.shown().size(), 2u);
    EXPECT_EQ(m_dialogs.shown()[0].kind, QStringLiteral("yesno"));
    EXPECT_EQ(m_dialogs.shown()[0].caption, QStringLiteral("Quorvane Alpha Version 3836"));
    EXPECT_EQ(m_dialogs.shown()[0].text,
              QStringLiteral("Client Update - Would you like to auto update?"));
    EXPECT_EQ(m_dialogs.shown()[1].text,
              QStringLiteral("Unable to Auto Update because the file \"") +
                  platform::updaterFileName() + QStringLiteral("\" is missing."));
    EXPECT_EQ(terminate.count(), 0);
    // Closed by the program, not lost: no reconnection is attempted.
    EXPECT_FALSE(m_lobby->isReconnectTimerRunning());
}

TEST_F(ConnectionTest, WrongVersionStartsAPresentUpdaterAndEndsTheProgram) {
    const QString marker = sandboxPath(QStringLiteral("updater-ran"));
    // The updater is a shell script that writes a marker file. It is made owner-executable so the
    // lobby can start it.
    const QString updater =
        writeFile(platform::updaterFileName(), "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n");
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    signIn();
    m_dialogs.queueYesNo(true);
    QSignalSpy terminate(m_lobby.get(), &Lobby::terminateRequested);
    m_master.sendLine(QStringLiteral("WrongVersion"));
    // A running updater makes the lobby ask to end the program. The marker shows the script really
    // ran.
    ASSERT_TRUE(waitUntil([&] { return terminate.count() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
    EXPECT_EQ(m_dialogs.shown().size(), 1u);  // the question only
}

TEST_F(ConnectionTest, WrongVersionAnsweredNoLeavesTheLobbyReadyToConnectAgain) {
    signIn();
    m_dialogs.queueYesNo(false);
    m_master.sendLine(QStringLiteral("WrongVersion"));
    ASSERT_TRUE(waitUntil([&] { return !m_dialogs.shown().empty(); }));
    // "No" shows only the question, and Connect is enabled again at once.
    EXPECT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_TRUE(m_lobby->connectButton().isEnabled());
    m_lobby->pressConnect();
    EXPECT_TRUE(waitUntil([&] { return m_lobby->isConnected(); }));
}

TEST_F(ConnectionTest, ALostLinkIsReportedOnceClearsBothListsAndIsRetriedEveryMinute) {
    signIn();
    // One user list and one room, so the loss visibly clears both lists and the count.
    receive({QStringLiteral("UserListUpdate,2,alice,bob"),
             QStringLiteral("NewRoomsListUpdate~1~f0~1.2.3.4~0~room~Blood Game~NBlood~1/8~b.map~"
                            "Coop~3~No~1~8501~f13")});
    ASSERT_EQ(userNames().size(), 2);
    ASSERT_EQ(m_lobby->rooms().rowCount(), 1);
    // The port is kept so the server can later listen again at the same address.
    const quint16 port = m_master.port();
    m_master.stop();
    ASSERT_TRUE(waitUntil([&] { return m_lobby->isReconnectTimerRunning(); }));
    const QString lostNow =
        QStringLiteral("The connection to the Master Server was lost; reconnecting in 1 minute.");
    EXPECT_EQ(m_lobby->log().lines().count(lostNow), 1);
    EXPECT_TRUE(userNames().isEmpty());
    EXPECT_EQ(m_lobby->rooms().rowCount(), 0);
    EXPECT_EQ(m_lobby->clientsConnected().text(), QStringLiteral("0"));
    EXPECT_TRUE(m_lobby->connectButton().isEnabled());

    // A tick while the server is still down tries again without reporting the loss again.
    ASSERT_TRUE(waitUntil(
        [&] { return m_lobby->log().lastLine() == QStringLiteral("Trying again in 1 minutes."); }));
    QStringList log = m_lobby->log().lines();
    const qsizetype trying = log.indexOf(QStringLiteral("Trying to reconnect to the server now."));
    ASSERT_GT(trying, log.indexOf(lostNow));
    // The retry line is framed by blank lines and followed by the connection error. The loss
    // itself is reported only once.
    EXPECT_EQ(log[trying - 1], QString());
    EXPECT_EQ(log[trying + 1], QString());
    EXPECT_TRUE(log[trying + 2].startsWith(
        QStringLiteral("CLIENT CONNECTION ERROR, server might be down! ")));
    EXPECT_EQ(log.count(lostNow), 1);
    EXPECT_FALSE(
        log.contains(QStringLiteral("You have lost the connection to the Master Server.")));
    EXPECT_TRUE(m_lobby->isReconnectTimerRunning());
    EXPECT_TRUE(m_lobby->connectButton().isEnabled());

    // The server is back: Connect signs in at once, without waiting for the next tick.
    ASSERT_TRUE(m_master.listen(port));
    QSignalSpy reconnected(m_lobby.get(), &Lobby::reconnected);
    const qsizetype triesBefore =
        m_lobby->log().lines().count(QStringLiteral("Trying to reconnect to the server now."));
    // Pressing Connect stops the minute timer and signs in at once, so no extra "Trying to
    // reconnect" line is logged.
    m_lobby->pressConnect();
    EXPECT_FALSE(m_lobby->isReconnectTimerRunning());
    ASSERT_TRUE(waitUntil([&] { return reconnected.count() == 1; }));
    EXPECT_EQ(
        m_lobby->log().lines().count(QStringLiteral("Trying to reconnect to the server now.")),
        triesBefore);
    EXPECT_TRUE(m_lobby->log().lines().contains(
        QStringLiteral("You have reconnected to the Master Server successfully.")));
    EXPECT_FALSE(m_lobby->isReconnectTimerRunning());
    EXPECT_FALSE(m_lobby->connectButton().isEnabled());
    ASSERT_TRUE(m_master.waitForLines(2));
    // The second wire line is the nickname. section(0, 1) drops the computer name that follows it.
    EXPECT_EQ(m_master.lines()[1].section(u'~', 0, 1), QStringLiteral("AddNickName~alice"));
}

TEST_F(ConnectionTest, ConnectPressedWhileTheServerIsStillDownKeepsTheMinuteRetry) {
    signIn();
    const quint16 port = m_master.port();
    m_master.stop();
    ASSERT_TRUE(waitUntil([&] { return m_lobby->connectButton().isEnabled(); }));
    // A press while the server is down fails like a retry tick and leaves the minute timer
    // running.
    m_lobby->pressConnect();
    ASSERT_TRUE(waitUntil(
        [&] { return m_lobby->log().lastLine() == QStringLiteral("Trying again in 1 minutes."); }));
    EXPECT_TRUE(m_lobby->isReconnectTimerRunning());
    EXPECT_TRUE(m_lobby->connectButton().isEnabled());
    // The timer then brings the lobby back by itself.
    QSignalSpy reconnected(m_lobby.get(), &Lobby::reconnected);
    ASSERT_TRUE(m_master.listen(port));
    // Once the port listens again, the timer reconnects the lobby without any press.
    EXPECT_TRUE(waitUntil([&] { return reconnected.count() == 1; }, 3000ms));
}

TEST_F(ConnectionTest, ShutdownClosesTheLinkWithoutReconnecting) {
    signIn();
    // Shutdown order: stop the refresh, disconnect, then release the link. None of it may start
    // the reconnect timer.
    m_lobby->stopRoomsListRefresh();
    m_lobby->disconnectFromServer();
    EXPECT_EQ(m_lobby->log().lastLine(), QStringLiteral("Disconnected from the server."));
    m_lobby->releaseLink();
    pumpEvents(100ms);
    EXPECT_FALSE(m_lobby->isReconnectTimerRunning());
    EXPECT_FALSE(m_lobby->isConnected());
}

}  // namespace
}  // namespace quorvane::testing
