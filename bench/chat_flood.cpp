// quorvane-chatflood: many users behind one address chatting within their own line limits, and
// one lobby reading at the pace a lobby draws its log. Prints what reaches that lobby, the delay
// from each chatter's send to its arrival, whether the master dropped the lobby for not
// reading, and the master's CPU share. Run by bench/chat-flood.sh; see bench/README.md.
#include "BenchSockets.h"

#include "ProcessStats.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using quorvane::bench::connectTo;
using quorvane::bench::sendAll;

namespace {

using Clock = std::chrono::steady_clock;

double option(int argc, char** argv, const char* name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::atof(argv[i + 1]);
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const auto port = static_cast<std::uint16_t>(option(argc, argv, "--port", 4445));
    const auto pid = static_cast<pid_t>(option(argc, argv, "--pid", 0));
    const int chatters = static_cast<int>(option(argc, argv, "--chatters", 60));
    const auto lineBytes = static_cast<std::size_t>(option(argc, argv, "--line-bytes", 16000));
    const double seconds = option(argc, argv, "--seconds", 30);
    // A lobby that needs 47 ms to draw a 16 KB line takes about 350 KB a second.
    const double readerBytesPerSecond = option(argc, argv, "--reader-bytes-per-second", 350000);

    const int reader = connectTo(port);
    sendAll(reader, "ClientVersionCheck~Quorvex 3836\r\nAddNickName~reader~BENCH\r\n");
    std::vector<int> senders;
    for (int i = 0; i < chatters; ++i) {
        senders.push_back(connectTo(port));
        sendAll(senders.back(), "ClientVersionCheck~Quorvex 3836\r\nAddNickName~chatter" +
                                    std::to_string(i) + "~BENCH\r\n");
    }
    ::usleep(500000);

    const auto start = Clock::now();
    const double cpuBefore = pid > 0 ? quorvane::bench::cpuSeconds(pid) : 0;
    // Each chatter sends one line a second, the chatters spread evenly over the second; the
    // line carries its send time in microseconds since the start.
    std::vector<double> delays;
    std::size_t sentLines = 0;
    std::size_t receivedLines = 0;
    std::size_t receivedBytes = 0;
    double readBudget = 0;
    auto lastRead = start;
    std::string pending;
    double droppedAt = -1;
    std::vector<char> buffer(1 << 16);
    const std::string filler(lineBytes > 60 ? lineBytes - 60 : 1, 'f');
    while (true) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (now >= seconds) {
            break;
        }
        const auto due = static_cast<std::size_t>(now * chatters) + 1;
        while (sentLines < due) {
            const int who = static_cast<int>(sentLines % static_cast<std::size_t>(chatters));
            sendAll(senders[static_cast<std::size_t>(who)],
                    "Globalchat~chatter" + std::to_string(who) + "~" +
                        std::to_string(static_cast<long long>(now * 1e6)) + " " + filler + "\r\n");
            ++sentLines;
        }
        // The chatters' lobbies read everything, as fast lobbies do.
        for (const int sender : senders) {
            while (::recv(sender, buffer.data(), buffer.size(), MSG_DONTWAIT) > 0) {
            }
        }
        // The reader takes only what its drawing pace allows.
        const auto readNow = Clock::now();
        readBudget =
            std::min(readBudget + std::chrono::duration<double>(readNow - lastRead).count() *
                                      readerBytesPerSecond,
                     static_cast<double>(buffer.size()));
        lastRead = readNow;
        pollfd poll{reader, POLLIN, 0};
        if (droppedAt < 0 && readBudget >= 1 && ::poll(&poll, 1, 1) > 0) {
            const auto want = static_cast<std::size_t>(readBudget);
            const ssize_t got = ::recv(reader, buffer.data(), want, MSG_DONTWAIT);
            if (got <= 0) {
                droppedAt = now;
                continue;
            }
            readBudget -= static_cast<double>(got);
            receivedBytes += static_cast<std::size_t>(got);
            pending.append(buffer.data(), static_cast<std::size_t>(got));
            const double arrived = std::chrono::duration<double>(Clock::now() - start).count();
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line.rfind("Globalchat~chatter", 0) != 0) {
                    continue;
                }
                const std::size_t stamp = line.find('~', 11) + 1;
                ++receivedLines;
                delays.push_back(arrived - std::atof(line.c_str() + stamp) / 1e6);
            }
        } else {
            ::usleep(1000);
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = pid > 0 ? quorvane::bench::cpuSeconds(pid) - cpuBefore : 0;
    std::sort(delays.begin(), delays.end());
    const auto percentile = [&](double p) {
        return delays.empty() ? 0.0 : delays[static_cast<std::size_t>(p * (delays.size() - 1))];
    };
    std::printf(
        "chatters=%d line_bytes=%zu seconds=%.0f reader_bytes_per_s=%.0f | sent %zu lines "
        "(%.0f KB/s) | reader got %zu lines, %.0f KB/s | delay p50 %.1f ms p99 %.1f ms | "
        "reader %s | master CPU %.1f %%\n",
        chatters, lineBytes, seconds, readerBytesPerSecond, sentLines,
        static_cast<double>(sentLines * (lineBytes + 2)) / elapsed / 1000, receivedLines,
        static_cast<double>(receivedBytes) / elapsed / 1000, percentile(0.5) * 1000,
        percentile(0.99) * 1000,
        droppedAt < 0 ? "kept" : ("dropped at " + std::to_string(droppedAt) + " s").c_str(),
        100.0 * cpu / elapsed);
    return 0;
}
