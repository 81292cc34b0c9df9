// The real master server dialling hosts to tell them whether players can reach their rooms, in
// a network namespace of the test's own: one host is reachable directly, the other sits behind
// a router that drops every incoming connection (an nftables rule), and a third address that a
// room claims as its own is never dialled. The test runs this binary again inside
// `unshare --net`, which needs root (skipped, with the reason, elsewhere).
#include "support/MasterProcess.h"
#include "support/OwnNetwork.h"
#include "support/TestSupport.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kOwnNetworkVariable = "QUORVANE_REACHABILITY_NETWORK";

// All on the namespace's loopback, /32 each, so a connection to one is seen coming from it.
const QString kMasterAddress = QStringLiteral("10.214.0.1");
const QString kDirectAddress = QStringLiteral("10.214.0.2");
const QString kBehindNatAddress = QStringLiteral("10.214.0.3");
const QString kClaimedAddress = QStringLiteral("10.214.0.4");
// The designed ports: the namespace has every port to itself.
constexpr quint16 kRoomPort = 8501;
constexpr quint16 kMapFilePort = 27020;

TEST(ReachabilityNetworkTest, AHostBehindANatIsToldItCannotBeReachedAndADirectOneThatItCan) {
    expectOneTestPassesInOwnNetwork(kOwnNetworkVariable, QStringLiteral("ReachabilityInsideTest.*"),
                                    60s);
}

// Counts the connections made to one address and port.
class CountingListener {
  public:
    bool listen(const QString& address, quint16 port) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_accepted;
                socket->deleteLater();
            }
        });
        return m_server.listen(QHostAddress(address), port);
    }
    int accepted() const { return m_accepted; }

  private:
    QTcpServer m_server;
    int m_accepted = 0;
};

// A lobby of ours as the master sees it, from an address of its own.
class ScriptedLobby {
  public:
    bool signIn(const QString& from, quint16 masterPort, const QString& nickname) {
        if (!m_socket.bind(QHostAddress(from))) {
            return false;
        }
        m_socket.connectToHost(QHostAddress(kMasterAddress), masterPort);
        if (!m_socket.waitForConnected(5000)) {
            return false;
        }
        send(QStringLiteral("ClientVersionCheck~Quorvex 3836"));
        send(QStringLiteral("AddNickName~") + nickname + QStringLiteral("~pc"));
        send(QStringLiteral("QuorvaneExtensions~reach"));
        return true;
    }
    void send(const QString& line) { m_socket.write(line.toLatin1() + "\r\n"); }
    // Lines read so far, without CR LF.
    const QStringList& lines() {
        while (m_socket.canReadLine()) {
            m_lines.append(QString::fromLatin1(m_socket.readLine()).trimmed());
        }
        return m_lines;
    }
    QString lineStarting(const QString& prefix) {
        for (const QString& line : lines()) {
            if (line.startsWith(prefix)) {
                return line;
            }
        }
        return {};
    }

  private:
    QTcpSocket m_socket;
    QStringList m_lines;
};

QString listing(const QString& roomName) {
    return QStringLiteral("AdvertiseRoom~h~0~%1~%2~Duke Nukem 3D~hDuke~1/8~E1L1~DukeMatch~3~No~")
        .arg(kRoomPort)
        .arg(roomName);
}

// Run only by the test above, inside its namespace.
class ReachabilityInsideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!insideOwnNetwork(kOwnNetworkVariable)) {
            GTEST_SKIP() << "runs only inside a network namespace of its own";
        }
        // The router in front of the host behind a NAT: nothing may open a connection to it,
        // while its own connections out work.
        setUpLoopbackWithInputRule(
            {kMasterAddress, kDirectAddress, kBehindNatAddress, kClaimedAddress},
            QStringLiteral("home"),
            {"ip", "daddr", kBehindNatAddress, "tcp", "flags", "&", "(syn|ack)", "==", "syn",
             "counter", "drop"});
    }
};

