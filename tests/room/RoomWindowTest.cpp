// The member's room window against a scripted host on loopback: the exact lines the host
// receives, what the window shows of what the host sends, at the test time scale.
#include "MemberRoomFixture.h"

#include "core/Timing.h"
#include "fakes/RoomHostLines.h"
#include "platform/LocalAddress.h"
#include "platform/OsDescription.h"
#include "room/RoomChatText.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// Message texts from RoomWindow, converted once so they compare directly with dialog texts.
const QString kUnableToConnect = QString::fromLatin1(RoomWindow::kUnableToConnect);
const QString kLost = QString::fromLatin1(RoomWindow::kLostConnection);

// Listens on a loopback port the OS chose and returns its number. The listener closes when probe
// goes out of scope, so the port is used as the refused case.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();  // nothing listens once the probe is gone
}

class RoomWindowTest : public MemberRoomFixture {
  protected:
    // Port and source port are text, so malformed ports can be passed straight through. The two
    // trailing JoinTarget fields stay empty.
    JoinTarget target(const QString& port, const QString& sourcePort = "hDuke") const {
        return {QStringLiteral("127.0.0.1"), port, sourcePort, {}, {}};
    }

    // Opens the window on the scripted host and waits until the member has introduced itself.
    void join(const QString& sourcePort = "hDuke") {
        m_window->openFor(target(m_host.portText(), sourcePort));
        ASSERT_TRUE(m_host.waitForMember());
        ASSERT_TRUE(m_host.waitForLine("ClientRequestsRemotePort"));
        // Waiting for the ready button makes sure the window has finished opening before a test
        // acts.
        ASSERT_TRUE(waitUntil([&] { return m_window->readyButton().isEnabled(); }));
    }

    // Sends lines, then a chat marker, and waits until the window has handled all of them.
    void hostSays(const QStringList& lines) {
        // Each call uses a new numbered marker, so a marker from an earlier call cannot end this
        // wait. The host sends in order, so the marker in the room log means every earlier line
        // was handled.
        const QString marker = QStringLiteral("RoomChat~Marker~%1").arg(++m_markers);
        for (const QString& line : lines) {
            m_host.send(line);
        }
        m_host.send(marker);
        ASSERT_TRUE(waitUntil([&] {
            return m_window->roomLog().lines().contains(
                QStringLiteral("Marker: %1").arg(m_markers));
        }));
    }

    QStringList dialogTexts() const { return m_dialogs.texts(); }

    int m_markers = 0;
};

TEST_F(RoomWindowTest, JoinIntroducesTheMemberAndMirrorsTheRoom) {
    join();
    EXPECT_EQ(m_window->roomLog().lines(), QStringList{"You are now connected to the Room!"});
    // m_menuCalls records each call that switches the main menus; joining switched them off once.
    EXPECT_EQ(m_menuCalls, QVector<bool>{false});
    // The member introduces itself with its nickname, this machine's OS text, its local IPv4 and a
    // port field.
    const QString introduction =
        QStringLiteral("AddUserToList~Alice~%1~%2~23513")
            .arg(platform::OsDescription::ofThisMachine().text(), platform::localIPv4Address());
    EXPECT_TRUE(m_host.hasLine(introduction)) << m_host.lines().join('\n').toStdString();

    // Three lines: the port the host sees for this member, hDuke settings for a team game, and a
    // three-member list.
    hostSays({"YourRemotePortIs~" + m_host.memberPort(), hDukeSettingsLine("Team Dukematch"),
              threePeopleLine(m_host.memberPort())});
    EXPECT_EQ(m_window->ownRemotePort(), m_host.memberPort());
    ASSERT_EQ(m_window->settings().rowCount(), 17);
    EXPECT_EQ(m_window->settings().row(4), (QStringList{"Game Type", "Team Dukematch"}));
    ASSERT_EQ(m_window->members().rowCount(), 3);
    EXPECT_EQ(m_window->members().row(1),
              (QStringList{"", "Alice", "Debian GNU/Linux 12 (bookworm) 64 bit ", "203.0.113.7",
                           "10.0.0.2", " ", m_host.memberPort(), "23513", "N/A", ""}));
    EXPECT_EQ(m_window->members().image(0), MemberTable::kReadyIcon);
    EXPECT_EQ(m_window->members().image(1), MemberTable::kNotReadyIcon);
    // The settings alone already offer the nine teams of a team game.
    EXPECT_EQ(m_window->teamList().entries().size(), 9);
    EXPECT_TRUE(m_window->teamList().isEnabled());
    // The raw log keeps every received line. Four means none was dropped or doubled.
    EXPECT_EQ(m_window->rawLog().lines().size(), 4);  // the three lines and the marker

    // The game type is asked for once, a while after opening.
    ASSERT_TRUE(m_host.waitForLine("ClientSentGetGameType"));
    // Still one request after the wait, not one per interval.
    EXPECT_EQ(m_host.lines().count("ClientSentGetGameType"), 1);
    // The announced game type narrows the team list to two entries.
    hostSays({"YourGameTypeIs~hDuke~Team Dukematch (Special Respawn)"});
    EXPECT_EQ(m_window->roomSourcePortName(), "hDuke");
    EXPECT_EQ(m_window->announcedGameType(), "Team Dukematch (Special Respawn)");
    EXPECT_EQ(m_window->teamList().entries(), (QStringList{"Team 1", "Team 2"}));

    // Leaving: the host sees the member go, the menus come back, the size is kept.
    m_window->requestResize(QSize(777, 655));
    m_window->close();
    EXPECT_TRUE(m_host.waitForLeft());
    EXPECT_EQ(m_window->roomLog().lastLine(), "You have disconnected!");
    EXPECT_EQ(m_menuCalls, (QVector<bool>{false, true}));
    EXPECT_EQ(m_config->readText("Client Room Window Size", "Main height"), "655");
    EXPECT_EQ(m_config->readText("Client Room Window Size", "Main width"), "777");
    EXPECT_TRUE(dialogTexts().isEmpty());
}

