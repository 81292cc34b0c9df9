// The host's side of "everyone plays the same map": the room's user map is hashed on a worker
// and its size and SHA-256 announced, and again whenever the file changes while the room is
// open (a mapper fixing a bug between rounds), so members never launch on an older copy. A
// file rewritten many times a second is hashed once it has been quiet for a moment, one hash
// at a time, and only a result that differs from the last is announced.
#pragma once

#include "maptransfer/MapFingerprint.h"
#include "net/RoomMessages.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace quorvane {

class HostRoomMap : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kChanged =
        "The map file changed; members are checking the new copy. Press Launch again when all "
        "are ready.";
    static constexpr const char* kUnreadable =
        "The map file %1 is missing or cannot be read; no game is launched until it is back.";
    static constexpr const char* kRefusedUnreadable =
        "Cannot launch the game: the map file %1 is missing or cannot be read.";

    explicit HostRoomMap(std::function<void(const QString&)> log, QObject* parent = nullptr);

    // A room on the user map `name` at `path` opens: it is hashed now and watched from here on.
    void watch(const QString& path, const QString& name);
    // The room closed, or is not played on a user map.
    void stop();

    // "Launch" was pressed: empty when it may go ahead, else the line that says why not. A
    // change the watcher has not reported yet is caught here by the file's size and time.
    QString launchRefusal();

  Q_SIGNALS:
    // The map's size and hash, first and after every change that makes them differ.
    void announced(const net::RoomMapAnnouncement& map);

  private:
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modified = 0;  // ms since the epoch
        bool operator==(const Stamp&) const = default;
    };

    Stamp stampNow() const;
    void fileEvent();
    void folderEvent();
    void changed();
    void quiet();
    void startHash();
    void hashed(const QString& path, const std::optional<MapFingerprint>& fingerprint);
    void rewatch();

    std::function<void(const QString&)> m_log;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    MapHasher m_hasher;
    QString m_path;
    QString m_name;
    Stamp m_hashedStamp;           // of the file as the latest hash began to read it
    bool m_changePending = false;  // seen to change, not hashed since
    bool m_first = true;           // the hash under way is the room's first
    bool m_unreadable = false;
    std::optional<net::RoomMapAnnouncement> m_announcement;
    QElapsedTimer m_lastChange;  // since a changed map was announced
};

}  // namespace quorvane
