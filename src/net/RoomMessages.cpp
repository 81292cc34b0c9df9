/*
 * Builds and reads the lines between a room's host and its members, including the extension lines
 * a pair speaks once both have announced them. Most builders join a keyword and fields with the
 * separator. The two list messages share buildRowList, which cuts rows to maxText and ends every
 * field with a separator, and their readers share completeRows, which bounds the promised count by
 * the whole rows present. Event texts pass through eventText both when built and when read, so
 * each stays one bounded field.
 */
#include "net/RoomMessages.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace quorvane::net {

namespace {

// keyword "~" n "~", then every field of every row followed by "~". Members rely on that
// trailing separator, so it is kept even after the last field. Rows are added while they fit in
// maxText; the count's width is reserved for all rows, so the real count only shortens the line.
template <std::size_t Width>
CutList buildRowList(std::string_view keyword,
                     const std::vector<std::array<std::string_view, Width>>& rows,
                     std::size_t maxText) {
    // Example: "RoomSettingsUpdate" with 3 rows starts at 18 + 1 + 1 + 1 = 21; rows "Map","MAP01"
    // cost 4 + 6 = 10 each, so with maxText 40 the first fits at 31 and the second would reach 41,
    // leaving "RoomSettingsUpdate~1~Map~MAP01~".
    std::size_t length = keyword.size() + 1 + decimalDigits(rows.size()) + 1;
    std::size_t count = 0;
    for (const auto& row : rows) {
        std::size_t rowLength = 0;
        for (const std::string_view field : row) {
            rowLength += field.size() + 1;
        }
        if (length + rowLength > maxText) {
            break;
        }
        length += rowLength;
        ++count;
    }
    CutList list;
    list.count = count;
    list.line.reserve(length);
    list.line.append(keyword);
    list.line.push_back(kFieldSeparator);
    list.line.append(std::to_string(count));
    list.line.push_back(kFieldSeparator);
    for (std::size_t i = 0; i < count; ++i) {
        for (const std::string_view field : rows[i]) {
            list.line.append(field);
            list.line.push_back(kFieldSeparator);
        }
    }
    return list;
}

// How many complete rows of `width` fields after the count the line holds, at most the count.
std::size_t completeRows(const Fields& fields, std::size_t width) {
    const std::optional<std::size_t> count = parseCount(fields.at(1));
    // A line with no field after the count holds no rows; the check also keeps size() - 2 from
    // wrapping below zero for shorter lines.
    if (!count || fields.size() <= 2) {
        return 0;
    }
    // Example: count 3 with 7 fields and width 2 gives min(3, (7 - 2) / 2) = 2 rows; the odd
    // leftover field is dropped.
    return std::min(*count, (fields.size() - 2) / width);
}

}  // namespace

// The keyword-only builders return just the keyword, with no separator after it.
std::string buildClientRequestsRemotePort() {
    return std::string(kClientRequestsRemotePort);
}

std::string buildAddUserToList(const MemberIntroduction& member) {
    return joinFields({kAddUserToList, member.nickname, member.osDescription, member.localAddress,
                       member.gamePort});
}

std::string buildClientSentGetGameType() {
    return std::string(kClientSentGetGameType);
}

std::string buildClientSentReadyMessage() {
    return std::string(kClientSentReadyMessage);
}

std::string buildClientSentNotReadyMessage() {
    return std::string(kClientSentNotReadyMessage);
}

std::string buildClientSentTeamChanged(std::string_view team) {
    return joinFields({kClientSentTeamChanged, team});
}

std::string buildRoomChat(const ChatLine& chat) {
    return joinFields({kRoomChat, chat.nickname, chat.text});
}

std::string buildTCPPing(std::string_view remotePort) {
    return joinFields({kTCPPing, remotePort});
}

std::string buildYourRemotePortIs(std::string_view remotePort) {
    return joinFields({kYourRemotePortIs, remotePort});
}

std::string buildYourGameTypeIs(const GameTypeAnswer& answer) {
    return joinFields({kYourGameTypeIs, answer.sourcePortName, answer.gameType});
}

std::string buildRoomIsFull() {
    return std::string(kRoomIsFull);
}

