// The room server's connections and their limits: who may connect, reading and queueing what a
// member sends, and writing to members without letting one slow reader hold up the rest.
#include "room/RoomServer.h"

#include "core/SocketReset.h"
#include "core/Timing.h"
#include "net/Fields.h"
#include "net/RoomMessages.h"
#include "room/RoomServerConnection.h"

#include <QHostAddress>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace quorvane {

using roomwire::toWire;

namespace {

// A dual-stack listener sees IPv4 peers as IPv4-mapped IPv6 addresses; rows show them dotted.
QString addressText(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

}  // namespace

std::optional<RoomServer::LineKind> RoomServer::kindOf(const std::string& keyword) {
    if (keyword == net::kAddUserToList) {
        return LineKind::Introduction;
    }
    if (keyword == net::kClientSentGetGameType) {
        return LineKind::GameType;
    }
    if (keyword == net::kClientRequestsRemotePort) {
        return LineKind::RemotePort;
    }
    if (keyword == net::kClientSentReadyMessage || keyword == net::kClientSentNotReadyMessage) {
        return LineKind::Ready;
    }
    if (keyword == net::kClientSentTeamChanged) {
        return LineKind::Team;
    }
    if (keyword == net::kRoomChat) {
        return LineKind::Chat;
    }
    if (keyword == net::kTCPPing) {
        return LineKind::TcpPing;
    }
    if (keyword == net::kQuorvaneRoomExtensions) {
        return LineKind::Extensions;
    }
    if (keyword == net::kQuorvanePassword) {
        return LineKind::Password;
    }
    if (keyword == net::kQuorvaneGameNotStarted) {
        return LineKind::GameNotStarted;
    }
    if (keyword == net::kQuorvaneLeaving) {
        return LineKind::Leaving;
    }
    return std::nullopt;
}

void RoomServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        admit(socket);
    }
}

void RoomServer::admit(QTcpSocket* socket) {
    // A connection beyond max players is closed before it is anybody, and so is one more from
    // an address that already has its share of connections yet to introduce themselves.
    const QString address = addressText(socket->peerAddress());
    const auto placesHeld = std::count_if(m_connections.begin(), m_connections.end(),
                                          [](const auto& other) { return other->holdsPlace(); });
    const auto awaiting =
        std::count_if(m_connections.begin(), m_connections.end(),
                      [](const auto& other) { return other->awaitingIntroduction(); });
    const auto awaitingHere =
        std::count_if(m_connections.begin(), m_connections.end(), [&address](const auto& other) {
            return other->awaitingIntroduction() && other->address == address;
        });
    if (m_room.maxPlayers < 1 || placesHeld >= m_room.maxPlayers ||
        awaiting >= m_limits.maxAwaiting || awaitingHere >= m_limits.maxAwaitingPerAddress) {
        // Closed, not reset: nothing is held for it yet, and a reset this soon can leave the
        // peer's toolkit waiting on a connection it never saw complete.
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->id = m_nextConnectionId++;
    connection->socket = socket;
    connection->address = address;
    connection->port = QString::number(socket->peerPort());
    const quint64 id = connection->id;
    connect(socket, &QTcpSocket::readyRead, this, [this, id] {
        if (Connection* found = find(id)) {
            readLines(*found);
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, id](QAbstractSocket::SocketError error) {
                // The member closing its end is a departure; anything else is a connection lost.
                Connection* found = find(id);
                if (found && error != QAbstractSocket::RemoteHostClosedError) {
                    found->lost = true;
                }
            });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, id](qint64 bytes) {
        if (Connection* found = find(id)) {
            found->sent += bytes;
        }
    });
    // Queued, so a connection never leaves the list while the host walks it.
    connect(
        socket, &QTcpSocket::disconnected, this, [this, id] { departed(id); },
        Qt::QueuedConnection);
    m_connections.push_back(std::move(connection));
    Connection& newcomer = *m_connections.back();

    armListingRefresh();
    if (placesHeld + 1 >= m_room.maxPlayers) {
        CheckRoomFull(newcomer);
    } else {
        const quint64 showing = m_showing;
        timing::singleShot(m_limits.introductionWait, this, [this, id, showing] {
            Connection* silent = showing == m_showing ? find(id) : nullptr;
            // One asked for the password has the password wait instead.
            if (silent && silent->awaitingIntroduction() && !silent->awaitingPassword) {
                drop(*silent);
            }
        });
    }
    settingsSoon();
    ServerRoomSendUserListToAllClients();
    if (socket->bytesAvailable() > 0) {
        readLines(newcomer);
    }
}

