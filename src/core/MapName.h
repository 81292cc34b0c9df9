// Which map names a room may make us download. The name comes from a stranger's room listing
// and becomes a file name in the player's user-map folder, so only a bare file name is trusted.
#pragma once

#include <QString>

namespace quorvane {

// A user map is a file name ending ".map" in any letter case; other names are maps that come
// with the game.
bool isUserMapName(const QString& map);

// A name that can be written into the user-map folder as it stands: no folder separators, no
// drive letter, no control characters, not "." or "..", at most 255 bytes, and not a name
// Windows keeps for a device ("CON", "COM1", ... with any extension, in any case): maps travel
// between Windows and Linux players.
bool isSafeMapFileName(const QString& map);

}  // namespace quorvane
