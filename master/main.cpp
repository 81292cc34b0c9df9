// quorvane-master: the master server Quorvane lobbies sign in to.
#include "ControlClient.h"
#include "EventLog.h"
#include "MasterConfig.h"
#include "MasterServer.h"

#include <asio.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace quorvane::master;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // A peer that vanishes mid-write must cost us an error code, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!arguments.empty() && arguments.front() == "ctl") {
        return runControlClient(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "quorvane-master: %s\n%s", commandLine.error.c_str(),
                     usageText().c_str());
        return 2;
    }
    // A bad line in the configuration file is reported, and the server runs with the rest.
    for (const std::string& warning : commandLine.warnings) {
        std::fprintf(stderr, "quorvane-master: %s\n", warning.c_str());
    }
    const EventLog log(commandLine.config.quiet);
    try {
        asio::io_context io(1);
        MasterServer server(io, commandLine.config, log);
        asio::signal_set hangups(io, SIGHUP);
        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](const std::error_code& error, int signal) {
            if (!error) {
                log.line(std::string("caught ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
                server.stop();
                // A waiting hang-up handler would keep the loop from running out of work.
                std::error_code ignored;
                hangups.cancel(ignored);
            }
        });
        std::function<void()> awaitHangup = [&] {
            hangups.async_wait([&](const std::error_code& error, int) {
                if (!error) {
                    log.line("caught SIGHUP: reloading");
                    server.reload();
                    awaitHangup();
                }
            });
        };
        awaitHangup();
        server.start();
        // Scripts and tests read the ports from here when they asked for port 0.
        std::fprintf(stderr, "quorvane-master: listening on port %u\n",
                     static_cast<unsigned>(server.port()));
        if (server.metricsPort() != 0) {
            std::fprintf(stderr, "quorvane-master: metrics on port %u\n",
                         static_cast<unsigned>(server.metricsPort()));
        }
        std::fflush(stderr);
        io.run();
        log.line("stopped");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvane-master: %s\n", error.what());
        return 1;
    }
    return 0;
}
