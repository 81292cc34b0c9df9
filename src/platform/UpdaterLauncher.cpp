/*
 * Names the updater executable for the platform and starts it detached with no arguments.
 */
#include "platform/UpdaterLauncher.h"

#include <QFileInfo>
#include <QProcess>

namespace quorvane::platform {

QString updaterFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("updater.exe");
#else
    return QStringLiteral("updater");
#endif
}

bool startUpdater(const QString& path) {
    // Runs in the updater's own folder; returns false when the process cannot be started.
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

}  // namespace quorvane::platform
