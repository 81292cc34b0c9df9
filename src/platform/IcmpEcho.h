// ICMP echo (IPv4) for the members lists' "Ping" column. Asynchronous: a request is sent at
// once and its reply is read when the socket has data, so the event loop never waits for it.
// Any number of probes may be out at once; each keeps its own target, sequence number and
// start time. It uses an unprivileged ICMP datagram socket where the system allows it (on
// Linux, net.ipv4.ping_group_range), else a raw socket; with neither, every probe times out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;
class QTimer;

namespace quorvane::platform {

struct EchoResult {
    enum class Outcome {
        Reply,     // `milliseconds` from request to reply
        TimedOut,  // no reply within the limit, or no socket to send with
        Failed,    // could not be sent: a blank, an unresolvable name, not IPv4, refused
    };
    Outcome outcome = Outcome::Failed;
    qint64 milliseconds = 0;
};

// The wire form of an echo request: type 8, the checksum filled in, a fixed payload.
QByteArray echoRequestPacket(quint16 identifier, quint16 sequence);

struct EchoReplyHeader {
    quint16 identifier;
    quint16 sequence;
};

// The identifier and sequence number of an echo reply as a socket hands it over (a raw socket
// with the IP header in front); nullopt for anything else, cut short or damaged. Everything on
// the network can send us ICMP, so nothing is read beyond what arrived.
std::optional<EchoReplyHeader> parseEchoReply(QByteArrayView packet, bool startsWithIpHeader);

class IcmpEcho : public QObject {
    Q_OBJECT
  public:
    enum class SocketKind { Datagram, Raw, None };

    // Tries the datagram socket, then the raw one.
    explicit IcmpEcho(QObject* parent = nullptr);
    // Tries only the given kinds, in order (tests pin one down, or none).
    IcmpEcho(const QList<SocketKind>& tryInOrder, QObject* parent = nullptr);
    ~IcmpEcho() override;

    SocketKind socketKind() const { return m_kind; }
    // Why no socket could be opened (empty when one was).
    QString socketProblem() const { return m_socketProblem; }

    // Sends one echo request to `target` (a dotted IPv4 address or a name) and returns the
    // probe's number. Its result always arrives later through finished(), never from inside
    // this call; the reply is awaited for at most the echo time-out.
    quint64 send(const QString& target);

    qsizetype pendingCount() const { return m_pendingCount; }

  Q_SIGNALS:
    // A receiver that is done with the client releases it with deleteLater(), not delete.
    void finished(quint64 probe, const QString& target, quorvane::platform::EchoResult result);

  private:
    struct Probe {
        quint64 id = 0;
        QString target;
        quint32 address = 0;  // IPv4, host order
        QElapsedTimer started;
        QTimer* deadline = nullptr;
    };

    void openSocket(const QList<SocketKind>& tryInOrder);
    void startProbe(quint64 id, const QString& target, const QHostAddress& address);
    void readReplies();
    void handleReply(QByteArrayView packet, quint32 from);
    void finishProbe(quint16 sequence, EchoResult result);
    void finishLater(quint64 id, const QString& target, EchoResult result);
    quint16 nextFreeSequence();

    SocketKind m_kind = SocketKind::None;
    QString m_socketProblem;
    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
    quint16 m_identifier = 0;  // raw sockets see everybody's replies; ours carry this
    quint16 m_nextSequence = 0;
    quint64 m_nextProbe = 0;
    qsizetype m_pendingCount = 0;  // probes not yet reported, lookups and queued results included
    QHash<quint16, Probe> m_probes;
};

}  // namespace quorvane::platform

Q_DECLARE_METATYPE(quorvane::platform::EchoResult)
