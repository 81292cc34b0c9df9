/*
 * Converts between a host's room advertisement, the 14-field room record the server makes from it,
 * and the rooms list that carries those records. Records go out as text from joinRoomRecord, which
 * buildNewRoomsListUpdate packs after the count; parseNewRoomsListUpdate splits the line back into
 * records by position alone through RoomRecord::fromFields. So the order in fields(), in
 * fromFields and in the list layout must stay the same.
 */
#include "net/MasterRoomRecord.h"

#include <algorithm>

namespace quorvane::net {

std::array<std::string, kRoomRecordFields> RoomRecord::fields() const {
    return {serverField0, hostAddress,  passwordProtected, roomName, game,   sourcePort,
            players,      map,          gameType,          skill,    inGame, roomId,
            roomPort,     serverField13};
}

RoomRecord RoomRecord::fromFields(const Fields& fields, std::size_t first) {
    RoomRecord record;
    // The pointers follow the order of fields() exactly, so a record read here lines up with one
    // written by joinRoomRecord; reorder both or neither.
    std::string* const targets[kRoomRecordFields] = {
        &record.serverField0, &record.hostAddress,  &record.passwordProtected,
        &record.roomName,     &record.game,         &record.sourcePort,
        &record.players,      &record.map,          &record.gameType,
        &record.skill,        &record.inGame,       &record.roomId,
        &record.roomPort,     &record.serverField13};
    for (std::size_t i = 0; i < kRoomRecordFields; ++i) {
        *targets[i] = fields.at(first + i);
    }
    return record;
}

std::string buildAdvertiseRoom(const RoomAdvertisement& room) {
    return joinFields({std::string(kAdvertiseRoom), room.hostNickname, room.passwordProtected,
                       room.roomPort, room.roomName, room.game, room.sourcePort, room.players,
                       room.map, room.gameType, room.skill, room.inGame, room.password});
}

RoomAdvertisement parseAdvertiseRoom(const Fields& fields) {
    // Fields 1 to 12 fill the members in declaration order, the order buildAdvertiseRoom writes
    // them; field 0 is the keyword.
    return {fields.at(1), fields.at(2), fields.at(3), fields.at(4),  fields.at(5),  fields.at(6),
            fields.at(7), fields.at(8), fields.at(9), fields.at(10), fields.at(11), fields.at(12)};
}

RoomRecord makeRoomRecord(const RoomAdvertisement& room, std::string hostAddress,
                          std::string roomId, std::string serverField0, std::string serverField13) {
    // The host's nickname and the password are not copied, and the room port moves from
    // advertisement field 3 to record field 12.
    RoomRecord record;
    record.serverField0 = std::move(serverField0);
    record.hostAddress = std::move(hostAddress);
    record.passwordProtected = room.passwordProtected;
    record.roomName = room.roomName;
    record.game = room.game;
    record.sourcePort = room.sourcePort;
    record.players = room.players;
    record.map = room.map;
    record.gameType = room.gameType;
    record.skill = room.skill;
    record.inGame = room.inGame;
    record.roomId = std::move(roomId);
    record.roomPort = room.roomPort;
    record.serverField13 = std::move(serverField13);
    return record;
}

std::string joinRoomRecord(const RoomRecord& record) {
    const auto fields = record.fields();
    return joinFields({fields.begin(), fields.end()});
}

CutList buildNewRoomsListUpdate(const std::vector<std::string>& joinedRecords,
                                std::size_t maxText) {
    // Same shape as the user lists: the count's width is reserved for the whole list.
    std::string prefix = std::string(kNewRoomsListUpdate) + kFieldSeparator;
    // Starts with the digits of the full record count, so a shorter real count only shortens the
    // line. Example: the 19-byte prefix plus "3" is 20; with maxText 100 and 40-byte records the
    // first reaches 61, the second would reach 102 and stops the loop, giving 61 bytes with count
    // 1.
    std::size_t length = prefix.size() + std::to_string(joinedRecords.size()).size();
    std::size_t count = 0;
    for (const std::string& record : joinedRecords) {
        // Stopping at the first record that does not fit keeps a leading run of the input; a
        // later, shorter record is never slipped in.
        if (length + 1 + record.size() > maxText) {
            break;
        }
        length += 1 + record.size();
        ++count;
    }
    CutList list;
    list.count = count;
    list.line = std::move(prefix);
    list.line.reserve(length);
    list.line.append(std::to_string(count));
    for (std::size_t i = 0; i < count; ++i) {
        list.line.push_back(kFieldSeparator);
        list.line.append(joinedRecords[i]);
    }
    return list;
}

std::vector<RoomRecord> parseNewRoomsListUpdate(const Fields& fields) {
    const std::optional<std::size_t> count = parseCount(fields.at(1));
    if (!count || fields.size() < 2) {
        return {};
    }
    // Each record takes 14 fields after the keyword and count, and leftovers short of a record are
    // dropped. Example: 35 fields with count 3 give min(3, 33 / 14) = 2 records.
    const std::size_t whole = (fields.size() - 2) / kRoomRecordFields;
    const std::size_t taken = std::min(*count, whole);
    std::vector<RoomRecord> records;
    records.reserve(taken);
    for (std::size_t k = 0; k < taken; ++k) {
        records.push_back(RoomRecord::fromFields(fields, 2 + kRoomRecordFields * k));
    }
    return records;
}

}  // namespace quorvane::net
