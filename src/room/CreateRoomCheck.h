// The checks a "Create a room" menu entry runs before the create-room window may open: the
// source port must be enabled and have a path, the user-map folder must be set, and both must
// exist. What is missing is said in message boxes or in the lobby's log.
#pragma once

#include "roomdata/RoomKind.h"

namespace quorvane {

class ConfigStore;
class Dialogs;
class MessageLog;

// Returns whether the set-up of kind is complete. Message boxes follow one another (the second
// opens once the first is closed); log blocks go to lobbyLog.
bool checkCreateRoomSetup(RoomKind kind, const ConfigStore& config, Dialogs& dialogs,
                          MessageLog& lobbyLog);

}  // namespace quorvane
