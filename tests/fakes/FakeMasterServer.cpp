/*
 * Plays a master server on loopback for tests. accept takes every pending connection, gives each
 * socket its own line decoder keyed by its pointer, and appends each complete line to one shared
 * list in arrival order. m_sockets holds guarded pointers, so entries for deleted sockets read as
 * null and are skipped when counting, sending and dropping. The wait methods hand a line count or
 * a live-connection count to waitUntil. stop closes the listener before dropping, so no lobby gets
 * in afterwards.
 */
#include "fakes/FakeMasterServer.h"

#include "support/TestSupport.h"

#include <chrono>

namespace quorvane::testing {

FakeMasterServer::FakeMasterServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeMasterServer::accept);
}

FakeMasterServer::~FakeMasterServer() {
    m_server.close();
    // Sockets dropped earlier may still wait for deletion among the server's children.
    for (QObject* child : m_server.children()) {
        // Cutting these connections keeps a late destroyed handler from erasing from m_decoders of
        // an object already gone.
        child->disconnect(this);
    }
}

bool FakeMasterServer::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

int FakeMasterServer::connectionCount() const {
    int count = 0;
    for (const auto& socket : m_sockets) {
        // A socket that disconnected but is not yet deleted is skipped.
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            ++count;
        }
    }
    return count;
}

void FakeMasterServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        // A fresh decoder means a pointer value reused after an earlier socket's deletion never
        // inherits leftover bytes.
        m_decoders[socket] = net::LineDecoder();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            net::LineDecoder& decoder = m_decoders[socket];
            const QByteArray bytes = socket->readAll();
            decoder.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            // Takes every complete line now buffered; a partial line waits in the decoder for the
            // next readyRead.
            for (auto result = decoder.next(); result.status == net::LineDecoder::Status::Line;
                 result = decoder.next()) {
                m_lines.append(QString::fromStdString(result.line));
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The captured pointer serves only as a map key here.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_decoders.erase(socket); });
    }
}

bool FakeMasterServer::waitForLines(int count, int milliseconds) {
    return waitUntil([&] { return m_lines.size() >= count; },
                     std::chrono::milliseconds(milliseconds));
}

bool FakeMasterServer::waitForConnections(int count, int milliseconds) {
    return waitUntil([&] { return connectionCount() >= count; },
                     std::chrono::milliseconds(milliseconds));
}

void FakeMasterServer::sendLine(const QString& line) {
    // For example "Hello" goes out as the seven bytes "Hello\r\n".
    sendRaw(line.toUtf8() + "\r\n");
}

void FakeMasterServer::sendRaw(const QByteArray& bytes) {
    for (const auto& socket : m_sockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(bytes);
            socket->flush();
        }
    }
}

void FakeMasterServer::dropConnections() {
    for (const auto& socket : m_sockets) {
        if (socket) {
            socket->abort();
        }
    }
    // Later sends reach only lobbies accepted after this.
    m_sockets.clear();
}

void FakeMasterServer::stop() {
    m_server.close();
    dropConnections();
}

}  // namespace quorvane::testing
