// Joining from a web link: reading the link, the start-up check of the command line, and the
// manual join window.
#include "LobbyFixture.h"

#include "lobby/ManualJoinWindow.h"
#include "lobby/WebLink.h"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

TEST(WebLinkParseTest, HostAndPortAreReadAndChecked) {
    struct Case {
        QString link;
        bool valid;
        QString host;
        QString port;
    };
    const Case cases[] = {
        {QStringLiteral("quorvex://1.2.3.4:8501"), true, "1.2.3.4", "8501"},
        {QStringLiteral("quorvex://1.2.3.4:8501/"), true, "1.2.3.4", "8501"},
        {QStringLiteral("quorvex://host-1.example.org:1/room/x"), true, "host-1.example.org", "1"},
        {QStringLiteral("quorvex://h:65535"), true, "h", "65535"},
        {QStringLiteral("quorvex://h:65536"), false, "h", "65536"},
        {QStringLiteral("quorvex://h:0"), false, "h", "0"},
        {QStringLiteral("quorvex://h:-1"), false, "h", "-1"},
        {QStringLiteral("quorvex://h:85x1"), false, "h", "85x1"},
        {QStringLiteral("quorvex://1.2.3.4"), false, "1.2.3.4", ""},
        {QStringLiteral("quorvex://:8501"), false, "", "8501"},
        {QStringLiteral("quorvex:"), false, "", ""},
        {QString(), false, "", ""},
        {QStringLiteral("quorvex://a;rm -rf:8501"), false, "a;rm -rf", "8501"},
        {QStringLiteral("quorvex://a b:8501"), false, "a b", "8501"},
        {QStringLiteral("quorvex://[::1]:8501"), false, "[", ""},
    };
    // Each expectation streams the link, so a failing case names its input.
    for (const Case& c : cases) {
        const WebLinkRoom room = parseWebLink(c.link);
        EXPECT_EQ(room.valid, c.valid) << c.link.toStdString();
        EXPECT_EQ(room.hostAddress, c.host) << c.link.toStdString();
        EXPECT_EQ(room.roomPort, c.port) << c.link.toStdString();
    }
}

// roomLinkText writes the scheme, the host, a colon and the decimal port with no trailing slash.
// Parsing that text gives back the same host and port strings.
TEST(RoomLinkTextTest, ALinkMadeForARoomReadsBackAsThatRoom) {
    const QString link = roomLinkText(QStringLiteral("203.0.113.7"), 8501);
    EXPECT_EQ(link, QStringLiteral("quorvex://203.0.113.7:8501"));
    const WebLinkRoom room = parseWebLink(link);
    EXPECT_TRUE(room.valid);
    EXPECT_EQ(room.hostAddress, QStringLiteral("203.0.113.7"));
    EXPECT_EQ(room.roomPort, QStringLiteral("8501"));
}

TEST(RoomLinkTextTest, OnlyWholeRoomLinksAreFoundInAChatLineAndNothingAroundThem) {
    struct Case {
        QString line;
        QStringList links;
    };
    const Case cases[] = {
        {QStringLiteral("bob: join quorvex://1.2.3.4:8501 now"), {"quorvex://1.2.3.4:8501"}},
        {QStringLiteral("quorvex://a.example:1,quorvex://b:2."),
         {"quorvex://a.example:1", "quorvex://b:2"}},
        // Whatever follows the port is the line's own text, never part of the link.
        {QStringLiteral("quorvex://1.2.3.4:8501\"><b>x</b>"), {"quorvex://1.2.3.4:8501"}},
        {QStringLiteral("quorvex://1.2.3.4:8501/room?<script>"), {"quorvex://1.2.3.4:8501"}},
        {QStringLiteral("<a href=\"quorvex://evil:1\">quorvex://good:2</a>"),
         {"quorvex://evil:1", "quorvex://good:2"}},
        {QStringLiteral("quorvex://1.2.3.4 and quorvex://h:99999 and quorvex://:1"), {}},
        {QStringLiteral("http://1.2.3.4:8501 QUORVEX://h:1"), {}},
        {QStringLiteral("quorvex://quorvex://h:5"), {"quorvex://h:5"}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const TextSpan& span : roomLinksIn(c.line)) {
            // span.start and span.length index into c.line, so mid gives back exactly the matched
            // text.
            found.append(c.line.mid(span.start, span.length));
        }
        EXPECT_EQ(found, c.links) << c.line.toStdString();
    }
}

