/*
 * Sends ICMP echo requests over one nonblocking socket and matches the replies to their probes by
 * sequence number. send() resolves the target, then startProbe() writes the request and records a
 * Probe with a single-shot deadline in m_probes; readReplies() hands each arriving packet to
 * handleReply(), which checks it with parseEchoReply() and against the sender's address. Whichever
 * of reply or deadline comes first calls finishProbe(), which removes the probe so the other finds
 * nothing. Results settled before any packet goes out use finishLater() instead. m_pendingCount
 * rises once per send() and falls as each result is emitted.
 */
#include "platform/IcmpEcho.h"

#include "core/Timing.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quorvane::platform {
namespace {

constexpr quint8 kEchoRequest = 8;
constexpr quint8 kEchoReply = 0;
constexpr int kIcmpHeaderSize = 8;
constexpr std::array<char, 32> kPayload{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k',
                                        'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v',
                                        'w', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
// Replies read per wake-up, so a flood of foreign ICMP on a raw socket cannot hold the loop.
constexpr int kReadsPerWakeUp = 64;

// Network order puts the high byte first: bytes 0x12 0x34 read as 0x1234.
quint16 readBigEndian16(const unsigned char* bytes) {
    return static_cast<quint16>((bytes[0] << 8) | bytes[1]);
}

void writeBigEndian16(unsigned char* bytes, quint16 value) {
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value & 0xff);
}

// The Internet checksum (RFC 1071) over the whole ICMP message.
quint16 checksum(const unsigned char* bytes, std::size_t size) {
    // 32 bits leave room for the carries of many 16-bit words, folded back in below.
    quint32 sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        sum += readBigEndian16(bytes + i);
    }
    if (size % 2 != 0) {
        // An odd last byte counts as the high half of a word padded with zero: 0x41 adds 0x4100.
        sum += static_cast<quint32>(bytes[size - 1]) << 8;
    }
    // End-around carry: a sum of 0x1A2B3 folds to 0xA2B3 + 0x1 = 0xA2B4, and its complement 0x5D4B
    // is the checksum.
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<quint16>(~sum);
}

