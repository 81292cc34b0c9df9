// One client connection: a reader coroutine that frames lines and hands them to the server, and
// the output it still owes the client as spans of shared buffers (see OutputBuffer.h). Output is
// written once per round of the event loop, after every readable connection has been read, with
// one gathered write; only what the socket does not take at once is left to a writer coroutine
// that waits for room. An idle connection holds no buffers: reads wait for readiness and then
// use the server's one shared read buffer.
#pragma once

#include "Lobby.h"
#include "OutputBuffer.h"
#include "net/LineCodec.h"

#include <asio.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::master {

class MasterServer;

class Session : public std::enable_shared_from_this<Session> {
  public:
    using Clock = std::chrono::steady_clock;

    Session(MasterServer& server, ClientId id, asio::ip::tcp::socket socket, std::string address);

    void start();
    // Queues a line of this client's own, after its share of the broadcast stream so far.
    void deliver(const SharedLine& line);
    // Like deliver, but a user list still waiting to be sent is replaced by the newer one: a
    // slow reader gets the latest list, not every list.
    void deliverUserList(const SharedLine& line);
    // From now on this client takes its share of every broadcast line; or no longer does.
    void subscribe(std::uint64_t from);
    void unsubscribe() { m_subscribed = false; }
    // Takes the broadcast share and writes what is queued as far as the socket takes it
    // without waiting. A client with more than the cap unsent whose socket takes nothing at
    // all is not reading: it is dropped; so is one that stays over the cap for too long.
    void flush();
    void close();
    // Closes with a reset, so the kernel frees what it still holds for the client at once.
    void reset();

    ClientId id() const { return m_id; }
    const std::string& address() const { return m_address; }
    Clock::time_point acceptedAt() const { return m_acceptedAt; }
    std::size_t queuedBytes() const { return m_queuedBytes; }

  private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    asio::awaitable<void> readLoop();
    asio::awaitable<void> writeLoop();
    bool handleReceived(std::size_t bytes);
    void takeBroadcast();
    void requestFlush();
    // One non-blocking gathered write; the bytes the socket took, or nullopt when it failed.
    std::optional<std::size_t> writeSome();
    void consume(std::size_t bytes);
    // Notes whether the output is over the cap; true once it has been for too long.
    bool overCapTooLong();

    MasterServer& m_server;
    ClientId m_id;
    asio::ip::tcp::socket m_socket;
    std::string m_address;
    asio::steady_timer m_wake;
    Clock::time_point m_acceptedAt;
    net::LineDecoder m_decoder;
    std::vector<Span> m_pending;
    std::size_t m_queuedBytes = 0;  // unsent bytes in m_pending
    std::uint64_t m_broadcastFrom = 0;
    Clock::time_point m_overCapSince{};  // the epoch while within the cap
    std::size_t m_userListSlot = kNoSlot;
    bool m_subscribed = false;
    bool m_writing = false;      // the socket was full: the writer coroutine waits for room
    bool m_flushQueued = false;  // already on the server's list of sessions to flush
    bool m_closed = false;
};

}  // namespace quorvane::master
