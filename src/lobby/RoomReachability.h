// Whether players on the internet can reach rooms, as a master server of ours finds out by
// dialling their hosts: the lines the host's room log shows about its own room, and the mark on
// the rooms in the list that the master server could not reach.
#pragma once

#include "net/MasterMessages.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quorvane {

class Table;

inline constexpr const char* kUnreachableRoomNote =
    "The master server could not connect to this room: players may not be able to join it.";

// One line per port the master server reported, saying what to do about a closed one; gamePort
// is the UDP port the room's game uses, forwarded together with the room port.
QStringList hostReachabilityLines(const net::RoomReachability& reach, const QString& gamePort);

// The rooms the master server last said it could not reach, by identifier.
class UnreachableRooms {
  public:
    void set(const std::vector<std::string>& roomIds);
    void clear() { m_ids.clear(); }
    // Dims the rooms named and shows the others as usual.
    void mark(Table& rooms) const;

  private:
    QSet<QString> m_ids;
};

}  // namespace quorvane
