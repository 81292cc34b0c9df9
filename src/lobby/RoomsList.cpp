/*
 * Builds the rooms list's column headers and turns a "NewRoomsListUpdate" server line into RoomRow
 * values whose cells follow RoomsColumn order.
 */
#include "lobby/RoomsList.h"

#include "core/WireStrings.h"
#include "net/MasterMessages.h"
#include "net/MasterRoomRecord.h"

namespace quorvane {

using wirestrings::text;

// There are thirteen headers, one for each RoomsColumn value before kRoomsColumnCount, in the same
// order.
QStringList roomsListHeaders() {
    return {QStringLiteral("Private"),     QStringLiteral("Room Name"), QStringLiteral("Game"),
            QStringLiteral("Source Port"), QStringLiteral("Players"),   QStringLiteral("Map"),
            QStringLiteral("Game Type"),   QStringLiteral("Skill"),     QStringLiteral("In Game"),
            QStringLiteral("ID"),          QStringLiteral("RoomPort"),  QStringLiteral("IP"),
            QStringLiteral("Not Used")};
}

std::optional<QVector<RoomRow>> roomRowsFromLine(const QString& line) {
    const net::Fields fields = net::Fields::split(line.toStdString());
    // Any other keyword gives nullopt; a matching line with no records gives an empty vector.
    if (fields.keyword() != net::kNewRoomsListUpdate) {
        return std::nullopt;
    }
    QVector<RoomRow> rows;
    for (const net::RoomRecord& record : net::parseNewRoomsListUpdate(fields)) {
        RoomRow row;
        if (record.passwordProtected == "1") {
            row.isPrivate = true;
        } else if (record.passwordProtected != "0") {
            continue;
        }
        // The Private cell stays empty because protection travels in isPrivate; record field 13
        // fills the Not Used column.
        row.cells = {QString(),
                     text(record.roomName),
                     text(record.game),
                     text(record.sourcePort),
                     text(record.players),
                     text(record.map),
                     text(record.gameType),
                     text(record.skill),
                     text(record.inGame),
                     text(record.roomId),
                     text(record.roomPort),
                     text(record.hostAddress),
                     text(record.serverField13)};
        row.hostNickname = text(record.serverField0);
        rows.append(std::move(row));
    }
    return rows;
}

}  // namespace quorvane
