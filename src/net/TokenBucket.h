// A rate limit on what a peer sends: a burst of lines, then a steady rate. The rate and burst
// are passed in at each take, so ten thousand connections do not each carry a copy of them.
#pragma once

#include <algorithm>
#include <chrono>

namespace quorvane::net {

class TokenBucket {
  public:
    using Clock = std::chrono::steady_clock;

    // True when a line may pass. A rate of zero or less means no limit. `cost` counts what a
    // line weighs when the bucket holds bytes rather than lines.
    bool take(Clock::time_point now, double ratePerSecond, double burst, double cost = 1.0) {
        if (ratePerSecond <= 0) {
            return true;
        }
        refill(now, ratePerSecond, burst);
        if (m_tokens < cost) {
            return false;
        }
        m_tokens -= cost;
        return true;
    }

    // True when a take would pass, without taking.
    bool ready(Clock::time_point now, double ratePerSecond, double burst) {
        if (ratePerSecond <= 0) {
            return true;
        }
        refill(now, ratePerSecond, burst);
        return m_tokens >= 1.0;
    }

    // True when the bucket is back to its whole burst, so forgetting it changes nothing.
    bool full(Clock::time_point now, double ratePerSecond, double burst) const {
        return ratePerSecond <= 0 || tokensAt(now, ratePerSecond, burst) >= burst;
    }

  private:
    double tokensAt(Clock::time_point now, double ratePerSecond, double burst) const {
        if (!m_started) {
            return burst;
        }
        if (now <= m_last) {
            return m_tokens;
        }
        const std::chrono::duration<double> elapsed = now - m_last;
        return std::min(burst, m_tokens + elapsed.count() * ratePerSecond);
    }

    void refill(Clock::time_point now, double ratePerSecond, double burst) {
        m_tokens = tokensAt(now, ratePerSecond, burst);
        m_started = true;
        m_last = std::max(m_last, now);
    }

    Clock::time_point m_last{};
    double m_tokens = 0;
    bool m_started = false;
};

}  // namespace quorvane::net
