// The program's one connection to the master server. It connects on request, hands every
// received line on in arrival order (each as its own copy, queued, so a handler never runs
// inside the socket's own signal), and sends whole lines. It tells apart a link the program
// closed from one that was lost, since only a lost link is worth reconnecting.
#pragma once

#include "net/LineCodec.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace quorvane {

class MasterLink : public QObject {
    Q_OBJECT
  public:
    MasterLink(QString address, quint16 port, QObject* parent = nullptr);

    void setEndpoint(const QString& address, quint16 port);
    const QString& address() const { return m_address; }
    quint16 port() const { return m_port; }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool isConnecting() const;

    // Starts a connection attempt; it ends with connected() or connectFailed().
    void connectToServer();
    // The program ends the conversation; closed() follows when a connection was up.
    void close();

    // Sends one whole line. Returns false, with the reason in error, when not connected or the
    // socket refused the bytes.
    bool sendLine(const QString& text, QString* error = nullptr);

  Q_SIGNALS:
    void connected();
    void connectFailed(const QString& error);
    void lineReceived(const QString& line);
    // The program closed the link.
    void closed();
    // The link went down without the program closing it (server gone, read failure).
    void lost();

  private:
    void readLines();
    void handleError(QAbstractSocket::SocketError error);
    void handleDisconnected();

    QString m_address;
    quint16 m_port;
    QTcpSocket m_socket;
    net::LineDecoder m_decoder;
    bool m_closing = false;
    bool m_wasConnected = false;
    bool m_attempting = false;
    // Lines already queued when the program closes the link are dropped with it.
    quint64 m_generation = 0;
};

}  // namespace quorvane
