// The lobby's rules with plain lines, made-up addresses and a clock the test moves: what a
// hostile peer can get out of the server without any socket in the way.
#include "Lobby.h"
#include "WireText.h"
#include "net/Fields.h"
#include "net/MasterRoomRecord.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvane::master {
namespace {

using namespace std::chrono_literals;

class RecordingOutput : public LobbyOutput {
  public:
    std::map<ClientId, std::vector<std::string>> sent;
    std::vector<std::string> broadcast;
    std::map<ClientId, std::chrono::milliseconds> ended;  // with the grace they were given

    void send(ClientId client, const SharedLine& line) override {
        sent[client].push_back(text(line));
    }
    void sendToSignedIn(const SharedLine& line) override { broadcast.push_back(text(line)); }
    void drop(ClientId, std::string_view) override {}
    void userListChanged() override {}
    void signedIn(ClientId) override {}
    void signedOut(ClientId) override {}
    void end(ClientId client, std::chrono::milliseconds grace) override { ended[client] = grace; }
    void roomsListChanged() override { ++roomsChanges; }
    int roomsChanges = 0;
    void probe(const ProbeRequest& request) override { probes.push_back(request); }
    std::vector<ProbeRequest> probes;

    // What a client got since the last call.
    std::vector<std::string> take(ClientId client) { return std::exchange(sent[client], {}); }

  private:
    static std::string text(const SharedLine& line) { return line->substr(0, line->size() - 2); }
};

class LobbyTest : public ::testing::Test {
  protected:
    LobbyTest() { config.chatRate = 0; }

    void join(ClientId id, const std::string& address, const std::string& nickname) {
        lobby.connect(id, address);
        say(id, "ClientVersionCheck~Quorvex 3836");
        say(id, "AddNickName~" + nickname + "~PC");
    }
    void say(ClientId id, std::string_view raw) { lobby.handleLine(id, toWireText(raw), now); }
    void advertise(ClientId id, const std::string& name, const std::string& flag = "1",
                   const std::string& password = "right") {
        say(id, "AdvertiseRoom~h~" + flag + "~8501~" + name +
                    "~Blood Game~NBlood~1/8~M.MAP~BB~2~No~" + password);
    }
    std::vector<net::RoomRecord> rooms() {
        const std::string& line = *lobby.roomsListLine();
        EXPECT_LE(line.size(), 16384u);
        return net::parseNewRoomsListUpdate(net::Fields::split(line.substr(0, line.size() - 2)));
    }
    std::vector<std::string> roomNames() {
        std::vector<std::string> names;
        for (const net::RoomRecord& room : rooms()) {
            names.push_back(room.roomName);
        }
        return names;
    }

