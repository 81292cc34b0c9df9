// The server's settings and the command line that sets them. Every limit a hostile peer could
// test is here, so an operator can tune it and the tests can shrink the timings.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::master {

struct MasterConfig {
    std::string listenAddress = "0.0.0.0";
    std::uint16_t port = 4445;  // 0 picks a free port, reported on standard error
    std::vector<std::string> acceptedVersions = {"Quorvex 3836"};
    std::size_t maxConnections = 10000;
    std::size_t maxPerAddress = 64;  // a LAN party behind one router must fit
    std::chrono::milliseconds signInTimeout{30000};
    double chatRate = 1.0;  // lines per second after the burst; 0 turns the limit off
    double chatBurst = 5.0;
    // Chat bytes per second from one remote address, whoever sends them: many users behind one
    // address cannot together bury the lobbies in long lines, each within its own line limit.
    double chatBytesPerAddressRate = 65536.0;    // 0 turns the limit off
    double chatBytesPerAddressBurst = 131072.0;  // at least one whole line
    // Wrong passwords per second per remote address after the burst, and per room for everyone.
    double passwordCheckRate = 1.0;
    double passwordCheckBurst = 5.0;
    // Unsent output before a client is dropped. One read of a flooder's lines can queue up to
    // 64 KiB for every listener at once, so the cap must stay well above that.
    std::size_t maxQueuedBytes = 256 * 1024;
    // How long a client may stay over that cap while its socket still takes a little of it now
    // and then: one that reads slower than its share arrives is dropped too.
    std::chrono::milliseconds maxQueuedTime{10000};
    std::size_t maxRoomRecordBytes = 1024;  // a bigger room would crowd others out of the list
    std::size_t maxRoomsPerAddress = 4;     // rooms listed at once from one remote address
    std::chrono::milliseconds userListInterval{100};
    // Lobbies that take pushed rooms lists get the latest one at most this often; 0 turns
    // pushing off, and lobbies ask every 10 s as designed.
    std::chrono::milliseconds roomsPushInterval{1000};
    // Dialling a host's new room to tell whether players can reach it: how long a connect may
    // take (0 turns probing off), how often one room is dialled at most, how many probes run
    // at once and how many more may wait. Only the host's own address is ever dialled, at its
    // room port and at the map file port.
    std::chrono::milliseconds probeTimeout{3000};
    std::chrono::milliseconds probeInterval{60000};
    std::size_t maxProbesInFlight = 16;
    std::size_t maxProbesQueued = 64;
    std::uint16_t mapFilePort = 27020;
    std::chrono::milliseconds timedUserListInterval{60000};
    bool quiet = false;
    // The operator's files, read at start and on SIGHUP or "ctl reload"; empty: none.
    std::string bansFile;
    std::string motdFile;
    // The control socket; "off" for none. The default is the unit's runtime folder, and a
    // server started by hand where that cannot be made just goes without.
    std::string controlPath = std::string(kDefaultControlPath);
    bool controlPathGiven = false;
    // "ADDRESS:PORT" of the metrics listener; empty: off.
    std::string metricsAddress;
    // How long a banned sign-in may still announce that it takes notices, to be told why.
    std::chrono::milliseconds banNoticeGrace{1000};

    static constexpr std::string_view kDefaultControlPath = "/run/quorvane-master/control";
};

struct CommandLine {
    MasterConfig config;
    bool help = false;
    std::string error;  // non-empty when the arguments could not be used
    // Lines of the configuration file that were not used, each saying which and why; the
    // server reports them and goes on with the rest.
    std::vector<std::string> warnings;
};

// Options on the command line win over the configuration file named by "--config".
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
// "key = value" lines, the keys being the options' names without their dashes; "#" starts a
// comment line. Applies every line it can and reports the others as "NAME line N: why".
void applyConfigFile(std::string_view text, std::string_view name, MasterConfig& config,
                     std::vector<std::string>& warnings);
std::string usageText();

}  // namespace quorvane::master
