/*
 * Drives one client connection on its socket's executor with two coroutines and a flush step that
 * the server calls. readLoop waits for readiness, reads into the server's shared buffer and hands
 * each framed line to the server. deliver and deliverUserList queue spans and ask the server for a
 * flush once. flush writes without waiting and, when the socket is full, wakes writeLoop, which
 * waits for room and writes until the queue is empty. takeBroadcast runs before each write and
 * before each line of the client's own, so the two keep their order.
 */
#include "Session.h"

#include "MasterServer.h"
#include "SocketReset.h"
#include "WireText.h"

#include <algorithm>
#include <array>
#include <span>

namespace quorvane::master {

namespace {

// Spans per gathered write: as many as Asio passes to one system call.
constexpr std::size_t kMaxSpansPerWrite = 64;

}  // namespace

Session::Session(MasterServer& server, ClientId id, asio::ip::tcp::socket socket,
                 std::string address)
    : m_server(server),
      m_id(id),
      m_socket(std::move(socket)),
      m_address(std::move(address)),
      m_wake(m_socket.get_executor()),
      m_acceptedAt(Clock::now()) {}

void Session::start() {
    std::error_code ignored;
    // Non-blocking, so write_some and read_some return would_block instead of stalling the whole
    // event loop.
    m_socket.non_blocking(true, ignored);
    // The wake timer never expires by itself; writeLoop wakes only when flush or close cancels it.
    m_wake.expires_at(asio::steady_timer::time_point::max());
    asio::co_spawn(m_socket.get_executor(), readLoop(), asio::detached);
    asio::co_spawn(m_socket.get_executor(), writeLoop(), asio::detached);
}

void Session::subscribe(std::uint64_t from) {
    m_subscribed = true;
    m_broadcastFrom = from;
}

void Session::takeBroadcast() {
    const BroadcastStream& stream = m_server.broadcastStream();
    if (!m_subscribed || m_broadcastFrom == stream.end()) {
        return;
    }
    // Every byte between this connection's position and the end of the stream is owed, however
    // many chunks hold it.
    m_queuedBytes += static_cast<std::size_t>(stream.end() - m_broadcastFrom);
    stream.spansSince(m_broadcastFrom, m_pending);
    m_broadcastFrom = stream.end();
}

void Session::requestFlush() {
    // m_flushQueued keeps the session from going on the server's flush list twice in one round;
    // flush clears it.
    if (!m_flushQueued) {
        m_flushQueued = true;
        m_server.flushSoon(shared_from_this());
    }
}

void Session::deliver(const SharedLine& line) {
    if (m_closed) {
        return;
    }
    takeBroadcast();  // keeps the order in which the lines were sent
    m_queuedBytes += line->size();
    m_pending.push_back({line, 0, line->size()});
    requestFlush();
}

void Session::deliverUserList(const SharedLine& line) {
    if (m_closed) {
        return;
    }
    // Only a list no write has started on may be replaced.
    if (m_userListSlot != kNoSlot && m_pending[m_userListSlot].begin == 0) {
        Span& queued = m_pending[m_userListSlot];
        m_queuedBytes = m_queuedBytes - queued.size() + line->size();
        queued = {line, 0, line->size()};
        return;
    }
    deliver(line);
    // m_closed was checked above, so deliver appended the line as the last span, and that index is
    // the slot.
    m_userListSlot = m_pending.size() - 1;
}

std::optional<std::size_t> Session::writeSome() {
    std::error_code error;
    std::size_t written = 0;
    if (m_pending.size() == 1) {
        // The usual case: one span of the broadcast stream or one answer.
        const Span& span = m_pending.front();
        written =
            m_socket.write_some(asio::buffer(span.data->data() + span.begin, span.size()), error);
    } else {
        std::array<asio::const_buffer, kMaxSpansPerWrite> buffers;
        // At most 64 spans go out per write; the rest wait for the next call.
        const std::size_t count = std::min(m_pending.size(), kMaxSpansPerWrite);
        for (std::size_t i = 0; i < count; ++i) {
            const Span& span = m_pending[i];
            buffers[i] = asio::buffer(span.data->data() + span.begin, span.size());
        }
        written =
            m_socket.write_some(std::span<const asio::const_buffer>(buffers.data(), count), error);
    }
    // A full socket is not a failure: it counts as zero bytes written.
    if (error == asio::error::would_block || error == asio::error::try_again) {
        return 0;
    }
    if (error) {
        return std::nullopt;
    }
    return written;
}

void Session::consume(std::size_t bytes) {
    std::size_t done = 0;
    // Empties whole spans from the front and advances into the first one only partly written; 100
    // bytes over spans of 60 and 80 erase the first and leave the second at begin 40.
    while (bytes > 0) {
        Span& span = m_pending[done];
        const std::size_t take = std::min(bytes, span.size());
        span.begin += take;
        bytes -= take;
        m_queuedBytes -= take;
        if (span.size() > 0) {
            break;
        }
        ++done;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(done));
    if (m_userListSlot != kNoSlot) {
        // The slot moves down by the number of spans erased; if the list was among them it has
        // gone out, and a later list is queued anew.
        m_userListSlot = m_userListSlot >= done ? m_userListSlot - done : kNoSlot;
    }
    if (m_pending.empty() && m_pending.capacity() > 64) {
        std::vector<Span>().swap(m_pending);  // give back what a burst needed
    }
}

void Session::flush() {
    // Cleared first so that a line delivered during or after this flush can queue another one.
    m_flushQueued = false;
    if (m_closed) {
        return;
    }
    takeBroadcast();
    const bool overCap = m_queuedBytes > m_server.config().maxQueuedBytes;
    // While the writer waits for room, trying again is only worth it to tell a client that
    // does not read from one that got more than the cap at once.
    if (m_pending.empty() || (m_writing && !overCap)) {
        return;
    }
    const std::optional<std::size_t> written = writeSome();
    if (!written) {
        close();
        return;
    }
    // The socket took nothing while the queue is over the cap: the client is not reading.
    if (*written == 0 && overCap) {
        m_server.dropNotReading(m_id);
        return;
    }
    consume(*written);
    if (overCapTooLong()) {
        m_server.dropNotReading(m_id);
        return;
    }
    if (!m_pending.empty() && !m_writing) {
        // The socket is full: the writer coroutine waits for room.
        m_writing = true;
        // cancel_one ends writeLoop's idle wait on the timer, so it goes on to wait until the
        // socket is writable.
        m_wake.cancel_one();
    }
}

bool Session::overCapTooLong() {
    if (m_queuedBytes <= m_server.config().maxQueuedBytes) {
        m_overCapSince = {};
        return false;
    }
    const auto now = Clock::now();
    // The epoch stands for "within the cap", so the first check over the cap starts the clock, and
    // coming back under it resets the clock above.
    if (m_overCapSince == Clock::time_point{}) {
        m_overCapSince = now;
    }
    // With a limit of ten seconds, a client over the cap from t=0 is dropped at the first check
    // after t=10, even if it keeps reading a little.
    return now - m_overCapSince > m_server.config().maxQueuedTime;
}

void Session::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    std::error_code ignored;
    // Closing the socket ends any wait on it in either coroutine; cancelling the timer ends
    // writeLoop's idle wait.
    m_socket.close(ignored);
    m_wake.cancel();
    m_pending.clear();
    m_queuedBytes = 0;
}

