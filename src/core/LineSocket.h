// One TCP connection that speaks whole lines, for the program's links to the master server and
// to a room's host. Every received line is handed on in arrival order, each queued, so a
// handler never runs inside the socket's own signal and may close the link; lines still queued
// when the program closes the link are dropped with it. A link the program closed is told
// apart from one that was lost, since only a lost link is worth reporting or reconnecting.
// The peer is untrusted: a line over the limit ends the link as if the peer had dropped it,
// after the lines that came before it.
#pragma once

#include "net/LineCodec.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace quorvane {

class LineSocket : public QObject {
    Q_OBJECT
  public:
    explicit LineSocket(QObject* parent = nullptr);
    ~LineSocket() override;

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool isConnecting() const;
    bool isUnconnected() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }

    // Starts an attempt; connected() or connectFailed() follows.
    void connectTo(const QString& host, quint16 port);
    // Abandons a running attempt without reporting it. Returns false when none was running.
    bool abandonAttempt();
    // The program ends the conversation; closed() follows when a connection was up. flushFirst
    // sends what was already written (a last word on the way out) before the connection goes.
    void close(bool flushFirst = false);

    // Writes one whole line. Returns false, with the reason in error, when not connected, the
    // line could not be framed or the socket refused the bytes.
    bool sendLine(const QString& text, QString* error = nullptr);

  Q_SIGNALS:
    void connected();
    void connectFailed(const QString& error);
    void lineReceived(const QString& line);
    // The program closed the link.
    void closed();
    // The peer closed the link, the network failed or the peer sent an overlong line.
    void lost();

  private:
    void readLines();
    void handleError();
    void handleDisconnected();
    // Emits through the queue, unless the program has closed or restarted the link meanwhile.
    template <typename Emit>
    void queue(Emit emitSignal);

    QTcpSocket m_socket;
    net::LineDecoder m_decoder;
    bool m_attempting = false;
    bool m_wasConnected = false;
    bool m_closing = false;
    quint64 m_generation = 0;
};

}  // namespace quorvane
