#include "Session.h"

#include "MasterServer.h"
#include "WireText.h"

#include <algorithm>

namespace quorvane::master {

namespace {

// Lines per gathered write; the kernel takes at most IOV_MAX buffers at once anyway.
constexpr std::size_t kMaxLinesPerWrite = 256;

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
    m_socket.non_blocking(true, ignored);
    m_wake.expires_at(asio::steady_timer::time_point::max());
    asio::co_spawn(m_socket.get_executor(), readLoop(), asio::detached);
    asio::co_spawn(m_socket.get_executor(), writeLoop(), asio::detached);
}

void Session::deliver(const SharedLine& line) {
    if (m_closed) {
        return;
    }
    if (m_queuedBytes + line->size() > m_server.config().maxQueuedBytes) {
        m_server.drop(m_id, "not reading: unsent output over the cap");
        return;
    }
    m_queuedBytes += line->size();
    m_pending.push_back(line);
    if (!m_writing && !m_flushQueued) {
        m_flushQueued = true;
        m_server.flushSoon(shared_from_this());
    }
}

void Session::deliverUserList(const SharedLine& line) {
    // Only a list no write has started on may be replaced.
    const bool replaceable = m_userListSlot != kNoSlot && m_userListSlot >= m_inFlight &&
                             !(m_userListSlot == 0 && m_firstOffset > 0);
    if (replaceable && !m_closed) {
        SharedLine& queued = m_pending[m_userListSlot];
        m_queuedBytes = m_queuedBytes - queued->size() + line->size();
        queued = line;
        return;
    }
    deliver(line);
    if (!m_closed) {
        m_userListSlot = m_pending.size() - 1;
    }
}

std::vector<asio::const_buffer> Session::queuedBuffers(std::size_t lines) const {
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(lines);
    for (std::size_t i = 0; i < lines; ++i) {
        buffers.push_back(asio::buffer(*m_pending[i]) + (i == 0 ? m_firstOffset : 0));
    }
    return buffers;
}

void Session::consume(std::size_t bytes) {
    std::size_t done = 0;
    while (bytes > 0) {
        const std::size_t left = m_pending[done]->size() - m_firstOffset;
        if (bytes < left) {
            m_firstOffset += bytes;
            m_queuedBytes -= bytes;
            break;
        }
        bytes -= left;
        m_queuedBytes -= left;
        m_firstOffset = 0;
        ++done;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(done));
    m_inFlight -= std::min(m_inFlight, done);
    if (m_userListSlot != kNoSlot) {
        m_userListSlot = m_userListSlot >= done ? m_userListSlot - done : kNoSlot;
    }
    if (m_pending.empty() && m_pending.capacity() > 64) {
        std::vector<SharedLine>().swap(m_pending);  // give back what a burst needed
    }
}

void Session::flush() {
    m_flushQueued = false;
    if (m_closed || m_writing || m_pending.empty()) {
        return;
    }
    std::error_code error;
    const std::size_t written =
        m_socket.write_some(queuedBuffers(std::min(m_pending.size(), kMaxLinesPerWrite)), error);
    if (error && error != asio::error::would_block && error != asio::error::try_again) {
        close();
        return;
    }
    consume(written);
    if (!m_pending.empty()) {
        // The socket is full: the writer coroutine waits for room.
        m_writing = true;
        m_wake.cancel_one();
    }
}

void Session::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    std::error_code ignored;
    m_socket.close(ignored);
    m_wake.cancel();
}

asio::awaitable<void> Session::readLoop() {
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
        drained = bytes < buffer.size();
    }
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
            m_server.drop(m_id, "line over 16384 bytes");
            return false;
        }
        m_server.handleLine(m_id, toWireText(result.line));
    }
    // A fresh decoder gives back the memory of a long line once nothing is left half-read.
    if (m_decoder.bufferedBytes() == 0) {
        m_decoder = net::LineDecoder();
    }
    return !m_closed;
}

asio::awaitable<void> Session::writeLoop() {
    const auto self = shared_from_this();
    while (!m_closed) {
        if (!m_writing || m_pending.empty()) {
            m_writing = false;
            std::error_code ignored;
            m_wake.expires_at(asio::steady_timer::time_point::max());
            co_await m_wake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
            continue;
        }
        m_inFlight = std::min(m_pending.size(), kMaxLinesPerWrite);
        std::error_code error;
        const std::size_t written = co_await asio::async_write(
            m_socket, queuedBuffers(m_inFlight), asio::redirect_error(asio::use_awaitable, error));
        if (error || m_closed) {
            close();
            break;
        }
        consume(written);
        m_inFlight = 0;
    }
}

}  // namespace quorvane::master
