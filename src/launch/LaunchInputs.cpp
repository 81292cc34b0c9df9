/*
 * Copies a room window's settings list and member table into plain rows, one per table row and in
 * table order, so a plan is built from values that later edits to the tables cannot change.
 */
#include "launch/LaunchInputs.h"

#include "elements/Table.h"
#include "roomdata/MemberTable.h"

namespace quorvane {

RoomSettings roomSettingsOf(const Table& settingsList) {
    RoomSettings rows;
    for (int row = 0; row < settingsList.rowCount(); ++row) {
        rows.append({settingsList.cell(row, 0), settingsList.cell(row, 1)});
    }
    return rows;
}

QVector<MemberAddresses> memberAddressesOf(const MemberTable& members) {
    QVector<MemberAddresses> rows;
    for (int row = 0; row < members.rowCount(); ++row) {
        // The braces fill MemberAddresses by position, so the column order here must match the
        // field order localIp, remoteIp, remotePort, udpPort.
        rows.append(
            {members.cell(row, membercol::kLocalIps), members.cell(row, membercol::kRemoteIps),
             members.cell(row, membercol::kRemotePort), members.cell(row, membercol::kUdpPort)});
    }
    return rows;
}

}  // namespace quorvane