void Session::reset() {
    if (!m_closed) {
        // Only an open socket can be reset; close then does the rest.
        resetSocket(m_socket);
    }
    close();
}

asio::awaitable<void> Session::readLoop() {
    // Holding a shared pointer keeps the session alive as long as the coroutine runs, even after
    // the server lets go of it.
    const auto self = shared_from_this();
    bool drained = true;
    while (!m_closed) {
        std::error_code error;
        if (drained) {
            co_await m_socket.async_wait(asio::ip::tcp::socket::wait_read,
                                         asio::redirect_error(asio::use_awaitable, error));
        } else {
            // Readiness is reported once per arrival, so a read that filled the buffer must be
            // followed by another without waiting; let the other connections have a turn first.
            co_await asio::post(m_socket.get_executor(),
                                asio::redirect_error(asio::use_awaitable, error));
        }
        if (error || m_closed) {
            break;
        }
        // The buffer is shared by all sessions; it is filled and decoded here and in
        // handleReceived with no co_await in between, so no other session touches it meanwhile.
        const std::span<char> buffer = m_server.readBuffer();
        const std::size_t bytes =
            m_socket.read_some(asio::buffer(buffer.data(), buffer.size()), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            drained = true;
            continue;
        }
        if (error || !handleReceived(bytes)) {
            break;
        }
        // A read that filled the whole buffer may have left more in the socket, so the next round
        // posts instead of waiting.
        drained = bytes < buffer.size();
    }
    // Reached however the loop ends, whether by error, an overlong line or a closed session.
    m_server.sessionEnded(m_id);
}

bool Session::handleReceived(std::size_t bytes) {
    m_decoder.feed(std::string_view(m_server.readBuffer().data(), bytes));
    while (!m_closed) {
        net::LineDecoder::Result result = m_decoder.next();
        if (result.status == net::LineDecoder::Status::NeedMore) {
            break;
        }
        if (result.status == net::LineDecoder::Status::Overflow) {
            m_server.metrics().count(Dropped::LineTooLong);
            m_server.drop(m_id, "line over 16384 bytes");
            return false;
        }
        // handleLine may close or drop this session, which is why the loop checks m_closed before
        // each line.
        m_server.handleLine(m_id, toWireText(result.line));
    }
    // A fresh decoder gives back the memory of a long line once nothing is left half-read.
    if (m_decoder.bufferedBytes() == 0) {
        m_decoder = net::LineDecoder();
    }
    // False stops readLoop when a line led to this session being closed.
    return !m_closed;
}

asio::awaitable<void> Session::writeLoop() {
    const auto self = shared_from_this();
    while (!m_closed) {
        std::error_code error;
        // Idle: sleep on the timer until flush sets m_writing and cancels it; continue then
        // rechecks m_closed and m_writing.
        if (!m_writing) {
            m_wake.expires_at(asio::steady_timer::time_point::max());
            co_await m_wake.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        co_await m_socket.async_wait(asio::ip::tcp::socket::wait_write,
                                     asio::redirect_error(asio::use_awaitable, error));
        if (error || m_closed) {
            break;
        }
        // Lines broadcast while this coroutine waited are taken now, so they go out in this write.
        takeBroadcast();
        const std::optional<std::size_t> written = writeSome();
        if (!written) {
            close();
            break;
        }
        consume(*written);
        if (overCapTooLong()) {
            m_server.dropNotReading(m_id);
            break;
        }
        // Once everything is written the loop goes back to sleep on the timer, and flush writes
        // directly again.
        m_writing = !m_pending.empty();
    }
}

}  // namespace quorvane::master
