// The lobby's state and the server side of every master message: who is signed in, which rooms
// are listed, what each line is answered with. It never touches a socket: the network hands it
// lines and carries out what it asks through LobbyOutput, so it is tested and fuzzed with plain
// strings.
#pragma once

#include "AddressBuckets.h"
#include "BanList.h"
#include "EventLog.h"
#include "MasterConfig.h"
#include "Metrics.h"
#include "net/TokenBucket.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvane::master {

using net::TokenBucket;
using ClientId = std::uint64_t;
// A whole encoded line, CR LF included, shared by every client it goes to.
using SharedLine = std::shared_ptr<const std::string>;

// A host's own address to dial, at its room port and the map file port, for the room it lists.
struct ProbeRequest {
    ClientId client = 0;
    std::uint64_t roomId = 0;
    std::string address;
    std::vector<std::uint16_t> ports;  // the room port, then the map file port
};

class LobbyOutput {
  public:
    virtual ~LobbyOutput() = default;
    virtual void send(ClientId client, const SharedLine& line) = 0;
    virtual void sendToSignedIn(const SharedLine& line) = 0;
    virtual void drop(ClientId client, std::string_view reason) = 0;
    // The user list changed; the network decides when to broadcast it.
    virtual void userListChanged() = 0;
    // A client joins or leaves those that sendToSignedIn reaches.
    virtual void signedIn(ClientId client) = 0;
    virtual void signedOut(ClientId client) = 0;
    // Closes the connection once what is queued for it has been written, `grace` from now.
    virtual void end(ClientId client, std::chrono::milliseconds grace) = 0;
    // The rooms list may have changed, or a lobby wants it pushed again; the network decides
    // when to push it (pushRoomsList).
    virtual void roomsListChanged() = 0;
    // Dial the host; the result comes back through Lobby::probeFinished.
    virtual void probe(const ProbeRequest& request) = 0;
};

// Nicknames are 3 to 32 printable ASCII characters, without "~" or ",".
bool isValidNickname(std::string_view nickname);

class Lobby {
  public:
    using Clock = std::chrono::steady_clock;

    Lobby(const MasterConfig& config, LobbyOutput& output, const EventLog& log);

    void connect(ClientId client, std::string address);
    void disconnect(ClientId client);
    // `text` is one received line in wire form (see toWireText).
    void handleLine(ClientId client, std::string_view text, Clock::time_point now);

    bool isSignedIn(ClientId client) const;
    const std::vector<ClientId>& signedInClients() const { return m_signedIn; }
    std::size_t roomCount() const { return m_rooms.size(); }
    Metrics& metrics() { return m_metrics; }
    const Metrics& metrics() const { return m_metrics; }

    // The operator's tools. Bans are checked at every sign-in; enforceBans ends the signed-in
    // connections the rules now match. Each returns how many connections it reached.
    BanList& bans() { return m_bans; }
    const BanList& bans() const { return m_bans; }
    std::size_t enforceBans();
    std::size_t kick(std::string_view nicknameOrAddress, std::string_view reason);
    std::size_t notice(std::string_view text);
    void setMessageOfTheDay(const std::vector<std::string>& lines);

    struct UserRow {
        std::string address;
        std::string nickname;
        std::int64_t signedInAt = 0;
        // The extensions agreed with this lobby, in the order the server names its own.
        std::vector<std::string_view> extensions;
    };
    std::vector<UserRow> users() const;
    // Room records as listed, oldest first.
    std::vector<std::string> roomRecords() const;

    SharedLine userListLine();
    SharedLine timedUserListLine();
    SharedLine roomsListLine();
    // The identifiers of the listed rooms whose host could not be reached at its room port.
    SharedLine unreachableRoomsLine();

    // Sends the rooms list to every lobby that takes pushed lists now, unless it is the list
    // they were last pushed, and to those that have just turned pushes back on; says whether
    // it sent.
    bool pushRoomsList();
    // What dialling a host found, one flag per port of the request.
    void probeFinished(const ProbeRequest& request, const std::vector<bool>& open);

