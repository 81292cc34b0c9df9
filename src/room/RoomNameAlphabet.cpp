#include "room/RoomNameAlphabet.h"

#include "core/AsciiText.h"

namespace quorvane {

bool isRoomNameCharacter(QChar character) {
    const char16_t code = character.unicode();
    if (isAsciiLetterOrDigit(character)) {
        return true;
    }
    switch (code) {
        case u'\b':
        case u' ':
        case u'(':
        case u')':
        case u'-':
        case u'.':
        case u'/':
        case u':':
        case u'@':
        case u'[':
        case u'\\':
        case u']':
        case u'_':
        case u'{':
        case u'}':
            return true;
        default:
            return false;
    }
}

}  // namespace quorvane
