/*
 * Spells a mapping's protocol for requests and descriptions: "UDP" for Udp, "TCP" otherwise.
 */
#include "platform/PortMapper.h"

namespace quorvane::platform {

QString protocolName(MappedProtocol protocol) {
    return protocol == MappedProtocol::Udp ? QStringLiteral("UDP") : QStringLiteral("TCP");
}

}  // namespace quorvane::platform
