// The rooms list as the master server sends it, turned into the rows the main window shows.
// Pure, so the parsing is tested (and measured) without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace quorvane {

// The rooms list's columns, in the order the window shows them.
enum RoomsColumn {
    kPrivateColumn = 0,
    kRoomNameColumn,
    kGameColumn,
    kSourcePortColumn,
    kPlayersColumn,
    kMapColumn,
    kGameTypeColumn,
    kSkillColumn,
    kInGameColumn,
    kIdColumn,
    kRoomPortColumn,
    kIpColumn,
    kNotUsedColumn,
    kRoomsColumnCount
};

// The one picture of the rooms list: the padlock of a protected room.
inline constexpr int kPadlockImage = 0;

struct RoomRow {
    QStringList cells;  // kRoomsColumnCount cells
    bool isPrivate = false;
    // Record field 0: our master server puts the host's nickname there; another may put anything.
    QString hostNickname;
};

QStringList roomsListHeaders();

// The rows of a "NewRoomsListUpdate" line; nullopt when the line is not one. Only whole records
// are read, never more than the count announces, and a record whose protection flag is neither
// "1" nor "0" is left out.
std::optional<QVector<RoomRow>> roomRowsFromLine(const QString& line);

}  // namespace quorvane
