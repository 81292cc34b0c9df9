#include "lobby/Lobby.h"

#include "core/ProgramTitle.h"
#include "core/Timing.h"
#include "elements/Dialogs.h"
#include "lobby/MasterLink.h"
#include "lobby/MasterNickname.h"
#include "lobby/RoomsList.h"
#include "lobby/WebLink.h"
#include "net/Fields.h"
#include "net/MasterMessages.h"
#include "platform/ComputerName.h"
#include "platform/UpdaterLauncher.h"
#include "platform/UrlSchemeRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

std::string bytes(const QString& value) {
    return value.toStdString();
}

const QString kConnectionError = QStringLiteral("CLIENT CONNECTION ERROR, server might be down! ");

// Whether a chat text reaches the others as typed: the wire carries 7-bit ASCII only, and
// "~" separates the fields of the line.
bool isCarriedWhole(const QString& chatText) {
    return std::all_of(chatText.begin(), chatText.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'~';
    });
}

// How long a web link's join waits for the rooms list that says whether its room is protected;
// a server that sends none must not hold the join for ever.
constexpr timing::Milliseconds kLinkRoomsListWait{3000};

}  // namespace

Lobby::Lobby(ConfigStore& config, Dialogs& dialogs, MasterLink& link, JoinTarget& joinTarget,
             LobbyOptions options, QObject* parent)
    : QObject(parent),
      m_config(config),
      m_dialogs(dialogs),
      m_link(link),
      m_joinTarget(joinTarget),
      m_options(std::move(options)),
      m_rooms(roomsListHeaders()),
      m_join(config, dialogs, link, joinTarget, {m_rooms, m_log, m_fileTransfers},
             m_options.mapRepositoryUrl),
      m_roomFilter(config),
      m_buddies(config) {
    m_nickname.setReadOnly(true);
    m_nickname.setEnabled(false);
    m_clientsConnected.setReadOnly(true);
    m_rooms.setImageColumn(kPrivateColumn);
    for (int hidden = kIdColumn; hidden <= kIpColumn; ++hidden) {
        m_rooms.setColumnHidden(hidden, true);
    }

    m_chatCooldown.setSingleShot(true);
    connect(&m_chatCooldown, &QTimer::timeout, this, &Lobby::endChatCooldown);
    connect(&m_roomsRefresh, &QTimer::timeout, this, [this] {
        // Rests while a game holds the button disabled, and while the master pushes lists.
        if (isConnected() && m_getRoomsList.isEnabled() &&
            m_roomsListPace.pollDue(timing::scaled(timing::kRoomsListRefresh))) {
            pressGetRoomsList();
        }
    });
    connect(&m_getRoomsList, &Button::changed, this, &Lobby::updateRoomsPush);
    connect(&m_reconnect, &QTimer::timeout, this, [this] {
        if (isConnected()) {
            m_reconnect.stop();
        } else if (!m_link.isConnecting()) {
            ReconnectToServer();
        }
    });
    connect(&m_join, &RoomJoin::roomWindowRequested, this, &Lobby::roomWindowRequested);
    // The player sees at once what a filter left out.
    connect(&m_roomFilter, &RoomFilter::changed, this, [this] {
        const QString shown = m_roomFilter.shownText(m_rooms);
        m_log.append(shown.isEmpty() ? QStringLiteral("All rooms shown.") : shown + u'.');
    });
    m_linkRoomsListWait.setSingleShot(true);
    connect(&m_linkRoomsListWait, &QTimer::timeout, this, &Lobby::joinPendingLink);
    connect(&m_buddies, &Buddies::changed, this, [this] {
        showUsers(m_userNames, false);
        markBuddyRooms();
    });
}

bool Lobby::isConnected() const {
    return m_linkCreated && !m_linkReleased && m_link.isConnected();
}

bool Lobby::send(const QString& line, QString* error) {
    return m_link.sendLine(line, error);
}

// ---- The frame's steps ---------------------------------------------------------------------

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

void Lobby::mainWindowActivated() {
    // Restarting a running timer on every activation would hold the refresh off for as long as
    // the player keeps switching windows.
    if (isConnected() && !m_roomsRefresh.isActive()) {
        m_roomsRefresh.start(timing::scaled(timing::kRoomsListRefresh));
    }
}

