// The sections of "quorv.cfg" that several windows read, named once so that a misspelt copy
// cannot quietly read an empty value. The odd spelling is the file's own: players' files have it.
#pragma once

#include <QString>

namespace quorvane::configsection {

inline const QString kGamePath = QStringLiteral("GamePath");
inline const QString kUsermaps = QStringLiteral("Usermaps Directorys");
// Ours alone: what the program keeps beyond the designed keys (filters, buddies, notifications),
// so the designed sections keep exactly their keys.
inline const QString kQuorvane = QStringLiteral("Quorvane");

}  // namespace quorvane::configsection
