/*
 * Drives many nonblocking client sockets through one edge-triggered epoll set. connectAll sizes
 * the client table and opens connections, either at once or paced by openDue from inside pump.
 * pump hands readiness to flush and handleReadable. handleReadable cuts input into lines for
 * handleLine, which marks sign-ins, counts members' chats, turns "@T" stamps into latencies and
 * queues protocol answers. A client's index is both its slot in m_clients and its epoll tag.
 * Failed clients keep their slot with fd -1, so indices never shift.
 */
#include "LoadGenerator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorvane::bench {

namespace {

// Both stampedText and handleLine read this same steady clock in this one process, so the
// difference between a stamp and arrival time is a real delay.
std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               LoadGenerator::Clock::now().time_since_epoch())
        .count();
}

}  // namespace

LoadGenerator::LoadGenerator(const Dialect& dialect, std::string host, std::uint16_t port)
    : m_dialect(dialect), m_host(std::move(host)), m_port(port), m_epoll(::epoll_create1(0)) {}

// Only open descriptors are closed; fail has already closed failed ones and set them to -1.
LoadGenerator::~LoadGenerator() {
    for (Client& client : m_clients) {
        if (client.fd >= 0) {
            ::close(client.fd);
        }
    }
    ::close(m_epoll);
}

bool LoadGenerator::connectAll(std::size_t count, double perSecond) {
    // New entries start with fd -1. open fills them in index order.
    m_clients.resize(count);
    m_openRate = perSecond;
    m_openStart = Clock::now();
    // With a rate of 0 every connection opens here. Otherwise only the first opens now, and pump
    // opens the rest.
    return openDue();
}

bool LoadGenerator::openDue() {
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_openStart).count();
    // Example: at 100 per second, after 0.25 s, 25 + 1 = 26 are due. The +1 opens the first one at
    // time zero, and the result is capped at the table size.
    const std::size_t due =
        m_openRate <= 0
            ? m_clients.size()
            : std::min(m_clients.size(), static_cast<std::size_t>(elapsed * m_openRate) + 1);
    // The first failure sticks. No later opens happen, and failed() counts it once.
    while (m_opened < due && !m_openFailed) {
        m_openFailed = !open(m_opened++);
    }
    return !m_openFailed;
}

bool LoadGenerator::open(std::size_t index) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    // The host must be an IPv4 literal; a host name fails here.
    if (::inet_pton(AF_INET, m_host.c_str(), &address.sin_addr) != 1) {
        return false;
    }
    Client& client = m_clients[index];
    client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (client.fd < 0) {
        return false;
    }
    const int one = 1;
    ::setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int result = ::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // EINPROGRESS means the connection is still being made. Its completion arrives later as
    // EPOLLOUT.
    if (result != 0 && errno != EINPROGRESS) {
        return false;
    }
    // The sign-in is only queued here. It is sent by flush once the first EPOLLOUT marks the
    // socket writable.
    client.out = m_dialect.signIn(index);
    epoll_event event{};
    // With edge triggering each readiness is reported once, so flush and handleReadable must keep
    // going until EAGAIN or the socket stalls.
    event.events = EPOLLIN | EPOLLOUT | EPOLLET;
    event.data.u64 = index;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, client.fd, &event);
    return true;
}

