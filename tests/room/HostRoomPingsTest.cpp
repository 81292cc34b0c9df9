// The host's "Ping" and "Location" columns against scripted members on loopback: echo passes,
// the TCP probe for members that do not answer echo, and country passes over the members list.
#include "core/Timing.h"
#include "fakes/ScriptedRoomMember.h"
#include "location/CountryTable.h"
#include "location/PingText.h"
#include "room/HostRoomPings.h"
#include "room/RoomServer.h"
#include "roomdata/MemberTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include <memory>

namespace quorvane::testing {
namespace {

using Kind = platform::IcmpEcho::SocketKind;

// Written at build time (tests/location/write-country-database.pl).
const QString kTestCountries = QStringLiteral(QUORVANE_TEST_COUNTRIES);

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

bool isMeasuredPing(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+ ms$"));
    return pattern.match(text).hasMatch();
}

class HostRoomPingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        timing::setTimeScaleForTests(0.1);
        m_members.resetWithHost({QStringLiteral("Host"), QStringLiteral("Linux 64 bit "),
                                 QStringLiteral(" "), QStringLiteral("192.168.1.5"), QString(),
                                 QString(), QStringLiteral("23513")});
        RoomServer::Room room;
        room.hostNickname = QStringLiteral("Host");
        room.sourcePortName = QStringLiteral("NBlood");
        room.maxPlayers = 8;
        room.settings = {{QStringLiteral("Game"), QStringLiteral("Blood Game")},
                         {QStringLiteral("SourcePort"), QStringLiteral("NBlood")},
                         {QStringLiteral("Map"), QStringLiteral("None")},
                         {QStringLiteral("Players"), QString()}};
        m_server.open(room);
        ASSERT_TRUE(m_server.listen(QString::number(freePort())));
    }
    void TearDown() override {
        m_server.close();
        timing::setTimeScaleForTests(1.0);
    }

    // A member whose row is in the host's list.
    ScriptedRoomMember& join(const QString& nickname) {
        m_joined.push_back(std::make_unique<ScriptedRoomMember>());
        ScriptedRoomMember& member = *m_joined.back();
        const int rows = m_members.rowCount();
        EXPECT_TRUE(member.connectTo(
            m_server.port(),
            {QStringLiteral("AddUserToList~%1~Linux 64 bit ~10.0.0.2~23513").arg(nickname)}));
        EXPECT_TRUE(waitUntil([&] { return m_members.rowCount() > rows; }));
        return member;
    }

    QString pingOf(int row) const { return m_members.cell(row, membercol::kPing); }
    QString locationOf(int row) const { return m_members.cell(row, membercol::kLocation); }
    int flagOf(int row) const { return m_members.cellImage(row, membercol::kLocation); }

    MemberTable m_members;
    RoomServer m_server{m_members};
    std::vector<std::unique_ptr<ScriptedRoomMember>> m_joined;
};

TEST_F(HostRoomPingsTest, MembersWhoDoNotAnswerEchoGetATcpProbeEachAndShowTheEstimate) {
    HostRoomPings pings(m_members, m_server, {}, QList<Kind>{});  // every echo times out
    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    ScriptedRoomMember& bob = join(QStringLiteral("Bob"));
    const QString annProbe = QStringLiteral("TCPPing~") + ann.port();
    const QString bobProbe = QStringLiteral("TCPPing~") + bob.port();

    pings.HostPingClients();
    ASSERT_TRUE(ann.waitFor([&] { return ann.lines().contains(annProbe); }));
    ASSERT_TRUE(bob.waitFor([&] { return bob.lines().contains(bobProbe); }));
    EXPECT_EQ(ann.linesOf(QStringLiteral("TCPPing")), QStringList{annProbe});  // its own only
    EXPECT_EQ(pings.probes().outCount(), 2);

    // Bob answers first: each probe has its own target.
    bob.send(bobProbe);
    ASSERT_TRUE(waitUntil([&] { return pingOf(2) != QLatin1String(kPingNotAvailable); }));
    EXPECT_TRUE(isMeasuredPing(pingOf(2))) << pingOf(2).toStdString();
    EXPECT_GE(pingOf(2).section(u' ', 0, 0).toInt(), 37);
    EXPECT_EQ(pingOf(1), QLatin1String(kPingNotAvailable));

    ann.send(annProbe);
    ASSERT_TRUE(waitUntil([&] { return pingOf(1) != QLatin1String(kPingNotAvailable); }));
    EXPECT_TRUE(isMeasuredPing(pingOf(1))) << pingOf(1).toStdString();
    // The host never measures its own row.
    EXPECT_EQ(pingOf(0), QLatin1String(kPingNotAvailable));

    // An echo answered already, or one nobody asked for, changes nothing.
    m_members.setCell(1, membercol::kPing, QStringLiteral("marker"));
    ann.send(annProbe);
    bob.send(QStringLiteral("TCPPing~") + ann.port());
    ann.send(QStringLiteral("TCPPing~1"));
    ann.send(QStringLiteral("RoomChat~Ann~still here"));  // read after the echoes
    ASSERT_TRUE(waitUntil([&] { return !bob.linesOf(QStringLiteral("RoomChat")).isEmpty(); }));
    EXPECT_EQ(pingOf(1), QStringLiteral("marker"));
}

