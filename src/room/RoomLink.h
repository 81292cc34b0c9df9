// The member's one connection to the host's room server. It connects within a time limit,
// hands every received line on in arrival order (queued, so a handler never runs inside the
// socket's own signal and may close the link), and writes whole lines. The host is untrusted:
// a line over the limit ends the link as if the host had dropped it.
#pragma once

#include "lobby/JoinTarget.h"
#include "net/LineCodec.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace quorvane {

class RoomLink : public QObject {
    Q_OBJECT
  public:
    explicit RoomLink(QObject* parent = nullptr);
    ~RoomLink() override;

    // The room port as a port number: a whole number from 1 to 65535, nothing else.
    static std::optional<quint16> portOf(const QString& portText);

    // Starts connecting to the target's host and room port; connected() or connectFailed()
    // follows. Returns false, and starts nothing, when the port text is not a port.
    bool connectTo(const JoinTarget& target);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // The member ends the conversation; closed() follows when a connection was up.
    void close();

    // Writes one whole line. Returns false when not connected or the line could not be written.
    bool sendLine(const QString& text);

  Q_SIGNALS:
    void connected();
    void connectFailed();
    void lineReceived(const QString& line);
    // The member closed the link.
    void closed();
    // The host closed the link, the network failed or the host sent an overlong line.
    void lost();

  private:
    void readLines();
    void handleError();
    void handleDisconnected();
    void giveUpConnecting();

    QTcpSocket m_socket;
    QTimer m_connectLimit;
    net::LineDecoder m_decoder;
    bool m_attempting = false;
    bool m_wasConnected = false;
    bool m_closing = false;
    // Lines still queued when the member closes the link are dropped with it.
    quint64 m_generation = 0;
};

}  // namespace quorvane
