// Joining from the rooms list: the set-up checks and their message blocks, the password check,
// the join watch and what reaches the member's room window.
#include "LobbyFixture.h"

#include "lobby/RoomsList.h"

#include <QDir>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// SetUp creates two map folders and three placeholder executables, but the config does not point
// at them yet. Tests that skip configureEverything see the lobby with nothing set up.
class RoomJoinTest : public LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        QDir(sandboxPath()).mkpath(QStringLiteral("duke-maps"));
        QDir(sandboxPath()).mkpath(QStringLiteral("blood-maps"));
        writeFile(QStringLiteral("hduke.exe"), "x");
        writeFile(QStringLiteral("netduke32.exe"), "x");
        writeFile(QStringLiteral("nblood.exe"), "x");
    }

    // Every port ticked and found, both user-map folders valid.
    void configureEverything() {
        set(QStringLiteral("Usermaps Directorys"), QStringLiteral("Duke3d Usermaps Path"),
            sandboxPath(QStringLiteral("duke-maps")));
        set(QStringLiteral("Usermaps Directorys"), QStringLiteral("Blood Usermaps Path"),
            sandboxPath(QStringLiteral("blood-maps")));
        // Each executable's name is the port name in lower case: "hDuke" → hduke.exe, "NetDuke32"
        // → netduke32.exe, "nBlood" → nblood.exe, matching the files SetUp writes. The config key
        // is "nBlood", while rooms list the port as "NBlood".
        for (const QString& port :
             {QStringLiteral("hDuke"), QStringLiteral("NetDuke32"), QStringLiteral("nBlood")}) {
            set(QStringLiteral("GamePath"), port + QStringLiteral(" Checkbox"),
                QStringLiteral("1"));
            set(QStringLiteral("GamePath"), port + QStringLiteral(" Path"),
                sandboxPath(port.toLower() + QStringLiteral(".exe")));
        }
    }

    void set(const QString& section, const QString& key, const QString& value) {
        // Like any ASSERT in a void helper, a failure here returns only from set, not from the
        // test.
        ASSERT_TRUE(m_config->writeText(section, key, value));
    }

    // A room record as the server lists it.
    static QString record(const QString& isPrivate, const QString& game, const QString& port,
                          const QString& map = QStringLiteral("E1L1"),
                          const QString& id = QStringLiteral("7")) {
        return QStringList{QStringLiteral("s"),
                           QStringLiteral("1.2.3.4"),
                           isPrivate,
                           QStringLiteral("Room"),
                           game,
                           port,
                           QStringLiteral("1/8"),
                           map,
                           QStringLiteral("DM"),
                           QStringLiteral("2"),
                           QStringLiteral("No"),
                           id,
                           QStringLiteral("8501"),
                           QStringLiteral("z")}
            .join(u'~');
    }

    void listRoom(const QString& isPrivate, const QString& game, const QString& port,
                  const QString& map = QStringLiteral("E1L1")) {
        // Each call leaves exactly one row, even when a test calls it more than once. An update
        // replaces the list rather than adding to it.
        m_lobby->UpdateTheRooms(QStringLiteral("NewRoomsListUpdate~1~") +
                                record(isPrivate, game, port, map));
        ASSERT_EQ(m_lobby->rooms().rowCount(), 1);
    }

    // Callers record the log's size before acting, so this returns only the lines the action
    // added.
    QStringList logSince(int count) const { return m_lobby->log().lines().mid(count); }
};

const QString kDuke = QStringLiteral("Duke Nukem 3D");
const QString kBlood = QStringLiteral("Blood Game");