QString errorText(int error) {
    // strerror's text follows the C locale's encoding, hence the local 8-bit conversion.
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QByteArray echoRequestPacket(quint16 identifier, quint16 sequence) {
    // 8 header bytes plus the 32-byte payload, all zero to start; the code byte and the checksum
    // field stay zero until the checksum is written.
    QByteArray packet(kIcmpHeaderSize + static_cast<qsizetype>(kPayload.size()), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(packet.data());
    bytes[0] = kEchoRequest;
    writeBigEndian16(bytes + 4, identifier);
    writeBigEndian16(bytes + 6, sequence);
    std::memcpy(bytes + kIcmpHeaderSize, kPayload.data(), kPayload.size());
    // Written last, once every other byte is in place, since the checksum covers them all.
    writeBigEndian16(bytes + 2, checksum(bytes, static_cast<std::size_t>(packet.size())));
    return packet;
}

std::optional<EchoReplyHeader> parseEchoReply(QByteArrayView packet, bool startsWithIpHeader) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(packet.data());
    qsizetype size = packet.size();
    if (startsWithIpHeader) {
        constexpr qsizetype kMinimumIpHeader = 20;
        constexpr unsigned char kIcmpProtocol = 1;
        // The IP header's high nibble is the version and byte 9 the protocol; only IPv4 carrying
        // ICMP is read further.
        if (size < kMinimumIpHeader || (bytes[0] >> 4) != 4 || bytes[9] != kIcmpProtocol) {
            return std::nullopt;
        }
        // The low nibble counts 32-bit words: 0x45 gives 20 bytes, 0x46 gives 24 with options. A
        // length under 20 or past the received data is refused.
        const qsizetype headerSize = (bytes[0] & 0x0f) * 4;
        if (headerSize < kMinimumIpHeader || headerSize > size) {
            return std::nullopt;
        }
        bytes += headerSize;
        size -= headerSize;
    }
    // Type 0 with code 0 is an echo reply; anything shorter than an ICMP header is refused before
    // bytes 4 to 7 are read.
    if (size < kIcmpHeaderSize || bytes[0] != kEchoReply || bytes[1] != 0) {
        return std::nullopt;
    }
    // A whole message, checksum included, sums to zero.
    if (checksum(bytes, static_cast<std::size_t>(size)) != 0) {
        return std::nullopt;
    }
    return EchoReplyHeader{readBigEndian16(bytes + 4), readBigEndian16(bytes + 6)};
}

IcmpEcho::IcmpEcho(QObject* parent) : IcmpEcho({SocketKind::Datagram, SocketKind::Raw}, parent) {}

IcmpEcho::IcmpEcho(const QList<SocketKind>& tryInOrder, QObject* parent) : QObject(parent) {
    // Registered so EchoResult can travel through queued signal connections.
    qRegisterMetaType<EchoResult>();
    // A random identifier in 0 to 65535, so replies to other pingers on a raw socket are unlikely
    // to match ours.
    m_identifier = static_cast<quint16>(QRandomGenerator::global()->bounded(0x10000));
    openSocket(tryInOrder);
}

IcmpEcho::~IcmpEcho() {
    // The notifier goes first, so it never watches a descriptor that has been closed.
    delete m_notifier;
#ifdef Q_OS_LINUX
    if (m_socket >= 0) {
        ::close(m_socket);
    }
#endif
}

void IcmpEcho::openSocket(const QList<SocketKind>& tryInOrder) {
    QStringList problems;
#ifdef Q_OS_LINUX
    // The first kind that opens wins and returns at once, leaving m_socketProblem empty; each
    // failure adds its own reason, joined with "; ".
    for (const SocketKind kind : tryInOrder) {
        if (kind == SocketKind::None) {
            continue;
        }
        const int type = kind == SocketKind::Datagram ? SOCK_DGRAM : SOCK_RAW;
        const int socket = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (socket < 0) {
            problems << (kind == SocketKind::Datagram ? QStringLiteral("ICMP datagram socket: ")
                                                      : QStringLiteral("raw ICMP socket: ")) +
                            errorText(errno);
            continue;
        }
        if (kind == SocketKind::Raw) {
            // A raw socket gets every ICMP message the machine receives: let the system keep
            // everything but echo replies away from us.
            icmp_filter filter{};
            // On Linux a set bit in the filter drops that ICMP type, so every bit but the echo
            // reply's is set.
            filter.data = ~(1u << kEchoReply);
            ::setsockopt(socket, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
        }
        m_socket = socket;
        m_kind = kind;
        m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &IcmpEcho::readReplies);
        return;
    }
#else
    Q_UNUSED(tryInOrder)
    problems << QStringLiteral("ICMP echo is not available on this system");
#endif
    if (problems.isEmpty()) {
        // Reached when the list was empty or held only None.
        problems << QStringLiteral("no socket kind allowed");
    }
    m_socketProblem = problems.join(QStringLiteral("; "));
}

quint64 IcmpEcho::send(const QString& target) {
    // Probe numbers start at 1 and only grow.
    const quint64 id = ++m_nextProbe;
    ++m_pendingCount;
    // The single blank of an address not reported yet, like any other blank, names nobody.
    if (target.trimmed().isEmpty()) {
        finishLater(id, target, {EchoResult::Outcome::Failed, 0});
        return id;
    }
    QHostAddress address;
    // A literal address skips the lookup; an IPv6 literal gets through here and is failed in
    // startProbe().
    if (address.setAddress(target)) {
        startProbe(id, target, address);
        return id;
    }
    // The lookup is asynchronous; with this as context the callback is dropped if the object is
    // gone first. The first IPv4 address found is used.
    QHostInfo::lookupHost(target, this, [this, id, target](const QHostInfo& info) {
        for (const QHostAddress& found : info.addresses()) {
            if (found.protocol() == QAbstractSocket::IPv4Protocol) {
                startProbe(id, target, found);
                return;
            }
        }
        finishLater(id, target, {EchoResult::Outcome::Failed, 0});
    });
    return id;
}

void IcmpEcho::startProbe(quint64 id, const QString& target, const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (!isIPv4) {
        finishLater(id, target, {EchoResult::Outcome::Failed, 0});
        return;
    }
    if (m_socket < 0) {
        // With no socket nothing is sent, and the result is a time-out, as EchoResult describes.
        finishLater(id, target, {EchoResult::Outcome::TimedOut, 0});
        return;
    }
#ifdef Q_OS_LINUX
    // Drawn before sending; if sendto fails, the number is simply never stored.
    const quint16 sequence = nextFreeSequence();
    // A datagram socket puts its own identifier in; a raw one sends ours.
    const QByteArray packet = echoRequestPacket(m_identifier, sequence);

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    // toIPv4Address gives host order, the socket address wants network order.
    destination.sin_addr.s_addr = htonl(ipv4);

    Probe probe;
    probe.id = id;
    probe.target = target;
    probe.address = ipv4;
    // Started before sendto so the measured time includes sending.
    probe.started.start();
    const ssize_t sent =
        ::sendto(m_socket, packet.data(), packet.size(), 0,
                 reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    if (sent != static_cast<ssize_t>(packet.size())) {
        finishLater(id, target, {EchoResult::Outcome::Failed, 0});
        return;
    }
    // The deadline is armed only once the request is out; its lambda carries the sequence, not the
    // Probe.
    probe.deadline = new QTimer(this);
    probe.deadline->setSingleShot(true);
    connect(probe.deadline, &QTimer::timeout, this, [this, sequence] {
        finishProbe(sequence, {EchoResult::Outcome::TimedOut, 0});
    });
    probe.deadline->start(timing::scaled(timing::kIcmpEchoTimeout));
    // Keyed by sequence, the one number a datagram socket's reply is sure to carry back unchanged.
    m_probes.insert(sequence, probe);
#endif
}

quint16 IcmpEcho::nextFreeSequence() {
    // Only a probe still out holds its number; 65536 of them at once cannot happen.
    while (m_probes.contains(m_nextSequence)) {
        // Wraps from 65535 to 0 as a quint16, skipping numbers still held.
        ++m_nextSequence;
    }
    return m_nextSequence++;
}

void IcmpEcho::readReplies() {
#ifdef Q_OS_LINUX
    std::array<char, 2048> buffer;
    // Stops after kReadsPerWakeUp packets even if more are waiting.
    for (int i = 0; i < kReadsPerWakeUp; ++i) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t received = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                            reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            }
            continue;  // a reported network error is consumed by the read; go on
        }
        // The sender's address is turned to host order to compare with Probe::address.
        handleReply(QByteArrayView(buffer.data(), received), ntohl(from.sin_addr.s_addr));
    }
