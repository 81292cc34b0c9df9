// Making a room's settings rows from the choices of the create-room window. The rows and their
// order are what members and the launches read by position, so they are made in one place.
#pragma once

#include "roomdata/RoomChoices.h"
#include "roomdata/RoomKind.h"
#include "roomdata/RoomSettings.h"

namespace quorvane {

// The row count of each kind of room; a member tells the kind from it.
inline constexpr int kHDukeRoomRows = 17;
inline constexpr int kNetDuke32RoomRows = 12;
inline constexpr int kNBloodRoomRows = 4;

// The "Players" value: the people in the room, "/", the room's capacity ("1/8").
QString roomPlayersValue(int memberCount, const QString& maxPlayers);

// memberCount: the rows of the host's member table, the host included.
RoomSettings makeRoomSettings(RoomKind kind, const RoomChoices& choices, int memberCount);

}  // namespace quorvane
