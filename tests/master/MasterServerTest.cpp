// The real server on loopback, driven through sockets the way lobbies drive it.
#include "RunningServer.h"
#include "TestClient.h"
#include "net/Fields.h"
#include "net/MasterRoomRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::master::test {
namespace {

// The advertisement's second field "1" comes back as the record's password flag, and "sesame" is
// the password the checks below test against.
const std::string kAdvert =
    "AdvertiseRoom~alice~1~8501~Friday frags~Duke Nukem 3D~hDuke~1/8~E1L1~DukeMatch~3~No~sesame";

// Lines on different connections race; an answered request proves the ones before it were handled.
void sync(TestClient& client) {
    // The server answers on the same connection only after handling every earlier line from it, in
    // order, so waiting for the answer proves they were done.
    client.send("ClientRequestRemoteIP");
    EXPECT_TRUE(client.waitFor("YourRemoteIP~", true));
}

// The rooms list the player is sent once the host's lines before were handled.
std::optional<std::string> roomsListAfter(TestClient& host, TestClient& player) {
    sync(host);
    // Asked only after sync, the list reflects the host's latest advertisement or withdrawal.
    player.send("RequestRoomsList");
    return player.waitFor("NewRoomsListUpdate~", true);
}

// Each sign-in and sign-out sends every signed-in client the full list, with the names in sign-in
// order.
TEST(MasterServerTest, SignInsAndSignOutsSendUserListsToEveryone) {
    RunningServer server;
    TestClient alice(server.port());
    alice.signIn("alice");
    EXPECT_TRUE(alice.waitFor("UserListUpdate,1,alice"));

    // The nickname may come before the version check, and may hold a blank.
    TestClient bob(server.port());
    // This is the reverse of signIn's order; the list only names bob once both lines are in.
    bob.send("AddNickName~Build-game player~PC2");
    bob.send("ClientVersionCheck~Quorvex 3836");
    for (TestClient* client : {&alice, &bob}) {
        EXPECT_TRUE(client->waitFor("UserListUpdate,2,alice,Build-game player"));
    }

    TestClient carol(server.port());
    carol.signIn("carol");
    for (TestClient* client : {&alice, &bob, &carol}) {
        EXPECT_TRUE(client->waitFor("UserListUpdate,3,alice,Build-game player,carol"));
    }

    // Closing the socket signs bob out, and the two who remain get a list of two.
    bob.close();
    for (TestClient* client : {&alice, &carol}) {
        EXPECT_TRUE(client->waitFor("UserListUpdate,2,alice,carol"));
    }
}

TEST(MasterServerTest, RightVersionIsAnsweredWithSilenceWrongOneWithWrongVersion) {
    MasterConfig config = testConfig();
    // Any version in this list is accepted; anything else is refused.
    config.acceptedVersions = {"Quorvex 3836", "Quorvex 3837"};
    RunningServer server(config);

    TestClient current(server.port());
    current.send("ClientVersionCheck~Quorvex 3837");
    // Acceptance is silent, so silence for 300ms is the only sign of it.
    EXPECT_TRUE(current.silentFor(300ms));

    TestClient old(server.port());
    old.send("ClientVersionCheck~Quorvex 3000");
    EXPECT_EQ(old.readLine(), "WrongVersion");

    // A refused client that had already signed in leaves the list, and what it says next
    // counts for nothing.
    current.send("AddNickName~current~PC");
    EXPECT_TRUE(current.waitFor("UserListUpdate,1,current"));
    TestClient late(server.port());
    late.send("AddNickName~late~PC");
    EXPECT_TRUE(current.waitFor("UserListUpdate,2,current,late"));
    // Refusing a client that had already signed in takes it out of the list, as the next update
    // shows.
    late.send("ClientVersionCheck~Quorvex 1");
    EXPECT_TRUE(late.waitFor("WrongVersion"));
    EXPECT_TRUE(current.waitFor("UserListUpdate,1,current"));
    late.send("Globalchat~late~still here?");
    late.send("AddNickName~late2~PC");
    // Neither the chat nor the new nickname from the refused client reaches anyone.
    EXPECT_TRUE(current.silentFor(300ms));
}

TEST(MasterServerTest, NicknamesOutsideTheRuleCloseTheConnection) {
    RunningServer server;
    // Nicknames run from 3 to 32 characters and may hold blanks. A comma, a tab or DEL is refused;
    // a comma would split the comma-separated user list.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"abc", true},
        {"Build-game player", true},
        {std::string(32, 'n'), true},
        {"ab", false},
        {"", false},
        {std::string(33, 'n'), false},
        {"a,bc", false},
        {"tab\there", false},
        {"del\x7fx", false},
    };
    for (const auto& [nickname, accepted] : cases) {
        TestClient client(server.port());
        client.signIn(nickname);
        if (accepted) {
            EXPECT_TRUE(client.waitFor("UserListUpdate,", true)) << nickname;
        } else {
            // A refused nickname closes the connection rather than getting an answer.
            EXPECT_TRUE(client.closedWithin()) << nickname;
        }
    }
}

