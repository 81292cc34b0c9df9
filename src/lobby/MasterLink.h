// The program's one connection to the master server: a line link to an endpoint that can
// change between connections.
#pragma once

#include "core/LineSocket.h"

#include <QObject>
#include <QString>

namespace quorvane {

class MasterLink : public QObject {
    Q_OBJECT
  public:
    MasterLink(QString address, quint16 port, QObject* parent = nullptr);

    void setEndpoint(const QString& address, quint16 port);
    const QString& address() const { return m_address; }
    quint16 port() const { return m_port; }

    bool isConnected() const { return m_socket.isConnected(); }
    bool isConnecting() const { return m_socket.isConnecting(); }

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
    QString m_address;
    quint16 m_port;
    LineSocket m_socket;
};

}  // namespace quorvane
