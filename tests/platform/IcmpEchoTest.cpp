// ICMP echo against the real network stack: replies from loopback with each socket kind the
// system allows, probes out at once, requests that cannot be sent, and time-outs (inside a
// network namespace of the test's own, where nothing else is disturbed).
#include "platform/IcmpEcho.h"
#include "support/OwnNetwork.h"
#include "support/TestSupport.h"

#include <iostream>

#include <map>

namespace quorvane::testing {
namespace {

using platform::EchoResult;
using platform::IcmpEcho;
using Kind = IcmpEcho::SocketKind;
using Outcome = EchoResult::Outcome;

// One reported result: the target text as it was given to send, and its outcome.
struct Finished {
    QString target;
    EchoResult result;
};

// Collects what an echo client reports, by probe number.
class EchoRecorder {
  public:
    // Stores each result under its probe number; a probe reported a second time fails the test at
    // once.
    explicit EchoRecorder(IcmpEcho& echo) {
        QObject::connect(&echo, &IcmpEcho::finished, &echo,
                         [this](quint64 probe, const QString& target, EchoResult result) {
                             EXPECT_FALSE(m_finished.contains(probe)) << "reported twice";
                             m_finished[probe] = {target, result};
                         });
    }
    // Passes count and the time limit (30 s unless given) to waitUntil, with a predicate on the
    // number of results received so far.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return waitUntil([&] { return m_finished.size() >= count; }, limit);
    }
    // std::map's operator[] inserts a default entry for an unknown probe, so asking for a probe
    // that was never reported gives an empty target and a default result.
    const Finished& operator[](quint64 probe) { return m_finished[probe]; }
    std::size_t size() const { return m_finished.size(); }

  private:
    std::map<quint64, Finished> m_finished;
};

const char* kindName(Kind kind) {
    // Anything other than Datagram is named "raw", None included.
    return kind == Kind::Datagram ? "datagram" : "raw";
}

// Runs the echo tests that need a network of their own in a child in a new network namespace.
constexpr const char* kOwnNetworkVariable = "QUORVANE_ECHO_OWN_NETWORK";

// Runs in every test that wants replies from loopback for one given socket kind.
void expectLoopbackReplies(Kind kind) {
    // Only the requested kind is offered. If the system will not give it, the client ends up with
    // another kind, and the test is skipped with the reason.
    IcmpEcho echo({kind});
    if (echo.socketKind() != kind) {
        // GTEST_SKIP inside this helper returns from the helper and marks the calling test as
        // skipped.
        GTEST_SKIP() << "no " << kindName(kind)
                     << " ICMP socket here: " << echo.socketProblem().toStdString();
    }
    EchoRecorder recorder(echo);
    // Several probes out at once, to one address and another, by address and by name: each is
    // answered for itself.
    const QStringList targets{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("127.0.0.2"), QStringLiteral("localhost")};
    std::map<quint64, QString> sent;
    for (const QString& target : targets) {
        sent[echo.send(target)] = target;
    }
    ASSERT_EQ(sent.size(), 4u);
    ASSERT_TRUE(recorder.waitFor(4));
    for (const auto& [probe, target] : sent) {
        EXPECT_EQ(recorder[probe].target, target);
        EXPECT_EQ(recorder[probe].result.outcome, Outcome::Reply) << target.toStdString();
        EXPECT_GE(recorder[probe].result.milliseconds, 0);
        // Loopback replies are expected well inside a second, and never with a negative time.
        EXPECT_LT(recorder[probe].result.milliseconds, 1000);
    }
    // Every probe has been settled, so nothing is left waiting.
    EXPECT_EQ(echo.pendingCount(), 0);
}

// A reply as the peer would send it: the request with type 0 and the checksum made again.
QByteArray replyTo(const QByteArray& request) {
    // The copy keeps the identifier, sequence and payload; only the type and checksum change.
    QByteArray reply = request;
    reply[0] = 0;
    // The checksum field is zeroed before summing, since the checksum is computed over the packet
    // with that field at zero.
    reply[2] = reply[3] = 0;
    quint32 sum = 0;
    // Sums big-endian 16-bit words. A packet of odd length leaves its last byte out of the sum.
    for (int i = 0; i + 1 < reply.size(); i += 2) {
        sum += (quint8(reply[i]) << 8) | quint8(reply[i + 1]);
    }
    // Folds carries back into the low 16 bits: for example, 0x1FFFE becomes 0xFFFE + 0x1 = 0xFFFF.
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    // The ones' complement of the folded sum is stored high byte first.
    reply[2] = char(~sum >> 8);
    reply[3] = char(~sum & 0xff);
    return reply;
}

// Builds an IPv4-style header of words 32-bit words, all zero except the version and header length
// in byte 0 and the protocol in byte 9 (1 is ICMP). For example, ipHeader(5) is 20 bytes starting
// 0x45.
QByteArray ipHeader(int words, char protocol = 1, char version = 4) {
    QByteArray header(words * 4, '\0');
    header[0] = char((version << 4) | words);
    header[9] = protocol;
    return header;
}

TEST(EchoPacketTest, ARequestCarriesItsNumbersAndAValidChecksum) {
    const QByteArray request = platform::echoRequestPacket(0x1234, 0xfedc);
    ASSERT_GE(request.size(), 8);
    // Type 8 is an echo request.
    EXPECT_EQ(request[0], 8);
    // Bytes 4 to 7 carry the identifier and then the sequence, each high byte first.
    EXPECT_EQ(request.mid(4, 4), QByteArray("\x12\x34\xfe\xdc", 4));
    // A peer echoes it back: its reply must parse with the same numbers.
    const auto parsed = platform::parseEchoReply(replyTo(request), false);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->identifier, 0x1234);
    EXPECT_EQ(parsed->sequence, 0xfedc);
    // Bytes from offset 8 on are the same for any identifier and sequence.
    EXPECT_EQ(platform::echoRequestPacket(1, 2).mid(8), platform::echoRequestPacket(3, 4).mid(8));
}

