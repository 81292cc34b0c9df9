/*
 * Decides where the program keeps its own files: programFolder gathers the facts about the
 * executable's folder and the user's configuration folder, chooseProgramFolder applies the rule to
 * them, and the chosen folder is created before it is returned.
 */
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvane {

QString chooseProgramFolder(const QString& executableFolder, bool executableFolderWritable,
                            const QString& userConfigFolder) {
    // An empty user folder, which QStandardPaths gives when it finds no location, falls back to
    // the executable's folder even when that cannot be written.
    if (executableFolderWritable || userConfigFolder.isEmpty()) {
        return executableFolder;
    }
    return userConfigFolder;
}

bool isInstalledProgramFolder(const QString& executableFolder) {
    return QFileInfo::exists(
        QDir(executableFolder).filePath(QStringLiteral("../share/applications/quorvane.desktop")));
}

QString programFolder(const QString& executableFolder) {
    const QFileInfo info(executableFolder);
    const bool ownAndWritable =
        info.isDir() && info.isWritable() && !isInstalledProgramFolder(executableFolder);
    const QString chosen =
        chooseProgramFolder(executableFolder, ownAndWritable,
                            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // A folder that cannot be made shows up later as the usual "Unable to save" message.
    QDir().mkpath(chosen);
    return chosen;
}

}  // namespace quorvane