    MasterConfig config;
    const EventLog log{true};
    RecordingOutput output;
    Lobby lobby{config, output, log};
    Lobby::Clock::time_point now = Lobby::Clock::now();
};

TEST_F(LobbyTest, WrongPasswordsSlowTheirAddressAndPastARoomBoundOnlyMoreWrongGuesses) {
    config.passwordCheckRate = 0.001;  // nothing refills while the test runs
    config.passwordCheckBurst = 3;
    join(1, "10.0.0.1", "host");
    advertise(1, "Guarded");
    join(2, "10.0.0.2", "owner2");
    advertise(2, "Other");
    const std::vector<std::string> incorrect = {"RoomPassIncorrect"};
    const std::vector<std::string> nothing;
    const std::vector<std::string> correct = {"RoomPassCorrect~NBlood~10.0.0.1~8501"};

    // Three wrong guesses from one address in all, on any room, however often it reconnects;
    // then that address gets no answer at all, right password or not.
    join(10, "10.0.0.10", "guesser");
    say(10, "CheckRoomPass~1~a");
    say(10, "CheckRoomPass~1~b");
    EXPECT_EQ(output.take(10), std::vector<std::string>(2, incorrect[0]));
    lobby.disconnect(10);
    join(11, "10.0.0.10", "guesser");
    say(11, "CheckRoomPass~99~c");
    EXPECT_EQ(output.take(11), incorrect);
    say(11, "CheckRoomPass~1~right");
    EXPECT_EQ(output.take(11), nothing);

    // Room 1 has had two wrong guesses: one more from a fresh address is answered, and past
    // the room's bound further wrong guesses are not, from any address.
    join(20, "10.0.0.20", "second");
    say(20, "CheckRoomPass~1~d");
    EXPECT_EQ(output.take(20), incorrect);
    join(21, "10.0.0.21", "third");
    say(21, "CheckRoomPass~1~e");
    EXPECT_EQ(output.take(21), nothing);

    // Honest checks from addresses that have not run out of guesses are still answered, as
    // often as they come; the other room is not touched by the guesses on the first.
    join(30, "10.0.0.30", "honest");
    for (int i = 0; i < 5; ++i) {
        say(30, "CheckRoomPass~1~right");
        EXPECT_EQ(output.take(30), correct);
    }
    say(21, "CheckRoomPass~1~right");
    EXPECT_EQ(output.take(21), correct);
    say(30, "CheckRoomPass~2~wrong");
    EXPECT_EQ(output.take(30), incorrect);

    // The limits refill with time.
    now += 5000s;
    say(11, "CheckRoomPass~1~right");
    EXPECT_EQ(output.take(11), correct);
    say(11, "CheckRoomPass~1~f");
    EXPECT_EQ(output.take(11), incorrect);
}

TEST_F(LobbyTest, RoomsAreListedOnlyWithAPortAndSmallPlayerCounts) {
    struct Case {
        const char* port;
        const char* players;
        bool listed;
    };
    const Case cases[] = {
        {"8501", "1/8", true},   {"1", "0/0", true},      {"65535", "64/64", true},
        {"0", "1/8", false},     {"65536", "1/8", false}, {"", "1/8", false},
        {"85a1", "1/8", false},  {"-1", "1/8", false},    {"8501", "9/8", false},
        {"8501", "1/65", false}, {"8501", "8", false},    {"8501", "/8", false},
        {"8501", "1/", false},   {"8501", "a/8", false},  {"8501", "1/8/9", false},
        {"8501", "", false},
    };
    ClientId id = 1;
    for (const Case& c : cases) {
        join(id, "10.0.3." + std::to_string(id), "host" + std::to_string(id));
        say(id, std::string("AdvertiseRoom~h~0~") + c.port + "~R~Blood Game~NBlood~" + c.players +
                    "~M.MAP~BB~2~No~");
        const std::vector<net::RoomRecord> listed = rooms();
        const bool found = !listed.empty() && listed.back().roomId == std::to_string(id);
        EXPECT_EQ(found, c.listed) << c.port << " " << c.players;
        say(id++, "StopAdvertisingRoom");
    }
}

TEST_F(LobbyTest, ChatBytesAreLimitedPerAddressNotOnlyLinesPerUser) {
    config.chatBytesPerAddressRate = 0.001;  // nothing refills while the test runs
    config.chatBytesPerAddressBurst = 65536;
    const std::string text(16000, 'x');
    for (ClientId id = 1; id <= 25; ++id) {
        join(id, "10.0.4.1", "chatter" + std::to_string(id));
        say(id, "Globalchat~chatter" + std::to_string(id) + "~" + text);
    }
    // Each user is within its own line limit; together the address gets four long lines out.
    EXPECT_EQ(output.broadcast.size(), 4u);
    EXPECT_EQ(lobby.metrics().limited[static_cast<std::size_t>(Limited::ChatBytes)], 21u);
    join(100, "10.0.4.2", "elsewhere");
    say(100, "Globalchat~elsewhere~" + text);
    say(100, "Globalchat~elsewhere~hi");
    EXPECT_EQ(output.broadcast.size(), 6u);
    EXPECT_EQ(output.broadcast.back(), "Globalchat~elsewhere~hi");
}

TEST_F(LobbyTest, RecordsWithABadPrivateFlagOrOverTheAddressCapAreNotListed) {
    config.maxRoomsPerAddress = 2;
    struct Case {
        const char* flag;
        bool listed;
    };
    ClientId id = 1;
    for (const Case c : {Case{"1", true}, Case{"0", true}, Case{"2", false}, Case{"", false},
                         Case{"yes", false}, Case{"01", false}, Case{"1 ", false}}) {
        join(id, "10.0.1." + std::to_string(id), "host" + std::to_string(id));
        advertise(id, std::string("flag ") + c.flag, c.flag);
        EXPECT_EQ(lobby.roomCount(), id == 1 ? 1u : 2u) << c.flag;
        if (c.listed && id > 1) {
            EXPECT_EQ(rooms().back().passwordProtected, c.flag);
        }
        ++id;
    }

    // Two rooms from one address; a third waits until one of them goes. Re-advertising a
    // listed room is no new room.
    join(100, "10.0.2.1", "lan1");
    join(101, "10.0.2.1", "lan2");
    join(102, "10.0.2.1", "lan3");
    advertise(100, "lan room 1");
    advertise(101, "lan room 2");
    advertise(102, "lan room 3");
    advertise(101, "lan room 2 again");
    EXPECT_EQ(roomNames(),
              (std::vector<std::string>{"flag 1", "flag 0", "lan room 1", "lan room 2 again"}));
    say(100, "StopAdvertisingRoom");
    advertise(102, "lan room 3");
    EXPECT_EQ(roomNames(),
              (std::vector<std::string>{"flag 1", "flag 0", "lan room 2 again", "lan room 3"}));
}

TEST_F(LobbyTest, AFullRoomsListKeepsEveryAddressesFirstRoom) {
    config.maxRoomsPerAddress = 4;
    // Four addresses list four rooms of about 1 KB each: 16 KB, more than a line holds.
    ClientId id = 1;
    for (int address = 0; address < 4; ++address) {
        for (int room = 0; room < 4; ++room, ++id) {
            join(id, "10.9.0." + std::to_string(address), "flood" + std::to_string(id));
            advertise(id, "flood" + std::to_string(id) + std::string(930, 'f'));
        }
    }
    const std::vector<std::string> honest = {"Friday frags", "Blood only", "Tiny"};
    for (const std::string& name : honest) {
        join(id, "192.168.7." + std::to_string(id), "player" + std::to_string(id));
        advertise(id++, name);
    }

    const std::vector<net::RoomRecord> listed = rooms();
    EXPECT_LT(listed.size(), 19u);
    std::vector<std::string> names;
    std::map<std::string, int> perAddress;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        names.push_back(listed[i].roomName);
        ++perAddress[listed[i].hostAddress];
        if (i > 0) {  // still oldest first
            EXPECT_LT(std::stoull(listed[i - 1].roomId), std::stoull(listed[i].roomId));
        }
    }
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()), honest);
    for (int address = 0; address < 4; ++address) {
        EXPECT_GE(perAddress["10.9.0." + std::to_string(address)], 1) << address;
    }
}

