// Tests that change the network they run in do it in a namespace of their own, made by
// runInOwnNetwork (TestSupport.h): the test run outside starts this binary again inside, and
// the one run inside sets the namespace's loopback and firewall up. Also a command runner for
// the tools that do it (ip, nft, unshare).
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace quorvane::testing {

// The body of a test whose work runs in runInOwnNetwork's child, which must pass its one test:
// skipped where the namespace, its firewall rule or the child's tools cannot be had (a failure
// in CI), and inside the child itself.
void expectOneTestPassesInOwnNetwork(const char* variable, const QString& filter,
                                     std::chrono::milliseconds limit);

// Whether this process runs in the namespace runInOwnNetwork made, rather than by hand in the
// machine's own network, which the set-up below would change.
bool insideOwnNetwork(const char* variable);

// Inside the namespace: loopback up with each address on it, and the table `table` whose input
// chain "in" holds `rule`. The addresses are /32 each, so none is a secondary of another and a
// connection from one is seen coming from it. Skips the test where nft is missing.
void setUpLoopbackWithInputRule(const QStringList& addresses, const QString& table,
                                const QStringList& rule);
// The packets the counter of that rule has counted, or -1.
int inputRulePackets(const QString& table);
// Inside the namespace: unprivileged ICMP echo sockets for every group, as most desktop systems
// allow them. The setting is the namespace's own; the machine's stays as it is.
void allowUnprivilegedEchoSockets();
// Runs each command in turn; a test failure names the first that did not succeed.
void runEach(const QList<QStringList>& commands);

// A command run to its end: whether it started, its exit code (-1 when it did not start, crashed
// or ran out of time) and what it wrote, both channels together.
struct CommandRun {
    bool started = false;
    int exitCode = -1;
    QString output;
};
CommandRun runCommand(
    const QStringList& command,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace quorvane::testing
