// The program's updater: a separate executable beside ours that replaces an outdated copy.
#pragma once

#include <QString>

namespace quorvane::platform {

// "updater.exe" on Windows, "updater" elsewhere.
QString updaterFileName();

// Starts the updater as a program of its own, in its own folder; it outlives us.
bool startUpdater(const QString& path);

}  // namespace quorvane::platform
