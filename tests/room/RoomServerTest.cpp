// The host's room server against scripted members on loopback: the exact lines each member
// receives, in order, at the test time scale.
#include "core/Timing.h"
#include "fakes/ScriptedRoomMember.h"
#include "fakes/StuckReader.h"
#include "net/LineCodec.h"
#include "net/RoomMessages.h"
#include "room/RoomServer.h"
#include "roomdata/MemberTable.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace quorvane::testing {
namespace {

const QString kHostOs = QStringLiteral("Debian GNU/Linux 12 (bookworm) 64 bit ");
const QString kMemberOs = QStringLiteral("Linux 64 bit ");

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

QString settingsLine(const QString& players) {
    return QStringLiteral(
               "RoomSettingsUpdate~4~Game~Blood Game~SourcePort~NBlood~Map~None~Players~%1~")
        .arg(players);
}

QString hostWireRow() {
    return QStringLiteral("0~Host~%1~ ~192.168.1.5~~~23513~").arg(kHostOs);
}

QString memberWireRow(const QString& nickname, const QString& port, bool ready = false,
                      const QString& team = QStringLiteral(" ")) {
    return QStringLiteral("%1~%2~%3~127.0.0.1~10.0.0.2~%4~%5~23513~")
        .arg(ready ? QStringLiteral("0") : QStringLiteral("1"), nickname, kMemberOs, team, port);
}

QString introduction(const QString& nickname) {
    return QStringLiteral("AddUserToList~%1~%2~10.0.0.2~23513").arg(nickname, kMemberOs);
}

class RoomServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        timing::setTimeScaleForTests(0.1);
        QObject::connect(&m_server, &RoomServer::logLine,
                         [this](const QString& line) { m_log.append(line); });
        QObject::connect(&m_server, &RoomServer::listingRefreshed, [this] { ++m_relistings; });
    }
    void TearDown() override {
        m_server.close();
        timing::setTimeScaleForTests(1.0);
    }

    // An NBlood room hosted by "Host", listening on a free port.
    // With a password it is private.
    void openRoom(int maxPlayers, const RoomServerLimits& limits = {},
                  const QString& password = {}) {
        m_members.resetWithHost({QStringLiteral("Host"), kHostOs, QStringLiteral(" "),
                                 QStringLiteral("192.168.1.5"), QString(), QString(),
                                 QStringLiteral("23513")});
        RoomServer::Room room;
        room.hostNickname = QStringLiteral("Host");
        room.sourcePortName = QStringLiteral("NBlood");
        room.maxPlayers = maxPlayers;
        room.settings = {{QStringLiteral("Game"), QStringLiteral("Blood Game")},
                         {QStringLiteral("SourcePort"), QStringLiteral("NBlood")},
                         {QStringLiteral("Map"), QStringLiteral("None")},
                         {QStringLiteral("Players"), QString()}};
        room.isPrivate = !password.isEmpty();
        room.password = password;
        m_server.setLimits(limits);
        m_server.open(room);
        ASSERT_TRUE(m_server.listen(QString::number(freePort())));
        m_log.clear();
    }

    // A member that introduces itself and asks for its port at once, as a room window does.
    std::unique_ptr<ScriptedRoomMember> connectMember(const QString& nickname) {
        auto member = std::make_unique<ScriptedRoomMember>();
        EXPECT_TRUE(member->connectTo(
            m_server.port(), {introduction(nickname), QStringLiteral("ClientRequestsRemotePort")}));
        return member;
    }

    // Connects a member and waits until the room has settled around it.
    std::unique_ptr<ScriptedRoomMember> join(const QString& nickname) {
        const int relistings = m_relistings;
        auto member = connectMember(nickname);
        EXPECT_TRUE(waitUntil([&] { return m_relistings > relistings; }));
        EXPECT_TRUE(member->waitFor(
            [&] { return !member->linesOf(QStringLiteral("UserRoomSettingsUpdate")).isEmpty(); }));
        EXPECT_TRUE(m_log.removeOne(nickname + QStringLiteral(" joined the room.")));
        return member;
    }

    int rowOf(const QString& nickname) const {
        for (int row = 0; row < m_members.rowCount(); ++row) {
            if (m_members.cell(row, membercol::kNicknames) == nickname) {
                return row;
            }
        }
        return -1;
    }

    MemberTable m_members;
    RoomServer m_server{m_members};
    QStringList m_log;
    int m_relistings = 0;
};

