// The operator's tools against the real program: bans from a file (reloaded by SIGHUP and by
// "ctl reload"), the control command, notices and the message of the day, metrics read with
// curl, and the configuration file.
#include "MasterProcess.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::master::test {
namespace {

// Signs in from `source` and, when `notices`, names the notice extension as our lobby does.
std::unique_ptr<TestClient> lobby(const MasterProcess& master, const std::string& nickname,
                                  const char* source = "127.0.0.1", bool notices = true) {
    auto client = std::make_unique<TestClient>(master.port(), "127.0.0.1", 0, source);
    client->signIn(nickname);
    if (notices) {
        client->send("QuorvaneExtensions~notice");
    }
    return client;
}

// Every line a client gets until the server closes it; an empty list when it stays open.
std::vector<std::string> linesUntilClosed(TestClient& client, std::chrono::milliseconds timeout) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = client.readLine(100ms);
        if (line) {
            lines.push_back(*line);
        } else if (client.closedWithin(1ms)) {
            return lines;
        }
    }
    ADD_FAILURE() << "still open";
    return lines;
}

bool anyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
        if (line.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

TEST(MasterOperatorTest, BansByAddressRangeAndNicknameEndSignInsAndReloadOnSighupAndCtl) {
    MasterProcess master;
    master.write("bans",
                 "# the community's bans\n"
                 "127.0.5.1 spamming the chat\n"
                 "127.0.6.0/24 2099-01-01 bots\n"
                 "*troll*\n"
                 "127.0.0.300/8 broken\n"
                 "127.0.8.1 2000-01-01 expired long ago\n");
    ASSERT_TRUE(master.start({"--bans", master.path("bans")}));
    EXPECT_TRUE(master.waitForLog("bans: " + master.path("bans") + " line 5: "));
    EXPECT_TRUE(master.waitForLog("bans: 4 rules from"));

    // A lobby that takes notices is told why before the server closes it.
    auto spammer = lobby(master, "spammer", "127.0.5.1");
    EXPECT_EQ(linesUntilClosed(*spammer, 3000ms),
              (std::vector<std::string>{"QuorvaneExtensions~notice~reach~roomspush",
                                        "QuorvaneNotice~You are banned from this server: "
                                        "spamming the chat"}));
    EXPECT_TRUE(master.waitForLog("banned: spammer from 127.0.5.1 by rule \"127.0.5.1\""));
    // One that speaks only the designed lines is closed without a new keyword.
    auto bot = lobby(master, "bot", "127.0.6.77", false);
    EXPECT_FALSE(anyStartsWith(linesUntilClosed(*bot, 3000ms), "Quorvane"));
    EXPECT_TRUE(master.waitForLog("by rule \"127.0.6.0/24\""));
    auto troll = lobby(master, "BigTROLL");
    EXPECT_TRUE(troll->closedWithin(3000ms));
    EXPECT_TRUE(master.waitForLog("by rule \"*troll*\""));
    // Expired rules and other addresses do not hold anyone back.
    auto alice = lobby(master, "alice", "127.0.8.1");
    EXPECT_TRUE(alice->waitFor("UserListUpdate,1,alice"));
    auto bob = lobby(master, "bob", "127.0.7.1", false);
    EXPECT_TRUE(bob->waitFor("UserListUpdate,2,alice,bob"));

    // SIGHUP reads the file again and ends the signed-in connections it now bans.
    master.write("bans", "ali*\n");
    master.signal(SIGHUP);
    EXPECT_EQ(linesUntilClosed(*alice, 3000ms).back(),
              "QuorvaneNotice~You are banned from this server");
    EXPECT_TRUE(bob->waitFor("UserListUpdate,1,bob"));
    // So does "ctl reload".
    master.write("bans", "ali*\n127.0.7.0/24\n");
    const auto reloaded = master.ctl("reload");
    EXPECT_EQ(reloaded.status, 0) << reloaded.output;
    EXPECT_NE(reloaded.output.find("2 rules from"), std::string::npos) << reloaded.output;
    EXPECT_TRUE(bob->closedWithin(3000ms));

    // A file that cannot be read keeps the rules in force.
    std::filesystem::remove(master.path("bans"));
    EXPECT_NE(master.ctl("reload").output.find("keeping the 2 rules in force"), std::string::npos);
    auto again = lobby(master, "bob", "127.0.7.1", false);
    EXPECT_TRUE(again->closedWithin(3000ms));

    // A ban given by command goes into the file; unban takes it out again.
    const auto banned = master.ctl("ban 127.0.9.0/24 2h raiders");
    EXPECT_EQ(banned.status, 0) << banned.output;
    EXPECT_NE(master.read("bans").find("127.0.9.0/24 20"), std::string::npos);
    EXPECT_NE(master.read("bans").find(" raiders"), std::string::npos);
    auto raider = lobby(master, "raider", "127.0.9.5");
    EXPECT_EQ(linesUntilClosed(*raider, 3000ms)
                  .back()
                  .rfind("QuorvaneNotice~You are banned from this server: raiders (until 20", 0),
              0u);
    EXPECT_EQ(master.ctl("unban 127.0.9.0/24").status, 0);
    EXPECT_EQ(master.read("bans").find("127.0.9.0/24"), std::string::npos);
    auto back = lobby(master, "raider", "127.0.9.5");
    EXPECT_TRUE(back->waitFor("UserListUpdate,1,raider"));
    EXPECT_EQ(master.stop(), 0);
}

TEST(MasterOperatorTest, ControlCommandKicksListsAndSendsNoticesOnlyToLobbiesThatTakeThem) {
    MasterProcess master;
    master.write("motd", "Welcome to the Friday server\nRules: no cheats\n");
    ASSERT_TRUE(master.start({"--motd", master.path("motd")}));

    // The message of the day once after the sign-in, to a lobby that takes notices.
    auto carol = lobby(master, "carol");
    EXPECT_TRUE(carol->waitFor("QuorvaneExtensions~notice~reach~roomspush"));
    EXPECT_EQ(carol->readLine(), "QuorvaneNotice~Welcome to the Friday server");
    EXPECT_EQ(carol->readLine(), "QuorvaneNotice~Rules: no cheats");
    carol->send("QuorvaneExtensions~notice");  // a second announcement is ignored
    auto dave = lobby(master, "dave", "127.0.0.2", false);
    dave->send("AdvertiseRoom~dave~0~8501~Dave's room~Blood Game~NBlood~1/8~E1M1.MAP~BB~2~No~");
    dave->send("ClientRequestRemoteIP");
    EXPECT_TRUE(dave->waitFor("YourRemoteIP~127.0.0.2"));
    // Named out of order and with a name the server does not know, but without notices.
    auto frank = lobby(master, "frank", "127.0.0.4", false);
    frank->send("QuorvaneExtensions~roomspush~colour~reach");
    EXPECT_TRUE(frank->waitFor("QuorvaneExtensions~notice~reach~roomspush"));

    // Every extension agreed with each lobby, in the server's order; the sign-in time aside.
    const auto users = master.ctl("users");
    EXPECT_EQ(users.status, 0);
    std::vector<std::string> rows;
    for (std::string_view rest = users.output; !rest.empty();) {
        const std::string_view row = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(row.size() + 1, rest.size()));
        const std::size_t time = row.find('\t', row.find('\t') + 1);
        rows.emplace_back(std::string(row.substr(0, time)) +
                          std::string(row.substr(row.find('\t', time + 1))));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"127.0.0.1\tcarol\tnotice", "127.0.0.2\tdave\t-",
                                              "127.0.0.4\tfrank\treach,roomspush"}))
        << users.output;
    EXPECT_EQ(master.ctl("rooms").output, "1\t127.0.0.2\tdave\t1/8\tDave's room\n");

    const auto notice = master.ctl("notice 'Server restarts at 20:00 ~ back at 20:05'");
    EXPECT_EQ(notice.output, "sent to 1 lobbies\n");
    EXPECT_TRUE(carol->waitFor("QuorvaneNotice~Server restarts at 20:00 ~ back at 20:05"));

    const auto kicked = master.ctl("kick dave flooding");
    EXPECT_EQ(kicked.status, 0) << kicked.output;
    // The designed-lines-only lobby never saw a line of ours, only the designed ones.
    for (const std::string& line : linesUntilClosed(*dave, 3000ms)) {
        EXPECT_FALSE(line.starts_with("Quorvane")) << line;
    }
    EXPECT_TRUE(carol->waitFor("UserListUpdate,2,carol,frank"));
    EXPECT_EQ(master.ctl("rooms").output, "");
    EXPECT_EQ(master.ctl("kick 127.0.0.1 cool off").status, 0);
    EXPECT_EQ(linesUntilClosed(*carol, 3000ms).back(),
              "QuorvaneNotice~You were kicked by the operator: cool off");

    // Statuses a script can use.
    EXPECT_EQ(master.ctl("kick nobody").status, 1);
    EXPECT_EQ(master.ctl("unban nobody").status, 1);
    EXPECT_EQ(master.ctl("ban 10.0.0.0/40").status, 2);
    EXPECT_EQ(master.ctl("frobnicate").status, 2);
    const auto stats = master.ctl("stats");
    EXPECT_NE(stats.output.find("dropped_kicked 2\n"), std::string::npos) << stats.output;
    // Without a ban file a ban lasts until the server stops.
    EXPECT_NE(master.ctl("ban 127.0.0.3").output.find("until the server stops"), std::string::npos);
    auto banned = lobby(master, "erin", "127.0.0.3", false);
    EXPECT_TRUE(banned->closedWithin(3000ms));

    // Every command is in the log, with who gave it.
    for (const char* command : {"users", "rooms", "notice Server restarts", "kick dave flooding",
                                "unban nobody", "frobnicate", "stats"}) {
        EXPECT_TRUE(master.waitForLog(std::string("control (uid 0): ") + command)) << command;
    }
    const std::string log = master.read("stderr");
    EXPECT_NE(log.find("kicked: dave from 127.0.0.2 (flooding)"), std::string::npos);
    EXPECT_EQ(master.stop(), 0);
    EXPECT_EQ(
        MasterProcess::run(kMasterBinary + " ctl --control " + master.controlPath() + " users")
            .status,
        3);
}

