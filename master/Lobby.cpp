/*
 * Keeps every connection by id, the signed-in ids in sign-in order and the listed rooms by
 * increasing id. handleLine dispatches each received line by its keyword: extensions first, then
 * the version and the nickname, then everything else for signed-in clients only. Answers and
 * closes go out through LobbyOutput. The user-list, rooms and extensions lines are built lazily as
 * shared lines and reused by every recipient; sign-in and sign-out clear the cached user lists so
 * they are rebuilt. Each connection needs connect before its lines and disconnect to sign it out
 * and withdraw its room.
 */
#include "Lobby.h"

#include "WireText.h"
#include "net/Fields.h"
#include "net/LineCodec.h"
#include "net/MasterMessages.h"
#include "net/MasterRoomRecord.h"

#include <algorithm>
#include <ctime>
#include <tuple>

namespace quorvane::master {

namespace {

constexpr std::size_t kMinNicknameLength = 3;
constexpr std::size_t kMaxNicknameLength = 32;
// Lobbies launch games with a member list of at most this many players.
constexpr std::size_t kMaxRoomPlayers = 64;
// A message of the day is a few lines, not a document.
constexpr std::size_t kMaxMessageOfTheDayLines = 32;

// Encodes once; the shared pointer lets one buffer go to many clients.
SharedLine makeLine(std::string_view text) {
    return std::make_shared<const std::string>(net::encodeLine(text));
}

// Seconds since the epoch, for ban expiry and sign-in times; rate limits use the steady clock
// passed in as `now` instead.
std::int64_t wallClock() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Why lobbies could not use a room, or empty when they can: they join on the room port and show
// the player count as members of capacity.
std::string whyNotListable(const net::RoomAdvertisement& room) {
    // Lobbies show no room at all when one record's "Private" is neither flag.
    if (room.passwordProtected != "1" && room.passwordProtected != "0") {
        // Any value other than exactly "1" or "0", such as "yes" or an empty field, keeps the room
        // out.
        return "\"Private\" is neither 1 nor 0";
    }
    // The port must parse as a count within 1..65535, so "0" and "70000" are both refused.
    const auto port = net::parseCount(room.roomPort);
    if (!port || *port < 1 || *port > 65535) {
        return "room port \"" + room.roomPort + "\" is not a port";
    }
    // With no slash, substr(0, npos) takes the whole field as members and capacity stays empty, so
    // "3" is refused; "3/8" passes, while "9/8" and "3/65" fail.
    const std::size_t slash = room.players.find('/');
    const auto members = net::parseCount(std::string_view(room.players).substr(0, slash));
    const auto capacity = slash == std::string::npos
                              ? std::nullopt
                              : net::parseCount(std::string_view(room.players).substr(slash + 1));
    if (!members || !capacity || *members > *capacity || *capacity > kMaxRoomPlayers) {
        return "players \"" + room.players + "\" is not n/m with n <= m <= 64";
    }
    // An empty reason is how the caller tells that the room is listable.
    return {};
}

// For example, reason "spam" with an expiry gives "You are banned from this server: spam (until
// <UTC time>)"; with neither, only the first sentence.
std::string banNotice(const BanRule& rule) {
    std::string text = "You are banned from this server";
    if (!rule.reason.empty()) {
        text += ": " + rule.reason;
    }
    if (rule.expiresAt) {
        text += " (until " + formatUtc(*rule.expiresAt) + ")";
    }
    return text;
}

}  // namespace

// The unsigned cast keeps bytes of 0x80 and above from comparing as negative; "ab" is too short,
// and "a~b" fails on the separator.
bool isValidNickname(std::string_view nickname) {
    if (nickname.size() < kMinNicknameLength || nickname.size() > kMaxNicknameLength) {
        return false;
    }
    return std::all_of(nickname.begin(), nickname.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F && c != net::kFieldSeparator && c != net::kListSeparator;
    });
}

Lobby::Lobby(const MasterConfig& config, LobbyOutput& output, const EventLog& log)
    : m_config(config), m_output(output), m_log(log) {}

// operator[] creates the entry; connecting an id again only replaces its address.
void Lobby::connect(ClientId client, std::string address) {
    m_clients[client].address = std::move(address);
}

// Signs out and withdraws the room while the entry still exists, and drops any owed rooms list so
// nothing is later sent to a gone id.
void Lobby::disconnect(ClientId client) {
    const auto found = m_clients.find(client);
    if (found == m_clients.end()) {
        return;
    }
    signOut(client, found->second);
    stopAdvertising(found->second);
    m_owedRoomsList.erase(client);
    m_clients.erase(found);
}