TEST(MasterServerTest, ChatIsRelayedAsItCameToEveryoneIncludingTheSender) {
    RunningServer server;
    TestClient alice(server.port());
    TestClient bob(server.port());
    alice.signIn("alice");
    bob.signIn("bob");
    EXPECT_TRUE(alice.waitFor("UserListUpdate,2,alice,bob"));

    // Its chat must not be relayed to alice and bob, checked with the line below.
    TestClient stranger(server.port());  // connected, not signed in: not heard, hears nothing
    stranger.send("Globalchat~stranger~hello?");

    // The '~' inside the text is relayed untouched, with the line passed on whole as it came.
    alice.send("Globalchat~alice~hi~there");
    for (TestClient* client : {&alice, &bob}) {
        EXPECT_EQ(client->waitFor("Globalchat~", true), "Globalchat~alice~hi~there");
    }
    EXPECT_TRUE(stranger.silentFor(300ms));

    // Lines to everyone and answers to one keep the order in which they were sent.
    alice.sendRaw("Globalchat~alice~one\r\nClientRequestRemoteIP\r\nGlobalchat~alice~two\r\n");
    EXPECT_EQ(alice.readLine(), "Globalchat~alice~one");
    EXPECT_EQ(alice.readLine(), "YourRemoteIP~127.0.0.1");
    EXPECT_EQ(alice.readLine(), "Globalchat~alice~two");
    EXPECT_EQ(bob.readLine(), "Globalchat~alice~one");
    EXPECT_EQ(bob.readLine(), "Globalchat~alice~two");
}