TEST_F(LobbyTest, ExtensionsAreSpokenOnlyToALobbyThatAnnouncedThem) {
    lobby.setMessageOfTheDay({"Welcome", "Be nice"});
    // Before its nickname a lobby's announcement is not heard.
    lobby.connect(1, "10.0.0.1");
    say(1, "QuorvaneExtensions~notice");
    EXPECT_TRUE(output.take(1).empty());
    say(1, "AddNickName~early~PC");
    // Unknown names are ignored; the answer names ours, and notices need "notice".
    join(2, "10.0.0.2", "other");
    say(2, "QuorvaneExtensions~colour~future");
    EXPECT_EQ(output.take(2),
              (std::vector<std::string>{"QuorvaneExtensions~notice~reach~roomspush"}));
    join(3, "10.0.0.3", "ours");
    say(3, "QuorvaneExtensions~colour~notice");
    say(3, "QuorvaneExtensions~notice");  // a second announcement is ignored
    EXPECT_EQ(output.take(3),
              (std::vector<std::string>{"QuorvaneExtensions~notice~reach~roomspush",
                                        "QuorvaneNotice~Welcome", "QuorvaneNotice~Be nice"}));
    join(4, "10.0.0.4", "designed");
    EXPECT_EQ(lobby.notice("Restart at 20:00"), 1u);
    EXPECT_EQ(output.take(3), (std::vector<std::string>{"QuorvaneNotice~Restart at 20:00"}));
    for (const ClientId id : {ClientId{1}, ClientId{2}, ClientId{4}}) {
        EXPECT_TRUE(output.take(id).empty()) << id;
    }
}

