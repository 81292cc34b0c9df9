// Reading a room link of the "quorvex" URL scheme: "quorvex://" host ":" port, optionally
// followed by "/" and anything. The link arrives on the command line from a web page, so the
// host and port are checked before a room window is pointed at them.
#pragma once

#include <QString>
#include <QVector>

namespace quorvane {

struct WebLinkRoom {
    bool valid = false;
    QString hostAddress;
    QString roomPort;
};

// The third "/"-piece of the link, split at ":" into host and port. Invalid when the host is
// empty or holds anything but letters, digits, "." and "-", or the port is not 1 to 65535.
WebLinkRoom parseWebLink(const QString& link);

inline constexpr const char* kRoomLinkScheme = "quorvex://";

// The link players paste to reach a room: "quorvex://" host ":" port.
QString roomLinkText(const QString& hostAddress, quint16 roomPort);

// Where room links stand in a line of text: the scheme, a host of letters, digits, "." and "-",
// ":" and a port, each a link parseWebLink accepts. Nothing around a link is part of it, so a
// line cannot stretch a link over text of its own choosing.
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
QVector<TextSpan> roomLinksIn(const QString& line);

}  // namespace quorvane
