#include "core/LineSocket.h"

namespace quorvane {

LineSocket::LineSocket(QObject* parent) : QObject(parent), m_socket(this) {
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_attempting = false;
        m_wasConnected = true;
        Q_EMIT connected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &LineSocket::readLines);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &LineSocket::handleError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &LineSocket::handleDisconnected);
}

LineSocket::~LineSocket() {
    // The socket reports its own end while it is destroyed, after this object's members are
    // gone: it must not reach them.
    m_socket.disconnect(this);
    m_socket.abort();
}

bool LineSocket::isConnecting() const {
    const auto state = m_socket.state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

void LineSocket::connectTo(const QString& host, quint16 port) {
    ++m_generation;  // anything still queued from an earlier connection is stale now
    m_decoder = net::LineDecoder();
    m_closing = false;
    m_wasConnected = false;
    m_attempting = true;
    m_socket.connectToHost(host, port);
}

bool LineSocket::abandonAttempt() {
    if (!m_attempting) {
        return false;
    }
    m_attempting = false;
    m_closing = true;  // the abort below is ours, not a lost connection
    m_socket.abort();
    m_closing = false;
    return true;
}

void LineSocket::close(bool flushFirst) {
    m_attempting = false;
    ++m_generation;
    if (isUnconnected()) {
        return;
    }
    m_closing = true;
    const bool wasConnected = m_wasConnected;
    m_wasConnected = false;
    if (flushFirst && isConnected()) {
        m_socket.flush();
    }
    m_socket.abort();
    if (wasConnected) {
        Q_EMIT closed();
    }
}

bool LineSocket::sendLine(const QString& text, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    if (!isConnected()) {
        return fail(QStringLiteral("Not connected."));
    }
    // A line the peer could not frame would cost us the connection; it is not sent at all.
    const std::optional<std::string> encoded = net::encodeLineChecked(text.toStdString());
    if (!encoded) {
        return fail(QStringLiteral("The line is too long to send."));
    }
    const auto size = static_cast<qint64>(encoded->size());
    if (m_socket.write(encoded->data(), size) != size) {
        return fail(m_socket.errorString());
    }
    return true;
}

template <typename Emit>
void LineSocket::queue(Emit emitSignal) {
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, emitSignal = std::move(emitSignal)] {
            if (generation == m_generation) {
                emitSignal();
            }
        },
        Qt::QueuedConnection);
}

void LineSocket::readLines() {
    const QByteArray bytes = m_socket.readAll();
    m_decoder.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    for (;;) {
        net::LineDecoder::Result result = m_decoder.next();
        if (result.status == net::LineDecoder::Status::Overflow || m_decoder.failed()) {
            // Nothing after an overlong line can be framed: the peer is as good as gone. The
            // lines before it are still delivered, then the loss.
            m_socket.abort();
            return;
        }
        if (result.status != net::LineDecoder::Status::Line) {
            return;
        }
        queue([this, line = QString::fromStdString(result.line)] { Q_EMIT lineReceived(line); });
    }
}

void LineSocket::handleError() {
    if (m_closing) {
        return;
    }
    if (m_attempting) {
        // The attempt itself failed; reported once however many errors the socket raises on
        // the way down.
        m_attempting = false;
        Q_EMIT connectFailed(m_socket.errorString());
    } else if (isUnconnected()) {
        handleDisconnected();
    }
}

void LineSocket::handleDisconnected() {
    if (m_closing || !m_wasConnected) {
        return;
    }
    m_wasConnected = false;
    if (m_socket.bytesAvailable() > 0) {
        readLines();
    }
    // Queued behind the lines that arrived before the link went down.
    queue([this] { Q_EMIT lost(); });
}

}  // namespace quorvane
