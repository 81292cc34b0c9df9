// Two whole programs against the real quorvane-master on loopback: signing in, the users list,
// chat, rooms advertised by test hosts, and joins of open and protected rooms, one of them
// fetching its map from a local web server.
#include "MapWebServer.h"

#include "core/Timing.h"
#include "fakes/ScriptedDialogs.h"
#include "lobby/RoomsList.h"
#include "shell/Program.h"
#include "support/MasterProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// A host as the master server sees it: signed in, advertising one room.
class TestHost {
  public:
    // Connects to the master on loopback and writes three CRLF-ended commands in one write: the
    // version check, the nickname, and the room advertisement with the listing's fields joined by
    // '~'. It returns false if the connection or the write takes more than 5 seconds. No reply is
    // read, so callers poll a program's rooms list to learn when the room is listed.
    bool advertise(quint16 masterPort, const QString& nickname, const QStringList& listing) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), masterPort);
        if (!m_socket.waitForConnected(5000)) {
            return false;
        }
        m_socket.write("ClientVersionCheck~Quorvex 3836\r\nAddNickName~" + nickname.toUtf8() +
                       "~testhost\r\nAdvertiseRoom~" + nickname.toUtf8() + "~" +
                       listing.join(u'~').toUtf8() + "\r\n");
        // This only confirms that the bytes left the local socket, not that the master accepted
        // them.
        return m_socket.waitForBytesWritten(5000);
    }

  private:
    // A member rather than a local, so the host's connection stays open for as long as the
    // TestHost object lives.
    QTcpSocket m_socket;
};

// Each test gets its own master process and scaled timing. Every Program it starts is owned here,
// so they can all be destroyed in TearDown.
class RealMasterTest : public SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // TearDown puts the scale back to 1.0, so later tests in the same binary run at normal
        // speed.
        timing::setTimeScaleForTests(0.05);
        if (!m_master.start()) {
            GTEST_SKIP() << "quorvane-master is not built";
        }
    }
    void TearDown() override {
        // Every Program is destroyed while the time scale is still reduced and before the m_master
        // member itself is destroyed.
        m_programs.clear();
        timing::setTimeScaleForTests(1.0);
    }

    // Each program gets a sandbox folder named after its nickname, holding its own config file,
    // applications folder and mimeapps list, so two programs in one test never share settings. A
    // masterPort of 0 means the fixture's master. A test that runs its own master passes that
    // master's port.
    Program& startProgram(const QString& nickname, const QString& mapRepositoryUrl = {},
                          quint16 masterPort = 0) {
        const QString folder = sandboxPath(nickname);
        QDir().mkpath(folder);
        ProgramOptions options{QDir(folder).filePath(QStringLiteral("quorv.cfg")), {}, {}};
        LobbyOptions lobby;
        lobby.masterAddress = QStringLiteral("127.0.0.1");
        lobby.masterPort = masterPort != 0 ? masterPort : m_master.port();
        lobby.mapRepositoryUrl = mapRepositoryUrl;
        lobby.applicationsFolder = QDir(folder).filePath(QStringLiteral("applications"));
        lobby.mimeAppsPath = QDir(folder).filePath(QStringLiteral("mimeapps.list"));
        // Programs are held through unique_ptr, so the reference returned below stays valid when
        // later calls grow the vector.
        m_programs.push_back(std::make_unique<Program>(options, lobby, m_dialogs));
        Program& program = *m_programs.back();
        program.start();
        // Typed where players type it; the main window's field follows.
        program.networkingWindow().nicknameField().userEdit(nickname);
        return program;
    }

    // Presses Connect and waits for the lobby to report a connection. Because this helper returns
    // void, a failed ASSERT here ends only the helper, not the calling test.
    static void signIn(Program& program) {
        program.lobby().pressConnect();
        ASSERT_TRUE(waitUntil([&] { return program.lobby().isConnected(); }));
    }

    // Sorted, so comparisons with an expected list do not depend on the order the master sends
    // users in.
    static QStringList users(Program& program) {
        QStringList names;
        for (int row = 0; row < program.lobby().users().rowCount(); ++row) {
            names.append(program.lobby().users().cell(row, 0));
        }
        names.sort();
        return names;
    }

    // Returns -1 when no row carries that room name; tests treat a result of 0 or more as
    // "listed".
    static int rowOf(Program& program, const QString& roomName) {
        const Table& rooms = program.lobby().rooms();
        for (int row = 0; row < rooms.rowCount(); ++row) {
            if (rooms.cell(row, kRoomNameColumn) == roomName) {
                return row;
            }
        }
        return -1;
    }

    MasterProcess m_master;
    // One scripted-dialog source is shared by every program a test starts, so queued answers go to
    // whichever program asks first.
    ScriptedDialogs m_dialogs;
    std::vector<std::unique_ptr<Program>> m_programs;
};

