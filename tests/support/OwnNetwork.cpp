/*
 * Splits a namespace test into its two runs. Outside, expectOneTestPassesInOwnNetwork reruns the
 * binary through runInOwnNetwork and judges the child by its GoogleTest output. Inside, the set-up
 * helpers bring loopback up with its addresses and add an nftables table with one input rule,
 * whose counter inputRulePackets reads back. Every tool goes through runCommand. runEach stops at
 * the first command that fails.
 */
#include "support/OwnNetwork.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include <iostream>

namespace quorvane::testing {

void expectOneTestPassesInOwnNetwork(const char* variable, const QString& filter,
                                     std::chrono::milliseconds limit) {
    // The child runs with the variable set. Skipping there keeps this outer test from trying to
    // make a namespace again if the filter also matches it.
    if (qEnvironmentVariableIsSet(variable)) {
        GTEST_SKIP() << "already inside";
    }
    if (geteuid() != 0) {
        QUORVANE_SKIP_OUTSIDE_CI << "a network namespace with a firewall rule needs root";
    }
    const OwnNetworkRun run = runInOwnNetwork(variable, filter, limit);
    if (!run.skipReason.isEmpty()) {
        QUORVANE_SKIP_OUTSIDE_CI << run.skipReason.toStdString();
    }
    const std::string output = run.output.toStdString();
    // The child's one test skipped means what it needs was missing inside, so this test is skipped
    // too (failed in CI) and does not count as passing.
    if (run.output.contains(QLatin1String("[  SKIPPED ] 1 test"))) {
        QUORVANE_SKIP_OUTSIDE_CI << output;
    }
    // Both checks are needed: a filter that matches no test also exits 0, but prints "0 tests",
    // not "1 test.".
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output;
    // Echoes the child's log so it shows in this run's output even when everything passed.
    std::cout << output;
}

bool insideOwnNetwork(const char* variable) {
    // The variable alone could be set by hand in the machine's own network. Comparing this
    // process's namespace link with PID 1's tells the two apart.
    return qEnvironmentVariableIsSet(variable) &&
           QFileInfo(QStringLiteral("/proc/self/ns/net")).symLinkTarget() !=
               QFileInfo(QStringLiteral("/proc/1/ns/net")).symLinkTarget();
}

void setUpLoopbackWithInputRule(const QStringList& addresses, const QString& table,
                                const QStringList& rule) {
    // Running the version only probes whether nft can be started.
    if (!runCommand({QStringLiteral("nft"), QStringLiteral("--version")}).started) {
        GTEST_SKIP() << "nft is not installed (nftables)";
    }
    QList<QStringList> commands = {{"ip", "link", "set", "lo", "up"}};
    for (const QString& address : addresses) {
        commands.append({"ip", "addr", "add", address + "/32", "dev", "lo"});
    }
    commands.append({"nft", "add", "table", "ip", table});
    // Priority 0 on the input hook puts the rule in the path of every packet delivered in the
    // namespace, loopback included.
    commands.append(
        {"nft", "add", "chain", "ip", table, "in", "{ type filter hook input priority 0; }"});
    commands.append(QStringList{"nft", "add", "rule", "ip", table, "in"} + rule);
    runEach(commands);
}

int inputRulePackets(const QString& table) {
    const CommandRun listed = runCommand({"nft", "list", "chain", "ip", table, "in"});
    // For example, "counter packets 3 bytes 180" gives 3. A failed listing, or a rule without a
    // counter, gives -1.
    static const QRegularExpression kCounter(QStringLiteral("counter packets ([0-9]+)"));
    const QRegularExpressionMatch match = kCounter.match(listed.output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void allowUnprivilegedEchoSockets() {
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    ASSERT_TRUE(range.open(QIODevice::WriteOnly)) << range.errorString().toStdString();
    // The write must return 13, the whole line's byte count, so a short write fails as well.
    ASSERT_EQ(range.write("0 2147483647\n"), 13);
}

void runEach(const QList<QStringList>& commands) {
    for (const QStringList& command : commands) {
        const CommandRun done = runCommand(command);
        ASSERT_EQ(done.exitCode, 0)
            << command.join(u' ').toStdString() << ": " << done.output.toStdString();
    }
}

CommandRun runCommand(const QStringList& command, const QProcessEnvironment& environment,
                      std::chrono::milliseconds limit) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The first element is the program and the rest are its arguments, so the command must not be
    // empty.
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted()) {
        return {false, -1, command.first() + QStringLiteral(": ") + process.errorString()};
    }
    if (!process.waitForFinished(int(limit.count()))) {
        // Killed and waited on, so the process has ended before its partial output is read and the
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        return {true, -1,
                QStringLiteral("timed out: ") + command.join(u' ') + u'\n' +
                    QString::fromLocal8Bit(process.readAll())};
    }
    // A crash reports -1 rather than whatever exit code QProcess holds.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {true, code, QString::fromLocal8Bit(process.readAll())};
}

}  // namespace quorvane::testing