#endif
}

void IcmpEcho::handleReply(QByteArrayView packet, quint32 from) {
    // A raw socket delivers the IP header in front of the ICMP message; a datagram socket does
    // not.
    const std::optional<EchoReplyHeader> reply = parseEchoReply(packet, m_kind == SocketKind::Raw);
    if (!reply) {
        return;
    }
    // A datagram socket only sees replies to itself; a raw one sees everybody's.
    if (m_kind == SocketKind::Raw && reply->identifier != m_identifier) {
        return;
    }
    const auto found = m_probes.constFind(reply->sequence);
    // A reply must come from the address the probe was sent to, or it is ignored.
    if (found == m_probes.constEnd() || found->address != from) {
        return;
    }
    finishProbe(reply->sequence, {EchoResult::Outcome::Reply, found->started.elapsed()});
}

void IcmpEcho::finishProbe(quint16 sequence, EchoResult result) {
    const auto found = m_probes.find(sequence);
    if (found == m_probes.end()) {
        return;
    }
    // Copied before erase, which invalidates the iterator; the probe leaves the table before the
    // signal, so a late deadline or a duplicate reply finds nothing.
    const Probe probe = *found;
    m_probes.erase(found);
    probe.deadline->stop();
    // deleteLater rather than delete, since this may run inside that timer's own timeout.
    probe.deadline->deleteLater();
    --m_pendingCount;
    Q_EMIT finished(probe.id, probe.target, result);
}

void IcmpEcho::finishLater(quint64 id, const QString& target, EchoResult result) {
    // Queued with a zero delay so the result never arrives from inside send(); this as context
    // drops it if the object is destroyed first.
    QTimer::singleShot(0, this, [this, id, target, result] {
        --m_pendingCount;
        Q_EMIT finished(id, target, result);
    });
}

}  // namespace quorvane::platform
