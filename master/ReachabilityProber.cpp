/*
 * Runs reachability probes within two bounds and provides the Asio dialler they can use. probe
 * starts a request at once, queues it, or logs and skips it. start dials every port of the request
 * through the Connector, and the callbacks share one counter, so Finished is called after the last
 * port reports. finishedOne then frees the slot and starts the oldest waiting request. TcpDialer
 * keeps each dial in a set until its connect, its timer or stop ends it.
 */
#include "ReachabilityProber.h"

namespace quorvane::master {

ReachabilityProber::ReachabilityProber(Limits limits, Connector connector, Finished finished,
                                       const EventLog& log)
    : m_limits(limits),
      m_connector(std::move(connector)),
      m_finished(std::move(finished)),
      m_log(log) {}

void ReachabilityProber::probe(ProbeRequest request) {
    if (m_inFlight < m_limits.inFlight) {
        start(std::move(request));
        return;
    }
    // With the default limits, a seventeenth request while sixteen run waits its turn; once 64
    // wait, further requests are only logged and never retried.
    if (m_waiting.size() >= m_limits.queued) {
        m_log.line("probe of " + request.address + " skipped: " + std::to_string(m_inFlight) +
                   " probes under way and " + std::to_string(m_waiting.size()) + " waiting");
        return;
    }
    m_waiting.push_back(std::move(request));
}

void ReachabilityProber::start(ProbeRequest request) {
    ++m_inFlight;
    // Every port of one probe is dialled at once; the probe ends with the last answer.
    struct Probe {
        ProbeRequest request;
        std::vector<bool> open;
        std::size_t pending = 0;
    };
    auto probe = std::make_shared<Probe>();
    probe->request = std::move(request);
    probe->open.assign(probe->request.ports.size(), false);
    probe->pending = probe->request.ports.size();
    // A request without ports finishes at once with an empty result, and still goes through
    // finishedOne so its slot is given back and a waiting request can start.
    if (probe->pending == 0) {
        m_finished(probe->request, {});
        finishedOne();
        return;
    }
    for (std::size_t i = 0; i < probe->request.ports.size(); ++i) {
        // Every callback shares the probe, so it lives until the last port answers; i fixes which
        // flag each answer sets.
        m_connector(probe->request.address, probe->request.ports[i], [this, probe, i](bool open) {
            probe->open[i] = open;
            if (--probe->pending == 0) {
                m_finished(probe->request, probe->open);
                finishedOne();
            }
        });
    }
}

// Starting the next request here keeps the number of probes under way at the limit while requests
// wait.
void ReachabilityProber::finishedOne() {
    --m_inFlight;
    if (!m_waiting.empty()) {
        ProbeRequest next = std::move(m_waiting.front());
        m_waiting.pop_front();
        start(std::move(next));
    }
}

struct TcpDialer::Attempt {
    Attempt(asio::io_context& io) : socket(io), timer(io) {}
    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    std::function<void(bool)> done;
    bool finished = false;
};

TcpDialer::TcpDialer(asio::io_context& io, std::chrono::milliseconds timeout)
    : m_io(io), m_timeout(timeout) {}

TcpDialer::~TcpDialer() {
    // Clearing done first means the attempts that stop ends below, or that end later, report to
    // nobody.
    for (const auto& attempt : m_attempts) {
        attempt->done = nullptr;  // nobody is left to hear
    }
    stop();
}

void TcpDialer::connect(const std::string& address, std::uint16_t port,
                        std::function<void(bool)> done) {
    auto attempt = std::make_shared<Attempt>(m_io);
    attempt->done = std::move(done);
    std::error_code error;
    const asio::ip::address target = asio::ip::make_address(address, error);
    if (error) {
        // An address that does not parse is reported as not open; posting it keeps done from
        // running inside connect, and the attempt never joins the set.
        asio::post(m_io, [done = std::move(attempt->done)] { done(false); });
        return;
    }
    m_attempts.insert(attempt);
    // The timer, the connect and stop can each end the attempt; the finished flag makes every call
    // after the first do nothing, so done runs once.
    auto finish = [this, attempt](bool open) {
        if (attempt->finished) {
            return;
        }
        attempt->finished = true;
        attempt->timer.cancel();
        std::error_code ignored;
        // Closed without a word: the host's room server sees a connection that ends at once.
        attempt->socket.close(ignored);
        m_attempts.erase(attempt);
        if (attempt->done) {
            attempt->done(open);
        }
    };
    attempt->timer.expires_after(m_timeout);
    // A cancelled timer reports an error and is ignored; only a real expiry counts as a failed
    // dial.
    attempt->timer.async_wait([finish](const std::error_code& waitError) {
        if (!waitError) {
            finish(false);
        }
    });
    attempt->socket.async_connect(
        asio::ip::tcp::endpoint(target, port),
        [finish](const std::error_code& connectError) { finish(!connectError); });
}

void TcpDialer::stop() {
    // Closing cancels the connect, whose handler then reports and forgets the attempt.
    for (const auto& attempt :
         std::vector<std::shared_ptr<Attempt>>(m_attempts.begin(), m_attempts.end())) {
        std::error_code ignored;
        attempt->timer.cancel();
        attempt->socket.close(ignored);
    }
}

}  // namespace quorvane::master