// An open room needs no sign-in. With everything configured, the window request fires at once,
// with the target taken from the record, nothing logged and no dialog shown.
TEST_F(RoomJoinTest, AnOpenRoomWithEverythingSetUpOpensTheRoomWindowAtOnce) {
    configureEverything();
    listRoom(QStringLiteral("0"), kDuke, QStringLiteral("hDuke"));
    QSignalSpy opened(m_lobby.get(), &Lobby::roomWindowRequested);
    const int logged = static_cast<int>(m_lobby->log().lines().size());
    m_lobby->doubleClickRoom(0);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(m_target.hostAddress, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(m_target.roomPort, QStringLiteral("8501"));
    EXPECT_EQ(m_target.sourcePort, QStringLiteral("hDuke"));
    EXPECT_EQ(m_target.roomId, QStringLiteral("7"));
    EXPECT_TRUE(logSince(logged).isEmpty());
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(RoomJoinTest, AnIncompleteSetUpLogsItsBlockAndOpensNothing) {
    struct Case {
        const char* name;
        QString game;
        QString port;
        std::function<void()> spoil;
        QStringList block;
    };
    const QString setUpHDuke =
        QStringLiteral("Please set up the hDuke SourcePort first before joining a room.");
    const QString setUpNetDuke =
        QStringLiteral("Please set up the NetDuke32 SourcePort first before joining a room.");
    const QString setUpNBlood =
        QStringLiteral("Please set up the NBlood SourcePort first before joining a room.");
    const QString cannotJoin =
        QStringLiteral("You cannot join a game without setting up the game first!");
    const Case cases[] = {
        {"hDuke not ticked",
         kDuke,
         QStringLiteral("hDuke"),
         [this] {
             set(QStringLiteral("GamePath"), QStringLiteral("hDuke Checkbox"), QStringLiteral("0"));
         },
         {QStringLiteral("Your SourcePort for hDuke is not set up."), setUpHDuke}},
        {"NetDuke32 path gone",
         kDuke,
         QStringLiteral("NetDuke32"),
         [this] {
             set(QStringLiteral("GamePath"), QStringLiteral("NetDuke32 Path"),
                 sandboxPath(QStringLiteral("gone.exe")));
         },
         {QStringLiteral("Your SourcePort path location for NetDuke32 is not set up correctly."),
          setUpNetDuke}},
        {"Duke folder invalid",
         kDuke,
         QStringLiteral("hDuke"),
         [this] {
             set(QStringLiteral("Usermaps Directorys"), QStringLiteral("Duke3d Usermaps Path"),
                 sandboxPath(QStringLiteral("nowhere")));
         },
         {QStringLiteral("Your UserMaps directory location is invalid!"), cannotJoin}},
        {"nBlood not ticked",
         kBlood,
         QStringLiteral("NBlood"),
         [this] {
             set(QStringLiteral("GamePath"), QStringLiteral("nBlood Checkbox"),
                 QStringLiteral("0"));
         },
         {QStringLiteral("Your SourcePort for NBlood is not set up."), setUpNBlood}},
        {"nBlood path empty",
         kBlood,
         QStringLiteral("NBlood"),
         [this] { set(QStringLiteral("GamePath"), QStringLiteral("nBlood Path"), QString()); },
         {QStringLiteral("Your SourcePort path location for NBlood is not set up correctly."),
          setUpNBlood}},
        {"Blood folder empty",
         kBlood,
         QStringLiteral("NBlood"),
         [this] {
             set(QStringLiteral("Usermaps Directorys"), QStringLiteral("Blood Usermaps Path"),
                 QString());
         },
         {QStringLiteral("Your Blood game UserMaps directory location is invalid!"), cannotJoin}},
    };
    // Each spoiled setting is tried on an open room and on a private one. The set-up checks must
    // stop the join before any password is asked, so the queued "secret" is never sent to the
    // master.
    for (const Case& c : cases) {
        for (const QString& isPrivate : {QStringLiteral("0"), QStringLiteral("1")}) {
            configureEverything();
            c.spoil();
            listRoom(isPrivate, c.game, c.port);
            signIn();
            QSignalSpy opened(m_lobby.get(), &Lobby::roomWindowRequested);
            m_dialogs.queueText(QStringLiteral("secret"));
            const int logged = static_cast<int>(m_lobby->log().lines().size());
            m_lobby->doubleClickRoom(0);
            // The expected log is a blank line, the two-line block, then another blank line.
            EXPECT_EQ(logSince(logged), QStringList{QString()} + c.block + QStringList{QString()})
                << c.name;
            pumpEvents(50ms);
            EXPECT_EQ(opened.count(), 0) << c.name;
            EXPECT_TRUE(m_master.lines().isEmpty()) << c.name;  // no password check either
            // Clears the dialogs and rebuilds the lobby after setting the nickname, so the next
            // pass starts over.
            m_dialogs.clear();
            m_lobby->nickname().setText(QStringLiteral("alice"));
            makeLobby();
        }
    }
}

// Neither nDuke nor EDuke32 is among the three ports configureEverything sets up. Joining a room
// on either logs nothing and opens nothing.
TEST_F(RoomJoinTest, SourcePortsThatCannotBeLaunchedSayNothingAndOpenNothing) {
    configureEverything();
    for (const QString& port : {QStringLiteral("nDuke"), QStringLiteral("EDuke32")}) {
        listRoom(QStringLiteral("0"), kDuke, port);
        QSignalSpy opened(m_lobby.get(), &Lobby::roomWindowRequested);
        const int logged = static_cast<int>(m_lobby->log().lines().size());
        m_lobby->doubleClickRoom(0);
        pumpEvents(30ms);
        EXPECT_TRUE(logSince(logged).isEmpty()) << port.toStdString();
        EXPECT_EQ(opened.count(), 0) << port.toStdString();
    }
}

TEST_F(RoomJoinTest, NothingToJoinStillStartsTheWatch) {
    // Even with no rows to join, the double-click starts the join watch.
    m_lobby->doubleClickRoom(0);  // empty list
    EXPECT_TRUE(m_lobby->join().isJoinWatchRunning());
    configureEverything();
    listRoom(QStringLiteral("0"), kDuke, QStringLiteral("hDuke"));
    QSignalSpy opened(m_lobby.get(), &Lobby::roomWindowRequested);
    // Row -1 stands for no selection: no window request, and the target stays empty.
    m_lobby->doubleClickRoom(-1);  // no row selected
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(m_target.hostAddress.isEmpty());
}

TEST_F(RoomJoinTest, AProtectedRoomAsksTheServerAndOpensOnTheRightAnswer) {
    configureEverything();
    signIn();
    listRoom(QStringLiteral("1"), kBlood, QStringLiteral("NBlood"));
    QSignalSpy opened(m_lobby.get(), &Lobby::roomWindowRequested);
    m_dialogs.queueText(QStringLiteral("let me in"));
    m_lobby->doubleClickRoom(0);
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_EQ(m_dialogs.shown()[0].kind, QStringLiteral("text"));
    EXPECT_EQ(m_dialogs.shown()[0].caption, QStringLiteral("Room is Passworded"));
    EXPECT_EQ(m_dialogs.shown()[0].text, QStringLiteral("Please Enter the Password?"));
    ASSERT_TRUE(m_master.waitForLines(1));
    EXPECT_EQ(m_master.lines().first(),
              QStringLiteral("CheckRoomPass~7~let me in~NBlood~1.2.3.4~8501"));
    EXPECT_EQ(opened.count(), 0);

    // The answer's address wins over the list's.
    m_master.sendLine(QStringLiteral("RoomPassCorrect~NBlood~9.8.7.6~8600"));
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(m_target.hostAddress, QStringLiteral("9.8.7.6"));
    EXPECT_EQ(m_target.roomPort, QStringLiteral("8600"));
    EXPECT_EQ(m_target.sourcePort, QStringLiteral("NBlood"));
    // Once the window has been requested, the join watch has stopped and the room-open flag is
    // down again.
    EXPECT_FALSE(m_lobby->join().isJoinWatchRunning());
    EXPECT_FALSE(m_lobby->join().roomOpenFlag());
    pumpEvents(50ms);
    EXPECT_EQ(opened.count(), 1);  // once
}

TEST_F(RoomJoinTest, AWrongPasswordShowsTheMessageAndOpensNothing) {
    configureEverything();
    signIn();
    listRoom(QStringLiteral("1"), kDuke, QStringLiteral("NetDuke32"));
    QSignalSpy opened(m_lobby.get(), &Lobby::roomWindowRequested);
    // Cancelling on a first join sends an empty password, which shows as the adjacent "~~" in the
    // check line.
    m_dialogs.queueText(std::nullopt);  // cancelled on the first join: an empty password
    m_lobby->doubleClickRoom(0);
    ASSERT_TRUE(m_master.waitForLines(1));
    EXPECT_EQ(m_master.lines().first(), QStringLiteral("CheckRoomPass~7~~NetDuke32~1.2.3.4~8501"));
    m_master.sendLine(QStringLiteral("RoomPassIncorrect"));
    ASSERT_TRUE(waitUntil([&] { return m_dialogs.shown().size() == 2; }));
    EXPECT_EQ(m_dialogs.shown()[1].kind, QStringLiteral("message"));
    EXPECT_EQ(m_dialogs.shown()[1].text,
              QStringLiteral("Unable to join the room as the password you entered was incorrect!"));
    pumpEvents(50ms);
    EXPECT_EQ(opened.count(), 0);
}

// The cases run in order, and each one depends on the last. The box opens holding the previous
// password ("", then "first", then "second"). Whatever the box holds when it closes is sent, even
// if it was cancelled. Cancelling an untouched box sends "second" again, and emptying then
// confirming sends "".
TEST_F(RoomJoinTest, WhatTheBoxHoldsWhenItClosesIsSentConfirmedOrCancelled) {
    configureEverything();
    signIn();
    listRoom(QStringLiteral("1"), kDuke, QStringLiteral("hDuke"));
    struct Case {
        const char* name;
        std::function<void()> answer;
        QString opensWith;
        QString sent;
    };
    const Case cases[] = {
        {"typed and confirmed", [this] { m_dialogs.queueText(QStringLiteral("first")); }, "",
         "first"},
        {"typed, then cancelled",
         [this] { m_dialogs.queueCancelledText(QStringLiteral("second")); }, "first", "second"},
        {"cancelled untouched", [this] { m_dialogs.queueText(std::nullopt); }, "second", "second"},
        {"emptied and confirmed", [this] { m_dialogs.queueText(QString()); }, "second", ""},
    };
    for (const Case& c : cases) {
        m_dialogs.clear();
        m_master.clearLines();
        c.answer();
        m_lobby->doubleClickRoom(0);
        ASSERT_EQ(m_dialogs.shown().size(), 1u) << c.name;
        EXPECT_EQ(m_dialogs.shown()[0].initialText, c.opensWith) << c.name;
        ASSERT_TRUE(m_master.waitForLines(1)) << c.name;
        EXPECT_EQ(m_master.lines()[0], QStringLiteral("CheckRoomPass~7~") + c.sent +
                                           QStringLiteral("~hDuke~1.2.3.4~8501"))
            << c.name;
    }
}

TEST_F(RoomJoinTest, PasswordAnswersNobodyAskedForAreIgnored) {
    configureEverything();
    signIn();
    listRoom(QStringLiteral("1"), kBlood, QStringLiteral("NBlood"));
    QSignalSpy opened(m_lobby.get(), &Lobby::roomWindowRequested);
    // 3000 copies of a 55-byte pair (19 bytes for the refusal, 36 for the acceptance), so each
    // flood is 165000 bytes.
    QByteArray flood;
    for (int i = 0; i < 3000; ++i) {
        flood += "RoomPassIncorrect\r\nRoomPassCorrect~NBlood~6.6.6.6~666\r\n";
    }
    // A chat line after the flood tells when all of it has been handled.
    auto sendFlood = [&](const QByteArray& first, const QString& marker) {
        // "Globalchat~m~marker" shows in the log as "m: marker".
        m_master.sendRaw(first + flood + "Globalchat~m~" + marker.toLatin1() + "\r\n");
        return waitUntil(
            [&] { return m_lobby->log().lastLine() == QStringLiteral("m: ") + marker; });
    };
    // Before any check, then after a check was answered: nothing opens, no box.
    ASSERT_TRUE(sendFlood({}, QStringLiteral("before")));
    EXPECT_TRUE(m_dialogs.shown().empty());
    m_dialogs.queueText(QStringLiteral("pw"));
    m_lobby->doubleClickRoom(0);
    ASSERT_TRUE(m_master.waitForLines(1));
    // The leading refusal answers the pending check. Everything after it arrives with no check
    // pending and must change nothing: no second verdict, and no window opened for 6.6.6.6.
    ASSERT_TRUE(sendFlood("RoomPassIncorrect\r\n", QStringLiteral("after")));
    pumpEvents(30ms);  // join watch ticks
    // The password box and the one verdict on the pending check.
    EXPECT_EQ(m_dialogs.texts(),
              (QStringList{QStringLiteral("Please Enter the Password?"),
                           QStringLiteral("Unable to join the room as the password you entered "
                                          "was incorrect!")}));
    EXPECT_EQ(opened.count(), 0);
    EXPECT_NE(m_target.hostAddress, QStringLiteral("6.6.6.6"));
    EXPECT_FALSE(m_lobby->join().isPasswordCheckPending());
}

TEST_F(RoomJoinTest, AnUnreadableConfigurationIsReportedAndTheJoinGoesOnWithDefaults) {
    // A folder where the file should be: it exists but cannot be read as a file.
    QDir(sandboxPath()).mkpath(QStringLiteral("unreadable/quorv.cfg"));
    m_config = std::make_unique<ConfigStore>(sandboxPath(QStringLiteral("unreadable/quorv.cfg")));
    makeLobby();
    listRoom(QStringLiteral("0"), kDuke, QStringLiteral("hDuke"));
    const int logged = static_cast<int>(m_lobby->log().lines().size());
    m_lobby->doubleClickRoom(0);
    // The read error is logged first, without a leading blank line. The defaults leave no Duke
    // user-maps folder, so the usual framed "invalid folder" block follows.
    EXPECT_EQ(
        logSince(logged),
        (QStringList{QStringLiteral("There was an error trying to read the quorv.cfg file!  "
                                    "Try running the program with Admin Privilages! "),
                     QString(), QStringLiteral("Your UserMaps directory location is invalid!"),
                     QStringLiteral("You cannot join a game without setting up the game "
                                    "first!"),
                     QString()}));
}

TEST_F(RoomJoinTest, AShortPasswordAnswerReadsMissingFieldsAsEmpty) {
    configureEverything();
    signIn();
    listRoom(QStringLiteral("1"), kBlood, QStringLiteral("NBlood"));
    m_dialogs.queueText(QStringLiteral("pw"));
    m_lobby->doubleClickRoom(0);
    ASSERT_TRUE(m_lobby->join().isPasswordCheckPending());
    // Called directly rather than through the master socket, so its effects can be checked at
    // once. The missing host and port fields are read as empty. Straight after this call the
    // room-open flag is still up, whereas the full path checked earlier lowers it once the window
    // is requested.
    m_lobby->ReceiveMessage(QStringLiteral("RoomPassCorrect~NBlood"));
    EXPECT_TRUE(m_lobby->join().roomOpenFlag());
    EXPECT_EQ(m_target.sourcePort, QStringLiteral("NBlood"));
    EXPECT_TRUE(m_target.hostAddress.isEmpty());
    EXPECT_TRUE(m_target.roomPort.isEmpty());
}

}  // namespace
}  // namespace quorvane::testing
