// The lobby's rooms list: asking for it on a pace, holding the master's pushes while a game
// runs, and marking the rooms buddies host.
#include "lobby/Lobby.h"

#include "core/Timing.h"
#include "core/WireStrings.h"
#include "lobby/MasterLink.h"
#include "lobby/RoomsList.h"
#include "net/MasterMessages.h"

#include <QSet>

namespace quorvane {

using wirestrings::text;

void Lobby::mainWindowActivated() {
    // Restarting a running timer on every activation would hold the refresh off for as long as
    // the player keeps switching windows.
    if (isConnected() && !m_roomsRefresh.isActive()) {
        m_roomsRefresh.start(timing::scaled(timing::kRoomsListRefresh));
    }
}

void Lobby::stopRoomsListRefresh() {
    m_roomsRefresh.stop();
}

void Lobby::updateRoomsPush() {
    // A running game holds "Get Rooms List" disabled: the player sees no list until it ends, so
    // a master that pushes lists is asked to hold them, and sends the current one at the end.
    const bool wanted = m_getRoomsList.isEnabled();
    if (wanted == m_roomsPushOn || !isConnected() || !m_roomsListPace.doesMasterPush()) {
        return;
    }
    m_roomsPushOn = wanted;
    send(text(net::buildQuorvaneRoomsPush(wanted)));
}

void Lobby::pressGetRoomsList() {
    if (!isConnected()) {
        m_log.append(QStringLiteral("You are not connected to the server!"));
        return;
    }
    QString error;
    if (!send(text(net::buildRequestRoomsList()), &error)) {
        m_log.append(QString());
        m_log.append(
            QStringLiteral("CLIENT Rooms request CONNECTION ERROR, server might be down! ") +
            error);
    }
}

void Lobby::UpdateTheRooms(const QString& line) {
    const auto rows = roomRowsFromLine(line);
    if (!rows) {
        return;
    }
    m_rooms.clear();
    m_roomHosts.clear();
    for (const RoomRow& row : *rows) {
        m_rooms.addRow(row.cells, row.isPrivate ? kPadlockImage : Table::kNoImage);
        m_roomHosts.append(row.hostNickname);
    }
    m_unreachableRooms.mark(m_rooms);
    m_roomsListPace.listReceived();
    markBuddyRooms();
    m_linkedRoomJoin.roomsListReceived();
}

bool Lobby::isBuddyRoom(int row) const {
    const QString host = m_roomHosts.value(row);
    return !host.isEmpty() && m_buddies.contains(host);
}

void Lobby::markBuddyRooms() {
    const QStringList buddyList = m_buddies.list();
    const QSet<QString> buddies(buddyList.begin(), buddyList.end());
    for (int row = 0; row < m_rooms.rowCount(); ++row) {
        const QString host = m_roomHosts.value(row);
        m_rooms.setEmphasised(row, !host.isEmpty() && buddies.contains(host));
    }
}

}  // namespace quorvane
