/*
 * Reads the server's settings into a MasterConfig from "key = value" files and from the command
 * line. Each option that takes a value maps to a setter in one table, which parses the text,
 * checks its range and writes one field. applyOption deals with the options that table lacks and
 * otherwise looks the setter up. applyConfigFile turns each file key into "--key", sends it
 * through applyOption and rewrites the errors as warnings. parseCommandLine applies every
 * "--config" file first, in order, then the options from left to right, and stops at the first
 * error.
 */
#include "MasterConfig.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace quorvane::master {

namespace {

// Takes only a whole unsigned decimal: a sign, spaces or trailing characters fail, as does a
// number too big for 64 bits. With max 65535, "65536" and "80x" both give nullopt.
std::optional<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t max) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

// A finite, non-negative number of any size, with nothing after it; std::stod throws on text that
// has no number or that overflows, and the catch turns that into nullopt too.
std::optional<double> parseDecimal(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(value) || value < 0) {
            return std::nullopt;
        }
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// Seconds up to a 365-day year (31,536,000), rounded to whole milliseconds: "0.1" gives 100 ms,
// and "0.0004" rounds to 0 ms.
std::optional<std::chrono::milliseconds> parseSeconds(const std::string& text) {
    const auto seconds = parseDecimal(text);
    if (!seconds || *seconds > 86400.0 * 365) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(*seconds * 1000)));
}

using Setter = std::function<bool(MasterConfig&, const std::string&)>;

// Both bounds are inclusive, and min is checked only after max. The static_cast is only sound
// because each caller's max fits the field's type, as 65535 does for the uint16_t port.
template <typename T>
Setter unsignedSetter(T MasterConfig::*member, std::uint64_t min, std::uint64_t max) {
    return [=](MasterConfig& config, const std::string& text) {
        const auto value = parseUnsigned(text, max);
        if (!value || *value < min) {
            return false;
        }
        config.*member = static_cast<T>(*value);
        return true;
    };
}

// Any value parseDecimal accepts, zero included; no option that uses it has an upper bound.
Setter decimalSetter(double MasterConfig::*member) {
    return [=](MasterConfig& config, const std::string& text) {
        const auto value = parseDecimal(text);
        if (!value) {
            return false;
        }
        config.*member = *value;
        return true;
    };
}

// Without allowZero, a value that rounds to 0 ms is refused, so "0.0004" fails for
// --signin-timeout.
Setter secondsSetter(std::chrono::milliseconds MasterConfig::*member, bool allowZero) {
    return [=](MasterConfig& config, const std::string& text) {
        const auto value = parseSeconds(text);
        if (!value || (!allowZero && value->count() <= 0)) {
            return false;
        }
        config.*member = *value;
        return true;
    };
}

Setter textSetter(std::string MasterConfig::*member, bool allowEmpty) {
    return [=](MasterConfig& config, const std::string& text) {
        config.*member = text;
        return allowEmpty || !text.empty();
    };
}

// "ADDRESS:PORT", the address in brackets when it is IPv6.
bool isListenAddress(const std::string& text) {
    // The last colon splits host from port, so "[::1]:9464" gives host "::1" and port 9464. An
    // unbracketed "::1:9464" still holds a colon in its host and fails, and ":9464" fails for its
    // empty host.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string host = text.substr(0, colon);
    // The brackets are stripped before the check for emptiness, so "[]:80" is refused.
    if (host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false;
    }
    // Port 0 passes, since the only bound is 65535.
    return !host.empty() && parseUnsigned(text.substr(colon + 1), 65535).has_value();
}

