// The host's map file server against members spoken for by hand on loopback: what is sent for
// which request, the limits that close a connection, transfers side by side, the cap on
// connections, and how much of a big map waits in memory for a member that does not read.
#include "MapTransferFixture.h"

#include "fakes/StuckReader.h"
#include "maptransfer/MapFileServer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpServer>

#include <cstdio>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

class MapFileServerTest : public MapTransferTest {
  protected:
    std::unique_ptr<MapFileServer> makeServer(RoomSettings* settings, MessageLog* log) {
        auto server =
            std::make_unique<MapFileServer>(*m_hostConfig, *log, [settings] { return *settings; });
        server->setPeerName([](const QString& address) {
            return address == QLatin1String("127.0.0.1") ? QStringLiteral("Ann") : QString();
        });
        EXPECT_TRUE(server->start(0));
        return server;
    }
};

TEST_F(MapFileServerTest, AnswersOnlyTheRequestForTheRoomsGameAndABareDotMapName) {
    const QByteArray map = patternedBytes(1234);
    hostMap(QStringLiteral("dm1.map"), map);
    hostMap(QStringLiteral("BIG.MAP"), "caps");
    hostMap(QStringLiteral("empty.map"), QByteArray());
    hostMap(QStringLiteral("E1L1"), "not a user map");
    writeFile(QStringLiteral("outside.map"), "outside the user-map folder");
    const QString host = QDir::toNativeSeparators(sandboxPath(QStringLiteral("host")));
    const QString sent = QStringLiteral("Sent file to a client ") + host + QDir::separator();
    const QByteArray length1234("\x00\x00\x00\x00\x00\x00\x04\xD2", 8);

    struct Case {
        const char* what;
        QString game;
        QString map;
        QString request;
        QByteArray reply;
        QStringList log;
    };
    const QString duke = QStringLiteral("Duke Nukem 3D");
    const QString blood = QStringLiteral("Blood Game");
    const Case cases[] = {
        {"duke map",
         duke,
         QStringLiteral("dm1.map"),
         QStringLiteral("RequestFile"),
         length1234 + map,
         {sent + QStringLiteral("dm1.map"), QStringLiteral("Sent dm1.map to Ann.")}},
        {"blood map",
         blood,
         QStringLiteral("dm1.map"),
         QStringLiteral("NBloodRequestFile"),
         length1234 + map,
         {sent + QStringLiteral("dm1.map"), QStringLiteral("Sent dm1.map to Ann.")}},
        {"zero bytes",
         duke,
         QStringLiteral("empty.map"),
         QStringLiteral("RequestFile"),
         QByteArray(8, '\0'),
         {sent + QStringLiteral("empty.map"), QStringLiteral("Sent empty.map to Ann.")}},
        {"capital extension",
         duke,
         QStringLiteral("BIG.MAP"),
         QStringLiteral("RequestFile"),
         encodeMapLength(4) + "caps",
         {sent + QStringLiteral("BIG.MAP"), QStringLiteral("Sent BIG.MAP to Ann.")}},
        {"wrong game", blood, QStringLiteral("dm1.map"), QStringLiteral("RequestFile"), {}, {}},
        {"other game",
         QStringLiteral("Shadow Warrior"),
         QStringLiteral("dm1.map"),
         QStringLiteral("RequestFile"),
         {},
         {}},
        {"trailing blank", duke, QStringLiteral("dm1.map"), QStringLiteral("RequestFile "), {}, {}},
        {"lower case", duke, QStringLiteral("dm1.map"), QStringLiteral("requestfile"), {}, {}},
        {"not a user map", duke, QStringLiteral("E1L1"), QStringLiteral("RequestFile"), {}, {}},
        {"missing file",
         duke,
         QStringLiteral("gone.map"),
         QStringLiteral("RequestFile"),
         {},
         {sent + QStringLiteral("gone.map")}},
        {"outside the folder",
         duke,
         QStringLiteral("../outside.map"),
         QStringLiteral("RequestFile"),
         {},
         {}},
        {"absolute name",
         duke,
         sandboxPath(QStringLiteral("outside.map")),
         QStringLiteral("RequestFile"),
         {},
         {}},
    };
    constexpr int kCases = static_cast<int>(std::size(cases));

    // Every case against a server of its own, all at once. A member that keeps its connection
    // open is closed by the host once the limit after the map (or for a request) has passed,
    // so what it holds then is the whole answer.
    std::vector<RoomSettings> settings(kCases);
    std::vector<std::unique_ptr<MessageLog>> logs;
    std::vector<std::unique_ptr<MapFileServer>> servers;
    std::vector<std::unique_ptr<RawMember>> members;
    for (int i = 0; i < kCases; ++i) {
        settings[i] = roomSettings(cases[i].game, cases[i].map);
        logs.push_back(std::make_unique<MessageLog>());
        servers.push_back(makeServer(&settings[i], logs.back().get()));
        members.push_back(std::make_unique<RawMember>(servers.back()->port()));
        members.back()->sendLine(cases[i].request);
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(members.begin(), members.end(),
                               [](const auto& member) { return member->closedByHost(); });
        },
        20s));
    for (int i = 0; i < kCases; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(members[i]->received, cases[i].reply);
        EXPECT_EQ(logs[i]->lines(), cases[i].log);
        EXPECT_EQ(servers[i]->connectionCount(), 0);
    }
}

