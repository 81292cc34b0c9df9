// Makes the operating system start this program with "-url" and the link when a "quorvex" link
// is opened. Registered for the current user only, and rewritten at every start so a moved
// program takes its links along.
#pragma once

#include <QString>

namespace quorvane::platform {

inline constexpr const char* kUrlScheme = "quorvex";
// The desktop entry that handles the scheme on Linux.
inline constexpr const char* kUrlSchemeDesktopFile = "quorvane-quorvex.desktop";

// Where the registration goes on Linux (unused on Windows, which uses the registry).
struct UrlSchemeTargets {
    QString applicationsFolder;  // the user's applications folder, for the desktop entry
    QString mimeAppsPath;        // the user's mimeapps.list
};

// The user's own folders (XDG data and config homes), never the system's.
UrlSchemeTargets defaultUrlSchemeTargets();

// The desktop entry that starts executable with "-url" and the link.
QString urlSchemeDesktopEntry(const QString& executable);

// mimeapps.list text with the scheme's default handler set, everything else kept.
QString withUrlSchemeDefault(const QString& mimeApps, const QString& desktopFile);

// Writes the registration; false when something could not be written.
bool registerUrlScheme(const QString& executable, const UrlSchemeTargets& targets);

}  // namespace quorvane::platform
