#include "lobby/WebLink.h"

#include "core/AsciiText.h"

#include <QStringList>

namespace quorvane {

namespace {

constexpr int kMaxHostLength = 253;

bool isHostText(const QString& host) {
    if (host.isEmpty() || host.size() > kMaxHostLength) {
        return false;
    }
    for (const QChar c : host) {
        if (!isAsciiLetterOrDigit(c) && c != u'.' && c != u'-') {
            return false;
        }
    }
    return true;
}

bool isPortText(const QString& port) {
    if (port.isEmpty() || port.size() > 5) {
        return false;
    }
    for (const QChar c : port) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    const int value = port.toInt();
    return value >= 1 && value <= 65535;
}

}  // namespace

WebLinkRoom parseWebLink(const QString& link) {
    const QString hostAndPort = link.split(u'/').value(2);
    const QStringList parts = hostAndPort.split(u':');
    WebLinkRoom room;
    room.hostAddress = parts.value(0);
    room.roomPort = parts.value(1);
    room.valid = isHostText(room.hostAddress) && isPortText(room.roomPort);
    return room;
}

}  // namespace quorvane
