// What a launch reads out of a room window's lists: the settings rows and the columns of the
// member rows that a plan needs, taken as a copy when the launch begins.
#pragma once

#include "launch/LaunchPlan.h"
#include "roomdata/RoomSettings.h"

#include <QVector>

namespace quorvane {

class MemberTable;
class Table;

// A (caption, value) list as the rows a plan reads by position.
RoomSettings roomSettingsOf(const Table& settingsList);
QVector<MemberAddresses> memberAddressesOf(const MemberTable& members);

}  // namespace quorvane