TEST_F(ReachabilityInsideTest, DISABLED_EachHostIsDialledAtItsOwnAddressAndToldWhatWasFound) {
    std::map<QString, std::unique_ptr<CountingListener>> listeners;
    for (const QString& address : {kDirectAddress, kBehindNatAddress, kClaimedAddress}) {
        for (const quint16 port : {kRoomPort, kMapFilePort}) {
            auto listener = std::make_unique<CountingListener>();
            ASSERT_TRUE(listener->listen(address, port)) << address.toStdString() << ":" << port;
            listeners[address + ":" + QString::number(port)] = std::move(listener);
        }
    }
    MasterProcess master;
    ASSERT_TRUE(
        master.start(kMasterAddress, {QStringLiteral("--probe-timeout"), QStringLiteral("1")}));

    ScriptedLobby direct;
    ScriptedLobby behindNat;
    ASSERT_TRUE(direct.signIn(kDirectAddress, master.port(), QStringLiteral("direct")));
    ASSERT_TRUE(behindNat.signIn(kBehindNatAddress, master.port(), QStringLiteral("natted")));
    direct.send(listing(QStringLiteral("Direct")));
    // Whatever address a room names, only its host's own is dialled.
    behindNat.send(listing(QStringLiteral("join me at ") + kClaimedAddress + ":8501"));

    const QString reachable = QStringLiteral("QuorvaneReachability~8501~1~27020~1");
    const QString unreachable = QStringLiteral("QuorvaneReachability~8501~0~27020~0");
    ASSERT_TRUE(waitUntil(
        [&] {
            return !direct.lineStarting(QStringLiteral("QuorvaneReachability")).isEmpty() &&
                   !behindNat.lineStarting(QStringLiteral("QuorvaneReachability")).isEmpty();
        },
        10s))
        << direct.lines().join(u'|').toStdString() << " / "
        << behindNat.lines().join(u'|').toStdString() << "\n"
        << master.output().toStdString();
    EXPECT_EQ(direct.lineStarting(QStringLiteral("QuorvaneReachability")), reachable);
    EXPECT_EQ(behindNat.lineStarting(QStringLiteral("QuorvaneReachability")), unreachable);
    EXPECT_GE(inputRulePackets(QStringLiteral("home")), 2)
        << "both ports were dialled at the host behind the NAT";

    // Lobbies that take the extension learn which listed room cannot be reached.
    direct.send(QStringLiteral("RequestRoomsList"));
    ASSERT_TRUE(waitUntil([&] {
        return !direct.lineStarting(QStringLiteral("QuorvaneUnreachableRooms")).isEmpty();
    }));
    const QStringList fields =
        direct.lineStarting(QStringLiteral("NewRoomsListUpdate~2~")).split(u'~');
    QString natRoomId;
    for (qsizetype record = 2; record + 13 < fields.size(); record += 14) {
        if (fields[record + 3].startsWith(QLatin1String("join me at"))) {
            natRoomId = fields[record + 11];
        }
    }
    ASSERT_FALSE(natRoomId.isEmpty()) << fields.join(u'~').toStdString();
    EXPECT_EQ(direct.lineStarting(QStringLiteral("QuorvaneUnreachableRooms")),
              QStringLiteral("QuorvaneUnreachableRooms~") + natRoomId);

    pumpEvents(200ms);
    EXPECT_EQ(listeners[kDirectAddress + ":8501"]->accepted(), 1);
    EXPECT_EQ(listeners[kDirectAddress + ":27020"]->accepted(), 1);
    EXPECT_EQ(listeners[kBehindNatAddress + ":8501"]->accepted(), 0);
    EXPECT_EQ(listeners[kClaimedAddress + ":8501"]->accepted(), 0);
    EXPECT_EQ(listeners[kClaimedAddress + ":27020"]->accepted(), 0);
}

}  // namespace
}  // namespace quorvane::testing
