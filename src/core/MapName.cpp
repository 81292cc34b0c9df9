#include "core/MapName.h"

namespace quorvane {

namespace {
constexpr int kMaxFileNameBytes = 255;
}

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
    return isUserMapName(map);
}

}  // namespace quorvane