TEST(MasterOperatorTest, TheControlSocketAdmitsOnlyTheServersUserAndRoot) {
    if (::geteuid() != 0) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << "needs root to run ctl as another user";
        }
        GTEST_SKIP() << "needs root to run ctl as another user";
    }
    MasterProcess master;
    ASSERT_TRUE(master.start());
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                 kMasterBinary + " ctl --control " + master.controlPath() +
                                 " users";
    // The socket's permissions keep other users out...
    const auto denied = MasterProcess::run(asNobody);
    EXPECT_EQ(denied.status, 3) << denied.output;
    EXPECT_NE(denied.output.find("Permission denied"), std::string::npos) << denied.output;
    // ...and so does the server itself, should the permissions be opened up.
    ::chmod(master.path("").c_str(), 0755);
    ::chmod(master.controlPath().c_str(), 0666);
    const auto refused = MasterProcess::run(asNobody);
    EXPECT_EQ(refused.status, 3) << refused.output;
    EXPECT_NE(refused.output.find("refused"), std::string::npos) << refused.output;
    EXPECT_TRUE(master.waitForLog("control: refused a connection from uid 65534"));
    EXPECT_EQ(master.ctl("users").status, 0);
}

TEST(MasterOperatorTest, MetricsReadWithCurlCountWhatHappened) {
    MasterProcess master;
    ASSERT_TRUE(
        master.start({"--metrics", "127.0.0.1:0", "--chat-rate", "1", "--chat-burst", "2"}));
    ASSERT_NE(master.metricsPort(), 0);
    ASSERT_NE(master.metricsPort(), master.port());
    auto alice = lobby(master, "alice", "127.0.0.1", false);
    auto bob = lobby(master, "bob", "127.0.0.2", false);
    EXPECT_TRUE(bob->waitFor("UserListUpdate,2,alice,bob"));
    for (int i = 0; i < 4; ++i) {
        alice->send("Globalchat~alice~line " + std::to_string(i));
    }
    EXPECT_TRUE(bob->waitFor("Globalchat~alice~line 1"));
    {
        TestClient longLine(master.port());
        longLine.send(std::string(20000, 'x'));
        EXPECT_TRUE(longLine.closedWithin());
    }
    // The lobby port does not speak HTTP.
    {
        TestClient browser(master.port());
        browser.send("GET /metrics HTTP/1.0\r\n");
        EXPECT_TRUE(browser.silentFor(300ms));
    }
    bob->send("ClientRequestRemoteIP");
    EXPECT_TRUE(bob->waitFor("YourRemoteIP~127.0.0.2"));

    const std::string url = "http://127.0.0.1:" + std::to_string(master.metricsPort());
    const auto scraped = MasterProcess::run("curl -sS --fail --max-time 5 " + url + "/metrics");
    ASSERT_EQ(scraped.status, 0) << scraped.output;
    for (const char* expected : {
             "quorvane_master_users_signed_in 2\n",
             "quorvane_master_lines_received_total{keyword=\"Globalchat\"} 4\n",
             "quorvane_master_lines_sent_total{keyword=\"Globalchat\"} 4\n",
             "quorvane_master_lines_received_total{keyword=\"other\"} 2\n",
             "quorvane_master_clients_dropped_total{reason=\"line_too_long\"} 1\n",
             "quorvane_master_rate_limit_hits_total{limit=\"chat_lines\"} 2\n",
             "quorvane_master_lines_sent_total{keyword=\"YourRemoteIP\"} 1\n",
             "# TYPE quorvane_master_lines_received_total counter\n",
             "process_resident_memory_bytes ",
         }) {
        EXPECT_NE(scraped.output.find(expected), std::string::npos) << expected << scraped.output;
    }
    EXPECT_EQ(scraped.output.find("process_resident_memory_bytes 0\n"), std::string::npos);
    EXPECT_NE(MasterProcess::run("curl -s --fail " + url + "/").status, 0);
    EXPECT_EQ(MasterProcess::run("curl -s -o /dev/null -w '%{http_code}' " + url + "/x").output,
              "404");
    EXPECT_EQ(master.stop(), 0);
}