TEST_F(RoomServerTest, AJoinIsAnsweredWithTheSettingsItsPortAndTheMemberList) {
    openRoom(8);
    QStringList added;
    QObject::connect(
        &m_server, &RoomServer::memberAdded,
        [&](const QString& address, const QString& port) { added.append(address + u' ' + port); });
    auto ann = std::make_unique<ScriptedRoomMember>();
    // A second introduction on the same connection is not taken.
    ASSERT_TRUE(ann->connectTo(m_server.port(), {introduction(QStringLiteral("Ann")),
                                                 QStringLiteral("ClientRequestsRemotePort"),
                                                 introduction(QStringLiteral("Impostor"))}));
    ASSERT_TRUE(ann->waitForLines(4));
    const QString port = ann->port();
    EXPECT_EQ(ann->lines(),
              (QStringList{settingsLine(QStringLiteral("1/8")),
                           QStringLiteral("YourRemotePortIs~") + port,
                           QStringLiteral("UserRoomSettingsUpdate~2~") + hostWireRow() +
                               memberWireRow(QStringLiteral("Ann"), port),
                           settingsLine(QStringLiteral("2/8"))}));
    EXPECT_EQ(m_relistings, 1);
    EXPECT_EQ(m_server.settings()[roomrow::kPlayers].value, QStringLiteral("2/8"));
    ASSERT_EQ(m_members.rowCount(), 2);
    EXPECT_EQ(m_members.row(1),
              (QStringList{QString(), QStringLiteral("Ann"), kMemberOs, QStringLiteral("127.0.0.1"),
                           QStringLiteral("10.0.0.2"), QStringLiteral(" "), port,
                           QStringLiteral("23513"), QStringLiteral("N/A"), QString()}));
    EXPECT_EQ(m_members.image(1), MemberTable::kNotReadyIcon);
    EXPECT_EQ(added, QStringList{QStringLiteral("127.0.0.1 ") + port});

    ann->send(QStringLiteral("ClientSentGetGameType"));
    ASSERT_TRUE(ann->waitForLines(5));
    EXPECT_EQ(ann->lines().at(4), QStringLiteral("YourGameTypeIs~NBlood~"));
    // The host's log names who came, and nothing else.
    EXPECT_EQ(m_log, QStringList{QStringLiteral("Ann joined the room.")});
}

// At the real pace the listing refresh waits its whole two seconds after a join, never less.
TEST_F(RoomServerTest, TheListingRefreshWaitsItsWholeTime) {
    timing::setTimeScaleForTests(1.0);
    openRoom(8);
    QElapsedTimer clock;
    qint64 refreshedAt = -1;
    QObject::connect(&m_server, &RoomServer::listingRefreshed, &m_server,
                     [&] { refreshedAt = clock.elapsed(); });
    clock.start();
    auto ann = connectMember(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return refreshedAt >= 0; }, std::chrono::seconds(5)));
    EXPECT_GE(refreshedAt, timing::kListingRefresh.count());
}

TEST_F(RoomServerTest, AFullRoomTellsTheNewcomerAndClosesItWithoutARow) {
    // Max players 1: the host alone fills the room.
    openRoom(1);
    auto ann = connectMember(QStringLiteral("Ann"));
    ASSERT_TRUE(ann->waitForClosed());
    EXPECT_EQ(ann->lines(), QStringList{QStringLiteral("RoomIsFull")});
    EXPECT_EQ(m_members.rowCount(), 1);
    m_server.close();

    // Max players 2: one member fits; the next is told; one more arriving with it is closed
    // by the listener without a word.
    openRoom(2);
    auto bob = join(QStringLiteral("Bob"));
    auto carl = connectMember(QStringLiteral("Carl"));
    auto dora = connectMember(QStringLiteral("Dora"));
    ASSERT_TRUE(carl->waitForClosed());
    ASSERT_TRUE(dora->waitForClosed());
    EXPECT_EQ(carl->lines(), QStringList{QStringLiteral("RoomIsFull")});
    EXPECT_TRUE(dora->lines().isEmpty());
    EXPECT_TRUE(bob->isConnected());
    ASSERT_TRUE(waitUntil([&] { return m_server.connectionCount() == 1; }));
    EXPECT_EQ(m_members.rowCount(), 2);
    EXPECT_EQ(rowOf(QStringLiteral("Bob")), 1);

    // Once the full one has gone, there is room to be told again.
    auto eve = connectMember(QStringLiteral("Eve"));
    ASSERT_TRUE(eve->waitForClosed());
    EXPECT_EQ(eve->lines(), QStringList{QStringLiteral("RoomIsFull")});
}

TEST_F(RoomServerTest, TwoJoinsWithinTheListingRefreshGiveOneRelisting) {
    openRoom(8);
    auto ann = connectMember(QStringLiteral("Ann"));
    auto bob = connectMember(QStringLiteral("Bob"));
    ASSERT_TRUE(
        ann->waitFor([&] { return ann->lines().contains(settingsLine(QStringLiteral("3/8"))); }));
    EXPECT_EQ(m_relistings, 1);
    EXPECT_EQ(m_members.rowCount(), 3);
}

