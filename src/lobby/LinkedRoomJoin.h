// A room link's join, held until the rooms list has come: only the list says whether the room
// wants a password, and right after signing in it has not come yet. The wait is bounded, so a
// master server that sends no list cannot hold the join for ever.
#pragma once

#include <QString>
#include <QTimer>

#include <optional>
#include <utility>

namespace quorvane {

class RoomJoin;

class LinkedRoomJoin {
  public:
    explicit LinkedRoomJoin(RoomJoin& join);
    LinkedRoomJoin(const LinkedRoomJoin&) = delete;
    LinkedRoomJoin& operator=(const LinkedRoomJoin&) = delete;

    // Joins at once when a rooms list has come since the lists were last cleared; otherwise
    // when one comes or the wait ends, whichever is first. A later link replaces a waiting one.
    void join(const QString& hostAddress, const QString& roomPort);
    void roomsListReceived();
    // The lists were cleared (the link was lost or is being made anew): the next join waits.
    void roomsListCleared() { m_roomsListSeen = false; }

  private:
    void joinWaiting();

    RoomJoin& m_join;
    bool m_roomsListSeen = false;
    std::optional<std::pair<QString, QString>> m_waiting;  // address, port
    QTimer m_wait;
};

}  // namespace quorvane
