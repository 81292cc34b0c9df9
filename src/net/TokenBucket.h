// A rate limit on what a peer sends: a burst of lines, then a steady rate. The rate and burst
// are passed in at each take, so the limits live in one settings record, not in every bucket.
#pragma once

#include <algorithm>
#include <chrono>

namespace quorvane::net {

class TokenBucket {
  public:
    using Clock = std::chrono::steady_clock;

    // True when a line may pass. A rate of zero or less means no limit.
    bool take(Clock::time_point now, double ratePerSecond, double burst) {
        if (ratePerSecond <= 0) {
            return true;
        }
        if (!m_started) {
            m_tokens = burst;
            m_started = true;
        } else {
            const std::chrono::duration<double> elapsed = now - m_last;
            m_tokens = std::min(burst, m_tokens + elapsed.count() * ratePerSecond);
        }
        m_last = now;
        if (m_tokens < 1.0) {
            return false;
        }
        m_tokens -= 1.0;
        return true;
    }

  private:
    Clock::time_point m_last{};
    double m_tokens = 0;
    bool m_started = false;
};

}  // namespace quorvane::net
