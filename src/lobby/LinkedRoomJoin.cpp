/*
 * Holds at most one room link's join until a rooms list arrives or the timer ends. Whichever comes
 * first calls joinWaiting, which stops the timer and empties the slot.
 */
#include "lobby/LinkedRoomJoin.h"

#include "core/Timing.h"
#include "lobby/RoomJoin.h"

namespace quorvane {

namespace {

constexpr timing::Milliseconds kRoomsListWait{3000};

}  // namespace

LinkedRoomJoin::LinkedRoomJoin(RoomJoin& join) : m_join(join) {
    m_wait.setSingleShot(true);
    QObject::connect(&m_wait, &QTimer::timeout, &m_wait, [this] { joinWaiting(); });
}

void LinkedRoomJoin::join(const QString& hostAddress, const QString& roomPort) {
    if (m_roomsListSeen) {
        m_join.joinFromLink(hostAddress, roomPort);
        return;
    }
    m_waiting = {hostAddress, roomPort};
    m_wait.start(timing::scaled(kRoomsListWait));
}

void LinkedRoomJoin::roomsListReceived() {
    m_roomsListSeen = true;
    joinWaiting();
}

void LinkedRoomJoin::joinWaiting() {
    m_wait.stop();
    // Emptying the slot before joining lets the later of the two triggers find nothing, so the
    // link is joined only once.
    if (const auto link = std::exchange(m_waiting, std::nullopt)) {
        m_join.joinFromLink(link->first, link->second);
    }
}

}  // namespace quorvane
