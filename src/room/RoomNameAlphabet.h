// What may be typed into the room name and the room password. Both travel inside "~"-separated
// lines to the master server and to members, so the separators "~" and "," and anything that
// does not survive 7-bit text stay out.
#pragma once

#include <QChar>

namespace quorvane {

// Backspace, space, ( ) - . / digits : @ A-Z [ \ ] _ a-z { }.
bool isRoomNameCharacter(QChar character);

}  // namespace quorvane