TEST_F(RoomServerTest, ReadyNotReadyAndTeamChangesReachEveryMember) {
    openRoom(8);
    auto ann = join(QStringLiteral("Ann"));
    auto bob = join(QStringLiteral("Bob"));
    const QString annPort = ann->port();
    const QString bobPort = bob->port();
    const auto lastList = [](const ScriptedRoomMember& member) {
        const QStringList lists = member.linesOf(QStringLiteral("UserRoomSettingsUpdate"));
        return lists.isEmpty() ? QString() : lists.last();
    };
    const auto expectedList = [&](bool annReady, const QString& annTeam) {
        return QStringLiteral("UserRoomSettingsUpdate~3~") + hostWireRow() +
               memberWireRow(QStringLiteral("Ann"), annPort, annReady, annTeam) +
               memberWireRow(QStringLiteral("Bob"), bobPort);
    };
    ann->clearLines();
    bob->clearLines();

    // A team outside "Team 1" to "Team 9" is ignored: the next list shows only the ready mark.
    ann->send(QStringLiteral("ClientSentTeamChanged~Team 10"));
    ann->send(QStringLiteral("ClientSentTeamChanged~team 3"));
    ann->send(QStringLiteral("ClientSentReadyMessage"));
    ASSERT_TRUE(bob->waitFor([&] { return !lastList(*bob).isEmpty(); }));
    EXPECT_EQ(lastList(*bob), expectedList(true, QStringLiteral(" ")));
    EXPECT_EQ(m_members.image(rowOf(QStringLiteral("Ann"))), MemberTable::kReadyIcon);

    ann->send(QStringLiteral("ClientSentNotReadyMessage"));
    ASSERT_TRUE(bob->waitForLines(2));
    EXPECT_EQ(bob->linesOf(QStringLiteral("UserRoomSettingsUpdate")),
              (QStringList{expectedList(true, QStringLiteral(" ")),
                           expectedList(false, QStringLiteral(" "))}));

    ann->send(QStringLiteral("ClientSentTeamChanged~Team 3"));
    ASSERT_TRUE(ann->waitFor(
        [&] { return lastList(*ann) == expectedList(false, QStringLiteral("Team 3")); }));
    ASSERT_TRUE(bob->waitFor(
        [&] { return lastList(*bob) == expectedList(false, QStringLiteral("Team 3")); }));
    EXPECT_EQ(m_members.cell(rowOf(QStringLiteral("Ann")), membercol::kTeam),
              QStringLiteral("Team 3"));
    EXPECT_EQ(m_members.cell(rowOf(QStringLiteral("Bob")), membercol::kTeam), QStringLiteral(" "));
}

TEST_F(RoomServerTest, ChatIsRelayedToEveryMemberTheSenderIncluded) {
    openRoom(8);
    auto ann = join(QStringLiteral("Ann"));
    auto bob = join(QStringLiteral("Bob"));

    // The text is cut at its first "~".
    ann->send(QStringLiteral("RoomChat~Ann~a~b"));
    for (auto* member : {ann.get(), bob.get()}) {
        ASSERT_TRUE(member->waitFor([&] {
            return member->linesOf(QStringLiteral("RoomChat")) ==
                   QStringList{QStringLiteral("RoomChat~Ann~a")};
        }));
    }
    EXPECT_EQ(m_log, QStringList{QStringLiteral("Ann: a")});

    // The host's own text is logged once, by the host.
    EXPECT_FALSE(m_server.ServerRoomSendChatMessageToClientsTyped(QString()));
    EXPECT_TRUE(m_server.ServerRoomSendChatMessageToClientsTyped(QStringLiteral("hi all")));
    ASSERT_TRUE(bob->waitFor([&] { return bob->linesOf(QStringLiteral("RoomChat")).size() == 2; }));
    EXPECT_EQ(bob->linesOf(QStringLiteral("RoomChat")).last(),
              QStringLiteral("RoomChat~Host~hi all"));
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("Ann: a"), QStringLiteral("Host: hi all")}));

    m_server.close();
    EXPECT_FALSE(m_server.ServerRoomSendChatMessageToClientsTyped(QStringLiteral("anyone?")));
    EXPECT_EQ(m_log.size(), 2);
}

// Players behind one router share an address: each member connection has a burst of its own,
// and a member whose lines are dropped is told so once, whatever else it floods.
TEST_F(RoomServerTest, ChatIsRateLimitedPerMemberAndTheFloodIsToldOnce) {
    RoomServerLimits limits;
    limits.chatRate = 0.001;
    limits.chatBurst = 3;
    openRoom(8, limits);
    auto ann = join(QStringLiteral("Ann"));
    auto bob = join(QStringLiteral("Bob"));
    const auto answered = [](ScriptedRoomMember& member, int answers) {
        return member.waitFor(
            [&] { return member.linesOf(QStringLiteral("YourRemotePortIs")).size() == answers; });
    };
    for (int i = 0; i < 6; ++i) {
        ann->send(QStringLiteral("RoomChat~Ann~%1").arg(i));
    }
    ann->send(QStringLiteral("ClientRequestsRemotePort"));
    ASSERT_TRUE(answered(*ann, 2));
    // Both come from 127.0.0.1; Bob's line is his own.
    bob->send(QStringLiteral("RoomChat~Bob~me too"));
    bob->send(QStringLiteral("ClientRequestsRemotePort"));
    ASSERT_TRUE(answered(*bob, 2));
    ASSERT_TRUE(ann->waitFor([&] { return ann->linesOf(QStringLiteral("RoomChat")).size() == 5; }));
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("Ann: 0"), QStringLiteral("Ann: 1"),
                                  QStringLiteral("Ann: 2"), QStringLiteral("Bob: me too")}));
    const QString notice =
        QStringLiteral("RoomChat~Host~") +
        QString::fromLatin1(RoomServer::kChatTooFast.data(), RoomServer::kChatTooFast.size());
    EXPECT_EQ(ann->linesOf(QStringLiteral("RoomChat")),
              (QStringList{"RoomChat~Ann~0", "RoomChat~Ann~1", "RoomChat~Ann~2", notice,
                           "RoomChat~Bob~me too"}));
    EXPECT_FALSE(bob->linesOf(QStringLiteral("RoomChat")).contains(notice));
}