TEST_F(LobbyTest, ABannedSignInWaitsBrieflyToBeToldWhyAndNeverJoins) {
    config.banNoticeGrace = 700ms;
    std::string error;
    auto rule = parseBanRule("10.0.5.0/24", error);
    rule->reason = "raiders";
    lobby.bans().setFileRules({*rule});
    join(1, "10.0.5.1", "raider");
    EXPECT_EQ(output.ended.at(1), 700ms);
    EXPECT_FALSE(lobby.isSignedIn(1));
    say(1, "Globalchat~raider~hello");  // nothing it says counts
    EXPECT_TRUE(output.broadcast.empty());
    say(1, "QuorvaneExtensions~notice");
    EXPECT_EQ(output.take(1), (std::vector<std::string>{
                                  "QuorvaneExtensions~notice~reach~roomspush",
                                  "QuorvaneNotice~You are banned from this server: raiders"}));
    EXPECT_EQ(output.ended.at(1), 0ms);

    // A new rule ends the signed-in users it matches, their rooms with them.
    join(2, "10.0.6.1", "host");
    advertise(2, "Room");
    lobby.bans().addRuntimeRule(*parseBanRule("HOST", error));
    EXPECT_EQ(lobby.enforceBans(), 1u);
    EXPECT_EQ(lobby.roomCount(), 0u);
    EXPECT_TRUE(lobby.signedInClients().empty());
    EXPECT_EQ(lobby.metrics().banHits, 2u);
}

TEST_F(LobbyTest, ACapableHostsNewRoomIsProbedAtItsOwnAddressAtMostOncePerMinute) {
    config.maxRoomsPerAddress = 2;
    join(1, "10.0.0.1", "host");
    say(1, "QuorvaneExtensions~reach");
    join(2, "10.0.0.2", "designed");
    advertise(2, "Designed");
    EXPECT_TRUE(output.probes.empty()) << "a host that did not announce is never dialled";

    // The room port is the one thing taken from the listing; whatever else it claims, the
    // address dialled is the connection's.
    const std::string listing =
        "AdvertiseRoom~h~0~8502~at 10.0.0.9:8501~Blood Game~NBlood~1/8~M.MAP~BB~2~No~";
    say(1, listing);
    ASSERT_EQ(output.probes.size(), 1u);
    EXPECT_EQ(output.probes[0].client, 1u);
    EXPECT_EQ(output.probes[0].address, "10.0.0.1");
    EXPECT_EQ(output.probes[0].ports, (std::vector<std::uint16_t>{8502, 27020}));

    // Listed again in place, or withdrawn and listed anew within the minute: not dialled again.
    say(1, listing);
    say(1, "StopAdvertisingRoom");
    now += 59s;
    say(1, listing);
    EXPECT_EQ(output.probes.size(), 1u);
    // A minute after the last probe, a room listed anew is.
    say(1, "StopAdvertisingRoom");
    now += 1s;
    say(1, listing);
    EXPECT_EQ(output.probes.size(), 2u);

    // Reconnecting does not buy more: an address gets its rooms' worth a minute.
    for (int reconnection = 0; reconnection < 4; ++reconnection) {
        lobby.disconnect(1);
        join(1, "10.0.0.1", "host");
        say(1, "QuorvaneExtensions~reach");
        say(1, listing);
    }
    EXPECT_EQ(output.probes.size(), 3u);
}

