// The host's TCP probes for members that do not answer echo requests. Each probe keeps its
// own target (the member's "Remote Port") and start time, so two probes out at once do not
// share one counter, and its ticks come from elapsed time rather than from counting timer
// events, which the system may deliver late.
#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvane {

class TcpPingProbes {
  public:
    using Clock = std::function<std::chrono::nanoseconds()>;

    // `now` is a monotonic clock; the default is the steady clock.
    explicit TcpPingProbes(Clock now = {});

    // A probe to the member whose room connection has this remote port is out from now on; a
    // probe already out to that port starts over.
    void begin(const QString& pingPort);

    // The "Ping" text for an echoed probe, ending it; nullopt when no probe to that port is out
    // (an echo nobody asked for, or one answered already).
    std::optional<QString> answer(const QString& echoedPort);

    // A member who left is no longer waited for.
    void forget(const QString& pingPort) { m_started.remove(pingPort); }
    void clear() { m_started.clear(); }
    bool isOut(const QString& pingPort) const { return m_started.contains(pingPort); }
    qsizetype outCount() const { return m_started.size(); }

  private:
    Clock m_now;
    QHash<QString, std::chrono::nanoseconds> m_started;
};

}  // namespace quorvane
