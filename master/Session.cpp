#include "Session.h"

#include "MasterServer.h"
#include "WireText.h"

namespace quorvane::master {

Session::Session(MasterServer& server, ClientId id, asio::ip::tcp::socket socket,
                 std::string address)
    : m_server(server),
      m_id(id),
      m_socket(std::move(socket)),
      m_address(std::move(address)),
      m_wake(m_socket.get_executor()),
      m_acceptedAt(Clock::now()) {}

void Session::start() {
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
    if (m_pending.size() == 1) {
        m_wake.cancel_one();
    }
}

void Session::deliverUserList(const SharedLine& line) {
    if (m_userListSlot != kNoSlot && !m_closed) {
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
    m_socket.non_blocking(true);
    while (!m_closed) {
        std::error_code error;
        co_await m_socket.async_wait(asio::ip::tcp::socket::wait_read,
                                     asio::redirect_error(asio::use_awaitable, error));
        if (error || m_closed) {
            break;
        }
        const std::size_t bytes = m_socket.read_some(
            asio::buffer(m_server.readBuffer().data(), m_server.readBuffer().size()), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            continue;
        }
        if (error || !handleReceived(bytes)) {
            break;
        }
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
        if (m_pending.empty()) {
            std::error_code ignored;
            m_wake.expires_at(asio::steady_timer::time_point::max());
            co_await m_wake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
            continue;
        }
        std::vector<SharedLine> writing;
        writing.swap(m_pending);
        m_userListSlot = kNoSlot;
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(writing.size());
        std::size_t bytes = 0;
        for (const SharedLine& line : writing) {
            buffers.emplace_back(asio::buffer(*line));
            bytes += line->size();
        }
        std::error_code error;
        co_await asio::async_write(m_socket, buffers,
                                   asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            close();
            break;
        }
        m_queuedBytes -= bytes;
    }
}

}  // namespace quorvane::master