TEST_F(MapFileServerTest, ServesMembersSideBySideSoOneThatNeverClosesBlocksNobody) {
    const QByteArray map = patternedBytes(300 * 1024);
    hostMap(QStringLiteral("dm1.map"), map);
    m_hostSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    timing::setTimeScaleForTests(1.0);  // nobody is closed for lingering during this test
    auto server = makeServer(&m_hostSettings, &m_hostLog);
    const QByteArray whole = encodeMapLength(map.size()) + map;

    RawMember lingering(server->port());
    RawMember first(server->port());
    RawMember second(server->port());
    lingering.sendLine(QStringLiteral("RequestFile"));
    ASSERT_TRUE(waitUntil([&] { return lingering.received.size() == whole.size(); }));
    first.sendLine(QStringLiteral("RequestFile"));
    second.sendLine(QStringLiteral("RequestFile"));
    ASSERT_TRUE(waitUntil([&] {
        return first.received.size() == whole.size() && second.received.size() == whole.size();
    }));
    EXPECT_EQ(first.received, whole);
    EXPECT_EQ(second.received, whole);
    EXPECT_EQ(lingering.socket.state(), QAbstractSocket::ConnectedState);
    // Each request is logged as the design has it, and each map sent names who got it.
    EXPECT_EQ(m_hostLog.lines().size(), 6);
    EXPECT_EQ(m_hostLog.lines().count(QStringLiteral("Sent dm1.map to Ann.")), 3);

    first.socket.disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return server->connectionCount() == 2; }));
    server->stop();
    EXPECT_TRUE(waitUntil([&] { return lingering.closedByHost() && second.closedByHost(); }));
    EXPECT_FALSE(server->isListening());
}

TEST_F(MapFileServerTest, TakesInAtMostSixteenConnectionsAndTheNextOneWhenOneEnds) {
    hostMap(QStringLiteral("dm1.map"), "map");
    m_hostSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    timing::setTimeScaleForTests(1.0);
    auto server = makeServer(&m_hostSettings, &m_hostLog);
    // Sixteen members on four machines, as many as one address may hold each.
    std::vector<std::unique_ptr<RawMember>> idle;
    for (int i = 0; i < MapFileServer::kMaxConnections; ++i) {
        idle.push_back(std::make_unique<RawMember>(server->port(),
                                                   QStringLiteral("127.0.0.%1").arg(2 + i / 4)));
    }
    ASSERT_TRUE(
        waitUntil([&] { return server->connectionCount() == MapFileServer::kMaxConnections; }));
    RawMember waiting(server->port());
    ASSERT_TRUE(waiting.waitConnected());  // the system accepts it; the server holds it back
    waiting.sendLine(QStringLiteral("RequestFile"));
    pumpEvents(200ms);
    EXPECT_EQ(server->connectionCount(), MapFileServer::kMaxConnections);
    EXPECT_TRUE(waiting.received.isEmpty());

    idle.front()->socket.disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return waiting.received == encodeMapLength(3) + "map"; }));
}

TEST_F(MapFileServerTest, AStrangerSquattingThePortHoldsFourPlacesAndAnHonestFetchGoesThrough) {
    const QByteArray map = patternedBytes(100 * 1024);
    hostMap(QStringLiteral("dm1.map"), map);
    m_hostSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    timing::setTimeScaleForTests(1.0);  // no silent connection reaches its request limit here
    auto server = makeServer(&m_hostSettings, &m_hostLog);
    std::vector<std::unique_ptr<RawMember>> squatters;
    for (int i = 0; i < 24; ++i) {
        squatters.push_back(std::make_unique<RawMember>(server->port(), "127.0.0.2"));
    }
    const auto closed = [&] {
        return std::count_if(squatters.begin(), squatters.end(),
                             [](const auto& s) { return s->closedByHost(); });
    };
    ASSERT_TRUE(waitUntil([&] { return closed() == 20; }, 3s));
    EXPECT_EQ(server->connectionCount(), MapFileServer::kMaxConnectionsPerAddress);

    RawMember honest(server->port());
    honest.sendLine(QStringLiteral("RequestFile"));
    EXPECT_TRUE(
        waitUntil([&] { return honest.received == encodeMapLength(map.size()) + map; }, 3s));
    pumpEvents(100ms);
    EXPECT_EQ(closed(), 20);  // the four it holds stay until their own limit
}