TEST(MasterServerTest, RoomsAreAdvertisedListedReplacedAndWithdrawn) {
    RunningServer server;
    TestClient host(server.port());
    TestClient player(server.port());
    host.signIn("alice");
    player.signIn("bob");

    host.send(kAdvert);
    const auto list = roomsListAfter(host, player);
    ASSERT_TRUE(list);
    const net::Fields fields = net::Fields::split(*list);
    // One room gives the keyword, the count and exactly one record's worth of fields.
    ASSERT_EQ(fields.size(), 2u + net::kRoomRecordFields);
    EXPECT_EQ(fields.at(1), "1");
    const auto rooms = net::parseNewRoomsListUpdate(fields);
    ASSERT_EQ(rooms.size(), 1u);
    const net::RoomRecord& room = rooms[0];
    EXPECT_EQ(room.serverField0, "alice");
    EXPECT_EQ(room.hostAddress, "127.0.0.1");
    EXPECT_EQ(room.passwordProtected, "1");
    EXPECT_EQ(room.roomName, "Friday frags");
    EXPECT_EQ(room.game, "Duke Nukem 3D");
    EXPECT_EQ(room.sourcePort, "hDuke");
    EXPECT_EQ(room.players, "1/8");
    EXPECT_EQ(room.map, "E1L1");
    EXPECT_EQ(room.gameType, "DukeMatch");
    EXPECT_EQ(room.skill, "3");
    EXPECT_EQ(room.inGame, "No");
    EXPECT_EQ(room.roomPort, "8501");
    EXPECT_FALSE(room.serverField13.empty());
    // The stored record and the list built from it never carry the password.
    EXPECT_EQ(list->find("sesame"), std::string::npos);

    // A new advertisement replaces the old one and keeps the identifier, also after a stop.
    host.send("StopAdvertisingRoom");
    EXPECT_EQ(roomsListAfter(host, player), "NewRoomsListUpdate~0");
    host.send(
        "AdvertiseRoom~alice~1~8501~Friday frags~Duke Nukem 3D~hDuke~2/8~E1L1~DukeMatch~3~"
        "Yes~sesame");
    const auto again = roomsListAfter(host, player);
    ASSERT_TRUE(again);
    const auto replaced = net::parseNewRoomsListUpdate(net::Fields::split(*again));
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].roomId, room.roomId);
    EXPECT_EQ(replaced[0].players, "2/8");
    EXPECT_EQ(replaced[0].inGame, "Yes");

    // Closing the host's connection signs it out and withdraws its room.
    host.close();
    EXPECT_TRUE(player.waitFor("UserListUpdate,1,bob"));
    player.send("RequestRoomsList");
    EXPECT_TRUE(player.waitFor("NewRoomsListUpdate~0"));
}

TEST(MasterServerTest, ALobbyThatTakesPushesGetsTheLatestListAtMostOncePerInterval) {
    MasterConfig config = testConfig();
    // At most one unasked list per 300ms to lobbies that took the roomspush extension.
    config.roomsPushInterval = 300ms;
    RunningServer server(config);
    TestClient viewer(server.port());
    viewer.signIn("viewer");
    viewer.send("QuorvaneExtensions~roomspush");
    ASSERT_TRUE(viewer.waitFor("QuorvaneExtensions~", true));
    TestClient host(server.port());
    host.signIn("host");

    // A new room arrives unasked.
    host.send(kAdvert);
    const auto first = viewer.waitFor("NewRoomsListUpdate~1~", true, 1000ms);
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(first->find("~1/8~"), std::string::npos) << *first;

    // Seven changes within one interval come as one list, the latest.
    std::string advert = kAdvert;
    for (int members = 2; members <= 8; ++members) {
        // kAdvert's only '/' is in "1/8", so this rewrites the single digit before it, giving 2/8
        // up to 8/8.
        advert.replace(advert.find('/') - 1, 1, std::to_string(members));
        host.send(advert);
    }
    std::vector<std::string> pushed;
    // Lists are collected until 700ms pass with no line, which is more than two intervals.
    while (const auto line = viewer.readLine(700ms)) {
        if (line->starts_with("NewRoomsListUpdate")) {
            pushed.push_back(*line);
        }
    }
    ASSERT_FALSE(pushed.empty());
    // Two lists allow for the seven changes straddling an interval boundary.
    EXPECT_LE(pushed.size(), 2u) << "at most one push per interval";
    EXPECT_NE(pushed.back().find("~8/8~"), std::string::npos) << pushed.back();
}

// The rooms lists a client gets within the time, other lines skipped.
int roomsListsWithin(TestClient& client, std::chrono::milliseconds time) {
    int lists = 0;
    const auto deadline = std::chrono::steady_clock::now() + time;
    // The time left is recomputed after every line, so the whole count takes no longer than
    // `time`, however many lines arrive.
    for (auto left = time; left > 0ms; left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                           deadline - std::chrono::steady_clock::now())) {
        const auto line = client.readLine(left);
        lists += line && line->starts_with("NewRoomsListUpdate") ? 1 : 0;
    }
    return lists;
}

