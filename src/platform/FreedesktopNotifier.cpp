#include "platform/FreedesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace quorvane::platform {

namespace {
const QString kConnectionName = QStringLiteral("quorvane-notifications");
// Milliseconds; -1 lets the service choose.
constexpr int kServiceChoosesTimeout = -1;
}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QString applicationName, QObject* parent)
    : QObject(parent), m_applicationName(std::move(applicationName)) {}

QString FreedesktopNotifier::bodyText(const QString& text) {
    return text.left(kMaxBody).toHtmlEscaped();
}

QString FreedesktopNotifier::sessionBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) {
        return address;
    }
    // Without the variable libdbus would try to start a bus of its own; only the usual socket
    // of a running one is taken.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket =
        runtime.isEmpty() ? QString() : QDir(runtime).filePath(QStringLiteral("bus"));
    if (!socket.isEmpty() && QFileInfo(socket).exists()) {
        return QStringLiteral("unix:path=") + socket;
    }
    return {};
}

void FreedesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!m_busReached) {
        const QString address = sessionBusAddress();
        m_busReached = !address.isEmpty() &&
                       QDBusConnection::connectToBus(address, kConnectionName).isConnected();
    }
    if (!*m_busReached) {
        return;
    }
    QDBusConnection bus(kConnectionName);
    if (!bus.isConnected()) {
        return;  // the bus went away; nobody is left to show the note
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << m_applicationName << 0u << QStringLiteral("quorvane") << summary.left(kMaxSummary)
         << bodyText(body) << QStringList() << QVariantMap() << kServiceChoosesTimeout;
    // Sent without waiting: with no service the bus answers with an error nobody reads.
    bus.send(call);
}

}  // namespace quorvane::platform