TEST_F(RoomWindowTest, EndingTheProgramInARoomLeavesIt) {
    join();
    // Destroying the window without closing it still ends the link, so the host sees the member
    // leave.
    m_window.reset();  // the program ends with the window still open
    EXPECT_TRUE(m_host.waitForLeft());
}

TEST_F(RoomWindowTest, SavedSizeIsRestoredHeightFirst) {
    ASSERT_TRUE(m_config->writeText("Client Room Window Size", "Main height", "700"));
    // A width that is not a number. The saved height must still be used.
    ASSERT_TRUE(m_config->writeText("Client Room Window Size", "Main width", "wide"));
    QVector<QSize> requests;
    QObject::connect(m_window.get(), &WindowLogic::resizeRequested,
                     [&](QSize size) { requests.append(size); });
    join();
    // Exactly one resize request, carrying the saved height of 700.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].height(), 700);
}

TEST_F(RoomWindowTest, ReadyTogglesOnlyAfterTheLineIsWritten) {
    join();
    // Each press writes its line, and isReady flips only once the write succeeds.
    m_window->pressReady();
    EXPECT_TRUE(m_window->isReady());
    m_window->pressReady();
    EXPECT_FALSE(m_window->isReady());
    m_window->pressReady();
    ASSERT_TRUE(waitUntil([&] { return m_host.lines().count("ClientSentReadyMessage") == 2; }));
    const QStringList sent = m_host.lines().filter("Ready");
    EXPECT_EQ(sent, (QStringList{"ClientSentReadyMessage", "ClientSentNotReadyMessage",
                                 "ClientSentReadyMessage"}));

    // Once the host is gone nothing is written, so nothing changes.
    m_host.dropMember();
    ASSERT_TRUE(waitUntil([&] { return !m_window->isLinkConnected(); }));
    m_window->pressReady();
    EXPECT_TRUE(m_window->isReady());
    m_window->chatEntry().userEdit("still here?");
    m_window->pressSend();
    EXPECT_EQ(m_window->chatEntry().text(), "still here?");
}

TEST_F(RoomWindowTest, ChosenTeamIsSentAndSurvivesUpdatesOfTheSameGameType) {
    join();
    hostSays({hDukeSettingsLine("Team Dukematch")});
    // Index 2 is "Team 3", and the host receives that name.
    m_window->teamList().userChoose(2);
    ASSERT_TRUE(m_host.waitForLine("ClientSentTeamChanged~Team 3"));

    // The same game type with a new player count keeps the chosen team.
    hostSays({hDukeSettingsLine("Team Dukematch", "4/8")});
    EXPECT_EQ(m_window->teamList().chosen(), 2);
    EXPECT_EQ(m_window->settings().cell(3, 1), "4/8");

    // A game type without teams empties and disables the list.
    hostSays({hDukeSettingsLine("Cooperative")});
    EXPECT_TRUE(m_window->teamList().entries().isEmpty());
    EXPECT_FALSE(m_window->teamList().isEnabled());
}

