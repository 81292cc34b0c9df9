// Which nicknames the master server lets sign in. The networking window only offers acceptable
// ones, but "quorv.cfg" can be edited by hand; a nickname the server refuses would be dropped
// without a word and retried for ever, so the lobby checks it before connecting.
#pragma once

#include <QString>

namespace quorvane {

inline constexpr int kMinMasterNicknameLength = 3;
inline constexpr int kMaxMasterNicknameLength = 32;

// True when the master server accepts nickname as sent on the wire: 3 to 32 characters of
// printable text, without the separators "~" and ",".
bool isNicknameAcceptedByMaster(const QString& nickname);

}  // namespace quorvane
