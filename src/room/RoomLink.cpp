#include "room/RoomLink.h"

#include "core/Timing.h"

namespace quorvane {

RoomLink::RoomLink(QObject* parent) : QObject(parent), m_socket(this), m_connectLimit(this) {
    m_connectLimit.setSingleShot(true);
    connect(&m_connectLimit, &QTimer::timeout, this, &RoomLink::giveUpConnecting);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connectLimit.stop();
        m_attempting = false;
        m_wasConnected = true;
        Q_EMIT connected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &RoomLink::readLines);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &RoomLink::handleError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &RoomLink::handleDisconnected);
}

RoomLink::~RoomLink() {
    // The socket reports its own end while it is destroyed, after this object's members are
    // gone: it must not reach them.
    m_socket.disconnect(this);
    m_socket.abort();
}

std::optional<quint16> RoomLink::portOf(const QString& portText) {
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
    if (!port || target.hostAddress.isEmpty() ||
        m_socket.state() != QAbstractSocket::UnconnectedState) {
        return false;
    }
    ++m_generation;
    m_decoder = net::LineDecoder();
    m_closing = false;
    m_wasConnected = false;
    m_attempting = true;
    m_connectLimit.start(timing::scaled(timing::kRoomConnectLimit));
    m_socket.connectToHost(target.hostAddress, *port);
    return true;
}

void RoomLink::giveUpConnecting() {
    if (!m_attempting) {
        return;
    }
    m_attempting = false;
    m_closing = true;  // the abort below is ours, not a lost connection
    m_socket.abort();
    m_closing = false;
    Q_EMIT connectFailed();
}

void RoomLink::close() {
    m_connectLimit.stop();
    m_attempting = false;
    ++m_generation;
    if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        return;
    }
    m_closing = true;
    const bool wasConnected = m_wasConnected;
    m_wasConnected = false;
    m_socket.abort();
    if (wasConnected) {
        Q_EMIT closed();
    }
}

bool RoomLink::sendLine(const QString& text) {
    if (!isConnected()) {
        return false;
    }
    // A line the host could not frame would cost us the connection; it is not sent at all.
    const std::optional<std::string> encoded = net::encodeLineChecked(text.toStdString());
    if (!encoded) {
        return false;
    }
    const qint64 size = static_cast<qint64>(encoded->size());
    return m_socket.write(encoded->data(), size) == size;
}

void RoomLink::readLines() {
    const QByteArray bytes = m_socket.readAll();
    m_decoder.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    for (;;) {
        net::LineDecoder::Result result = m_decoder.next();
        if (result.status == net::LineDecoder::Status::Overflow || m_decoder.failed()) {
            // Nothing after an overlong line can be framed: the host is as good as gone. The
            // lines before it are still delivered, then the loss.
            m_socket.abort();
            return;
        }
        if (result.status != net::LineDecoder::Status::Line) {
            return;
        }
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation, line = QString::fromStdString(result.line)] {
                if (generation == m_generation) {
                    Q_EMIT lineReceived(line);
                }
            },
            Qt::QueuedConnection);
    }
}

void RoomLink::handleError() {
    if (m_closing) {
        return;
    }
    if (m_attempting) {
        m_connectLimit.stop();
        m_attempting = false;
        Q_EMIT connectFailed();
    } else if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        handleDisconnected();
    }
}

void RoomLink::handleDisconnected() {
    if (m_closing || !m_wasConnected) {
        return;
    }
    m_wasConnected = false;
    if (m_socket.bytesAvailable() > 0) {
        readLines();
    }
    // Queued behind the lines that arrived before the link went down.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation) {
                Q_EMIT lost();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace quorvane
