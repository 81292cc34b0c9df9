// Token buckets per remote address, for limits a peer must not escape by reconnecting: a bucket
// outlives the address's connections and is forgotten only once it has refilled, when
// forgetting it changes nothing. The map is swept when it has doubled, so its size follows the
// addresses that are actually being limited.
#pragma once

#include "net/TokenBucket.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace quorvane::master {

class AddressBuckets {
  public:
    using Clock = net::TokenBucket::Clock;

    net::TokenBucket& at(const std::string& address, Clock::time_point now, double rate,
                         double burst) {
        if (m_buckets.size() >= m_pruneAt) {
            std::erase_if(m_buckets,
                          [&](auto& entry) { return entry.second.full(now, rate, burst); });
            m_pruneAt = std::max<std::size_t>(kMinPruneAt, 2 * m_buckets.size());
        }
        return m_buckets[address];
    }

    std::size_t size() const { return m_buckets.size(); }

  private:
    static constexpr std::size_t kMinPruneAt = 1024;
    std::unordered_map<std::string, net::TokenBucket> m_buckets;
    std::size_t m_pruneAt = kMinPruneAt;
};

}  // namespace quorvane::master
