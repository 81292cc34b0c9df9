// The host's map file server: beside the room server it hands the room's user map to members
// that lack it. A member sends one request line and gets the map as an 8-byte length followed
// by the raw bytes; the request names no file, the host always sends the map its own room names.
//
// Every connection is a stranger's: transfers run side by side so one member that never closes
// cannot hold up the next, at most kMaxConnections are served at once (later ones wait to be
// taken in) and at most kMaxConnectionsPerAddress from one address (further ones are closed at
// once, so one stranger cannot take every place), and a connection that sends no request in
// time, sends an overlong line, takes its map slower than the transfer floor or stays open long
// after its map was sent is closed. Only a bare ".map" name is ever opened, so nothing outside
// the user-map folder can be asked for.
#pragma once

#include "maptransfer/MapTransferProtocol.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <vector>

namespace quorvane {

class ConfigStore;
class MapFileConnection;
class MessageLog;

class MapFileServer : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxConnections = 16;
    static constexpr int kMaxConnectionsPerAddress = 4;
    // The file is read in pieces of kChunkBytes while the socket drains; no more than
    // kMaxQueuedBytes wait in the socket's buffer, whatever the map's size.
    static constexpr qint64 kChunkBytes = 256 * 1024;
    static constexpr qint64 kMaxQueuedBytes = 512 * 1024;

    // Who is at an address, as the room log names them; empty when nobody known is.
    using PeerName = std::function<QString(const QString& address)>;

    // log: the room server window's log; settings: the room's current settings rows.
    MapFileServer(const ConfigStore& config, MessageLog& log, RoomSettingsSource settings,
                  QObject* parent = nullptr);
    ~MapFileServer() override;

    // Names the member a map went to in the log line that says it was sent.
    void setPeerName(PeerName peerName) { m_peerName = std::move(peerName); }

    // Listens on every local address unless it already does. When the port cannot be opened
    // the room log says so and the room goes on without a file server.
    bool start(quint16 port = kMapFilePort);
    // Stops listening and closes every connection.
    void stop();

    bool isListening() const { return m_listener.isListening(); }
    quint16 port() const { return m_listener.serverPort(); }
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    // Bytes written to connections but not yet taken by the system, over all connections.
    qint64 queuedBytes() const;

  private:
    void takeConnections();
    void receive(MapFileConnection* connection);
    void ServerHostRoomSendFile(MapFileConnection* connection);
    void NBloodServerHostRoomSendFile(MapFileConnection* connection);
    void sendMapFile(MapFileConnection* connection, const MapRequestKind& kind);
    void sendMore(MapFileConnection* connection);
    void checkRate(MapFileConnection* connection);
    // A member dropped for what it did, or failed to do, is reset: it gets nothing more of what
    // the system still holds for it. The other ends close in order.
    enum class Ending { Close, Reset };
    void end(MapFileConnection* connection, Ending how = Ending::Close);
    int connectionsFrom(const QHostAddress& address) const;
    bool isOpen(const MapFileConnection* connection) const;
    QString peerName(const MapFileConnection& connection) const;

    const ConfigStore& m_config;
    MessageLog& m_log;
    RoomSettingsSource m_settings;
    PeerName m_peerName;
    QTcpServer m_listener;
    std::vector<MapFileConnection*> m_connections;  // children of this object
};

}  // namespace quorvane
