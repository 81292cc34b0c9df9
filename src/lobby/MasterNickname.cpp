#include "lobby/MasterNickname.h"

#include <QList>

namespace quorvane {

bool isNicknameAcceptedByMaster(const QString& nickname) {
    // Each character goes out as one byte: above 127 as "?", and CR or LF as "?" too.
    const QList<uint> characters = nickname.toUcs4();
    if (characters.size() < kMinMasterNicknameLength ||
        characters.size() > kMaxMasterNicknameLength) {
        return false;
    }
    for (const uint c : characters) {
        if (c >= 0x80 || c == u'\r' || c == u'\n') {
            continue;
        }
        if (c < 0x20 || c == 0x7f || c == u'~' || c == u',') {
            return false;
        }
    }
    return true;
}

}  // namespace quorvane