TEST(EchoPacketTest, OnlyWholeUndamagedEchoRepliesAreTaken) {
    const QByteArray reply = replyTo(platform::echoRequestPacket(7, 9));
    QByteArray damaged = reply;
    // Flips the lowest bit of a byte past the 8-byte header, so only the checksum can reveal the
    // damage.
    damaged[12] = char(damaged[12] ^ 0x01);
    QByteArray otherCode = reply;
    otherCode[1] = 1;
    struct Case {
        const char* what;
        QByteArray packet;
        bool withIpHeader;
        bool taken;
    };
    // Raw packets carry an IP header whose length comes from byte 0. A length below 5 words or
    // past the end of the packet, a version other than 4, or a protocol other than ICMP all reject
    // the packet. The same bytes read without an IP header start with 0x45, not type 0.
    const Case cases[] = {
        {"datagram reply", reply, false, true},
        {"raw reply", ipHeader(5) + reply, true, true},
        {"raw reply after IP options", ipHeader(7) + reply, true, true},
        {"request", platform::echoRequestPacket(7, 9), false, false},
        {"other code", otherCode, false, false},
        {"damaged", damaged, false, false},
        {"cut short", reply.left(7), false, false},
        {"empty", QByteArray(), false, false},
        {"empty raw", QByteArray(), true, false},
        {"IP header alone", ipHeader(5), true, false},
        {"IP header longer than the packet", ipHeader(15) + reply.left(8), true, false},
        {"IP header length below minimum", ipHeader(4) + QByteArray(4, '\0') + reply, true, false},
        {"not IPv4", ipHeader(5, 1, 6) + reply, true, false},
        {"not ICMP", ipHeader(5, 17) + reply, true, false},
        {"raw packet read as datagram", ipHeader(5) + reply, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::parseEchoReply(c.packet, c.withIpHeader).has_value(), c.taken)
            << c.what;
    }
}

}  // namespace
}  // namespace quorvane::testing

namespace quorvane::platform {
// Names the socket kind in test output.
inline void PrintTo(IcmpEcho::SocketKind kind, std::ostream* out) {
    *out << (kind == IcmpEcho::SocketKind::Datagram ? "datagram"
             : kind == IcmpEcho::SocketKind::Raw    ? "raw"
                                                    : "none");
}
}  // namespace quorvane::platform