TEST_F(MapFileServerTest, ClosesAConnectionThatHasNotAskedSoonAfterTheMembersDesignedWait) {
    m_hostSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    auto server = makeServer(&m_hostSettings, &m_hostLog);
    // Lines that are not a request do not count as one.
    for (const char* says : {"", "hello"}) {
        SCOPED_TRACE(says);
        QElapsedTimer clock;
        clock.start();
        RawMember member(server->port());
        if (*says != '\0') {
            member.sendLine(QString::fromLatin1(says));
        }
        ASSERT_TRUE(waitUntil([&] { return member.closedByHost(); }));
        // A member asks kMapRequestDelay after connecting; a few seconds later is too late.
        EXPECT_GT(clock.elapsed(), timing::scaled(timing::kMapRequestDelay));
        EXPECT_LT(clock.elapsed(), timing::scaled(timing::kMapRequestDelay + 7s));
    }
}

TEST_F(MapFileServerTest, ClosesAConnectionThatSendsAnOverlongLine) {
    m_hostSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("dm1.map"));
    timing::setTimeScaleForTests(1.0);  // the request limit is 30 s: any close before is the line's
    auto server = makeServer(&m_hostSettings, &m_hostLog);
    RawMember member(server->port());
    member.socket.write(QByteArray(static_cast<qsizetype>(net::kMaxLineBytes) + 1, 'R'));
    EXPECT_TRUE(waitUntil([&] { return member.closedByHost(); }));
    EXPECT_EQ(server->connectionCount(), 0);
}

TEST_F(MapFileServerTest, KeepsOnlyAFewPiecesOfABigMapQueuedForAMemberThatDoesNotRead) {
    const QByteArray map = patternedBytes(24 * 1024 * 1024);
    hostMap(QStringLiteral("big.map"), map);
    m_hostSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("big.map"));
    timing::setTimeScaleForTests(1.0);
    auto server = makeServer(&m_hostSettings, &m_hostLog);

    QTcpSocket member;
    member.setReadBufferSize(1);  // reads nothing until told to
    member.connectToHost(QStringLiteral("127.0.0.1"), server->port());
    ASSERT_TRUE(member.waitForConnected(5000));
    member.write(net::encodeLine("RequestFile").c_str());
    // Once the system's buffers are full the server holds what it could not hand over.
    ASSERT_TRUE(waitUntil([&] { return server->queuedBytes() >= MapFileServer::kChunkBytes; }));
    pumpEvents(100ms);
    EXPECT_LE(server->queuedBytes(), MapFileServer::kMaxQueuedBytes);

    member.setReadBufferSize(0);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    const qint64 total = 8 + map.size();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QByteArray bytes = member.readAll();
            if (received < 8) {
                hash.addData(bytes.mid(8 - received));
            } else {
                hash.addData(bytes);
            }
            received += bytes.size();
            return received >= total;
        },
        60s));
    EXPECT_EQ(received, total);
    EXPECT_EQ(hash.result(), QCryptographicHash::hash(map, QCryptographicHash::Sha256));
}

// A member that stops reading mid-map is dropped with a reset: what the host's system still held
// for it is thrown away, not delivered, and the member reads no more than its own buffer held.
TEST_F(MapFileServerTest, AMemberThatStallsMidMapGetsNothingMore) {
    hostMap(QStringLiteral("big.map"), patternedBytes(24 * 1024 * 1024));
    m_hostSettings = roomSettings(QStringLiteral("Duke Nukem 3D"), QStringLiteral("big.map"));
    timing::setTimeScaleForTests(0.02);  // the stall limit is 600 ms
    auto server = makeServer(&m_hostSettings, &m_hostLog);
    StuckReader member(server->port());
    ASSERT_TRUE(member.connected());
    member.sendRaw(QByteArray::fromStdString(net::encodeLine("RequestFile")));
    // Once the system's buffers are full the server holds what it could not hand over.
    ASSERT_TRUE(waitUntil([&] { return server->queuedBytes() >= MapFileServer::kChunkBytes; }));
    ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == 0; }, 10s));

    const StuckReader::Rest rest = member.readToEnd(10s);
    std::printf("the stalled member read %lld bytes after the host let go\n",
                static_cast<long long>(rest.bytes));
    ASSERT_TRUE(rest.ended);
    EXPECT_TRUE(rest.reset);
    EXPECT_LE(rest.bytes, 32 * 1024);
}

TEST_F(MapFileServerTest, SaysSoInTheRoomLogWhenThePortIsTaken) {
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    MapFileServer server(*m_hostConfig, m_hostLog, [this] { return m_hostSettings; });
    EXPECT_FALSE(server.start(other.serverPort()));
    EXPECT_EQ(
        m_hostLog.lines(),
        QStringList({QStringLiteral("Your room failed to use TCP port %1.").arg(other.serverPort()),
                     QStringLiteral("This could cause problems when sending file "
                                    "transfers to other players for usermaps.")}));
    EXPECT_FALSE(server.isListening());
}

}  // namespace
}  // namespace quorvane::testing
