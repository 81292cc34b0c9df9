#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvane {

QString chooseProgramFolder(const QString& executableFolder, bool executableFolderWritable,
                            const QString& userConfigFolder) {
    if (executableFolderWritable || userConfigFolder.isEmpty()) {
        return executableFolder;
    }
    return userConfigFolder;
}

QString programFolder(const QString& executableFolder) {
    const QFileInfo info(executableFolder);
    const bool writable = info.isDir() && info.isWritable();
    const QString chosen =
        chooseProgramFolder(executableFolder, writable,
                            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // A folder that cannot be made shows up later as the usual "Unable to save" message.
    QDir().mkpath(chosen);
    return chosen;
}

}  // namespace quorvane
