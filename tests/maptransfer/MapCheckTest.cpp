// The member's map check and fetch on loopback: against the real map file server for the lines
// and files a good host produces, and against a scripted host for every way a hostile one can
// misbehave. Whatever happens, "Ready" is enabled at the end and no partial file is left.
#include "MapTransferFixture.h"

#include "core/ConfigSections.h"
#include "maptransfer/MapCheck.h"
#include "maptransfer/MapFileServer.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <optional>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// The fixture builds the member's check with the member's config and log. "Ready" is taken to be
// the finished signal, which m_ready counts.
class MapCheckTest : public MapTransferTest {
  protected:
    void SetUp() override {
        MapTransferTest::SetUp();
        // The lambda copies m_memberSettings each time it is called, so an assignment made while a
        // check runs is seen at the check's next read. The settings-timing test relies on this.
        m_check = std::make_unique<MapCheck>(*m_memberConfig, m_memberLog,
                                             [this] { return m_memberSettings; });
        // The spy is made once per test, so each case clears it before running its own check.
        m_ready = std::make_unique<QSignalSpy>(m_check.get(), &MapCheck::finished);
    }

    // The host's map file server with the room's settings.
    void startHost(const QString& game, const QString& map) {
        // Host and member get the same settings, so the member asks for exactly the map the host
        // serves.
        m_hostSettings = roomSettings(game, map);
        m_memberSettings = m_hostSettings;
        m_server = std::make_unique<MapFileServer>(*m_hostConfig, m_hostLog,
                                                   [this] { return m_hostSettings; });
        // Port 0 lets the system choose a free port; tests read it back from port().
        ASSERT_TRUE(m_server->start(0));
    }

    // Runs the whole check against port; true once "Ready" has been enabled.
    bool runCheck(quint16 port) {
        // The check runs on the event loop. waitUntil keeps events flowing until finished has
        // fired or 20 s have passed.
        m_check->ClientUserMapCheckFileTransfer(QStringLiteral("127.0.0.1"), port);
        return waitUntil([this] { return m_ready->count() > 0; }, 20s);
    }

    QStringList successLines(qint64 size, const QString& map) const {
        // The full member log of a good fetch in order: request sent, length, content with its
        // actual length, a blank line, then success naming the saved file with native separators.
        return {
            QStringLiteral("Sent request to get file"),
            QStringLiteral("Received file length (%1 bytes)").arg(size),
            QStringLiteral("Received content of file, actual file length is %1 bytes").arg(size),
            QString(),
            QStringLiteral("Usermap transfer success: ") +
                QDir::toNativeSeparators(sandboxPath(QStringLiteral("member/") + map))};
    }

    std::unique_ptr<MapFileServer> m_server;
    std::unique_ptr<MapCheck> m_check;
    std::unique_ptr<QSignalSpy> m_ready;
};

