/*
 * Accepts ASCII letters, digits and the signs listed in the string.
 */
#include "room/RoomNameAlphabet.h"

#include "core/AsciiText.h"

namespace quorvane {

bool isRoomNameCharacter(QChar character) {
    return isAsciiLetterDigitOrSign(character, u"\b ()-./:@[\\]_{}");
}

}  // namespace quorvane