// Built once, on first use. Its keys are also how parseCommandLine tells which options take a
// value, so a new option only needs an entry here.
const std::map<std::string, Setter>& valueOptions() {
    static const std::map<std::string, Setter> options = {
        {"--listen", textSetter(&MasterConfig::listenAddress, false)},
        {"--bans", textSetter(&MasterConfig::bansFile, true)},
        {"--motd", textSetter(&MasterConfig::motdFile, true)},
        {"--control",
         [](MasterConfig& config, const std::string& text) {
             // controlPathGiven is set whatever the value is, including "off".
             config.controlPath = text;
             config.controlPathGiven = true;
             return !text.empty() && text.size() < 100;  // what a Unix socket address holds
         }},
        {"--metrics",
         [](MasterConfig& config, const std::string& text) {
             config.metricsAddress = text;
             // An empty value is allowed and turns the metrics listener off.
             return text.empty() || isListenAddress(text);
         }},
        {"--chat-bytes-per-address", decimalSetter(&MasterConfig::chatBytesPerAddressRate)},
        {"--chat-bytes-burst",
         [](MasterConfig& config, const std::string& text) {
             const auto value = parseDecimal(text);
             // A burst smaller than the longest line would hold that line back for ever.
             if (!value || *value < 16384) {
                 return false;
             }
             config.chatBytesPerAddressBurst = *value;
             return true;
         }},
        {"--port", unsignedSetter(&MasterConfig::port, 0, 65535)},
        {"--max-connections", unsignedSetter(&MasterConfig::maxConnections, 1, 1000000)},
        {"--max-per-address", unsignedSetter(&MasterConfig::maxPerAddress, 1, 1000000)},
        {"--max-queued-bytes",
         unsignedSetter(&MasterConfig::maxQueuedBytes, 128 * 1024, 1ULL << 32)},
        {"--max-room-record-bytes", unsignedSetter(&MasterConfig::maxRoomRecordBytes, 64, 16384)},
        {"--max-rooms-per-address", unsignedSetter(&MasterConfig::maxRoomsPerAddress, 1, 1000000)},
        {"--signin-timeout", secondsSetter(&MasterConfig::signInTimeout, false)},
        {"--max-queued-seconds", secondsSetter(&MasterConfig::maxQueuedTime, false)},
        {"--chat-rate", decimalSetter(&MasterConfig::chatRate)},
        {"--chat-burst", decimalSetter(&MasterConfig::chatBurst)},
        {"--password-check-rate", decimalSetter(&MasterConfig::passwordCheckRate)},
        {"--password-check-burst", decimalSetter(&MasterConfig::passwordCheckBurst)},
        {"--user-list-interval", secondsSetter(&MasterConfig::userListInterval, true)},
        {"--timed-user-list-interval", secondsSetter(&MasterConfig::timedUserListInterval, false)},
        {"--rooms-push-interval", secondsSetter(&MasterConfig::roomsPushInterval, true)},
        {"--probe-timeout", secondsSetter(&MasterConfig::probeTimeout, true)},
        {"--probe-interval", secondsSetter(&MasterConfig::probeInterval, true)},
        {"--max-probes", unsignedSetter(&MasterConfig::maxProbesInFlight, 1, 4096)},
        {"--max-probes-queued", unsignedSetter(&MasterConfig::maxProbesQueued, 0, 1000000)},
        {"--probe-map-port", unsignedSetter(&MasterConfig::mapFilePort, 1, 65535)},
    };
    // Options not in this table (--accept-version, --quiet, --config, --help) are dealt with by
    // applyOption or parseCommandLine.
    return options;
}

}  // namespace