bool Lobby::isSignedIn(ClientId client) const {
    const auto found = m_clients.find(client);
    return found != m_clients.end() && found->second.signedIn;
}

void Lobby::send(ClientId id, Sent keyword, const SharedLine& line) {
    m_metrics.count(keyword);
    m_output.send(id, line);
}

// Every line is counted by keyword before the lookup, so lines from unknown or refused clients
// still show in the metrics. Extensions are checked before `ending`, because an ending client may
// still announce them to be told why. Keywords not listed below are ignored.
void Lobby::handleLine(ClientId id, std::string_view text, Clock::time_point now) {
    // Only the keyword is needed to dispatch; cut it off without splitting the whole line.
    const std::string_view keyword = text.substr(0, text.find(net::kFieldSeparator));
    m_metrics.count(receivedKeyword(keyword));
    const auto found = m_clients.find(id);
    if (found == m_clients.end() || found->second.refused) {
        return;
    }
    Client& client = found->second;
    if (keyword == net::kQuorvaneExtensions) {
        announceExtensions(id, client, text);
        return;
    }
    if (client.ending) {
        return;
    }
    // The version and nickname lines are the only ones a client may send before it is signed in.
    if (keyword == net::kClientVersionCheck) {
        checkVersion(id, client, net::parseClientVersionCheck(net::Fields::split(text)));
        return;
    }
    if (keyword == net::kAddNickName) {
        addNickName(id, client, net::parseAddNickName(net::Fields::split(text)).nickname);
        return;
    }
    if (!client.signedIn) {
        return;
    }
    if (keyword == net::kGlobalchat) {
        globalchat(client, text, now);
    } else if (keyword == net::kRequestRoomsList) {
        sendRoomsList(id, client);
    } else if (keyword == net::kAdvertiseRoom) {
        advertiseRoom(id, client, text, now);
    } else if (keyword == net::kStopAdvertisingRoom) {
        stopAdvertising(client);
    } else if (keyword == net::kClientRequestRemoteIP) {
        send(id, Sent::YourRemoteIP, makeLine(net::buildYourRemoteIP(client.address)));
    } else if (keyword == net::kCheckRoomPass) {
        checkRoomPass(id, client, text, now);
    } else if (keyword == net::kQuorvaneRoomsPush) {
        switchRoomsPush(id, client, text);
    }
}

// An exact match in the accepted list gets no answer at all; any other version is answered and
// refused.
void Lobby::checkVersion(ClientId id, Client& client, std::string_view version) {
    const auto& accepted = m_config.acceptedVersions;
    if (std::find(accepted.begin(), accepted.end(), version) != accepted.end()) {
        return;
    }
    m_log.line("wrong version \"" + std::string(version) + "\" from " + client.address);
    send(id, Sent::WrongVersion, makeLine(net::buildWrongVersion()));
    // The program closes the link itself on this answer; until it does, or the sign-in deadline
    // closes it, the connection counts for nothing.
    signOut(id, client);
    stopAdvertising(client);
    // `refused` is set last, after the sign-out and withdrawal, so handleLine ignores everything
    // this connection sends afterwards.
    client.refused = true;
}

void Lobby::addNickName(ClientId id, Client& client, std::string_view nickname) {
    if (client.signedIn) {
        return;  // the program never renames a signed-in user
    }
    // An invalid nickname closes the connection instead of being answered.
    if (!isValidNickname(nickname)) {
        m_metrics.count(Dropped::RefusedNickname);
        m_output.drop(id, "refused nickname");
        return;
    }
    // Stored before the ban check so that the log lines and a later sign-in use the same name.
    client.nickname = nickname;
    if (const BanRule* rule = m_bans.match(client.address, nickname, wallClock())) {
        ++m_metrics.banHits;
        m_metrics.count(Dropped::Banned);
        m_log.line("banned: " + client.nickname + " from " + client.address + " by rule \"" +
                   rule->rule + "\"" + (rule->reason.empty() ? "" : " (" + rule->reason + ")"));
        // Our lobby names the extensions it takes right after this line: it gets a moment to,
        // so that it can be told why.
        endClient(id, client, banNotice(*rule), m_config.banNoticeGrace);
        return;
    }
    // Clearing both cached user-list lines makes the next request rebuild them with the new
    // nickname.
    client.signedIn = true;
    client.signedInAt = wallClock();
    m_signedIn.push_back(id);
    m_userListLine.reset();
    m_timedUserListLine.reset();
    m_log.line("signed in: " + client.nickname + " from " + client.address);
    m_output.signedIn(id);
    m_output.userListChanged();
}

