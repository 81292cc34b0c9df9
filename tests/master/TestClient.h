// A blocking loopback client for driving the master server in tests: sends lines, reads lines
// with a time limit, and tells whether the server has closed the connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::master::test {

using namespace std::chrono_literals;

class TestClient {
  public:
    // receiveBuffer > 0 shrinks the socket's receive buffer, so a client that stops reading
    // backs the server up sooner. `source` binds an IPv4 source address first (any of
    // 127.0.0.0/8), so one test can be many remote addresses.
    explicit TestClient(std::uint16_t port, const char* host = "127.0.0.1", int receiveBuffer = 0,
                        const char* source = nullptr);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connected() const { return m_socket >= 0; }
    void send(std::string_view text);  // appends CR LF
    void sendRaw(std::string_view bytes);
    // Signs in with the right version and waits for nothing.
    void signIn(std::string_view nickname);

    // The next line without its CR LF, or nullopt when none came in time or the link closed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 2000ms);
    // Skips lines until one equals `line` (or starts with it when `prefix`); nullopt on timeout.
    std::optional<std::string> waitFor(std::string_view line, bool prefix = false,
                                       std::chrono::milliseconds timeout = 3000ms);
    // One read of whatever has arrived (at most the receive buffer), discarded; 0 when nothing
    // came in time or the link closed.
    std::size_t readSome(std::chrono::milliseconds timeout = 2000ms);
    // True when the server closes the link within the time, reading and discarding lines.
    bool closedWithin(std::chrono::milliseconds timeout = 3000ms);
    // After the link closed: true when the server reset it instead of closing it in order.
    bool wasReset() const { return m_reset; }
    // True when nothing at all arrives within the time.
    bool silentFor(std::chrono::milliseconds time);
    void close();

  private:
    bool fill(std::chrono::steady_clock::time_point deadline);

    int m_socket = -1;
    bool m_eof = false;
    bool m_reset = false;
    std::string m_buffer;
};

}  // namespace quorvane::master::test
