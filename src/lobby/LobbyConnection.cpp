// The lobby's link to the master server: connecting, signing in, reconnecting after a loss,
// and the version check with its offer to update.
#include "lobby/Lobby.h"

#include "core/ProgramTitle.h"
#include "core/Timing.h"
#include "core/WireStrings.h"
#include "elements/Dialogs.h"
#include "lobby/MasterLink.h"
#include "lobby/MasterNickname.h"
#include "net/MasterMessages.h"
#include "platform/ComputerName.h"
#include "platform/UpdaterLauncher.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace quorvane {

using wirestrings::bytes;
using wirestrings::text;

namespace {

const QString kConnectionError = QStringLiteral("CLIENT CONNECTION ERROR, server might be down! ");

}  // namespace

void Lobby::createLink() {
    if (m_linkCreated) {
        return;
    }
    m_linkCreated = true;
    m_link.setEndpoint(m_options.masterAddress, m_options.masterPort);
    connect(&m_link, &MasterLink::connected, this, &Lobby::linkConnected);
    connect(&m_link, &MasterLink::connectFailed, this, &Lobby::linkConnectFailed);
    connect(&m_link, &MasterLink::lineReceived, this, &Lobby::ReceiveMessage);
    connect(&m_link, &MasterLink::closed, this,
            [this] { m_log.append(QStringLiteral("Disconnected from the server.")); });
    connect(&m_link, &MasterLink::lost, this, &Lobby::linkLost);
}

void Lobby::disconnectFromServer() {
    m_reconnect.stop();
    m_link.close();
}

void Lobby::releaseLink() {
    m_reconnect.stop();
    m_roomsRefresh.stop();
    m_chatCooldown.stop();
    if (m_linkCreated && !m_linkReleased) {
        m_linkReleased = true;
        m_link.disconnect(this);
        m_link.close();
    }
}

void Lobby::pressConnect(std::function<void()> finished) {
    const QString nickname = m_nickname.text();
    if (nickname.isEmpty()) {
        m_log.append(
            QStringLiteral("You must change your NickName before joining the Main Server."));
    }
    if (nickname.size() < 2) {
        m_log.append(QStringLiteral(
            "You must change your NickName before joining the Main Server, its to small."));
    }
    // Exactly two characters passes neither test: nothing is said and nothing is tried.
    bool refused = nickname.size() <= 2;
    if (!refused && !isNicknameAcceptedByMaster(nickname)) {
        // The server would drop the connection without a word; say why here instead.
        m_log.append(QStringLiteral("Your NickName \"") + nickname +
                     QStringLiteral("\" can not be used on the Main Server: it must be %1 to %2 "
                                    "characters long, without \",\" or \"~\".")
                         .arg(kMinMasterNicknameLength)
                         .arg(kMaxMasterNicknameLength));
        refused = true;
    }
    if (refused || !m_linkCreated || m_linkReleased || isConnected()) {
        if (finished) {
            finished();
        }
        return;
    }
    if (finished) {
        m_connectFinished.push_back(std::move(finished));
    }
    if (m_link.isConnecting()) {
        return;  // the attempt under way answers this press too
    }
    if (m_linkDown) {
        // A press while the link is down is the retry, now: the minute's wait is not owed.
        m_reconnect.stop();
        m_reconnecting = true;
    }
    // Held off while the attempt runs, so a second press cannot start a second attempt.
    m_connectWasEnabled = m_connect.isEnabled();
    m_connect.setEnabled(false);
    m_link.connectToServer();
}

void Lobby::linkConnected() {
    m_log.append(QStringLiteral("You are now connected to the Quorvane main server!"));
    Q_EMIT connectedToServer();
    ClientVersionCheck();
    m_roomsRefresh.start(timing::scaled(timing::kRoomsListRefresh));
    m_connect.setEnabled(false);
    // Signed in, the next thing a player does is talk.
    m_chatEntry.requestFocus();
    m_computerName = platform::computerName();
    m_roomsListPace.reset();  // a new conversation: the master says again what it does
    m_roomsPushOn = true;
    SendUserDetails();
    // Rooms show at once rather than at the first refresh; a running game holds it off.
    if (m_getRoomsList.isEnabled()) {
        pressGetRoomsList();
    }
    m_linkDown = false;
    if (m_reconnecting) {
        m_reconnecting = false;
        m_reconnect.stop();
        m_log.append(QStringLiteral("You have reconnected to the Master Server successfully."));
        Q_EMIT reconnected();
    }
    finishConnectAttempt();
}

