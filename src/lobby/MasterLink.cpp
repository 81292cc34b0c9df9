#include "lobby/MasterLink.h"

#include <QHostAddress>

namespace quorvane {

MasterLink::MasterLink(QString address, quint16 port, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_port(port), m_socket(this) {
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_attempting = false;
        m_wasConnected = true;
        m_decoder = net::LineDecoder();
        Q_EMIT connected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &MasterLink::readLines);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &MasterLink::handleError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &MasterLink::handleDisconnected);
}

void MasterLink::setEndpoint(const QString& address, quint16 port) {
    m_address = address;
    m_port = port;
}

bool MasterLink::isConnecting() const {
    const auto state = m_socket.state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

void MasterLink::connectToServer() {
    if (isConnected() || isConnecting()) {
        return;
    }
    ++m_generation;  // anything still queued from an earlier connection is stale now
    m_closing = false;
    m_wasConnected = false;
    m_attempting = true;
    m_socket.connectToHost(m_address, m_port);
}

void MasterLink::close() {
    if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        return;
    }
    ++m_generation;
    m_closing = true;
    m_attempting = false;
    const bool wasConnected = isConnected();
    // Lines already sent (a room's withdrawal on the way out) still go; only what the system
    // will not take at once is dropped with the connection.
    if (wasConnected) {
        m_socket.flush();
    }
    m_socket.abort();
    m_wasConnected = false;
    if (wasConnected) {
        Q_EMIT closed();
    }
}

bool MasterLink::sendLine(const QString& text, QString* error) {
    if (!isConnected()) {
        if (error) {
            *error = QStringLiteral("Not connected.");
        }
        return false;
    }
    // A line the server could not frame would cost us the connection; it is not sent at all.
    const std::optional<std::string> encoded = net::encodeLineChecked(text.toStdString());
    if (!encoded) {
        if (error) {
            *error = QStringLiteral("The line is too long to send.");
        }
        return false;
    }
    const std::string& bytes = *encoded;
    if (m_socket.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        if (error) {
            *error = m_socket.errorString();
        }
        return false;
    }
    return true;
}

void MasterLink::readLines() {
    const QByteArray bytes = m_socket.readAll();
    if (!m_decoder.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        // An overlong line: nothing after it can be framed, so the link is as good as gone.
        m_socket.abort();
        return;
    }
    for (;;) {
        net::LineDecoder::Result result = m_decoder.next();
        if (result.status == net::LineDecoder::Status::Overflow) {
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

void MasterLink::handleError(QAbstractSocket::SocketError) {
    if (m_closing) {
        return;
    }
    if (m_attempting) {
        // The attempt itself failed; the socket never got as far as connected(). Reported once
        // however many errors the socket raises on the way down.
        m_attempting = false;
        Q_EMIT connectFailed(m_socket.errorString());
    } else if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        handleDisconnected();
    }
}

void MasterLink::handleDisconnected() {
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