TEST(MasterServerTest, ALobbyInAGameIsNotPushedToAndSwitchingCannotBuyMoreThanAListPerInterval) {
    MasterConfig config = testConfig();
    config.roomsPushInterval = 1000ms;
    RunningServer server(config);
    TestClient gamer(server.port());
    TestClient watcher(server.port());
    for (TestClient* client : {&gamer, &watcher}) {
        client->signIn(client == &gamer ? "gamer" : "watcher");
        client->send("QuorvaneExtensions~roomspush");
        ASSERT_TRUE(client->waitFor("QuorvaneExtensions~", true));
    }
    TestClient host(server.port());
    host.signIn("host");

    // Pushes stop for this lobby; sync ensures that happens before the host advertises.
    gamer.send("QuorvaneRoomsPush~off");
    sync(gamer);
    host.send(kAdvert);
    EXPECT_TRUE(watcher.waitFor("NewRoomsListUpdate~1~", true, 1000ms));
    // Past the interval, so the next push may go at once.
    EXPECT_EQ(roomsListsWithin(gamer, 1200ms), 0);

    // Turning pushes back on sends the current list at once instead of waiting for a change.
    gamer.send("QuorvaneRoomsPush~on");
    const auto current = gamer.waitFor("NewRoomsListUpdate~", true, 700ms);
    ASSERT_TRUE(current.has_value()) << "at once, not at the next change";
    EXPECT_TRUE(current->starts_with("NewRoomsListUpdate~1~")) << *current;

    // Switching for two seconds: a list at most once a second, as for changes.
    for (int burst = 0; burst < 20; ++burst) {
        // This gives 200 off/on pairs in about two seconds.
        for (int i = 0; i < 10; ++i) {
            gamer.send("QuorvaneRoomsPush~off");
            gamer.send("QuorvaneRoomsPush~on");
        }
        std::this_thread::sleep_for(100ms);
    }
    // The socket holds whatever came during the bursts as well, so over roughly 2.5 seconds three
    // lists mean about one per interval.
    EXPECT_LE(roomsListsWithin(gamer, 500ms), 3);
    EXPECT_EQ(roomsListsWithin(watcher, 10ms), 0) << "the others are not pushed to";
}

TEST(MasterServerTest, PasswordChecksAreAnsweredFromTheStoredRoom) {
    RunningServer server;
    TestClient host(server.port());
    TestClient player(server.port());
    host.signIn("alice");
    player.signIn("bob");
    host.send(kAdvert);
    const auto list = roomsListAfter(host, player);
    ASSERT_TRUE(list);
    const std::string id = net::parseNewRoomsListUpdate(net::Fields::split(*list)).at(0).roomId;

    struct Case {
        std::string check;
        std::string answer;
    };
    // The asker's own source port, address and port never make it into the answer.
    const std::vector<Case> cases = {
        {"CheckRoomPass~" + id + "~sesame~NBlood~6.6.6.6~1",
         "RoomPassCorrect~hDuke~127.0.0.1~8501"},
        {"CheckRoomPass~" + id + "~Sesame~hDuke~127.0.0.1~8501", "RoomPassIncorrect"},
        {"CheckRoomPass~" + id + "~", "RoomPassIncorrect"},
        {"CheckRoomPass~9999~sesame~hDuke~127.0.0.1~8501", "RoomPassIncorrect"},
        {"CheckRoomPass~x" + id + "~sesame", "RoomPassIncorrect"},
        {"CheckRoomPass", "RoomPassIncorrect"},
    };
    for (const Case& c : cases) {
        player.send(c.check);
        EXPECT_EQ(player.waitFor("RoomPass", true), c.answer) << c.check;
    }
}

