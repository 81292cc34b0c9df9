// One client connection: a reader coroutine that frames lines and hands them to the server, and
// an output queue of shared, encoded lines. Lines queued while one handler runs are written
// together right after it, straight from the queue with one gathered write; only what the socket
// does not take at once is left to a writer coroutine. An idle connection holds no buffers:
// reads wait for readiness and then use the server's one shared read buffer.
#pragma once

#include "Lobby.h"
#include "net/LineCodec.h"

#include <asio.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace quorvane::master {

class MasterServer;

class Session : public std::enable_shared_from_this<Session> {
  public:
    using Clock = std::chrono::steady_clock;

    Session(MasterServer& server, ClientId id, asio::ip::tcp::socket socket, std::string address);

    void start();
    // Queues a line; a client whose unsent output would pass the cap is dropped instead.
    void deliver(const SharedLine& line);
    // Like deliver, but a user list still waiting to be sent is replaced by the newer one: a
    // slow reader gets the latest list, not every list.
    void deliverUserList(const SharedLine& line);
    // Writes what is queued as far as the socket takes it without waiting.
    void flush();
    void close();

    ClientId id() const { return m_id; }
    const std::string& address() const { return m_address; }
    Clock::time_point acceptedAt() const { return m_acceptedAt; }

  private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    asio::awaitable<void> readLoop();
    asio::awaitable<void> writeLoop();
    bool handleReceived(std::size_t bytes);
    std::vector<asio::const_buffer> queuedBuffers(std::size_t lines) const;
    void consume(std::size_t bytes);

    MasterServer& m_server;
    ClientId m_id;
    asio::ip::tcp::socket m_socket;
    std::string m_address;
    asio::steady_timer m_wake;
    Clock::time_point m_acceptedAt;
    net::LineDecoder m_decoder;
    std::vector<SharedLine> m_pending;
    std::size_t m_firstOffset = 0;  // bytes of m_pending.front() already sent
    std::size_t m_queuedBytes = 0;  // unsent bytes in m_pending
    std::size_t m_inFlight = 0;     // lines at the front handed to the writer coroutine
    std::size_t m_userListSlot = kNoSlot;
    bool m_writing = false;      // the writer coroutine owns the output until the queue is empty
    bool m_flushQueued = false;  // already on the server's list of sessions to flush
    bool m_closed = false;
};

}  // namespace quorvane::master
