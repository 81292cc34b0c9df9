#include "lobby/Lobby.h"

namespace quorvane {

namespace {
QStringList roomsListHeaders() {
    return {QStringLiteral("Private"),     QStringLiteral("Room Name"), QStringLiteral("Game"),
            QStringLiteral("Source Port"), QStringLiteral("Players"),   QStringLiteral("Map"),
            QStringLiteral("Game Type"),   QStringLiteral("Skill"),     QStringLiteral("In Game"),
            QStringLiteral("ID"),          QStringLiteral("RoomPort"),  QStringLiteral("IP"),
            QStringLiteral("Not Used")};
}
}  // namespace

Lobby::Lobby(QObject* parent) : QObject(parent), m_rooms(roomsListHeaders()) {
    m_nickname.setReadOnly(true);
    m_nickname.setEnabled(false);
    m_clientsConnected.setReadOnly(true);
    m_rooms.setImageColumn(0);
    for (int hidden = 9; hidden <= 11; ++hidden) {
        m_rooms.setColumnHidden(hidden, true);
    }
}

}  // namespace quorvane
