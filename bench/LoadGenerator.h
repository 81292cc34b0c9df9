// Many client connections on one epoll loop, for measuring a chat server from outside: they sign
// in together, count the chat lines they receive, and take the delay of timestamped lines.
#pragma once

#include "Dialect.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::bench {

class LoadGenerator {
  public:
    using Clock = std::chrono::steady_clock;

    LoadGenerator(const Dialect& dialect, std::string host, std::uint16_t port);
    ~LoadGenerator();
    LoadGenerator(const LoadGenerator&) = delete;
    LoadGenerator& operator=(const LoadGenerator&) = delete;

    // Opens `count` connections, each sending its sign-in as soon as it is connected: all at
    // once when `perSecond` is 0, else at that pace while the loop runs.
    bool connectAll(std::size_t count, double perSecond = 0);
    // Runs the loop until `done` holds or the time is up; false on time-out.
    template <typename Done>
    bool runUntil(Done done, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            pump(10);
        }
        return true;
    }
    // Runs until nothing has arrived for `quiet`, within `limit`.
    bool settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    // Client 0 sends one chat line.
    void sendChat(std::string_view text);

    std::size_t signedIn() const { return m_signedIn; }
    // Members (clients other than 0) signed in and still connected: those a chat line reaches.
    std::size_t liveMembers() const;
    std::size_t failed() const { return m_failed + (m_openFailed ? 1 : 0); }
    // Chat lines received by every client but 0.
    std::uint64_t chatsReceived() const { return m_chats; }
    // Reads that returned data, and the bytes they returned, on every client but 0: the bytes
    // per read show how well the server gathers its lines into few writes.
    std::uint64_t memberReads() const { return m_memberReads; }
    std::uint64_t memberBytes() const { return m_memberBytes; }
    // Delays of timestamped chat lines received by clients other than 0, in microseconds.
    std::vector<double>& latencies() { return m_latencies; }
    // A chat text "@T<now in ns>@" padded with "x" to `bytes`.
    static std::string stampedText(std::size_t bytes);

  private:
    struct Client {
        int fd = -1;
        std::string in;
        std::string out;
        bool signedIn = false;
        bool writable = false;
    };

    void pump(int timeoutMs);
    bool openDue();
    bool open(std::size_t index);
    void handleReadable(std::size_t index);
    void handleLine(std::size_t index, std::string_view line);
    void flush(std::size_t index);
    void fail(std::size_t index);

    const Dialect& m_dialect;
    std::string m_host;
    std::uint16_t m_port;
    int m_epoll = -1;
    std::vector<Client> m_clients;
    std::size_t m_opened = 0;
    double m_openRate = 0;
    Clock::time_point m_openStart;
    bool m_openFailed = false;
    std::size_t m_signedIn = 0;
    std::size_t m_failed = 0;
    std::uint64_t m_chats = 0;
    std::uint64_t m_memberReads = 0;
    std::uint64_t m_memberBytes = 0;
    Clock::time_point m_lastByte = Clock::now();
    std::vector<double> m_latencies;
};

}  // namespace quorvane::bench