TEST_F(LobbyTest, AProbeResultTellsTheHostAndCapableLobbiesWhichRoomsCannotBeReached) {
    join(1, "10.0.0.1", "host");
    say(1, "QuorvaneExtensions~reach");
    advertise(1, "Behind a router");
    join(2, "10.0.0.2", "open");
    say(2, "QuorvaneExtensions~reach");
    advertise(2, "Open");
    join(3, "10.0.0.3", "viewer");
    say(3, "QuorvaneExtensions~notice~reach~roomspush");
    join(4, "10.0.0.4", "designed");
    ASSERT_EQ(output.probes.size(), 2u);
    for (const ClientId id : {ClientId{1}, ClientId{2}, ClientId{3}}) {
        output.take(id);
    }

    lobby.probeFinished(output.probes[0], {false, true});
    lobby.probeFinished(output.probes[1], {true, true});
    EXPECT_EQ(output.take(1), (std::vector<std::string>{"QuorvaneReachability~8501~0~27020~1"}));
    EXPECT_EQ(output.take(2), (std::vector<std::string>{"QuorvaneReachability~8501~1~27020~1"}));

    say(3, "RequestRoomsList");
    const std::vector<std::string> viewer = output.take(3);
    ASSERT_EQ(viewer.size(), 2u);
    EXPECT_TRUE(viewer[0].starts_with("NewRoomsListUpdate~2~")) << viewer[0];
    EXPECT_EQ(viewer[1], "QuorvaneUnreachableRooms~1");
    say(4, "RequestRoomsList");
    const std::vector<std::string> designed = output.take(4);
    ASSERT_EQ(designed.size(), 1u) << "a lobby that did not announce gets the designed list only";
    EXPECT_EQ(designed[0], viewer[0]);

    // Withdrawn and listed again within the minute, the room keeps its mark.
    say(1, "StopAdvertisingRoom");
    advertise(1, "Behind a router");
    say(3, "RequestRoomsList");
    EXPECT_EQ(output.take(3).back(), "QuorvaneUnreachableRooms~1");
    // A result for a port the host has since left says nothing about the room.
    output.probes.clear();
    say(1, "StopAdvertisingRoom");
    now += 60s;
    advertise(1, "Behind a router");
    ASSERT_EQ(output.probes.size(), 1u);
    say(1, "AdvertiseRoom~h~0~9000~Moved~Blood Game~NBlood~1/8~M.MAP~BB~2~No~");
    lobby.probeFinished(output.probes[0], {false, false});
    EXPECT_TRUE(output.take(1).empty());
    say(3, "RequestRoomsList");
    EXPECT_EQ(output.take(3).back(), "QuorvaneUnreachableRooms");
}

TEST_F(LobbyTest, ChangedRoomsListsArePushedOnlyToLobbiesThatTakeThem) {
    join(1, "10.0.0.1", "pushed");
    say(1, "QuorvaneExtensions~roomspush");
    join(2, "10.0.0.2", "reach");
    say(2, "QuorvaneExtensions~roomspush~reach");
    join(3, "10.0.0.3", "designed");
    for (const ClientId id : {ClientId{1}, ClientId{2}}) {
        output.take(id);
    }
    const int changes = output.roomsChanges;
    advertise(3, "Fresh");
    EXPECT_GT(output.roomsChanges, changes) << "the network is told the list changed";
    EXPECT_TRUE(lobby.pushRoomsList());
    const std::string list = output.take(1).at(0);
    EXPECT_TRUE(list.starts_with("NewRoomsListUpdate~1~")) << list;
    EXPECT_EQ(output.take(2), (std::vector<std::string>{list, "QuorvaneUnreachableRooms"}));
    EXPECT_TRUE(output.take(3).empty());

    // Listed again as it was: nothing to push.
    advertise(3, "Fresh");
    EXPECT_FALSE(lobby.pushRoomsList());
    EXPECT_TRUE(output.take(1).empty());
    // A filled slot is.
    say(3, "AdvertiseRoom~h~1~8501~Fresh~Blood Game~NBlood~2/8~M.MAP~BB~2~No~right");
    EXPECT_TRUE(lobby.pushRoomsList());
    EXPECT_NE(output.take(1).at(0).find("~2/8~"), std::string::npos);

    // Turned off by the operator, an extension is neither named nor spoken.
    config.roomsPushInterval = 0ms;
    config.probeTimeout = 0ms;
    Lobby plain(config, output, log);
    plain.connect(5, "10.0.0.5");
    plain.handleLine(5, "ClientVersionCheck~Quorvex 3836", now);
    plain.handleLine(5, "AddNickName~late~PC", now);
    plain.handleLine(5, "QuorvaneExtensions~notice~reach~roomspush", now);
    plain.handleLine(5, "AdvertiseRoom~h~0~8501~R~Blood Game~NBlood~1/8~M~~~No~", now);
    EXPECT_EQ(output.take(5), (std::vector<std::string>{"QuorvaneExtensions~notice"}));
    EXPECT_TRUE(plain.pushRoomsList() && output.take(5).empty());
    EXPECT_TRUE(output.probes.empty());
}

