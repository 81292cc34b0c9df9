// Fixtures shared by the test binaries: a temporary folder per test, and waiting on the event
// loop until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quorvane::testing {

// Pumps the event loop until condition() holds or the time is up; returns whether it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Pumps the event loop for the given time.
void pumpEvents(std::chrono::milliseconds duration);

// Whether the tests run in CI (the CI variable is set), where root, network namespaces and the
// display stack are always there.
bool runningInCi();

// This test binary run again inside a network namespace of its own (`unshare --net`), for tests
// that change the network they run in. The child runs the tests matching filter, disabled ones
// included, with the environment variable named set so they know they are inside.
struct OwnNetworkRun {
    QString skipReason;  // why no namespace could be made; nothing ran then
    int exitCode = -1;
    QString output;
};
OwnNetworkRun runInOwnNetwork(const char* variable, const QString& filter,
                              std::chrono::milliseconds limit);

// A test with its own empty folder, removed afterwards.
class SandboxTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_sandbox.isValid()); }
    QString sandboxPath(const QString& name = {}) const {
        return name.isEmpty() ? m_sandbox.path() : QDir(m_sandbox.path()).filePath(name);
    }
    // Writes a file in the sandbox and returns its path.
    QString writeFile(const QString& name, const QByteArray& content) const;
    QByteArray readFile(const QString& name) const;

  private:
    QTemporaryDir m_sandbox;
};

}  // namespace quorvane::testing

// Skips a test whose machine lacks what it needs (root, network namespaces, a tool), with the
// reason streamed after it; in CI, where everything is there, the same condition is a failure,
// so a test meant to run there cannot quietly stop running.
#define QUORVANE_SKIP_OUTSIDE_CI                                         \
    switch (0)                                                           \
    case 0:                                                              \
    default:                                                             \
        if (::quorvane::testing::runningInCi())                          \
            GTEST_FAIL() << "CI must run this test, and it could not: "; \
        else                                                             \
            GTEST_SKIP()

// Lets GoogleTest print Qt strings in failure messages.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
