/*
 * Keeps the room's people as a Table whose row 0 is the host and whose later rows are members,
 * each found by the text of its remote address and port. resetWithHost and addMember build rows
 * from a Person through cellsOf. The setters and removers look rows up by address and port and
 * return how many rows they touched. wireRows reads every row back into the message form, the
 * host's row included. The Ready column holds an image index, not text.
 */
#include "roomdata/MemberTable.h"

namespace quorvane {

namespace {

// The cell order follows the column captions in the constructor. Ready and Location are left empty
// and Ping is "N/A"; the Ready column shows the image given to addRow instead of text.
QStringList cellsOf(const MemberTable::Person& person) {
    return {QString(),
            person.nickname,
            person.osDescription,
            person.remoteAddress,
            person.localAddress,
            person.team,
            person.remotePort,
            person.udpPort,
            QStringLiteral("N/A"),
            QString()};
}

std::string wireText(const QString& text) {
    return text.toStdString();
}

}  // namespace

MemberTable::MemberTable(QObject* parent)
    : Table({QStringLiteral("Ready"), QStringLiteral("Nicknames"),
             QStringLiteral("Operating System"), QStringLiteral("Remote IPs"),
             QStringLiteral("Local IPs"), QStringLiteral("Team"), QStringLiteral("Remote Port"),
             QStringLiteral("UDP Port"), QStringLiteral("Ping"), QStringLiteral("Location")},
            parent) {
    // The port columns are hidden but can still be read with cell, which memberRows and wireRows
    // rely on.
    setImageColumn(membercol::kReady);
    setColumnHidden(membercol::kRemotePort, true);
    setColumnHidden(membercol::kUdpPort, true);
}

void MemberTable::resetWithHost(const Person& host) {
    clear();
    addRow(cellsOf(host), kReadyIcon);
}

void MemberTable::addMember(const Person& member) {
    addRow(cellsOf(member), kNotReadyIcon);
}

QVector<int> MemberTable::memberRows(const QString& remoteAddress,
                                     const QString& remotePort) const {
    QVector<int> rows;
    // Starting at 1 means the host row is never matched. Every duplicate is returned, so two rows
    // for one address and port are both updated.
    for (int row = 1; row < rowCount(); ++row) {
        if (cell(row, membercol::kRemoteIps) == remoteAddress &&
            cell(row, membercol::kRemotePort) == remotePort) {
            rows.append(row);
        }
    }
    return rows;
}

int MemberTable::setReady(const QString& remoteAddress, const QString& remotePort, bool ready) {
    const QVector<int> rows = memberRows(remoteAddress, remotePort);
    for (const int row : rows) {
        setImage(row, ready ? kReadyIcon : kNotReadyIcon);
    }
    // A result of 0 means no member row matched.
    return static_cast<int>(rows.size());
}

int MemberTable::setTeam(const QString& remoteAddress, const QString& remotePort,
                         const QString& team) {
    const QVector<int> rows = memberRows(remoteAddress, remotePort);
    for (const int row : rows) {
        setCell(row, membercol::kTeam, team);
    }
    return static_cast<int>(rows.size());
}

int MemberTable::removeMember(const QString& remoteAddress, const QString& remotePort) {
    return removeMembersWithout([&](const QString& address, const QString& port) {
        // Every row is kept except one whose address and port both match.
        return address != remoteAddress || port != remotePort;
    });
}

int MemberTable::removeMembersWithout(
    const std::function<bool(const QString& address, const QString& port)>& isLive) {
    int removed = 0;
    // The loop walks from the bottom so that removing a row does not shift rows it has yet to
    // visit. It stops at 1 so the host row is never removed.
    for (int row = rowCount() - 1; row >= 1; --row) {
        if (!isLive(cell(row, membercol::kRemoteIps), cell(row, membercol::kRemotePort))) {
            removeRowAt(row);
            ++removed;
        }
    }
    return removed;
}

std::vector<net::MemberRow> MemberTable::wireRows() const {
    std::vector<net::MemberRow> rows;
    rows.reserve(static_cast<std::size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        rows.push_back(
            {image(row) == kReadyIcon, wireText(cell(row, membercol::kNicknames)),
             wireText(cell(row, membercol::kOperatingSystem)),
             wireText(cell(row, membercol::kRemoteIps)), wireText(cell(row, membercol::kLocalIps)),
             wireText(cell(row, membercol::kTeam)), wireText(cell(row, membercol::kRemotePort)),
             wireText(cell(row, membercol::kUdpPort))});
    }
    return rows;
}

}  // namespace quorvane
