#include "room/HostRoomMap.h"

#include "core/Timing.h"

#include <QDateTime>
#include <QFileInfo>

#include <utility>

namespace quorvane {

HostRoomMap::HostRoomMap(std::function<void(const QString&)> log, QObject* parent)
    : QObject(parent), m_log(std::move(log)) {
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &HostRoomMap::quiet);
    connect(&m_hasher, &MapHasher::hashed, this, &HostRoomMap::hashed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &HostRoomMap::fileEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &HostRoomMap::folderEvent);
}

void HostRoomMap::watch(const QString& path, const QString& name) {
    stop();
    m_path = path;
    m_name = name;
    m_first = true;
    // The folder too: a map saved by writing a new file over the old one leaves the file's own
    // watch on the old one, and a map that comes back after it was gone has none.
    if (const QString folder = QFileInfo(path).absolutePath(); QFileInfo(folder).isDir()) {
        m_watcher.addPath(folder);
    }
    rewatch();
    startHash();
}

void HostRoomMap::stop() {
    m_quiet.stop();
    m_hasher.cancel();
    if (!m_watcher.files().isEmpty()) {
        m_watcher.removePaths(m_watcher.files());
    }
    if (!m_watcher.directories().isEmpty()) {
        m_watcher.removePaths(m_watcher.directories());
    }
    m_path.clear();
    m_name.clear();
    m_changePending = false;
    m_unreadable = false;
    m_announcement.reset();
    m_lastChange.invalidate();
}

QString HostRoomMap::launchRefusal() {
    if (m_path.isEmpty()) {
        return {};
    }
    if (!m_changePending && stampNow() != m_hashedStamp) {
        // Changed without a word from the watcher: hashed at once, the file has had its time.
        m_changePending = true;
        if (!m_hasher.isHashing()) {
            startHash();
        }
    }
    const bool rehashing = m_changePending || (m_hasher.isHashing() && !m_first);
    const bool justChanged =
        m_lastChange.isValid() && m_lastChange.elapsed() < timing::scaled(timing::kMapRecheckGrace);
    if (rehashing || justChanged) {
        return QString::fromLatin1(kChanged);
    }
    if (m_unreadable) {
        return QString::fromLatin1(kRefusedUnreadable).arg(m_name);
    }
    return {};
}

HostRoomMap::Stamp HostRoomMap::stampNow() const {
    const QFileInfo file(m_path);
    if (!file.exists()) {
        return {};
    }
    return {true, file.size(), file.lastModified().toMSecsSinceEpoch()};
}

void HostRoomMap::fileEvent() {
    rewatch();
    changed();
}

void HostRoomMap::folderEvent() {
    rewatch();
    // Every file of the user-map folder is seen here: only the room's own counts.
    if (m_changePending || stampNow() != m_hashedStamp) {
        changed();
    }
}

void HostRoomMap::changed() {
    if (m_path.isEmpty()) {
        return;
    }
    m_changePending = true;
    timing::start(m_quiet, timing::kMapQuiet);
}

void HostRoomMap::quiet() {
    // One hash at a time: the one under way is followed by another when it ends.
    if (m_changePending && !m_hasher.isHashing()) {
        startHash();
    }
}

void HostRoomMap::startHash() {
    m_changePending = false;
    m_hashedStamp = stampNow();
    m_hasher.hash(m_path);
}

void HostRoomMap::hashed(const QString& path, const std::optional<MapFingerprint>& fingerprint) {
    if (path != m_path) {
        return;
    }
    const bool first = std::exchange(m_first, false);
    if (m_changePending) {
        // Changed again while it was read: the result is already old.
        if (!m_quiet.isActive()) {
            startHash();
        }
        return;
    }
    if (!fingerprint) {
        if (!m_unreadable) {
            m_log(QString::fromLatin1(kUnreadable).arg(m_name));
        }
        m_unreadable = true;
        return;
    }
    m_unreadable = false;
    const net::RoomMapAnnouncement map{m_name.toStdString(),
                                       static_cast<std::size_t>(fingerprint->size),
                                       fingerprint->sha256.toStdString()};
    if (m_announcement == map) {
        return;
    }
    m_announcement = map;
    if (!first) {
        m_lastChange.start();
    }
    Q_EMIT announced(map);
}

void HostRoomMap::rewatch() {
    // A file replaced or removed loses its watch; the one now at the path gets a fresh one.
    if (m_watcher.files().contains(m_path)) {
        m_watcher.removePath(m_path);
    }
    if (QFileInfo::exists(m_path)) {
        m_watcher.addPath(m_path);
    }
}

}  // namespace quorvane
