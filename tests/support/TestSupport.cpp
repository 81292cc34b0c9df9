/*
 * Holds the event-loop waits and the namespace rerun. waitUntil and pumpEvents both turn the loop
 * in 10 ms slices with a 1 ms sleep, so queued signals and socket reads reach the test's objects
 * while it waits. runInOwnNetwork restarts this binary under unshare and sorts the result into a
 * skip reason, a timeout note or an exit code.
 */
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QThread>

namespace quorvane::testing {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired()) {
            // One last check after the deadline, so a condition that came true during the final
            // slice still counts.
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool runningInCi() {
    return !qEnvironmentVariable("CI").isEmpty();
}

OwnNetworkRun runInOwnNetwork(const char* variable, const QString& filter,
                              std::chrono::milliseconds limit) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Disabled tests are run as well, so a test kept out of ordinary runs can still run in here.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--net"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=") + filter,
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    OwnNetworkRun run;
    if (!child.waitForStarted()) {
        run.skipReason = QStringLiteral("unshare is not available: ") + child.errorString();
        return run;
    }
    const bool finished = child.waitForFinished(static_cast<int>(limit.count()));
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    // exitCode stays -1 on a timeout.
    if (!finished) {
        run.output += QStringLiteral("\n(not finished in time)");
        return run;
    }
    run.exitCode = child.exitCode();
    // unshare itself refused (no privilege): no test started.
    if (run.exitCode != 0 && !run.output.contains(QLatin1String("[ RUN"))) {
        // A test that started and failed keeps its nonzero code and is not turned into a skip.
        run.skipReason =
            QStringLiteral("no network namespace of our own here: ") + run.output.trimmed();
    }
    return run;
}

void pumpEvents(std::chrono::milliseconds duration) {
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QString SandboxTest::writeFile(const QString& name, const QByteArray& content) const {
    const QString path = sandboxPath(name);
    QFile file(path);
    // Truncate makes a second write replace the content. A failed open is reported, and the write
    // is still attempted.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    return path;
}

QByteArray SandboxTest::readFile(const QString& name) const {
    QFile file(sandboxPath(name));
    // A missing file reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace quorvane::testing
