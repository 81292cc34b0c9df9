// Which kind of room is being created: set by the "Create a room" menu entry just before the
// create-room window opens, read by that window, by "Create room" and by the host's launch.
#pragma once

#include <QString>

namespace quorvane {

enum class RoomKind { hDuke, OldMP, NBlood };

// "hDuke", "OldMP" (a NetDuke32 room) or "NBlood".
inline QString roomKindText(RoomKind kind) {
    switch (kind) {
        case RoomKind::hDuke:
            return QStringLiteral("hDuke");
        case RoomKind::OldMP:
            return QStringLiteral("OldMP");
        case RoomKind::NBlood:
            return QStringLiteral("NBlood");
    }
    return {};
}

}  // namespace quorvane