TEST_F(RoomServerTest, ADepartureRemovesTheRowAndTheRoomIsRelistedWithTheNewCount) {
    openRoom(8);
    auto ann = join(QStringLiteral("Ann"));
    auto bob = join(QStringLiteral("Bob"));
    ASSERT_TRUE(ann->waitFor([&] {
        return !ann->lines().isEmpty() &&
               ann->lines().last() == settingsLine(QStringLiteral("3/8"));
    }));
    const int relistings = m_relistings;
    ann->clearLines();

    bob->close();
    ASSERT_TRUE(ann->waitForLines(3));
    EXPECT_EQ(ann->lines(),
              (QStringList{settingsLine(QStringLiteral("3/8")),
                           QStringLiteral("UserRoomSettingsUpdate~2~") + hostWireRow() +
                               memberWireRow(QStringLiteral("Ann"), ann->port()),
                           settingsLine(QStringLiteral("2/8"))}));
    EXPECT_EQ(m_relistings, relistings + 1);
    EXPECT_EQ(m_members.rowCount(), 2);
    EXPECT_EQ(rowOf(QStringLiteral("Bob")), -1);

    // Closing the room drops whoever is left.
    m_server.close();
    EXPECT_TRUE(ann->waitForClosed());
    EXPECT_FALSE(m_server.isListening());
}

TEST_F(RoomServerTest, ARoomPortThatCannotBeHadLogsTheFourLines) {
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::Any, 0));
    const QString taken = QString::number(occupant.serverPort());
    const QStringList ports = {taken,
                               QString(),
                               QStringLiteral("abc"),
                               QStringLiteral("0"),
                               QStringLiteral("65536"),
                               QStringLiteral("-1"),
                               QStringLiteral("123456")};
    for (const QString& port : ports) {
        m_log.clear();
        EXPECT_FALSE(m_server.listen(port)) << port.toStdString();
        EXPECT_FALSE(m_server.isListening());
        EXPECT_EQ(m_log,
                  (QStringList{
                      QStringLiteral("Your room failed to start on TCP port %1.").arg(port),
                      QStringLiteral("Try enabling UPnP in the \"Settings\" and \"Multiplayer and "
                                     "Networking\" menu, or changing the port number."),
                      QStringLiteral("You may need to forward your ports on your Router, or "
                                     "enable UPnP on your Router settings."),
                      QStringLiteral("Your port could also be in use by another program or not "
                                     "closed properly.")}));
    }
    m_log.clear();
    const QString port = QString::number(freePort());
    EXPECT_TRUE(m_server.listen(port));
    EXPECT_EQ(m_log,
              QStringList{QStringLiteral("You are now hosting a room on TCP port %1.").arg(port)});
}

TEST_F(RoomServerTest, AnOverlongLineClosesOnlyThatMember) {
    openRoom(8);
    auto ann = join(QStringLiteral("Ann"));
    auto bob = join(QStringLiteral("Bob"));
    bob->sendRaw(QByteArray(20000, 'x'));
    ASSERT_TRUE(bob->waitForClosed());
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("Bob")) == -1; }));
    ann->send(QStringLiteral("RoomChat~Ann~still here"));
    ASSERT_TRUE(ann->waitFor(
        [&] { return ann->lines().contains(QStringLiteral("RoomChat~Ann~still here")); }));
    EXPECT_TRUE(ann->isConnected());
}

TEST_F(RoomServerTest, AMemberThatNeverReadsIsDroppedAndTheOthersKeepGoing) {
    RoomServerLimits limits;
    limits.chatRate = 0;
    limits.maxQueuedBytes = 64 * 1024;
    limits.maxQueuedBytesAtOnce = 256 * 1024 * 1024;  // only the stall may drop here
    openRoom(8, limits);
    auto ann = join(QStringLiteral("Ann"));
    auto stuck = join(QStringLiteral("Stuck"));
    stuck->stopReading();

    const QString chat = QStringLiteral("RoomChat~Ann~") + QString(8000, u'x');
    for (int batch = 0; batch < 500 && m_server.connectionCount() == 2; ++batch) {
        for (int i = 0; i < 20; ++i) {
            ann->send(chat);
        }
        waitUntil([&] { return m_server.connectionCount() < 2; }, std::chrono::milliseconds(20));
        ann->clearLines();
    }
    ASSERT_EQ(m_server.connectionCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("Stuck")) == -1; }));
    EXPECT_EQ(rowOf(QStringLiteral("Ann")), 1);
    ann->send(QStringLiteral("RoomChat~Ann~done"));
    ASSERT_TRUE(
        ann->waitFor([&] { return ann->lines().contains(QStringLiteral("RoomChat~Ann~done")); }));
    EXPECT_TRUE(ann->isConnected());
}