// Not being signed in makes this a no-op, so disconnect, checkVersion and endClient may each call
// it on the same client without harm.
void Lobby::signOut(ClientId id, Client& client) {
    if (!client.signedIn) {
        return;
    }
    client.signedIn = false;
    // Relies on every signed-in client's id being in m_signedIn exactly once.
    m_signedIn.erase(std::find(m_signedIn.begin(), m_signedIn.end(), id));
    m_userListLine.reset();
    m_timedUserListLine.reset();
    m_log.line("signed out: " + client.nickname + " from " + client.address);
    m_output.signedOut(id);
    m_output.userListChanged();
}

void Lobby::globalchat(Client& client, std::string_view text, Clock::time_point now) {
    // The per-client line bucket is taken first; && skips the address byte bucket when the line is
    // already refused, so a refused line spends none of the address's bytes.
    const bool lineAllowed = client.chat.take(now, m_config.chatRate, m_config.chatBurst);
    // Lines within each user's limit still add up when many users share one address; bytes,
    // not lines, are what every lobby must draw.
    const bool bytesAllowed =
        lineAllowed &&
        m_chatBytes
            .at(client.address, now, m_config.chatBytesPerAddressRate,
                m_config.chatBytesPerAddressBurst)
            .take(now, m_config.chatBytesPerAddressRate, m_config.chatBytesPerAddressBurst,
                  static_cast<double>(text.size()));
    if (!bytesAllowed) {
        // The metric names the limit that refused the line: bytes when the line limit passed,
        // lines otherwise.
        m_metrics.count(lineAllowed ? Limited::ChatBytes : Limited::Chat);
        if (!client.flooding) {
            // Logs once per run of refused lines; the next accepted line clears the flag.
            client.flooding = true;
            m_log.line("chat flood from " + client.nickname + " (" + client.address + "): " +
                       (lineAllowed ? "too many bytes from the address" : "too many lines") +
                       ", dropping lines");
        }
        return;
    }
    client.flooding = false;
    // Relayed as it came, "~" and all: each lobby cuts the text where its field ends. Only
    // control characters go out as "?". A received line may use the whole limit without CR;
    // adding ours could push it over.
    auto line = net::encodeLineChecked(withoutControlCharacters(text));
    // A line that no longer fits once encoded is dropped without any answer.
    if (!line) {
        return;
    }
    // Counted once per signed-in recipient, the sender included, because sendToSignedIn reaches
    // them all.
    m_metrics.count(Sent::Globalchat, m_signedIn.size());
    m_output.sendToSignedIn(std::make_shared<const std::string>(std::move(*line)));
}

void Lobby::advertiseRoom(ClientId id, Client& client, std::string_view text,
                          Clock::time_point now) {
    const net::RoomAdvertisement advertisement =
        net::parseAdvertiseRoom(net::Fields::split(withoutControlCharacters(text)));
    if (const std::string why = whyNotListable(advertisement); !why.empty()) {
        m_log.line("room of " + client.nickname + " not listed: " + why);
        return;
    }
    // New also when the client's earlier room was withdrawn; re-advertising a room that is still
    // listed is an update and skips the per-address cap.
    const bool isNew = client.roomId == 0 || m_rooms.count(client.roomId) == 0;
    if (isNew && m_roomsPerAddress[client.address] >= m_config.maxRoomsPerAddress) {
        m_log.line("room of " + client.nickname + " not listed: " + client.address + " has " +
                   std::to_string(m_config.maxRoomsPerAddress) + " rooms listed");
        return;
    }
    // The identifier and listedSince are set only once per connection, so updating or relisting
    // keeps the room's place; m_nextRoomId only grows, which keeps m_rooms oldest first.
    if (client.roomId == 0) {
        client.roomId = m_nextRoomId++;
        client.listedSince = static_cast<std::int64_t>(std::time(nullptr));
    }
    const net::RoomRecord record =
        net::makeRoomRecord(advertisement, client.address, std::to_string(client.roomId),
                            client.nickname, std::to_string(client.listedSince));
    std::string joined = net::joinRoomRecord(record);
    // Checked after joining, on the exact bytes the list will carry.
    if (joined.size() > m_config.maxRoomRecordBytes) {
        m_log.line("room of " + client.nickname + " not listed: record of " +
                   std::to_string(joined.size()) + " bytes");
        return;
    }
    // Replaces any earlier record of the same room in place.
    Room& room = m_rooms[client.roomId] =
        Room{std::move(joined), advertisement.password, advertisement.sourcePort,
             client.address,    advertisement.roomPort, id};
    // Only a new room raises the per-address count, matching the single decrement in removeRoom.
    if (isNew) {
        ++m_roomsPerAddress[client.address];
        m_log.line("room " + std::to_string(client.roomId) + " listed by " + client.nickname);
    }
    probeRoom(id, client, room, isNew, now);
    roomsChanged();
}

