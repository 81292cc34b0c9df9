/*
 * Builds the lobby's elements and ties its timers and helpers together: the chat pause, the
 * periodic rooms request, the reconnect retry, the filter report and the buddies refresh.
 * ReceiveMessage splits each line from the master server into fields and sends it to a handler by
 * its keyword. clearLists empties everything that belongs to the current conversation with the
 * master server.
 */
#include "lobby/Lobby.h"

#include "core/Timing.h"
#include "core/WireStrings.h"
#include "lobby/MasterLink.h"
#include "lobby/RoomsList.h"
#include "net/Fields.h"
#include "net/MasterMessages.h"

#include <algorithm>
#include <utility>

namespace quorvane {

using wirestrings::bytes;
using wirestrings::text;

// m_join is handed m_rooms, m_log and m_fileTransfers. These are declared before it, so they are
// already built, and m_linkedRoomJoin, declared after m_join, gets a built RoomJoin.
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
      m_linkedRoomJoin(m_join),
      m_roomFilter(config),
      m_buddies(config) {
    m_nickname.setReadOnly(true);
    m_nickname.setEnabled(false);
    m_clientsConnected.setReadOnly(true);
    // The private column shows an image instead of text; UpdateTheRooms gives private rows the
    // padlock there.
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
    // m_reconnect is not set single-shot, so it keeps firing until a tick finds the link
    // connected. A tick that comes while an attempt is still under way does nothing.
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
    connect(&m_buddies, &Buddies::changed, this, [this] {
        // false: the list already held is only sorted again for the new buddies, and no sign-in is
        // announced for it.
        showUsers(m_userNames, false);
        markBuddyRooms();
    });
}

bool Lobby::isConnected() const {
    // Before createLink and after releaseLink this is false, whatever state the link is in.
    return m_linkCreated && !m_linkReleased && m_link.isConnected();
}

bool Lobby::send(const QString& line, QString* error) {
    return m_link.sendLine(line, error);
}

void Lobby::ReceiveMessage(const QString& line) {
    const std::string raw = bytes(line);
    // A line this parser accepts is handed to receiveUserList and then still goes through the
    // keyword checks below.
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
        // Of the extensions the master names, only rooms push changes anything here.
        if (std::find(names.begin(), names.end(), net::kRoomsPushExtension) != names.end()) {
            m_roomsListPace.masterPushes();
            updateRoomsPush();  // a game may be running already
        }
    } else if (keyword == net::kQuorvaneReachability) {
        Q_EMIT reachabilityReported(net::parseQuorvaneReachability(fields));
    } else if (keyword == net::kQuorvaneUnreachableRooms) {
        // The new set is marked on the rows shown now; UpdateTheRooms marks it again on each list
        // that comes later.
        m_unreachableRooms.set(net::parseQuorvaneUnreachableRooms(fields));
        m_unreachableRooms.mark(m_rooms);
    } else if (keyword == net::kQuorvaneNotice) {
        // The operator's words, set apart from chat.
        if (const auto notice = net::parseQuorvaneNotice(raw)) {
            m_log.append(QStringLiteral("*** ") + text(*notice));
        }
    }
}

// Also resets the rooms list pace and tells the linked join that no list has come, so a link
// clicked after a loss waits for a fresh list.
void Lobby::clearLists() {
    clearUsers();
    m_rooms.clear();
    m_unreachableRooms.clear();
    m_roomsListPace.reset();
    m_roomHosts.clear();
    m_linkedRoomJoin.roomsListCleared();
}

}  // namespace quorvane
