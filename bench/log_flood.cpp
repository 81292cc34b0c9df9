// quorvane-logflood: chatters on a master server flooding the lobby of a running program, for
// bench/log-flood.sh. Signs in the chatters, waits until the program's lobby (nickname --lobby)
// is signed in too, then sends --rate chat lines a second in all, spread evenly over the second
// and taken in turn by the chatters, for --seconds. Each line carries its sequence number and
// its send time ("L<sequence>@<CLOCK_MONOTONIC microseconds>"). Afterwards it reads what the
// probe inside the program wrote (--probe-out) and prints: lines sent, lines drawn in the
// lobby's log, the delay from send to screen (p50, p99, max), whether the master dropped the
// lobby for not reading, and the program's CPU share during the flood.
#include "BenchSockets.h"

#include "ProcessStats.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using quorvane::bench::connectTo;
using quorvane::bench::sendAll;

namespace {

long long monotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

const char* option(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return fallback;
}

// Reads whatever has come on a chatter's connection; watches the user lists for the lobby.
struct Watcher {
    std::string pending;
    bool lobbySeen = false;
    bool lobbyGone = false;

    void read(int handle, const std::string& lobby, std::vector<char>& buffer) {
        ssize_t got = 0;
        while ((got = ::recv(handle, buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0) {
            pending.append(buffer.data(), static_cast<std::size_t>(got));
        }
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("UserListUpdate,", 0) != 0) {
                continue;
            }
            const bool listed = (line + "\r").find("," + lobby + ",") != std::string::npos ||
                                line.find("," + lobby + "\r") != std::string::npos;
            lobbySeen = lobbySeen || listed;
            lobbyGone = lobbyGone || (lobbySeen && !listed);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const auto port = static_cast<std::uint16_t>(std::atoi(option(argc, argv, "--port", "4445")));
    const auto pid = static_cast<pid_t>(std::atoi(option(argc, argv, "--pid", "0")));
    const int chatters = std::atoi(option(argc, argv, "--chatters", "60"));
    const double rate = std::atof(option(argc, argv, "--rate", "60"));
    const auto lineBytes =
        static_cast<std::size_t>(std::atoi(option(argc, argv, "--line-bytes", "16000")));
    const double seconds = std::atof(option(argc, argv, "--seconds", "20"));
    const std::string lobby = option(argc, argv, "--lobby", "logbench");
    const std::string probeOut = option(argc, argv, "--probe-out", "");

    std::vector<int> senders;
    for (int i = 0; i < chatters; ++i) {
        senders.push_back(connectTo(port));
        sendAll(senders.back(), "ClientVersionCheck~Quorvex 3836\r\nAddNickName~chatter" +
                                    std::to_string(i) + "~BENCH\r\n");
    }
    std::vector<char> buffer(1 << 16);
    Watcher watcher;
    const long long waitStart = monotonicMicroseconds();
    while (!watcher.lobbySeen) {
        if (monotonicMicroseconds() - waitStart > 30'000'000) {
            std::printf("the lobby \"%s\" did not sign in within 30 s\n", lobby.c_str());
            return 1;
        }
        watcher.read(senders[0], lobby, buffer);
        for (std::size_t i = 1; i < senders.size(); ++i) {
            while (::recv(senders[i], buffer.data(), buffer.size(), MSG_DONTWAIT) > 0) {
            }
        }
        ::usleep(10000);
    }
    ::usleep(1000000);  // the lobby's first lists and rooms come and go

    const long long start = monotonicMicroseconds();
    const double cpuBefore = pid > 0 ? quorvane::bench::cpuSeconds(pid) : 0;
    long long sentLines = 0;
    double droppedAt = -1;
    std::string filler;
    while (true) {
        const double now = static_cast<double>(monotonicMicroseconds() - start) / 1e6;
        if (now >= seconds) {
            break;
        }
        const auto due = static_cast<long long>(now * rate) + 1;
        while (sentLines < due) {
            const auto who = static_cast<std::size_t>(sentLines % chatters);
            std::string text = "L" + std::to_string(sentLines) + "@" +
                               std::to_string(monotonicMicroseconds()) + " ";
            const std::string head = "Globalchat~chatter" + std::to_string(who) + "~";
            if (head.size() + text.size() < lineBytes) {
                for (std::size_t i = text.size() + head.size(); i < lineBytes; ++i) {
                    text += (i % 6 == 5) ? ' ' : 'f';
                }
            }
            sendAll(senders[who], head + text + "\r\n");
            ++sentLines;
        }
        watcher.read(senders[0], lobby, buffer);
        if (watcher.lobbyGone && droppedAt < 0) {
            droppedAt = now;
        }
        for (std::size_t i = 1; i < senders.size(); ++i) {
            while (::recv(senders[i], buffer.data(), buffer.size(), MSG_DONTWAIT) > 0) {
            }
        }
        ::usleep(1000);
    }
    const double elapsed = static_cast<double>(monotonicMicroseconds() - start) / 1e6;
    const double cpu = pid > 0 ? quorvane::bench::cpuSeconds(pid) - cpuBefore : 0;
    // Lines still on their way get a few seconds to reach the screen; a lobby that is that far
    // behind shows it in its delays.
    ::usleep(3000000);

    std::vector<double> delays;
    std::ifstream probe(probeOut);
    long long sequence = 0;
    long long sent = 0;
    long long shown = 0;
    while (probe >> sequence >> sent >> shown) {
        if (sequence < sentLines) {
            delays.push_back(static_cast<double>(shown - sent) / 1000.0);
        }
    }
    std::sort(delays.begin(), delays.end());
    const auto percentile = [&](double p) {
        return delays.empty()
                   ? 0.0
                   : delays[static_cast<std::size_t>(p * static_cast<double>(delays.size() - 1))];
    };
    std::printf(
        "%d chatters, %.0f lines/s of %zu bytes for %.0f s | sent %lld | on screen %zu | delay "
        "p50 %.1f ms p99 %.1f ms max %.1f ms | lobby %s | program CPU %.1f %%\n",
        chatters, rate, lineBytes, seconds, sentLines, delays.size(), percentile(0.5),
        percentile(0.99), delays.empty() ? 0.0 : delays.back(),
        droppedAt < 0 ? "kept"
                      : ("dropped by the master at " + std::to_string(droppedAt) + " s").c_str(),
        100.0 * cpu / elapsed);
    return 0;
}