// Each test starts with the nickname "alice", which is long enough to sign in (the last tests show
// that "a" is refused). A spy counts roomWindowRequested, so the tests can tell whether a room
// window was asked for.
class LaunchParametersTest : public LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        m_lobby->nickname().setText(QStringLiteral("alice"));
        // The spy is made after the base SetUp, so it watches the lobby that the fixture built,
        // and its count starts at zero in every test.
        m_opened = std::make_unique<QSignalSpy>(m_lobby.get(), &Lobby::roomWindowRequested);
    }
    std::unique_ptr<QSignalSpy> m_opened;
};

// The log line that CheckLaunchParameters writes before it tries to sign in.
const QString kTrying = QStringLiteral("Trying to join game room from web link click...");

// A link to a room that is not listed as protected signs in and fills m_target's host and port
// from the link, dropping the trailing slash. sourcePort keeps its old value, and the room opens
// without CheckRoomPass ever being sent.
TEST_F(LaunchParametersTest, ALinkConnectsThenOpensTheRoomWithoutAPasswordCheck) {
    m_target.sourcePort = QStringLiteral("NBlood");  // left as the last join set it
    m_lobby->CheckLaunchParameters(
        {QStringLiteral("-url"), QStringLiteral("quorvex://5.6.7.8:8600/")});
    EXPECT_EQ(m_lobby->log().lastLine(), kTrying);
    ASSERT_TRUE(waitUntil([&] { return m_opened->count() == 1; }));
    EXPECT_TRUE(m_lobby->isConnected());
    EXPECT_EQ(m_target.hostAddress, QStringLiteral("5.6.7.8"));
    EXPECT_EQ(m_target.roomPort, QStringLiteral("8600"));
    EXPECT_EQ(m_target.sourcePort, QStringLiteral("NBlood"));
    // Waiting for two lines means the loop checks real traffic to the master, not an empty list.
    ASSERT_TRUE(m_master.waitForLines(2));
    for (const QString& line : m_master.lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("CheckRoomPass"))) << line.toStdString();
    }
}

