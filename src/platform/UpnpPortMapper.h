// The router's UPnP Internet Gateway Device, reached with miniupnpc. Discovery and every request
// block, so they run on a worker thread; the outcome comes back by a queued signal.
#pragma once

#include "platform/PortMapper.h"

#include <chrono>

namespace quorvane::platform {

// How long discovery listens for gateways. Every search goes out at once and they share this
// one wait, so a network without a gateway costs at most about this long (twice it when a
// device answers at the last moment).
inline constexpr std::chrono::milliseconds kGatewayDiscoveryWait{1000};

// Blocking: finds the gateway and adds the mappings in order, stopping at the first failure.
// Runs on a worker; never call it on the event loop.
PortMappingOutcome addMappingsThroughGateway(const QList<PortMapping>& mappings,
                                             std::chrono::milliseconds discoveryWait);

class UpnpPortMapper : public PortMapper {
    Q_OBJECT
  public:
    explicit UpnpPortMapper(QObject* parent = nullptr);

    void addMappings(const QList<PortMapping>& mappings) override;
};

}  // namespace quorvane::platform
