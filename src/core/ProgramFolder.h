// Where the program keeps its own files ("quorv.cfg", "GeoLite2-Country.mmdb", "updater"). A
// copy unpacked into a folder of its own keeps them beside the executable; an installed one
// (say in /usr/bin) keeps them in the user's configuration folder.
#pragma once

#include <QString>

namespace quorvane {

// The rule itself: the executable's folder when it is the program's own and can be written,
// else the user's folder.
QString chooseProgramFolder(const QString& executableFolder, bool executableFolderWritable,
                            const QString& userConfigFolder);

// Whether the executable sits in an installed layout: its desktop entry in the share folder
// beside its bin folder. Root can write /usr/bin, yet files left there belong to no package.
bool isInstalledProgramFolder(const QString& executableFolder);

// The rule applied to this machine: the user's folder is QStandardPaths::AppConfigLocation
// (so the application name must be set first), created when it is chosen and missing.
QString programFolder(const QString& executableFolder);

}  // namespace quorvane