TEST(MasterServerTest, RemoteAddressIsDottedIPv4EvenOnADualStackListener) {
    // With "::" the loopback client must still be reported as 127.0.0.1. If the listener cannot be
    // created, that address is skipped.
    for (const char* listen : {"127.0.0.1", "::"}) {
        MasterConfig config = testConfig();
        config.listenAddress = listen;
        std::unique_ptr<RunningServer> server;
        try {
            server = std::make_unique<RunningServer>(config);
        } catch (const std::exception&) {
            continue;  // no IPv6 on this machine
        }
        TestClient client(server->port());
        client.signIn("alice");
        client.send("ClientRequestRemoteIP");
        EXPECT_EQ(client.waitFor("YourRemoteIP~", true), "YourRemoteIP~127.0.0.1") << listen;
    }
}

TEST(MasterServerTest, UnknownAndEmptyLinesAreIgnored) {
    RunningServer server;
    TestClient client(server.port());
    client.signIn("alice");
    EXPECT_TRUE(client.waitFor("UserListUpdate,1,alice"));
    // Empty lines, a bare LF, a line of separators, a lowercase keyword, a keyword the server
    // itself sends and an unknown word all get no answer.
    client.sendRaw("\r\n\n~~~\r\nglobalchat~alice~x\r\nUserListUpdate,5,x\r\nHello\r\n");
    EXPECT_TRUE(client.silentFor(300ms));
    client.send("ClientRequestRemoteIP");
    EXPECT_EQ(client.readLine(), "YourRemoteIP~127.0.0.1");
}

TEST(MasterServerTest, MoreThanOneReadsWorthAtOnceIsHandledWithoutWaitingForMore) {
    RunningServer server;
    TestClient client(server.port());
    client.signIn("alice");
    EXPECT_TRUE(client.waitFor("UserListUpdate,1,alice"));
    std::string burst;
    // 200 chats of about 1020 bytes each, with the request last, arrive faster than a single read
    // can take.
    for (int i = 0; i < 200; ++i) {
        burst += "Globalchat~alice~" + std::to_string(i) + "~" + std::string(1000, 'b') + "\r\n";
    }
    burst += "ClientRequestRemoteIP\r\n";
    client.sendRaw(burst);  // then nothing more: the server must not wait for another arrival
    int chats = 0;
    while (auto line = client.readLine(2000ms)) {
        // The answer comes after every chat, so all 200 must have been counted by then.
        if (*line == "YourRemoteIP~127.0.0.1") {
            break;
        }
        chats += line->starts_with("Globalchat~alice~") ? 1 : 0;
    }
    EXPECT_EQ(chats, 200);
}

TEST(MasterServerTest, ALineOver16384BytesClosesOnlyThatConnection) {
    RunningServer server;
    TestClient bystander(server.port());
    bystander.signIn("bob");
    EXPECT_TRUE(bystander.waitFor("UserListUpdate,1,bob"));

    // 16384 bytes before the LF is the most a line may have.
    TestClient longest(server.port());
    longest.signIn("carol");
    // 17 is the length of "Globalchat~carol~", so this line is exactly 16384 bytes before its LF
    // and is still accepted.
    longest.sendRaw("Globalchat~carol~" + std::string(16384 - 17, 'x') + "\n");
    longest.send("ClientRequestRemoteIP");
    EXPECT_TRUE(longest.waitFor("YourRemoteIP~127.0.0.1"));

    TestClient overlong(server.port());
    overlong.signIn("alice");
    // 16401 bytes before the CRLF exceeds the limit, so this connection is closed.
    overlong.sendRaw("Globalchat~alice~" + std::string(16384, 'x') + "\r\n");
    EXPECT_TRUE(overlong.closedWithin());

    // The other connection is still served after the overlong one is dropped.
    bystander.send("ClientRequestRemoteIP");
    EXPECT_TRUE(bystander.waitFor("YourRemoteIP~127.0.0.1"));
}