// client.roomId is left as it is, so a later advertisement reuses the same identifier.
void Lobby::stopAdvertising(Client& client) {
    if (client.roomId == 0) {
        return;
    }
    const auto room = m_rooms.find(client.roomId);
    if (room != m_rooms.end()) {
        removeRoom(room);
        m_log.line("room " + std::to_string(client.roomId) + " withdrawn");
    }
}

// An address's count is erased when it reaches zero, so m_roomsPerAddress keeps only addresses
// that still list rooms.
void Lobby::removeRoom(std::map<std::uint64_t, Room>::iterator room) {
    const auto count = m_roomsPerAddress.find(room->second.address);
    if (count != m_roomsPerAddress.end() && --count->second == 0) {
        m_roomsPerAddress.erase(count);
    }
    m_rooms.erase(room);
    roomsChanged();
}

void Lobby::checkRoomPass(ClientId id, Client& client, std::string_view text,
                          Clock::time_point now) {
    // Without limits the server would be an oracle for guessing room passwords. Wrong guesses
    // are limited per remote address, so a guesser slows only its own address and honest
    // checks from elsewhere are always answered; and per room, whoever makes them, so that
    // rotating addresses does not help either: past that bound further wrong guesses get no
    // answer. A limited address gets no answer at all, right password or not.
    const double rate = m_config.passwordCheckRate;
    const double burst = m_config.passwordCheckBurst;
    // ready() only checks the bucket; a token is taken only for a wrong guess, so correct checks
    // never spend the address's allowance.
    TokenBucket& fromAddress = m_wrongPasswords.at(client.address, now, rate, burst);
    if (!fromAddress.ready(now, rate, burst)) {
        m_metrics.count(Limited::PasswordCheck);
        return;
    }
    const net::RoomPassCheck check =
        net::parseCheckRoomPass(net::Fields::split(withoutControlCharacters(text)));
    const auto roomId = net::parseCount(check.roomId);
    // An unparsable identifier is handled like an unknown room, and both cost the address a token.
    const auto room = roomId ? m_rooms.find(*roomId) : m_rooms.end();
    if (room == m_rooms.end()) {
        fromAddress.take(now, rate, burst);
        send(id, Sent::RoomPassIncorrect, makeLine(net::buildRoomPassIncorrect()));
        return;
    }
    if (room->second.password == check.password) {
        send(id, Sent::RoomPassCorrect,
             makeLine(net::buildRoomPassCorrect(
                 {room->second.sourcePort, room->second.address, room->second.roomPort})));
        return;
    }
    fromAddress.take(now, rate, burst);
    // The second bucket belongs to the hosting connection's entry, so guesses against one room are
    // limited whichever address they come from; when it is empty the guesser gets no answer.
    if (!m_clients.at(room->second.host).wrongPasswords.take(now, rate, burst)) {
        m_metrics.count(Limited::PasswordCheck);
        return;
    }
    send(id, Sent::RoomPassIncorrect, makeLine(net::buildRoomPassIncorrect()));
}

