// A member's side of "everyone plays the same map": the host announces its room map's size and
// SHA-256, and the member checks the copy in its user-map folder against it, off the event loop.
// The player's own copy that differs is kept under another name in the same folder (never over
// an existing file) and the host's is fetched; a copy fetched or downloaded for this room that
// differs is discarded, and nothing is launched on it (for the map website's copy, the host's
// is fetched in its place). When the host's map changes while the room is open, the copy here
// is checked again and, if it differs, replaced by the new one.
#pragma once

#include "maptransfer/MapFingerprint.h"
#include "net/RoomMessages.h"
#include "roomdata/RoomSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

class ConfigStore;

class MapAgreement : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kKeptAside =
        "Your copy of %1 differs from the host's; it is kept as %2 and the host's copy is fetched.";
    static constexpr const char* kNotKeptAside =
        "Your copy of %1 differs from the host's and could not be set aside; nothing is launched "
        "on it.";
    static constexpr const char* kReplaced =
        "The host's copy of %1 changed; the new one is fetched.";
    static constexpr const char* kDiscarded =
        "The copy of %1 that came for this room differs from the host's; it was discarded and "
        "nothing is launched on it.";

    MapAgreement(const ConfigStore& config, std::function<void(const QString&)> log,
                 std::function<RoomSettings()> settings, QObject* parent = nullptr);

    // A room opens (downloadedPath: a map the join downloaded for it, if any) or closes.
    void reset(const QString& downloadedPath = {});
    // The host named its map; an announcement for another map than the room's is ignored.
    void announced(const net::RoomMapAnnouncement& map);
    // The map check has ended: whatever lies at the map's place now is checked.
    void mapCheckEnded();

    // The room's map is known to differ from the host's, the host's is still on its way, or
    // the copy here is being checked against a map the host has changed.
    bool blocksLaunch() const {
        return m_state == State::Bad || m_state == State::Fetching ||
               (m_state == State::Hashing && m_outdated);
    }

  Q_SIGNALS:
    // The player's copy was set aside: the host's copy is to be fetched.
    void refetchWanted();
    // Nothing may be launched on the map: the member is not ready.
    void notReadyWanted();

  private:
    enum class State { Idle, Hashing, Agreed, Fetching, Bad };

    void checkCopy();
    void hashed(const QString& path, const std::optional<MapFingerprint>& fingerprint);
    void setAside();
    void fetchHosts();
    QString keptPath() const;

    const ConfigStore& m_config;
    std::function<void(const QString&)> m_log;
    std::function<RoomSettings()> m_settings;
    MapHasher m_hasher;
    std::optional<net::RoomMapAnnouncement> m_announcement;
    QString m_path;
    QString m_downloadedPath;
    bool m_fetched = false;     // the copy at m_path came for this room, not from the player
    bool m_downloaded = false;  // ... and is the one the join downloaded from the map website
    bool m_outdated = false;    // the host announced another map since the copy was last checked
    State m_state = State::Idle;
};

}  // namespace quorvane
