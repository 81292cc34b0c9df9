// Web servers for the map download: python's own http.server over a folder (the real thing),
// and a tiny scripted one for answers a well-behaved server never gives (a body cut short, a
// transfer that stalls or crawls, an oversized length, a redirect).
#pragma once

#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace quorvane::testing {

class PythonWebServer {
  public:
    // Serves folder on 127.0.0.1 at a free port; false when python3 is not there.
    bool start(const QString& folder) {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({QStringLiteral("-u"), QStringLiteral("-m"),
                                QStringLiteral("http.server"), QStringLiteral("0"),
                                QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--directory"), folder});
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            return false;
        }
        static const QRegularExpression kPort(QStringLiteral("port (\\d+)"));
        QString output;
        const bool found = waitUntil([&] {
            output += QString::fromUtf8(m_process.readAllStandardOutput());
            return kPort.match(output).hasMatch();
        });
        if (found) {
            m_port = static_cast<quint16>(kPort.match(output).captured(1).toUInt());
        }
        return found;
    }
    ~PythonWebServer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();  // our own child, by its handle
            m_process.waitForFinished(3000);
        }
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

  private:
    QProcess m_process;
    quint16 m_port = 0;
};

// Answers every request with the given head and body, then closes the connection or, when
// keepOpen, leaves it hanging. With a drip interval the body goes out one byte per interval,
// over and over, and the connection stays open.
class ScriptedWebServer : public QObject {
  public:
    ScriptedWebServer(QByteArray head, QByteArray body, bool keepOpen,
                      std::chrono::milliseconds drip = std::chrono::milliseconds(0))
        : m_head(std::move(head)), m_body(std::move(body)), m_keepOpen(keepOpen) {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_drip.setInterval(drip);
        QObject::connect(&m_drip, &QTimer::timeout, this, [this] {
            for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
                if (socket->property("answered").toBool() && !m_body.isEmpty()) {
                    socket->write(m_body.mid(m_dripped++ % m_body.size(), 1));
                    socket->flush();
                }
            }
        });
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) {
                        return;
                    }
                    ++m_requests;
                    socket->setProperty("answered", true);
                    if (m_drip.interval() > 0) {
                        socket->write(m_head + "\r\n\r\n");
                        m_drip.start();
                        return;
                    }
                    socket->write(m_head + "\r\n\r\n" + m_body);
                    socket->flush();
                    if (!m_keepOpen) {
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

  private:
    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_body;
    bool m_keepOpen;
    QTimer m_drip;
    qsizetype m_dripped = 0;
    int m_requests = 0;
};

}  // namespace quorvane::testing
