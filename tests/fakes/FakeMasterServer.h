// A scripted master server on loopback: it accepts lobbies, records every line they send
// exactly as it arrived, and sends whatever lines the test tells it to.
#pragma once

#include "net/LineCodec.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

namespace quorvane::testing {

class FakeMasterServer : public QObject {
    Q_OBJECT
  public:
    explicit FakeMasterServer(QObject* parent = nullptr);
    ~FakeMasterServer() override;

    // Listens on 127.0.0.1 at a free port (or the one given).
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }

    int connectionCount() const;
    // Every line received so far, from every connection, in arrival order.
    const QStringList& lines() const { return m_lines; }
    void clearLines() { m_lines.clear(); }
    bool waitForLines(int count, int milliseconds = 5000);
    bool waitForConnections(int count, int milliseconds = 5000);

    // Sends one line (CR LF appended) to every connected lobby.
    void sendLine(const QString& line);
    void sendRaw(const QByteArray& bytes);
    // Drops every connection, as a crashed server would.
    void dropConnections();
    // Stops accepting as well.
    void stop();

  private:
    void accept();

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    std::map<QTcpSocket*, net::LineDecoder> m_decoders;
    QStringList m_lines;
};

}  // namespace quorvane::testing
