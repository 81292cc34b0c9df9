// A user map's size and SHA-256: what a host announces of its room's map and what a member
// checks its own copy against. Hashing a map is file work of up to kMaxMapBytes, so it runs off
// the event loop and its result comes back to it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvane {

struct MapFingerprint {
    qint64 size = 0;
    QByteArray sha256;  // 64 lower-case hex digits

    bool operator==(const MapFingerprint&) const = default;
};

// Reads the file in pieces, never whole into memory. Nothing for a file that cannot be read or
// is larger than a map may be.
std::optional<MapFingerprint> fingerprintOfFile(const QString& path);

// Hashes one file at a time on a worker. Only the latest request is answered: a result that
// comes back after a newer request, or after cancel(), is dropped as stale.
class MapHasher : public QObject {
    Q_OBJECT
  public:
    explicit MapHasher(QObject* parent = nullptr);
    ~MapHasher() override;

    void hash(const QString& path);
    void cancel();
    bool isHashing() const { return m_running; }

  Q_SIGNALS:
    // On the event loop.
    void hashed(const QString& path, const std::optional<MapFingerprint>& fingerprint);

  private:
    quint64 m_ticket = 0;
    bool m_running = false;
};

}  // namespace quorvane
