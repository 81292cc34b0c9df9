// The context menu of the users list: a nickname is made a buddy or no longer one.
#pragma once

class QTableView;

namespace quorvane {

class Lobby;

inline constexpr const char* kAddBuddyCaption = "Add to buddies";
inline constexpr const char* kRemoveBuddyCaption = "Remove from buddies";

void addBuddiesMenu(QTableView* users, Lobby& lobby);

}  // namespace quorvane