TEST(MasterOperatorTest, AConfigurationFileWithABadLineIsReportedAndTheRestIsUsed) {
    MasterProcess master;
    master.write("quorvane-master.conf",
                 "# settings of the test server\n"
                 "listen = 203.0.113.1\n"
                 "max-per-address = 2\n"
                 "frobnicate = 1\n"
                 "chat-rate = fast\n"
                 "accept-version = Quorvex 9999\n"
                 "just words\n");
    // The command line's listener wins over the file's, which could not be bound.
    ASSERT_TRUE(master.start({"--config", master.path("quorvane-master.conf")}));
    const std::string name = master.path("quorvane-master.conf");
    const std::string log = master.read("stderr");
    EXPECT_NE(log.find(name + " line 4: unknown setting \"frobnicate\""), std::string::npos) << log;
    EXPECT_NE(log.find(name + " line 5: bad value for chat-rate: fast"), std::string::npos) << log;
    EXPECT_NE(log.find(name + " line 7: not \"key = value\""), std::string::npos) << log;
    TestClient first(master.port());
    first.send("ClientVersionCheck~Quorvex 3836");
    EXPECT_EQ(first.readLine(), "WrongVersion");
    TestClient second(master.port());
    second.send("ClientVersionCheck~Quorvex 9999");
    second.send("AddNickName~second~PC");
    EXPECT_TRUE(second.waitFor("UserListUpdate,1,second"));
    TestClient third(master.port());  // over the file's per-address cap
    EXPECT_TRUE(third.closedWithin());
    EXPECT_EQ(master.stop(), 0);
}

}  // namespace
}  // namespace quorvane::master::test