void LoadGenerator::pump(int timeoutMs) {
    // While connections are still pending, each wait lasts at most 1 ms so the opening pace holds.
    if (m_opened < m_clients.size()) {
        openDue();
        timeoutMs = std::min(timeoutMs, 1);
    }
    epoll_event events[256];
    const int ready = ::epoll_wait(m_epoll, events, 256, timeoutMs);
    for (int k = 0; k < ready; ++k) {
        const std::size_t index = events[k].data.u64;
        // Skips events for a client that failed earlier in this same batch.
        if (m_clients[index].fd < 0) {
            continue;
        }
        // writable stays true until a send meets EAGAIN. Only a new EPOLLOUT edge sets it again.
        if ((events[k].events & EPOLLOUT) != 0) {
            m_clients[index].writable = true;
            flush(index);
        }
        // Hangups and errors go through recv as well: it returns 0 or an error there, and fail
        // closes the client.
        if ((events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
            handleReadable(index);
        }
    }
}

void LoadGenerator::handleReadable(std::size_t index) {
    char buffer[65536];
    while (m_clients[index].fd >= 0) {
        const ssize_t got = ::recv(m_clients[index].fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            fail(index);
            return;
        }
        if (got < 0) {
            return;
        }
        // A read that fills the whole 64 KiB buffer may leave more data waiting, so the loop reads
        // again.
        const bool drained = static_cast<std::size_t>(got) < sizeof buffer;
        // Client 0's reads stay out of the member counters.
        if (index != 0) {
            ++m_memberReads;
            m_memberBytes += static_cast<std::uint64_t>(got);
        }
        // Updated for every client, client 0 included. settle measures quiet from here.
        m_lastByte = Clock::now();
        std::string& in = m_clients[index].in;
        in.append(buffer, static_cast<std::size_t>(got));
        std::size_t start = 0;
        // Complete lines are handled, and a trailing partial line stays in `in` for the next read.
        // Example: "ab\r\ncd" handles "ab" and keeps "cd".
        for (std::size_t lf = in.find('\n'); lf != std::string::npos; lf = in.find('\n', start)) {
            // The view points into `in`, so it is valid only until the erase below.
            std::string_view line(in.data() + start, lf - start);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            handleLine(index, line);
            start = lf + 1;
        }
        in.erase(0, start);
        if (drained) {
            return;  // a short read emptied the socket; the next arrival raises a new event
        }
    }
}

void LoadGenerator::handleLine(std::size_t index, std::string_view line) {
    Client& client = m_clients[index];
    // Each client counts toward m_signedIn at most once.
    if (!client.signedIn && m_dialect.isSignedIn(line)) {
        client.signedIn = true;
        ++m_signedIn;
    }
    if (index != 0 && m_dialect.isChat(line)) {
        ++m_chats;
        const auto stamp = line.find("@T");
        if (stamp != std::string_view::npos) {
            // strtoll stops at the closing '@'. Example: stamped at 1,000,000 ns and received at
            // 1,250,000 ns gives 250 µs.
            const std::int64_t sent = std::strtoll(line.data() + stamp + 2, nullptr, 10);
            m_latencies.push_back(static_cast<double>(nowNanoseconds() - sent) / 1000.0);
        }
    }
    if (auto reply = m_dialect.answer(line)) {
        client.out += *reply;
        flush(index);
    }
}

void LoadGenerator::flush(std::size_t index) {
    Client& client = m_clients[index];
    while (client.writable && !client.out.empty()) {
        const ssize_t sent = ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                client.writable = false;
            } else if (errno != ENOTCONN) {
                fail(index);
            } else {
                client.writable = false;
            }
            return;
        }
        // A partial send drops only the bytes that went out; the rest is retried.
        client.out.erase(0, static_cast<std::size_t>(sent));
    }
}

void LoadGenerator::fail(std::size_t index) {
    ::close(m_clients[index].fd);
    m_clients[index].fd = -1;
    ++m_failed;
}

bool LoadGenerator::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    // Quiet is measured across all clients. If nothing has ever arrived, it counts from
    // construction.
    return runUntil([&] { return Clock::now() - m_lastByte >= quiet; }, limit);
}

std::size_t LoadGenerator::liveMembers() const {
    // Starts at index 1 to leave out the sender, so at least one client must exist.
    return static_cast<std::size_t>(
        std::count_if(m_clients.begin() + 1, m_clients.end(),
                      [](const Client& client) { return client.fd >= 0 && client.signedIn; }));
}

void LoadGenerator::sendChat(std::string_view text) {
    // The line is appended after any output still queued, and goes out now only if the socket is
    // writable.
    m_clients[0].out += m_dialect.chat(text);
    flush(0);
}

std::string LoadGenerator::stampedText(std::size_t bytes) {
    // If `bytes` is smaller than the stamp, the text is the stamp alone and longer than asked.
    std::string text = "@T" + std::to_string(nowNanoseconds()) + "@";
    if (text.size() < bytes) {
        text.append(bytes - text.size(), 'x');
    }
    return text;
}

}  // namespace quorvane::bench
