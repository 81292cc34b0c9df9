// The master server: accepts connections, guards them with the caps and the sign-in deadline,
// feeds their lines to the Lobby and carries its answers out. Everything runs on one io_context
// thread, so the lobby's state needs no lock.
#pragma once

#include "EventLog.h"
#include "Lobby.h"
#include "MasterConfig.h"
#include "OutputBuffer.h"
#include "ReachabilityProber.h"
#include "SideListeners.h"

#include <asio.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvane::master {

class Session;

class MasterServer : private LobbyOutput {
  public:
    // Binds and listens at once, so the port is known before run; throws when it cannot.
    MasterServer(asio::io_context& io, MasterConfig config, const EventLog& log);
    ~MasterServer() override;

    std::uint16_t port() const { return m_port; }
    // 0 when the metrics listener is off.
    std::uint16_t metricsPort() const { return m_metrics ? m_metrics->port() : 0; }
    void start();
    // Closes the listener and every connection; the io_context then runs out of work.
    void stop();
    // Reads the ban file and the message of the day again (SIGHUP, "ctl reload") and ends the
    // connections the new bans match. Says what it did, as the log does.
    std::string reload();
    // One command of "quorvane-master ctl" from a user the control socket admitted.
    ControlAnswer control(const std::vector<std::string>& words, unsigned uid);

    // For sessions.
    const MasterConfig& config() const { return m_config; }
    std::span<char> readBuffer() { return m_readBuffer; }
    void handleLine(ClientId client, std::string_view text);
    void sessionEnded(ClientId client);
    void drop(ClientId client, std::string_view reason) override;
    // Drops a client that does not read, with a reset: what it would not take is thrown away.
    void dropNotReading(ClientId client);
    Metrics& metrics() { return m_lobby.metrics(); }
    // Flushes the session once every connection that was readable has been read, together with
    // every other session that got lines meanwhile: one write per session per round.
    void flushSoon(std::shared_ptr<Session> session);
    const BroadcastStream& broadcastStream() const { return m_stream; }

  private:
    asio::awaitable<void> acceptLoop();
    asio::awaitable<void> userListLoop();
    asio::awaitable<void> timedUserListLoop();
    asio::awaitable<void> roomsPushLoop();
    asio::awaitable<void> signInDeadlineLoop();
    void admit(asio::ip::tcp::socket socket);
    void scheduleFlush();
    void flushRound();
    void refuse(asio::ip::tcp::socket& socket, const std::string& address, const char* why);

    void send(ClientId client, const SharedLine& line) override;
    void sendToSignedIn(const SharedLine& line) override;
    void userListChanged() override;
    void signedIn(ClientId client) override;
    void signedOut(ClientId client) override;
    void end(ClientId client, std::chrono::milliseconds grace) override;
    void roomsListChanged() override;
    void probe(const ProbeRequest& request) override;
    Gauges gauges() const;
    std::string reloadBans();
    std::string reloadMessageOfTheDay();
    ControlAnswer ban(const std::vector<std::string>& words);
    ControlAnswer unban(const std::string& rule);

    asio::io_context& m_io;
    MasterConfig m_config;
    const EventLog& m_log;
    asio::ip::tcp::acceptor m_acceptor;
    std::uint16_t m_port = 0;
    Lobby m_lobby;
    std::unordered_map<ClientId, std::shared_ptr<Session>> m_sessions;
    std::unordered_map<std::string, std::size_t> m_perAddress;
    std::vector<std::shared_ptr<Session>> m_toFlush;
    std::vector<std::shared_ptr<Session>> m_flushing;
    BroadcastStream m_stream;
    bool m_flushPosted = false;
    bool m_broadcastPending = false;  // the stream grew since the last round
    ClientId m_nextClient = 1;
    asio::steady_timer m_userListWake;
    asio::steady_timer m_timedUserListTimer;
    asio::steady_timer m_signInTimer;
    asio::steady_timer m_roomsPushWake;
    bool m_roomsDirty = false;
    bool m_roomsPushPausing = false;
    TcpDialer m_dialer;
    ReachabilityProber m_prober;
    bool m_userListDirty = false;
    bool m_userListPausing = false;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_lastRefusalLog{};
    std::size_t m_refusalsNotLogged = 0;
    std::array<char, 64 * 1024> m_readBuffer{};
    std::unique_ptr<MetricsListener> m_metrics;
    std::unique_ptr<ControlListener> m_control;
};

}  // namespace quorvane::master
