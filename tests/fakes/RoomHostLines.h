// Lines a host sends, for tests that play the host: a whole hDuke room's settings and member
// rows in the form the room server builds them.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane::testing {

// The 17 settings rows of an hDuke room, as "RoomSettingsUpdate" carries them.
inline QString hDukeSettingsLine(const QString& gameType, const QString& players = "3/8") {
    const QStringList rows = {"Game",
                              "Duke Nukem 3D",
                              "SourcePort",
                              "hDuke",
                              "Map",
                              "E1L1: Hollywood Holocaust",
                              "Players",
                              players,
                              "Game Type",
                              gameType,
                              "Skill",
                              "No Monsters",
                              "Spawn",
                              "All",
                              "Connection",
                              "P2P",
                              "Fraglimit",
                              "25",
                              "ForceRespawn",
                              "Enabled",
                              "Disable Pistol",
                              "Disabled",
                              "Disable Coop View",
                              "Disabled",
                              "Disable Changing Teams",
                              "Disabled",
                              "Chronometer",
                              "Enabled",
                              "Special Fragbar",
                              "Disabled",
                              "Srart with all Weapons",
                              "Disabled",
                              "Disable Expander",
                              "Disabled"};
    return QStringLiteral("RoomSettingsUpdate~17~") + rows.join(u'~') + u'~';
}

// One member row of "UserRoomSettingsUpdate": ready icon, the seven cells, each ended by "~".
inline QString memberRowText(bool ready, const QString& nickname, const QString& os,
                             const QString& remoteAddress, const QString& localAddress,
                             const QString& team, const QString& remotePort,
                             const QString& udpPort = "23513") {
    return QStringList{ready ? "0" : "1", nickname, os,         remoteAddress,
                       localAddress,      team,     remotePort, udpPort}
               .join(u'~') +
           u'~';
}

inline QString memberListLine(const QStringList& rows) {
    return QStringLiteral("UserRoomSettingsUpdate~%1~").arg(rows.size()) + rows.join(QString());
}

// Host "Duke" (ready, no public address yet), then "Alice" and "Bob" of the test.
inline QString threePeopleLine(const QString& alicePort, bool aliceReady = false,
                               const QString& aliceTeam = " ") {
    return memberListLine(
        {memberRowText(true, "Duke", "Windows 10 64 bit ", " ", "192.168.1.5", "Team 1", ""),
         memberRowText(aliceReady, "Alice", "Debian GNU/Linux 12 (bookworm) 64 bit ", "203.0.113.7",
                       "10.0.0.2", aliceTeam, alicePort),
         memberRowText(false, "Bob", "Windows 7 32 Bit ", "198.51.100.20", "192.168.0.9", "Team 2",
                       "51234", "23600")});
}

}  // namespace quorvane::testing
