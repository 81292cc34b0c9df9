// A room member on loopback that says exactly what the test tells it and records every line
// the host sends, in arrival order. It can also stop reading altogether, as a stuck member would.
#pragma once

#include "net/LineCodec.h"

#include <QObject>
#include <QStringList>
#include <QTcpSocket>

#include <functional>

namespace quorvane::testing {

class ScriptedRoomMember : public QObject {
    Q_OBJECT
  public:
    explicit ScriptedRoomMember(QObject* parent = nullptr);

    // Connects to 127.0.0.1 and waits for it. The first lines are written at once, before the
    // host has had a chance to answer anything.
    bool connectTo(quint16 port, const QStringList& firstLines = {});
    // Its remote port as the host sees it.
    QString port() const { return QString::number(m_socket.localPort()); }

    void send(const QString& line);
    void sendRaw(const QByteArray& bytes);
    void close() { m_socket.abort(); }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // The host closed the connection (or it failed).
    bool wasClosed() const { return m_closed; }

    // From now on nothing is read: the host's lines pile up in the system's buffers.
    void stopReading();

    const QStringList& lines() const { return m_lines; }
    void clearLines() { m_lines.clear(); }
    // The received lines that start with the keyword and "~" (or are the keyword alone).
    QStringList linesOf(const QString& keyword) const;

    bool waitForLines(int count, int milliseconds = 5000);
    bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000);
    bool waitForClosed(int milliseconds = 5000);

  private:
    void readLines();

    QTcpSocket m_socket;
    net::LineDecoder m_decoder;
    QStringList m_lines;
    bool m_reading = true;
    bool m_closed = false;
};

}  // namespace quorvane::testing
