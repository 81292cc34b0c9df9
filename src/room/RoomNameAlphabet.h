// What may be typed into the room name and the room password. Both travel inside "~"-separated
// lines to the master server and to members, so the separators "~" and "," and anything that
// does not survive 7-bit text stay out.
#pragma once

#include <QChar>

namespace quorvane {

// Backspace, space, ( ) - . / digits : @ A-Z [ \ ] _ a-z { }.
bool isRoomNameCharacter(QChar character);

// What the fields that keep to this alphabet tell the player about the characters they drop.
inline constexpr const char* kRoomNameAlphabetHint =
    "Only letters, digits, blanks and ( ) - . / : @ [ \\ ] _ { } can be typed here; other "
    "characters, such as \"~\" and \",\", would not reach the other players intact.";

}  // namespace quorvane
