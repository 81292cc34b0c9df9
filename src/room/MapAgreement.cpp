#include "room/MapAgreement.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/MapName.h"
#include "maptransfer/MapTransferProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace quorvane {

namespace {
// More kept copies than this of one map is no player's doing.
constexpr int kMaxKeptCopies = 1000;
}  // namespace

MapAgreement::MapAgreement(const ConfigStore& config, std::function<void(const QString&)> log,
                           std::function<RoomSettings()> settings, QObject* parent)
    : QObject(parent), m_config(config), m_log(std::move(log)), m_settings(std::move(settings)) {
    connect(&m_hasher, &MapHasher::hashed, this, &MapAgreement::hashed);
}

void MapAgreement::reset(const QString& downloadedPath) {
    m_hasher.cancel();
    m_announcement.reset();
    m_path.clear();
    m_downloadedPath = downloadedPath;
    m_fetched = false;
    m_downloaded = false;
    m_outdated = false;
    m_state = State::Idle;
}

void MapAgreement::announced(const net::RoomMapAnnouncement& map) {
    if (m_announcement == map) {
        return;  // every settings update repeats it
    }
    const RoomSettings settings = m_settings ? m_settings() : RoomSettings();
    const QString name = QString::fromStdString(map.name);
    const MapRequestKind* kind =
        settings.size() > roomrow::kMap ? mapRequestKindForGame(roomGame(settings)) : nullptr;
    if (kind == nullptr || roomMap(settings) != name || !isSafeMapFileName(name)) {
        return;
    }
    const QString path =
        userMapPath(m_config.readText(configsection::kUsermaps, kind->folderKey), name);
    // The host's map changed while the room is open: the copy here was checked, fetched or
    // asked for against its older one.
    const bool replaced = m_announcement.has_value() && path == m_path;
    m_announcement = map;
    if (replaced) {
        m_outdated = true;
    } else {
        m_path = path;
        m_downloaded =
            !m_downloadedPath.isEmpty() && QFileInfo(m_downloadedPath) == QFileInfo(m_path);
        m_fetched = m_downloaded;
    }
    // A copy on its way, or being read, is checked against the newest announcement when done.
    if (m_state == State::Fetching || (replaced && m_state == State::Hashing)) {
        return;
    }
    checkCopy();
}

void MapAgreement::mapCheckEnded() {
    if (m_announcement && (m_state == State::Idle || m_state == State::Fetching)) {
        checkCopy();
    }
}

void MapAgreement::checkCopy() {
    if (!QFileInfo::exists(m_path)) {
        // Whatever arrives here now is fetched or downloaded for this room.
        m_fetched = true;
        if (std::exchange(m_outdated, false)) {
            fetchHosts();  // the join's fetch is over: nothing else brings the new copy
            return;
        }
        m_state = State::Idle;
        return;
    }
    m_state = State::Hashing;
    m_hasher.hash(m_path);
}

void MapAgreement::hashed(const QString& path, const std::optional<MapFingerprint>& fingerprint) {
    if (!m_announcement || path != m_path || m_state != State::Hashing) {
        return;
    }
    const net::RoomMapAnnouncement& map = *m_announcement;
    if (fingerprint && static_cast<std::size_t>(fingerprint->size) == map.size &&
        fingerprint->sha256.toStdString() == map.sha256) {
        m_state = State::Agreed;
        m_outdated = false;
        return;
    }
    const QString name = QString::fromStdString(map.name);
    if (std::exchange(m_outdated, false) && m_fetched) {
        // A copy of the host's older map, not a wrong one: the new one takes its place.
        QFile::remove(m_path);
        m_log(QString::fromLatin1(kReplaced).arg(name));
        fetchHosts();
        return;
    }
    if (m_fetched) {
        QFile::remove(m_path);
        m_log(QString::fromLatin1(kDiscarded).arg(name));
        if (std::exchange(m_downloaded, false)) {
            // The map website's copy is not the host's: the host's own is fetched in its place.
            fetchHosts();
            return;
        }
        m_state = State::Bad;
        Q_EMIT notReadyWanted();
        return;
    }
    setAside();
}

void MapAgreement::setAside() {
    const QString name = QString::fromStdString(m_announcement->name);
    const QString kept = keptPath();
    if (kept.isEmpty() || !QFile::rename(m_path, kept)) {
        m_log(QString::fromLatin1(kNotKeptAside).arg(name));
        m_state = State::Bad;
        Q_EMIT notReadyWanted();
        return;
    }
    m_log(QString::fromLatin1(kKeptAside).arg(name, QFileInfo(kept).fileName()));
    m_fetched = true;
    fetchHosts();
}

void MapAgreement::fetchHosts() {
    m_state = State::Fetching;
    Q_EMIT notReadyWanted();
    Q_EMIT refetchWanted();
}

QString MapAgreement::keptPath() const {
    // "name.map" becomes "name.mine-1.map", or the first number not taken yet.
    const QFileInfo map(m_path);
    const QString stem = map.fileName().left(map.fileName().size() - map.suffix().size() - 1);
    for (int copy = 1; copy <= kMaxKeptCopies; ++copy) {
        const QString candidate = map.dir().filePath(
            QStringLiteral("%1.mine-%2.%3").arg(stem).arg(copy).arg(map.suffix()));
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

}  // namespace quorvane