void Lobby::linkConnectFailed(const QString& error) {
    m_connect.setEnabled(m_connectWasEnabled);
    if (m_reconnecting) {
        m_reconnecting = false;
        m_log.append(QString());
        m_log.append(kConnectionError + error);
        m_log.append(QStringLiteral("Trying again in 1 minutes."));
        if (!m_reconnect.isActive()) {
            m_reconnect.start(timing::scaled(timing::kReconnect));
        }
    } else {
        m_log.append(kConnectionError + error);
    }
    finishConnectAttempt();
}

void Lobby::finishConnectAttempt() {
    auto waiting = std::move(m_connectFinished);
    m_connectFinished.clear();
    for (auto& finished : waiting) {
        finished();
    }
}

void Lobby::linkLost() {
    if (m_linkReleased) {
        return;
    }
    // Shown at once, so nobody chats into a dead link or reads stale lists for a minute.
    m_log.append(
        QStringLiteral("The connection to the Master Server was lost; reconnecting in 1 minute."));
    m_linkDown = true;
    clearLists();
    m_clientsConnected.setText(QStringLiteral("0"));
    // The player need not wait for the timer: Connect retries at once.
    m_connect.setEnabled(true);
    // Players expect the lobby to come back by itself after the server or the network dropped.
    if (!m_reconnect.isActive()) {
        m_reconnect.start(timing::scaled(timing::kReconnect));
    }
}

void Lobby::ReconnectToServer() {
    clearLists();
    // The loss itself was reported when it happened; each retry only says that it tries.
    m_log.append(QString());
    m_log.append(QStringLiteral("Trying to reconnect to the server now."));
    m_link.close();
    m_reconnecting = true;
    pressConnect();
    if (!m_link.isConnecting() && !isConnected()) {
        m_reconnecting = false;  // the nickname stopped it
    }
}

void Lobby::ClientVersionCheck() {
    if (isConnected()) {
        send(text(net::buildClientVersionCheck()));
    }
}

void Lobby::SendUserDetails() {
    if (isConnected()) {
        send(text(net::buildAddNickName({bytes(m_nickname.text()), bytes(m_computerName)})));
        // A master of ours answers with its own extensions and then may send notices; any
        // other master ignores a keyword it does not know.
        send(text(net::buildQuorvaneExtensions({std::string(net::kNoticeExtension),
                                                std::string(net::kReachExtension),
                                                std::string(net::kRoomsPushExtension)})));
    }
}

void Lobby::handleWrongVersion() {
    m_log.append(QStringLiteral("You have an outdated version of Quorvex. Please download the "
                                "most recent version from ") +
                 m_options.websiteUrl + QStringLiteral("/quorvex.zip."));
    m_reconnect.stop();
    m_link.close();
    QTimer::singleShot(timing::scaled(timing::kWrongVersionPause), this, [this] {
        m_connect.setEnabled(true);
        clearUsers();
        offerUpdater();
    });
}

void Lobby::offerUpdater() {
    m_dialogs.askYesNo(
        QString::fromLatin1(kProgramTitle),
        QStringLiteral("Client Update - Would you like to auto update?"), [this](bool yes) {
            if (!yes) {
                return;
            }
            const QString folder =
                m_options.updaterFolder.isEmpty() ? QDir::currentPath() : m_options.updaterFolder;
            const QString name = platform::updaterFileName();
            const QString path = QDir(folder).filePath(name);
            if (!QFileInfo(path).isFile()) {
                m_dialogs.showMessage(QString::fromLatin1(kProgramTitle),
                                      QStringLiteral("Unable to Auto Update because the file \"") +
                                          name + QStringLiteral("\" is missing."));
                return;
            }
            platform::startUpdater(path);  // a failure to start is not shown
            Q_EMIT terminateRequested();
        });
}

}  // namespace quorvane