  private:
    struct Client {
        std::string address;
        std::string nickname;
        bool signedIn = false;
        bool refused = false;      // failed the version check: nothing it says counts any more
        bool flooding = false;     // already logged; reset when a chat line passes again
        bool announced = false;    // sent its extensions; a second announcement is ignored
        bool notices = false;      // takes "QuorvaneNotice" lines
        bool reach = false;        // is told whether its room can be reached, and which cannot
        bool roomsPush = false;    // takes rooms lists unasked
        bool pushesHeld = false;   // turned off while its player's game runs
        bool ending = false;       // banned or kicked: only waits to be told why and closed
        std::string endingNotice;  // why, for a lobby that announces notices in time
        std::int64_t signedInAt = 0;
        std::uint64_t roomId = 0;  // stable for the connection once it has advertised
        std::int64_t listedSince = 0;
        TokenBucket chat;
        // The last probe of this connection's room: when it was asked for, at which room port,
        // and what it found once it has.
        std::optional<Clock::time_point> probedAt;
        std::string probedPort;
        std::optional<bool> roomReachable;
        // Wrong passwords tried on this connection's room, by anyone: guessing it stays slow
        // however many connections or addresses the guesses come from.
        TokenBucket wrongPasswords;
    };

    struct Room {
        std::string record;  // the 14 fields joined, ready for the list
        std::string password;
        std::string sourcePort;
        std::string address;
        std::string roomPort;
        ClientId host = 0;
        bool unreachable = false;  // the last probe of its host could not reach the room port
    };

    void checkVersion(ClientId id, Client& client, std::string_view version);
    void addNickName(ClientId id, Client& client, std::string_view nickname);
    void globalchat(Client& client, std::string_view text, Clock::time_point now);
    void advertiseRoom(ClientId id, Client& client, std::string_view text, Clock::time_point now);
    // Dials a capable host's new room, at most once per room per probe interval; within it a
    // relisted room keeps what the last probe found.
    void probeRoom(ClientId id, Client& client, Room& room, bool isNew, Clock::time_point now);
    void sendRoomsList(ClientId id, const Client& client);
    void stopAdvertising(Client& client);
    void checkRoomPass(ClientId id, Client& client, std::string_view text, Clock::time_point now);
    void announceExtensions(ClientId id, Client& client, std::string_view text);
    void switchRoomsPush(ClientId id, Client& client, std::string_view text);
    // Signs the client out, withdraws its room and closes it after telling it why, if it can
    // be told.
    void endClient(ClientId id, Client& client, std::string notice,
                   std::chrono::milliseconds grace);
    void send(ClientId id, Sent keyword, const SharedLine& line);
    void signOut(ClientId id, Client& client);
    void roomsChanged();
    void removeRoom(std::map<std::uint64_t, Room>::iterator room);
    // The rooms the list carries: all of them when they fit in one line.
    std::vector<const Room*> roomsThatFit() const;
    std::vector<std::string> nicknames() const;

    const MasterConfig& m_config;
    LobbyOutput& m_output;
    const EventLog& m_log;
    std::unordered_map<ClientId, Client> m_clients;
    std::vector<ClientId> m_signedIn;       // in order of sign-in, the order lists show
    std::map<std::uint64_t, Room> m_rooms;  // by identifier: oldest first
    std::unordered_map<std::string, std::size_t> m_roomsPerAddress;
    // Wrong passwords per remote address: they slow that address only.
    AddressBuckets m_wrongPasswords;
    AddressBuckets m_chatBytes;
    // Probes per remote address: reconnecting does not buy a host more of them.
    AddressBuckets m_probes;
    BanList m_bans;
    std::vector<SharedLine> m_messageOfTheDay;
    Metrics m_metrics;
    std::uint64_t m_nextRoomId = 1;
    SharedLine m_userListLine;
    SharedLine m_timedUserListLine;
    SharedLine m_roomsLine;
    SharedLine m_unreachableLine;
    SharedLine m_extensionsLine;  // our answer to an announcement
    // What the lobbies that take pushed lists were last sent.
    std::string m_pushedRooms;
    std::string m_pushedUnreachable;
    // Lobbies that turned pushes back on and are owed the list as it is now. A set: turning
    // them off and on again cannot make it grow, nor earn more than one list per push.
    std::unordered_set<ClientId> m_owedRoomsList;
};

}  // namespace quorvane::master
