// What both ends of a map transfer agree on: the port, the two request lines and the games and
// user-map folders they stand for, and the 8-byte length that precedes the map's raw bytes.
#pragma once

#include "roomdata/RoomPorts.h"
#include "roomdata/RoomSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

// No map is anywhere near this size; a host announcing more is not sending a map.
inline constexpr qint64 kMaxMapBytes = 64LL * 1024 * 1024;

inline constexpr int kMapLengthBytes = 8;

// A peer that moves a byte now and then never trips the stall limit, yet holds its end of the
// transfer for hours; below this average over each stall-limit period the transfer fails, at the
// host as at the member.
inline constexpr qint64 kMinTransferBytesPerSecond = 4 * 1024;

// Whether `bytes` moved in `elapsedMs` (one stall-limit period, as measured) is under the floor.
// A period measured far longer than the limit means this program was held up, not the peer slow.
bool isBelowTransferFloor(qint64 bytes, qint64 elapsedMs);

// Both ends read the room's "Game" and "Map" rows afresh each time they need them.
using RoomSettingsSource = std::function<RoomSettings()>;

struct MapRequestKind {
    QString game;         // the room's "Game" value this kind serves
    QString folderKey;    // key of the user-map folder in "Usermaps Directorys"
    QString requestLine;  // what the member sends, alone on its line
};

// The kind for a room's "Game" value, or for a received request line (compared exactly);
// nullptr when there is none: rooms of other games have no map transfer.
const MapRequestKind* mapRequestKindForGame(const QString& game);
const MapRequestKind* mapRequestKindForLine(const QString& line);

// The room's "Game" and "Map" values; empty when the settings do not hold those rows yet.
QString roomGame(const RoomSettings& settings);
QString roomMap(const RoomSettings& settings);

// The length as sent: a 64-bit signed integer, most significant byte first.
QByteArray encodeMapLength(qint64 length);
qint64 decodeMapLength(const char* bytes);  // exactly kMapLengthBytes bytes

// Whether an announced length is one we accept to write down.
bool isAcceptableMapLength(qint64 length);

// The map's path in the user-map folder, as shown in logs. A folder that is empty names no
// place at all, so nothing may be opened or created there (see userMapFolderUsable).
QString userMapPath(const QString& folder, const QString& map);
bool userMapFolderUsable(const QString& folder);

}  // namespace quorvane
