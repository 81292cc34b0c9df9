#include "room/HostRoomLink.h"

#include "lobby/WebLink.h"
#include "room/RoomServerWindow.h"
#include "roomdata/MemberTable.h"

namespace quorvane {

QString copyableRoomLink(RoomServerWindow& window) {
    // The host's row holds a blank until the master server has told us our address.
    const QString address = window.members().cell(0, membercol::kRemoteIps).trimmed();
    const quint16 port = window.server().port();
    const QString link = roomLinkText(address, port);
    if (!window.isShown() || port == 0 || !parseWebLink(link).valid) {
        window.log().append(QString::fromLatin1(kRoomLinkUnknown));
        return {};
    }
    return link;
}

}  // namespace quorvane
