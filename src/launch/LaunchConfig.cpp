#include "launch/LaunchConfig.h"

#include "core/ConfigSections.h"
#include "core/ConfigStore.h"

namespace quorvane {

namespace {}  // namespace

LaunchConfig readLaunchConfig(const ConfigStore& config) {
    LaunchConfig values;
    values.hDukePath = config.readText(configsection::kGamePath, QStringLiteral("hDuke Path"));
    values.netDuke32Path =
        config.readText(configsection::kGamePath, QStringLiteral("NetDuke32 Path"));
    values.nBloodPath = config.readText(configsection::kGamePath, QStringLiteral("nBlood Path"));
    values.duke3dUsermapsPath =
        config.readText(configsection::kUsermaps, QStringLiteral("Duke3d Usermaps Path"));
    values.bloodUsermapsPath =
        config.readText(configsection::kUsermaps, QStringLiteral("Blood Usermaps Path"));
    // An absent nickname and an empty one launch differently, so tell them apart: no stored
    // value can hold a line break.
    const QString absent = QStringLiteral("\n");
    const QString nickname =
        config.readText(QStringLiteral("Nicknames"), QStringLiteral("In-Game Nickname"), absent);
    if (nickname != absent) {
        values.inGameNickname = nickname;
    }
    return values;
}

}  // namespace quorvane