// Answers a request with a script, then closes or leaves the member hanging.
class ScriptedHost : public QObject {
  public:
    // Listens on any free loopback port. For every accepted socket it waits for a chunk of data
    // holding a newline, then calls the hook, writes the fixed reply and closes when closeAfter is
    // set.
    ScriptedHost(QByteArray reply, bool closeAfter, std::function<void()> onRequest = {}) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [=, this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Counts accepted connections, so a test can prove the member never connected at
                // all.
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
                    // readAll throws away what it read, so the reply goes out only once a read
                    // holding a newline arrives.
                    if (!socket->readAll().contains('\n')) {
                        return;
                    }
                    if (onRequest) {
                        onRequest();
                    }
                    socket->write(reply);
                    if (closeAfter) {
                        // disconnectFromHost sends any bytes still waiting before it closes, so
                        // the member gets the whole reply and then the end of the stream.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections = 0;

  private:
    QTcpServer m_server;
};

TEST_F(MapCheckTest, FetchesAMissingMapWithEveryLineInOrder) {
    struct Case {
        const char* what;
        QString game;
        QString map;
        qint64 size;
    };
    // Sizes cover a map of 200 KiB + 3 that arrives in several reads, a tiny one, an empty one and
    // an upper-case extension.
    const Case cases[] = {
        {"duke", QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"), 200 * 1024 + 3},
        {"blood", QStringLiteral("Blood Game"), QStringLiteral("bl1.map"), 77},
        {"zero bytes", QStringLiteral("Duke Nukem 3D"), QStringLiteral("empty.map"), 0},
        {"capital extension", QStringLiteral("Duke Nukem 3D"), QStringLiteral("My Map.MAP"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // patternedBytes gives content of the exact size, so the byte comparison below checks
        // every position.
        const QByteArray content = patternedBytes(c.size);
        hostMap(c.map, content);
        startHost(c.game, c.map);
        // The log and the spy are reset per case, so the lines and the count compared are this
        // case's only.
        m_memberLog.reset();
        m_ready->clear();
        ASSERT_TRUE(runCheck(m_server->port()));
        EXPECT_EQ(m_memberLog.lines(), successLines(c.size, c.map));
        EXPECT_EQ(readFile(QStringLiteral("member/") + c.map), content);
        EXPECT_TRUE(QFileInfo::exists(sandboxPath(QStringLiteral("member/") + c.map)));
        // The member closes, so the host's connection ends well before its own limit.
        EXPECT_TRUE(waitUntil([this] { return m_server->connectionCount() == 0; }));
        // Exactly one finished per check.
        EXPECT_EQ(m_ready->count(), 1);
    }
    // One file per case and nothing else, so no temporary file was left behind.
    EXPECT_EQ(memberFolderEntries().size(), std::size(cases));
}

TEST_F(MapCheckTest, NeverReplacesAMapThePlayerAlreadyHas) {
    hostMap(QStringLiteral("dm1.map"), "the host's");
    writeFile(QStringLiteral("member/dm1.map"), "the player's own");
    startHost(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    ASSERT_TRUE(runCheck(m_server->port()));
    EXPECT_EQ(readFile(QStringLiteral("member/dm1.map")), "the player's own");
    // Both logs stay empty: the member saw its own file, logged nothing and never connected to the
    // host.
    EXPECT_TRUE(m_memberLog.lines().isEmpty());
    EXPECT_TRUE(m_hostLog.lines().isEmpty());  // never even asked
}

TEST_F(MapCheckTest, AFileThatAppearsWhileConnectedIsReplacedByTheHostsCopy) {
    // Stretching the wait leaves room to create the file after the member connects but before it
    // sends its request.
    timing::setTimeScaleForTests(0.2);  // a second between connecting and the request
    hostMap(QStringLiteral("dm1.map"), "the host's");
    startHost(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    m_check->ClientUserMapCheckFileTransfer(QStringLiteral("127.0.0.1"), m_server->port());
    // The file is written only once the host has the connection, so it appears after the member
    // has connected.
    ASSERT_TRUE(waitUntil([this] { return m_server->connectionCount() == 1; }, 10s));
    writeFile(QStringLiteral("member/dm1.map"), "someone else's");
    ASSERT_TRUE(waitUntil([this] { return m_ready->count() > 0; }, 20s));
    // 10 is the length of "the host's". The member first deletes the file that appeared and logs
    // that it did, then runs the usual fetch.
    QStringList expected = successLines(10, QStringLiteral("dm1.map"));
    expected.prepend(QStringLiteral("Deleted old file"));
    EXPECT_EQ(m_memberLog.lines(), expected);
    EXPECT_EQ(readFile(QStringLiteral("member/dm1.map")), "the host's");
}

TEST_F(MapCheckTest, ReadsTheSettingsAfterTheFirstWaitAndFetchesNothingWithoutAUserMap) {
    const RoomSettings duke =
        roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("a.map"));
    struct Case {
        const char* what;
        RoomSettings settings;
    };
    // None of these settings yields a user map to fetch: no settings, settings cut to the first
    // two rows so no map row is left, a map name without .map, and a game the check does not fetch
    // for.
    const Case cases[] = {
        {"no settings yet", {}},
        {"no map row", RoomSettings(duke.begin(), duke.begin() + 2)},
        {"map of the game", roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("E1L1"))},
        {"other game", roomSettings(QStringLiteral("Shadow Warrior"), QStringLiteral("a.map"))},
    };
    // The host would serve a one-byte map, so any fetch would show both as a connection and as a
    // file.
    ScriptedHost host(encodeMapLength(1) + "x", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_memberSettings = c.settings;
        m_ready->clear();
        ASSERT_TRUE(runCheck(host.port()));
        // No connection at all: each case is settled before the member connects.
        EXPECT_EQ(host.connections, 0);
        EXPECT_TRUE(m_memberLog.lines().isEmpty());
    }
    // Settings that arrive during the first wait are the ones used.
    m_memberSettings.clear();
    m_ready->clear();
    m_check->ClientUserMapCheckFileTransfer(QStringLiteral("127.0.0.1"), host.port());
    // The settings are set after the call returns but before the event loop runs again, so the
    // check can only see them if it reads them after its first wait.
    m_memberSettings = duke;
    ASSERT_TRUE(waitUntil([this] { return m_ready->count() > 0; }, 20s));
    EXPECT_EQ(host.connections, 1);
    // The host's single "x" was saved under the map name from the late settings.
    EXPECT_EQ(readFile(QStringLiteral("member/a.map")), "x");
}

TEST_F(MapCheckTest, AHostileHostLeavesNoFileAndReadyIsEnabled) {
    const QString fail = QStringLiteral("Error getting UserMap file.");
    const QString sent = QStringLiteral("Sent request to get file");
    const auto lengthLine = [](qint64 length) {
        return QStringLiteral("Received file length (%1 bytes)").arg(length);
    };
    enum class Then { Close, Hang, HangButRefusedAtOnce };
    struct Case {
        const char* what;
        QByteArray reply;
        Then then;
        QStringList lines;
    };
    // Each case fixes the host's reply, what it does afterwards and the exact member log. A length
    // that cannot be accepted is still logged as received before the fetch fails.
    const Case cases[] = {
        {"closed before the length", {}, Then::Close, {sent, QString(), fail}},
        {"cut mid-content",
         encodeMapLength(100) + QByteArray(50, 'x'),
         Then::Close,
         {sent, lengthLine(100), QString(), fail}},
        {"length of 2^40",
         encodeMapLength(1LL << 40) + QByteArray(1000, 'x'),
         Then::HangButRefusedAtOnce,
         {sent, lengthLine(1LL << 40), QString(), fail}},
        {"negative length",
         encodeMapLength(-5) + QByteArray(10, 'x'),
         Then::HangButRefusedAtOnce,
         {sent, lengthLine(-5), QString(), fail}},
        {"one byte over the limit",
         encodeMapLength(kMaxMapBytes + 1) + "x",
         Then::HangButRefusedAtOnce,
         {sent, lengthLine(kMaxMapBytes + 1), QString(), fail}},
        {"silent", {}, Then::Hang, {sent, QString(), fail}},
        {"stalled mid-content",
         encodeMapLength(100) + QByteArray(10, 'x'),
         Then::Hang,
         {sent, lengthLine(100), QString(), fail}},
    };
    m_memberSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scale is set again in every case because the previous case's hook may have left it
        // at 1.0.
        timing::setTimeScaleForTests(kMapTimeScale);
        // A refused length must end the fetch at once: from the reply on, the stall limit is the
        // real 30 s, longer than the test waits.
        ScriptedHost host(c.reply, c.then == Then::Close, [&c] {
            if (c.then == Then::HangButRefusedAtOnce) {
                timing::setTimeScaleForTests(1.0);
            }
        });
        m_memberLog.reset();
        m_ready->clear();
        ASSERT_TRUE(runCheck(host.port()));
        EXPECT_EQ(m_memberLog.lines(), c.lines);
        // An empty member folder after every case shows that no partial file was kept.
        EXPECT_EQ(memberFolderEntries(), QStringList());
    }
}

TEST_F(MapCheckTest, GivesUpOnAHostThatDripsTheMapBelowTheTransferFloor) {
    // A byte every tenth of the stall limit: never a stall, far below the floor.
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost, 0));
    QTimer drip;
    // The member's request is read and dropped; a length of 1000 is announced and the timer starts
    // dripping single bytes.
    QObject::connect(&host, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = host.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            socket->readAll();
            socket->write(encodeMapLength(1000));
            QObject::connect(&drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            // At a tenth of the stall limit per byte, 1000 bytes would take 100 stall periods, so
            // the check has to give up on its own transfer floor and not on a stall.
            drip.start(timing::scaled(timing::kTransferStall) / 10);
        });
    });
    m_memberSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    ASSERT_TRUE(runCheck(host.serverPort()));
    EXPECT_EQ(m_memberLog.lines(),
              QStringList({QStringLiteral("Sent request to get file"),
                           QStringLiteral("Received file length (1000 bytes)"), QString(),
                           QStringLiteral("Error getting UserMap file.")}));
    // Nothing is left in the member folder after giving up.
    EXPECT_EQ(memberFolderEntries(), QStringList());
}