namespace {

// Applies one option and its value; the error text, or empty when it was used.
std::string applyOption(MasterConfig& config, const std::string& option, const std::string& value,
                        bool& versionsGiven) {
    // versionsGiven belongs to the caller, and each file and the command line start with a fresh
    // one. If a file gives "A" and "B" and the command line gives "C", only "C" is accepted.
    if (option == "--accept-version") {
        // The first one given replaces the versions from before instead of adding to them.
        if (!versionsGiven) {
            config.acceptedVersions.clear();
            versionsGiven = true;
        }
        config.acceptedVersions.push_back(value);
        return {};
    }
    // Only a configuration file gets here with a value. On the command line "--quiet" takes none
    // and parseCommandLine deals with it first.
    if (option == "--quiet") {
        if (value != "yes" && value != "no" && value != "true" && value != "false") {
            return "bad value for quiet: " + value + " (yes or no)";
        }
        config.quiet = value == "yes" || value == "true";
        return {};
    }
    // The error texts below are matched by prefix in applyConfigFile, so changing their wording
    // changes the warnings a file gets.
    const auto setter = valueOptions().find(option);
    if (setter == valueOptions().end()) {
        return "unknown option: " + option;
    }
    if (!setter->second(config, value)) {
        return "bad value for " + option + ": " + value;
    }
    return {};
}

// Carriage returns are stripped too, so files with CRLF line ends parse the same. A line of only
// blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

void applyConfigFile(std::string_view text, std::string_view name, MasterConfig& config,
                     std::vector<std::string>& warnings) {
    // Each file starts its own run of --accept-version, so a second file's first version drops the
    // first file's versions.
    bool versionsGiven = false;
    std::size_t number = 0;
    while (!text.empty()) {
        // With no newline left, find gives npos and the line runs to the end of the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        // The min keeps the last line, with no newline after it, from removing past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Every line is counted, blank and comment lines too, so the numbers in warnings match the
        // file.
        ++number;
        // "#" starts a comment only at the start of a line; after a value it is part of the value.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = std::string(name) + " line " + std::to_string(number) + ": ";
        // The split is at the first "=", so a value may itself contain "=".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            warnings.push_back(where + "not \"key = value\"");
            continue;
        }
        const std::string key(trimmed(line.substr(0, equals)));
        const std::string value(trimmed(line.substr(equals + 1)));
        // "config" would make files read each other, and "help" has no value.
        if (key == "config" || key == "help") {
            warnings.push_back(where + "\"" + key + "\" is for the command line only");
            continue;
        }
        // A bad line is reported and skipped; the lines after it are still applied.
        std::string error = applyOption(config, "--" + key, value, versionsGiven);
        if (error.starts_with("unknown option")) {
            error = "unknown setting \"" + key + "\"";
        } else if (error.starts_with("bad value for --")) {
            // "bad value for " is 14 characters, so this drops the two dashes that follow: "bad
            // value for --port: x" becomes "bad value for port: x". The quiet error has no dashes
            // and is left as it is.
            error.erase(14, 2);  // the file's keys have no dashes
        }
        if (!error.empty()) {
            warnings.push_back(where + error);
        }
    }
}

// Everything set before an error stays in result.config, but callers are meant to act on
// result.error.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    // The file first, wherever "--config" stands, so that the options given win.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--config") {
            const std::string& path = arguments[i + 1];
            std::ifstream file(path, std::ios::binary);
            std::ostringstream text;
            // Either a file that cannot be opened or a failed copy of its contents ends parsing,
            // with nothing after it applied.
            if (!file || !(text << file.rdbuf())) {
                result.error = "cannot read the configuration file " + path;
                return result;
            }
            applyConfigFile(text.str(), path, result.config, result.warnings);
        }
    }
    bool versionsGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Help does not stop the scan, so a bad option after it still sets the error.
        if (option == "--help" || option == "-h") {
            result.help = true;
            continue;
        }
        if (option == "--quiet") {
            result.config.quiet = true;
            continue;
        }
        // Any argument that is neither a known option nor the value of one is an error, including
        // words that do not start with dashes.
        const bool takesValue = option == "--accept-version" || option == "--config" ||
                                valueOptions().count(option) > 0;
        if (!takesValue) {
            result.error = "unknown option: " + option;
            return result;
        }
        if (i + 1 >= arguments.size()) {
            result.error = option + " needs a value";
            return result;
        }
        // The value is taken as it stands, even when it starts with "--", and the index moves past
        // it so that it is never read as an option.
        const std::string& value = arguments[++i];
        // The first loop has already applied this file, so here its path is only skipped.
        if (option == "--config") {
            continue;
        }
        // The first bad option ends parsing, and the options after it are not read.
        const std::string error = applyOption(result.config, option, value, versionsGiven);
        if (!error.empty()) {
            result.error = error;
            return result;
        }
    }
    return result;
}

