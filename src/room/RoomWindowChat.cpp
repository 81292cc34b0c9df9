// The room chat: sending the typed line, and showing what the host relays.
#include "room/RoomWindow.h"

#include "core/WireStrings.h"
#include "net/RoomMessages.h"
#include "room/RoomChatText.h"

namespace quorvane {

using wirestrings::fieldsOf;
using wirestrings::text;

void RoomWindow::pressSend() {
    ClientRoomSendChatMessage();
}

void RoomWindow::ClientRoomSendChatMessage() {
    if (!isLinkConnected() || m_chatEntry.text().isEmpty()) {
        return;
    }
    const QString typed = m_chatEntry.text();
    const net::ChatLine chat{m_context.nickname().toStdString(), typed.toStdString()};
    // The own line appears when the host relays it back, as the others read it; a text that did
    // not go out stays.
    if (m_link->sendLine(text(net::buildRoomChat(chat)))) {
        m_chatEntry.clear();
        if (!m_chatHintGiven && chatTextAsReceived(typed) != typed) {
            m_chatHintGiven = true;
            appendBounded(m_roomLog, QString::fromLatin1(kChatTextHint));
        }
    }
}

void RoomWindow::ClientRoomRecieveChatMessage(const QString& line) {
    const net::ChatLine chat = net::parseRoomChat(fieldsOf(line));
    appendBounded(m_roomLog, text(chat.nickname) + QStringLiteral(": ") + text(chat.text));
}

}  // namespace quorvane