RoomServer::Connection* RoomServer::find(quint64 id) {
    for (const auto& connection : m_connections) {
        if (connection->id == id) {
            return connection.get();
        }
    }
    return nullptr;
}

void RoomServer::readLines(Connection& connection) {
    if (!connection.socket) {
        return;
    }
    const QByteArray bytes = connection.socket->readAll();
    if (!connection.isMember()) {
        return;
    }
    connection.decoder.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    for (;;) {
        net::LineDecoder::Result result = connection.decoder.next();
        if (result.status == net::LineDecoder::Status::Overflow) {
            // Nothing after an overlong line can be framed: this member goes, nobody else.
            connection.pending.clear();
            drop(connection);
            return;
        }
        if (result.status != net::LineDecoder::Status::Line) {
            break;
        }
        enqueue(connection, std::move(result.line));
    }
    scheduleLines(connection.id);
}

void RoomServer::enqueue(Connection& connection, std::string line) {
    const std::optional<LineKind> kind = kindOf(net::Fields::split(line).keyword());
    if (!kind) {
        return;
    }
    // Taken at once: the connection's close may well be handled before its queued lines.
    if (*kind == LineKind::Leaving) {
        connection.leaving = connection.announced;
        return;
    }
    // Until it has introduced itself a connection can do nothing else; once is enough.
    if (*kind == LineKind::Introduction) {
        if (!connection.introduced && !connection.introductionRead) {
            connection.introductionRead = true;
            connection.pending.push_back({*kind, std::move(line)});
        }
        return;
    }
    if (!connection.introduced && !connection.introductionRead) {
        return;
    }
    // Kept out of a private room, a member has nothing to say but its password; what it asks
    // of the room (its port, the game type) waits until it is in.
    if (connection.awaitingPassword && (*kind == LineKind::Chat || *kind == LineKind::Ready ||
                                        *kind == LineKind::Team || *kind == LineKind::TcpPing)) {
        return;
    }
    if (*kind == LineKind::Chat) {
        // Counted per connection: players behind one router share an address, not a burst.
        if (connection.pending.size() >= m_limits.maxPendingLines ||
            !connection.chatLimit.take(std::chrono::steady_clock::now(), m_limits.chatRate,
                                       m_limits.chatBurst)) {
            if (!connection.toldChatTooFast) {
                connection.toldChatTooFast = true;
                connection.pending.push_back({LineKind::ChatTooFast, {}});
            }
            return;
        }
        connection.toldChatTooFast = false;
        connection.pending.push_back({*kind, std::move(line)});
        return;
    }
    const auto earlier =
        std::find_if(connection.pending.begin(), connection.pending.end(),
                     [&kind](const PendingLine& pending) { return pending.kind == *kind; });
    if (earlier != connection.pending.end()) {
        connection.pending.erase(earlier);
    }
    connection.pending.push_back({*kind, std::move(line)});
}

void RoomServer::scheduleLines(quint64 id) {
    Connection* connection = find(id);
    if (!connection || connection->scheduled || connection->paused || connection->pending.empty()) {
        return;
    }
    connection->scheduled = true;
    QMetaObject::invokeMethod(
        this, [this, id] { processLines(id); }, Qt::QueuedConnection);
}