TEST_F(RealMasterTest, TwoProgramsSignInSeeEachOtherAndChat) {
    Program& alice = startProgram(QStringLiteral("alice"));
    Program& bob = startProgram(QStringLiteral("bob"));
    signIn(alice);
    signIn(bob);
    const QStringList both{QStringLiteral("alice"), QStringLiteral("bob")};
    // On failure, streams both users lists and alice's log to show how far sign-in got.
    ASSERT_TRUE(waitUntil([&] { return users(alice) == both && users(bob) == both; }))
        << users(alice).join(u',').toStdString() << " / " << users(bob).join(u',').toStdString()
        << " / " << alice.lobby().log().lines().join(u'|').toStdString();
    EXPECT_EQ(alice.lobby().clientsConnected().text(), QStringLiteral("2"));

    alice.lobby().chatEntry().userEdit(QStringLiteral("hello bob"));
    alice.lobby().pressSend();
    const QString line = QStringLiteral("alice: hello bob");
    ASSERT_TRUE(waitUntil([&] {
        return alice.lobby().log().lastLine() == line && bob.lobby().log().lastLine() == line;
    }));
    // Pumps a little longer after both programs show the line, so a late duplicate of alice's own
    // message would have time to arrive before the count below.
    pumpEvents(100ms);
    EXPECT_EQ(alice.lobby().log().lines().count(line), 1);  // relayed once, never echoed

    m_programs.pop_back();  // bob leaves
    ASSERT_TRUE(waitUntil([&] { return users(alice) == QStringList{QStringLiteral("alice")}; }));
}

// Starts a second master with a --motd file and points alice at it instead of the fixture's
// master. Notices are picked out of the log by their "*** " prefix. The file's two lines become
// exactly two notices; its trailing newline adds none.
TEST_F(RealMasterTest, TheMessageOfTheDayReachesTheLogSetApartFromChat) {
    const QString motd =
        writeFile(QStringLiteral("motd.txt"), "Welcome to the Friday server.\nBe nice.\n");
    MasterProcess master;
    ASSERT_TRUE(master.start(QStringLiteral("127.0.0.1"), {QStringLiteral("--motd"), motd}));
    Program& alice = startProgram(QStringLiteral("alice"), {}, master.port());
    signIn(alice);
    const auto notices = [&] { return alice.lobby().log().lines().filter(QStringLiteral("*** ")); };
    ASSERT_TRUE(waitUntil([&] { return notices().size() == 2; }))
        << alice.lobby().log().lines().join(u'\n').toStdString();
    EXPECT_EQ(notices(), (QStringList{QStringLiteral("*** Welcome to the Friday server."),
                                      QStringLiteral("*** Be nice.")}));
}

TEST_F(RealMasterTest, TheLongestNicknameTheLobbyLetsThroughSignsIn) {
    // 32 characters, one of them sent as "?": the server's own limit, exactly.
    const QString nickname = QStringLiteral("Caf\u00e9-") + QStringLiteral("x").repeated(27);
    Program& program = startProgram(nickname);
    signIn(program);
    // The users list shows é replaced by "?", not dropped, so the shown name still has 32
    // characters.
    const QString shown = QStringLiteral("Caf?-") + QStringLiteral("x").repeated(27);
    EXPECT_TRUE(waitUntil([&] { return users(program) == QStringList{shown}; }))
        << users(program).join(u',').toStdString();
}

