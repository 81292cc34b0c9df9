// What comes before a launch: the map check at opening, and the member's Ready.
#include "room/RoomWindow.h"

#include "core/WireStrings.h"
#include "net/RoomMessages.h"

namespace quorvane {

using wirestrings::text;

// Does nothing while the link is down or Ready is disabled; Ready is enabled again by endMapCheck.
// Otherwise it sends the opposite of m_readyState, so each press toggles.
void RoomWindow::pressReady() {
    if (!isLinkConnected() || !m_ready.isEnabled()) {
        return;
    }
    if (m_readyState) {
        SendToServerClientNotReady();
    } else {
        SendToServerClientReady();
    }
}

void RoomWindow::endMapCheck() {
    m_ready.setEnabled(true);
    m_mapAgreement.mapCheckEnded();
}

void RoomWindow::SendToServerClientReady() {
    // m_readyState changes only when the line was sent, so a failed send leaves the state as it
    // was.
    if (isLinkConnected() && m_link->sendLine(text(net::buildClientSentReadyMessage()))) {
        m_readyState = true;
    }
}

void RoomWindow::SendToServerClientNotReady() {
    if (isLinkConnected() && m_link->sendLine(text(net::buildClientSentNotReadyMessage()))) {
        m_readyState = false;
    }
}

void RoomWindow::ClientUserMapCheckFileTransfer() {
    // The token ties the callback to this opening, so a map check that ends after the window was
    // reopened does not enable Ready.
    const quint64 opening = showing();
    m_mapCheck(m_joinTarget, [this, opening] {
        if (isShowing(opening)) {
            endMapCheck();
        }
    });
}

}  // namespace quorvane
