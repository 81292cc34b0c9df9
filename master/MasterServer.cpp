/*
 * Accepts TCP connections, screens them against the connection and per-address caps, and gives
 * each admitted one a Session, registered both in m_sessions and with the Lobby under a fresh
 * ClientId. Sessions pass received lines to the Lobby, which answers through the LobbyOutput
 * overrides here. Output is batched: flushSoon and sendToSignedIn only mark work, and one posted
 * flushRound writes it. Broadcasts go into one shared stream that each signed-in session
 * subscribes to. Coroutines throttle the user list and rooms pushes, send the timed user list and
 * close late sign-ins, and stop() cancels their timers so they end.
 */
#include "MasterServer.h"

#include "Session.h"

#include <algorithm>
#include <vector>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace quorvane::master {

namespace {

// Lobbies expect a dotted IPv4 address; a dual-stack listener sees IPv4 peers as ::ffff:a.b.c.d.
std::string peerAddress(const asio::ip::tcp::socket& socket) {
    std::error_code error;
    const asio::ip::tcp::endpoint endpoint = socket.remote_endpoint(error);
    // An empty address tells admit the peer left before it could be looked at, and admit then
    // drops the socket.
    if (error) {
        return {};
    }
    const asio::ip::address address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

// Finds peers that vanished without a word (a crashed lobby, a dropped NAT mapping) within
// minutes, so their names leave the user list.
void enableKeepAlive(asio::ip::tcp::socket& socket) {
    // Option failures are ignored: a connection without them still works.
    std::error_code ignored;
    socket.set_option(asio::socket_base::keep_alive(true), ignored);
    // Lines go out without waiting to be coalesced; batching is done by flushRound instead.
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
#ifdef __linux__
    const int idleSeconds = 60;
    const int intervalSeconds = 10;
    // A silent peer is probed after 60 s idle, then 6 times 10 s apart, so it is declared dead
    // after about 60 + 6 × 10 = 120 seconds.
    const int probes = 6;
    const int handle = socket.native_handle();
    ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
#endif
}

}  // namespace

// Members are built in declaration order, so m_config is filled before m_lobby and m_dialer reads
// it, and m_dialer exists before m_prober's callbacks can use it. Open, bind and listen throw on
// failure, so a server that is constructed is listening.
MasterServer::MasterServer(asio::io_context& io, MasterConfig config, const EventLog& log)
    : m_io(io),
      m_config(std::move(config)),
      m_log(log),
      m_acceptor(io),
      m_lobby(m_config, *this, log),
      m_userListWake(io),
      m_timedUserListTimer(io),
      m_signInTimer(io),
      m_roomsPushWake(io),
      m_dialer(io, m_config.probeTimeout),
      m_prober(
          {m_config.maxProbesInFlight, m_config.maxProbesQueued},
          [this](const std::string& address, std::uint16_t port, std::function<void(bool)> done) {
              m_dialer.connect(address, port, std::move(done));
          },
          [this](const ProbeRequest& request, std::vector<bool> open) {
              m_lobby.probeFinished(request, open);
          },
          log) {
    // With port 0 the system picks one, and m_port records the one chosen.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(m_config.listenAddress),
                                           m_config.port);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(asio::socket_base::reuse_address(true));
    if (endpoint.address().is_v6()) {
        // A dual-stack IPv6 listener accepts IPv4 peers as well, which peerAddress then turns back
        // into dotted form.
        m_acceptor.set_option(asio::ip::v6_only(false));
    }
    m_acceptor.bind(endpoint);
    m_acceptor.listen(asio::socket_base::max_listen_connections);
    m_port = m_acceptor.local_endpoint().port();
    if (!m_config.metricsAddress.empty()) {
        m_metrics = std::make_unique<MetricsListener>(
            io, m_config.metricsAddress,
            [this] { return renderMetrics(m_lobby.metrics(), gauges()); }, log);
    }
    // The value "off" disables the control socket.
    if (m_config.controlPath != "off") {
        try {
            m_control = std::make_unique<ControlListener>(
                io, m_config.controlPath,
                [this](const std::vector<std::string>& words, unsigned uid) {
                    return control(words, uid);
                },
                log);
        } catch (const std::exception& error) {
            // Started by hand, without the unit's runtime folder, the server goes without.
            if (m_config.controlPathGiven) {
                throw;
            }
            m_log.line(std::string("no control socket: ") + error.what());
        }
    }
}

MasterServer::~MasterServer() = default;