TEST_F(MapCheckTest, AMapNameThatIsNotABareFileNameIsNeverFetched) {
    const QString absolute = sandboxPath(QStringLiteral("elsewhere/abs.map"));
    ASSERT_TRUE(QDir(sandboxPath()).mkpath(QStringLiteral("elsewhere")));
    ScriptedHost host(encodeMapLength(1) + "x", true);
    // A relative name reaching the parent folder, an absolute path and Con.map, which uses a
    // reserved device name on Windows, must each be refused before any connection is made.
    for (const QString& map : {QStringLiteral("../x.map"), absolute, QStringLiteral("Con.map")}) {
        SCOPED_TRACE(map.toStdString());
        m_memberSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), map);
        m_memberLog.reset();
        m_ready->clear();
        ASSERT_TRUE(runCheck(host.port()));
        // The log holds a blank line and then the refusal, quoting the name exactly as the room
        // gave it.
        EXPECT_EQ(m_memberLog.lines(),
                  QStringList({QString(), QStringLiteral("The room's map name is not a plain file "
                                                         "name; it was not fetched: ") +
                                              map}));
    }
    // Across all three names the host never saw a connection.
    EXPECT_EQ(host.connections, 0);
    EXPECT_FALSE(QFileInfo::exists(sandboxPath(QStringLiteral("x.map"))));
    EXPECT_FALSE(QFileInfo::exists(absolute));
    EXPECT_EQ(memberFolderEntries(), QStringList());
}

