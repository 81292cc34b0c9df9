/*
 * Drives the server from a test over one blocking TCP socket that is connected once in the
 * constructor. Writes go through sendRaw. Every read (readLine, waitFor, readSome, closedWithin,
 * silentFor) goes through fill, which waits up to a deadline and appends one recv to m_buffer.
 * Lines are cut from that buffer, so bytes past a line wait for the next call, while readSome and
 * closedWithin throw buffered bytes away. A failed connect leaves m_socket at -1, after which
 * writes do nothing and reads return at once.
 */
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvane::master::test {

TestClient::TestClient(std::uint16_t port, const char* host, int receiveBuffer,
                       const char* source) {
    const bool v6 = std::strchr(host, ':') != nullptr;
    m_socket = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    // Binding before connect sets the address the server sees. Port 0 lets the kernel choose the
    // local port.
    if (source != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    // Zero or a negative value leaves the system's default receive buffer in place.
    if (receiveBuffer > 0) {
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    int result = -1;
    if (v6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        ::inet_pton(AF_INET6, host, &address.sin6_addr);
        result = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, host, &address.sin_addr);
        result = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // After a failed connect, connected() reports false.
    if (result != 0) {
        close();
    }
}

TestClient::~TestClient() {
    close();
}

// Resets m_socket to -1, so an explicit close followed by the destructor closes the descriptor
// only once.
void TestClient::close() {
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void TestClient::send(std::string_view text) {
    sendRaw(std::string(text) + "\r\n");
}

// Loops because send may write only part of the bytes, and stops quietly on error. MSG_NOSIGNAL
// keeps a peer that has gone away from raising SIGPIPE in the test process.
void TestClient::sendRaw(std::string_view bytes) {
    while (m_socket >= 0 && !bytes.empty()) {
        const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void TestClient::signIn(std::string_view nickname) {
    send("ClientVersionCheck~Quorvex 3836");
    send("AddNickName~" + std::string(nickname) + "~TESTPC");
}

// One wait-and-read step. It returns false on a closed socket, an expired deadline, a poll
// timeout, or the peer closing. Only the last case sets m_eof, so a timeout can be retried later.
bool TestClient::fill(std::chrono::steady_clock::time_point deadline) {
    if (m_socket < 0 || m_eof) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd poller{m_socket, POLLIN, 0};
    // The time left is rounded down to whole milliseconds, so less than 1 ms counts as expired.
    if (left.count() <= 0 || ::poll(&poller, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    char chunk[65536];
    const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
    if (got <= 0) {
        m_eof = true;
        // errno is read right after recv, so wasReset can tell a reset from an orderly close.
        m_reset = got < 0 && errno == ECONNRESET;
        return false;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<std::string> TestClient::readLine(std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so several partial chunks share one timeout instead of each
    // getting a fresh one.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto lf = m_buffer.find('\n');
        if (lf != std::string::npos) {
            std::string line = m_buffer.substr(0, lf);
            m_buffer.erase(0, lf + 1);
            // Dropping the CR makes CR LF and bare LF lines read the same.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        if (!fill(deadline)) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> TestClient::waitFor(std::string_view wanted, bool prefix,
                                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each readLine gets only what is left of the whole timeout, clamped at zero. For example,
        // with 3000 ms allowed and 2900 ms spent skipping lines, only 100 ms remain.
        auto line = readLine(std::max(left, 0ms));
        if (!line) {
            return std::nullopt;
        }
        if (prefix ? line->starts_with(wanted) : *line == wanted) {
            return line;
        }
    }
}

std::size_t TestClient::readSome(std::chrono::milliseconds timeout) {
    const std::size_t before = m_buffer.size();
    const bool got = fill(std::chrono::steady_clock::now() + timeout);
    // Counts only the bytes this one recv added. Bytes already buffered are cleared too but not
    // counted.
    const std::size_t bytes = got ? m_buffer.size() - before : 0;
    m_buffer.clear();
    return bytes;
}

bool TestClient::closedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Drains until fill fails. A plain timeout leaves m_eof false, so the result is false.
    while (fill(deadline)) {
        m_buffer.clear();
    }
    return m_eof;
}

bool TestClient::silentFor(std::chrono::milliseconds time) {
    // Unread buffered bytes count as not silent, and so does the link closing during the wait.
    return m_buffer.empty() && !fill(std::chrono::steady_clock::now() + time) && !m_eof;
}

}  // namespace quorvane::master::test