// Whatever the host's system still holds for a member it drops is thrown away: a member dropped
// for stalling, or cut off for not taking the room's last line, gets a reset after no more than
// its own small buffer held. A room closed in order still delivers the backlog and its last line
// to a member just as slow.
TEST_F(RoomServerTest, AStalledMemberGetsNothingMoreButAClosedRoomReachesASlowMemberWhole) {
    struct Case {
        const char* name;
        double timeScale;      // the close leaves a member kCloseDelay to take its last line
        int linesBeforeClose;  // 0: the room stays open and the member is dropped for stalling
        bool delivered;        // the member reads the backlog and the last line, or a reset
    };
    const Case cases[] = {
        {"dropped for stalling", 0.1, 0, false},
        // Little enough for the host's system to take it all at once.
        {"room closed", 1.0, 32, true},
        // Megabytes: the host still holds some when the close delay is over.
        {"room closed, the last line not taken in time", 0.1, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timing::setTimeScaleForTests(c.timeScale);
        RoomServerLimits limits;
        limits.chatRate = 0;
        limits.maxQueuedBytes = 64 * 1024;
        limits.maxQueuedBytesAtOnce = 256 * 1024 * 1024;  // only the stall may drop here
        openRoom(8, limits);
        StuckReader stuck(m_server.port());
        ASSERT_TRUE(stuck.connected());
        stuck.sendRaw(introduction(QStringLiteral("Stuck")).toUtf8() +
                      "\r\nQuorvaneRoomExtensions~events\r\n");
        ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("Stuck")) != -1; }));

        const QString chat = QStringLiteral("RoomChat~Host~") + QString(8000, u'x');
        qint64 backlog = 0;
        if (c.linesBeforeClose > 0) {
            for (int i = 0; i < c.linesBeforeClose; ++i) {
                m_server.sendToAll(chat);
                backlog += chat.size() + 2;
            }
            pumpEvents(std::chrono::milliseconds(200));
            m_server.close();
            pumpEvents(std::chrono::milliseconds(200));
        } else {
            for (int batch = 0; batch < 2000 && m_server.connectionCount() == 1; ++batch) {
                for (int i = 0; i < 20; ++i) {
                    m_server.sendToAll(chat);
                }
                waitUntil([&] { return m_server.connectionCount() == 0; },
                          std::chrono::milliseconds(20));
            }
            ASSERT_EQ(m_server.connectionCount(), 0);
        }

        const StuckReader::Rest rest = stuck.readToEnd(std::chrono::milliseconds(10000));
        std::printf("%s: the member read %lld bytes after the host let go\n", c.name,
                    static_cast<long long>(rest.bytes));
        ASSERT_TRUE(rest.ended);
        if (c.delivered) {
            EXPECT_FALSE(rest.reset);
            EXPECT_GE(rest.bytes, backlog);
            EXPECT_TRUE(rest.tail.endsWith(
                QByteArray::fromStdString(net::encodeLine(net::buildQuorvaneRoomClosed("Host")))))
                << rest.tail.right(40).toStdString();
        } else {
            EXPECT_TRUE(rest.reset);
            EXPECT_LE(rest.bytes, 32 * 1024);
        }
    }
}

TEST_F(RoomServerTest, KeepAliveRemovesRowsWithoutAConnectionAndSendsPingPong) {
    timing::setTimeScaleForTests(0.005);  // the keep-alive comes every 300 ms
    openRoom(8);
    auto ann = join(QStringLiteral("Ann"));
    m_members.addMember({QStringLiteral("Ghost"), kMemberOs, QStringLiteral("10.9.9.9"),
                         QStringLiteral("10.9.9.9"), QStringLiteral(" "), QStringLiteral("4000"),
                         QStringLiteral("23513")});
    ann->clearLines();
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("Ghost")) == -1; }));
    EXPECT_EQ(rowOf(QStringLiteral("Ann")), 1);
    ASSERT_TRUE(ann->waitFor([&] { return ann->lines().contains(QStringLiteral("PingPong")); }));
    ASSERT_TRUE(ann->waitFor(
        [&] { return !ann->linesOf(QStringLiteral("UserRoomSettingsUpdate")).isEmpty(); }));
    EXPECT_EQ(ann->linesOf(QStringLiteral("UserRoomSettingsUpdate")).first(),
              QStringLiteral("UserRoomSettingsUpdate~2~") + hostWireRow() +
                  memberWireRow(QStringLiteral("Ann"), ann->port()));
}

TEST_F(RoomServerTest, TcpProbesGoToOneMemberAndTheirEchoIsHandedOn) {
    openRoom(8);
    auto ann = join(QStringLiteral("Ann"));
    auto bob = join(QStringLiteral("Bob"));
    QStringList echoes;
    QObject::connect(&m_server, &RoomServer::tcpPingReceived,
                     [&](const QString& line) { echoes.append(line); });
    const QString probe = QStringLiteral("TCPPing~") + ann->port();
    EXPECT_EQ(m_server.sendToRemotePort(ann->port(), probe), 1);
    ASSERT_TRUE(ann->waitFor([&] { return ann->lines().contains(probe); }));
    ann->send(probe);
    ASSERT_TRUE(waitUntil([&] { return !echoes.isEmpty(); }));
    EXPECT_EQ(echoes, QStringList{probe});
    EXPECT_FALSE(bob->lines().contains(probe));
}

