/*
 * Keeps the player's buddy nicknames as one comma-separated text in the config store and reads
 * them back, filtered, on every call, so no copy is held between calls. Writes go through store,
 * which emits changed only when the config write succeeds. The ordering and sign-in helpers read
 * the same filtered list.
 */
#include "lobby/Buddies.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "lobby/MasterNickname.h"

#include <QSet>

#include <algorithm>

namespace quorvane {

Buddies::Buddies(ConfigStore& config, QObject* parent) : QObject(parent), m_config(config) {}

QStringList Buddies::list() const {
    const QString stored = m_config.readText(configsection::kQuorvane, QString::fromLatin1(kKey));
    QStringList buddies;
    // Empty pieces are skipped, names the master wouldn't accept and repeats are dropped, and
    // reading stops once kMaxBuddies names are kept.
    for (const QString& nickname : stored.split(u',', Qt::SkipEmptyParts)) {
        if (buddies.size() >= kMaxBuddies) {
            break;
        }
        if (isNicknameAcceptedByMaster(nickname) && !buddies.contains(nickname)) {
            buddies.append(nickname);
        }
    }
    return buddies;
}

bool Buddies::contains(const QString& nickname) const {
    return list().contains(nickname);
}

bool Buddies::add(const QString& nickname) {
    QStringList buddies = list();
    // Refused for an unacceptable name, a repeat or a full list; otherwise the result of store is
    // returned.
    if (!isNicknameAcceptedByMaster(nickname) || buddies.contains(nickname) ||
        buddies.size() >= kMaxBuddies) {
        return false;
    }
    buddies.append(nickname);
    return store(buddies);
}

bool Buddies::remove(const QString& nickname) {
    QStringList buddies = list();
    // Works on the filtered list, so any write also drops stored entries that list() would have
    // ignored.
    if (buddies.removeAll(nickname) == 0) {
        return false;
    }
    return store(buddies);
}

bool Buddies::store(const QStringList& buddies) {
    if (!m_config.writeText(configsection::kQuorvane, QString::fromLatin1(kKey),
                            buddies.join(u','))) {
        return false;
    }
    Q_EMIT changed();
    return true;
}

QStringList Buddies::buddiesFirst(const QStringList& nicknames) const {
    const QStringList buddies = list();
    if (buddies.isEmpty()) {
        return nicknames;
    }
    const QSet<QString> known(buddies.begin(), buddies.end());
    QStringList ordered = nicknames;
    // stable_partition keeps the original order inside each group: [a, B, c, D] with buddies B and
    // D gives [B, D, a, c].
    std::stable_partition(ordered.begin(), ordered.end(),
                          [&known](const QString& nickname) { return known.contains(nickname); });
    return ordered;
}

QStringList Buddies::signedIn(const QStringList& previous, const QStringList& current) const {
    const QStringList buddies = list();
    if (buddies.isEmpty()) {
        return {};
    }
    const QSet<QString> before(previous.begin(), previous.end());
    const QSet<QString> now(current.begin(), current.end());
    QStringList arrived;
    // The result follows buddy-list order and holds the buddies present now but absent from the
    // previous listing.
    for (const QString& buddy : buddies) {
        if (now.contains(buddy) && !before.contains(buddy)) {
            arrived.append(buddy);
        }
    }
    return arrived;
}

}  // namespace quorvane
