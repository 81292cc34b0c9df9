/*
 * Wraps a LineSocket as the member's link to the host, with a single-shot timer that limits how
 * long a connection attempt may take. connectTo checks the port text, then starts the timer and
 * the socket together; the socket's connected or connectFailed stops the timer, and the timer's
 * timeout abandons the attempt instead. Received lines, closes and losses are passed on unchanged.
 */
#include "room/RoomLink.h"

#include "core/Timing.h"

namespace quorvane {

RoomLink::RoomLink(QObject* parent) : QObject(parent), m_socket(this), m_connectLimit(this) {
    // One limit per attempt: connectTo starts it again for each new attempt.
    m_connectLimit.setSingleShot(true);
    connect(&m_connectLimit, &QTimer::timeout, this, &RoomLink::giveUpConnecting);
    connect(&m_socket, &LineSocket::connected, this, [this] {
        m_connectLimit.stop();
        Q_EMIT connected();
    });
    connect(&m_socket, &LineSocket::connectFailed, this, [this] {
        m_connectLimit.stop();
        Q_EMIT connectFailed();
    });
    connect(&m_socket, &LineSocket::lineReceived, this, &RoomLink::lineReceived);
    connect(&m_socket, &LineSocket::closed, this, &RoomLink::closed);
    connect(&m_socket, &LineSocket::lost, this, &RoomLink::lost);
}

RoomLink::~RoomLink() = default;

std::optional<quint16> RoomLink::portOf(const QString& portText) {
    // Five characters at most keeps the number small before toInt; the digit loop refuses signs
    // and any other character, so "99999" passes to the range check and fails there, while "8080"
    // gives 8080.
    if (portText.isEmpty() || portText.size() > 5) {
        return std::nullopt;
    }
    for (const QChar c : portText) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const int port = portText.toInt();
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(port);
}

bool RoomLink::connectTo(const JoinTarget& target) {
    const std::optional<quint16> port = portOf(target.roomPort);
    // A socket that is connecting or connected refuses a second attempt.
    if (!port || target.hostAddress.isEmpty() || !m_socket.isUnconnected()) {
        return false;
    }
    timing::start(m_connectLimit, timing::kRoomConnectLimit);
    m_socket.connectTo(target.hostAddress, *port);
    return true;
}

void RoomLink::giveUpConnecting() {
    // connectFailed is emitted only when abandonAttempt returns true.
    if (m_socket.abandonAttempt()) {
        Q_EMIT connectFailed();
    }
}

void RoomLink::close(bool flushFirst) {
    m_connectLimit.stop();
    m_socket.close(flushFirst);
}

bool RoomLink::sendLine(const QString& text) {
    return m_socket.sendLine(text);
}

}  // namespace quorvane
