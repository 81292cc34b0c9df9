/*
 * Builds and parses the master-server message lines. Most builders join a keyword and its values
 * with "~" (the user list uses ","), and most parsers read fields by position, where a missing
 * field reads as empty. Counted lists are cut to fit a text length the caller gives and report how
 * many entries they carry. Parsers of the extension messages keep only well-formed values: flags
 * must be exactly "1" or "0", push must be "on" or "off", and empty names are dropped.
 */
#include "net/MasterMessages.h"

#include <algorithm>

namespace quorvane::net {

namespace {

// keyword, count, then as many entries as fit in maxText. The count written is the number of
// entries carried, or all of them when `countAll`; its width is reserved for the whole list, so
// a smaller count can only make the line shorter.
CutList buildCountedList(std::string_view keyword, char separator,
                         const std::vector<std::string>& entries, std::size_t maxText,
                         bool countAll) {
    // The length starts from keyword, separator and the digits of the full count; the count
    // carried is never larger, so this width covers it. Keyword "K", entries "abcdefgh" and
    // "ijklmnop", maxText 18: 1+1+1 = 3, then 3+9 = 12 fits, then 12+9 = 21 does not, so count is
    // 1.
    std::size_t length = keyword.size() + 1 + decimalDigits(entries.size());
    std::size_t count = 0;
    for (const std::string& entry : entries) {
        // The loop stops at the first entry that does not fit and tries no shorter ones after it,
        // so the entries carried are always a prefix of the list.
        if (length + 1 + entry.size() > maxText) {
            break;
        }
        length += 1 + entry.size();
        ++count;
    }
    CutList list;
    list.count = count;
    list.line.reserve(length);
    list.line.append(keyword);
    list.line.push_back(separator);
    // With countAll the line may claim more entries than it carries.
    list.line.append(std::to_string(countAll ? entries.size() : count));
    for (std::size_t i = 0; i < count; ++i) {
        list.line.push_back(separator);
        list.line.append(entries[i]);
    }
    return list;
}

}  // namespace

std::string buildClientVersionCheck(std::string_view version) {
    return joinFields({kClientVersionCheck, version});
}

std::string buildAddNickName(const NickNameLogin& login) {
    return joinFields({kAddNickName, login.nickname, login.computerName});
}

std::string buildGlobalchat(const ChatLine& chat) {
    return joinFields({kGlobalchat, chat.nickname, chat.text});
}

std::string buildRequestRoomsList() {
    return std::string(kRequestRoomsList);
}

std::string buildStopAdvertisingRoom() {
    return std::string(kStopAdvertisingRoom);
}

std::string buildClientRequestRemoteIP() {
    return std::string(kClientRequestRemoteIP);
}

// Fields go out in the order parseCheckRoomPass reads them back, at indices 1 to 5.
std::string buildCheckRoomPass(const RoomPassCheck& check) {
    return joinFields({kCheckRoomPass, check.roomId, check.password, check.sourcePort,
                       check.hostAddress, check.roomPort});
}

std::string buildWrongVersion() {
    return std::string(kWrongVersion);
}

CutList buildUserListUpdate(const std::vector<std::string>& nicknames, std::size_t maxText) {
    // Lobbies show this count as "Clients Connected": it is everyone online, whatever fits.
    return buildCountedList(kUserListUpdate, kListSeparator, nicknames, maxText, true);
}

CutList buildUpdateTimedUserList(const std::vector<std::string>& nicknames, std::size_t maxText) {
    // Lobbies read exactly this many names, so the count is what the line carries.
    return buildCountedList(kUpdateTimedUserList, kFieldSeparator, nicknames, maxText, false);
}

std::string buildYourRemoteIP(std::string_view address) {
    return joinFields({kYourRemoteIP, address});
}

std::string buildRoomPassIncorrect() {
    return std::string(kRoomPassIncorrect);
}

std::string buildRoomPassCorrect(const RoomPassAnswer& answer) {
    return joinFields({kRoomPassCorrect, answer.sourcePort, answer.hostAddress, answer.roomPort});
}

std::string buildQuorvaneExtensions(const std::vector<std::string>& names) {
    std::vector<std::string> fields;
    fields.reserve(names.size() + 1);
    fields.emplace_back(kQuorvaneExtensions);
    fields.insert(fields.end(), names.begin(), names.end());
    return joinFields(fields);
}

std::string buildQuorvaneRoomsPush(bool on) {
    return joinFields({kQuorvaneRoomsPush, on ? "on" : "off"});
}

std::string buildQuorvaneNotice(std::string_view text) {
    std::string line;
    // Leaves room within kMaxLineText for the keyword and one separator and cuts the text there.
    // Control bytes and DEL become "?", so the text cannot carry CR or LF. "~" is kept because
    // parseQuorvaneNotice takes everything after the first separator.
    const std::size_t room = kMaxLineText - kQuorvaneNotice.size() - 1;
    line.reserve(kQuorvaneNotice.size() + 1 + std::min(text.size(), room));
    line.append(kQuorvaneNotice);
    line.push_back(kFieldSeparator);
    for (const char c : text.substr(0, room)) {
        const auto byte = static_cast<unsigned char>(c);
        line.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
    return line;
}

std::string buildQuorvaneReachability(const RoomReachability& reach) {
    // An unknown reachability is sent as an empty field, which the receiver's flag parse reads
    // back as nullopt.
    auto flag = [](const std::optional<bool>& value) -> std::string_view {
        return value ? (*value ? "1" : "0") : "";
    };
    return joinFields({kQuorvaneReachability, reach.roomPort, flag(reach.roomReachable),
                       reach.mapPort, flag(reach.mapReachable)});
}

std::string buildQuorvaneUnreachableRooms(const std::vector<std::string>& roomIds,
                                          std::size_t maxText) {
    // This line carries no count, unlike the counted lists. Ids are added until the next one would
    // pass maxText, and the rest are left off.
    std::string line(kQuorvaneUnreachableRooms);
    for (const std::string& id : roomIds) {
        if (line.size() + 1 + id.size() > maxText) {
            break;
        }
        line.push_back(kFieldSeparator);
        line.append(id);
    }
    return line;
}

std::string parseClientVersionCheck(const Fields& fields) {
    return fields.at(1);
}

NickNameLogin parseAddNickName(const Fields& fields) {
    return {fields.at(1), fields.at(2)};
}

ChatLine parseGlobalchat(const Fields& fields) {
    return {fields.at(1), fields.at(2)};
}

RoomPassCheck parseCheckRoomPass(const Fields& fields) {
    return {fields.at(1), fields.at(2), fields.at(3), fields.at(4), fields.at(5)};
}

RoomPassAnswer parseRoomPassCorrect(const Fields& fields) {
    return {fields.at(1), fields.at(2), fields.at(3)};
}

std::string parseYourRemoteIP(const Fields& fields) {
    return fields.at(1);
}

std::vector<std::string> parseQuorvaneExtensions(const Fields& fields) {
    std::vector<std::string> names;
    // At most kMaxExtensions names are kept, and only accepted names count toward it; empty or
    // over-long names are skipped without counting.
    for (std::size_t i = 1; i < fields.size() && names.size() < kMaxExtensions; ++i) {
        const std::string& name = fields.at(i);
        if (!name.empty() && name.size() <= kMaxExtensionNameBytes) {
            names.push_back(name);
        }
    }
    return names;
}

std::optional<bool> parseQuorvaneRoomsPush(const Fields& fields) {
    if (fields.at(1) == "on" || fields.at(1) == "off") {
        return fields.at(1) == "on";
    }
    return std::nullopt;
}

RoomReachability parseQuorvaneReachability(const Fields& fields) {
    auto flag = [](const std::string& text) -> std::optional<bool> {
        if (text == "1" || text == "0") {
            return text == "1";
        }
        return std::nullopt;
    };
    RoomReachability reach;
    reach.roomReachable = flag(fields.at(2));
    reach.mapReachable = flag(fields.at(4));
    // A port is kept only beside a valid flag, so a port whose flag is missing or malformed reads
    // as empty.
    if (reach.roomReachable) {
        reach.roomPort = fields.at(1);
    }
    if (reach.mapReachable) {
        reach.mapPort = fields.at(3);
    }
    return reach;
}

std::vector<std::string> parseQuorvaneUnreachableRooms(const Fields& fields) {
    std::vector<std::string> ids;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (!fields.at(i).empty()) {
            ids.push_back(fields.at(i));
        }
    }
    return ids;
}

// Works on the raw line rather than on split fields, so a notice text containing "~" comes back
// whole; a line holding only the keyword gives an empty text.
std::optional<std::string> parseQuorvaneNotice(std::string_view line) {
    const std::size_t separator = line.find(kFieldSeparator);
    if (line.substr(0, separator) != kQuorvaneNotice) {
        return std::nullopt;
    }
    return separator == std::string_view::npos ? std::string()
                                               : std::string(line.substr(separator + 1));
}

// Splits on "," rather than "~". The count is the second item and is left as unchecked text; every
// later item is a nickname.
std::optional<UserList> parseUserListUpdate(std::string_view line) {
    const Fields items = Fields::split(line, kListSeparator);
    if (items.keyword() != kUserListUpdate) {
        return std::nullopt;
    }
    UserList list;
    list.count = items.at(1);
    if (items.size() > 2) {
        list.nicknames.assign(items.all().begin() + 2, items.all().end());
    }
    return list;
}

// Neither the count nor the fields are taken on trust. A count that does not parse gives no names,
// and a count larger than the fields present is cut to what is there, so "K~5~a~b" gives a and b.
std::vector<std::string> parseUpdateTimedUserList(const Fields& fields) {
    const std::optional<std::size_t> count = parseCount(fields.at(1));
    if (!count || fields.size() <= 2) {
        return {};
    }
    const std::size_t present = std::min(*count, fields.size() - 2);
    return {fields.all().begin() + 2,
            fields.all().begin() + 2 + static_cast<std::ptrdiff_t>(present)};
}

}  // namespace quorvane::net
