// Dialling hosts to tell them whether players can reach their rooms: the bounds on probes, and
// the real server on loopback, where a lobby that never announced is neither dialled nor told
// anything beyond the designed lines.
#include "ReachabilityProber.h"
#include "RunningServer.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::master::test {
namespace {

TEST(ReachabilityProberTest, ABoundedNumberRunAtOnceAFewWaitAndTheRestAreSkipped) {
    std::vector<std::pair<std::string, std::uint16_t>> dialled;
    std::vector<std::function<void(bool)>> answers;
    std::vector<std::pair<ClientId, std::vector<bool>>> results;
    const EventLog log(true);
    ReachabilityProber prober(
        {2, 1},
        [&](const std::string& address, std::uint16_t port, std::function<void(bool)> done) {
            dialled.emplace_back(address, port);
            answers.push_back(std::move(done));
        },
        [&](const ProbeRequest& request, std::vector<bool> open) {
            results.emplace_back(request.client, std::move(open));
        },
        log);
    for (ClientId id = 1; id <= 4; ++id) {
        prober.probe({id, id, "10.0.0." + std::to_string(id), {8501, 27020}});
    }
    // Two probes of two ports each are under way, one waits and the fourth is skipped.
    EXPECT_EQ(dialled.size(), 4u);
    EXPECT_EQ(prober.inFlight(), 2u);
    EXPECT_EQ(prober.waiting(), 1u);

    // A probe ends with its last port; then the waiting one starts.
    answers[0](true);
    EXPECT_TRUE(results.empty());
    answers[1](false);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (std::pair<ClientId, std::vector<bool>>{1, {true, false}}));
    ASSERT_EQ(dialled.size(), 6u);
    EXPECT_EQ(dialled[4], (std::pair<std::string, std::uint16_t>{"10.0.0.3", 8501}));
    EXPECT_EQ(dialled[5], (std::pair<std::string, std::uint16_t>{"10.0.0.3", 27020}));
    for (std::size_t i = 2; i < answers.size(); ++i) {
        answers[i](false);
    }
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(prober.inFlight(), 0u);
    EXPECT_EQ(dialled.size(), 6u) << "the skipped probe never runs";
}

// A listening socket on a loopback address that counts who connects.
class Listener {
  public:
    explicit Listener(const char* address, std::uint16_t port = 0) {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int yes = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &local.sin_addr);
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(m_socket, 16) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return;
        }
        socklen_t length = sizeof local;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
    }
    ~Listener() {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }

    bool ok() const { return m_socket >= 0; }
    std::uint16_t port() const { return m_port; }
    // Connections accepted within the time, each closed at once.
    int acceptFor(std::chrono::milliseconds time) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        int accepted = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{m_socket, POLLIN, 0};
            if (::poll(&ready, 1, 20) > 0) {
                const int connection = ::accept(m_socket, nullptr, nullptr);
                if (connection >= 0) {
                    ::close(connection);
                    ++accepted;
                }
            }
        }
        return accepted;
    }

  private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
};

std::string listing(std::uint16_t roomPort) {
    return "AdvertiseRoom~h~0~" + std::to_string(roomPort) +
           "~Room~Duke Nukem 3D~hDuke~1/8~E1L1~DukeMatch~3~No~";
}

TEST(ReachabilityTest, OnlyACapableHostIsDialledAndADesignedPeerHearsOnlyDesignedLines) {
    // Each host has its own loopback address; the plain one has its room port and the map file
    // port open there, the capable one only the map file port.
    Listener plainRoom("127.0.0.2");
    Listener plainMaps("127.0.0.2");
    ASSERT_TRUE(plainRoom.ok() && plainMaps.ok());
    Listener capableMaps("127.0.0.3", plainMaps.port());
    ASSERT_TRUE(capableMaps.ok());
    MasterConfig config = testConfig();
    config.probeTimeout = 1000ms;
    config.mapFilePort = plainMaps.port();
    RunningServer server(config);

    TestClient plain(server.port(), "127.0.0.1", 0, "127.0.0.2");
    plain.signIn("plain");
    plain.send(listing(plainRoom.port()));
    // The capable host lists its room at the port the plain host's room is open on: only its
    // own address is dialled, where that port is closed.
    TestClient capable(server.port(), "127.0.0.1", 0, "127.0.0.3");
    capable.signIn("capable");
    capable.send("QuorvaneExtensions~reach");
    ASSERT_TRUE(capable.waitFor("QuorvaneExtensions~notice~reach~roomspush"));
    capable.send(listing(plainRoom.port()));
    EXPECT_TRUE(capable.waitFor("QuorvaneReachability~" + std::to_string(plainRoom.port()) + "~0~" +
                                std::to_string(plainMaps.port()) + "~1"));
    EXPECT_EQ(capableMaps.acceptFor(200ms), 1);

    plain.send("RequestRoomsList");
    std::vector<std::string> heard;
    while (const auto line = plain.readLine(500ms)) {
        heard.push_back(*line);
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back().starts_with("NewRoomsListUpdate~2~")) << heard.back();
    int lists = 0;
    for (const std::string& line : heard) {
        EXPECT_FALSE(line.starts_with("Quorvane")) << line;
        lists += line.starts_with("NewRoomsListUpdate") ? 1 : 0;
    }
    EXPECT_EQ(lists, 1) << "a rooms list only when asked";
    EXPECT_EQ(plainRoom.acceptFor(200ms), 0);
    EXPECT_EQ(plainMaps.acceptFor(200ms), 0);
}

}  // namespace
}  // namespace quorvane::master::test