// The defaults shown in this text are written out by hand and are not read from MasterConfig.
std::string usageText() {
    return R"(Usage: quorvane-master [options]
       quorvane-master ctl [--control PATH | --config FILE] COMMAND [ARGUMENTS]
The master server Quorvane lobbies sign in to: user list, global chat, rooms list, password checks.

  --config FILE                  read settings from FILE first ("key = value", the options'
                                 names without dashes); options given here win
  --listen ADDRESS               address to listen on (default 0.0.0.0; "::" for IPv6 and IPv4)
  --port N                       TCP port (default 4445; 0 picks a free one)
  --accept-version TEXT          a version that may sign in; repeat for more
                                 (default "Quorvex 3836")
  --max-connections N            connections in total (default 10000)
  --max-per-address N            connections from one address (default 64)
  --signin-timeout SECONDS       time to send a valid "AddNickName" (default 30)
  --chat-rate LINES              chat lines per second after the burst; 0 = no limit (default 1)
  --chat-burst LINES             chat lines allowed at once (default 5)
  --chat-bytes-per-address BYTES chat bytes per second from one address, whoever sends them,
                                 after the burst; 0 = no limit (default 65536)
  --chat-bytes-burst BYTES       chat bytes one address may send at once (default 131072)
  --password-check-rate N        wrong passwords per second after the burst, per address and
                                 per room; a limited address gets no answers (default 1)
  --password-check-burst N       wrong passwords allowed at once (default 5)
  --max-queued-bytes N           unsent output over which a client whose socket is full is
                                 dropped (default 262144)
  --max-queued-seconds SECONDS   time a client may stay over that while still reading a
                                 little (default 10)
  --max-room-record-bytes N      largest room record listed (default 1024)
  --max-rooms-per-address N      rooms listed at once from one address (default 4)
  --user-list-interval SECONDS   least time between two user-list broadcasts (default 0.1)
  --timed-user-list-interval SECONDS
                                 period of "UpdateTimedUserList" (default 60)
  --rooms-push-interval SECONDS  least time between two rooms lists pushed to the lobbies
                                 that take them; 0 = no pushes (default 1)
  --probe-timeout SECONDS        time to connect to a new room's host at its room port and
                                 the map file port, telling it whether players can reach it;
                                 0 = never dial hosts (default 3)
  --probe-interval SECONDS       least time between two probes of one room (default 60)
  --max-probes N                 probes under way at once (default 16)
  --max-probes-queued N          probes waiting for a place; more are skipped (default 64)
  --probe-map-port N             the map file port hosts serve maps on (default 27020)
  --bans FILE                    ban rules, read at start, on SIGHUP and on "ctl reload";
                                 "ctl ban" adds to it (default: none)
  --motd FILE                    message of the day, one notice per line (default: none)
  --control PATH                 the control socket for "ctl", or "off"
                                 (default /run/quorvane-master/control)
  --metrics ADDRESS:PORT         serve Prometheus metrics at http://ADDRESS:PORT/metrics
                                 (default: off; e.g. 127.0.0.1:9464)
  --quiet                        no event lines on standard error
  -h, --help                     this text

Control commands (exit status 0 done, 1 nothing matched, 2 not a command, 3 no server):
  users                          ADDRESS, NICKNAME, SIGNED-IN TIME, EXTENSIONS per line (tabs);
                                 EXTENSIONS: those agreed with the lobby, comma-separated
                                 (notice, reach, roomspush), or "-"
  rooms                          ID, ADDRESS, HOST, PLAYERS, NAME per line (tabs)
  kick NICK|ADDRESS [REASON]     end the signed-in connections of that nickname or address
  ban RULE [DURATION] [REASON]   RULE: ADDRESS, ADDRESS/BITS or a nickname pattern with "*";
                                 DURATION: 90s, 30m, 12h, 7d, 2w (default: for good)
  unban RULE                     remove the rule written exactly so
  notice TEXT                    a line to every lobby that shows notices
  reload                         read the ban file and the message of the day again
  stats                          the counters, one "name value" a line
)";
}

}  // namespace quorvane::master