TEST_F(LaunchParametersTest, ALinkToAProtectedRoomAsksForThePasswordBeforeAnythingOpens) {
    m_dialogs.queueText(QStringLiteral("let me in"));
    m_lobby->CheckLaunchParameters(
        {QStringLiteral("-url"), QStringLiteral("quorvex://1.2.3.4:8501")});
    // Signed in, the lobby asks for the rooms; the link's room is listed as protected.
    ASSERT_TRUE(m_master.waitForLines(4));
    ASSERT_EQ(m_master.lines()[3], QStringLiteral("RequestRoomsList"));
    // Clearing the lines makes the next wait count only what the lobby sends after the rooms list
    // arrives.
    m_master.clearLines();
    m_master.sendLine(
        QStringLiteral("NewRoomsListUpdate~2~f0~5.5.5.5~1~other~Blood Game~NBlood~"
                       "1/8~b.map~Coop~3~No~6~8501~f13~f0~1.2.3.4~1~locked~"
                       "Blood Game~NBlood~1/8~b.map~Coop~3~No~7~8501~f13"));
    ASSERT_TRUE(m_master.waitForLines(1));
    // The line is CheckRoomPass, the listed room's 7, the typed password, the listed source port,
    // the host and the port, joined by '~'.
    EXPECT_EQ(m_master.lines().first(),
              QStringLiteral("CheckRoomPass~7~let me in~NBlood~1.2.3.4~8501"));
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_EQ(m_dialogs.shown()[0].caption, QStringLiteral("Room is Passworded"));
    pumpEvents(100ms);  // several join-watch ticks
    // No window opens while the password answer is pending.
    EXPECT_EQ(m_opened->count(), 0);

    // Only this reply, naming the same source port, host and port, lets the join go on and open
    // the room.
    m_master.sendLine(QStringLiteral("RoomPassCorrect~NBlood~1.2.3.4~8501"));
    ASSERT_TRUE(waitUntil([&] { return m_opened->count() == 1; }));
    EXPECT_EQ(m_target.hostAddress, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(m_target.sourcePort, QStringLiteral("NBlood"));
}

// The lobby is already signed in and holds the list, so CheckRoomPass is the first line the master
// sees. RoomPassIncorrect brings a second dialog, and nothing opens.
TEST_F(LaunchParametersTest, AWrongPasswordForALinkedRoomOpensNothing) {
    signIn();
    receive(
        {QStringLiteral("NewRoomsListUpdate~1~f0~1.2.3.4~1~locked~Duke Nukem 3D~hDuke~1/8~"
                        "E1L1~DM~2~No~7~8501~f13")});
    m_dialogs.queueText(QStringLiteral("guess"));
    m_lobby->CheckLaunchParameters(
        {QStringLiteral("-url"), QStringLiteral("quorvex://1.2.3.4:8501")});
    ASSERT_TRUE(m_master.waitForLines(1));
    // hDuke comes from the listed room's record, not from the link.
    EXPECT_EQ(m_master.lines().first(), QStringLiteral("CheckRoomPass~7~guess~hDuke~1.2.3.4~8501"));
    m_master.sendLine(QStringLiteral("RoomPassIncorrect"));
    ASSERT_TRUE(waitUntil([&] { return m_dialogs.shown().size() == 2; }));
    pumpEvents(100ms);
    EXPECT_EQ(m_opened->count(), 0);
}

TEST_F(LaunchParametersTest, ALinkClickedInChatJoinsAsAWebLinkDoes) {
    signIn();
    receive(
        {QStringLiteral("NewRoomsListUpdate~1~f0~1.2.3.4~1~locked~Duke Nukem 3D~hDuke~1/8~"
                        "E1L1~DM~2~No~7~8501~f13")});
    // An open room opens on the next watch tick; a protected one asks its password first.
    m_lobby->openRoomLink(QStringLiteral("quorvex://5.6.7.8:8600"));
    ASSERT_TRUE(waitUntil([&] { return m_opened->count() == 1; }));
    EXPECT_EQ(m_target.hostAddress, QStringLiteral("5.6.7.8"));
    EXPECT_EQ(m_target.roomPort, QStringLiteral("8600"));

    m_dialogs.queueText(QStringLiteral("pw"));
    m_lobby->openRoomLink(QStringLiteral("quorvex://1.2.3.4:8501"));
    ASSERT_TRUE(m_master.waitForLines(1));
    EXPECT_EQ(m_master.lines().first(), QStringLiteral("CheckRoomPass~7~pw~hDuke~1.2.3.4~8501"));
    // The count is still 1, because the protected room waits for a password answer that this test
    // never sends.
    EXPECT_EQ(m_opened->count(), 1);
}

// Only a lowercase "-url" followed by a link starts a join. An empty list, "-URL", or a bare link
// writes no log line, makes no connection and opens no window.
TEST_F(LaunchParametersTest, AnythingButExactlyDashUrlIsNotALink) {
    const QStringList before = m_lobby->log().lines();
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("-URL"), QStringLiteral("quorvex://h:1")},
          QStringList{QStringLiteral("quorvex://h:1")}}) {
        m_lobby->CheckLaunchParameters(arguments);
    }
    pumpEvents(100ms);
    // Comparing the whole log with the snapshot shows that not even kTrying was written.
    EXPECT_EQ(m_lobby->log().lines(), before);
    EXPECT_EQ(m_master.connectionCount(), 0);
    EXPECT_EQ(m_opened->count(), 0);
}

