#include "maptransfer/MapFileServer.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/MapName.h"
#include "core/SocketReset.h"
#include "core/Timing.h"
#include "elements/MessageLog.h"
#include "net/LineCodec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace quorvane {

// One member's connection, from its acceptance to its end.
class MapFileConnection : public QObject {
  public:
    enum class State { AwaitingRequest, Sending, AwaitingClose };

    MapFileConnection(QTcpSocket* peer, QObject* parent) : QObject(parent), socket(peer) {
        socket->setParent(this);
        limit.setSingleShot(true);
    }

    QTcpSocket* socket;
    QTimer limit{this};  // the request, a stalled transfer, or the member's close: whichever is due
    QTimer rateCheck{this};  // while sending: once per stall-limit period
    QElapsedTimer window;    // since the last rate check
    qint64 windowBytes = 0;  // taken by the system since the last rate check
    net::LineDecoder decoder;
    State state = State::AwaitingRequest;
    std::unique_ptr<QFile> file;
    QString map;  // the map being sent, for the log
    qint64 remaining = 0;
};

MapFileServer::MapFileServer(const ConfigStore& config, MessageLog& log,
                             RoomSettingsSource settings, QObject* parent)
    : QObject(parent), m_config(config), m_log(log), m_settings(std::move(settings)) {
    // Connections beyond the cap wait, already accepted by the system, until one ends.
    m_listener.setMaxPendingConnections(kMaxConnections);
    connect(&m_listener, &QTcpServer::newConnection, this, &MapFileServer::takeConnections);
}

MapFileServer::~MapFileServer() {
    stop();
}

bool MapFileServer::start(quint16 port) {
    if (m_listener.isListening()) {
        return true;
    }
    if (m_listener.listen(QHostAddress::Any, port)) {
        return true;
    }
    m_log.append(QStringLiteral("Your room failed to use TCP port ") + QString::number(port) +
                 QStringLiteral("."));
    m_log.append(QStringLiteral(
        "This could cause problems when sending file transfers to other players for usermaps."));
    return false;
}

void MapFileServer::stop() {
    m_listener.close();
    const std::vector<MapFileConnection*> open = m_connections;
    for (MapFileConnection* connection : open) {
        end(connection);
    }
}

qint64 MapFileServer::queuedBytes() const {
    qint64 total = 0;
    for (const MapFileConnection* connection : m_connections) {
        total += connection->socket->bytesToWrite();
    }
    return total;
}

void MapFileServer::takeConnections() {
    while (static_cast<int>(m_connections.size()) < kMaxConnections &&
           m_listener.hasPendingConnections()) {
        QTcpSocket* socket = m_listener.nextPendingConnection();
        if (connectionsFrom(socket->peerAddress()) >= kMaxConnectionsPerAddress) {
            // Closed, not reset: nothing is held for it yet, and a reset this soon can leave the
            // member's toolkit waiting on a connection it never saw complete.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new MapFileConnection(socket, this);
        m_connections.push_back(connection);
        connect(socket, &QTcpSocket::readyRead, connection,
                [this, connection] { receive(connection); });
        connect(socket, &QTcpSocket::bytesWritten, connection, [this, connection](qint64 bytes) {
            connection->windowBytes += bytes;
            sendMore(connection);
        });
        connect(socket, &QTcpSocket::disconnected, connection,
                [this, connection] { end(connection); });
        // A finished transfer ends in order, so the map's last bytes still reach a slow member.
        connect(&connection->limit, &QTimer::timeout, connection, [this, connection] {
            end(connection, connection->state == MapFileConnection::State::AwaitingClose
                                ? Ending::Close
                                : Ending::Reset);
        });
        connect(&connection->rateCheck, &QTimer::timeout, connection,
                [this, connection] { checkRate(connection); });
        timing::start(connection->limit, timing::kMapRequestLimit);
        // It may have sent its request, or gone, while it waited to be taken in.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            end(connection);
        } else if (socket->bytesAvailable() > 0) {
            receive(connection);
        }
    }
}

void MapFileServer::receive(MapFileConnection* connection) {
    const QByteArray bytes = connection->socket->readAll();
    connection->decoder.feed(std::string_view(bytes.constData(), bytes.size()));
    for (;;) {
        const net::LineDecoder::Result result = connection->decoder.next();
        if (result.status == net::LineDecoder::Status::Overflow) {
            end(connection, Ending::Reset);
            return;
        }
        if (result.status == net::LineDecoder::Status::NeedMore) {
            return;
        }
        // A member asks once; whatever it says after its map is on the way is not a request.
        if (connection->state != MapFileConnection::State::AwaitingRequest) {
            continue;
        }
        const QString line = QString::fromStdString(result.line);
        const MapRequestKind* kind = mapRequestKindForLine(line);
        if (kind == nullptr) {
            continue;
        }
        if (kind->requestLine == QStringLiteral("NBloodRequestFile")) {
            NBloodServerHostRoomSendFile(connection);
        } else {
            ServerHostRoomSendFile(connection);
        }
        if (!isOpen(connection)) {
            return;  // it ended while its map was being sent
        }
    }
}

