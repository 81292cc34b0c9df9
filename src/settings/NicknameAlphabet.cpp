/*
 * Tests single characters for the nickname and port fields, and supplies the stored replacement
 * for a nickname that is too short.
 */
#include "settings/NicknameAlphabet.h"

#include "core/AsciiText.h"

namespace quorvane {

bool isNicknameCharacter(QChar character) {
    return isAsciiLetterDigitOrSign(character, u"()*-[]_{}");
}

bool isPortCharacter(QChar character) {
    return isAsciiDigit(character);
}

QString nicknameToStore(const QString& nickname) {
    // Counts UTF-16 units: "" and "A" become "NoNick", while "AB" is kept.
    return nickname.size() < 2 ? QStringLiteral("NoNick") : nickname;
}

}  // namespace quorvane
