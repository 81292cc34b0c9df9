// The lobby's web links: the "quorvex" scheme registered at start-up, and a room link joined
// from the command line or a chat.
#include "lobby/Lobby.h"

#include "lobby/WebLink.h"
#include "platform/UrlSchemeRegistration.h"

#include <QCoreApplication>

namespace quorvane {

void Lobby::WriteToRegistryDiscord() {
    platform::UrlSchemeTargets targets = platform::defaultUrlSchemeTargets();
    if (!m_options.applicationsFolder.isEmpty()) {
        targets.applicationsFolder = m_options.applicationsFolder;
    }
    if (!m_options.mimeAppsPath.isEmpty()) {
        targets.mimeAppsPath = m_options.mimeAppsPath;
    }
    const QString executable = m_options.executablePath.isEmpty()
                                   ? QCoreApplication::applicationFilePath()
                                   : m_options.executablePath;
    platform::registerUrlScheme(executable, targets);  // not writable: links just do not work
}

void Lobby::CheckLaunchParameters(const QStringList& arguments) {
    if (arguments.value(0) != QStringLiteral("-url")) {
        return;
    }
    m_log.append(QStringLiteral("Trying to join game room from web link click..."));
    const QString link = arguments.value(1);
    pressConnect([this, link] {
        if (!isConnected()) {
            return;
        }
        const WebLinkRoom room = parseWebLink(link);
        if (!room.valid) {
            m_log.append(QStringLiteral("The web link does not name a room that can be joined: ") +
                         link);
            return;
        }
        m_linkedRoomJoin.join(room.hostAddress, room.roomPort);
    });
}

void Lobby::openRoomLink(const QString& link) {
    CheckLaunchParameters({QStringLiteral("-url"), link});
}

}  // namespace quorvane