void MapFileServer::ServerHostRoomSendFile(MapFileConnection* connection) {
    sendMapFile(connection, *mapRequestKindForGame(QStringLiteral("Duke Nukem 3D")));
}

void MapFileServer::NBloodServerHostRoomSendFile(MapFileConnection* connection) {
    sendMapFile(connection, *mapRequestKindForGame(QStringLiteral("Blood Game")));
}

void MapFileServer::sendMapFile(MapFileConnection* connection, const MapRequestKind& kind) {
    // Read afresh: the host may have changed the room's map since the member joined.
    const RoomSettings settings = m_settings ? m_settings() : RoomSettings();
    if (roomGame(settings) != kind.game) {
        return;
    }
    const QString map = roomMap(settings);
    // The name is the host's own, but it came through settings a stranger can see and the
    // path must never leave the user-map folder.
    if (!isUserMapName(map) || !isSafeMapFileName(map)) {
        return;
    }
    const QString folder = m_config.readText(configsection::kUsermaps, kind.folderKey);
    const QString path = userMapPath(folder, map);
    m_log.append(QStringLiteral("Sent file to a client ") + path);
    if (!userMapFolderUsable(folder) || !QFileInfo(path).isFile()) {
        return;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return;
    }
    connection->remaining = file->size();
    connection->file = std::move(file);
    connection->map = map;
    connection->state = MapFileConnection::State::Sending;
    connection->windowBytes = 0;
    connection->window.start();
    timing::start(connection->rateCheck, timing::kTransferStall);
    connection->socket->write(encodeMapLength(connection->remaining));
    sendMore(connection);
}

void MapFileServer::sendMore(MapFileConnection* connection) {
    if (connection->state != MapFileConnection::State::Sending) {
        return;
    }
    // Called as the socket drains: each call is progress, and a member that stops reading
    // for the stall limit is dropped.
    timing::start(connection->limit, timing::kTransferStall);
    QTcpSocket* socket = connection->socket;
    // Each piece is read into a buffer of its own that the socket queues as it is, without a
    // copy: a byte is copied once on its way from the file to the system.
    while (connection->remaining > 0 && socket->bytesToWrite() + kChunkBytes <= kMaxQueuedBytes) {
        const QByteArray piece =
            connection->file->read(std::min(kChunkBytes, connection->remaining));
        if (piece.isEmpty()) {
            // The file shrank since its length went out; the member must not take what it
            // gets for the whole map.
            end(connection);
            return;
        }
        if (socket->write(piece) != piece.size()) {
            end(connection);
            return;
        }
        connection->remaining -= piece.size();
    }
    if (connection->remaining == 0 && socket->bytesToWrite() == 0) {
        connection->file.reset();
        connection->rateCheck.stop();
        connection->state = MapFileConnection::State::AwaitingClose;
        timing::start(connection->limit, timing::kMapCloseLimit);
        m_log.append(QStringLiteral("Sent %1 to %2.").arg(connection->map, peerName(*connection)));
    }
}

QString MapFileServer::peerName(const MapFileConnection& connection) const {
    // A dual-stack listener sees IPv4 peers as IPv4-mapped IPv6 addresses; rows hold them dotted.
    const QHostAddress peer = connection.socket->peerAddress();
    bool isIPv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIPv4);
    const QString address = isIPv4 ? QHostAddress(ipv4).toString() : peer.toString();
    const QString name = m_peerName ? m_peerName(address) : QString();
    return name.isEmpty() ? address : name;
}

void MapFileServer::checkRate(MapFileConnection* connection) {
    const qint64 elapsed = connection->window.restart();
    const qint64 bytes = std::exchange(connection->windowBytes, 0);
    if (connection->state == MapFileConnection::State::Sending &&
        isBelowTransferFloor(bytes, elapsed)) {
        end(connection, Ending::Reset);
    }
}

int MapFileServer::connectionsFrom(const QHostAddress& address) const {
    return static_cast<int>(std::count_if(
        m_connections.begin(), m_connections.end(), [&address](const MapFileConnection* c) {
            return c->socket->peerAddress().isEqual(address, QHostAddress::TolerantConversion);
        }));
}

bool MapFileServer::isOpen(const MapFileConnection* connection) const {
    return std::find(m_connections.begin(), m_connections.end(), connection) != m_connections.end();
}

void MapFileServer::end(MapFileConnection* connection, Ending how) {
    const auto found = std::find(m_connections.begin(), m_connections.end(), connection);
    if (found == m_connections.end()) {
        return;
    }
    m_connections.erase(found);
    connection->limit.stop();
    connection->rateCheck.stop();
    connection->socket->disconnect(connection);
    connection->limit.disconnect(connection);
    connection->rateCheck.disconnect(connection);
    if (how == Ending::Reset) {
        resetConnection(*connection->socket);
    } else {
        connection->socket->abort();
    }
    // This may run inside one of the connection's own signals.
    connection->deleteLater();
    QMetaObject::invokeMethod(this, &MapFileServer::takeConnections, Qt::QueuedConnection);
}

}  // namespace quorvane
