// One client connection: a reader coroutine that frames lines and hands them to the server, and a
// writer coroutine that sends everything queued since its last write in one gathered write. An
// idle connection holds no buffers: reads wait for readiness and then use the server's one
// shared read buffer.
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
    void close();

    ClientId id() const { return m_id; }
    const std::string& address() const { return m_address; }
    Clock::time_point acceptedAt() const { return m_acceptedAt; }

  private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    asio::awaitable<void> readLoop();
    asio::awaitable<void> writeLoop();
    bool handleReceived(std::size_t bytes);

    MasterServer& m_server;
    ClientId m_id;
    asio::ip::tcp::socket m_socket;
    std::string m_address;
    asio::steady_timer m_wake;
    Clock::time_point m_acceptedAt;
    net::LineDecoder m_decoder;
    std::vector<SharedLine> m_pending;
    std::size_t m_queuedBytes = 0;  // pending plus the write in flight
    std::size_t m_userListSlot = kNoSlot;
    bool m_closed = false;
};

}  // namespace quorvane::master
