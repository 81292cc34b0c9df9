// The member's "Ping" and "Location" columns in its room window against a scripted host on
// loopback: echo passes over the host's list, the echo of the host's TCP probe, and country
// passes after each list the host sends.
#include "MemberRoomFixture.h"

#include "fakes/RoomHostLines.h"
#include "location/CountryTable.h"
#include "location/PingText.h"

#include <QRegularExpression>

namespace quorvane::testing {
namespace {

using Kind = platform::IcmpEcho::SocketKind;

// Written at build time (tests/location/write-country-database.pl).
const QString kTestCountries = QStringLiteral(QUORVANE_TEST_COUNTRIES);
const QString kNotAvailable = QString::fromLatin1(kPingNotAvailable);
const QString kMarker = QStringLiteral("marker");

bool isMeasuredPing(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+ ms$"));
    return pattern.match(text).hasMatch();
}

// A list of people at the given "Remote IPs", the first of them the host.
QString listAt(const QStringList& addresses) {
    QStringList rows;
    for (int row = 0; row < addresses.size(); ++row) {
        rows.append(memberRowText(row == 0, QStringLiteral("P%1").arg(row), "Linux 64 bit ",
                                  addresses[row], "10.0.0.2", " ", QString::number(50000 + row)));
    }
    return memberListLine(rows);
}

class MemberRoomPingsTest : public MemberRoomFixture {
  protected:
    void SetUp() override {
        MemberRoomFixture::SetUp();
        m_window->pings().setCountryDatabaseCandidates({});
        m_window->openFor({QStringLiteral("127.0.0.1"), m_host.portText(), "NBlood", {}, {}});
        ASSERT_TRUE(m_host.waitForMember());
        ASSERT_TRUE(m_host.waitForLine("ClientRequestsRemotePort"));
    }
    // The host sends a list; returns once the window shows it.
    void hostLists(const QStringList& addresses) {
        m_host.send(listAt(addresses));
        ASSERT_TRUE(waitUntil([&] {
            QStringList shown;
            for (int row = 0; row < members().rowCount(); ++row) {
                shown.append(members().cell(row, membercol::kRemoteIps));
            }
            return shown == addresses;
        }));
    }

    // One echo pass started by the window's probe signal, waited to its end.
    void echoPassOver() {
        int passes = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &m_window->pings(), &MemberRoomPings::echoPassFinished, [&] { ++passes; });
        Q_EMIT m_window->probeDue();
        EXPECT_TRUE(waitUntil([&] { return passes > 0; }));
        QObject::disconnect(counting);
    }

    void markPings() {
        for (int row = 0; row < members().rowCount(); ++row) {
            members().setCell(row, membercol::kPing, kMarker);
        }
    }

    MemberTable& members() { return m_window->members(); }
    QString pingOf(int row) { return members().cell(row, membercol::kPing); }
    QString locationOf(int row) { return members().cell(row, membercol::kLocation); }
    int flagOf(int row) { return members().cellImage(row, membercol::kLocation); }
};

TEST_F(MemberRoomPingsTest, RowsThatDoNotAnswerShowNotAvailableAndABlankAddressEndsThePass) {
    m_window->pings().setEchoSocketKinds({});  // every echo times out

    // Only one person listed: nobody to measure.
    hostLists({QStringLiteral("127.0.0.1")});
    Q_EMIT m_window->probeDue();
    EXPECT_FALSE(m_window->pings().echoPass().isRunning());

    // Every row is measured, the host's and the member's own included.
    hostLists(
        {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
    markPings();
    echoPassOver();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(pingOf(row), kNotAvailable) << row;
    }

    // The host's blank address, before its public one is known, ends the pass at that row.
    hostLists({QStringLiteral("127.0.0.1"), QStringLiteral(" "), QStringLiteral("127.0.0.3")});
    markPings();
    echoPassOver();
    EXPECT_EQ(pingOf(0), kNotAvailable);
    EXPECT_EQ(pingOf(1), kMarker);
    EXPECT_EQ(pingOf(2), kMarker);

    // The room log says once, over both passes, why every row reads "N/A", and how to allow echo.
    const QStringList told = m_window->roomLog().lines().filter(
        QStringLiteral("Ping times cannot be measured on this computer (no socket kind allowed)"));
    ASSERT_EQ(told.size(), 1) << m_window->roomLog().lines().join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("net.ipv4.ping_group_range")))
        << told[0].toStdString();
}

