#include "core/MapName.h"

namespace quorvane {

namespace {

constexpr int kMaxFileNameBytes = 255;

// Windows opens a device, not a file, for these names whatever follows the first dot and
// whatever spaces end the name before it; a map of such a name could not be kept there.
bool isWindowsDeviceName(const QString& map) {
    QString stem = map.left(map.indexOf(u'.'));
    while (stem.endsWith(u' ')) {
        stem.chop(1);
    }
    stem = stem.toUpper();
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem == QLatin1String(device)) {
            return true;
        }
    }
    if (stem.size() != 4 ||
        !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        return false;
    }
    // Windows also takes the superscript digits one to three for these ports.
    const char16_t digit = stem.at(3).unicode();
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2' ||
           digit == u'\u00b3';
}

}  // namespace

bool isUserMapName(const QString& map) {
    return map.endsWith(QStringLiteral(".map"), Qt::CaseInsensitive);
}

bool isSafeMapFileName(const QString& map) {
    if (map.isEmpty() || map == QStringLiteral(".") || map == QStringLiteral("..")) {
        return false;
    }
    if (map.toUtf8().size() > kMaxFileNameBytes) {
        return false;
    }
    for (const QChar c : map) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return isUserMapName(map) && !isWindowsDeviceName(map);
}

}  // namespace quorvane