namespace quorvane::testing {
namespace {

// Parameterized over socket kinds; each instance is named by kindName, so results read as datagram
// or raw.
class IcmpEchoKindTest : public ::testing::TestWithParam<Kind> {};

TEST_P(IcmpEchoKindTest, LoopbackAnswersEveryProbe) {
    expectLoopbackReplies(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, IcmpEchoKindTest,
                         ::testing::Values(Kind::Datagram, Kind::Raw),
                         [](const auto& info) { return std::string(kindName(info.param)); });

TEST(IcmpEchoTest, WhatCannotBeSentFailsWithoutWaiting) {
    IcmpEcho echo;
    EchoRecorder recorder(echo);
    // A blank address, a null string, an IPv6 address and a name under .invalid, which never
    // resolves, must each fail.
    const QStringList targets{QStringLiteral(" "), QString(), QStringLiteral("::1"),
                              QStringLiteral("no-such-host.invalid")};
    std::map<quint64, QString> sent;
    for (const QString& target : targets) {
        sent[echo.send(target)] = target;
        // The result never arrives from inside send(), so a caller can still connect to it.
        EXPECT_EQ(recorder.size(), 0u);
    }
    // Failures still count as pending until they are reported, which happens later from the event
    // loop.
    EXPECT_EQ(echo.pendingCount(), 4);
    ASSERT_TRUE(recorder.waitFor(4));
    for (const auto& [probe, target] : sent) {
        EXPECT_EQ(recorder[probe].target, target);
        EXPECT_EQ(recorder[probe].result.outcome, Outcome::Failed) << target.toStdString();
    }
    EXPECT_EQ(echo.pendingCount(), 0);
}

TEST(IcmpEchoTest, WithoutASocketEveryReadingIsATimeOut) {
    // An empty list offers no socket kind at all, so the client has none.
    IcmpEcho echo(QList<Kind>{});
    EXPECT_EQ(echo.socketKind(), Kind::None);
    EXPECT_FALSE(echo.socketProblem().isEmpty());
    EchoRecorder recorder(echo);
    const quint64 loopback = echo.send(QStringLiteral("127.0.0.1"));
    const quint64 blank = echo.send(QStringLiteral(" "));
    ASSERT_TRUE(recorder.waitFor(2));
    // A valid address with no socket is reported as a time-out, while blank text still fails on
    // its own, so the target is checked before the socket matters.
    EXPECT_EQ(recorder[loopback].result.outcome, Outcome::TimedOut);
    EXPECT_EQ(recorder[blank].result.outcome, Outcome::Failed);
}

TEST(IcmpEchoTest, InANetworkOfItsOwn) {
    // The child runs this same test binary with the variable set, and this check keeps it from
    // starting another child.
    if (qEnvironmentVariableIsSet(kOwnNetworkVariable)) {
        GTEST_SKIP() << "already inside";
    }
    // Runs only the tests of IcmpEchoOwnNetworkTest in the child, allowing 120 s. A non-empty
    // skipReason means the own network could not be set up here.
    const OwnNetworkRun run = runInOwnNetwork(
        kOwnNetworkVariable, QStringLiteral("IcmpEchoOwnNetworkTest.*"), std::chrono::seconds(120));
    if (!run.skipReason.isEmpty()) {
        GTEST_SKIP() << run.skipReason.toStdString();
    }
    const QString& output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
    // Both tests of the own-network suite must run and pass in the child; the child's output is
    // then copied to stdout so its details show up in this run's log.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 2 tests"))) << output.toStdString();
    std::cout << output.toStdString();
}

// Run only by the test above, inside its namespace: loopback up, unprivileged ICMP sockets
// allowed, and 10.77.0.0/24 routed into loopback where nothing answers for 10.77.0.2.
class IcmpEchoOwnNetworkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Stops the suite outside the child's namespace, so the ip commands below never run
        // against the machine's own network.
        ASSERT_TRUE(qEnvironmentVariableIsSet(kOwnNetworkVariable));
        runEach({{"ip", "link", "set", "lo", "up"},
                 {"ip", "addr", "add", "10.77.0.1/32", "dev", "lo"},
                 {"ip", "route", "add", "10.77.0.0/24", "dev", "lo"}});
        allowUnprivilegedEchoSockets();
    }
};

// The DISABLED_ prefix keeps these tests out of a normal run. With unprivileged sockets allowed, a
// client given no kind list is expected to choose the datagram kind.
TEST_F(IcmpEchoOwnNetworkTest, DISABLED_AnUnprivilegedSocketWhereTheSystemAllowsIt) {
    IcmpEcho echo;
    EXPECT_EQ(echo.socketKind(), Kind::Datagram) << echo.socketProblem().toStdString();
    expectLoopbackReplies(Kind::Datagram);
}

TEST_F(IcmpEchoOwnNetworkTest, DISABLED_ASilentAddressTimesOutWhileOthersAnswer) {
    // Both kinds are tried in turn, each with its own client and recorder.
    for (const Kind kind : {Kind::Datagram, Kind::Raw}) {
        IcmpEcho echo({kind});
        ASSERT_EQ(echo.socketKind(), kind) << echo.socketProblem().toStdString();
        EchoRecorder recorder(echo);
        const quint64 silent = echo.send(QStringLiteral("10.77.0.2"));
        const quint64 answering = echo.send(QStringLiteral("10.77.0.1"));
        ASSERT_TRUE(recorder.waitFor(2));
        // The silent probe is sent first, yet the answering one must still get its reply: a probe
        // waiting for a reply does not hold up the others.
        EXPECT_EQ(recorder[silent].result.outcome, Outcome::TimedOut) << kindName(kind);
        EXPECT_EQ(recorder[answering].result.outcome, Outcome::Reply) << kindName(kind);
    }
}

}  // namespace
}  // namespace quorvane::testing
