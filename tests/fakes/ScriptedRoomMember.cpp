/*
 * Plays the member side over one socket. connectTo blocks up to 5 s, then writes the first lines.
 * Incoming bytes are decoded into m_lines while m_reading holds, and a disconnect sets m_closed
 * for good, even across a later reconnect. stopReading turns reading off and shrinks the buffers
 * so the host's writes back up. Each wait goes through waitFor.
 */
#include "fakes/ScriptedRoomMember.h"

#include "support/TestSupport.h"

#include <QHostAddress>

#include <chrono>

namespace quorvane::testing {

ScriptedRoomMember::ScriptedRoomMember(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &ScriptedRoomMember::readLines);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] { m_closed = true; });
}

bool ScriptedRoomMember::connectTo(quint16 port, const QStringList& firstLines) {
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m_socket.waitForConnected(5000)) {
        return false;
    }
    for (const QString& line : firstLines) {
        send(line);
    }
    // Pushes the first lines out now rather than when the event loop next runs.
    m_socket.flush();
    return true;
}

void ScriptedRoomMember::send(const QString& line) {
    sendRaw(QByteArray::fromStdString(net::encodeLine(line.toStdString())));
}

void ScriptedRoomMember::sendRaw(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.flush();
}

void ScriptedRoomMember::stopReading() {
    m_reading = false;
    // Qt stops taking bytes from the system once this little is buffered, and a small receive
    // window makes the host's side fill up soon.
    m_socket.setReadBufferSize(1);
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
}

void ScriptedRoomMember::readLines() {
    // Unread bytes stay in the socket; with a read buffer of one byte Qt then stops fetching from
    // the system.
    if (!m_reading) {
        return;
    }
    const QByteArray bytes = m_socket.readAll();
    m_decoder.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    for (auto result = m_decoder.next(); result.status == net::LineDecoder::Status::Line;
         result = m_decoder.next()) {
        m_lines.append(QString::fromStdString(result.line));
    }
}

QStringList ScriptedRoomMember::linesOf(const QString& keyword) const {
    QStringList found;
    for (const QString& line : m_lines) {
        // Keyword "Chat" matches "Chat" and "Chat~hi" but not "ChatRoom~x".
        if (line == keyword || line.startsWith(keyword + u'~')) {
            found.append(line);
        }
    }
    return found;
}

bool ScriptedRoomMember::waitForLines(int count, int milliseconds) {
    // Counts every line since the last clearLines, not only new ones.
    return waitFor([&] { return m_lines.size() >= count; }, milliseconds);
}

bool ScriptedRoomMember::waitFor(const std::function<bool()>& condition, int milliseconds) {
    return waitUntil(condition, std::chrono::milliseconds(milliseconds));
}

bool ScriptedRoomMember::waitForClosed(int milliseconds) {
    return waitFor([&] { return m_closed; }, milliseconds);
}

}  // namespace quorvane::testing
