/*
 * Picks the address other machines on the network would use to reach this one, scanning interfaces
 * in the order Qt lists them and falling back to loopback.
 */
#include "platform/LocalAddress.h"

#include <QNetworkInterface>

namespace quorvane::platform {

QString localIPv4Address() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                // The first qualifying address wins, even when a later interface also has one.
                return address.toString();
            }
        }
    }
    return QStringLiteral("127.0.0.1");
}

}  // namespace quorvane::platform
