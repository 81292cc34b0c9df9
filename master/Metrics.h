// What an operator watches: counters the server bumps as it works (a few additions per line, so
// counting costs nothing visible in the relay) and the Prometheus text they are served as.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::master {

// Received lines by keyword; anything else counts as "other", so a peer cannot make labels up.
enum class Received : std::size_t {
    ClientVersionCheck,
    AddNickName,
    Globalchat,
    RequestRoomsList,
    AdvertiseRoom,
    StopAdvertisingRoom,
    ClientRequestRemoteIP,
    CheckRoomPass,
    QuorvaneExtensions,
    QuorvaneRoomsPush,
    Other,
    Count
};

enum class Sent : std::size_t {
    UserListUpdate,
    UpdateTimedUserList,
    Globalchat,
    WrongVersion,
    NewRoomsListUpdate,
    YourRemoteIP,
    RoomPassIncorrect,
    RoomPassCorrect,
    QuorvaneExtensions,
    QuorvaneNotice,
    QuorvaneReachability,
    QuorvaneUnreachableRooms,
    Count
};

enum class Dropped : std::size_t {
    NotReading,
    LineTooLong,
    RefusedNickname,
    SignInDeadline,
    Banned,
    Kicked,
    Count
};

enum class Limited : std::size_t { Chat, ChatBytes, PasswordCheck, Count };

enum class Refused : std::size_t { ConnectionCap, PerAddressCap, Count };

template <typename E>
using CounterArray = std::array<std::uint64_t, static_cast<std::size_t>(E::Count)>;

struct Metrics {
    CounterArray<Received> received{};
    CounterArray<Sent> sent{};
    CounterArray<Dropped> dropped{};
    CounterArray<Limited> limited{};
    CounterArray<Refused> refused{};
    std::uint64_t banHits = 0;
    std::uint64_t connectionsAccepted = 0;

    template <typename E>
    static std::uint64_t& at(CounterArray<E>& counters, E which) {
        return counters[static_cast<std::size_t>(which)];
    }
    void count(Received which, std::uint64_t n = 1) { at(received, which) += n; }
    void count(Sent which, std::uint64_t n = 1) { at(sent, which) += n; }
    void count(Dropped which) { ++at(dropped, which); }
    void count(Limited which) { ++at(limited, which); }
    void count(Refused which) { ++at(refused, which); }
};

// What is true at the moment of a scrape.
struct Gauges {
    std::size_t connections = 0;
    std::size_t signedIn = 0;
    std::size_t rooms = 0;
    std::size_t bytesQueued = 0;
    std::size_t banRules = 0;
    std::size_t residentBytes = 0;
};

Received receivedKeyword(std::string_view keyword);
std::string_view sentKeywordName(Sent which);

// The Prometheus text exposition format, version 0.0.4.
std::string renderMetrics(const Metrics& metrics, const Gauges& gauges);
// The same figures as "name value" lines for the control command.
std::string renderStats(const Metrics& metrics, const Gauges& gauges);
// This process's resident memory, from /proc/self/statm; 0 where that cannot be read.
std::size_t residentMemoryBytes();

}  // namespace quorvane::master