// Disabling the get-rooms button stands for a game starting. While it is disabled, a room
// advertised by a second host must not reach the list. Once the button is enabled again, that room
// must arrive by push alone.
TEST_F(RealMasterTest, ListsAreHeldDuringAGameAndTheCurrentOneComesWhenItEnds) {
    Program& alice = startProgram(QStringLiteral("alice"));
    signIn(alice);
    TestHost first;
    ASSERT_TRUE(first.advertise(
        m_master.port(), QStringLiteral("firsthost"),
        {"0", "8600", "First", "Blood Game", "NBlood", "1/8", "E1M1.MAP", "BB", "2", "No", ""}));
    ASSERT_TRUE(waitUntil([&] { return rowOf(alice, QStringLiteral("First")) >= 0; }));

    alice.lobby().getRoomsListButton().setEnabled(false);  // a game starts
    pumpEvents(100ms);
    TestHost second;
    ASSERT_TRUE(second.advertise(
        m_master.port(), QStringLiteral("secondhost"),
        {"0", "8700", "Second", "Blood Game", "NBlood", "1/8", "E1M2.MAP", "BB", "2", "No", ""}));
    pumpEvents(1500ms);  // past the master's push interval
    EXPECT_EQ(rowOf(alice, QStringLiteral("Second")), -1) << "nothing pushed during the game";

    // Only a push can bring the list now.
    alice.lobby().stopRoomsListRefresh();
    alice.lobby().getRoomsListButton().setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return rowOf(alice, QStringLiteral("Second")) >= 0; }, 1000ms));
}