TEST_F(RoomWindowTest, OwnChatLineAppearsOnlyWhenRelayedBack) {
    join();
    // Sent as typed, tilde and markup included. The window does not log its own line until the
    // host relays it.
    m_window->chatEntry().userEdit("hi~there <b>all</b>");
    m_window->pressSend();
    ASSERT_TRUE(m_host.waitForLine("RoomChat~Alice~hi~there <b>all</b>"));
    EXPECT_TRUE(m_window->chatEntry().text().isEmpty());
    EXPECT_EQ(m_window->roomLog().lines().filter("Alice:").size(), 0);
    // The "~" cuts the line for everybody: the member is told how, once.
    const QString hint = QString::fromLatin1(kChatTextHint);
    EXPECT_EQ(m_window->roomLog().lastLine(), hint);
    m_window->chatEntry().userEdit(QStringLiteral("caf\u00e9"));
    m_window->pressSend();
    ASSERT_TRUE(m_host.waitForLine("RoomChat~Alice~caf?"));
    EXPECT_EQ(m_window->roomLog().lines().count(hint), 1);

    // Only the relayed chat line adds an "Alice:" entry; the other two lines add none.
    hostSays({"RoomChat~Alice~hi", "PingPong", "SomethingNew~1~2"});
    EXPECT_EQ(m_window->roomLog().lines().filter("Alice:"), QStringList{"Alice: hi"});
    // Empty text sends nothing; a text too long for one line is not sent and stays.
    m_window->pressSend();
    // 20000 characters do not fit in one line, so the send is refused and the text stays in the
    // entry.
    const QString overlong(20000, u'x');
    m_window->chatEntry().userEdit(overlong);
    m_window->pressSend();
    EXPECT_EQ(m_window->chatEntry().text(), overlong);
    // An empty hostSays only waits for the marker. The host received exactly the two earlier chat
    // lines.
    hostSays({});
    EXPECT_EQ(m_host.lines().filter("RoomChat").size(), 2);
}

TEST_F(RoomWindowTest, FullRoomClosesThenSaysSoWithoutLostConnection) {
    join();
    m_host.send("RoomIsFull");
    m_host.dropMember();
    // The full-room dialog is the only one even after three connection-watch periods, and the
    // menus are restored.
    ASSERT_TRUE(waitUntil([&] { return !m_window->isShown(); }));
    // Long enough for the connection watch to have fired had it still run.
    pumpEvents(std::chrono::milliseconds(3 * timing::scaled(timing::kConnectionWatch)));
    EXPECT_EQ(dialogTexts(), QStringList{"Room is full!"});
    EXPECT_EQ(m_menuCalls.last(), true);
}

TEST_F(RoomWindowTest, LostConnectionIsReportedOnceAndClosesTheWindow) {
    join();
    m_host.dropMember();
    ASSERT_TRUE(waitUntil([&] { return !m_window->isShown(); }));
    // Two watch periods would have shown a second report, had the loss been reported again.
    pumpEvents(std::chrono::milliseconds(2 * timing::scaled(timing::kConnectionWatch)));
    EXPECT_EQ(dialogTexts(), QStringList{kLost});
    EXPECT_EQ(m_menuCalls, (QVector<bool>{false, true}));
}

TEST_F(RoomWindowTest, OverlongLineFromTheHostEndsTheLink) {
    join();
    hostSays({"RoomChat~Duke~before"});
    // 20000 bytes with no line end are more than one line may hold, so the member ends the link
    // and reports the loss.
    m_host.sendRaw(QByteArray(20000, 'x'));
    ASSERT_TRUE(waitUntil([&] { return !m_window->isShown(); }));
    EXPECT_EQ(dialogTexts(), QStringList{kLost});
}

TEST_F(RoomWindowTest, UnreachableHostOrBadPortShowsTheMessageThenCloses) {
    const QString refused = QString::number(closedPort());
    // A refused port, then texts that are zero, past 65535, with letters, negative, empty or with
    // a leading space. Each ends in the one connect dialog and a closed window.
    for (const QString& port : {refused, QString("0"), QString("65536"), QString("80x"),
                                QString("-1"), QString(""), QString(" 8501")}) {
        SCOPED_TRACE(port.toStdString());
        m_dialogs.clear();
        m_menuCalls.clear();
        m_window->openFor(target(port));
        ASSERT_TRUE(waitUntil([&] { return !m_window->isShown(); }));
        EXPECT_EQ(dialogTexts(), QStringList{kUnableToConnect});
        // The menus were never taken away.
        EXPECT_FALSE(m_menuCalls.contains(false));
    }
}

TEST_F(RoomWindowTest, HostListsAreCutToWhatARoomHolds) {
    join();
    QStringList people;
    // Twenty members and thirty settings are more than a room holds. The window keeps 17 settings
    // rows and 16 member rows.
    for (int i = 0; i < 20; ++i) {
        people.append(memberRowText(false, QStringLiteral("P%1").arg(i), "os", "1.2.3.4",
                                    "10.0.0.1", " ", QString::number(40000 + i)));
    }
    QString manySettings = QStringLiteral("RoomSettingsUpdate~30~");
    for (int i = 0; i < 30; ++i) {
        manySettings += QStringLiteral("C%1~V%1~").arg(i);
    }
    hostSays({manySettings, memberListLine(people)});
    EXPECT_EQ(m_window->settings().rowCount(), 17);
    EXPECT_EQ(m_window->members().rowCount(), 16);

    // Counts that promise more than the line holds: only complete rows, nothing past the end.
    hostSays({"RoomSettingsUpdate~9~Game~Duke Nukem 3D~SourcePort",
              "UserRoomSettingsUpdate~99999999999999999999~0~Duke~os~ ~1~ ~~23513~1~Half"});
    EXPECT_EQ(m_window->settings().rowCount(), 1);
    EXPECT_EQ(m_window->members().rowCount(), 0);
    // A count of 3 with only one complete row keeps that row.
    hostSays({"UserRoomSettingsUpdate~3~0~Duke~os~ ~1~ ~~23513~1~Half"});
    EXPECT_EQ(m_window->members().rowCount(), 1);
}

