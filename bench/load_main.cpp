// quorvane-load: measures a chat server from outside with N signed-in members and one sender:
// sign-in storm time, memory per connection, chat lines delivered per second, and latency at
// 10 messages a second. Speaks the master protocol or IRC, so the same run measures both.
#include "Dialect.h"
#include "LoadGenerator.h"
#include "ProcessStats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace quorvane::bench;
using namespace std::chrono_literals;

namespace {

// These defaults apply to every flag not given on the command line.
struct Options {
    std::string dialect = "master";
    std::string host = "127.0.0.1";
    int port = 4445;
    pid_t pid = 0;
    std::size_t members = 1000;
    std::size_t lines = 1000;
    std::size_t lineBytes = 82;
    int latencySeconds = 5;
    int timeoutSeconds = 120;
    double connectRate = 0;  // connections opened per second; 0 opens all at once
    bool stormOnly = false;
};

void usage() {
    std::fputs(
        "Usage: quorvane-load --dialect master|irc --port N --pid SERVER_PID\n"
        "         [--host 127.0.0.1] [--members 1000] [--lines 1000] [--line-bytes 82]\n"
        "         [--latency-seconds 5] [--timeout 120]\n",
        stderr);
}

// Arguments are read as name and value pairs. An unknown name rejects the whole command line. atoi
// and strtoul turn a non-number into 0.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--dialect") {
            options.dialect = value;
        } else if (name == "--host") {
            options.host = value;
        } else if (name == "--port") {
            options.port = std::atoi(value);
        } else if (name == "--pid") {
            options.pid = std::atoi(value);
        } else if (name == "--members") {
            options.members = std::strtoul(value, nullptr, 10);
        } else if (name == "--lines") {
            options.lines = std::strtoul(value, nullptr, 10);
        } else if (name == "--line-bytes") {
            options.lineBytes = std::strtoul(value, nullptr, 10);
        } else if (name == "--latency-seconds") {
            options.latencySeconds = std::atoi(value);
        } else if (name == "--timeout") {
            options.timeoutSeconds = std::atoi(value);
        } else if (name == "--connect-rate") {
            options.connectRate = std::atof(value);
        } else if (name == "--storm-only") {
            // Only the exact value "yes" turns storm-only mode on.
            options.stormOnly = std::string(value) == "yes";
        } else {
            return false;
        }
    }
    // An even argc means a name is missing its value. A pid and at least one member are required.
    return argc % 2 == 1 && options.pid > 0 && options.members > 0;
}

// Takes the values by copy, so the caller's order is kept. An empty set gives -1.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    // Example: five values with fraction 0.5 give index 2. A fraction of 1.0 gives the largest
    // value.
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

double secondsSince(LoadGenerator::Clock::time_point start) {
    return std::chrono::duration<double>(LoadGenerator::Clock::now() - start).count();
}

struct Storm {
    bool done = false;
    double seconds = 0;
    double serverCpu = 0;
    double kibPerConnection = 0;
};

// Every client connects and signs in; done when each has the list of who is there.
Storm signInStorm(LoadGenerator& generator, const Options& options, std::size_t clients,
                  std::chrono::milliseconds limit) {
    Storm storm;
    // Baselines are taken before any connection, so the differences are what the connections cost
    // the server.
    const long rssBefore = residentKiB(options.pid);
    const double cpuBefore = cpuSeconds(options.pid);
    const auto start = LoadGenerator::Clock::now();
    // connectAll fails on the first connection that cannot open, and storm.done then stays false.
    if (!generator.connectAll(clients, options.connectRate)) {
        std::perror("connect");
        return storm;
    }
    // Failures count as finished, so a dropped connection cannot hold the wait until the limit.
    storm.done = generator.runUntil(
        [&] { return generator.signedIn() + generator.failed() >= clients; }, limit);
    // Measured before settle, so the storm time leaves out the quiet wait.
    storm.seconds = secondsSince(start);
    // Lets trailing traffic end before the server's CPU and memory are read.
    generator.settle(500ms, limit);
    storm.serverCpu = cpuSeconds(options.pid) - cpuBefore;
    // The memory difference is spread over every client, sender included, and is negative if
    // resident memory shrank.
    storm.kibPerConnection =
        static_cast<double>(residentKiB(options.pid) - rssBefore) / static_cast<double>(clients);
    return storm;
}

struct Relay {
    bool done = false;
    std::uint64_t lines = 0;
    double seconds = 0;
    std::size_t members = 0;
    double bytesPerRead = 0;
};

