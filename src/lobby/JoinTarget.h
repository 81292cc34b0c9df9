// The room a join is heading for, handed to the member's room window. One record for the whole
// program: every join (rooms list, web link, typed address) overwrites it.
#pragma once

#include <QString>

namespace quorvane {

struct JoinTarget {
    QString hostAddress;
    QString roomPort;
    QString sourcePort;  // "hDuke", "NetDuke32" or "NBlood"
    // For the master server's password check.
    QString roomId;
    QString password;
    // The join asked the player for this room's password (it knew the room to be private).
    bool passwordGiven = false;
    // A web link or a typed address: no list row vouched for the room, so the room window may
    // ask the player for a password the host wants.
    bool fromLink = false;
    // A map the join downloaded from the map repository website for this room.
    QString downloadedMapPath = {};
};

}  // namespace quorvane
