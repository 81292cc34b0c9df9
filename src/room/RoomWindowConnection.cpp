// The member's connection to the host: the introduction, reading what the host sends (a burst
// of list updates applied as its latest), and watching that the link holds.
#include "room/RoomWindow.h"

#include "core/ProgramTitle.h"
#include "core/Timing.h"
#include "core/WireStrings.h"
#include "net/Fields.h"
#include "net/RoomMessages.h"
#include "platform/LocalAddress.h"
#include "platform/OsDescription.h"

#include <QMetaObject>

namespace quorvane {

using wirestrings::fieldsOf;
using wirestrings::text;

void RoomWindow::linkConnected() {
    appendBounded(m_roomLog, QString::fromLatin1(kConnectedLine));
    if (isLinkConnected()) {
        ClientSendUserInfo();
        // Right behind the introduction, where a host of ours looks for it.
        m_link->sendLine(text(net::buildQuorvaneRoomExtensions(extensions())));
        m_link->sendLine(text(net::buildClientRequestsRemotePort()));
    }
    if (m_context.setMainMenusEnabled) {
        m_context.setMainMenusEnabled(false);
    }
    m_connectionWatch.start();
}

void RoomWindow::linkFailed() {
    m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                  QString::fromLatin1(kUnableToConnect), Dialogs::Icon::Error);
    timing::start(m_closeTimer, timing::kCloseDelay);
}

void RoomWindow::dispatch(const QString& line) {
    if (!isShown()) {
        return;
    }
    appendBounded(m_rawLog, line);
    const net::Fields fields = fieldsOf(line);
    const std::string& keyword = fields.keyword();
    // A burst of list updates is applied once, as its latest; anything else first brings the
    // lists up to date, so every line still acts on the lists in the order the host sent them.
    if (keyword == net::kRoomSettingsUpdate) {
        m_pendingSettings = line;
        scheduleUpdates();
        return;
    }
    if (keyword == net::kUserRoomSettingsUpdate) {
        m_pendingMembers = line;
        scheduleUpdates();
        return;
    }
    applyPendingUpdates();
    if (dispatchExtension(fields)) {
        return;
    }

    if (keyword == net::kYourGameTypeIs) {
        const net::GameTypeAnswer answer = net::parseYourGameTypeIs(fields);
        m_sourcePortName = text(answer.sourcePortName);
        m_announcedGameType = text(answer.gameType);
        UpdateClientGameType();
    } else if (keyword == net::kRoomIsFull) {
        m_connectionWatch.stop();
        close();
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QString::fromLatin1(kRoomIsFull), Dialogs::Icon::Information);
    } else if (keyword == net::kYourRemotePortIs) {
        m_ownRemotePort = text(net::parseYourRemotePortIs(fields));
    } else if (keyword == net::kTimeToLaunchGame) {
        if (m_mapAgreement.blocksLaunch()) {
            appendBounded(m_roomLog, QString::fromLatin1(kMapDiffers));
            SendToServerClientNotReady();
            return;
        }
        Q_EMIT launchRequested();
    } else if (keyword == net::kRoomChat) {
        ClientRoomRecieveChatMessage(line);
    } else if (keyword == net::kTCPPing) {
        Q_EMIT tcpPingReceived(line);
    }
}

void RoomWindow::scheduleUpdates() {
    if (m_updatesScheduled) {
        return;
    }
    m_updatesScheduled = true;
    const quint64 current = showing();
    QMetaObject::invokeMethod(
        this,
        [this, current] {
            if (isShowing(current)) {
                applyPendingUpdates();
            }
        },
        Qt::QueuedConnection);
}

void RoomWindow::applyPendingUpdates() {
    m_updatesScheduled = false;
    // The host sends settings before members whenever it sends both, so this order keeps it.
    if (m_pendingSettings) {
        const QString line = *m_pendingSettings;
        m_pendingSettings.reset();
        UpdateClientRoomSettings(line);
    }
    if (m_pendingMembers) {
        const QString line = *m_pendingMembers;
        m_pendingMembers.reset();
        ClientRoomUserListUpdateFromServerRoom(line);
    }
}

void RoomWindow::connectionWatch() {
    if (!isLinkConnected()) {
        // Parked while the message is open, so it does not fire again.
        timing::setInterval(m_connectionWatch, timing::kConnectionWatchParked);
        m_context.dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QString::fromLatin1(kLostConnection), Dialogs::Icon::Error);
        close();
        return;
    }
    followSettingsSourcePort();
}

void RoomWindow::ClientSendUserInfo() {
    if (!isLinkConnected()) {
        return;
    }
    const net::MemberIntroduction member{
        m_context.nickname().toStdString(),
        platform::OsDescription::ofThisMachine().text().toStdString(),
        platform::localIPv4Address().toStdString(), m_context.gamePort().toStdString()};
    m_link->sendLine(text(net::buildAddUserToList(member)));
}

void RoomWindow::CheckGameType(quint64 opening) {
    if (isShowing(opening) && isLinkConnected()) {
        m_link->sendLine(text(net::buildClientSentGetGameType()));
    }
}

}  // namespace quorvane
