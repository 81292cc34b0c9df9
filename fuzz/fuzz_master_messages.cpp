// Drives the master server's lobby with arbitrary lines from a few clients that come and go:
// nothing a peer sends may crash it, and everything it sends must be a well-formed line within
// the limit whose count matches what it carries.
#include "Lobby.h"
#include "WireText.h"
#include "net/Fields.h"
#include "net/LineCodec.h"
#include "net/MasterMessages.h"
#include "net/MasterRoomRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

namespace {

using namespace quorvane;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkLine(const std::string& wire) {
    check(wire.size() >= 2 && wire.size() - 1 <= net::kMaxLineBytes);
    check(wire.compare(wire.size() - 2, 2, "\r\n") == 0);
    const std::string_view text(wire.data(), wire.size() - 2);
    check(text.find_first_of("\r\n") == std::string_view::npos);
    if (const auto users = net::parseUserListUpdate(text)) {
        // The count is everyone online, which is at least the names that fit.
        const auto count = net::parseCount(users->count);
        check(count && *count >= users->nicknames.size());
    }
    const net::Fields fields = net::Fields::split(text);
    if (fields.keyword() == net::kNewRoomsListUpdate) {
        const auto count = net::parseCount(fields.at(1));
        check(count && fields.size() == 2 + *count * net::kRoomRecordFields);
        // Lobbies show no room at all when one record's "Private" is neither flag.
        for (const net::RoomRecord& room : net::parseNewRoomsListUpdate(fields)) {
            check(room.passwordProtected == "1" || room.passwordProtected == "0");
        }
    }
    if (fields.keyword() == net::kQuorvaneNotice) {
        for (const char c : text) {
            check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
    }
    if (fields.keyword() == net::kUpdateTimedUserList) {
        const auto count = net::parseCount(fields.at(1));
        check(count && fields.size() == 2 + *count);
    }
}

class CheckingOutput : public master::LobbyOutput {
  public:
    std::set<master::ClientId> dropped;
    void send(master::ClientId, const master::SharedLine& line) override { checkLine(*line); }
    void sendToSignedIn(const master::SharedLine& line) override { checkLine(*line); }
    void drop(master::ClientId client, std::string_view) override { dropped.insert(client); }
    void userListChanged() override {}
    void signedIn(master::ClientId) override {}
    void signedOut(master::ClientId) override {}
    void end(master::ClientId client, std::chrono::milliseconds) override {
        dropped.insert(client);
    }
    void roomsListChanged() override {}
    void probe(const master::ProbeRequest& request) override { probes.push_back(request); }
    std::vector<master::ProbeRequest> probes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    master::MasterConfig config;
    config.maxRoomRecordBytes = 4096;
    const master::EventLog log(true);
    CheckingOutput output;
    master::Lobby lobby(config, output, log);
    lobby.setMessageOfTheDay({"Welcome", std::string(20000, 'w')});
    constexpr master::ClientId kClients = 4;
    for (master::ClientId id = 0; id < kClients; ++id) {
        lobby.connect(id, "10.0.0." + std::to_string(id));
    }
    net::LineDecoder decoders[kClients];
    auto now = master::Lobby::Clock::time_point{};

    // Each chunk: one control byte (client, and whether it reconnects first), then bytes up to
    // the next 0xFF, fed to that client's decoder as if they had arrived from its socket.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const auto control = static_cast<unsigned char>(input.front());
        input.remove_prefix(1);
        const std::size_t end = std::min(input.find('\xFF'), input.size());
        const std::string_view bytes = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        const master::ClientId id = control % kClients;
        now += std::chrono::milliseconds(control);
        if ((control & 0x80) != 0 || output.dropped.count(id) > 0 || decoders[id].failed()) {
            lobby.disconnect(id);
            lobby.connect(id, "10.0.0." + std::to_string(id));
            output.dropped.erase(id);
            decoders[id] = net::LineDecoder();
        }
        // Probes come back in their own time, some open and some not.
        if ((control & 0x20) != 0 && !output.probes.empty()) {
            lobby.probeFinished(output.probes.front(), {(control & 1) != 0, (control & 2) != 0});
            output.probes.erase(output.probes.begin());
        }
        lobby.pushRoomsList();
        checkLine(*lobby.unreachableRoomsLine());
        // Now and then the operator sends the bytes as a notice.
        if ((control & 0x40) != 0) {
            lobby.notice(bytes);
        }
        decoders[id].feed(bytes);
        for (auto result = decoders[id].next(); result.status == net::LineDecoder::Status::Line;
             result = decoders[id].next()) {
            lobby.handleLine(id, master::toWireText(result.line), now);
            if (output.dropped.count(id) > 0) {
                break;
            }
        }
        const std::string& userList = *lobby.userListLine();
        const auto users =
            net::parseUserListUpdate(std::string_view(userList).substr(0, userList.size() - 2));
        check(users && users->count == std::to_string(lobby.signedInClients().size()));
        checkLine(userList);
        checkLine(*lobby.timedUserListLine());
        checkLine(*lobby.roomsListLine());
        const auto& signedIn = lobby.signedInClients();
        check(std::set<master::ClientId>(signedIn.begin(), signedIn.end()).size() ==
              signedIn.size());
        check(lobby.roomCount() <= kClients);
    }
    return 0;
}
