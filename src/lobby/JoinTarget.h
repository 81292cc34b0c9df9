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
};

}  // namespace quorvane
