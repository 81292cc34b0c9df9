#include "maptransfer/MapFingerprint.h"

#include "maptransfer/MapTransferProtocol.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent>

namespace quorvane {

namespace {
constexpr qint64 kPieceBytes = 1024 * 1024;
}  // namespace

std::optional<MapFingerprint> fingerprintOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMapBytes) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), kPieceBytes);
        if (read < 0) {
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        size += read;
        // A file that grows while it is read is no map we can vouch for.
        if (size > kMaxMapBytes) {
            return std::nullopt;
        }
        hash.addData(QByteArrayView(piece.constData(), read));
    }
    return MapFingerprint{size, hash.result().toHex()};
}

MapHasher::MapHasher(QObject* parent) : QObject(parent) {}

// A hash still running finishes on its worker and is dropped with its watcher.
MapHasher::~MapHasher() = default;

void MapHasher::hash(const QString& path) {
    const quint64 ticket = ++m_ticket;
    m_running = true;
    auto* watcher = new QFutureWatcher<std::optional<MapFingerprint>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket, path] {
        watcher->deleteLater();
        if (ticket != m_ticket) {
            return;  // stale: asked again or cancelled meanwhile
        }
        m_running = false;
        Q_EMIT hashed(path, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(fingerprintOfFile, path));
}

void MapHasher::cancel() {
    ++m_ticket;
    m_running = false;
}

}  // namespace quorvane
