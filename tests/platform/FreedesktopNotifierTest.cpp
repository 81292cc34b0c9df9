// Desktop notes go nowhere, at once and without a word, where no session bus runs, and a
// peer's text reaches a note as text.
#include "platform/FreedesktopNotifier.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace quorvane::platform {
namespace {

class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(FreedesktopNotifierTest, WithoutASessionBusANoteGoesNowhereAtOnce) {
    const char* const addresses[] = {"unix:path=/nonexistent/quorvane-test-bus", ""};
    for (const char* address : addresses) {
        ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", address);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/nonexistent");
        FreedesktopNotifier notifier(QStringLiteral("Quorvane"));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 3; ++i) {
            notifier.notify(QStringLiteral("summary"), QStringLiteral("body"));
        }
        // Looked for once, not waited on: far below any bus time-out (25 s).
        EXPECT_LT(clock.elapsed(), 2000) << address;
    }
}

TEST(FreedesktopNotifierTest, ABodyIsTextCutToItsLimit) {
    EXPECT_EQ(FreedesktopNotifier::bodyText(QStringLiteral("bob: <b>hi</b> & <a href=x>")),
              QStringLiteral("bob: &lt;b&gt;hi&lt;/b&gt; &amp; &lt;a href=x&gt;"));
    EXPECT_EQ(FreedesktopNotifier::bodyText(QString(1000, u'x')).size(),
              FreedesktopNotifier::kMaxBody);
}

}  // namespace
}  // namespace quorvane::platform