// Two sign-in failures. The nickname "a" is refused as too short before any connection is made.
// With the master stopped, connecting fails with CLIENT CONNECTION ERROR. Neither case opens a
// window or leaves roomOpenFlag set.
TEST_F(LaunchParametersTest, ALinkThatCannotSignInOpensNothing) {
    m_lobby->nickname().setText(QStringLiteral("a"));
    m_lobby->CheckLaunchParameters({QStringLiteral("-url"), QStringLiteral("quorvex://h:1")});
    // mid(1) skips the first log line, so the check covers exactly the two lines that follow it.
    EXPECT_EQ(m_lobby->log().lines().mid(1),
              (QStringList{kTrying, QStringLiteral("You must change your NickName before joining "
                                                   "the Main Server, its to small.")}));
    m_master.stop();
    m_lobby->nickname().setText(QStringLiteral("alice"));
    m_lobby->CheckLaunchParameters({QStringLiteral("-url"), QStringLiteral("quorvex://h:1")});
    ASSERT_TRUE(waitUntil([&] {
        return m_lobby->log().lastLine().startsWith(QStringLiteral("CLIENT CONNECTION ERROR"));
    }));
    pumpEvents(100ms);
    EXPECT_EQ(m_opened->count(), 0);
    EXPECT_FALSE(m_lobby->join().roomOpenFlag());
}

// A link with a bad host and port still signs in first. After connecting, the lobby logs the
// rejected link text and sets no target.
TEST_F(LaunchParametersTest, ABadLinkIsReportedAndJoinsNothing) {
    m_lobby->CheckLaunchParameters(
        {QStringLiteral("-url"), QStringLiteral("quorvex://evil$(x):99999")});
    ASSERT_TRUE(waitUntil([&] { return m_lobby->isConnected(); }));
    // The report comes only after sign-in, so the test waits for it separately.
    ASSERT_TRUE(waitUntil([&] { return m_lobby->log().lastLine().contains("web link"); }));
    EXPECT_EQ(m_lobby->log().lastLine(),
              QStringLiteral("The web link does not name a room that can be joined: "
                             "quorvex://evil$(x):99999"));
    pumpEvents(100ms);
    EXPECT_EQ(m_opened->count(), 0);
    EXPECT_TRUE(m_target.hostAddress.isEmpty());
}

TEST(ManualJoinWindowTest, ConnectHandsTheTypedAddressOverAndCloses) {
    JoinTarget target;
    target.sourcePort = QStringLiteral("hDuke");
    // The window writes into the target it was given, so the checks read target directly.
    ManualJoinWindow window(target);
    EXPECT_EQ(window.title(), QStringLiteral("Join a Room manually"));
    EXPECT_EQ(window.designedSize(), QSize(354, 84));
    EXPECT_EQ(window.note().join(QString()),
              QStringLiteral("Manual join is not implemented properly and will possibly give you "
                             "errors on launching the game or may not work a tall."));
    window.show();
    QSignalSpy opened(&window, &ManualJoinWindow::roomWindowRequested);
    window.pressConnect();  // the designed values
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(target.hostAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(target.roomPort, QStringLiteral("8501"));
    EXPECT_EQ(target.sourcePort, QStringLiteral("hDuke"));
    EXPECT_FALSE(window.isShown());

    // The window can be shown again, and values typed into the fields replace the defaults.
    window.show();
    window.ipAddressField().userEdit(QStringLiteral("10.0.0.9"));
    window.portField().userEdit(QStringLiteral("9000"));
    window.pressConnect();
    EXPECT_EQ(target.hostAddress, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(target.roomPort, QStringLiteral("9000"));
}

}  // namespace
}  // namespace quorvane::testing
