/*
 * Listens on a system-chosen loopback port from construction and keeps a single member.
 * Connections arriving while one is held are aborted. The member's bytes go through a decoder
 * reset per member into m_lines. Its disconnect sets m_left. The wait methods poll hasMember,
 * hasLine or m_left through waitUntil.
 */
#include "fakes/ScriptedRoomHost.h"

#include "support/TestSupport.h"

#include <QHostAddress>

#include <chrono>

namespace quorvane::testing {

ScriptedRoomHost::ScriptedRoomHost(QObject* parent) : QObject(parent) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Nothing here deletes a member that left, so its socket keeps the slot and later
            // connections are refused.
            if (m_member) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            m_member = socket;
            m_left = false;
            m_decoder = net::LineDecoder();
            connect(socket, &QTcpSocket::readyRead, this, &ScriptedRoomHost::readLines);
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Only the socket now held as the member may mark the member as gone.
                if (socket == m_member) {
                    m_left = true;
                }
            });
        }
    });
}

ScriptedRoomHost::~ScriptedRoomHost() {
    // The member's socket is the server's child and reports its end while being destroyed.
    if (m_member) {
        // Otherwise the disconnected handler would run against a host that is already half
        // destroyed.
        m_member->disconnect(this);
    }
}

QString ScriptedRoomHost::memberPort() const {
    // Empty text when no member has connected.
    return m_member ? QString::number(m_member->peerPort()) : QString();
}

void ScriptedRoomHost::send(const QString& line) {
    // encodeLine supplies the line ending, unlike FakeMasterServer, which appends CR LF itself.
    sendRaw(QByteArray::fromStdString(net::encodeLine(line.toStdString())));
}

void ScriptedRoomHost::sendRaw(const QByteArray& bytes) {
    if (m_member) {
        m_member->write(bytes);
        m_member->flush();
    }
}

void ScriptedRoomHost::dropMember() {
    if (m_member) {
        // m_member stays set, so hasMember still reports true afterwards.
        m_member->abort();
    }
}

void ScriptedRoomHost::readLines() {
    if (!m_member) {
        return;
    }
    const QByteArray bytes = m_member->readAll();
    m_decoder.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    for (auto result = m_decoder.next(); result.status == net::LineDecoder::Status::Line;
         result = m_decoder.next()) {
        m_lines.append(QString::fromStdString(result.line));
    }
}

bool ScriptedRoomHost::waitForMember(int milliseconds) {
    return waitUntil([this] { return hasMember(); }, std::chrono::milliseconds(milliseconds));
}

bool ScriptedRoomHost::waitForLine(const QString& line, int milliseconds) {
    return waitUntil([this, &line] { return hasLine(line); },
                     std::chrono::milliseconds(milliseconds));
}

bool ScriptedRoomHost::waitForLeft(int milliseconds) {
    return waitUntil([this] { return m_left; }, std::chrono::milliseconds(milliseconds));
}

}  // namespace quorvane::testing
