// A hosted room as the master server lists it: the host's "AdvertiseRoom" and the 14-field
// record of "NewRoomsListUpdate" made from it. Lobbies show the record's fields by position, so
// the mapping from advertisement to record lives here, next to the list reader.
#pragma once

#include "net/Fields.h"
#include "net/MasterMessages.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace quorvane::net {

inline constexpr std::size_t kRoomRecordFields = 14;

// "AdvertiseRoom" fields 1 to 12, in order.
struct RoomAdvertisement {
    std::string hostNickname;
    std::string passwordProtected;  // "1" or "0"
    std::string roomPort;
    std::string roomName;
    std::string game;
    std::string sourcePort;
    std::string players;  // members "/" capacity
    std::string map;
    std::string gameType;
    std::string skill;
    std::string inGame;  // "Yes" or "No"
    std::string password;
};

// One room of "NewRoomsListUpdate", fields 0 to 13. The server fills fields 0 and 13 as it likes;
// lobbies do not use them.
struct RoomRecord {
    std::string serverField0;
    std::string hostAddress;
    std::string passwordProtected;
    std::string roomName;
    std::string game;
    std::string sourcePort;
    std::string players;
    std::string map;
    std::string gameType;
    std::string skill;
    std::string inGame;
    std::string roomId;
    std::string roomPort;
    std::string serverField13;

    std::array<std::string, kRoomRecordFields> fields() const;
    static RoomRecord fromFields(const Fields& fields, std::size_t first);
};

std::string buildAdvertiseRoom(const RoomAdvertisement& room);
RoomAdvertisement parseAdvertiseRoom(const Fields& fields);

// The record the server lists for an advertisement; the password never goes into it.
RoomRecord makeRoomRecord(const RoomAdvertisement& room, std::string hostAddress,
                          std::string roomId, std::string serverField0, std::string serverField13);

// A record's 14 fields joined with "~", ready to be placed in a rooms list.
std::string joinRoomRecord(const RoomRecord& record);

// "NewRoomsListUpdate" from records already joined by joinRoomRecord, cut to what fits.
CutList buildNewRoomsListUpdate(const std::vector<std::string>& joinedRecords,
                                std::size_t maxText = kMaxLineText);

// The records of a "NewRoomsListUpdate": the count is bounded by the whole records the line
// holds; a count that is not a number, or is 0, yields none.
std::vector<RoomRecord> parseNewRoomsListUpdate(const Fields& fields);

}  // namespace quorvane::net