void RoomServer::processLines(quint64 id) {
    Connection* connection = find(id);
    if (!connection) {
        return;
    }
    connection->scheduled = false;
    const quint64 showing = m_showing;
    while (connection && connection->isMember() && !connection->paused &&
           !connection->pending.empty()) {
        auto next = connection->pending.begin();
        if (connection->awaitingPassword) {
            next = std::find_if(next, connection->pending.end(), [](const PendingLine& line) {
                return line.kind == LineKind::Password;
            });
            if (next == connection->pending.end()) {
                break;  // the rest waits until the member is in
            }
        }
        const PendingLine pending = std::move(*next);
        connection->pending.erase(next);
        dispatch(*connection, pending.kind, pending.line);
        // A handler's signal may have ended the room or this connection.
        connection = showing == m_showing ? find(id) : nullptr;
    }
}

void RoomServer::departed(quint64 id) {
    const auto at = std::find_if(m_connections.begin(), m_connections.end(),
                                 [id](const auto& connection) { return connection->id == id; });
    if (at == m_connections.end()) {
        return;
    }
    if ((*at)->socket && (*at)->socket->bytesAvailable() > 0) {
        readLines(**at);  // a goodbye that came with the close
    }
    const QString address = (*at)->address;
    const QString port = (*at)->port;
    // A member of ours says goodbye first; one that cannot is taken at its closing.
    const bool onPurpose =
        (*at)->leaving || (!(*at)->announced && !(*at)->lost && !(*at)->dropping);
    if ((*at)->socket) {
        (*at)->socket->deleteLater();
    }
    m_connections.erase(at);
    if (!isListening()) {
        return;
    }
    armListingRefresh();
    ServerRemoveDisconnectedUser(address, port, onPurpose);
    ServerRoomSendUserListToAllClients();
    settingsSoon();
}

void RoomServer::drop(Connection& connection) {
    connection.dropping = true;
    // Reset: a dropped member gets nothing more of what the system still holds for it.
    if (connection.socket) {
        resetConnection(*connection.socket);
    }
}

bool RoomServer::write(Connection& connection, const std::string& encodedLine) {
    QTcpSocket* socket = connection.socket;
    if (!socket || connection.dropping || socket->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    const auto size = static_cast<qint64>(encodedLine.size());
    if (socket->write(encodedLine.data(), size) != size) {
        return false;
    }
    const auto queued = static_cast<std::size_t>(socket->bytesToWrite());
    if (queued > m_limits.maxQueuedBytesAtOnce) {
        drop(connection);
        return false;
    }
    // Over the cap a member is only watched: it is dropped when nothing leaves for a while, so a
    // burst that is still on its way out never costs anybody the room.
    if (queued > m_limits.maxQueuedBytes && !connection.watched) {
        connection.watched = true;
        watchOutput(connection.id, connection.sent);
    }
    return true;
}

void RoomServer::watchOutput(quint64 id, qint64 sentBefore) {
    const quint64 showing = m_showing;
    timing::singleShot(timing::kMemberOutputStall, this, [this, id, sentBefore, showing] {
        Connection* connection = showing == m_showing ? find(id) : nullptr;
        if (!connection || !connection->socket) {
            return;
        }
        const auto queued = static_cast<std::size_t>(connection->socket->bytesToWrite());
        if (queued <= m_limits.maxQueuedBytes) {
            connection->watched = false;
        } else if (connection->sent == sentBefore) {
            drop(*connection);
        } else {
            watchOutput(id, connection->sent);
        }
    });
}

int RoomServer::writeWhere(const std::string& text,
                           const std::function<bool(const Connection&)>& to) {
    if (!isListening()) {
        return 0;
    }
    const std::optional<std::string> encoded = net::encodeLineChecked(text);
    if (!encoded) {
        return 0;
    }
    int written = 0;
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        Connection& connection = *m_connections[i];
        if (connection.isMember() && to(connection) && write(connection, *encoded)) {
            ++written;
        }
    }
    return written;
}

int RoomServer::broadcast(const std::string& text) {
    // A member kept at a private room's door hears nothing of the room.
    return writeWhere(text,
                      [](const Connection& connection) { return !connection.awaitingPassword; });
}

int RoomServer::sendToAll(const QString& line) {
    return broadcast(toWire(line));
}

int RoomServer::sendToRemotePort(const QString& remotePort, const QString& line) {
    return writeWhere(toWire(line),
                      [&](const Connection& connection) { return connection.port == remotePort; });
}

}  // namespace quorvane
