// Where the lobby reaches the outside world. The defaults are the addresses compiled into the
// program; tests point every one of them at loopback servers and temporary folders.
#pragma once

#include "core/BuildConfig.h"

#include <QString>

namespace quorvane {

struct LobbyOptions {
    QString masterAddress = QString::fromLatin1(build::kMasterServerAddress);
    quint16 masterPort = build::kMasterServerPort;
    QString mapRepositoryUrl = QString::fromLatin1(build::kMapRepositoryUrl);
    QString websiteUrl = QString::fromLatin1(build::kWebsiteUrl);
    // Where the updater is looked for; empty: the working directory.
    QString updaterFolder;
    // The URL-scheme registration's targets; empty: the user's own folders.
    QString executablePath;
    QString applicationsFolder;
    QString mimeAppsPath;
};

}  // namespace quorvane
