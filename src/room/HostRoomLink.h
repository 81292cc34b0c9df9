// "Copy room link" of the room server window: the link other players paste to join this room,
// made of the address the master server sees for this computer (the one players reach) and the
// port the room listens on.
#pragma once

#include <QString>

namespace quorvane {

class RoomServerWindow;

inline constexpr const char* kCopyRoomLinkCaption = "Copy room link";
inline constexpr const char* kRoomLinkUnknown =
    "The room link needs the address the master server sees for this computer; it is known "
    "once the room is advertised.";

// The room's link, or empty (the room log then says why) while the address or the port is not
// known yet.
QString copyableRoomLink(RoomServerWindow& window);

}  // namespace quorvane
