/*
 * Implements the rules both ends of a map transfer share. A fixed two-entry table links each
 * supported game to its user-map folder key and request line, and the lookups scan it for an exact
 * match. The room's game and map are read from fixed settings rows, and a missing row reads as
 * empty. The length prefix is packed and unpacked by hand, most significant byte first, and the
 * transfer floor is checked in integer arithmetic.
 */
#include "maptransfer/MapTransferProtocol.h"

#include "core/Timing.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace quorvane {

namespace {

// The table is built once on first use and returned by reference, so the pointers the lookups
// below hand out stay valid for the program's whole run.
const std::array<MapRequestKind, 2>& kinds() {
    static const std::array<MapRequestKind, 2> table = {{
        {QStringLiteral("Duke Nukem 3D"), QStringLiteral("Duke3d Usermaps Path"),
         QStringLiteral("RequestFile")},
        {QStringLiteral("Blood Game"), QStringLiteral("Blood Usermaps Path"),
         QStringLiteral("NBloodRequestFile")},
    }};
    return table;
}

// Rows are indexed by position; a settings list shorter than the row asked for reads as empty
// rather than running out of range.
QString rowValue(const RoomSettings& settings, int row) {
    return row < settings.size() ? settings[row].value : QString();
}

}  // namespace

const MapRequestKind* mapRequestKindForGame(const QString& game) {
    for (const MapRequestKind& kind : kinds()) {
        if (kind.game == game) {
            return &kind;
        }
    }
    return nullptr;
}

const MapRequestKind* mapRequestKindForLine(const QString& line) {
    for (const MapRequestKind& kind : kinds()) {
        if (kind.requestLine == line) {
            return &kind;
        }
    }
    return nullptr;
}

QString roomGame(const RoomSettings& settings) {
    return rowValue(settings, roomrow::kGame);
}

QString roomMap(const RoomSettings& settings) {
    return rowValue(settings, roomrow::kMap);
}

// Writes from the last byte backwards, shifting 8 bits each step, so 0x0102 gives six zero bytes,
// then 0x01, then 0x02. A negative length is cast to unsigned and goes out as its two's-complement
// bytes.
QByteArray encodeMapLength(qint64 length) {
    QByteArray bytes(kMapLengthBytes, '\0');
    auto value = static_cast<quint64>(length);
    for (int i = kMapLengthBytes - 1; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

// The caller must supply all kMapLengthBytes bytes. A value with the top bit set comes back
// negative, and isAcceptableMapLength then refuses it.
qint64 decodeMapLength(const char* bytes) {
    quint64 value = 0;
    for (int i = 0; i < kMapLengthBytes; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return static_cast<qint64>(value);
}

bool isAcceptableMapLength(qint64 length) {
    return length >= 0 && length <= kMaxMapBytes;
}

// A period measured longer than one and a half stall limits is never counted as slow. Otherwise
// bytes*1000 is compared with floor*ms to stay in integers: 20000 bytes in 5000 ms gives
// 20,000,000 against 4096*5000 = 20,480,000, which is below the floor.
bool isBelowTransferFloor(qint64 bytes, qint64 elapsedMs) {
    if (elapsedMs > qint64(timing::scaled(timing::kTransferStall)) * 3 / 2) {
        return false;
    }
    return bytes * 1000 < kMinTransferBytesPerSecond * elapsedMs;
}

// An empty folder yields a path at the root that is fit only for display; userMapFolderUsable
// turns such a folder down before anything is opened.
QString userMapPath(const QString& folder, const QString& map) {
    if (folder.isEmpty()) {
        return QDir::toNativeSeparators(QStringLiteral("/") + map);
    }
    return QDir::toNativeSeparators(QDir(folder).filePath(map));
}

bool userMapFolderUsable(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

}  // namespace quorvane