TEST_F(HostRoomPingsTest, NoPassWithOnlyTheHostOrWhileOneRunsAndNoProbeAfterTheRoomCloses) {
    HostRoomPings pings(m_members, m_server, {}, QList<Kind>{});
    pings.HostPingClients();
    EXPECT_FALSE(pings.echoPass().isRunning());

    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    pings.HostPingClients();
    pings.HostPingClients();  // the pass is still out: no second one
    ASSERT_TRUE(ann.waitFor([&] { return !ann.linesOf(QStringLiteral("TCPPing")).isEmpty(); }));
    ann.send(QStringLiteral("RoomChat~Ann~after the probes"));
    ASSERT_TRUE(ann.waitFor([&] { return !ann.linesOf(QStringLiteral("RoomChat")).isEmpty(); }));
    EXPECT_EQ(ann.linesOf(QStringLiteral("TCPPing")).size(), 1);

    // The room closing forgets the probe: an echo arriving afterwards shows nothing.
    pings.stop();
    EXPECT_EQ(pings.probes().outCount(), 0);
    ann.send(ann.linesOf(QStringLiteral("TCPPing")).first());
    ann.send(QStringLiteral("RoomChat~Ann~after the echo"));
    ASSERT_TRUE(ann.waitFor([&] { return ann.linesOf(QStringLiteral("RoomChat")).size() == 2; }));
    EXPECT_EQ(pingOf(1), QLatin1String(kPingNotAvailable));
}

TEST_F(HostRoomPingsTest, WithoutAnIcmpSocketTheLogIsToldWhyOnceARoom) {
    HostRoomPings pings(m_members, m_server, {}, QList<Kind>{});
    QStringList told;
    QObject::connect(&pings, &HostRoomPings::echoUnavailable,
                     [&](const QString& line) { told << line; });
    join(QStringLiteral("Ann"));
    for (int pass = 0; pass < 2; ++pass) {
        pings.HostPingClients();
        ASSERT_TRUE(waitUntil([&] { return !pings.echoPass().isRunning(); }));
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(pings.echoPass().echo().socketProblem())) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("net.ipv4.ping_group_range")))
        << told[0].toStdString();

    // The next room's log is told again.
    pings.stop();
    pings.HostPingClients();
    EXPECT_EQ(told.size(), 2);
}

// The system's echo client on loopback: a measured reading where echo is allowed (a raw socket
// as root, or the ping group range), else a TCP probe; either way the row ends measured.
TEST_F(HostRoomPingsTest, ALoopbackMemberIsMeasuredByEchoOrByTheProbe) {
    HostRoomPings pings(m_members, m_server, {});
    ScriptedRoomMember& ann = join(QStringLiteral("Ann"));
    ASSERT_EQ(m_members.cell(1, membercol::kRemoteIps), QStringLiteral("127.0.0.1"));
    pings.HostPingClients();
    // Ann echoes a probe as a room window does.
    bool echoed = false;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList probes = ann.linesOf(QStringLiteral("TCPPing"));
        if (!probes.isEmpty() && !echoed) {
            ann.send(probes.first());
            echoed = true;
        }
        return isMeasuredPing(pingOf(1));
    }));
    ASSERT_TRUE(waitUntil([&] { return !pings.echoPass().isRunning(); }));
    if (pings.echoPass().echo().socketKind() == Kind::None) {
        EXPECT_TRUE(echoed);
    }
}

// Without a country database the room log says once where to put one, however many passes
// and rooms follow.
TEST_F(HostRoomPingsTest, AMissingDatabaseIsToldOnce) {
    const QString folder = QDir::temp().filePath(QStringLiteral("no-such-quorvane-folder"));
    HostRoomPings pings(m_members, m_server, {QDir(folder).filePath("GeoLite2-Country.mmdb")},
                        QList<Kind>{});
    QStringList told;
    QObject::connect(&pings, &HostRoomPings::countryDatabaseMissing,
                     [&](const QString& line) { told << line; });
    int passes = 0;
    QObject::connect(&pings, &HostRoomPings::countryPassFinished, &pings, [&] { ++passes; });
    for (int pass = 1; pass <= 3; ++pass) {
        pings.HostRoomGetCountryList();
        ASSERT_TRUE(waitUntil([&] { return passes == pass; }));
        pings.stop();  // as a room closes
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(folder))) << told[0].toStdString();
}

TEST_F(HostRoomPingsTest, CountryPassesFillTheRowsFoundUpToTheFirstThatIsNoAddress) {
    HostRoomPings pings(m_members, m_server, {kTestCountries}, QList<Kind>{});
    join(QStringLiteral("Ann"));  // 127.0.0.1: the local network
    join(QStringLiteral("Bob"));
    m_members.setCell(2, membercol::kRemoteIps, QStringLiteral("2001:218::1"));
    int passes = 0;
    QObject::connect(&pings, &HostRoomPings::countryPassFinished, &pings, [&] { ++passes; });
    const auto passOver = [&] {
        const int before = passes;
        pings.HostRoomGetCountryList();
        return waitUntil([&] { return passes > before; });
    };

    // The host's blank address ends the pass at the first row.
    ASSERT_TRUE(passOver());
    EXPECT_EQ(locationOf(0), QString());
    EXPECT_EQ(locationOf(2), QString());

    m_members.setCell(0, membercol::kRemoteIps, QStringLiteral("89.160.20.115"));
    ASSERT_TRUE(passOver());
    EXPECT_EQ(locationOf(0), QStringLiteral("Sweden"));
    EXPECT_EQ(flagOf(0), CountryTable::find(u"SE")->flagImage);
    EXPECT_EQ(locationOf(1), QStringLiteral("LAN"));  // a member on loopback
    EXPECT_EQ(flagOf(1), Table::kNoImage);
    EXPECT_EQ(locationOf(2), QStringLiteral("Japan"));
    EXPECT_EQ(flagOf(2), CountryTable::find(u"JP")->flagImage);
    // The ready icons stay as they were.
    EXPECT_EQ(m_members.image(0), MemberTable::kReadyIcon);
    EXPECT_EQ(m_members.image(2), MemberTable::kNotReadyIcon);
}

}  // namespace
}  // namespace quorvane::testing
