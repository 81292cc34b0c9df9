/*
 * Checks MemberTable on its own, with no window or network. It has ten headers, Ready is the image
 * column, and only the two port columns are hidden. resetWithHost clears earlier rows and puts the
 * host first. Members are told apart by address and port together. setReady, setTeam, removeMember
 * and removeMembersWithout return how many rows they matched. wireRows exports every row, host
 * included, with the ready state as a flag.
 */
#include "roomdata/MemberTable.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

MemberTable::Person person(const QString& nickname, const QString& address, const QString& port) {
    return {nickname,
            QStringLiteral("Linux 64 bit "),
            address,
            QStringLiteral("10.0.0.2"),
            QStringLiteral(" "),
            port,
            QStringLiteral("23513")};
}

TEST(MemberTableTest, TenColumnsWithTheReadyIconAndTheTwoPortsHidden) {
    const MemberTable table;
    EXPECT_EQ(table.headers(),
              (QStringList{"Ready", "Nicknames", "Operating System", "Remote IPs", "Local IPs",
                           "Team", "Remote Port", "UDP Port", "Ping", "Location"}));
    EXPECT_EQ(table.imageColumn(), membercol::kReady);
    for (int column = 0; column < membercol::kCount; ++column) {
        EXPECT_EQ(table.isColumnHidden(column),
                  column == membercol::kRemotePort || column == membercol::kUdpPort)
            << column;
    }
}

TEST(MemberTableTest, HostFirstThenMembersKnownByAddressAndPort) {
    MemberTable table;
    // This row exists before the reset; rowCount of 3 afterwards shows resetWithHost dropped it.
    table.addMember(
        person(QStringLiteral("Left over"), QStringLiteral("1.1.1.1"), QStringLiteral("1")));
    // The host's remote address is " " and its remote port is empty, so no member's address and
    // port can match its row.
    table.resetWithHost({QStringLiteral("Host"), QStringLiteral("Windows 10 64 bit "),
                         QStringLiteral(" "), QStringLiteral("192.168.1.5"),
                         QStringLiteral("Team 2"), QString(), QStringLiteral("23513")});
    table.addMember(
        person(QStringLiteral("Ann"), QStringLiteral("203.0.113.7"), QStringLiteral("50000")));
    // Same port behind another router: a different person.
    table.addMember(
        person(QStringLiteral("Bob"), QStringLiteral("198.51.100.9"), QStringLiteral("50000")));

    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.memberCount(), 2);
    // Ready is empty text because it is drawn as an icon, and Ping starts as "N/A" while Location
    // is empty.
    EXPECT_EQ(table.row(0),
              (QStringList{QString(), "Host", "Windows 10 64 bit ", " ", "192.168.1.5", "Team 2",
                           QString(), "23513", "N/A", QString()}));
    EXPECT_EQ(table.image(0), MemberTable::kReadyIcon);
    EXPECT_EQ(table.image(1), MemberTable::kNotReadyIcon);

    // The count is 1 because only Ann's row has this address and port.
    EXPECT_EQ(table.setReady(QStringLiteral("203.0.113.7"), QStringLiteral("50000"), true), 1);
    EXPECT_EQ(table.setTeam(QStringLiteral("198.51.100.9"), QStringLiteral("50000"),
                            QStringLiteral("Team 4")),
              1);
    // The host's row is never a member's, even asked for with its empty port.
    EXPECT_EQ(table.setReady(QStringLiteral(" "), QString(), false), 0);
    EXPECT_EQ(table.image(0), MemberTable::kReadyIcon);
    EXPECT_EQ(table.image(1), MemberTable::kReadyIcon);
    EXPECT_EQ(table.image(2), MemberTable::kNotReadyIcon);
    // Ann's team stays " " because setTeam matched only Bob's address.
    EXPECT_EQ(table.cell(1, membercol::kTeam), QStringLiteral(" "));
    EXPECT_EQ(table.cell(2, membercol::kTeam), QStringLiteral("Team 4"));

    // Ping and Location are not sent, so each wire row has the ready flag plus seven fields, and
    // the host's row has an empty port.
    const std::vector<net::MemberRow> wire = table.wireRows();
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_EQ(wire[0], (net::MemberRow{true, "Host", "Windows 10 64 bit ", " ", "192.168.1.5",
                                       "Team 2", "", "23513"}));
    EXPECT_EQ(wire[2], (net::MemberRow{false, "Bob", "Linux 64 bit ", "198.51.100.9", "10.0.0.2",
                                       "Team 4", "50000", "23513"}));

    EXPECT_EQ(table.removeMember(QStringLiteral("203.0.113.7"), QStringLiteral("50000")), 1);
    // Removing the same member again finds nothing and returns 0.
    EXPECT_EQ(table.removeMember(QStringLiteral("203.0.113.7"), QStringLiteral("50000")), 0);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cell(1, membercol::kNicknames), QStringLiteral("Bob"));
    // A predicate that is always false removes every member (only Bob is left) but keeps the host,
    // so one row remains.
    EXPECT_EQ(table.removeMembersWithout([](const QString&, const QString&) { return false; }), 1);
    EXPECT_EQ(table.rowCount(), 1);
}

}  // namespace
}  // namespace quorvane
