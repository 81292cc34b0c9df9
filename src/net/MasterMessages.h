// The lines spoken between the lobby and the master server, built and read as pure functions so
// the server and the program share one definition of every message. Builders return the text of
// a line without its CR LF; parsers take what a peer sent and never read past its end.
#pragma once

#include "net/Fields.h"
#include "net/LineCodec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::net {

// Keywords, compared exactly.
inline constexpr std::string_view kClientVersionCheck = "ClientVersionCheck";
inline constexpr std::string_view kAddNickName = "AddNickName";
inline constexpr std::string_view kGlobalchat = "Globalchat";
inline constexpr std::string_view kRequestRoomsList = "RequestRoomsList";
inline constexpr std::string_view kAdvertiseRoom = "AdvertiseRoom";
inline constexpr std::string_view kStopAdvertisingRoom = "StopAdvertisingRoom";
inline constexpr std::string_view kClientRequestRemoteIP = "ClientRequestRemoteIP";
inline constexpr std::string_view kCheckRoomPass = "CheckRoomPass";
inline constexpr std::string_view kUserListUpdate = "UserListUpdate";
inline constexpr std::string_view kUpdateTimedUserList = "UpdateTimedUserList";
inline constexpr std::string_view kWrongVersion = "WrongVersion";
inline constexpr std::string_view kNewRoomsListUpdate = "NewRoomsListUpdate";
inline constexpr std::string_view kYourRemoteIP = "YourRemoteIP";
inline constexpr std::string_view kRoomPassIncorrect = "RoomPassIncorrect";
inline constexpr std::string_view kRoomPassCorrect = "RoomPassCorrect";

// Beyond the designed conversation: a lobby of ours names the extensions it understands right
// after "AddNickName"; the server answers in kind, and only then speaks the extensions' lines.
// A lobby that never announces gets exactly the designed lines.
inline constexpr std::string_view kQuorvaneExtensions = "QuorvaneExtensions";
inline constexpr std::string_view kQuorvaneNotice = "QuorvaneNotice";
// Hosts told whether players can reach their room, and lobbies told which listed rooms the
// server could not reach: "QuorvaneReachability~ROOMPORT~FLAG~MAPPORT~FLAG" to a host,
// "QuorvaneUnreachableRooms~ID~ID..." after each rooms list; flags are "1" and "0".
inline constexpr std::string_view kQuorvaneReachability = "QuorvaneReachability";
inline constexpr std::string_view kQuorvaneUnreachableRooms = "QuorvaneUnreachableRooms";
// Extension names.
inline constexpr std::string_view kNoticeExtension = "notice";
inline constexpr std::string_view kReachExtension = "reach";
// The server sends "NewRoomsListUpdate" unasked whenever the list changes.
inline constexpr std::string_view kRoomsPushExtension = "roomspush";
// A lobby that agreed "roomspush" turns the pushes off while its player's game runs, when it
// does not show the list, and on again after it: "QuorvaneRoomsPush~off", "QuorvaneRoomsPush~on".
inline constexpr std::string_view kQuorvaneRoomsPush = "QuorvaneRoomsPush";
// An announcement is read only this far: a handful of short names.
inline constexpr std::size_t kMaxExtensions = 8;
inline constexpr std::size_t kMaxExtensionNameBytes = 32;

// The name and version the program announces in its version check.
inline constexpr std::string_view kProgramVersion = "Quorvex 3836";

// The longest text a line may carry: the CR sent before LF counts towards kMaxLineBytes.
inline constexpr std::size_t kMaxLineText = kMaxLineBytes - 1;

// A list message cut to what fits in one line; `count` is the number of entries it carries.
// The count written into the line is the same, except for "UserListUpdate", whose count is the
// number of users online even when not every name fits.
struct CutList {
    std::string line;
    std::size_t count = 0;
};

struct NickNameLogin {
    std::string nickname;
    std::string computerName;
};

struct ChatLine {
    std::string nickname;
    std::string text;
};

