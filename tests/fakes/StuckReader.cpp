/*
 * Works on a raw POSIX socket. The constructor creates it, shrinks its receive buffer, connects to
 * loopback in blocking mode and only then turns non-blocking. Any failure leaves m_socket at -1,
 * which turns both methods into no-ops. sendRaw keeps sending until every byte is out, 5 s pass or
 * a hard error occurs. readToEnd drains in 64 KiB chunks, keeping the total and the last 256
 * bytes, and reports whether the stream ended and whether by reset.
 */
#include "fakes/StuckReader.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quorvane::testing {

namespace {

constexpr int kReceiveBuffer = 4096;
constexpr qsizetype kTailBytes = 256;

}  // namespace

StuckReader::StuckReader(quint16 port) {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0) {
        return;
    }
    // Set before connecting: the window offered in the handshake follows from it.
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Still blocking here, so connect returns only once the handshake is done or has failed.
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
}

StuckReader::~StuckReader() {
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

void StuckReader::sendRaw(const QByteArray& bytes) {
    qsizetype done = 0;
    QDeadlineTimer deadline(5000);
    while (m_socket >= 0 && done < bytes.size() && !deadline.hasExpired()) {
        const ssize_t sent = ::send(m_socket, bytes.constData() + done,
                                    static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (sent > 0) {
            done += sent;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The host shares this thread, so it reads and frees room only while events are
            // pumped.
            QCoreApplication::processEvents();
        } else {
            return;
        }
    }
}

StuckReader::Rest StuckReader::readToEnd(std::chrono::milliseconds limit) {
    Rest rest;
    QDeadlineTimer deadline(limit);
    char chunk[65536];
    while (m_socket >= 0 && !deadline.hasExpired()) {
        const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (got > 0) {
            rest.bytes += got;
            // Example: a 200-byte tail plus a 100-byte chunk keeps the last 256 of those 300
            // bytes.
            rest.tail = (rest.tail + QByteArray(chunk, got)).right(kTailBytes);
            continue;
        }
        // 0 means an orderly end. errno is read only when recv returned -1, because of the
        // short-circuit.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            rest.ended = true;
            rest.reset = got < 0 && errno == ECONNRESET;
            return rest;
        }
        // The host runs on this thread: it moves its backlog on only while events are pumped.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd readable{m_socket, POLLIN, 0};
        ::poll(&readable, 1, 1);
    }
    return rest;
}

}  // namespace quorvane::testing
