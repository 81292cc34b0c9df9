/*
 * Turns the master server's reachability report into advice lines for the host, and keeps the ids
 * of rooms it could not reach so the rooms table can note them.
 */
#include "lobby/RoomReachability.h"

#include "elements/Table.h"
#include "lobby/RoomsList.h"

namespace quorvane {

QStringList hostReachabilityLines(const net::RoomReachability& reach, const QString& gamePort) {
    QStringList lines;
    // Each port result is optional, and an absent one gives no line, so the list holds zero, one
    // or two lines. Example: a closed room port "5000" with gamePort "6000" asks the host to
    // forward TCP 5000 and UDP 6000.
    if (reach.roomReachable) {
        const QString port = QString::fromStdString(reach.roomPort);
        lines.append(*reach.roomReachable
                         ? QStringLiteral("Players on the internet can reach your room at TCP "
                                          "port %1.")
                               .arg(port)
                         : QStringLiteral("Players on the internet cannot reach your room at TCP "
                                          "port %1: forward TCP %1 and UDP %2 to this computer, "
                                          "or tick UPnP.")
                               .arg(port, gamePort));
    }
    if (reach.mapReachable) {
        const QString port = QString::fromStdString(reach.mapPort);
        lines.append(*reach.mapReachable
                         ? QStringLiteral("Players on the internet can fetch the room's map from "
                                          "you at TCP port %1.")
                               .arg(port)
                         : QStringLiteral("Players on the internet cannot fetch the room's map "
                                          "from you at TCP port %1: forward TCP %1 to this "
                                          "computer, or tick UPnP.")
                               .arg(port));
    }
    return lines;
}

// Replaces the whole set; repeated ids collapse into one entry.
void UnreachableRooms::set(const std::vector<std::string>& roomIds) {
    m_ids.clear();
    for (const std::string& id : roomIds) {
        m_ids.insert(QString::fromStdString(id));
    }
}

void UnreachableRooms::mark(Table& rooms) const {
    const QString note = QString::fromLatin1(kUnreachableRoomNote);
    for (int row = 0; row < rooms.rowCount(); ++row) {
        // Every row is rewritten, matched only by its ID cell, so a room that is no longer named
        // loses its note.
        rooms.setRowNote(row, m_ids.contains(rooms.cell(row, kIdColumn)) ? note : QString());
    }
}

}  // namespace quorvane