struct RoomPassCheck {
    std::string roomId;
    std::string password;
    std::string sourcePort;
    std::string hostAddress;
    std::string roomPort;
};

struct RoomPassAnswer {
    std::string sourcePort;
    std::string hostAddress;
    std::string roomPort;
};

// What the server found when it dialled a host's room port and map file port; a port it did
// not report is empty, with its flag unset.
struct RoomReachability {
    std::string roomPort;
    std::optional<bool> roomReachable;
    std::string mapPort;
    std::optional<bool> mapReachable;
};

// "UserListUpdate" as received: the count is shown as it came, the names are the items after it.
struct UserList {
    std::string count;
    std::vector<std::string> nicknames;
};

// Program to server.
std::string buildClientVersionCheck(std::string_view version = kProgramVersion);
std::string buildAddNickName(const NickNameLogin& login);
std::string buildGlobalchat(const ChatLine& chat);
std::string buildRequestRoomsList();
std::string buildStopAdvertisingRoom();
std::string buildClientRequestRemoteIP();
std::string buildCheckRoomPass(const RoomPassCheck& check);

// Server to program. List builders never exceed maxText and cut the list to what fits.
std::string buildWrongVersion();
CutList buildUserListUpdate(const std::vector<std::string>& nicknames,
                            std::size_t maxText = kMaxLineText);
CutList buildUpdateTimedUserList(const std::vector<std::string>& nicknames,
                                 std::size_t maxText = kMaxLineText);
std::string buildYourRemoteIP(std::string_view address);
std::string buildRoomPassIncorrect();
std::string buildRoomPassCorrect(const RoomPassAnswer& answer);

// Both ways: the extensions a side understands.
std::string buildQuorvaneExtensions(const std::vector<std::string>& names);
// Program to server, for "roomspush": whether the lobby takes pushed lists now.
std::string buildQuorvaneRoomsPush(bool on);
// Server to program: one line of text for the lobby's log. The text is cut to what fits in one
// line, and control characters (CR and LF too) go out as "?"; a "~" stays, since the text is the
// whole rest of the line.
std::string buildQuorvaneNotice(std::string_view text);

// Server to program, for the extensions above. The unreachable rooms are cut to what fits.
std::string buildQuorvaneReachability(const RoomReachability& reach);
std::string buildQuorvaneUnreachableRooms(const std::vector<std::string>& roomIds,
                                          std::size_t maxText = kMaxLineText);

// Readers of single messages; missing fields read as empty.
std::string parseClientVersionCheck(const Fields& fields);
NickNameLogin parseAddNickName(const Fields& fields);
ChatLine parseGlobalchat(const Fields& fields);
RoomPassCheck parseCheckRoomPass(const Fields& fields);
RoomPassAnswer parseRoomPassCorrect(const Fields& fields);
std::string parseYourRemoteIP(const Fields& fields);

// The names an announcement carries: at most kMaxExtensions of them, each non-empty and at most
// kMaxExtensionNameBytes long; fields beyond or outside that are skipped.
std::vector<std::string> parseQuorvaneExtensions(const Fields& fields);
// "on" or "off"; anything else reads as unset.
std::optional<bool> parseQuorvaneRoomsPush(const Fields& fields);
// A flag other than "1" or "0" reads as unset, and its port as empty.
RoomReachability parseQuorvaneReachability(const Fields& fields);
// The room identifiers after the keyword, empty ones skipped.
std::vector<std::string> parseQuorvaneUnreachableRooms(const Fields& fields);
// A notice's text: everything after "QuorvaneNotice~", "~" included.
std::optional<std::string> parseQuorvaneNotice(std::string_view line);

// A line is a user-list update when its first comma-separated item is the keyword.
std::optional<UserList> parseUserListUpdate(std::string_view line);

// The n nicknames of "UpdateTimedUserList", n bounded by the fields present; a count that is not
// a number yields an empty list.
std::vector<std::string> parseUpdateTimedUserList(const Fields& fields);

}  // namespace quorvane::net
