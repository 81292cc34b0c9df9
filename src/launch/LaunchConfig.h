// What the game launches read from the configuration file, read afresh for every launch.
#pragma once

#include <QString>

#include <optional>

namespace quorvane {

class ConfigStore;

struct LaunchConfig {
    QString hDukePath;                      // "GamePath" / "hDuke Path"
    QString netDuke32Path;                  // "GamePath" / "NetDuke32 Path"
    QString nBloodPath;                     // "GamePath" / "nBlood Path"
    QString duke3dUsermapsPath;             // "Usermaps Directorys" / "Duke3d Usermaps Path"
    QString bloodUsermapsPath;              // "Usermaps Directorys" / "Blood Usermaps Path"
    std::optional<QString> inGameNickname;  // "Nicknames" / "In-Game Nickname"; none when absent
};

LaunchConfig readLaunchConfig(const ConfigStore& config);

}  // namespace quorvane
