// The lines spoken between a room's host and its members, built and read in one place so both
// sides share one definition of every message. Builders return the text of a line without its
// CR LF; parsers take what a peer sent, read missing fields as empty and never trust a count
// beyond the fields the line holds.
#pragma once

#include "net/Fields.h"
#include "net/MasterMessages.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::net {

// Member to host.
inline constexpr std::string_view kClientRequestsRemotePort = "ClientRequestsRemotePort";
inline constexpr std::string_view kAddUserToList = "AddUserToList";
inline constexpr std::string_view kClientSentGetGameType = "ClientSentGetGameType";
inline constexpr std::string_view kClientSentReadyMessage = "ClientSentReadyMessage";
inline constexpr std::string_view kClientSentNotReadyMessage = "ClientSentNotReadyMessage";
inline constexpr std::string_view kClientSentTeamChanged = "ClientSentTeamChanged";
// Both ways.
inline constexpr std::string_view kRoomChat = "RoomChat";
inline constexpr std::string_view kTCPPing = "TCPPing";
// Host to member.
inline constexpr std::string_view kYourRemotePortIs = "YourRemotePortIs";
inline constexpr std::string_view kYourGameTypeIs = "YourGameTypeIs";
inline constexpr std::string_view kRoomIsFull = "RoomIsFull";
inline constexpr std::string_view kRoomSettingsUpdate = "RoomSettingsUpdate";
inline constexpr std::string_view kUserRoomSettingsUpdate = "UserRoomSettingsUpdate";
inline constexpr std::string_view kTimeToLaunchGame = "TimeToLaunchGame";
inline constexpr std::string_view kPingPong = "PingPong";

// Beyond the designed conversation: a member of ours names the room extensions it understands
// right after "AddUserToList"; a host of ours answers in kind, and only then do the two speak the
// extensions' lines. A peer that never announces gets exactly the designed lines.
inline constexpr std::string_view kQuorvaneRoomExtensions = "QuorvaneRoomExtensions";
// Extension names.
inline constexpr std::string_view kPasswordExtension = "password";
// Host to member: the room is private, the password is wanted; or the last one was wrong and
// another is wanted; or this address gave too many wrong ones and is refused for a while (the
// seconds it waits), after which the host closes the connection.
inline constexpr std::string_view kQuorvanePasswordWanted = "QuorvanePasswordWanted";
inline constexpr std::string_view kQuorvanePasswordWrong = "QuorvanePasswordWrong";
inline constexpr std::string_view kQuorvanePasswordLocked = "QuorvanePasswordLocked";
// Member to host: the password, as the player typed it.
inline constexpr std::string_view kQuorvanePassword = "QuorvanePassword";
// The room says what happened: a member's game that could not start (member to host with its
// reason; host to member with the member's nickname and reason), a launch refused while a member
// is not ready (host to that member, with the host's nickname), a room its host closed (host to
// member, with the host's nickname) and a member leaving on purpose (member to host).
inline constexpr std::string_view kEventsExtension = "events";
inline constexpr std::string_view kQuorvaneGameNotStarted = "QuorvaneGameNotStarted";
inline constexpr std::string_view kQuorvanePressReady = "QuorvanePressReady";
inline constexpr std::string_view kQuorvaneRoomClosed = "QuorvaneRoomClosed";
inline constexpr std::string_view kQuorvaneLeaving = "QuorvaneLeaving";
// Longest nickname or reason these lines carry; control characters go out as "?" and "~" as "-".
inline constexpr std::size_t kMaxEventTextBytes = 200;
// Everyone plays the same map: the host names its room map's size and SHA-256 after its
// settings, so a member can tell its own copy, or a fetched one, from the host's.
inline constexpr std::string_view kMapHashExtension = "maphash";
inline constexpr std::string_view kQuorvaneRoomMap = "QuorvaneRoomMap";
inline constexpr std::size_t kMaxAnnouncedMapBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxAnnouncedMapNameBytes = 255;
// Room passwords are at most this long; a longer presented one is read cut, and so is wrong.
inline constexpr std::size_t kMaxRoomPasswordBytes = 38;

// Fields per member row of "UserRoomSettingsUpdate".
inline constexpr std::size_t kMemberRowFields = 8;

// The ready icon as it travels: "0" ready, "1" not ready.
inline constexpr std::string_view kReadyIconText = "0";
inline constexpr std::string_view kNotReadyIconText = "1";

// "QuorvaneRoomMap": the map's file name, its size in bytes and its SHA-256 in lower-case hex.
struct RoomMapAnnouncement {
    std::string name;
    std::size_t size = 0;
    std::string sha256;

    bool operator==(const RoomMapAnnouncement&) const = default;
};