// The loops and listeners are spawned here, and reload then loads the bans and the message of the
// day, writing its report to the log.
void MasterServer::start() {
    m_log.line("listening on " + m_config.listenAddress + " port " + std::to_string(m_port));
    asio::co_spawn(m_io, acceptLoop(), asio::detached);
    asio::co_spawn(m_io, userListLoop(), asio::detached);
    asio::co_spawn(m_io, timedUserListLoop(), asio::detached);
    asio::co_spawn(m_io, roomsPushLoop(), asio::detached);
    asio::co_spawn(m_io, signInDeadlineLoop(), asio::detached);
    if (m_metrics) {
        m_log.line("metrics on " + m_config.metricsAddress + " port " +
                   std::to_string(m_metrics->port()));
        m_metrics->start();
    }
    if (m_control) {
        m_log.line("control socket " + m_config.controlPath);
        m_control->start();
    }
    reload();
}

void MasterServer::stop() {
    // A second call returns at once.
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    m_log.line("stopping: closing " + std::to_string(m_sessions.size()) + " connections");
    std::error_code ignored;
    // Closing the acceptor and cancelling the timers lets each loop's pending wait end, after
    // which it finds m_stopping and returns.
    m_acceptor.close(ignored);
    m_userListWake.cancel();
    m_timedUserListTimer.cancel();
    m_signInTimer.cancel();
    m_roomsPushWake.cancel();
    m_prober.clear();
    m_dialer.stop();
    if (m_metrics) {
        m_metrics->stop();
    }
    if (m_control) {
        m_control->stop();
    }
    // The sessions are closed through a copy, so any removal from m_sessions that a close triggers
    // cannot disturb the iteration.
    std::vector<std::shared_ptr<Session>> sessions;
    sessions.reserve(m_sessions.size());
    for (const auto& [id, session] : m_sessions) {
        sessions.push_back(session);
    }
    for (const auto& session : sessions) {
        session->close();
    }
}