TEST_F(RoomWindowTest, FloodOfListUpdatesIsAppliedAsTheLatest) {
    join();
    int settingsResets = 0;
    QObject::connect(&m_window->settings(), &QAbstractItemModel::modelReset,
                     [&] { ++settingsResets; });
    const int flood = 3000;
    QByteArray burst;
    for (int i = 1; i <= flood; ++i) {
        // 3000 settings lines and 3000 member lists, each framed by net::encodeLine and sent as
        // one raw burst.
        burst += QByteArray::fromStdString(net::encodeLine(
            hDukeSettingsLine("Team Dukematch", QStringLiteral("%1/8").arg(i)).toStdString()));
        burst += QByteArray::fromStdString(
            net::encodeLine(threePeopleLine(QString::number(i)).toStdString()));
    }
    m_host.sendRaw(burst);
    hostSays({});
    EXPECT_EQ(m_window->settings().cell(3, 1), QStringLiteral("%1/8").arg(flood));
    EXPECT_EQ(m_window->members().cell(1, membercol::kRemotePort), QString::number(flood));
    // Fewer than 300 model resets for 3000 settings lines: the window applies a flood as its
    // latest values, not line by line.
    EXPECT_LT(settingsResets, flood / 10);
}

TEST_F(RoomWindowTest, SettingsPassOverWhileTheGameRuns) {
    join();
    hostSays({hDukeSettingsLine("Team Dukematch", "2/8")});
    m_window->setMemberGameRunning(true);
    // While the game runs, Players stays 2/8, but the three-member list and the chat line are
    // still taken.
    hostSays({hDukeSettingsLine("Team Dukematch", "3/8"), threePeopleLine("1", true),
              "RoomChat~Duke~gg"});
    EXPECT_EQ(m_window->settings().cell(3, 1), "2/8");
    EXPECT_EQ(m_window->members().rowCount(), 3);
    EXPECT_TRUE(m_window->roomLog().lines().contains("Duke: gg"));
    m_window->setMemberGameRunning(false);
    // With the game stopped, the next settings line applies.
    hostSays({hDukeSettingsLine("Team Dukematch", "3/8")});
    EXPECT_EQ(m_window->settings().cell(3, 1), "3/8");
}

// Whether a source port shows the spectator box, the record-demo box and the team list.
struct ControlsCase {
    const char* sourcePort;
    bool spectator;
    bool recordDemo;
    bool team;
};

TEST_F(RoomWindowTest, ShownControlsFollowTheSourcePort) {
    // "Unknown" keeps the previous case's visibility, so it follows NBlood and expects all three
    // hidden.
    const ControlsCase cases[] = {{"NBlood", false, false, false},
                                  {"Unknown", false, false, false},  // keeps the last
                                  {"NetDuke32", false, false, true},
                                  {"hDuke", true, true, true}};
    for (const ControlsCase& c : cases) {
        SCOPED_TRACE(c.sourcePort);
        // Port "0" cannot connect, but the controls are set from the source port as the window
        // opens.
        m_window->openFor(target("0", c.sourcePort));
        EXPECT_EQ(m_window->spectatorBox().isShown(), c.spectator);
        EXPECT_EQ(m_window->recordDemoBox().isShown(), c.recordDemo);
        EXPECT_EQ(m_window->teamList().isShown(), c.team);
        m_window->close();
    }
}

TEST_F(RoomWindowTest, GameTypeOfAnNBloodRoomTouchesNoTeams) {
    join("NBlood");
    // An NBlood room announcing a team game type still gets no teams: the list stays hidden, empty
    // and disabled.
    hostSays({"RoomSettingsUpdate~4~Game~Blood Game~SourcePort~NBlood~Map~None~Players~2/8~",
              "YourGameTypeIs~NBlood~Team Dukematch"});
    EXPECT_FALSE(m_window->teamList().isShown());
    EXPECT_TRUE(m_window->teamList().entries().isEmpty());
    EXPECT_FALSE(m_window->teamList().isEnabled());
}

}  // namespace
}  // namespace quorvane::testing
