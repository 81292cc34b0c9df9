// ICMP echo against the real network stack: replies from loopback with each socket kind the
// system allows, probes out at once, requests that cannot be sent, and time-outs (inside a
// network namespace of the test's own, where nothing else is disturbed).
#include "platform/IcmpEcho.h"
#include "support/TestSupport.h"

#include <QProcess>

#include <iostream>

#include <map>

namespace quorvane::testing {
namespace {

using platform::EchoResult;
using platform::IcmpEcho;
using Kind = IcmpEcho::SocketKind;
using Outcome = EchoResult::Outcome;

struct Finished {
    QString target;
    EchoResult result;
};

// Collects what an echo client reports, by probe number.
class EchoRecorder {
  public:
    explicit EchoRecorder(IcmpEcho& echo) {
        QObject::connect(&echo, &IcmpEcho::finished, &echo,
                         [this](quint64 probe, const QString& target, EchoResult result) {
                             EXPECT_FALSE(m_finished.contains(probe)) << "reported twice";
                             m_finished[probe] = {target, result};
                         });
    }
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return waitUntil([&] { return m_finished.size() >= count; }, limit);
    }
    const Finished& operator[](quint64 probe) { return m_finished[probe]; }
    std::size_t size() const { return m_finished.size(); }

  private:
    std::map<quint64, Finished> m_finished;
};

const char* kindName(Kind kind) {
    return kind == Kind::Datagram ? "datagram" : "raw";
}

// Runs the echo tests that need a network of their own in a child in a new network namespace.
constexpr const char* kOwnNetworkVariable = "QUORVANE_ECHO_OWN_NETWORK";

void expectLoopbackReplies(Kind kind) {
    IcmpEcho echo({kind});
    if (echo.socketKind() != kind) {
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
        EXPECT_LT(recorder[probe].result.milliseconds, 1000);
    }
    EXPECT_EQ(echo.pendingCount(), 0);
}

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
    const QStringList targets{QStringLiteral(" "), QString(), QStringLiteral("::1"),
                              QStringLiteral("no-such-host.invalid")};
    std::map<quint64, QString> sent;
    for (const QString& target : targets) {
        sent[echo.send(target)] = target;
        // The result never arrives from inside send(), so a caller can still connect to it.
        EXPECT_EQ(recorder.size(), 0u);
    }
    EXPECT_EQ(echo.pendingCount(), 4);
    ASSERT_TRUE(recorder.waitFor(4));
    for (const auto& [probe, target] : sent) {
        EXPECT_EQ(recorder[probe].target, target);
        EXPECT_EQ(recorder[probe].result.outcome, Outcome::Failed) << target.toStdString();
    }
    EXPECT_EQ(echo.pendingCount(), 0);
}

TEST(IcmpEchoTest, WithoutASocketEveryReadingIsATimeOut) {
    IcmpEcho echo(QList<Kind>{});
    EXPECT_EQ(echo.socketKind(), Kind::None);
    EXPECT_FALSE(echo.socketProblem().isEmpty());
    EchoRecorder recorder(echo);
    const quint64 loopback = echo.send(QStringLiteral("127.0.0.1"));
    const quint64 blank = echo.send(QStringLiteral(" "));
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder[loopback].result.outcome, Outcome::TimedOut);
    EXPECT_EQ(recorder[blank].result.outcome, Outcome::Failed);
}

TEST(IcmpEchoTest, InANetworkOfItsOwn) {
    if (qEnvironmentVariableIsSet(kOwnNetworkVariable)) {
        GTEST_SKIP() << "already inside";
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnNetworkVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--net"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=IcmpEchoOwnNetworkTest.*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForStarted()) {
        GTEST_SKIP() << "unshare is not available: " << child.errorString().toStdString();
    }
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    if (child.exitCode() != 0 && !output.contains("[ RUN")) {
        GTEST_SKIP() << "no network namespace of our own here: " << output.trimmed().toStdString();
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
    std::cout << output.toStdString();
}

// Run only by the test above, inside its namespace: loopback up, unprivileged ICMP sockets
// allowed, and 10.77.0.0/24 routed into loopback where nothing answers for 10.77.0.2.
class IcmpEchoOwnNetworkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(qEnvironmentVariableIsSet(kOwnNetworkVariable));
        run({"ip", "link", "set", "lo", "up"});
        run({"ip", "addr", "add", "10.77.0.1/32", "dev", "lo"});
        run({"ip", "route", "add", "10.77.0.0/24", "dev", "lo"});
        run({"sysctl", "-q", "-w", "net.ipv4.ping_group_range=0 2147483647"});
    }
    static void run(std::initializer_list<const char*> command) {
        QStringList arguments;
        for (const char* argument : command) {
            arguments << QString::fromLatin1(argument);
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(arguments.takeFirst(), arguments);
        ASSERT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString();
        ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    }
};

TEST_F(IcmpEchoOwnNetworkTest, DISABLED_AnUnprivilegedSocketWhereTheSystemAllowsIt) {
    IcmpEcho echo;
    EXPECT_EQ(echo.socketKind(), Kind::Datagram) << echo.socketProblem().toStdString();
    expectLoopbackReplies(Kind::Datagram);
}

TEST_F(IcmpEchoOwnNetworkTest, DISABLED_ASilentAddressTimesOutWhileOthersAnswer) {
    for (const Kind kind : {Kind::Datagram, Kind::Raw}) {
        IcmpEcho echo({kind});
        ASSERT_EQ(echo.socketKind(), kind) << echo.socketProblem().toStdString();
        EchoRecorder recorder(echo);
        const quint64 silent = echo.send(QStringLiteral("10.77.0.2"));
        const quint64 answering = echo.send(QStringLiteral("10.77.0.1"));
        ASSERT_TRUE(recorder.waitFor(2));
        EXPECT_EQ(recorder[silent].result.outcome, Outcome::TimedOut) << kindName(kind);
        EXPECT_EQ(recorder[answering].result.outcome, Outcome::Reply) << kindName(kind);
    }
}

}  // namespace
}  // namespace quorvane::testing
