// The real master server on loopback port 0, run on a thread of its own for one test.
#pragma once

#include "EventLog.h"
#include "MasterConfig.h"
#include "MasterServer.h"

#include <asio.hpp>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace quorvane::master::test {

// Settings that keep tests fast and quiet; each test changes what it exercises.
inline MasterConfig testConfig() {
    MasterConfig config;
    config.listenAddress = "127.0.0.1";
    config.port = 0;
    config.quiet = getenv("MASTER_LOG") == nullptr;
    config.chatRate = 0;  // the flood test turns it back on
    config.passwordCheckRate = 0;
    config.chatBytesPerAddressRate = 0;  // every test client comes from 127.0.0.1
    config.controlPath = "off";
    config.banNoticeGrace = std::chrono::milliseconds(200);
    return config;
}

class RunningServer {
  public:
    explicit RunningServer(MasterConfig config = testConfig())
        : m_log(config.quiet), m_server(m_io, std::move(config), m_log) {
        m_server.start();
        m_thread = std::thread([this] { m_io.run(); });
    }

    ~RunningServer() {
        asio::post(m_io, [this] { m_server.stop(); });
        m_thread.join();  // returns only if stop really ends every coroutine
    }

    std::uint16_t port() const { return m_server.port(); }

    // Holds the server's thread until the returned holder is destroyed, so that whatever the
    // test sends meanwhile is found ready all at once, in one round of its event loop.
    class Hold {
      public:
        explicit Hold(asio::io_context& io) {
            std::promise<void> started;
            asio::post(io, [&started, released = m_released.get_future()] {
                started.set_value();
                released.wait();
            });
            started.get_future().wait();
        }
        ~Hold() { m_released.set_value(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        std::promise<void> m_released;
    };
    std::unique_ptr<Hold> hold() { return std::make_unique<Hold>(m_io); }

  private:
    asio::io_context m_io{1};
    EventLog m_log;
    MasterServer m_server;
    std::thread m_thread;
};

}  // namespace quorvane::master::test
