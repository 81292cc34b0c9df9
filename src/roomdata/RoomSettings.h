// The ordered (caption, value) rows that describe a room to everybody else: the room server
// window lists them, "RoomSettingsUpdate" carries them, and the launches read them by
// position. An hDuke room has 17 rows, a NetDuke32 room 12 and an NBlood room 4, so the row
// count alone tells the kind.
#pragma once

#include <QString>
#include <QVector>

namespace quorvane {

struct RoomSettingsRow {
    QString caption;
    QString value;

    bool operator==(const RoomSettingsRow&) const = default;
};

using RoomSettings = QVector<RoomSettingsRow>;

// Positions other parts of the program read.
namespace roomrow {
inline constexpr int kGame = 0;
inline constexpr int kSourcePort = 1;
inline constexpr int kMap = 2;
inline constexpr int kPlayers = 3;
inline constexpr int kGameType = 4;
inline constexpr int kSkill = 5;
inline constexpr int kSpawn = 6;
inline constexpr int kConnection = 7;
inline constexpr int kFraglimit = 8;
}  // namespace roomrow

}  // namespace quorvane
