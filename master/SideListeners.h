// The server's two listeners beside the lobby port, both for the operator: the metrics over
// HTTP and the control socket. Each serves one request per connection with small bounds (few
// connections at once, a small request, a deadline), so neither can be used to wear the server
// down; what they answer comes from the handler the server gives them.
#pragma once

#include "EventLog.h"

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::master {

class MetricsListener {
  public:
    // `address` is "HOST:PORT" ("[::1]:9464" for IPv6). Throws when it cannot listen.
    MetricsListener(asio::io_context& io, const std::string& address,
                    std::function<std::string()> render, const EventLog& log);
    void start();
    void stop();
    std::uint16_t port() const { return m_port; }

  private:
    asio::awaitable<void> acceptLoop();
    asio::awaitable<void> serve(asio::ip::tcp::socket socket);

    asio::io_context& m_io;
    asio::ip::tcp::acceptor m_acceptor;
    std::function<std::string()> m_render;
    const EventLog& m_log;
    std::uint16_t m_port = 0;
    std::size_t m_open = 0;
};

struct ControlAnswer {
    int status = 0;  // the exit status of "quorvane-master ctl"
    std::string text;
};

class ControlListener {
  public:
    using Handler =
        std::function<ControlAnswer(const std::vector<std::string>& words, unsigned uid)>;

    // Makes the socket, readable and writable by the server's own user only. Throws when it
    // cannot, or when another server answers on that path.
    ControlListener(asio::io_context& io, const std::string& path, Handler handler,
                    const EventLog& log);
    ~ControlListener();
    void start();
    void stop();

  private:
    asio::awaitable<void> acceptLoop();
    asio::awaitable<void> serve(asio::local::stream_protocol::socket socket);

    asio::io_context& m_io;
    std::string m_path;
    asio::local::stream_protocol::acceptor m_acceptor;
    Handler m_handler;
    const EventLog& m_log;
    std::size_t m_open = 0;
};

// The command line of "ctl" as it travels: the words joined by tabs, on one line.
std::string encodeControlRequest(const std::vector<std::string>& words);
std::vector<std::string> decodeControlRequest(std::string_view line);

}  // namespace quorvane::master
