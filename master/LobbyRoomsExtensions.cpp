// The lobby's extensions around the rooms list: whether players can reach a host's room, and
// the list pushed to the lobbies that take it. Only lobbies that announced an extension hear
// its lines, and only their hosts are dialled.
#include "Lobby.h"

#include "net/LineCodec.h"
#include "net/MasterMessages.h"

#include <algorithm>
#include <unordered_set>

namespace quorvane::master {

namespace {

SharedLine makeLine(std::string_view text) {
    return std::make_shared<const std::string>(net::encodeLine(text));
}

}  // namespace

void Lobby::roomsChanged() {
    m_roomsLine.reset();
    m_unreachableLine.reset();
    m_output.roomsListChanged();
}

void Lobby::sendRoomsList(ClientId id, const Client& client) {
    send(id, Sent::NewRoomsListUpdate, roomsListLine());
    if (client.reach) {
        send(id, Sent::QuorvaneUnreachableRooms, unreachableRoomsLine());
    }
}

void Lobby::probeRoom(ClientId id, Client& client, Room& room, bool isNew, Clock::time_point now) {
    if (!client.reach) {
        return;
    }
    const bool samePort = client.probedPort == room.roomPort;
    const bool due = !client.probedAt || now - *client.probedAt >= m_config.probeInterval;
    if (!due || (!isNew && samePort)) {
        // A room listed again within the interval at the port probed keeps what was found.
        room.unreachable = samePort && client.roomReachable == false;
        return;
    }
    // One room's worth of probes per interval from each address, however many connections it
    // opens: bursts of reconnections cannot have the server dial one address over and over.
    const double rate =
        static_cast<double>(m_config.maxRoomsPerAddress) /
        std::max(1.0, std::chrono::duration<double>(m_config.probeInterval).count());
    const auto burst = static_cast<double>(m_config.maxRoomsPerAddress);
    if (!m_probes.at(client.address, now, rate, burst).take(now, rate, burst)) {
        m_log.line("room " + std::to_string(client.roomId) + " of " + client.nickname +
                   " not probed: " + client.address + " was probed often enough of late");
        return;
    }
    const auto port = net::parseCount(room.roomPort);  // a port: the listing was checked
    client.probedAt = now;
    client.probedPort = room.roomPort;
    client.roomReachable.reset();
    room.unreachable = false;
    m_output.probe({id,
                    client.roomId,
                    client.address,
                    {static_cast<std::uint16_t>(port.value_or(0)), m_config.mapFilePort}});
}

void Lobby::probeFinished(const ProbeRequest& request, const std::vector<bool>& open) {
    const auto found = m_clients.find(request.client);
    if (found == m_clients.end() || open.size() != 2 || request.ports.size() != 2) {
        return;  // the host has gone; a new connection is a new room
    }
    Client& client = found->second;
    const std::string roomPort = std::to_string(request.ports[0]);
    const auto room = m_rooms.find(client.roomId);
    const bool listed = room != m_rooms.end();
    if (client.roomId != request.roomId || client.probedPort != roomPort ||
        (listed && room->second.roomPort != roomPort)) {
        return;  // moved to another port meanwhile: this result says nothing about it
    }
    client.roomReachable = open[0];
    m_log.line("room " + std::to_string(client.roomId) + " of " + client.nickname + " at " +
               client.address + ": port " + roomPort + (open[0] ? " reachable" : " unreachable") +
               ", port " + std::to_string(request.ports[1]) +
               (open[1] ? " reachable" : " unreachable"));
    if (client.signedIn) {
        send(request.client, Sent::QuorvaneReachability,
             makeLine(net::buildQuorvaneReachability(
                 {roomPort, open[0], std::to_string(request.ports[1]), open[1]})));
    }
    if (listed && room->second.unreachable == open[0]) {
        room->second.unreachable = !open[0];
        roomsChanged();
    }
}

SharedLine Lobby::unreachableRoomsLine() {
    if (!m_unreachableLine) {
        // Only rooms the list carries, so the line is never longer than the list needs.
        std::vector<std::string> ids;
        const bool anyUnreachable =
            std::any_of(m_rooms.begin(), m_rooms.end(),
                        [](const auto& entry) { return entry.second.unreachable; });
        if (anyUnreachable) {
            const std::vector<const Room*> listed = roomsThatFit();
            const std::unordered_set<const Room*> carried(listed.begin(), listed.end());
            for (const auto& [roomId, room] : m_rooms) {
                if (room.unreachable && carried.count(&room) > 0) {
                    ids.push_back(std::to_string(roomId));
                }
            }
        }
        m_unreachableLine = makeLine(net::buildQuorvaneUnreachableRooms(ids));
    }
    return m_unreachableLine;
}

void Lobby::switchRoomsPush(ClientId id, Client& client, std::string_view text) {
    const std::optional<bool> on = net::parseQuorvaneRoomsPush(net::Fields::split(text));
    if (!client.roomsPush || !on || *on != client.pushesHeld) {
        return;  // not agreed, not understood, or already so
    }
    client.pushesHeld = !*on;
    if (!*on) {
        m_owedRoomsList.erase(id);
        return;
    }
    // Back from a game: the list it shows is stale. It comes with the next push, at once
    // unless one went out within the interval, so switching cannot buy more lists than that.
    m_owedRoomsList.insert(id);
    m_output.roomsListChanged();
}

bool Lobby::pushRoomsList() {
    const SharedLine rooms = roomsListLine();
    const SharedLine unreachable = unreachableRoomsLine();
    const bool changed = *rooms != m_pushedRooms || *unreachable != m_pushedUnreachable;
    if (!changed && m_owedRoomsList.empty()) {
        return false;
    }
    m_pushedRooms = *rooms;
    m_pushedUnreachable = *unreachable;
    auto pushTo = [this](ClientId id) {
        const Client& client = m_clients.at(id);
        if (client.roomsPush && !client.pushesHeld) {
            sendRoomsList(id, client);
        }
    };
    if (changed) {
        std::for_each(m_signedIn.begin(), m_signedIn.end(), pushTo);
    } else {
        for (const ClientId id : m_owedRoomsList) {
            if (isSignedIn(id)) {
                pushTo(id);
            }
        }
    }
    m_owedRoomsList.clear();
    return true;
}

}  // namespace quorvane::master
