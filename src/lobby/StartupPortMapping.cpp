/*
 * Asks the router, once at start-up, to forward up to three ports to this machine and tells the
 * lobby log when all three were added. startupPortMappings turns the settled port texts into the
 * request list. run hands that list to the PortMapper, and mapperFinished takes the mapper's one
 * answer. m_running is the state they share: while it is set, afterEnd queues callbacks instead of
 * calling them, and mapperFinished clears it before emitting ended and draining that queue.
 */
#include "lobby/StartupPortMapping.h"

#include "elements/MessageLog.h"
#include "roomdata/RoomPorts.h"

#include <optional>

namespace quorvane {

namespace {

// Trimmed text of one to five ASCII digits only, so toInt cannot overflow or take a sign. A value
// must also be in range: "0" and "65536" both give nullopt.
std::optional<quint16> parsePort(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 5) {
        return std::nullopt;
    }
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const int value = digits.toInt();
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return quint16(value);
}

}  // namespace

QList<platform::PortMapping> startupPortMappings(const QString& localAddress,
                                                 const QString& gamePort, const QString& roomPort) {
    using platform::MappedProtocol;
    // The slots line up with `protocols` below: room port, then game port, then the fixed map file
    // port.
    const std::optional<quint16> ports[] = {parsePort(roomPort), parsePort(gamePort), kMapFilePort};
    // Members reach the map file server over TCP.
    const MappedProtocol protocols[] = {MappedProtocol::Tcp, MappedProtocol::Udp,
                                        MappedProtocol::Tcp};
    QList<platform::PortMapping> mappings;
    // A bad port stops the list instead of being skipped. With roomPort "7000" and gamePort "x",
    // only the room mapping is returned. With a bad room port the list is empty and run ends at
    // once.
    for (int index = 0; index < StartupPortMapping::kMappingCount; ++index) {
        if (!ports[index]) {
            break;
        }
        mappings.append({*ports[index], protocols[index], *ports[index], localAddress,
                         QString::fromLatin1(StartupPortMapping::kDescription)});
    }
    return mappings;
}

StartupPortMapping::StartupPortMapping(MessageLog& lobbyLog, platform::PortMapper* mapper,
                                       QObject* parent)
    : QObject(parent), m_lobbyLog(lobbyLog), m_mapper(mapper) {
    if (m_mapper) {
        connect(m_mapper, &platform::PortMapper::finished, this,
                &StartupPortMapping::mapperFinished);
    }
}

void StartupPortMapping::run(const QString& localAddress, const QString& gamePort,
                             const QString& roomPort) {
    // A second call while the mapper is busy is dropped, so it never gets an ended() of its own.
    if (m_running) {
        return;
    }
    // 127.0.0.1 is what the machine reports when it has no network at all.
    const QList<platform::PortMapping> mappings =
        localAddress == QStringLiteral("127.0.0.1")
            ? QList<platform::PortMapping>()
            : startupPortMappings(localAddress, gamePort, roomPort);
    // ended() is emitted synchronously here, before run returns, so it must be connected before
    // run is called.
    if (!m_mapper || mappings.isEmpty()) {
        Q_EMIT ended();
        return;
    }
    m_running = true;
    // Kept so the success line can require that all three mappings were actually asked for, not
    // just that all asked were added.
    m_requested = int(mappings.size());
    m_mapper->addMappings(mappings);
}

void StartupPortMapping::afterEnd(std::function<void()> next) {
    if (!m_running) {
        next();
        return;
    }
    m_afterEnd.push_back(std::move(next));
}

void StartupPortMapping::mapperFinished(const platform::PortMappingOutcome& outcome) {
    // Only a finished() that follows one of our own requests is handled; any other finished() from
    // a shared mapper is ignored.
    if (!m_running) {
        return;  // not ours
    }
    m_running = false;
    // Any shortfall prints nothing: two of three added, a shortened request list, or a stop
    // reason.
    if (m_requested == kMappingCount && outcome.added == kMappingCount &&
        outcome.stop == platform::PortMappingOutcome::Stop::None) {
        m_lobbyLog.append(QString::fromLatin1(kSuccessLine));
    }
    Q_EMIT ended();
    // The queue is moved out and cleared before the callbacks run. m_running is already false, so
    // an afterEnd made from inside a callback runs at once and does not land in the queue being
    // drained.
    auto waiting = std::move(m_afterEnd);
    m_afterEnd.clear();
    for (auto& next : waiting) {
        next();
    }
}

}  // namespace quorvane
