/*
 * Decides whether the chosen room kind is set up well enough to create a game. Each kind's config
 * keys and messages come from one KindSetup entry. Missing settings are reported as dialogs shown
 * one after another, while a path or folder missing on disk is reported in the lobby log. It stops
 * at the first group of problems, so later checks run only once earlier ones pass.
 */
#include "room/CreateRoomCheck.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"
#include "core/ProgramTitle.h"
#include "elements/Dialogs.h"
#include "elements/MessageLog.h"

#include <QFileInfo>
#include <QStringList>

namespace quorvane {

namespace {

// Holds one room kind's config key names and its two two-line messages.
struct KindSetup {
    const char* portName;  // as the messages name it
    const char* pathKey;
    const char* enabledKey;
    const char* folderKey;
    bool executableFirst;  // which of the two existence checks comes first
    const char* executableLines[2];
    const char* folderLines[2];
};

// The entries are built once, on first call. hDuke, and any value the switch does not list, fall
// through to the hDuke entry.
const KindSetup& setupOf(RoomKind kind) {
    static const KindSetup hDuke{"hDuke",
                                 "hDuke Path",
                                 "hDuke Checkbox",
                                 "Duke3d Usermaps Path",
                                 true,
                                 {"The SourcePort for the hDuke settings is invalid.",
                                  "Please configure your hDuke settings."},
                                 {"Your Duke Nukem 3D UserMaps folder is invalid.",
                                  "Please configure your UserMap folder settings to store maps."}};
    static const KindSetup netDuke32{
        "NetDuke32",
        "NetDuke32 Path",
        "NetDuke32 Checkbox",
        "Duke3d Usermaps Path",
        false,
        {"Your NetDuke32 SourcePort location is invalid.",
         "Please check your Duke Nukem 3D NetDuke32 path settings."},
        {"Your Duke Nukem 3D UserMaps location is invalid.",
         "Please check your Duke Nukem 3D UserMaps folder location settings."}};
    static const KindSetup nBlood{"NBlood",
                                  "nBlood Path",
                                  "nBlood Checkbox",
                                  "Blood Usermaps Path",
                                  false,
                                  {"Your NBlood SourcePort location is invalid.",
                                   "Please check your Blood NBlood path settings."},
                                  {"Your Blood UserMaps location is invalid.",
                                   "Please check your Blood UserMaps folder location settings."}};
    switch (kind) {
        case RoomKind::hDuke:
            break;
        case RoomKind::OldMP:
            return netDuke32;
        case RoomKind::NBlood:
            return nBlood;
    }
    return hDuke;
}

// Surrounds the two lines with blank lines so the block stands apart in the log.
void logBlock(MessageLog& log, const char* const (&lines)[2]) {
    log.append(QString());
    log.append(QString::fromLatin1(lines[0]));
    log.append(QString::fromLatin1(lines[1]));
    log.append(QString());
}

// Shows the texts one after the other, each once the one before is closed.
void showInTurn(Dialogs& dialogs, QStringList texts) {
    if (texts.isEmpty()) {
        return;
    }
    // The callback keeps its own copy of the remaining texts but refers to dialogs, which must
    // outlive the whole chain.
    const QString text = texts.takeFirst();
    dialogs.showMessage(QString::fromLatin1(kProgramTitle), text, Dialogs::Icon::None,
                        [&dialogs, texts] { showInTurn(dialogs, texts); });
}

}  // namespace

bool checkCreateRoomSetup(RoomKind kind, const ConfigStore& config, Dialogs& dialogs,
                          MessageLog& lobbyLog) {
    const KindSetup& setup = setupOf(kind);
    const QString& section = configsection::kGamePath;
    const QString name = QString::fromLatin1(setup.portName);
    // An absent file reads as all defaults: nothing enabled, no path, no folder.
    const bool enabled = config.readBool(section, QString::fromLatin1(setup.enabledKey), false);
    const QString path = config.readText(section, QString::fromLatin1(setup.pathKey));

    // Both the enabled message and the path message are gathered, so a player missing both sees
    // two dialogs in turn.
    QStringList messages;
    if (!enabled) {
        messages.append(
            QStringLiteral("You need to enable the %1 Source Port in the options!").arg(name));
    }
    if (path.isEmpty()) {
        messages.append(QStringLiteral("You need to configure %1 as a Source Port first before "
                                       "creating a game!")
                            .arg(name));
    }
    // Stops here, so the UserMaps folder is read only once the port is enabled and has a path.
    if (!messages.isEmpty()) {
        showInTurn(dialogs, messages);
        return false;
    }

    // The folder comes from the UserMaps section, not the game-path section.
    const QString folder =
        config.readText(configsection::kUsermaps, QString::fromLatin1(setup.folderKey));
    if (folder.isEmpty()) {
        showInTurn(dialogs, {QStringLiteral("You need to configure a UserMaps folder for maps in "
                                            "the settings before creating a game!")});
        return false;
    }

    // The path must name an existing file and the folder an existing directory.
    const bool executableFound = QFileInfo(path).isFile();
    const bool folderFound = QFileInfo(folder).isDir();
    // Runs the two checks in the kind's order. Example: hDuke has executableFirst true, so the
    // pair is {true, false} and a missing executable is logged before the folder is checked;
    // NetDuke32 and NBlood check the folder first. Only the first failure is logged.
    for (const bool executableCheck : {setup.executableFirst, !setup.executableFirst}) {
        if (executableCheck && !executableFound) {
            logBlock(lobbyLog, setup.executableLines);
            return false;
        }
        if (!executableCheck && !folderFound) {
            logBlock(lobbyLog, setup.folderLines);
            return false;
        }
    }
    // Reached only when every setting is present and both the executable and the folder exist on
    // disk.
    return true;
}

}  // namespace quorvane
