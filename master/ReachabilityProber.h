// Dials a host's own address at its room port and the map file port, to tell it whether players
// on the internet can reach its room. A probe only connects and closes at once. Probes are
// bounded: a few run at once, a few more wait their turn, and the rest are skipped with a log
// line, so a crowd of new rooms cannot make the server a port scanner or eat its descriptors.
// The dialling itself is a Connector, so the bounds are tested without a network.
#pragma once

#include "EventLog.h"
#include "Lobby.h"

#include <asio.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorvane::master {

class ReachabilityProber {
  public:
    // Dials address:port and calls done with whether the connection was made; done is called
    // exactly once, later, never from inside connect.
    using Connector = std::function<void(const std::string& address, std::uint16_t port,
                                         std::function<void(bool)> done)>;
    // The result of one probe: one flag per port, in the order asked.
    using Finished = std::function<void(const ProbeRequest& request, std::vector<bool> open)>;

    struct Limits {
        std::size_t inFlight = 16;
        std::size_t queued = 64;
    };

    ReachabilityProber(Limits limits, Connector connector, Finished finished, const EventLog& log);

    void probe(ProbeRequest request);
    // Forgets the waiting probes; those under way finish as their connector reports.
    void clear() { m_waiting.clear(); }

    std::size_t inFlight() const { return m_inFlight; }
    std::size_t waiting() const { return m_waiting.size(); }

  private:
    void start(ProbeRequest request);
    void finishedOne();

    Limits m_limits;
    Connector m_connector;
    Finished m_finished;
    const EventLog& m_log;
    std::deque<ProbeRequest> m_waiting;
    std::size_t m_inFlight = 0;
};

// The real dialling: an Asio connect with a time limit, closed as soon as it is made.
class TcpDialer {
  public:
    TcpDialer(asio::io_context& io, std::chrono::milliseconds timeout);
    ~TcpDialer();

    void connect(const std::string& address, std::uint16_t port, std::function<void(bool)> done);
    // Ends every dial under way (each reports "not open"), so the event loop can run out.
    void stop();

  private:
    struct Attempt;

    asio::io_context& m_io;
    std::chrono::milliseconds m_timeout;
    std::unordered_set<std::shared_ptr<Attempt>> m_attempts;
};

}  // namespace quorvane::master
