#include "platform/UpnpPortMapper.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QtConcurrent/QtConcurrentRun>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <array>

namespace quorvane::platform {

namespace {

// Only gateways are searched for: a search for every root device would also collect the
// network's printers and media players, and their descriptions would be fetched one by one.
// IGDv2 devices answer the v1 searches as well; the v2 one is for those that answer exactly.
constexpr std::array<const char*, 5> kGatewaySearches = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANPPPConnection:1",
    nullptr,
};

// UPNP_GetValidIGD's answers. From API 18 on, a connected gateway with a private external
// address has an answer of its own, and the unknown device moves up one.
#if MINIUPNPC_API_VERSION >= 18
constexpr int kUnknownDevice = 4;
#else
constexpr int kUnknownDevice = 3;
#endif

// A gateway that says it is not connected may still forward: it gets asked, and its answer to
// the first mapping decides.
bool isGateway(int validity) {
    return validity >= 1 && validity < kUnknownDevice;
}

int findGateway(UPNPDev* devices, UPNPUrls& urls, IGDdatas& data) {
    char lanAddress[64] = {};
#if MINIUPNPC_API_VERSION >= 18
    char wanAddress[64] = {};
    return UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress, wanAddress,
                            sizeof wanAddress);
#else
    return UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
#endif
}

QString describe(const PortMapping& mapping) {
    return QStringLiteral("%1 %2 -> %3:%4")
        .arg(protocolName(mapping.protocol))
        .arg(mapping.externalPort)
        .arg(mapping.internalClient)
        .arg(mapping.internalPort);
}

// Everything handed to miniupnpc goes into a SOAP body unescaped: only numbers, a dotted
// address and plain descriptions get that far.
bool isSafeRequest(const PortMapping& mapping) {
    const QHostAddress client(mapping.internalClient);
    if (client.protocol() != QAbstractSocket::IPv4Protocol ||
        client.toString() != mapping.internalClient) {
        return false;
    }
    for (const QChar c : mapping.description) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == u'<' || c == u'>' || c == u'&') {
            return false;
        }
    }
    return mapping.externalPort != 0 && mapping.internalPort != 0;
}

}  // namespace

PortMappingOutcome addMappingsThroughGateway(const QList<PortMapping>& mappings,
                                             std::chrono::milliseconds discoveryWait) {
    using Stop = PortMappingOutcome::Stop;
    PortMappingOutcome outcome;
    int error = 0;
    // The last argument sends every search before listening, so they share one wait.
    UPNPDev* devices = upnpDiscoverDevices(kGatewaySearches.data(), int(discoveryWait.count()),
                                           nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error, 1);
    if (!devices) {
        outcome.stop = Stop::NoGateway;
        outcome.detail = QStringLiteral("no UPnP device answered (discovery error %1)").arg(error);
        return outcome;
    }
    UPNPUrls urls = {};
    IGDdatas data = {};
    const int validity = findGateway(devices, urls, data);
    freeUPNPDevlist(devices);
    if (!isGateway(validity)) {
        FreeUPNPUrls(&urls);
        outcome.stop = Stop::NoGateway;
        outcome.detail = QStringLiteral("no internet gateway among the devices (%1)").arg(validity);
        return outcome;
    }
    for (const PortMapping& mapping : mappings) {
        if (!isSafeRequest(mapping)) {
            outcome.stop = Stop::Refused;
            outcome.detail = QStringLiteral("not requested: %1").arg(describe(mapping));
            break;
        }
        const QByteArray external = QByteArray::number(mapping.externalPort);
        const QByteArray internal = QByteArray::number(mapping.internalPort);
        const QByteArray client = mapping.internalClient.toLatin1();
        const QByteArray description = mapping.description.toLatin1();
        const QByteArray protocol = protocolName(mapping.protocol).toLatin1();
        // Lease "0": the mapping stays until the router drops it (IGDv2 routers cap it at a
        // week); nothing here ever removes it.
        const int result = UPNP_AddPortMapping(
            urls.controlURL, data.first.servicetype, external.constData(), internal.constData(),
            client.constData(), description.constData(), protocol.constData(), nullptr, "0");
        if (result != UPNPCOMMAND_SUCCESS) {
            const char* reason = strupnperror(result);
            outcome.stop = Stop::Refused;
            outcome.detail = QStringLiteral("%1 refused: %2 %3")
                                 .arg(describe(mapping))
                                 .arg(result)
                                 .arg(QString::fromLatin1(reason ? reason : ""));
            break;
        }
        ++outcome.added;
    }
    FreeUPNPUrls(&urls);
    return outcome;
}

UpnpPortMapper::UpnpPortMapper(QObject* parent) : PortMapper(parent) {
    qRegisterMetaType<PortMappingOutcome>();
}

void UpnpPortMapper::addMappings(const QList<PortMapping>& mappings) {
    // The watcher belongs to this object: a mapper that goes away first is told nothing.
    auto* watcher = new QFutureWatcher<PortMappingOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const PortMappingOutcome outcome = watcher->result();
        watcher->deleteLater();
        Q_EMIT finished(outcome);
    });
    watcher->setFuture(
        QtConcurrent::run(addMappingsThroughGateway, mappings, kGatewayDiscoveryWait));
}

}  // namespace quorvane::platform
