// The member's one connection to the host's room server: a line link that connects within a
// time limit.
#pragma once

#include "core/LineSocket.h"
#include "lobby/JoinTarget.h"

#include <QObject>
#include <QString>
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
    bool isConnected() const { return m_socket.isConnected(); }

    // The member ends the conversation; closed() follows when a connection was up. flushFirst
    // gives what was written last its chance to leave first.
    void close(bool flushFirst = false);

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
    void giveUpConnecting();

    LineSocket m_socket;
    QTimer m_connectLimit;
};

}  // namespace quorvane
