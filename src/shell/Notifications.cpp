/*
 * Raises desktop notifications for room, chat, launch and buddy events while the program is not
 * active. Each kind has a checkable entry under the Settings menu, and its tick is read back from
 * the kind's key in the Quorvane section rather than kept in memory. watch connects the lobby,
 * room and room-server signals to raise. raise checks that the kind is on and drops a repeat of
 * that kind within the minimum gap. It then emits told before passing the summary and body to the
 * notifier.
 */
#include "shell/Notifications.h"

#include "lobby/ChatMentions.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "elements/MenuEntry.h"
#include "lobby/Buddies.h"
#include "lobby/Lobby.h"
#include "platform/DesktopNotifier.h"
#include "room/RoomServerWindow.h"
#include "room/RoomWindow.h"
#include "roomdata/MemberTable.h"

#include <algorithm>

namespace quorvane {

namespace {

// The order in which the menu entries are added.
constexpr NotificationKind kKinds[kNotificationKinds] = {
    NotificationKind::RoomMembers, NotificationKind::EveryoneReady, NotificationKind::HostLaunched,
    NotificationKind::Mention, NotificationKind::BuddySignedIn};

// The notification's title; the body carries the detail.
QString summary(NotificationKind kind) {
    switch (kind) {
        case NotificationKind::RoomMembers:
            return QStringLiteral("Your room");
        case NotificationKind::EveryoneReady:
            return QStringLiteral("Everyone is ready");
        case NotificationKind::HostLaunched:
            return QStringLiteral("The game starts");
        case NotificationKind::Mention:
            return QStringLiteral("You were named in chat");
        case NotificationKind::BuddySignedIn:
            return QStringLiteral("A buddy is online");
    }
    return {};
}

// A chat line as the room logs show it: the sender, ": ", the text. Other log lines have no
// sender and name nobody.
bool namesMeInRoomChat(const QString& line, const QString& myNickname) {
    return !mentionsInOthersLine(line, myNickname).isEmpty();
}

}  // namespace

// True when mentionsIn finds the nickname at least once.
bool mentions(const QString& text, const QString& nickname) {
    return !mentionsIn(text, nickname).isEmpty();
}

Notifications::Notifications(ConfigStore& config, Buddies& buddies, MenuEntry& menuBar,
                             platform::DesktopNotifier* notifier, QObject* parent)
    : QObject(parent), m_config(config), m_buddies(buddies), m_notifier(notifier) {
    MenuEntry* settings = menuBar.find(QStringLiteral("Settings"));
    // Without a "Settings" menu, the submenu goes on the menu bar itself.
    MenuEntry* menu = (settings ? settings : &menuBar)->add(QString::fromLatin1(kMenuCaption));
    for (const NotificationKind kind : kKinds) {
        MenuEntry* entry = menu->add(caption(kind));
        entry->setCheckable(true);
        m_entries[index(kind)] = entry;
        // The tick starts from the stored value, or from the default when nothing is stored.
        syncEntry(kind);
        connect(entry, &MenuEntry::chosen, this, [this, kind] { setOn(kind, !isOn(kind)); });
    }
    // The buddy kind's default depends on whether the buddy list is empty, so a change to the list
    // can change an unstored tick.
    connect(&m_buddies, &Buddies::changed, this,
            [this] { syncEntry(NotificationKind::BuddySignedIn); });
}

QString Notifications::caption(NotificationKind kind) {
    switch (kind) {
        case NotificationKind::RoomMembers:
            return QStringLiteral("Someone joins or leaves my room");
        case NotificationKind::EveryoneReady:
            return QStringLiteral("Everyone in my room is ready");
        case NotificationKind::HostLaunched:
            return QStringLiteral("The host launches the game");
        case NotificationKind::Mention:
            return QStringLiteral("My nickname is written in chat");
        case NotificationKind::BuddySignedIn:
            return QStringLiteral("A buddy signs in");
    }
    return {};
}

// These are the kinds' keys in the Quorvane section of the configuration file.
QString Notifications::key(NotificationKind kind) {
    switch (kind) {
        case NotificationKind::RoomMembers:
            return QStringLiteral("Notify Room Members");
        case NotificationKind::EveryoneReady:
            return QStringLiteral("Notify Everyone Ready");
        case NotificationKind::HostLaunched:
            return QStringLiteral("Notify Host Launch");
        case NotificationKind::Mention:
            return QStringLiteral("Notify Mention");
        case NotificationKind::BuddySignedIn:
            return QStringLiteral("Notify Buddy Online");
    }
    return {};
}

bool Notifications::isOn(NotificationKind kind) const {
    const QString stored = m_config.readText(configsection::kQuorvane, key(kind));
    // With no stored value, every kind is on except BuddySignedIn, which is on only once there is
    // at least one buddy.
    if (stored.isEmpty()) {
        return kind != NotificationKind::BuddySignedIn || !m_buddies.isEmpty();
    }
    return m_config.readBool(configsection::kQuorvane, key(kind), true);
}

void Notifications::setOn(NotificationKind kind, bool on) {
    // Not kept when the file cannot be written: the tick then shows what still holds.
    (void)m_config.writeBool(configsection::kQuorvane, key(kind), on);
    // The tick is read back from the file, so a failed write leaves it showing the value that
    // still holds.
    syncEntry(kind);
}

void Notifications::syncEntry(NotificationKind kind) {
    m_entries[index(kind)]->setChecked(isOn(kind));
}

bool Notifications::raise(NotificationKind kind, const QString& body) {
    // Nothing is raised while the program is active or while the kind is off.
    if (m_programActive || !isOn(kind)) {
        return false;
    }
    QElapsedTimer& last = m_lastRaised[index(kind)];
    // The gap is kept per kind. A second raise within the scaled minimum gap of the last one is
    // dropped, not delayed, and other kinds are not affected.
    if (last.isValid() && last.elapsed() < timing::scaled(kMinimumGap)) {
        return false;
    }
    last.start();
    // told is emitted even without a notifier; a null notifier only skips the desktop message.
    Q_EMIT told(kind, body);
    if (m_notifier) {
        m_notifier->notify(summary(kind), body);
    }
    return true;
}

void Notifications::watch(Lobby& lobby, RoomServerWindow& roomServer, RoomWindow& room) {
    connect(&lobby, &Lobby::buddySignedIn, this, [this](const QString& nickname) {
        raise(NotificationKind::BuddySignedIn, nickname + QStringLiteral(" is online."));
    });
    connect(&lobby, &Lobby::chatReceived, this,
            [this, &lobby](const QString& sender, const QString& text) {
                const QString me = lobby.nickname().text();
                // The player's own lines never notify, even when they contain the nickname.
                if (sender != me && mentions(text, me)) {
                    raise(NotificationKind::Mention, sender + QStringLiteral(": ") + text);
                }
            });
    auto watchRoomChat = [this, &lobby](MessageLog& log) {
        // Every appended line is checked against the nickname as it reads at that moment, so a
        // rename applies at once.
        connect(&log, &MessageLog::appended, this, [this, &lobby](const QString& line) {
            if (namesMeInRoomChat(line, lobby.nickname().text())) {
                raise(NotificationKind::Mention, line);
            }
        });
    };
    watchRoomChat(roomServer.log());
    watchRoomChat(room.roomLog());
    connect(&room, &RoomWindow::launchRequested, this, [this] {
        raise(NotificationKind::HostLaunched, QStringLiteral("The host launched the game."));
    });
    watchRoomServer(roomServer);
}

void Notifications::watchRoomServer(RoomServerWindow& roomServer) {
    MemberTable& members = roomServer.members();
    // Row 0 is the host's own; the rest are members.
    connect(&members, &QAbstractItemModel::rowsInserted, this,
            [this, &roomServer, &members](const QModelIndex&, int first, int last) {
                // Row 0, the host, is skipped: inserting rows 0 to 2 at once notifies for rows 1
                // and 2 only. Nothing is raised while the room-server window is hidden.
                for (int row = std::max(first, 1); row <= last && roomServer.isShown(); ++row) {
                    raise(NotificationKind::RoomMembers, members.cell(row, membercol::kNicknames) +
                                                             QStringLiteral(" joined your room."));
                }
            });
    // Connected before removal so that the leaving member's nickname can still be read.
    connect(&members, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, &roomServer, &members](const QModelIndex&, int first, int last) {
                for (int row = std::max(first, 1); row <= last && roomServer.isShown(); ++row) {
                    raise(NotificationKind::RoomMembers, members.cell(row, membercol::kNicknames) +
                                                             QStringLiteral(" left your room."));
                }
            });
    auto checkReady = [this, &roomServer, &members] {
        // The room counts as ready only with at least one member and the ready icon on every row
        // from 1, so an empty room is never ready.
        bool everyone = members.memberCount() > 0;
        for (int row = 1; row < members.rowCount() && everyone; ++row) {
            everyone = members.image(row) == MemberTable::kReadyIcon;
        }
        // Raised only on the change from not ready to ready, for example when the last of three
        // members turns ready. m_everyoneWasReady updates even when nothing is raised, so
        // readiness reached while the window is hidden does not notify later.
        if (everyone && !m_everyoneWasReady && roomServer.isShown()) {
            raise(NotificationKind::EveryoneReady,
                  QStringLiteral("Everyone in your room is ready."));
        }
        m_everyoneWasReady = everyone;
    };
    // Every change to the table is re-checked. rowsRemoved is used rather than
    // rowsAboutToBeRemoved, so a departed member is already gone from the count.
    connect(&members, &QAbstractItemModel::dataChanged, this, checkReady);
    connect(&members, &QAbstractItemModel::rowsInserted, this, checkReady);
    connect(&members, &QAbstractItemModel::rowsRemoved, this, checkReady);
    connect(&members, &QAbstractItemModel::modelReset, this, checkReady);
}

}  // namespace quorvane