CutList buildRoomSettingsUpdate(const std::vector<SettingsRow>& rows, std::size_t maxText) {
    // The views point into rows and into the icon constants, so this vector must not outlive the
    // rows argument.
    std::vector<std::array<std::string_view, 2>> fields;
    fields.reserve(rows.size());
    for (const SettingsRow& row : rows) {
        fields.push_back({row.caption, row.value});
    }
    return buildRowList(kRoomSettingsUpdate, fields, maxText);
}

CutList buildUserRoomSettingsUpdate(const std::vector<MemberRow>& rows, std::size_t maxText) {
    std::vector<std::array<std::string_view, kMemberRowFields>> fields;
    fields.reserve(rows.size());
    for (const MemberRow& row : rows) {
        // The field order must match the offsets parseUserRoomSettingsUpdate reads: the icon at 0,
        // the nickname at 1, through the UDP port at 7.
        fields.push_back({row.ready ? kReadyIconText : kNotReadyIconText, row.nickname,
                          row.osDescription, row.remoteAddress, row.localAddress, row.team,
                          row.remotePort, row.udpPort});
    }
    return buildRowList(kUserRoomSettingsUpdate, fields, maxText);
}

std::string buildTimeToLaunchGame() {
    return std::string(kTimeToLaunchGame);
}

std::string buildPingPong() {
    return std::string(kPingPong);
}

MemberIntroduction parseAddUserToList(const Fields& fields) {
    return {fields.at(1), fields.at(2), fields.at(3), fields.at(4)};
}

std::string parseClientSentTeamChanged(const Fields& fields) {
    return fields.at(1);
}

ChatLine parseRoomChat(const Fields& fields) {
    return {fields.at(1), fields.at(2)};
}

std::string parseTCPPing(const Fields& fields) {
    return fields.at(1);
}

std::string parseYourRemotePortIs(const Fields& fields) {
    return fields.at(1);
}

GameTypeAnswer parseYourGameTypeIs(const Fields& fields) {
    return {fields.at(1), fields.at(2)};
}

std::vector<SettingsRow> parseRoomSettingsUpdate(const Fields& fields) {
    const std::size_t rows = completeRows(fields, 2);
    std::vector<SettingsRow> settings;
    settings.reserve(rows);
    for (std::size_t k = 0; k < rows; ++k) {
        // Row k's caption and value sit at fields 2 + 2k and 3 + 2k, after the keyword and count;
        // row 1 reads fields 4 and 5.
        settings.push_back({fields.at(2 + 2 * k), fields.at(3 + 2 * k)});
    }
    return settings;
}

std::vector<MemberRow> parseUserRoomSettingsUpdate(const Fields& fields) {
    const std::size_t rows = completeRows(fields, kMemberRowFields);
    std::vector<MemberRow> members;
    members.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t first = 2 + kMemberRowFields * i;
        const std::optional<std::size_t> icon = parseCount(fields.at(first));
        // An icon of "1", an empty one or one that is not a number all read as not ready; only one
        // that parses as the count 0 is ready.
        members.push_back({icon && *icon == 0, fields.at(first + 1), fields.at(first + 2),
                           fields.at(first + 3), fields.at(first + 4), fields.at(first + 5),
                           fields.at(first + 6), fields.at(first + 7)});
    }
    return members;
}

std::string buildQuorvaneRoomExtensions(const std::vector<std::string>& names) {
    std::vector<std::string> fields;
    fields.reserve(names.size() + 1);
    fields.emplace_back(kQuorvaneRoomExtensions);
    fields.insert(fields.end(), names.begin(), names.end());
    return joinFields(fields);
}

std::vector<std::string> parseQuorvaneRoomExtensions(const Fields& fields) {
    // The same shape and bounds as the master wire's announcement.
    return parseQuorvaneExtensions(fields);
}

