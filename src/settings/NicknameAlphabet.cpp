#include "settings/NicknameAlphabet.h"

#include "core/AsciiText.h"

namespace quorvane {

bool isNicknameCharacter(QChar character) {
    const char16_t code = character.unicode();
    if (isAsciiLetterOrDigit(character)) {
        return true;
    }
    switch (code) {
        case u'(':
        case u')':
        case u'*':
        case u'-':
        case u'[':
        case u']':
        case u'_':
        case u'{':
        case u'}':
            return true;
        default:
            return false;
    }
}

bool isPortCharacter(QChar character) {
    const char16_t code = character.unicode();
    return code >= u'0' && code <= u'9';
}

QString nicknameToStore(const QString& nickname) {
    return nickname.size() < 2 ? QStringLiteral("NoNick") : nickname;
}

}  // namespace quorvane