TEST_F(MapCheckTest, ReportsAnUnreachableHostOrAFileItCannotCreate) {
    m_memberSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    quint16 closedPort = 0;
    {
        // Opening and then closing a listener yields a port that was just free and has no
        // listener, so the connect is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    ASSERT_TRUE(runCheck(closedPort));
    EXPECT_EQ(m_memberLog.lines(),
              QStringList({QStringLiteral("Unable to get/transfer the UserMap file because cannot "
                                          "connect to the Room owners Host TCP port 27020.")}));

    // A user-map folder that does not exist: nothing can be created, and "Ready" still comes.
    ASSERT_TRUE(m_memberConfig->writeText(configsection::kUsermaps,
                                          QStringLiteral("Duke3d Usermaps Path"),
                                          sandboxPath(QStringLiteral("no such folder"))));
    ScriptedHost host(encodeMapLength(1) + "x", true);
    m_memberLog.reset();
    m_ready->clear();
    ASSERT_TRUE(runCheck(host.port()));
    EXPECT_EQ(m_memberLog.lines(),
              QStringList({QString(), QStringLiteral("Error getting UserMap file.")}));
    // The check does not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(sandboxPath(QStringLiteral("no such folder"))));
}

TEST_F(MapCheckTest, GivesUpOnAConnectThatNeverCompletes) {
    // A listener whose backlog is full and that never accepts: the system drops further SYNs,
    // so a connect neither succeeds nor fails by itself.
    QTcpServer full;
    // A backlog of 0 with accepting paused means the system queues only a few connections and
    // leaves later ones hanging.
    full.setListenBacklogSize(0);
    ASSERT_TRUE(full.listen(QHostAddress::LocalHost, 0));
    full.pauseAccepting();
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // Fillers connect one at a time until one stays pending for 300 ms, eight at most.
    for (int i = 0; i < 8; ++i) {
        auto filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(QStringLiteral("127.0.0.1"), full.serverPort());
        QTcpSocket* socket = filler.get();
        fillers.push_back(std::move(filler));
        const bool connected = waitUntil(
            [socket] { return socket->state() == QAbstractSocket::ConnectedState; }, 300ms);
        if (!connected) {
            break;
        }
    }
    // If all eight connected, the last one is in ConnectedState, and the assertion stops the test
    // with its message.
    ASSERT_EQ(fillers.back()->state(), QAbstractSocket::ConnectingState) << "backlog never filled";
    m_memberSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    // finished arriving within 20 s shows that the check ends a hanging connect by itself and logs
    // it the same way as a refused connect.
    ASSERT_TRUE(runCheck(full.serverPort()));
    EXPECT_EQ(m_memberLog.lines(),
              QStringList({QStringLiteral("Unable to get/transfer the UserMap file because cannot "
                                          "connect to the Room owners Host TCP port 27020.")}));
}

}  // namespace
}  // namespace quorvane::testing