bool hasExtension(const std::vector<std::string>& names, std::string_view name) {
    // Names match exactly, byte for byte, so case and surrounding spaces count.
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string buildQuorvanePasswordWanted() {
    return std::string(kQuorvanePasswordWanted);
}

std::string buildQuorvanePasswordWrong() {
    return std::string(kQuorvanePasswordWrong);
}

std::string buildQuorvanePasswordLocked(long long seconds) {
    // A negative wait goes out as "0", so the field always parses as a count: -5 becomes
    // "QuorvanePasswordLocked~0".
    return joinFields({kQuorvanePasswordLocked, std::to_string(std::max(0LL, seconds))});
}

std::optional<long long> parseQuorvanePasswordLocked(const Fields& fields) {
    const std::optional<std::size_t> seconds = parseCount(fields.at(1));
    // A day is more than any host would make anybody wait.
    if (!seconds || *seconds > 86400) {
        return std::nullopt;
    }
    return static_cast<long long>(*seconds);
}

std::string buildQuorvanePassword(std::string_view password) {
    // Cut to kMaxRoomPasswordBytes before sending, so the field never exceeds what
    // parseQuorvanePassword keeps.
    return joinFields({kQuorvanePassword, password.substr(0, kMaxRoomPasswordBytes)});
}

std::string parseQuorvanePassword(const Fields& fields) {
    return fields.at(1).substr(0, kMaxRoomPasswordBytes);
}

namespace {

std::string eventText(std::string_view text) {
    // Cut first, then replaced byte by byte, so the result is at most 200 bytes with its length
    // unchanged; bytes from 0x80 up pass as they are. Example: "a~b" followed by LF becomes
    // "a-b?".
    std::string kept(text.substr(0, kMaxEventTextBytes));
    for (char& c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        } else if (c == kFieldSeparator) {
            // The separator becomes "-" so the text cannot split into extra fields.
            c = '-';
        }
    }
    return kept;
}

}  // namespace

std::string buildQuorvaneGameNotStarted(std::string_view reason) {
    return joinFields({kQuorvaneGameNotStarted, eventText(reason)});
}

std::string buildQuorvaneGameNotStarted(std::string_view nickname, std::string_view reason) {
    // Each part is cleaned on its own, so a "~" in the nickname cannot push the reason into
    // another field.
    return joinFields({kQuorvaneGameNotStarted, eventText(nickname), eventText(reason)});
}

std::string buildQuorvanePressReady(std::string_view hostNickname) {
    return joinFields({kQuorvanePressReady, eventText(hostNickname)});
}

std::string buildQuorvaneRoomClosed(std::string_view hostNickname) {
    return joinFields({kQuorvaneRoomClosed, eventText(hostNickname)});
}

std::string buildQuorvaneLeaving() {
    return std::string(kQuorvaneLeaving);
}

std::string parseEventText(const Fields& fields, std::size_t index) {
    // The same cut and replacement on receipt, so text from any peer comes out at most 200 bytes
    // with no control characters or separators.
    return eventText(fields.at(index));
}

std::string buildQuorvaneRoomMap(const RoomMapAnnouncement& map) {
    // The size goes out in decimal; parseQuorvaneRoomMap accepts it only up to
    // kMaxAnnouncedMapBytes.
    return joinFields({kQuorvaneRoomMap, map.name, std::to_string(map.size), map.sha256});
}

std::optional<RoomMapAnnouncement> parseQuorvaneRoomMap(const Fields& fields) {
    const std::string& name = fields.at(1);
    const std::optional<std::size_t> size = parseCount(fields.at(2));
    const std::string& sha256 = fields.at(3);
    // Only exactly 64 characters from 0-9 and a-f pass; an upper-case hash reads as no
    // announcement.
    const bool hex = sha256.size() == 64 && std::all_of(sha256.begin(), sha256.end(), [](char c) {
                         return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                     });
    if (name.empty() || name.size() > kMaxAnnouncedMapNameBytes || !size ||
        *size > kMaxAnnouncedMapBytes || !hex) {
        return std::nullopt;
    }
    // Example: name "arena.map", size "1024" and a 64-digit lower-case hash give {"arena.map",
    // 1024, hash}; an empty name gives nothing.
    return RoomMapAnnouncement{name, *size, sha256};
}

bool isTeamName(std::string_view team) {
    // Exactly six bytes with a digit 1 to 9 last, so "Team 0", "Team 10" and "team 1" are all
    // refused.
    return team.size() == 6 && team.substr(0, 5) == "Team " && team[5] >= '1' && team[5] <= '9';
}

}  // namespace quorvane::net
