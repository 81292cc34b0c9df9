#include "MasterConfig.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace quorvane::master {

namespace {

std::optional<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t max) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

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

std::optional<std::chrono::milliseconds> parseSeconds(const std::string& text) {
    const auto seconds = parseDecimal(text);
    if (!seconds || *seconds > 86400.0 * 365) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(*seconds * 1000)));
}

using Setter = std::function<bool(MasterConfig&, const std::string&)>;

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

const std::map<std::string, Setter>& valueOptions() {
    static const std::map<std::string, Setter> options = {
        {"--listen",
         [](MasterConfig& config, const std::string& text) {
             config.listenAddress = text;
             return !text.empty();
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
    };
    return options;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    bool versionsGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            result.help = true;
            continue;
        }
        if (option == "--quiet") {
            result.config.quiet = true;
            continue;
        }
        const bool takesValue = option == "--accept-version" || valueOptions().count(option) > 0;
        if (!takesValue) {
            result.error = "unknown option: " + option;
            return result;
        }
        if (i + 1 >= arguments.size()) {
            result.error = option + " needs a value";
            return result;
        }
        const std::string& value = arguments[++i];
        if (option == "--accept-version") {
            // The first one given replaces the built-in version instead of adding to it.
            if (!versionsGiven) {
                result.config.acceptedVersions.clear();
                versionsGiven = true;
            }
            result.config.acceptedVersions.push_back(value);
            continue;
        }
        if (!valueOptions().at(option)(result.config, value)) {
            result.error = "bad value for " + option + ": " + value;
            return result;
        }
    }
    return result;
}

std::string usageText() {
    return R"(Usage: quorvane-master [options]
The master server Quorvane lobbies sign in to: user list, global chat, rooms list, password checks.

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
  --quiet                        no event lines on standard error
  -h, --help                     this text
)";
}

}  // namespace quorvane::master
