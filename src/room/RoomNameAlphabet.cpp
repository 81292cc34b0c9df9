#include "room/RoomNameAlphabet.h"

namespace quorvane {

bool isRoomNameCharacter(QChar character) {
    const char16_t code = character.unicode();
    if ((code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z') ||
        (code >= u'0' && code <= u'9')) {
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