long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// A flood of team changes holds at most the latest one: the member's next line is answered
// at once and the table ends on the last team. Before it introduces itself a connection's lines
// do nothing at all. The host's memory is printed before, at the peak and after the member goes.
TEST_F(RoomServerTest, ATeamChangeFloodKeepsOnlyTheLatestAndFreesItsMemory) {
    RoomServerLimits limits;
    limits.introductionWait = std::chrono::milliseconds(600000);
    openRoom(8, limits);
    auto ann = join(QStringLiteral("Ann"));
    auto stranger = std::make_unique<ScriptedRoomMember>();
    ASSERT_TRUE(stranger->connectTo(m_server.port()));
    const long before = residentKiB();
    QByteArray flood;
    for (int i = 0; i < 20000; ++i) {
        flood += "ClientSentTeamChanged~Team " + QByteArray::number(i % 9 + 1) + "\r\n";
    }
    long peak = before;
    for (int round = 0; round < 10; ++round) {
        ann->sendRaw(flood);
        stranger->sendRaw(flood);
        waitUntil([] { return false; }, std::chrono::milliseconds(10));
        peak = std::max(peak, residentKiB());
    }
    std::printf("host memory under the team flood: %ld KiB before, %ld KiB at the peak\n", before,
                peak);
    ann->send(QStringLiteral("ClientSentTeamChanged~Team 7"));
    ann->send(QStringLiteral("ClientRequestsRemotePort"));
    ASSERT_TRUE(ann->waitFor(
        [&] { return ann->linesOf(QStringLiteral("YourRemotePortIs")).size() == 2; }, 3000));
    EXPECT_EQ(m_members.cell(rowOf(QStringLiteral("Ann")), membercol::kTeam),
              QStringLiteral("Team 7"));

    // The stranger's flood set nothing; its introduction still counts.
    stranger->send(introduction(QStringLiteral("Stranger")));
    stranger->send(QStringLiteral("ClientRequestsRemotePort"));
    ASSERT_TRUE(stranger->waitFor(
        [&] { return !stranger->linesOf(QStringLiteral("YourRemotePortIs")).isEmpty(); }, 3000));
    EXPECT_EQ(m_members.cell(rowOf(QStringLiteral("Stranger")), membercol::kTeam),
              QStringLiteral(" "));

    ann->close();
    stranger->close();
    ASSERT_TRUE(waitUntil([&] { return m_server.connectionCount() == 0; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    std::printf("host memory once the flooding members left: %ld KiB\n", residentKiB());
}

// Twenty thousand ready lines give one member list, not one each: the other members, whose
// output cap is far below twenty thousand lists, stay and see the latest state.
TEST_F(RoomServerTest, AReadyFloodGivesOneMemberListAndDropsNobody) {
    RoomServerLimits limits;
    limits.maxQueuedBytes = 16 * 1024;
    limits.maxQueuedBytesAtOnce = 64 * 1024;
    openRoom(8, limits);
    auto ann = join(QStringLiteral("Ann"));
    auto bob = join(QStringLiteral("Bob"));
    bob->clearLines();
    QByteArray flood;
    for (int i = 0; i < 20000; ++i) {
        flood += "ClientSentReadyMessage\r\n";
    }
    flood += "ClientSentNotReadyMessage\r\nClientSentReadyMessage\r\n";
    ann->sendRaw(flood);
    const QString annReady = memberWireRow(QStringLiteral("Ann"), ann->port(), true);
    ASSERT_TRUE(bob->waitFor([&] {
        const QStringList lists = bob->linesOf(QStringLiteral("UserRoomSettingsUpdate"));
        return !lists.isEmpty() && lists.last().contains(annReady);
    }));
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(bob->isConnected());
    EXPECT_EQ(m_server.connectionCount(), 2);
    EXPECT_LE(bob->linesOf(QStringLiteral("UserRoomSettingsUpdate")).size(), 3);
    EXPECT_EQ(m_members.image(rowOf(QStringLiteral("Ann"))), MemberTable::kReadyIcon);
}

// Connections that never introduce themselves neither fill the room nor stay: a newcomer still
// gets in, more than a few from one address are closed at once, and the rest when their wait
// is over.
TEST_F(RoomServerTest, SilentConnectionsNeitherFillTheRoomNorStay) {
    RoomServerLimits limits;
    limits.introductionWait = std::chrono::milliseconds(3000);  // 300 ms at the test pace
    limits.maxAwaitingPerAddress = 3;
    openRoom(2, limits);
    std::vector<std::unique_ptr<ScriptedRoomMember>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<ScriptedRoomMember>());
        ASSERT_TRUE(silent.back()->connectTo(m_server.port()));
    }
    ASSERT_TRUE(silent.back()->waitForClosed(1000));
    EXPECT_TRUE(silent.back()->lines().isEmpty());
    silent.pop_back();
    ASSERT_TRUE(waitUntil([&] { return m_server.connectionCount() == 3; }));

    auto ann = std::make_unique<ScriptedRoomMember>();
    // Three silent ones from this address already wait: a fourth is not let in to introduce.
    ASSERT_TRUE(ann->connectTo(m_server.port(), {introduction(QStringLiteral("Ann"))}));
    ASSERT_TRUE(ann->waitForClosed(1000));
    for (auto& connection : silent) {
        ASSERT_TRUE(connection->waitForClosed(2000));
        EXPECT_TRUE(connection->lines().isEmpty() ||
                    !connection->lines().contains(QStringLiteral("RoomIsFull")));
    }
    ASSERT_TRUE(waitUntil([&] { return m_server.connectionCount() == 0; }));
    // One silent connection stays meanwhile; the room still has its place for Ann.
    auto lurker = std::make_unique<ScriptedRoomMember>();
    ASSERT_TRUE(lurker->connectTo(m_server.port()));
    auto again = join(QStringLiteral("Ann"));
    EXPECT_FALSE(again->lines().contains(QStringLiteral("RoomIsFull")));
    EXPECT_EQ(rowOf(QStringLiteral("Ann")), 1);
    ASSERT_TRUE(lurker->waitForClosed(2000));
    // Now it is full: the next one is told so.
    auto bob = connectMember(QStringLiteral("Bob"));
    ASSERT_TRUE(bob->waitForClosed());
    EXPECT_EQ(bob->lines(), QStringList{QStringLiteral("RoomIsFull")});
    EXPECT_TRUE(again->isConnected());
}

// Control characters from one member reach the others as "?", in chat and in the member list.
TEST_F(RoomServerTest, ControlCharactersReachTheOthersAsQuestionMarks) {
    openRoom(8);
    auto bob = join(QStringLiteral("Bob"));
    auto eve = std::make_unique<ScriptedRoomMember>();
    ASSERT_TRUE(eve->connectTo(m_server.port()));
    eve->sendRaw(
        QByteArray("AddUserToList~E\x1b[2Jve~Linux\x7f~10.0.0.2~23513\r\n"
                   "RoomChat~E\x1bve~a\0b\x07\tc\x7f\r\n",
                   68));
    ASSERT_TRUE(bob->waitFor([&] { return !bob->linesOf(QStringLiteral("RoomChat")).isEmpty(); }));
    EXPECT_EQ(bob->linesOf(QStringLiteral("RoomChat")),
              QStringList{QStringLiteral("RoomChat~E?ve~a?b??c?")});
    ASSERT_TRUE(bob->waitFor([&] {
        const QStringList lists = bob->linesOf(QStringLiteral("UserRoomSettingsUpdate"));
        return !lists.isEmpty() &&
               lists.last().startsWith(QStringLiteral("UserRoomSettingsUpdate~3~"));
    }));
    const QString list = bob->linesOf(QStringLiteral("UserRoomSettingsUpdate")).last();
    EXPECT_TRUE(list.contains(QStringLiteral("~E?[2Jve~Linux?~"))) << list.toStdString();
    for (const QChar c : list) {
        EXPECT_TRUE(c >= u' ' && c != QChar(0x7F)) << list.toStdString();
    }
}

// A member whose game port is not a port is refused when it introduces itself: no row, no
// line about it to anybody, and the room goes on.
TEST_F(RoomServerTest, AnIntroductionWithoutAGamePortIsRefused) {
    openRoom(8);
    auto bob = join(QStringLiteral("Bob"));
    for (const char* gamePort : {"abc", "0", "65536", "", "23513x", "-1"}) {
        auto eve = std::make_unique<ScriptedRoomMember>();
        ASSERT_TRUE(eve->connectTo(
            m_server.port(),
            {QStringLiteral("AddUserToList~Eve~%1~10.0.0.2~%2").arg(kMemberOs, gamePort),
             QStringLiteral("ClientRequestsRemotePort")}));
        ASSERT_TRUE(eve->waitForClosed()) << gamePort;
        EXPECT_TRUE(eve->linesOf(QStringLiteral("YourRemotePortIs")).isEmpty()) << gamePort;
        EXPECT_EQ(rowOf(QStringLiteral("Eve")), -1) << gamePort;
    }
    ASSERT_TRUE(waitUntil([&] { return m_server.connectionCount() == 1; }));
    EXPECT_EQ(m_members.rowCount(), 2);
    EXPECT_FALSE(m_log.join(u'\n').contains(QStringLiteral("Eve")));
}

// A member of ours at a private room's door: introduced and announced, its port asked for.
std::unique_ptr<ScriptedRoomMember> knockAtPrivateRoom(quint16 port, const QString& nickname) {
    auto member = std::make_unique<ScriptedRoomMember>();
    EXPECT_TRUE(member->connectTo(
        port, {introduction(nickname), QStringLiteral("QuorvaneRoomExtensions~password"),
               QStringLiteral("ClientRequestsRemotePort")}));
    return member;
}

bool askedForPassword(ScriptedRoomMember& member) {
    return member.waitFor(
        [&] { return member.lines().contains(QStringLiteral("QuorvanePasswordWanted")); });
}

TEST_F(RoomServerTest, APrivateRoomLetsAMemberOfOursInOnlyWithThePasswordAndLocksOutGuessers) {
    RoomServerLimits limits;
    limits.passwordLockout = std::chrono::milliseconds(1500);
    openRoom(8, limits, QStringLiteral("sesame"));

    auto guesser = knockAtPrivateRoom(m_server.port(), QStringLiteral("Mallory"));
    ASSERT_TRUE(askedForPassword(*guesser));
    // The settings every connection gets at once, as designed; then the door.
    const QString hostExtensions =
        QString::fromStdString(net::buildQuorvaneRoomExtensions(RoomServer::extensions()));
    EXPECT_EQ(guesser->lines(), (QStringList{settingsLine(QStringLiteral("1/8")), hostExtensions,
                                             QStringLiteral("QuorvanePasswordWanted")}));
    // Kept at the door, it hears nothing of the room.
    auto inside = connectMember(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("Ann")) == 1; }));
    inside->send(QStringLiteral("RoomChat~Ann~hello"));
    ASSERT_TRUE(
        inside->waitFor([&] { return !inside->linesOf(QStringLiteral("RoomChat")).isEmpty(); }));
    inside->close();
    ASSERT_TRUE(waitUntil([&] { return m_members.rowCount() == 1; }));
    // Four wrong guesses are each answered; the fifth locks the address out and closes.
    for (int guess = 1; guess <= 4; ++guess) {
        guesser->send(QStringLiteral("QuorvanePassword~guess%1").arg(guess));
        ASSERT_TRUE(guesser->waitFor([&] {
            return guesser->linesOf(QStringLiteral("QuorvanePasswordWrong")).size() == guess;
        }));
    }
    guesser->send(QStringLiteral("QuorvanePassword~guess5"));
    ASSERT_TRUE(guesser->waitForClosed());
    EXPECT_EQ(guesser->lines().last(), QStringLiteral("QuorvanePasswordLocked~2"));
    // Nothing of the room reached it, and it never had a row.
    for (const char* keyword : {"YourRemotePortIs", "UserRoomSettingsUpdate", "RoomChat"}) {
        EXPECT_TRUE(guesser->linesOf(QString::fromLatin1(keyword)).isEmpty()) << keyword;
    }
    EXPECT_EQ(m_members.rowCount(), 1);

    // Locked out, even the right password is refused from that address for a while.
    auto locked = knockAtPrivateRoom(m_server.port(), QStringLiteral("Mallory"));
    locked->send(QStringLiteral("QuorvanePassword~sesame"));
    ASSERT_TRUE(locked->waitForClosed());
    EXPECT_EQ(locked->lines(), (QStringList{settingsLine(QStringLiteral("1/8")), hostExtensions,
                                            QStringLiteral("QuorvanePasswordLocked~2")}));
    EXPECT_EQ(m_members.rowCount(), 1);

    // Once the lockout is over, the right password is the way in, and what the member asked
    // at the door is answered then.
    QTest::qWait(1600);
    auto member = knockAtPrivateRoom(m_server.port(), QStringLiteral("Alice"));
    ASSERT_TRUE(askedForPassword(*member));
    EXPECT_TRUE(member->linesOf(QStringLiteral("YourRemotePortIs")).isEmpty());
    member->send(QStringLiteral("QuorvanePassword~sesame"));
    ASSERT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("Alice")) == 1; }));
    ASSERT_TRUE(member->waitFor(
        [&] { return !member->linesOf(QStringLiteral("YourRemotePortIs")).isEmpty(); }));
    EXPECT_EQ(member->linesOf(QStringLiteral("YourRemotePortIs")).first(),
              QStringLiteral("YourRemotePortIs~") + member->port());
    EXPECT_TRUE(m_log.contains(QStringLiteral("Alice joined the room.")));
    EXPECT_FALSE(m_log.join(u'\n').contains(QStringLiteral("sesame")));
    EXPECT_FALSE(m_log.join(u'\n').contains(QStringLiteral("guess")));
}

