// Asking the home router to forward ports to this machine. The request is handed over at once
// and answered later on the event loop, so the caller never waits for the network; tests put a
// scripted mapper in place of the router.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace quorvane::platform {

enum class MappedProtocol { Tcp, Udp };

// One forwarding rule. It is always requested enabled and permanent: the program never removes
// it, and a later start asks for it again.
struct PortMapping {
    quint16 externalPort = 0;
    MappedProtocol protocol = MappedProtocol::Tcp;
    quint16 internalPort = 0;
    QString internalClient;  // dotted IPv4 address of this machine
    QString description;
};

struct PortMappingOutcome {
    enum class Stop {
        None,       // every mapping was added
        NoGateway,  // no internet gateway answered, or the device that did is not one
        Refused,    // the gateway refused mapping number `added` (counting from 0)
    };
    int added = 0;  // mappings added, from the first on
    Stop stop = Stop::None;
    QString detail;  // what went wrong, for whoever looks into it; never shown to the player
};

QString protocolName(MappedProtocol protocol);

class PortMapper : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Requests the mappings in order and stops at the first one that fails; the remaining ones
    // are never requested. Returns at once; finished() follows, later, from the event loop.
    virtual void addMappings(const QList<PortMapping>& mappings) = 0;

  Q_SIGNALS:
    void finished(const quorvane::platform::PortMappingOutcome& outcome);
};

}  // namespace quorvane::platform

Q_DECLARE_METATYPE(quorvane::platform::PortMappingOutcome)
