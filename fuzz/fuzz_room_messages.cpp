// Feeds arbitrary bytes through the line decoder and every reader the room's host and members
// use: nothing may crash or read past a line, list readers never return more rows than the
// line holds, and what a reader returns survives being built and read again.
#include "net/Fields.h"
#include "net/LineCodec.h"
#include "net/RoomMessages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace quorvane;

// A failed condition aborts, and the fuzzer reports that as a crash together with the input that
// caused it.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Encodes the text as it would go on the wire and requires exactly one CRLF, at the end, so a
// built line can never carry a second line inside it.
void checkWireLine(const std::string& text) {
    const std::string wire = net::encodeLine(text);
    check(wire.size() >= 2 && wire.compare(wire.size() - 2, 2, "\r\n") == 0);
    check(std::string_view(wire).substr(0, wire.size() - 2).find_first_of("\r\n") ==
          std::string_view::npos);
}

// Every reader gets the same fields whatever the keyword, so each must cope with a line meant for
// another message.
void readLine(const std::string& line) {
    const net::Fields fields = net::Fields::split(line);

    const std::vector<net::SettingsRow> settings = net::parseRoomSettingsUpdate(fields);
    // The bound holds only if each settings row uses at least two fields: 7 fields allow at most 3
    // rows.
    check(settings.size() <= fields.size() / 2);
    const net::CutList settingsLine = net::buildRoomSettingsUpdate(settings);
    // A builder must stay within the line limit whatever it was given; CutList.count says how many
    // rows fitted.
    check(settingsLine.line.size() <= net::kMaxLineText);
    checkWireLine(settingsLine.line);
    // The round trip is compared only when no row was cut, since a cut line holds fewer rows than
    // were parsed.
    if (settingsLine.count == settings.size()) {
        check(net::parseRoomSettingsUpdate(net::Fields::split(settingsLine.line)) == settings);
    }

    const std::vector<net::MemberRow> members = net::parseUserRoomSettingsUpdate(fields);
    check(members.size() <= fields.size() / net::kMemberRowFields);
    const net::CutList membersLine = net::buildUserRoomSettingsUpdate(members);
    check(membersLine.line.size() <= net::kMaxLineText);
    checkWireLine(membersLine.line);
    if (membersLine.count == members.size()) {
        check(net::parseUserRoomSettingsUpdate(net::Fields::split(membersLine.line)) == members);
    }

    const net::MemberIntroduction member = net::parseAddUserToList(fields);
    // Only the nickname has to survive rebuilding and reading again.
    check(net::parseAddUserToList(net::Fields::split(net::buildAddUserToList(member))).nickname ==
          member.nickname);
    const net::ChatLine chat = net::parseRoomChat(fields);
    check(net::parseRoomChat(net::Fields::split(net::buildRoomChat(chat))).text == chat.text);
    const net::GameTypeAnswer answer = net::parseYourGameTypeIs(fields);
    check(net::parseYourGameTypeIs(net::Fields::split(net::buildYourGameTypeIs(answer))).gameType ==
          answer.gameType);
    const std::string team = net::parseClientSentTeamChanged(fields);
    // Any team name that isTeamName accepts must be exactly six bytes long.
    check(!net::isTeamName(team) || team.size() == 6);
    // Parsing, building and parsing again must give the same value as the first parse.
    check(net::parseTCPPing(net::Fields::split(net::buildTCPPing(net::parseTCPPing(fields)))) ==
          net::parseTCPPing(fields));
    check(net::parseYourRemotePortIs(net::Fields::split(net::buildYourRemotePortIs(
              net::parseYourRemotePortIs(fields)))) == net::parseYourRemotePortIs(fields));

    // The lines beyond the designed conversation keep their bounds whatever arrives.
    const std::vector<std::string> extensions = net::parseQuorvaneRoomExtensions(fields);
    check(extensions.size() <= net::kMaxExtensions);
    for (const std::string& name : extensions) {
        check(!name.empty() && name.size() <= net::kMaxExtensionNameBytes);
    }
    const std::string password = net::parseQuorvanePassword(fields);
    check(password.size() <= net::kMaxRoomPasswordBytes);
    if (password.find('~') == std::string::npos) {
        check(net::parseQuorvanePassword(
                  net::Fields::split(net::buildQuorvanePassword(password))) == password);
    }
    // Event text is read from slots 1 and 2; the built message carries the text in both slots and
    // is read back from slot 2.
    for (std::size_t index = 1; index <= 2; ++index) {
        const std::string text = net::parseEventText(fields, index);
        check(text.size() <= net::kMaxEventTextBytes && text.find('~') == std::string::npos);
        check(net::parseEventText(net::Fields::split(net::buildQuorvaneGameNotStarted(text, text)),
                                  2) == text);
    }
    if (const auto map = net::parseQuorvaneRoomMap(fields)) {
        check(map->size <= net::kMaxAnnouncedMapBytes && map->sha256.size() == 64 &&
              !map->name.empty() && map->name.size() <= net::kMaxAnnouncedMapNameBytes);
        // Both sides are optionals, so the rebuilt line must parse to a map equal in every field.
        check(net::parseQuorvaneRoomMap(net::Fields::split(net::buildQuorvaneRoomMap(*map))) ==
              map);
    }
    if (const auto seconds = net::parseQuorvanePasswordLocked(fields)) {
        // A lock time must fall between zero and one day in seconds.
        check(*seconds >= 0 && *seconds <= 86400);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input arrives in chunks split at 0xFF bytes, as a socket might deliver it.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    net::LineDecoder decoder;
    while (!input.empty()) {
        // find returns npos when no 0xFF remains, and min turns that into the rest of the input.
        const std::size_t end = std::min(input.find('\xFF'), input.size());
        decoder.feed(input.substr(0, end));
        // Drops the chunk and its 0xFF; min keeps this from going past the end when the last chunk
        // had no separator.
        input.remove_prefix(std::min(end + 1, input.size()));
        for (auto result = decoder.next(); result.status == net::LineDecoder::Status::Line;
             result = decoder.next()) {
            check(result.line.find('\n') == std::string::npos);
            readLine(result.line);
        }
        // Once the decoder has failed, later input is not fed to it.
        if (decoder.failed()) {
            break;
        }
    }
    return 0;
}
