// The server's defences and its timing, against the real server on loopback.
#include "RunningServer.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvane::master::test {
namespace {

// Sends `count` lines, `prefix` followed by their number, in one write, and returns how many
// `answer` lines (or lines starting with it, when `answerPrefix`) the reader gets before it goes
// quiet: what a limit let through of a burst.
int answeredOfBurst(TestClient& sender, const std::string& prefix, int count, TestClient& reader,
                    std::string_view answer, bool answerPrefix) {
    std::string burst;
    for (int i = 0; i < count; ++i) {
        burst += prefix + std::to_string(i) + "\r\n";
    }
    sender.sendRaw(burst);
    int answered = 0;
    while (reader.waitFor(answer, answerPrefix, 400ms)) {
        ++answered;
    }
    return answered;
}

// Password checks limited to a burst of two, one more each second.
MasterConfig passwordCheckLimitConfig() {
    MasterConfig config = testConfig();
    config.passwordCheckRate = 1;
    config.passwordCheckBurst = 2;
    return config;
}

// The host's password-protected room, listed as room 1.
void advertisePasswordRoom(TestClient& host) {
    host.send("AdvertiseRoom~host~1~8501~Room~Blood Game~NBlood~1/8~M.MAP~BB~2~No~pw");
    host.send("RequestRoomsList");
    ASSERT_TRUE(host.waitFor("NewRoomsListUpdate~1~", true));
}

TEST(MasterDefencesTest, AClientThatNeverReadsIsDroppedWithoutSlowingOthers) {
    RunningServer server;  // the default cap on unsent output
    TestClient sleeper(server.port(), "127.0.0.1", 4096);
    sleeper.signIn("sleeper");
    TestClient talker(server.port());
    talker.signIn("talker");
    EXPECT_TRUE(talker.waitFor("UserListUpdate,2,sleeper,talker"));

    // The talker keeps up with its own echoes, twenty lines at a time; the sleeper reads
    // nothing, so the server's queue for it grows until the cap.
    constexpr int kLines = 3000;
    const std::string text(4000, 'z');
    int echoes = 0;
    bool sawSleeperLeave = false;
    for (int sent = 0; sent < kLines && echoes == sent;) {
        for (int i = 0; i < 20; ++i, ++sent) {
            talker.send("Globalchat~talker~" + std::to_string(sent) + "~" + text);
        }
        while (echoes < sent) {
            const auto line = talker.readLine(5000ms);
            if (!line) {
                break;
            }
            echoes += line->starts_with("Globalchat~talker~") ? 1 : 0;
            sawSleeperLeave |= *line == "UserListUpdate,1,talker";
        }
    }
    EXPECT_EQ(echoes, kLines);
    EXPECT_TRUE(sawSleeperLeave || talker.waitFor("UserListUpdate,1,talker"));
    // Reset, not closed in order: the server's kernel does not keep what the sleeper never read.
    EXPECT_TRUE(sleeper.closedWithin(5000ms));
    EXPECT_TRUE(sleeper.wasReset());
}

TEST(MasterDefencesTest, AClientThatReadsTooLittleIsDroppedAfterAWhile) {
    MasterConfig config = testConfig();
    config.maxQueuedBytes = 64 * 1024;
    config.maxQueuedTime = 300ms;
    RunningServer server(config);
    TestClient trickle(server.port(), "127.0.0.1", 4096);
    trickle.signIn("trickle");
    TestClient talker(server.port());
    talker.signIn("talker");
    EXPECT_TRUE(talker.waitFor("UserListUpdate,2,trickle,talker"));

    // The trickle reader takes a few KB before each 64 KB batch, so its socket always has a
    // little room when the server writes, yet its backlog only grows.
    const std::string text(4000, 't');
    bool dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (int batch = 0; batch < 2000 && !dropped && std::chrono::steady_clock::now() < deadline;
         ++batch) {
        dropped = trickle.readSome() == 0;
        std::string lines;
        for (int i = 0; i < 16; ++i) {
            lines += "Globalchat~talker~" + text + "\r\n";
        }
        talker.sendRaw(lines);
        for (int i = 0; i < 16; ++i) {
            ASSERT_TRUE(talker.waitFor("Globalchat~talker~", true));
        }
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(trickle.closedWithin());
    EXPECT_TRUE(trickle.wasReset());
}

// A client dropped for what it sent gets nothing more: the server resets the connection, so its
// system throws away the backlog it still held for the client instead of delivering it.
TEST(MasterDefencesTest, AClientDroppedForAnOverlongLineGetsNothingMore) {
    MasterConfig config = testConfig();
    config.maxQueuedBytes = 256 * 1024 * 1024;  // only the line may drop here
    config.maxQueuedTime = 600s;
    RunningServer server(config);
    TestClient sleeper(server.port(), "127.0.0.1", 4096);
    sleeper.signIn("sleeper");
    TestClient talker(server.port());
    talker.signIn("talker");
    EXPECT_TRUE(talker.waitFor("UserListUpdate,2,sleeper,talker"));

    // Four megabytes of chat the sleeper does not read: the server's system takes what it can
    // and the server keeps the rest.
    const std::string text(4000, 'z');
    for (int batch = 0; batch < 50; ++batch) {
        std::string lines;
        for (int i = 0; i < 20; ++i) {
            lines += "Globalchat~talker~" + text + "\r\n";
        }
        talker.sendRaw(lines);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(talker.waitFor("Globalchat~talker~", true));
        }
    }
    // Exactly one byte over the limit and nothing after: no unread input of its own that would
    // make the system reset the connection anyway.
    sleeper.sendRaw(std::string(16385, 'x'));
    EXPECT_TRUE(talker.waitFor("UserListUpdate,1,talker"));

    std::size_t afterDrop = 0;
    while (const std::size_t bytes = sleeper.readSome(3000ms)) {
        afterDrop += bytes;
    }
    std::printf("the dropped client read %zu bytes after the server let go\n", afterDrop);
    EXPECT_TRUE(sleeper.closedWithin(0ms));
    EXPECT_TRUE(sleeper.wasReset());
    EXPECT_LE(afterDrop, 32u * 1024);
}

TEST(MasterDefencesTest, OneBurstOverTheOutputCapDropsNoReader) {
    RunningServer server;  // the default cap on unsent output, 256 KiB
    // 17 users each send one chat line of 16 KB, all at the same moment: every one of them is
    // owed 17 lines, about 272 KiB, before the server has written a byte.
    constexpr int kUsers = 17;
    std::vector<std::unique_ptr<TestClient>> users;
    for (int i = 0; i < kUsers; ++i) {
        users.push_back(std::make_unique<TestClient>(server.port()));
        users.back()->signIn("user" + std::to_string(i + 10));
    }
    for (const auto& user : users) {
        EXPECT_TRUE(user->waitFor("UserListUpdate,17,", true, 10000ms));
    }
    // The server is held while the lines are sent, so it finds all of them at once.
    const std::string text(16384 - 40, 'x');
    {
        const auto held = server.hold();
        for (int i = 0; i < kUsers; ++i) {
            users[i]->send("Globalchat~user" + std::to_string(i + 10) + "~" + text);
        }
    }
    std::vector<int> received(kUsers, 0);
    std::vector<std::thread> readers;
    for (int i = 0; i < kUsers; ++i) {
        readers.emplace_back([&, i] {
            while (received[i] < kUsers && users[i]->waitFor("Globalchat~user", true, 20000ms)) {
                ++received[i];
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(received, std::vector<int>(kUsers, kUsers));
    users.front()->send("ClientRequestRemoteIP");
    EXPECT_TRUE(users.front()->waitFor("YourRemoteIP~127.0.0.1"));
}

TEST(MasterDefencesTest, ChatBeyondTheFloodLimitIsDropped) {
    MasterConfig config = testConfig();
    config.chatRate = 2;
    config.chatBurst = 3;
    RunningServer server(config);
    TestClient flooder(server.port());
    TestClient listener(server.port());
    flooder.signIn("flooder");
    listener.signIn("listener");
    EXPECT_TRUE(listener.waitFor("UserListUpdate,2,flooder,listener"));

    const int relayed =
        answeredOfBurst(flooder, "Globalchat~flooder~", 20, listener, "Globalchat~", true);
    EXPECT_GE(relayed, 3);
    EXPECT_LE(relayed, 4);  // the burst, and at most one earned while the lines came in

    // The connection stays, and the limit refills.
    std::this_thread::sleep_for(600ms);
    flooder.send("Globalchat~flooder~later");
    EXPECT_TRUE(listener.waitFor("Globalchat~flooder~later"));
}

TEST(MasterDefencesTest, PasswordGuessesAndOversizedRoomsAreLimited) {
    RunningServer server(passwordCheckLimitConfig());
    TestClient host(server.port());
    host.signIn("host");
    // A record over the size limit is not listed; the host's next, normal one is.
    host.send("AdvertiseRoom~host~1~8501~" + std::string(1100, 'n') +
              "~Blood Game~NBlood~1/8~M.MAP~BB~2~No~pw");
    host.send("RequestRoomsList");
    EXPECT_TRUE(host.waitFor("NewRoomsListUpdate~0"));
    advertisePasswordRoom(host);

    TestClient guesser(server.port());
    guesser.signIn("guesser");
    const int answers =
        answeredOfBurst(guesser, "CheckRoomPass~1~guess", 8, guesser, "RoomPassIncorrect", false);
    EXPECT_GE(answers, 2);
    EXPECT_LE(answers, 3);
}

TEST(MasterDefencesTest, GuessesFromRotatingAddressesLeaveHonestChecksAnswered) {
    RunningServer server(passwordCheckLimitConfig());
    TestClient host(server.port());
    host.signIn("host");
    ASSERT_NO_FATAL_FAILURE(advertisePasswordRoom(host));
    TestClient honest(server.port());
    honest.signIn("honest");

    // A stranger's wrong guess from a fresh address before each honest check.
    int guessesAnswered = 0;
    int checksAnswered = 0;
    for (int i = 0; i < 10; ++i) {
        const std::string source = "127.0.1." + std::to_string(i + 1);
        TestClient guesser(server.port(), "127.0.0.1", 0, source.c_str());
        guesser.signIn("guesser" + std::to_string(i));
        guesser.send("CheckRoomPass~1~guess" + std::to_string(i));
        guessesAnswered += guesser.waitFor("RoomPassIncorrect", false, 300ms) ? 1 : 0;
        honest.send("CheckRoomPass~1~pw");
        checksAnswered +=
            honest.waitFor("RoomPassCorrect~NBlood~127.0.0.1~8501", false, 1000ms) ? 1 : 0;
    }
    EXPECT_EQ(checksAnswered, 10);
    EXPECT_LE(guessesAnswered, 4);  // the room's burst, and what refilled meanwhile
}

TEST(MasterDefencesTest, RoomsWithoutAPortOrWithImpossiblePlayerCountsAreNotListed) {
    RunningServer server;
    TestClient host(server.port());
    host.signIn("host");
    for (const char* bad : {"0~Room~Blood Game~NBlood~1/8", "70000~Room~Blood Game~NBlood~1/8",
                            "8501~Room~Blood Game~NBlood~9/8", "8501~Room~Blood Game~NBlood~1/99",
                            "8501~Room~Blood Game~NBlood~lots"}) {
        host.send(std::string("AdvertiseRoom~host~0~") + bad + "~M.MAP~BB~2~No~");
        host.send("RequestRoomsList");
        EXPECT_TRUE(host.waitFor("NewRoomsListUpdate~0")) << bad;
    }
    host.send("AdvertiseRoom~host~0~8501~Room~Blood Game~NBlood~8/8~M.MAP~BB~2~No~");
    host.send("RequestRoomsList");
    EXPECT_TRUE(host.waitFor("NewRoomsListUpdate~1~", true));
}

TEST(MasterDefencesTest, ManyChattersBehindOneAddressShareItsByteLimit) {
    MasterConfig config = testConfig();
    config.chatBytesPerAddressRate = 100;  // next to nothing refills while the test runs
    config.chatBytesPerAddressBurst = 65536;
    RunningServer server(config);
    TestClient listener(server.port(), "127.0.0.1", 0, "127.0.2.1");
    listener.signIn("listener");
    const std::string text(16000, 'c');
    std::vector<std::unique_ptr<TestClient>> chatters;
    for (int i = 0; i < 25; ++i) {
        chatters.push_back(std::make_unique<TestClient>(server.port()));
        chatters.back()->signIn("chatter" + std::to_string(i));
        chatters.back()->send("Globalchat~chatter" + std::to_string(i) + "~" + text);
    }
    int relayed = 0;
    while (listener.waitFor("Globalchat~chatter", true, 500ms)) {
        ++relayed;
    }
    EXPECT_EQ(relayed, 4);  // 64 KiB of the 400 KB the 25 of them sent
    // Another address is not held back by them.
    listener.send("Globalchat~listener~still here");
    EXPECT_TRUE(listener.waitFor("Globalchat~listener~still here"));
}

TEST(MasterDefencesTest, ConnectionsThatDoNotSignInInTimeAreClosed) {
    MasterConfig config = testConfig();
    config.signInTimeout = 300ms;
    RunningServer server(config);
    TestClient silent(server.port());
    TestClient versionOnly(server.port());
    versionOnly.send("ClientVersionCheck~Quorvex 3836");
    TestClient member(server.port());
    member.signIn("member");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(silent.closedWithin(3000ms));
    EXPECT_TRUE(versionOnly.closedWithin(3000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    member.send("ClientRequestRemoteIP");
    EXPECT_TRUE(member.waitFor("YourRemoteIP~127.0.0.1"));
}

TEST(MasterDefencesTest, ConnectionCapsInTotalAndPerAddress) {
    struct Case {
        std::size_t total;
        std::size_t perAddress;
    };
    for (const Case c : {Case{3, 64}, Case{64, 3}}) {
        MasterConfig config = testConfig();
        config.maxConnections = c.total;
        config.maxPerAddress = c.perAddress;
        RunningServer server(config);
        std::vector<std::unique_ptr<TestClient>> admitted;
        for (int i = 0; i < 3; ++i) {
            admitted.push_back(std::make_unique<TestClient>(server.port()));
            admitted.back()->signIn("user" + std::to_string(i));
            EXPECT_TRUE(admitted.back()->waitFor("UserListUpdate,", true));
        }
        TestClient extra(server.port());
        EXPECT_TRUE(extra.closedWithin()) << c.total << " " << c.perAddress;

        // A place that frees up can be taken again.
        admitted.front()->close();
        EXPECT_TRUE(admitted.back()->waitFor("UserListUpdate,2,user1,user2"));
        TestClient next(server.port());
        next.signIn("next");
        EXPECT_TRUE(next.waitFor("UserListUpdate,3,user1,user2,next"));
    }
}

TEST(MasterDefencesTest, UserListsAreCoalescedToOnePerIntervalCarryingTheLatestList) {
    MasterConfig config = testConfig();
    config.userListInterval = 300ms;
    RunningServer server(config);
    TestClient watcher(server.port());
    watcher.signIn("watcher");

    constexpr int kUsers = 30;
    std::vector<std::unique_ptr<TestClient>> users;
    std::atomic<bool> done = false;
    std::thread signer([&] {
        for (int i = 0; i < kUsers; ++i) {
            users.push_back(std::make_unique<TestClient>(server.port()));
            users.back()->signIn("user" + std::to_string(i));
            std::this_thread::sleep_for(30ms);
        }
        done = true;
    });
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::string last;
    while (true) {
        const auto line = watcher.waitFor("UserListUpdate,", true, 1500ms);
        if (!line) {
            break;
        }
        arrivals.push_back(std::chrono::steady_clock::now());
        last = *line;
    }
    signer.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(last.starts_with("UserListUpdate," + std::to_string(kUsers + 1) + ",watcher,"));
    EXPECT_LT(arrivals.size(), 10u);
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 200ms);  // 300 ms, less our own read delays
    }
}

TEST(MasterDefencesTest, TimedUserListGoesToEveryoneEveryInterval) {
    MasterConfig config = testConfig();
    config.timedUserListInterval = 200ms;
    RunningServer server(config);
    TestClient alice(server.port());
    TestClient bob(server.port());
    alice.signIn("alice");
    bob.signIn("bob");
    for (TestClient* client : {&alice, &bob}) {
        EXPECT_TRUE(client->waitFor("UpdateTimedUserList~2~alice~bob"));
        EXPECT_TRUE(client->waitFor("UpdateTimedUserList~2~alice~bob"));
    }
}

// The shipped binary: --help, the port report on standard error, and a clean stop on SIGTERM.
TEST(MasterDefencesTest, TheProgramStopsCleanlyOnSigterm) {
    const std::string binary = std::string(QUORVANE_BINARY_DIR) + "/quorvane-master";
    ASSERT_EQ(std::system((binary + " --help >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((binary + " --port 70000 2>/dev/null").c_str()), 0);

    int errorPipe[2];
    ASSERT_EQ(::pipe(errorPipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errorPipe[1], 2);
        ::execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1", "--port", "0",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errorPipe[1]);
    std::string output;
    char chunk[256];
    const std::string marker = "listening on port ";
    while (output.find('\n', output.find(marker)) == std::string::npos) {
        const ssize_t got = ::read(errorPipe[0], chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        output.append(chunk, static_cast<std::size_t>(got));
    }
    const auto at = output.find(marker);
    ASSERT_NE(at, std::string::npos) << output;
    const auto port = static_cast<std::uint16_t>(std::stoi(output.substr(at + marker.size())));
    TestClient client(port);
    client.signIn("alice");
    EXPECT_TRUE(client.waitFor("UserListUpdate,1,alice"));

    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(client.closedWithin(1000ms));
    ::close(errorPipe[0]);
}

}  // namespace
}  // namespace quorvane::master::test