TEST_F(RoomServerTest, APrivateRoomLetsInAsDesignedAMemberThatNeverAnnounces) {
    openRoom(8, {}, QStringLiteral("sesame"));
    // Either order of its first two lines: the master server checked its password.
    for (const QStringList& first : {QStringList{introduction(QStringLiteral("Ann")),
                                                 QStringLiteral("ClientRequestsRemotePort")},
                                     QStringList{QStringLiteral("ClientRequestsRemotePort"),
                                                 introduction(QStringLiteral("Bob"))}}) {
        auto member = std::make_unique<ScriptedRoomMember>();
        ASSERT_TRUE(member->connectTo(m_server.port(), first));
        const QString nickname = first.join(u'~').contains(QStringLiteral("Ann"))
                                     ? QStringLiteral("Ann")
                                     : QStringLiteral("Bob");
        ASSERT_TRUE(waitUntil([&] { return rowOf(nickname) > 0; }));
        ASSERT_TRUE(member->waitFor(
            [&] { return !member->linesOf(QStringLiteral("UserRoomSettingsUpdate")).isEmpty(); }));
        for (const QString& line : member->lines()) {
            EXPECT_FALSE(line.startsWith(QStringLiteral("Quorvane"))) << line.toStdString();
        }
    }
}

}  // namespace
}  // namespace quorvane::testing