asio::awaitable<void> MasterServer::acceptLoop() {
    while (!m_stopping) {
        std::error_code error;
        asio::ip::tcp::socket socket =
            co_await m_acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
        // Closing the acceptor completes the pending accept with an error; the flag tells that
        // apart from a real failure.
        if (m_stopping) {
            break;
        }
        if (error) {
            // Out of descriptors or memory: wait for some to come back instead of spinning.
            m_log.line("accept failed: " + error.message());
            asio::steady_timer pause(m_io, std::chrono::milliseconds(100));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        admit(std::move(socket));
    }
}

// Both caps are checked before anything is counted, so a refused socket leaves the counts
// unchanged. The Lobby learns of the client before session->start, so it knows the client before
// any of its lines reach handleLine.
void MasterServer::admit(asio::ip::tcp::socket socket) {
    std::string address = peerAddress(socket);
    if (address.empty()) {
        return;  // gone before we looked
    }
    if (m_sessions.size() >= m_config.maxConnections) {
        metrics().count(Refused::ConnectionCap);
        refuse(socket, address, "connection cap reached");
        return;
    }
    // Taken by reference: the increment below updates the map entry that sessionEnded later
    // decrements.
    std::size_t& fromAddress = m_perAddress[address];
    if (fromAddress >= m_config.maxPerAddress) {
        metrics().count(Refused::PerAddressCap);
        refuse(socket, address, "per-address cap reached");
        return;
    }
    ++fromAddress;
    ++metrics().connectionsAccepted;
    enableKeepAlive(socket);
    const ClientId id = m_nextClient++;
    auto session = std::make_shared<Session>(*this, id, std::move(socket), address);
    m_sessions.emplace(id, session);
    m_lobby.connect(id, std::move(address));
    session->start();
}

void MasterServer::refuse(asio::ip::tcp::socket& socket, const std::string& address,
                          const char* why) {
    // Closed, not reset: nothing is held for it yet, and a reset this soon can leave a lobby's
    // toolkit waiting on a connection it never saw complete.
    std::error_code ignored;
    socket.close(ignored);
    // Under attack this happens thousands of times a second: one line a second says enough.
    const auto now = std::chrono::steady_clock::now();
    // Refusals within a second of the last logged one are only counted. With 500 refusals in one
    // second, the first is logged, 499 are counted, and the next one logged after the second has
    // passed adds "(and 499 more refusals)".
    if (now - m_lastRefusalLog < std::chrono::seconds(1)) {
        ++m_refusalsNotLogged;
        return;
    }
    std::string text = std::string("refused ") + address + ": " + why;
    if (m_refusalsNotLogged > 0) {
        text += " (and " + std::to_string(m_refusalsNotLogged) + " more refusals)";
    }
    m_log.line(text);
    m_lastRefusalLog = now;
    m_refusalsNotLogged = 0;
}

void MasterServer::handleLine(ClientId client, std::string_view text) {
    m_lobby.handleLine(client, text, std::chrono::steady_clock::now());
}

// Repeated calls for the same client find nothing and return. The shared_ptr copy keeps the
// session alive after it is erased from the map.
void MasterServer::sessionEnded(ClientId client) {
    const auto found = m_sessions.find(client);
    if (found == m_sessions.end()) {
        return;
    }
    const std::shared_ptr<Session> session = found->second;
    session->close();
    m_sessions.erase(found);
    const auto count = m_perAddress.find(session->address());
    // The entry is removed at zero, so the map holds only addresses with open connections.
    if (count != m_perAddress.end() && --count->second == 0) {
        m_perAddress.erase(count);
    }
    m_lobby.disconnect(client);
}

void MasterServer::drop(ClientId client, std::string_view reason) {
    // Only resets the socket. The session stays in m_sessions until its reader ends it through
    // sessionEnded.
    const auto found = m_sessions.find(client);
    if (found == m_sessions.end()) {
        return;
    }
    m_log.line("dropped " + found->second->address() + ": " + std::string(reason));
    // The reader sees the closed socket and ends the session. Reset: a client dropped for what
    // it sent gets nothing more of what the system still holds for it.
    found->second->reset();
}

void MasterServer::dropNotReading(ClientId client) {
    const auto found = m_sessions.find(client);
    if (found == m_sessions.end()) {
        return;
    }
    // Counted under not_reading, unlike drop, which counts nothing.
    metrics().count(Dropped::NotReading);
    m_log.line("dropped " + found->second->address() + ": not reading, " +
               std::to_string(found->second->queuedBytes()) + " bytes unsent");
    found->second->reset();
}

void MasterServer::flushSoon(std::shared_ptr<Session> session) {
    m_toFlush.push_back(std::move(session));
    scheduleFlush();
}

void MasterServer::scheduleFlush() {
    if (!m_flushPosted) {
        m_flushPosted = true;
        // Posted behind the completions already queued, so every connection found readable in
        // this round is read first and each session gets one write for all of it.
        asio::post(m_io, [this] { flushRound(); });
    }
}

// The flag is cleared and the list swapped out first, so flushes that call flushSoon again land in
// m_toFlush and post a new round, rather than growing the vector being walked.
void MasterServer::flushRound() {
    m_flushPosted = false;
    m_flushing.swap(m_toFlush);
    for (const auto& session : m_flushing) {
        session->flush();
    }
    m_flushing.clear();
    if (m_broadcastPending) {
        m_broadcastPending = false;
        // A session may be flushed both above and here. Every signed-in session flushes before
        // trim, so none loses stream data it has not yet taken.
        for (const ClientId client : m_lobby.signedInClients()) {
            const auto found = m_sessions.find(client);
            if (found != m_sessions.end()) {
                found->second->flush();
            }
        }
        // Every signed-in session has taken its share of the stream.
        m_stream.trim();
    }
}

void MasterServer::send(ClientId client, const SharedLine& line) {
    const auto found = m_sessions.find(client);
    if (found != m_sessions.end()) {
        found->second->deliver(line);
    }
}

void MasterServer::sendToSignedIn(const SharedLine& line) {
    // The line is stored once, however many receive it. Each session takes it from the stream on
    // its next flush.
    m_stream.append(*line);
    m_broadcastPending = true;
    scheduleFlush();
}

void MasterServer::signedIn(ClientId client) {
    const auto found = m_sessions.find(client);
    if (found != m_sessions.end()) {
        // Subscribing at the stream's end means a new sign-in gets only broadcasts made after it.
        found->second->subscribe(m_stream.end());
    }
}

void MasterServer::signedOut(ClientId client) {
    const auto found = m_sessions.find(client);
    if (found != m_sessions.end()) {
        found->second->unsubscribe();
    }
}

void MasterServer::end(ClientId client, std::chrono::milliseconds grace) {
    const auto found = m_sessions.find(client);
    if (found == m_sessions.end()) {
        return;
    }
    // Behind the round that writes what was just queued for it, or after the grace.
    auto timer = std::make_shared<asio::steady_timer>(m_io, grace);
    // The timer owns itself through the capture. The weak_ptr lets a session that ended meanwhile
    // be skipped, and the wait's error is ignored.
    timer->async_wait(
        [timer, session = std::weak_ptr<Session>(found->second)](const std::error_code&) {
            if (const auto alive = session.lock()) {
                alive->flush();
                alive->close();
            }
        });
}

void MasterServer::userListChanged() {
    m_userListDirty = true;
    // During the pause after a send, the wait is not cut short. The flag is picked up when the
    // interval ends.
    if (!m_userListPausing) {
        m_userListWake.cancel();
    }
}

asio::awaitable<void> MasterServer::userListLoop() {
    // Every sign-in and sign-out owes everyone a list; sending the latest one at most once per
    // interval keeps a storm of sign-ins from costing a full list per sign-in per user.
    while (!m_stopping) {
        std::error_code ignored;
        // Idle waits never expire, so only a cancel from userListChanged or stop wakes them. With
        // one sign-in, a list goes out and the interval starts. Fifty more sign-ins during it only
        // set the flag, and one list with all of them follows when the interval ends.
        if (!m_userListDirty) {
            m_userListWake.expires_at(asio::steady_timer::time_point::max());
            co_await m_userListWake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
            continue;
        }
        m_userListDirty = false;
        const SharedLine line = m_lobby.userListLine();
        metrics().count(Sent::UserListUpdate, m_lobby.signedInClients().size());
        for (const ClientId client : m_lobby.signedInClients()) {
            const auto found = m_sessions.find(client);
            if (found != m_sessions.end()) {
                found->second->deliverUserList(line);
            }
        }
        m_userListPausing = true;
        m_userListWake.expires_after(m_config.userListInterval);
        co_await m_userListWake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        m_userListPausing = false;
    }
}

void MasterServer::roomsListChanged() {
    // A zero interval turns pushes off. The flag then stays false, and roomsPushLoop waits
    // forever.
    if (m_config.roomsPushInterval.count() == 0) {
        return;  // pushes are off
    }
    m_roomsDirty = true;
    if (!m_roomsPushPausing) {
        m_roomsPushWake.cancel();
    }
}

void MasterServer::probe(const ProbeRequest& request) {
    if (!m_stopping) {
        m_prober.probe(request);
    }
}

asio::awaitable<void> MasterServer::roomsPushLoop() {
    // A burst of listings and withdrawals costs the lobbies one list, the latest, per interval.
    while (!m_stopping) {
        std::error_code ignored;
        if (!m_roomsDirty) {
            m_roomsPushWake.expires_at(asio::steady_timer::time_point::max());
            co_await m_roomsPushWake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
            continue;
        }
        m_roomsDirty = false;
        // When nothing changed, no pause follows, and the loop returns to its idle wait.
        if (!m_lobby.pushRoomsList()) {
            continue;  // back where the lobbies saw it last: nothing to tell
        }
        m_roomsPushPausing = true;
        m_roomsPushWake.expires_after(m_config.roomsPushInterval);
        co_await m_roomsPushWake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        m_roomsPushPausing = false;
    }
}

asio::awaitable<void> MasterServer::timedUserListLoop() {
    while (!m_stopping) {
        std::error_code error;
        m_timedUserListTimer.expires_after(m_config.timedUserListInterval);
        co_await m_timedUserListTimer.async_wait(asio::redirect_error(asio::use_awaitable, error));
        // A cancelled wait ends this loop, unlike the wake loops, which treat a cancel as a wake.
        if (error || m_stopping) {
            break;
        }
        if (!m_lobby.signedInClients().empty()) {
            metrics().count(Sent::UpdateTimedUserList, m_lobby.signedInClients().size());
            sendToSignedIn(m_lobby.timedUserListLine());
        }
    }
}

asio::awaitable<void> MasterServer::signInDeadlineLoop() {
    // A quarter of the timeout, kept within 10 ms to 1 s. A 30 s timeout gives 7.5 s, clamped to 1
    // s, and 20 ms gives 5 ms, raised to 10 ms. A late connection closes at most about one period
    // after its deadline.
    const auto period = std::clamp<std::chrono::milliseconds>(
        m_config.signInTimeout / 4, std::chrono::milliseconds(10), std::chrono::seconds(1));
    while (!m_stopping) {
        std::error_code error;
        m_signInTimer.expires_after(period);
        co_await m_signInTimer.async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (error || m_stopping) {
            break;
        }
        const auto cutoff = std::chrono::steady_clock::now() - m_config.signInTimeout;
        std::vector<ClientId> late;
        // Ids are collected first and closed after, so the closes do not run while the map is
        // being walked.
        for (const auto& [id, session] : m_sessions) {
            if (session->acceptedAt() < cutoff && !m_lobby.isSignedIn(id)) {
                late.push_back(id);
            }
        }
        // One line per sweep: a flood of idle connections must not flood the log as well.
        for (const ClientId id : late) {
            metrics().count(Dropped::SignInDeadline);
            m_sessions.at(id)->close();
        }
        if (!late.empty()) {
            m_log.line("closed " + std::to_string(late.size()) +
                       " connection(s) without a sign-in before the deadline");
        }
    }
}

}  // namespace quorvane::master