// The system's echo client on loopback: measured where echo is allowed, else "N/A".
TEST_F(MemberRoomPingsTest, LoopbackRowsAreMeasuredWhereEchoIsAllowed) {
    m_window->pings().setEchoSocketKinds({Kind::Datagram, Kind::Raw});
    hostLists({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")});
    markPings();
    echoPassOver();
    const bool echoAllowed = m_window->pings().echoPass().echo().socketKind() != Kind::None;
    for (int row = 0; row < 2; ++row) {
        if (echoAllowed) {
            EXPECT_TRUE(isMeasuredPing(pingOf(row))) << pingOf(row).toStdString();
        } else {
            EXPECT_EQ(pingOf(row), kNotAvailable);
        }
    }
}

TEST_F(MemberRoomPingsTest, TheHostsProbeGoesBackUnchangedAndShowsNothing) {
    hostLists({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")});
    const QString probe = QStringLiteral("TCPPing~") + m_host.memberPort();
    m_host.send(probe);
    ASSERT_TRUE(m_host.waitForLine(probe));
    EXPECT_EQ(pingOf(1), kNotAvailable);  // members never estimate from the probe
}

TEST_F(MemberRoomPingsTest, EachNewListIsLookedUpUpToTheFirstRowThatIsNoAddress) {
    m_window->pings().setCountryDatabaseCandidates({kTestCountries});
    int passes = 0;
    QObject::connect(&m_window->pings(), &MemberRoomPings::countryPassFinished, &m_window->pings(),
                     [&] { ++passes; });

    // Sweden, a loopback address (on the local network, with no flag), Japan.
    hostLists({QStringLiteral("89.160.20.115"), QStringLiteral("127.0.0.1"),
               QStringLiteral("2001:218::1")});
    ASSERT_TRUE(waitUntil([&] { return passes > 0; }));
    EXPECT_EQ(locationOf(0), QStringLiteral("Sweden"));
    EXPECT_EQ(flagOf(0), CountryTable::find(u"SE")->flagImage);
    EXPECT_EQ(locationOf(1), QStringLiteral("LAN"));
    EXPECT_EQ(flagOf(1), Table::kNoImage);
    EXPECT_EQ(locationOf(2), QStringLiteral("Japan"));
    EXPECT_EQ(flagOf(2), CountryTable::find(u"JP")->flagImage);
    EXPECT_EQ(members().image(0), MemberTable::kReadyIcon);  // the ready icons stay

    // The host's blank address ends the pass at once: nothing after it is looked up.
    const int before = passes;
    hostLists({QStringLiteral(" "), QStringLiteral("2001:218::1")});
    ASSERT_TRUE(waitUntil([&] { return passes > before; }));
    EXPECT_EQ(locationOf(1), QString());
    EXPECT_EQ(flagOf(1), Table::kNoImage);
}

// The host sends a whole new list after every Ready or team change: people whose address did
// not change keep their readings, and only a changed address starts again from "N/A".
TEST_F(MemberRoomPingsTest, ANewListKeepsTheReadingsOfPeopleWhoseAddressDidNotChange) {
    const QStringList addresses = {QStringLiteral("198.51.100.1"), QStringLiteral("203.0.113.7"),
                                   QStringLiteral("198.51.100.20")};
    hostLists(addresses);
    markPings();
    members().setCell(1, membercol::kLocation, QStringLiteral("Sweden"));
    members().setCellImage(1, membercol::kLocation, CountryTable::find(u"SE")->flagImage);

    const auto listWith = [&](const QString& thirdAddress, bool secondReady) {
        return memberListLine(
            {memberRowText(true, "P0", "Linux 64 bit ", addresses[0], "10.0.0.2", " ", "50000"),
             memberRowText(secondReady, "P1", "Linux 64 bit ", addresses[1], "10.0.0.2", "Team 1",
                           "50001"),
             memberRowText(false, "P2", "Linux 64 bit ", thirdAddress, "10.0.0.2", " ", "50002")});
    };
    m_host.send(listWith(addresses[2], true));  // P1 is ready and has chosen a team
    ASSERT_TRUE(waitUntil([&] { return members().image(1) == MemberTable::kReadyIcon; }));
    EXPECT_EQ((QStringList{pingOf(0), pingOf(1), pingOf(2)}),
              (QStringList{kMarker, kMarker, kMarker}));
    EXPECT_EQ(locationOf(1), QStringLiteral("Sweden"));
    EXPECT_EQ(flagOf(1), CountryTable::find(u"SE")->flagImage);

    m_host.send(listWith(QStringLiteral("192.0.2.9"), false));  // P2 is somewhere else now
    ASSERT_TRUE(waitUntil([&] { return members().image(1) == MemberTable::kNotReadyIcon; }));
    EXPECT_EQ((QStringList{pingOf(0), pingOf(1), pingOf(2)}),
              (QStringList{kMarker, kMarker, kNotAvailable}));
}

TEST_F(MemberRoomPingsTest, LookupsOutWhenTheWindowClosesLandInNoLaterRoom) {
    m_window->pings().setCountryDatabaseCandidates({kTestCountries});
    int passes = 0;
    QObject::connect(&m_window->pings(), &MemberRoomPings::countryPassFinished, &m_window->pings(),
                     [&] { ++passes; });
    hostLists({QStringLiteral("89.160.20.115"), QStringLiteral("127.0.0.1")});
    m_window->close();                            // within the pass's wait
    pumpEvents(std::chrono::milliseconds(1000));  // five times the scaled wait
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(locationOf(0), QString());
}

}  // namespace
}  // namespace quorvane::testing