void Lobby::stopRoomsListRefresh() {
    m_roomsRefresh.stop();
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

// ---- Connecting ----------------------------------------------------------------------------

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

// ---- Rooms list ----------------------------------------------------------------------------

void Lobby::updateRoomsPush() {
    // A running game holds "Get Rooms List" disabled: the player sees no list until it ends, so
    // a master that pushes lists is asked to hold them, and sends the current one at the end.
    const bool wanted = m_getRoomsList.isEnabled();
    if (wanted == m_roomsPushOn || !isConnected() || !m_roomsListPace.doesMasterPush()) {
        return;
    }
    m_roomsPushOn = wanted;
    send(text(net::buildQuorvaneRoomsPush(wanted)));
}

void Lobby::pressGetRoomsList() {
    if (!isConnected()) {
        m_log.append(QStringLiteral("You are not connected to the server!"));
        return;
    }
    QString error;
    if (!send(text(net::buildRequestRoomsList()), &error)) {
        m_log.append(QString());
        m_log.append(
            QStringLiteral("CLIENT Rooms request CONNECTION ERROR, server might be down! ") +
            error);
    }
}

void Lobby::UpdateTheRooms(const QString& line) {
    const auto rows = roomRowsFromLine(line);
    if (!rows) {
        return;
    }
    m_rooms.clear();
    m_roomHosts.clear();
    for (const RoomRow& row : *rows) {
        m_rooms.addRow(row.cells, row.isPrivate ? kPadlockImage : Table::kNoImage);
        m_roomHosts.append(row.hostNickname);
    }
    m_unreachableRooms.mark(m_rooms);
    m_roomsListPace.listReceived();
    markBuddyRooms();
    m_roomsListSeen = true;
    joinPendingLink();
}

// ---- Chat ----------------------------------------------------------------------------------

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

// ---- The dispatcher ------------------------------------------------------------------------

void Lobby::ReceiveMessage(const QString& line) {
    const std::string raw = bytes(line);
    if (net::parseUserListUpdate(raw)) {
        receiveUserList(line);
    }
    const net::Fields fields = net::Fields::split(raw);
    const std::string& keyword = fields.keyword();
    if (keyword == net::kUpdateTimedUserList) {
        receiveUserList(line);
    } else if (keyword == net::kWrongVersion) {
        handleWrongVersion();
    } else if (keyword == net::kGlobalchat) {
        const net::ChatLine chat = net::parseGlobalchat(fields);
        ClientDisplayChatMessages(text(chat.nickname), text(chat.text));
    } else if (keyword == net::kNewRoomsListUpdate) {
        UpdateTheRooms(line);
    } else if (keyword == net::kYourRemoteIP) {
        Q_EMIT remoteAddressReceived(text(net::parseYourRemoteIP(fields)));
    } else if (keyword == net::kRoomPassIncorrect) {
        m_join.DisplayRoomPassIncorrect();
    } else if (keyword == net::kRoomPassCorrect) {
        m_join.RoomPassCorrect(line);
    } else if (keyword == net::kQuorvaneExtensions) {
        const std::vector<std::string> names = net::parseQuorvaneExtensions(fields);
        if (std::find(names.begin(), names.end(), net::kRoomsPushExtension) != names.end()) {
            m_roomsListPace.masterPushes();
            updateRoomsPush();  // a game may be running already
        }
    } else if (keyword == net::kQuorvaneReachability) {
        Q_EMIT reachabilityReported(net::parseQuorvaneReachability(fields));
    } else if (keyword == net::kQuorvaneUnreachableRooms) {
        m_unreachableRooms.set(net::parseQuorvaneUnreachableRooms(fields));
        m_unreachableRooms.mark(m_rooms);
    } else if (keyword == net::kQuorvaneNotice) {
        // The operator's words, set apart from chat.
        if (const auto notice = net::parseQuorvaneNotice(raw)) {
            m_log.append(QStringLiteral("*** ") + text(*notice));
        }
    }
}

void Lobby::receiveUserList(const QString& line) {
    if (const auto users = net::parseUserListUpdate(bytes(line))) {
        m_pendingUserCount = text(users->count);
    }
    m_pendingUserList = line;
    if (!m_userListBurst) {
        m_userListBurst = true;
        // Runs after every line already read, so a flood of lists costs one, not thousands.
        QMetaObject::invokeMethod(this, &Lobby::endUserListBurst, Qt::QueuedConnection);
    }
}

void Lobby::endUserListBurst() {
    m_userListBurst = false;
    if (!m_pendingUserList) {
        return;
    }
    const QString line = *std::exchange(m_pendingUserList, std::nullopt);
    const auto count = std::exchange(m_pendingUserCount, std::nullopt);
    // A timed list leaves the count alone, so the burst's last count still has to be shown.
    if (count) {
        m_clientsConnected.setText(*count);
    }
    applyUserList(line);
}

void Lobby::applyUserList(const QString& line) {
    if (const auto users = net::parseUserListUpdate(bytes(line))) {
        m_clientsConnected.setText(text(users->count));
        if (users->nicknames.empty()) {
            showUsers({});
        } else {
            ClientUpdateUserList(line);
        }
    } else {
        ClientTimedUpdatedUserListToPreventInvUsers(line);
    }
}

void Lobby::clearLists() {
    clearUsers();
    m_rooms.clear();
    m_unreachableRooms.clear();
    m_roomsListPace.reset();
    m_roomHosts.clear();
    m_roomsListSeen = false;
}

void Lobby::clearUsers() {
    // A list still waiting from before must not bring the names back.
    m_pendingUserList.reset();
    m_pendingUserCount.reset();
    m_users.clear();
    m_userNames.clear();
    m_userNamesSeen = false;
}

void Lobby::ClientUpdateUserList(const QString& line) {
    const auto users = net::parseUserListUpdate(bytes(line));
    if (!users) {
        return;
    }
    m_clientsConnected.setText(text(users->count));
    QStringList nicknames;
    for (const std::string& nickname : users->nicknames) {
        nicknames.append(text(nickname));
    }
    showUsers(nicknames);
}

void Lobby::ClientTimedUpdatedUserListToPreventInvUsers(const QString& line) {
    QStringList nicknames;
    for (const std::string& nickname :
         net::parseUpdateTimedUserList(net::Fields::split(bytes(line)))) {
        nicknames.append(text(nickname));
    }
    showUsers(nicknames);
}

void Lobby::showUsers(const QStringList& nicknames, bool announce) {
    const QStringList arrived =
        announce && m_userNamesSeen ? m_buddies.signedIn(m_userNames, nicknames) : QStringList();
    m_userNames = nicknames;
    m_userNamesSeen = m_userNamesSeen || announce;
    const QStringList buddyList = m_buddies.list();
    const QSet<QString> buddies(buddyList.begin(), buddyList.end());
    m_users.clear();
    for (const QString& nickname : m_buddies.buddiesFirst(nicknames)) {
        m_users.addRow({nickname});
        if (buddies.contains(nickname)) {
            m_users.setEmphasised(m_users.rowCount() - 1, true);
        }
    }
    for (const QString& buddy : arrived) {
        m_log.append(buddy + QStringLiteral(" is online."));
        Q_EMIT buddySignedIn(buddy);
    }
}

bool Lobby::isBuddyRoom(int row) const {
    const QString host = m_roomHosts.value(row);
    return !host.isEmpty() && m_buddies.contains(host);
}

void Lobby::markBuddyRooms() {
    const QStringList buddyList = m_buddies.list();
    const QSet<QString> buddies(buddyList.begin(), buddyList.end());
    for (int row = 0; row < m_rooms.rowCount(); ++row) {
        const QString host = m_roomHosts.value(row);
        m_rooms.setEmphasised(row, !host.isEmpty() && buddies.contains(host));
    }
}

// ---- Wrong version -------------------------------------------------------------------------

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

// ---- Start-up tasks ------------------------------------------------------------------------

void Lobby::WriteToRegistryDiscord() {
    platform::UrlSchemeTargets targets = platform::defaultUrlSchemeTargets();
    if (!m_options.applicationsFolder.isEmpty()) {
        targets.applicationsFolder = m_options.applicationsFolder;
    }
    if (!m_options.mimeAppsPath.isEmpty()) {
        targets.mimeAppsPath = m_options.mimeAppsPath;
    }
    const QString executable = m_options.executablePath.isEmpty()
                                   ? QCoreApplication::applicationFilePath()
                                   : m_options.executablePath;
    platform::registerUrlScheme(executable, targets);  // not writable: links just do not work
}

void Lobby::CheckLaunchParameters(const QStringList& arguments) {
    if (arguments.value(0) != QStringLiteral("-url")) {
        return;
    }
    m_log.append(QStringLiteral("Trying to join game room from web link click..."));
    const QString link = arguments.value(1);
    pressConnect([this, link] {
        if (!isConnected()) {
            return;
        }
        const WebLinkRoom room = parseWebLink(link);
        if (!room.valid) {
            m_log.append(QStringLiteral("The web link does not name a room that can be joined: ") +
                         link);
            return;
        }
        joinLinkedRoom(room.hostAddress, room.roomPort);
    });
}

void Lobby::openRoomLink(const QString& link) {
    CheckLaunchParameters({QStringLiteral("-url"), link});
}

void Lobby::joinLinkedRoom(const QString& hostAddress, const QString& roomPort) {
    // Only the rooms list says whether the room wants a password, and right after signing in
    // it has not come yet: the join waits for it, but not for ever.
    if (m_roomsListSeen) {
        m_join.joinFromLink(hostAddress, roomPort);
        return;
    }
    m_pendingLink = {hostAddress, roomPort};
    m_linkRoomsListWait.start(timing::scaled(kLinkRoomsListWait));
}

void Lobby::joinPendingLink() {
    m_linkRoomsListWait.stop();
    if (const auto link = std::exchange(m_pendingLink, std::nullopt)) {
        m_join.joinFromLink(link->first, link->second);
    }
}

}  // namespace quorvane
