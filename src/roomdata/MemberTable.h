// Everybody in a room, one row each: the host's own row first, then the members in the order
// they introduced themselves. The host keeps it and sends it to every member, who shows a copy.
// A member is known by the remote address and port of its connection as the host sees them.
#pragma once

#include "elements/Table.h"
#include "net/RoomMessages.h"

#include <QString>
#include <QVector>

#include <functional>
#include <vector>

namespace quorvane {

namespace membercol {
inline constexpr int kReady = 0;
inline constexpr int kNicknames = 1;
inline constexpr int kOperatingSystem = 2;
inline constexpr int kRemoteIps = 3;
inline constexpr int kLocalIps = 4;
inline constexpr int kTeam = 5;
inline constexpr int kRemotePort = 6;
inline constexpr int kUdpPort = 7;
inline constexpr int kPing = 8;
inline constexpr int kLocation = 9;
inline constexpr int kCount = 10;
// Widths the windows give the columns; 0 hides one, -1 keeps the default.
inline constexpr int kWidths[kCount] = {-1, 120, 120, 100, 100, 75, 0, 0, 80, 300};
}  // namespace membercol

class MemberTable : public Table {
    Q_OBJECT
  public:
    // Images 0 and 1 of the members lists' image list.
    static constexpr int kReadyIcon = 0;
    static constexpr int kNotReadyIcon = 1;

    // One person's cells from "Nicknames" to "UDP Port".
    struct Person {
        QString nickname;
        QString osDescription;
        QString remoteAddress;
        QString localAddress;
        QString team;
        QString remotePort;
        QString udpPort;
    };

    explicit MemberTable(QObject* parent = nullptr);

    // Empties the table and adds the host's own row, always ready.
    void resetWithHost(const Person& host);
    // Appends a member's row, not ready, with "Ping" "N/A" and no "Location".
    void addMember(const Person& member);

    // The member rows (row 1 onward) of the person at that address and port.
    QVector<int> memberRows(const QString& remoteAddress, const QString& remotePort) const;
    // Each changes every such row and returns how many it changed.
    int setReady(const QString& remoteAddress, const QString& remotePort, bool ready);
    int setTeam(const QString& remoteAddress, const QString& remotePort, const QString& team);
    int removeMember(const QString& remoteAddress, const QString& remotePort);
    // Removes every member row for which isLive(address, port) is false.
    int removeMembersWithout(
        const std::function<bool(const QString& address, const QString& port)>& isLive);

    int memberCount() const { return rowCount() > 0 ? rowCount() - 1 : 0; }

    // The rows as "UserRoomSettingsUpdate" carries them, the host's first.
    std::vector<net::MemberRow> wireRows() const;
};

}  // namespace quorvane
