// A room host on loopback that says exactly what the test tells it and records every line its
// member sends, in arrival order. It takes one member at a time.
#pragma once

#include "net/LineCodec.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorvane::testing {

class ScriptedRoomHost : public QObject {
    Q_OBJECT
  public:
    explicit ScriptedRoomHost(QObject* parent = nullptr);
    ~ScriptedRoomHost() override;

    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    bool hasMember() const { return m_member != nullptr; }
    // The member's remote port as this host sees it.
    QString memberPort() const;
    bool memberLeft() const { return m_left; }

    void send(const QString& line);
    void sendRaw(const QByteArray& bytes);
    // Closes the member's connection, as a host that ends the room.
    void dropMember();

    const QStringList& lines() const { return m_lines; }
    void clearLines() { m_lines.clear(); }
    bool hasLine(const QString& line) const { return m_lines.contains(line); }

    bool waitForMember(int milliseconds = 5000);
    bool waitForLine(const QString& line, int milliseconds = 5000);
    bool waitForLeft(int milliseconds = 5000);

  private:
    void readLines();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_member;
    net::LineDecoder m_decoder;
    QStringList m_lines;
    bool m_left = false;
};

}  // namespace quorvane::testing
