// What "Create room" hands on: one record for the whole run, overwritten by the next
// "Create room". A field a room kind does not take keeps the value of an earlier room.
#pragma once

#include <QString>

#include <array>

namespace quorvane {

struct RoomChoices {
    QString roomName;        // at most 255 characters
    QString sourcePortName;  // "hDuke", "NetDuke32" or "NBlood"
    QString maxPlayers;      // "1" to "16"
    QString password;        // at most 38 characters, may be empty
    bool passwordEnabled = false;
    bool mapFromBuiltInList = false;
    QString builtInMap;
    QString userMap;  // a file name, or "None"
    QString gameType;
    QString skill;
    QString spawn;
    bool spectate = false;
    QString team;       // may be empty; empty for NBlood
    QString fraglimit;  // "0" to "100"
    // "Force Respawn", "Disable Pistol Weapon", "Disable Coop View in all modes", "Disable change
    // team inside game", "Enable Chronometer", "Enable special Fragbar for Team Games", "Start
    // with all weapons", "Disable Expander in all weapons mode".
    std::array<bool, 8> hDukeOptions{};
    // "Disable Friendly Fire", "Enable Weapon Stay", "Allow Visibility Adjustment".
    std::array<bool, 3> netDuke32Options{};
    QString announcedGameType;  // set by hDuke rooms only; sent to members in "YourGameTypeIs"
};

}  // namespace quorvane