TEST_F(RealMasterTest, AdvertisedRoomsAreListedAndJoined) {
    // The map the open room plays, on a local map repository.
    QDir(sandboxPath()).mkpath(QStringLiteral("web/bloodcontent/uploaded_files"));
    // A 200000-byte map. The progress bar must report this exact size at some point during the
    // download.
    const QByteArray map(200000, 'b');
    writeFile(QStringLiteral("web/bloodcontent/uploaded_files/cryptic.map"), map);
    // Serves the sandbox's web folder over HTTP. Its URL becomes alice's map repository, which
    // supplies cryptic.map from bloodcontent/uploaded_files.
    PythonWebServer web;
    ASSERT_TRUE(web.start(sandboxPath(QStringLiteral("web"))));

    TestHost openHost;
    TestHost lockedHost;
    ASSERT_TRUE(openHost.advertise(m_master.port(), QStringLiteral("openhost"),
                                   {"0", "8600", "Open Blood", "Blood Game", "NBlood", "1/8",
                                    "cryptic.map", "", "", "No", ""}));
    // The leading "1" makes this room private, which shows as the padlock checked below. The last
    // field, "opensesame", is the password accepted at the end, and it never appears among the
    // listed cells.
    ASSERT_TRUE(lockedHost.advertise(m_master.port(), QStringLiteral("lockedhost"),
                                     {"1", "8700", "Locked Duke", "Duke Nukem 3D", "hDuke", "2/4",
                                      "E1L1", "DukeMatch", "3", "Yes", "opensesame"}));

    Program& alice = startProgram(QStringLiteral("alice"), web.url());
    const QString folder = sandboxPath(QStringLiteral("alice"));
    QDir(folder).mkpath(QStringLiteral("duke"));
    QDir(folder).mkpath(QStringLiteral("blood"));
    writeFile(QStringLiteral("alice/hduke.exe"), "x");
    writeFile(QStringLiteral("alice/nblood.exe"), "x");
    // These settings satisfy the join checks: both user-map folders exist, both source ports are
    // ticked, and each points at an existing file. Without them, double-clicking a room only logs
    // a set-up block (see RoomJoinTest).
    ConfigStore& config = alice.config();
    ASSERT_TRUE(config.writeText("Usermaps Directorys", "Duke3d Usermaps Path", folder + "/duke"));
    ASSERT_TRUE(config.writeText("Usermaps Directorys", "Blood Usermaps Path", folder + "/blood"));
    ASSERT_TRUE(config.writeText("GamePath", "hDuke Path", folder + "/hduke.exe"));
    ASSERT_TRUE(config.writeText("GamePath", "nBlood Path", folder + "/nblood.exe"));
    ASSERT_TRUE(config.writeBool("GamePath", "hDuke Checkbox", true));
    ASSERT_TRUE(config.writeBool("GamePath", "nBlood Checkbox", true));

    signIn(alice);
    alice.lobby().pressGetRoomsList();
    // Waits for both hosts' rooms before any row index is taken.
    ASSERT_TRUE(waitUntil([&] { return alice.lobby().rooms().rowCount() == 2; }));
    const Table& rooms = alice.lobby().rooms();
    const int open = rowOf(alice, QStringLiteral("Open Blood"));
    const int locked = rowOf(alice, QStringLiteral("Locked Duke"));
    ASSERT_GE(open, 0);
    ASSERT_GE(locked, 0);
    QStringList lockedRow = rooms.row(locked);
    // The id column must be filled, but the test does not fix its value. The id and the unused
    // column are cleared so the rest of the row can be compared exactly.
    EXPECT_FALSE(lockedRow[kIdColumn].isEmpty());
    lockedRow[kIdColumn].clear();
    lockedRow[kNotUsedColumn].clear();
    EXPECT_EQ(lockedRow, (QStringList{"", "Locked Duke", "Duke Nukem 3D", "hDuke", "2/4", "E1L1",
                                      "DukeMatch", "3", "Yes", "", "8700", "127.0.0.1", ""}));
    EXPECT_EQ(rooms.image(locked), kPadlockImage);
    EXPECT_EQ(rooms.image(open), Table::kNoImage);

    // The open room: its map comes from the repository first, then the room window opens.
    QVector<qint64> progress;
    // Records every value the transfer bar takes, so the test can check that it reached the full
    // map size.
    QObject::connect(&alice.lobby().fileTransfers(), &ProgressBar::changed,
                     [&] { progress.append(alice.lobby().fileTransfers().value()); });
    // Nothing listens on the advertised room ports, so the room window closes again soon after
    // opening: its showings are counted rather than caught while open.
    const quint64 showings = alice.roomWindow().showing();
    alice.lobby().doubleClickRoom(open);
    // The timeout is longer than elsewhere because the map download comes before the window opens.
    ASSERT_TRUE(waitUntil([&] { return alice.roomWindow().showing() == showings + 1; }, 10000ms));
    // The map lands in the Blood user-maps folder configured above, byte for byte.
    EXPECT_EQ(readFile(QStringLiteral("alice/blood/cryptic.map")), map);
    EXPECT_TRUE(progress.contains(map.size()));
    EXPECT_EQ(alice.lobby().fileTransfers().maximum(), 0);  // empty again
    EXPECT_EQ(alice.roomWindow().joinTarget().hostAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(alice.roomWindow().joinTarget().roomPort, QStringLiteral("8600"));
    EXPECT_EQ(alice.roomWindow().joinTarget().sourcePort, QStringLiteral("NBlood"));
    alice.roomWindow().close();

    // The protected room: a wrong password is refused, the right one opens it.
    m_dialogs.queueText(QStringLiteral("guess"));
    alice.lobby().doubleClickRoom(locked);
    ASSERT_TRUE(waitUntil([&] {
        return m_dialogs.texts().contains(
            QStringLiteral("Unable to join the room as the password you entered was incorrect!"));
    }));
    pumpEvents(200ms);
    // The count is unchanged, so the wrong password opened no room window.
    EXPECT_EQ(alice.roomWindow().showing(), showings + 1);
    m_dialogs.queueText(QStringLiteral("opensesame"));
    alice.lobby().doubleClickRoom(locked);
    ASSERT_TRUE(waitUntil([&] { return alice.roomWindow().showing() == showings + 2; }));
    EXPECT_EQ(alice.roomWindow().joinTarget().hostAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(alice.roomWindow().joinTarget().roomPort, QStringLiteral("8700"));
    EXPECT_EQ(alice.roomWindow().joinTarget().sourcePort, QStringLiteral("hDuke"));
}

}  // namespace
}  // namespace quorvane::testing