// What a member says about itself in "AddUserToList".
struct MemberIntroduction {
    std::string nickname;
    std::string osDescription;
    std::string localAddress;
    std::string gamePort;
};

// "YourGameTypeIs": the room's source port name and the announced game type.
struct GameTypeAnswer {
    std::string sourcePortName;
    std::string gameType;
};

// One row of the room's settings as "RoomSettingsUpdate" carries it.
struct SettingsRow {
    std::string caption;
    std::string value;

    bool operator==(const SettingsRow&) const = default;
};

// One row of the member table as "UserRoomSettingsUpdate" carries it ("Ping" and "Location"
// stay home).
struct MemberRow {
    bool ready = false;
    std::string nickname;
    std::string osDescription;
    std::string remoteAddress;
    std::string localAddress;
    std::string team;
    std::string remotePort;
    std::string udpPort;

    bool operator==(const MemberRow&) const = default;
};

// Member to host.
std::string buildClientRequestsRemotePort();
std::string buildAddUserToList(const MemberIntroduction& member);
std::string buildClientSentGetGameType();
std::string buildClientSentReadyMessage();
std::string buildClientSentNotReadyMessage();
std::string buildClientSentTeamChanged(std::string_view team);

// Both ways. The member echoes a "TCPPing" line unchanged, so only the host builds one.
std::string buildRoomChat(const ChatLine& chat);
std::string buildTCPPing(std::string_view remotePort);

// Host to member. The list builders end the line with "~" and never exceed maxText: a list
// that would not fit is cut to the whole rows that do, with the count matching them.
std::string buildYourRemotePortIs(std::string_view remotePort);
std::string buildYourGameTypeIs(const GameTypeAnswer& answer);
std::string buildRoomIsFull();
CutList buildRoomSettingsUpdate(const std::vector<SettingsRow>& rows,
                                std::size_t maxText = kMaxLineText);
CutList buildUserRoomSettingsUpdate(const std::vector<MemberRow>& rows,
                                    std::size_t maxText = kMaxLineText);
std::string buildTimeToLaunchGame();
std::string buildPingPong();

// Readers. Chat uses fields 1 and 2 only, so a text holding "~" arrives cut at it.
MemberIntroduction parseAddUserToList(const Fields& fields);
std::string parseClientSentTeamChanged(const Fields& fields);
ChatLine parseRoomChat(const Fields& fields);
std::string parseTCPPing(const Fields& fields);
std::string parseYourRemotePortIs(const Fields& fields);
GameTypeAnswer parseYourGameTypeIs(const Fields& fields);

// The rows a list promises, as far as the line holds complete rows; a count that is not a
// number yields no rows. A member row is ready only when its icon reads as the number 0.
std::vector<SettingsRow> parseRoomSettingsUpdate(const Fields& fields);
std::vector<MemberRow> parseUserRoomSettingsUpdate(const Fields& fields);

// Both ways: the room extensions a side understands. Read with the master wire's bounds: at most
// kMaxExtensions names of at most kMaxExtensionNameBytes each.
std::string buildQuorvaneRoomExtensions(const std::vector<std::string>& names);
std::vector<std::string> parseQuorvaneRoomExtensions(const Fields& fields);
bool hasExtension(const std::vector<std::string>& names, std::string_view name);

std::string buildQuorvanePasswordWanted();
std::string buildQuorvanePasswordWrong();
std::string buildQuorvanePasswordLocked(long long seconds);
// The seconds a refused address waits, or nothing when the field is not a small count.
std::optional<long long> parseQuorvanePasswordLocked(const Fields& fields);
std::string buildQuorvanePassword(std::string_view password);
// At most kMaxRoomPasswordBytes of field 1.
std::string parseQuorvanePassword(const Fields& fields);

// What the room says happened, bounded and kept to one field each way.
std::string buildQuorvaneGameNotStarted(std::string_view reason);
std::string buildQuorvaneGameNotStarted(std::string_view nickname, std::string_view reason);
std::string buildQuorvanePressReady(std::string_view hostNickname);
std::string buildQuorvaneRoomClosed(std::string_view hostNickname);
std::string buildQuorvaneLeaving();
// Field `index`, at most kMaxEventTextBytes of it: the reason a member sends (1), or the
// nickname (1) and reason (2) a host sends.
std::string parseEventText(const Fields& fields, std::size_t index);

std::string buildQuorvaneRoomMap(const RoomMapAnnouncement& map);
// Nothing unless the name is 1 to kMaxAnnouncedMapNameBytes long, the size a count of at most
// kMaxAnnouncedMapBytes and the hash 64 lower-case hex digits.
std::optional<RoomMapAnnouncement> parseQuorvaneRoomMap(const Fields& fields);

// "Team 1" to "Team 9", exactly: the only teams a member may choose.
bool isTeamName(std::string_view team);

}  // namespace quorvane::net
