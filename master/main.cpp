// quorvane-master: the master server Quorvane lobbies sign in to.
#include "EventLog.h"
#include "MasterConfig.h"
#include "MasterServer.h"

#include <asio.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace quorvane::master;
    const CommandLine commandLine =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "quorvane-master: %s\n%s", commandLine.error.c_str(),
                     usageText().c_str());
        return 2;
    }
    // A peer that vanishes mid-write must cost us an error code, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    const EventLog log(commandLine.config.quiet);
    try {
        asio::io_context io(1);
        MasterServer server(io, commandLine.config, log);
        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](const std::error_code& error, int signal) {
            if (!error) {
                log.line(std::string("caught ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
                server.stop();
            }
        });
        server.start();
        // Scripts and tests read the port from here when they asked for port 0.
        std::fprintf(stderr, "quorvane-master: listening on port %u\n",
                     static_cast<unsigned>(server.port()));
        std::fflush(stderr);
        io.run();
        log.line("stopped");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvane-master: %s\n", error.what());
        return 1;
    }
    return 0;
}
