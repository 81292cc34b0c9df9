// The lobby's chat: sending with a pause between lines, and showing what the master relays.
#include "lobby/Lobby.h"

#include "core/Timing.h"
#include "core/WireStrings.h"
#include "lobby/MasterLink.h"
#include "net/MasterMessages.h"

#include <algorithm>

namespace quorvane {

using wirestrings::bytes;
using wirestrings::text;

namespace {

// Whether a chat text reaches the others as typed: the wire carries 7-bit ASCII only, and
// "~" separates the fields of the line.
bool isCarriedWhole(const QString& chatText) {
    return std::all_of(chatText.begin(), chatText.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'~';
    });
}

}  // namespace

void Lobby::pressSend() {
    // Only sending waits out the pause; the entry stays open so the next line can be typed.
    if (!m_send.isEnabled() || !m_chatEntry.isEnabled() || m_chatCooldown.isActive()) {
        return;
    }
    const bool connected = isConnected();
    if (connected && m_chatEntry.text().isEmpty()) {
        return;
    }
    if (connected) {
        const QString line = m_chatEntry.text();
        send(text(net::buildGlobalchat({bytes(m_nickname.text()), bytes(line)})));
        m_chatEntry.clear();
        // The relayed line shows what everyone got; once, say why it differs from the typed one.
        if (!m_chatChangeExplained && !isCarriedWhole(line)) {
            m_chatChangeExplained = true;
            m_log.append(QStringLiteral(
                "Your line was changed on the way: a chat line ends at \"~\", and characters "
                "other than plain ASCII arrive as \"?\"."));
        }
    } else {
        // Kept, so the line can go once the lobby is connected.
        m_log.append(QStringLiteral("You are not connected to the server!"));
    }
    // Before Send is disabled: a disabled button that held the focus would hand it on to
    // whatever comes next in the window.
    m_chatEntry.requestFocus();
    m_send.setEnabled(false);
    m_chatCooldown.start(timing::scaled(timing::kChatCooldown));
}

void Lobby::endChatCooldown() {
    // A window that holds the lobby's controls locked keeps Send locked too.
    m_send.setEnabled(m_chatEntry.isEnabled());
    m_chatEntry.requestFocus();
    if (isConnected()) {
        m_connect.setEnabled(false);
    }
}

void Lobby::ClientDisplayChatMessages(const QString& nickname, const QString& chatText) {
    m_log.append(nickname + QStringLiteral(": ") + chatText);
    Q_EMIT chatReceived(nickname, chatText);
}

}  // namespace quorvane
