#include "location/PingText.h"

#include "core/Timing.h"

#include <algorithm>

namespace quorvane {
namespace {

QString millisecondsText(qint64 milliseconds) {
    return QString::number(milliseconds) + QStringLiteral(" ms");
}

constexpr qint64 kTickNanoseconds =
    static_cast<qint64>(1'000'000'000 / timing::kTcpPingTicksPerSecond);
static_assert(kTickNanoseconds == 15'625'000);

}  // namespace

std::optional<QString> echoPingText(qint64 milliseconds) {
    milliseconds = std::max<qint64>(milliseconds, 0);
    if (milliseconds >= kEchoTimeoutReading) {
        return std::nullopt;
    }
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
