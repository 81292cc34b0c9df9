// What the members lists' "Ping" column shows: the text for an ICMP echo reading, and the
// host's estimate for a member that only answers the TCP probe over its room connection.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace quorvane {

// A reading this long or longer is a time-out.
inline constexpr qint64 kEchoTimeoutReading = 1000;

// The room log's one line for a machine where no ICMP socket can be opened: why (`problem`, as
// the echo client reports it) and how to allow it, so the "N/A" rows that follow are explained.
QString echoUnavailableLine(const QString& problem);

// The text of a row nobody could measure.
inline constexpr const char* kPingNotAvailable = "N/A";

// The "Ping" text for an echo reading of `milliseconds` from request to reply: t + 1 up to
// 5 ms, t + 6 from 6 to 999 ms (the padding players are used to comparing), and nullopt for a
// time-out. A negative reading (a clock that stepped back) counts as 0.
std::optional<QString> echoPingText(qint64 milliseconds);

// What a member shows for an echo: its text, or "N/A" when it timed out (nullopt reading).
QString memberPingText(std::optional<qint64> milliseconds);

// The host's TCP probe counts ticks of 1/64 s from the moment it is decided; the count starts
// at 1, so an answer before the first tick has passed is 1 tick.
qint64 tcpPingTicks(std::chrono::nanoseconds elapsed);

// The estimate for a probe answered after `ticks` ticks, in milliseconds: 7 x ticks + 52, less
// 22 when that is below 70 (1 -> 37, 2 -> 44, 3 -> 73).
qint64 tcpPingEstimate(qint64 ticks);

// The estimate as the "Ping" text.
QString tcpPingText(qint64 ticks);

}  // namespace quorvane