TEST_F(LobbyTest, ALobbyInAGameGetsNoPushesAndTheCurrentListWhenItTurnsThemOn) {
    join(1, "10.0.0.1", "gamer");
    say(1, "QuorvaneExtensions~roomspush~reach");
    join(2, "10.0.0.2", "watcher");
    say(2, "QuorvaneExtensions~roomspush");
    join(3, "10.0.0.3", "designed");
    join(4, "10.0.0.4", "notices");
    say(4, "QuorvaneExtensions~notice");
    for (const ClientId id : {ClientId{1}, ClientId{2}, ClientId{4}}) {
        output.take(id);
    }

    say(1, "QuorvaneRoomsPush~off");
    advertise(3, "Changed meanwhile");
    EXPECT_TRUE(lobby.pushRoomsList());
    EXPECT_TRUE(output.take(1).empty()) << "its game runs";
    const std::string list = output.take(2).at(0);
    EXPECT_TRUE(list.starts_with("NewRoomsListUpdate~1~")) << list;

    // On again: the list as it is now, though it has not changed since the last push, to that
    // lobby only.
    const int changes = output.roomsChanges;
    say(1, "QuorvaneRoomsPush~on");
    EXPECT_GT(output.roomsChanges, changes) << "the network is asked to push";
    EXPECT_TRUE(lobby.pushRoomsList());
    EXPECT_EQ(output.take(1), (std::vector<std::string>{list, "QuorvaneUnreachableRooms"}));
    EXPECT_TRUE(output.take(2).empty());
    EXPECT_FALSE(lobby.pushRoomsList()) << "owed once";

    // A flood of switches ending on is owed one list, one ending off none; "on" while on asks
    // for nothing.
    for (int i = 0; i < 1000; ++i) {
        say(1, "QuorvaneRoomsPush~off");
        say(1, "QuorvaneRoomsPush~on");
    }
    EXPECT_TRUE(lobby.pushRoomsList());
    EXPECT_EQ(output.take(1).size(), 2u);
    say(1, "QuorvaneRoomsPush~on");
    say(1, "QuorvaneRoomsPush~off");
    say(1, "QuorvaneRoomsPush~on");
    say(1, "QuorvaneRoomsPush~off");
    EXPECT_FALSE(lobby.pushRoomsList());
    EXPECT_TRUE(output.take(1).empty());

    // Lobbies that did not agree pushes are not pushed to however they switch, and hear
    // nothing back; nor do misspelt switches count.
    const int before = output.roomsChanges;
    for (const ClientId id : {ClientId{2}, ClientId{3}, ClientId{4}}) {
        say(id, "QuorvaneRoomsPush~ON");
    }
    for (const ClientId id : {ClientId{3}, ClientId{4}}) {
        say(id, "QuorvaneRoomsPush~off");
        say(id, "QuorvaneRoomsPush~on");
    }
    EXPECT_EQ(output.roomsChanges, before);
    EXPECT_FALSE(lobby.pushRoomsList());
    for (const ClientId id : {ClientId{2}, ClientId{3}, ClientId{4}}) {
        EXPECT_TRUE(output.take(id).empty()) << id;
    }
    // And a designed lobby asks as before.
    say(3, "RequestRoomsList");
    EXPECT_EQ(output.take(3), (std::vector<std::string>{list}));
}

TEST_F(LobbyTest, ControlCharactersAreNotPassedOn) {
    join(1, "10.0.0.1", "alice");
    say(1, std::string("Globalchat~alice~a") + '\0' +
               "b\x07"
               "c\x1b[2J\x7f~tail\xff");
    EXPECT_EQ(output.broadcast, (std::vector<std::string>{"Globalchat~alice~a?b?c?[2J?~tail?"}));

    advertise(1, std::string("bell\x07room\x01", 10), "0", "pw");
    EXPECT_EQ(roomNames(), (std::vector<std::string>{"bell?room?"}));
}

}  // namespace
}  // namespace quorvane::master
