#include "lobby/WebLink.h"

#include "core/AsciiText.h"

#include <QStringList>

namespace quorvane {

namespace {

// The same cap as a full DNS name, so an overlong host is refused before its characters are looked
// at.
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

// Only the ASCII digits 1 to 65535 pass, at most five of them, so "080" passes while "+80" and
// "70000" fail.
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

bool isHostCharacter(QChar c) {
    return isAsciiLetterOrDigit(c) || c == u'.' || c == u'-';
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

QString roomLinkText(const QString& hostAddress, quint16 roomPort) {
    return QString::fromLatin1(kRoomLinkScheme) + hostAddress + u':' + QString::number(roomPort);
}

QVector<TextSpan> roomLinksIn(const QString& line) {
    const QString scheme = QString::fromLatin1(kRoomLinkScheme);
    QVector<TextSpan> links;
    // Each match is checked on its own. The next search starts after a link that was accepted, or
    // one character after a rejected start.
    qsizetype at = line.indexOf(scheme);
    while (at >= 0) {
        qsizetype end = at + scheme.size();
        while (end < line.size() && isHostCharacter(line[end])) {
            ++end;
        }
        // The port is optional in the scan. Without it parseWebLink finds an empty port, and the
        // span is rejected.
        if (end < line.size() && line[end] == u':') {
            ++end;
            while (end < line.size() && line[end] >= u'0' && line[end] <= u'9') {
                ++end;
            }
        }
        if (parseWebLink(line.mid(at, end - at)).valid) {
            links.append({at, end - at});
        } else {
            end = at + 1;  // a link may start inside what was not one
        }
        at = line.indexOf(scheme, end);
    }
    return links;
}

}  // namespace quorvane
