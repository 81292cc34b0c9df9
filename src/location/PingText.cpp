/*
 * Turns an ICMP echo reading or a count of TCP probe ticks into the "Ping" column's text, and
 * writes the log line for a machine with no ICMP socket.
 */
#include "location/PingText.h"

#include "core/Timing.h"

#include <algorithm>

namespace quorvane {
namespace {

QString millisecondsText(qint64 milliseconds) {
    return QString::number(milliseconds) + QStringLiteral(" ms");
}

// One tick in nanoseconds; the assertion holds the tick at 1/64 s, so a change of the tick rate in
// Timing shows up here at compile time.
constexpr qint64 kTickNanoseconds =
    static_cast<qint64>(1'000'000'000 / timing::kTcpPingTicksPerSecond);
static_assert(kTickNanoseconds == 15'625'000);

}  // namespace

QString echoUnavailableLine(const QString& problem) {
    QString line = QStringLiteral("Ping times cannot be measured on this computer (") + problem +
                   QStringLiteral("), so members show N/A.");
#ifdef Q_OS_LINUX
    // Unprivileged echo is what the system grants to the groups in this range.
    line += QStringLiteral(
        " To allow it, let your group send pings: sudo sysctl -w "
        "net.ipv4.ping_group_range=\"0 2147483647\" (keep it in "
        "/etc/sysctl.d/ to make it last).");
#endif
    return line;
}

std::optional<QString> echoPingText(qint64 milliseconds) {
    milliseconds = std::max<qint64>(milliseconds, 0);
    if (milliseconds >= kEchoTimeoutReading) {
        return std::nullopt;
    }
    // A reading of 5 shows "6 ms" and a reading of 6 shows "12 ms", so no text from 7 to 11 ms
    // ever appears.
    return millisecondsText(milliseconds + (milliseconds <= 5 ? 1 : 6));
}

QString memberPingText(std::optional<qint64> milliseconds) {
    if (milliseconds) {
        if (auto text = echoPingText(*milliseconds)) {
            return *text;
        }
    }
    return QString::fromLatin1(kPingNotAvailable);
}

qint64 tcpPingTicks(std::chrono::nanoseconds elapsed) {
    // Integer division floors: 20 ms elapsed is 20,000,000 / 15,625,000 = 1 whole tick, plus the
    // starting 1, so 2 ticks. A negative elapsed time counts as 0 and gives 1.
    return 1 + std::max<qint64>(elapsed.count(), 0) / kTickNanoseconds;
}

qint64 tcpPingEstimate(qint64 ticks) {
    const qint64 estimate = 7 * ticks + 52;
    return estimate < 70 ? estimate - 22 : estimate;
}

QString tcpPingText(qint64 ticks) {
    return millisecondsText(tcpPingEstimate(ticks));
}

}  // namespace quorvane
