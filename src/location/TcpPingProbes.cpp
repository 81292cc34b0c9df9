/*
 * Records when each TCP probe goes out, keyed by the member's remote port, and turns the time
 * until its echo into ticks and the "Ping" text; an echo counts only after begin() for that port.
 */
#include "location/TcpPingProbes.h"

#include "location/PingText.h"

namespace quorvane {

TcpPingProbes::TcpPingProbes(Clock now) : m_now(std::move(now)) {
    if (!m_now) {
        // Only differences of this clock are used, so the steady clock's epoch does not matter.
        m_now = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
}

void TcpPingProbes::begin(const QString& pingPort) {
    m_started.insert(pingPort, m_now());
}

std::optional<QString> TcpPingProbes::answer(const QString& echoedPort) {
    const auto found = m_started.constFind(echoedPort);
    if (found == m_started.constEnd()) {
        return std::nullopt;
    }
    const std::chrono::nanoseconds elapsed = m_now() - *found;
    // The probe is erased, so a repeated echo of the same port returns nullopt.
    m_started.erase(found);
    return tcpPingText(tcpPingTicks(elapsed));
}

}  // namespace quorvane