// The sender blasts its lines; done when every member still there has all of them.
Relay chatRelay(LoadGenerator& generator, const Options& options, const std::string& text,
                std::chrono::milliseconds limit) {
    Relay relay;
    relay.members = generator.liveMembers();
    // Members are counted before sending. Example: 1000 members and 1000 lines expect 1,000,000
    // receptions.
    const std::uint64_t expected = static_cast<std::uint64_t>(relay.members) * options.lines;
    const std::uint64_t before = generator.chatsReceived();
    const std::uint64_t readsBefore = generator.memberReads();
    const std::uint64_t bytesBefore = generator.memberBytes();
    const auto start = LoadGenerator::Clock::now();
    // All lines are queued on client 0 at once. flush sends what the socket takes, and the rest
    // goes out on EPOLLOUT events inside runUntil.
    for (std::size_t i = 0; i < options.lines; ++i) {
        generator.sendChat(text);
    }
    relay.done =
        generator.runUntil([&] { return generator.chatsReceived() - before >= expected; }, limit);
    relay.seconds = secondsSince(start);
    // The number actually received, which is less than expected after a timeout.
    relay.lines = generator.chatsReceived() - before;
    const std::uint64_t reads = generator.memberReads() - readsBefore;
    // Bytes per read are taken up to completion, before settle adds more reads.
    relay.bytesPerRead = reads == 0 ? 0
                                    : static_cast<double>(generator.memberBytes() - bytesBefore) /
                                          static_cast<double>(reads);
    // Keeps stragglers from this phase out of the latency samples.
    generator.settle(300ms, limit);
    return relay;
}

// One timestamped line every 100 ms; returns the members' delays in microseconds.
std::vector<double> latencies(LoadGenerator& generator, const Options& options,
                              std::size_t textBytes, std::chrono::milliseconds limit) {
    // Clears earlier samples so only this phase's delays are returned.
    generator.latencies().clear();
    const int messages = options.latencySeconds * 10;
    const auto start = LoadGenerator::Clock::now();
    for (int k = 0; k < messages; ++k) {
        // Waits until k × 100 ms after start, for example 300 ms for k = 3. runUntil keeps pumping
        // meanwhile, so earlier lines are read during the wait.
        generator.runUntil([&] { return LoadGenerator::Clock::now() >= start + k * 100ms; }, limit);
        generator.sendChat(LoadGenerator::stampedText(textBytes));
    }
    // One sample is expected per live member per message. The final wait is capped at 10 s, not
    // the run limit.
    const std::size_t samples = generator.liveMembers() * static_cast<std::size_t>(messages);
    generator.runUntil([&] { return generator.latencies().size() >= samples; }, 10s);
    return generator.latencies();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    const auto dialect = makeDialect(options.dialect);
    if (!dialect) {
        usage();
        return 2;
    }
    const std::chrono::milliseconds limit = std::chrono::seconds(options.timeoutSeconds);
    // The generator gets one more client than members, because index 0 sends and does not count as
    // a member.
    const std::size_t clients = options.members + 1;  // client 0 is the sender
    LoadGenerator generator(*dialect, options.host, static_cast<std::uint16_t>(options.port));

    const Storm storm = signInStorm(generator, options, clients, limit);
    // No newline yet: the storm-only branch ends the line, or the second printf continues it.
    std::printf(
        "server=%s members=%zu connect_rate=%g storm_s=%.3f%s storm_cpu_s=%.2f "
        "signed_in=%zu failed_connections=%zu",
        dialect->name(), options.members, options.connectRate, storm.seconds,
        storm.done ? "" : "(timeout)", storm.serverCpu, generator.signedIn(), generator.failed());
    if (options.stormOnly) {
        std::printf("\n");
        return 0;
    }

    // Subtracts the empty chat line's size so the whole line is lineBytes long. Example for IRC:
    // "PRIVMSG #lobby :\r\n" is 18 bytes, so 82 leaves 64 x's.
    const std::size_t overhead = dialect->chat("").size();
    const std::string text(options.lineBytes > overhead ? options.lineBytes - overhead : 1, 'x');
    const Relay relay = chatRelay(generator, options, text, limit);
    // Latency lines are padded to the relay text's size, or longer if the stamp alone is bigger.
    const std::vector<double> delays = latencies(generator, options, text.size(), limit);
    // With no samples, each percentile prints as -0.001 ms.
    std::printf(
        " kib_per_conn=%.2f live_members=%zu relay_lines=%llu relay_s=%.3f%s "
        "delivered_lines_per_s=%.0f bytes_per_read=%.0f latency_samples=%zu p50_ms=%.3f "
        "p99_ms=%.3f max_ms=%.3f\n",
        storm.kibPerConnection, relay.members, static_cast<unsigned long long>(relay.lines),
        relay.seconds, relay.done ? "" : "(timeout)",
        static_cast<double>(relay.lines) / relay.seconds, relay.bytesPerRead, delays.size(),
        percentile(delays, 0.50) / 1000.0, percentile(delays, 0.99) / 1000.0,
        percentile(delays, 1.0) / 1000.0);
    return 0;
}
