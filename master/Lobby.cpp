#include "Lobby.h"

#include "net/Fields.h"
#include "net/LineCodec.h"
#include "net/MasterMessages.h"
#include "net/MasterRoomRecord.h"

#include <algorithm>
#include <ctime>

namespace quorvane::master {

namespace {

constexpr std::size_t kMinNicknameLength = 3;
constexpr std::size_t kMaxNicknameLength = 32;

SharedLine makeLine(std::string_view text) {
    return std::make_shared<const std::string>(net::encodeLine(text));
}

}  // namespace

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

void Lobby::connect(ClientId client, std::string address) {
    m_clients[client].address = std::move(address);
}

void Lobby::disconnect(ClientId client) {
    const auto found = m_clients.find(client);
    if (found == m_clients.end()) {
        return;
    }
    signOut(client, found->second);
    stopAdvertising(found->second);
    m_clients.erase(found);
}

bool Lobby::isSignedIn(ClientId client) const {
    const auto found = m_clients.find(client);
    return found != m_clients.end() && found->second.signedIn;
}

void Lobby::handleLine(ClientId id, std::string_view text, Clock::time_point now) {
    const auto found = m_clients.find(id);
    if (found == m_clients.end() || found->second.refused) {
        return;
    }
    Client& client = found->second;
    // Only the keyword is needed to dispatch; cut it off without splitting the whole line.
    const std::string_view keyword = text.substr(0, text.find(net::kFieldSeparator));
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
        m_output.send(id, roomsListLine());
    } else if (keyword == net::kAdvertiseRoom) {
        advertiseRoom(client, text);
    } else if (keyword == net::kStopAdvertisingRoom) {
        stopAdvertising(client);
    } else if (keyword == net::kClientRequestRemoteIP) {
        m_output.send(id, makeLine(net::buildYourRemoteIP(client.address)));
    } else if (keyword == net::kCheckRoomPass) {
        checkRoomPass(id, client, text, now);
    }
}

void Lobby::checkVersion(ClientId id, Client& client, std::string_view version) {
    const auto& accepted = m_config.acceptedVersions;
    if (std::find(accepted.begin(), accepted.end(), version) != accepted.end()) {
        return;
    }
    m_log.line("wrong version \"" + std::string(version) + "\" from " + client.address);
    m_output.send(id, makeLine(net::buildWrongVersion()));
    // The program closes the link itself on this answer; until it does, or the sign-in deadline
    // closes it, the connection counts for nothing.
    signOut(id, client);
    stopAdvertising(client);
    client.refused = true;
}

void Lobby::addNickName(ClientId id, Client& client, std::string_view nickname) {
    if (client.signedIn) {
        return;  // the program never renames a signed-in user
    }
    if (!isValidNickname(nickname)) {
        m_output.drop(id, "refused nickname");
        return;
    }
    client.nickname = nickname;
    client.signedIn = true;
    m_signedIn.push_back(id);
    m_userListLine.reset();
    m_timedUserListLine.reset();
    m_log.line("signed in: " + client.nickname + " from " + client.address);
    m_output.userListChanged();
}

void Lobby::signOut(ClientId id, Client& client) {
    if (!client.signedIn) {
        return;
    }
    client.signedIn = false;
    m_signedIn.erase(std::find(m_signedIn.begin(), m_signedIn.end(), id));
    m_userListLine.reset();
    m_timedUserListLine.reset();
    m_log.line("signed out: " + client.nickname + " from " + client.address);
    m_output.userListChanged();
}

void Lobby::globalchat(Client& client, std::string_view text, Clock::time_point now) {
    if (!client.chat.take(now, m_config.chatRate, m_config.chatBurst)) {
        if (!client.flooding) {
            client.flooding = true;
            m_log.line("chat flood from " + client.nickname + " (" + client.address +
                       "): dropping lines");
        }
        return;
    }
    client.flooding = false;
    // Relayed exactly as it came, "~" and all: each lobby cuts the text where its field ends.
    // A received line may use the whole limit without CR; adding ours could push it over.
    auto line = net::encodeLineChecked(text);
    if (!line) {
        return;
    }
    m_output.sendToSignedIn(std::make_shared<const std::string>(std::move(*line)));
}

void Lobby::advertiseRoom(Client& client, std::string_view text) {
    const net::RoomAdvertisement advertisement = net::parseAdvertiseRoom(net::Fields::split(text));
    if (client.roomId == 0) {
        client.roomId = m_nextRoomId++;
        client.listedSince = static_cast<std::int64_t>(std::time(nullptr));
    }
    const net::RoomRecord record =
        net::makeRoomRecord(advertisement, client.address, std::to_string(client.roomId),
                            client.nickname, std::to_string(client.listedSince));
    std::string joined = net::joinRoomRecord(record);
    if (joined.size() > m_config.maxRoomRecordBytes) {
        m_log.line("room of " + client.nickname + " not listed: record of " +
                   std::to_string(joined.size()) + " bytes");
        return;
    }
    const bool isNew = m_rooms.count(client.roomId) == 0;
    m_rooms[client.roomId] = Room{std::move(joined), advertisement.password,
                                  advertisement.sourcePort, client.address, advertisement.roomPort};
    roomsChanged();
    if (isNew) {
        m_log.line("room " + std::to_string(client.roomId) + " listed by " + client.nickname);
    }
}

void Lobby::stopAdvertising(Client& client) {
    if (client.roomId != 0 && m_rooms.erase(client.roomId) > 0) {
        roomsChanged();
        m_log.line("room " + std::to_string(client.roomId) + " withdrawn");
    }
}

void Lobby::checkRoomPass(ClientId id, Client& client, std::string_view text,
                          Clock::time_point now) {
    // Without a limit the server would be an oracle for guessing room passwords.
    if (!client.passwordChecks.take(now, m_config.passwordCheckRate, m_config.passwordCheckBurst)) {
        return;
    }
    const net::RoomPassCheck check = net::parseCheckRoomPass(net::Fields::split(text));
    const auto roomId = net::parseCount(check.roomId);
    const auto room = roomId ? m_rooms.find(*roomId) : m_rooms.end();
    if (room == m_rooms.end() || room->second.password != check.password) {
        m_output.send(id, makeLine(net::buildRoomPassIncorrect()));
        return;
    }
    m_output.send(id, makeLine(net::buildRoomPassCorrect(
                          {room->second.sourcePort, room->second.address, room->second.roomPort})));
}

std::vector<std::string> Lobby::nicknames() const {
    std::vector<std::string> names;
    names.reserve(m_signedIn.size());
    for (const ClientId id : m_signedIn) {
        names.push_back(m_clients.at(id).nickname);
    }
    return names;
}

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

SharedLine Lobby::roomsListLine() {
    if (!m_roomsLine) {
        std::vector<std::string> records;
        records.reserve(m_rooms.size());
        for (const auto& [roomId, room] : m_rooms) {
            records.push_back(room.record);
        }
        m_roomsLine = makeLine(net::buildNewRoomsListUpdate(records).line);
    }
    return m_roomsLine;
}

}  // namespace quorvane::master