TEST(MasterServerTest, ARoomsListTooLongForOneLineIsCutWithAMatchingCount) {
    MasterConfig config = testConfig();
    // Raised so that all 24 loopback hosts may each keep a room.
    config.maxRoomsPerAddress = 100;  // every test client comes from 127.0.0.1
    RunningServer server(config);
    std::vector<std::unique_ptr<TestClient>> hosts;
    for (int i = 0; i < 24; ++i) {
        hosts.push_back(std::make_unique<TestClient>(server.port()));
        hosts.back()->signIn("host" + std::to_string(i));
        // About 900 bytes a record: 24 of them do not fit in 16384 bytes.
        hosts.back()->send("AdvertiseRoom~host~0~8501~" + std::string(850, 'a' + i % 26) +
                           "~Blood Game~NBlood~1/8~BLOOD.MAP~Bloodbath~2~No~");
    }
    TestClient asker(server.port());
    asker.signIn("asker");
    std::optional<std::string> list;
    // Advertisements on other connections race with the request, so it is retried until the list
    // is nearly full.
    for (int attempt = 0; attempt < 50; ++attempt) {
        asker.send("RequestRoomsList");
        list = asker.waitFor("NewRoomsListUpdate~", true);
        ASSERT_TRUE(list);
        if (list->size() > 14000) {
            break;
        }
    }
    // The 2 is the CRLF, which also counts toward 16384.
    EXPECT_LE(list->size() + 2, 16384u);
    const net::Fields fields = net::Fields::split(*list);
    const auto count = net::parseCount(fields.at(1));
    ASSERT_TRUE(count);
    EXPECT_LT(*count, 24u);
    EXPECT_GT(*count, 10u);
    // The count must match the records actually carried, since lobbies read that many.
    EXPECT_EQ(fields.size(), 2 + *count * net::kRoomRecordFields);
}

TEST(MasterServerTest, AUserListTooLongForOneLineIsCutButCountsEveryoneOnline) {
    MasterConfig config = testConfig();
    config.maxPerAddress = 1000;
    config.timedUserListInterval = 300ms;
    RunningServer server(config);
    // 33 bytes a name: 520 of them do not fit in 16384 bytes.
    constexpr int kUsers = 520;
    std::vector<std::unique_ptr<TestClient>> users;
    for (int i = 0; i < kUsers; ++i) {
        char name[40];
        // %028d pads the index to 28 digits, giving 32-character names.
        std::snprintf(name, sizeof name, "user%028d", i);
        users.push_back(std::make_unique<TestClient>(server.port()));
        users.back()->signIn(name);
    }
    sync(*users.back());
    TestClient watcher(server.port());
    watcher.signIn("watcher");

    // "UserListUpdate": the count is everyone online, the names are what fits.
    const auto list = watcher.waitFor("UserListUpdate,521,", true);
    ASSERT_TRUE(list);
    EXPECT_LE(list->size() + 2, 16384u);
    const net::Fields items = net::Fields::split(*list, net::kListSeparator);
    EXPECT_GT(items.size() - 2, 400u);
    EXPECT_LT(items.size() - 2, 521u);
    // The first user to sign in is kept, so the cut falls at the end of the list.
    EXPECT_EQ(items.at(2), "user0000000000000000000000000000");

    // "UpdateTimedUserList": lobbies read exactly `count` names, so it counts what it carries.
    const auto timed = watcher.waitFor("UpdateTimedUserList~", true);
    ASSERT_TRUE(timed);
    EXPECT_LE(timed->size() + 2, 16384u);
    const net::Fields fields = net::Fields::split(*timed);
    const auto count = net::parseCount(fields.at(1));
    ASSERT_TRUE(count);
    // Its count equals the names it carries, unlike the user list above.
    EXPECT_EQ(fields.size(), *count + 2);
    EXPECT_GT(*count, 400u);
    EXPECT_LT(*count, 521u);
}

}  // namespace
}  // namespace quorvane::master::test
