// The lobby's users list: bursts of lists applied as their latest, buddies first, and the
// buddies who have just signed in.
#include "lobby/Lobby.h"

#include "core/WireStrings.h"
#include "net/Fields.h"
#include "net/MasterMessages.h"

#include <QMetaObject>
#include <QSet>

#include <utility>

namespace quorvane {

using wirestrings::bytes;
using wirestrings::text;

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

}  // namespace quorvane