void Lobby::announceExtensions(ClientId id, Client& client, std::string_view text) {
    // Heard only from a lobby that has sent its nickname, and only once.
    if (client.announced || (!client.signedIn && !client.ending)) {
        return;
    }
    client.announced = true;
    const std::vector<std::string> names = net::parseQuorvaneExtensions(net::Fields::split(text));
    client.notices = std::find(names.begin(), names.end(), net::kNoticeExtension) != names.end();
    // An extension the operator turned off is neither named nor spoken.
    const bool probing = m_config.probeTimeout.count() > 0;
    const bool pushing = m_config.roomsPushInterval.count() > 0;
    auto named = [&names](std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    client.reach = probing && named(net::kReachExtension);
    client.roomsPush = pushing && named(net::kRoomsPushExtension);
    // The answer is built once, from the configuration in force at the first announcement, and
    // shared with every later one.
    if (!m_extensionsLine) {
        std::vector<std::string> ours = {std::string(net::kNoticeExtension)};
        if (probing) {
            ours.emplace_back(net::kReachExtension);
        }
        if (pushing) {
            ours.emplace_back(net::kRoomsPushExtension);
        }
        m_extensionsLine = makeLine(net::buildQuorvaneExtensions(ours));
    }
    send(id, Sent::QuorvaneExtensions, m_extensionsLine);
    if (!client.notices) {
        return;
    }
    // An ending client that takes notices finally gets the notice stored by endClient and is
    // closed at once.
    if (client.ending) {
        send(id, Sent::QuorvaneNotice, makeLine(net::buildQuorvaneNotice(client.endingNotice)));
        m_output.end(id, std::chrono::milliseconds(0));
        return;
    }
    // The message of the day goes only to lobbies that take notices.
    for (const SharedLine& line : m_messageOfTheDay) {
        send(id, Sent::QuorvaneNotice, line);
    }
}

void Lobby::endClient(ClientId id, Client& client, std::string notice,
                      std::chrono::milliseconds grace) {
    // A lobby that already takes notices is told right away, so no grace is needed; otherwise the
    // grace leaves time for announceExtensions to deliver the notice.
    if (client.notices) {
        send(id, Sent::QuorvaneNotice, makeLine(net::buildQuorvaneNotice(notice)));
        grace = std::chrono::milliseconds(0);
    }
    signOut(id, client);
    stopAdvertising(client);
    // `ending` is set after the sign-out, so handleLine then ignores everything except an
    // extensions announcement.
    client.ending = true;
    client.endingNotice = std::move(notice);
    m_output.end(id, grace);
}

std::size_t Lobby::enforceBans() {
    const std::int64_t now = wallClock();
    std::size_t ended = 0;
    // Iterates over a copy because endClient signs clients out, which erases their ids from
    // m_signedIn during the loop.
    for (const ClientId id : std::vector<ClientId>(m_signedIn)) {
        Client& client = m_clients.at(id);
        const BanRule* rule = m_bans.match(client.address, client.nickname, now);
        if (rule == nullptr) {
            continue;
        }
        ++m_metrics.banHits;
        m_metrics.count(Dropped::Banned);
        m_log.line("banned: ended " + client.nickname + " from " + client.address + " by rule \"" +
                   rule->rule + "\"");
        endClient(id, client, banNotice(*rule), std::chrono::milliseconds(0));
        ++ended;
    }
    return ended;
}

std::size_t Lobby::kick(std::string_view target, std::string_view reason) {
    std::size_t kicked = 0;
    // Iterates over a copy for the same reason as enforceBans; every signed-in client whose
    // nickname or address equals the target exactly is ended, not just the first.
    for (const ClientId id : std::vector<ClientId>(m_signedIn)) {
        Client& client = m_clients.at(id);
        if (client.nickname != target && client.address != target) {
            continue;
        }
        m_metrics.count(Dropped::Kicked);
        m_log.line("kicked: " + client.nickname + " from " + client.address +
                   (reason.empty() ? "" : " (" + std::string(reason) + ")"));
        std::string text = "You were kicked by the operator";
        if (!reason.empty()) {
            text += ": " + std::string(reason);
        }
        endClient(id, client, std::move(text), std::chrono::milliseconds(0));
        ++kicked;
    }
    return kicked;
}

std::size_t Lobby::notice(std::string_view text) {
    const SharedLine line = makeLine(net::buildQuorvaneNotice(text));
    std::size_t reached = 0;
    // Signed-in lobbies without the notice extension are skipped and not counted in the result.
    for (const ClientId id : m_signedIn) {
        if (m_clients.at(id).notices) {
            send(id, Sent::QuorvaneNotice, line);
            ++reached;
        }
    }
    return reached;
}

void Lobby::setMessageOfTheDay(const std::vector<std::string>& lines) {
    // Replaces the whole message; lines past kMaxMessageOfTheDayLines are dropped silently.
    m_messageOfTheDay.clear();
    for (const std::string& text : lines) {
        if (m_messageOfTheDay.size() == kMaxMessageOfTheDayLines) {
            break;
        }
        m_messageOfTheDay.push_back(makeLine(net::buildQuorvaneNotice(text)));
    }
}

std::vector<Lobby::UserRow> Lobby::users() const {
    std::vector<UserRow> rows;
    rows.reserve(m_signedIn.size());
    for (const ClientId id : m_signedIn) {
        const Client& client = m_clients.at(id);
        // Extensions are added in the order the server names its own: notice, reach, then rooms
        // push.
        UserRow row{client.address, client.nickname, client.signedInAt, {}};
        if (client.notices) {
            row.extensions.push_back(net::kNoticeExtension);
        }
        if (client.reach) {
            row.extensions.push_back(net::kReachExtension);
        }
        if (client.roomsPush) {
            row.extensions.push_back(net::kRoomsPushExtension);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> Lobby::roomRecords() const {
    std::vector<std::string> records;
    records.reserve(m_rooms.size());
    for (const auto& [roomId, room] : m_rooms) {
        records.push_back(room.record);
    }
    return records;
}

std::vector<std::string> Lobby::nicknames() const {
    std::vector<std::string> names;
    names.reserve(m_signedIn.size());
    for (const ClientId id : m_signedIn) {
        names.push_back(m_clients.at(id).nickname);
    }
    return names;
}

// Built on first use and reused until a sign-in or sign-out clears it.
SharedLine Lobby::userListLine() {
    if (!m_userListLine) {
        m_userListLine = makeLine(net::buildUserListUpdate(nicknames()).line);
    }
    return m_userListLine;
}

SharedLine Lobby::timedUserListLine() {
    if (!m_timedUserListLine) {
        m_timedUserListLine = makeLine(net::buildUpdateTimedUserList(nicknames()).line);
    }
    return m_timedUserListLine;
}

std::vector<const Lobby::Room*> Lobby::roomsThatFit() const {
    // The header is the keyword, a separator and the digits of the full room count; each record
    // then adds one separator and its own bytes.
    const std::size_t header =
        net::kNewRoomsListUpdate.size() + 1 + std::to_string(m_rooms.size()).size();
    std::size_t total = header;
    std::vector<const Room*> rooms;
    rooms.reserve(m_rooms.size());
    for (const auto& [roomId, room] : m_rooms) {
        total += 1 + room.record.size();
        rooms.push_back(&room);
    }
    // When everything fits, the rooms go out in map order, which is oldest first.
    if (total <= net::kMaxLineText) {
        return rooms;
    }
    // Every address gets its first room in before any gets a second, smaller records first
    // within each round, and a record that does not fit leaves its place to smaller ones after
    // it: a few hosts with big records cannot push the others out.
    struct Candidate {
        std::size_t round;
        std::size_t bytes;
        std::uint64_t id;
        const Room* room;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(m_rooms.size());
    std::unordered_map<std::string_view, std::size_t> roomsSeen;
    for (const auto& [roomId, room] : m_rooms) {
        // The round is how many rooms of that address came before in id order: rooms 1 and 2 from
        // A and room 3 from B get rounds 0, 1 and 0.
        candidates.push_back({roomsSeen[room.address]++, room.record.size(), roomId, &room});
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return std::tie(a.round, a.bytes, a.id) < std::tie(b.round, b.bytes, b.id);
    });
    std::size_t length = header;
    std::vector<std::pair<std::uint64_t, const Room*>> chosen;
    for (const Candidate& candidate : candidates) {
        // A record that does not fit is skipped, not a stopping point, so smaller records after it
        // can still take the space left.
        if (length + 1 + candidate.bytes <= net::kMaxLineText) {
            length += 1 + candidate.bytes;
            chosen.emplace_back(candidate.id, candidate.room);
        }
    }
    std::sort(chosen.begin(), chosen.end());  // still oldest first
    rooms.clear();
    for (const auto& [roomId, room] : chosen) {
        rooms.push_back(room);
    }
    return rooms;
}

SharedLine Lobby::roomsListLine() {
    // Built only when no cached line exists, and reused for every request until m_roomsLine is
    // cleared.
    if (!m_roomsLine) {
        std::vector<std::string> records;
        for (const Room* room : roomsThatFit()) {
            records.push_back(room->record);
        }
        m_roomsLine = makeLine(net::buildNewRoomsListUpdate(records).line);
    }
    return m_roomsLine;
}

}  // namespace quorvane::master
