// Reading a room link of the "quorvex" URL scheme: "quorvex://" host ":" port, optionally
// followed by "/" and anything. The link arrives on the command line from a web page, so the
// host and port are checked before a room window is pointed at them.
#pragma once

#include <QString>

namespace quorvane {

struct WebLinkRoom {
    bool valid = false;
    QString hostAddress;
    QString roomPort;
};

// The third "/"-piece of the link, split at ":" into host and port. Invalid when the host is
// empty or holds anything but letters, digits, "." and "-", or the port is not 1 to 65535.
WebLinkRoom parseWebLink(const QString& link);

}  // namespace quorvane
