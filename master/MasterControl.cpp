// The operator's side of MasterServer: reloading the ban file and the message of the day, and
// the commands of "quorvane-master ctl". Every command is logged with the user who gave it.
#include "MasterServer.h"
#include "Session.h"
#include "TextFile.h"
#include "net/Fields.h"

#include <ctime>

namespace quorvane::master {

namespace {

// Caps on what readTextFile will read: 4 << 20 is 4 MiB for the ban file, and 16384 bytes for the
// message of the day.
constexpr std::size_t kMaxBanFileBytes = 4 << 20;
constexpr std::size_t kMaxMessageOfTheDayBytes = 16384;

// The outcome carried in each ControlAnswer: done, a kick or unban that matched nothing, or a
// command given wrongly.
enum Status { kDone = 0, kNothingMatched = 1, kUsage = 2 };

// Joins words[from..] with single spaces, adding none at the start or before an empty word. For
// {"kick","bob","too","loud"} from 2 the result is "too loud"; from past the end it is empty.
std::string joinWords(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (!text.empty() && !words[i].empty()) {
            text.push_back(' ');
        }
        text += words[i];
    }
    return text;
}

// Returned for an unknown command and for a known one given the wrong number of words.
std::string usage() {
    return "commands: users, rooms, kick NICK|ADDRESS [REASON], ban RULE [DURATION] [REASON], "
           "unban RULE, notice TEXT, reload, stats\n";
}

}  // namespace

// Sampled at call time. connections counts every session, signed in or not, and bytesQueued adds
// up each session's unsent output.
Gauges MasterServer::gauges() const {
    Gauges gauges;
    gauges.connections = m_sessions.size();
    gauges.signedIn = m_lobby.signedInClients().size();
    gauges.rooms = m_lobby.roomCount();
    for (const auto& [id, session] : m_sessions) {
        gauges.bytesQueued += session->queuedBytes();
    }
    gauges.banRules = m_lobby.bans().size();
    gauges.residentBytes = residentMemoryBytes();
    return gauges;
}

// With no ban file configured, the report is empty and the rules stay as they are. Lines that do
// not parse are reported one by one, but the rules that did parse still replace the file's rules.
std::string MasterServer::reloadBans() {
    if (m_config.bansFile.empty()) {
        return {};
    }
    std::string error;
    const auto text = readTextFile(m_config.bansFile, kMaxBanFileBytes, error);
    if (!text) {
        // An unreadable file must not lift the bans in force.
        const std::size_t rules = m_lobby.bans().size();
        return "bans: cannot read " + m_config.bansFile + ": " + error +
               (rules == 0 ? "; no rules in force"
                           : "; keeping the " + std::to_string(rules) + " rules in force") +
               "\n";
    }
    ParsedBans parsed = parseBanFile(*text);
    std::string report;
    for (const BanFileError& bad : parsed.errors) {
        report += "bans: " + m_config.bansFile + " line " + std::to_string(bad.line) + ": " +
                  bad.message + "\n";
    }
    report +=
        "bans: " + std::to_string(parsed.rules.size()) + " rules from " + m_config.bansFile + "\n";
    m_lobby.bans().setFileRules(std::move(parsed.rules));
    // Replacing the rules ends no one by itself; enforceBans ends the connections the new set
    // matches and returns how many.
    const std::size_t ended = m_lobby.enforceBans();
    if (ended > 0) {
        report += "bans: ended " + std::to_string(ended) + " connection(s)\n";
    }
    return report;
}

// Splits on newlines, drops one trailing carriage return per line and the blank lines at the end,
// keeping blank lines inside. "Hi\r\n\r\n" gives "Hi" and "", the last is dropped, leaving one
// line. An unreadable file keeps the message already set.
std::string MasterServer::reloadMessageOfTheDay() {
    if (m_config.motdFile.empty()) {
        return {};
    }
    std::string error;
    const auto text = readTextFile(m_config.motdFile, kMaxMessageOfTheDayBytes, error);
    if (!text) {
        return "motd: cannot read " + m_config.motdFile + ": " + error + "; keeping the old one\n";
    }
    std::vector<std::string> lines;
    std::string_view rest = *text;
    while (!rest.empty()) {
        // A last line without a newline finds npos, clamped to the rest's size; the prefix removed
        // is clamped the same way so it never passes the end.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string line(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    m_lobby.setMessageOfTheDay(lines);
    return "motd: " + std::to_string(lines.size()) + " lines from " + m_config.motdFile + "\n";
}

std::string MasterServer::reload() {
    // Each part is empty or ends in a newline, so the loop logs one entry per report line and the
    // caller gets the same text.
    const std::string report = reloadBans() + reloadMessageOfTheDay();
    std::string_view rest = report;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        m_log.line(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return report;
}

ControlAnswer MasterServer::ban(const std::vector<std::string>& words) {
    if (words.size() < 2) {
        return {kUsage, "usage: ban RULE [DURATION] [REASON]\n"};
    }
    std::string error;
    auto rule = parseBanRule(words[1], error);
    if (!rule) {
        return {kUsage, error + "\n"};
    }
    std::size_t reasonFrom = 2;
    if (words.size() > 2) {
        if (const auto duration = parseBanDuration(words[2])) {
            // The duration is added to the current time in seconds, making an absolute expiry
            // time.
            rule->expiresAt = static_cast<std::int64_t>(std::time(nullptr)) + *duration;
            reasonFrom = 3;
        }
    }
    rule->reason = joinWords(words, reasonFrom);
    std::string answer = "banned " + rule->rule;
    if (rule->expiresAt) {
        answer += " until " + formatUtc(*rule->expiresAt);
    }
    // Saved in the ban file, it outlives a reload and a restart; otherwise it is kept until
    // the server stops.
    if (!m_config.bansFile.empty() && appendLine(m_config.bansFile, rule->fileLine(), error)) {
        m_lobby.bans().addFileRule(std::move(*rule));
    } else {
        answer += m_config.bansFile.empty()
                      ? " (no ban file: until the server stops)"
                      : " (not saved to " + m_config.bansFile + ": " + error + ")";
        m_lobby.bans().addRuntimeRule(std::move(*rule));
    }
    // Enforced however the rule was stored, so matching connections end at once.
    const std::size_t ended = m_lobby.enforceBans();
    return {kDone, answer + "; ended " + std::to_string(ended) + " connection(s)\n"};
}

// The rule leaves memory first, and the file is touched only if it was there. If the rewrite fails
// the answer still says unbanned, but the line stays in the file and the next reload reads it
// back.
ControlAnswer MasterServer::unban(const std::string& rule) {
    if (!m_lobby.bans().remove(rule)) {
        return {kNothingMatched, "no rule " + rule + "\n"};
    }
    std::string answer = "unbanned " + rule;
    std::string error;
    if (!m_config.bansFile.empty() &&
        !rewriteWithout(
            m_config.bansFile,
            [&](std::string_view line) {
                const std::size_t start = line.find_first_not_of(" \t");
                return start != std::string_view::npos &&
                       line.substr(start, line.find_first_of(" \t", start) - start) == rule;
            },
            error)) {
        answer += " (not saved to " + m_config.bansFile + ": " + error + ")";
    }
    return {kDone, answer + "\n"};
}

ControlAnswer MasterServer::control(const std::vector<std::string>& words, unsigned uid) {
    // Logged before it is checked, so wrong and unknown commands are logged too. Each branch
    // requires its own word count, and a mismatch falls through to the usage answer.
    m_log.line("control (uid " + std::to_string(uid) + "): " + joinWords(words, 0));
    const std::string command = words.empty() ? std::string() : words.front();
    if (command == "users") {
        std::string text;
        // One tab-separated row per signed-in user: address, nickname, sign-in time, and
        // extensions joined with commas, or "-" when there are none.
        for (const Lobby::UserRow& user : m_lobby.users()) {
            std::string extensions;
            for (const std::string_view name : user.extensions) {
                extensions += (extensions.empty() ? "" : ",") + std::string(name);
            }
            text += user.address + "\t" + user.nickname + "\t" + formatUtc(user.signedInAt) + "\t" +
                    (extensions.empty() ? "-" : extensions) + "\n";
        }
        return {kDone, text};
    }
    if (command == "rooms") {
        std::string text;
        for (const std::string& record : m_lobby.roomRecords()) {
            // Each room record is split into fields and five are printed by position,
            // tab-separated, in an order that is not the record's own.
            const net::Fields fields = net::Fields::split(record);
            text += fields.at(11) + "\t" + fields.at(1) + "\t" + fields.at(0) + "\t" +
                    fields.at(6) + "\t" + fields.at(3) + "\n";
        }
        return {kDone, text};
    }
    if (command == "kick" && words.size() >= 2) {
        // The reason is every word after the target, empty if none; zero connections ended means
        // nothing matched.
        const std::size_t kicked = m_lobby.kick(words[1], joinWords(words, 2));
        if (kicked == 0) {
            return {kNothingMatched, "no signed-in user " + words[1] + "\n"};
        }
        return {kDone, "kicked " + std::to_string(kicked) + " connection(s)\n"};
    }
    if (command == "ban") {
        // Gets all the words and checks their number itself.
        return ban(words);
    }
    if (command == "unban" && words.size() == 2) {
        return unban(words[1]);
    }
    if (command == "notice" && words.size() >= 2) {
        const std::size_t reached = m_lobby.notice(joinWords(words, 1));
        return {kDone, "sent to " + std::to_string(reached) + " lobbies\n"};
    }
    if (command == "reload" && words.size() == 1) {
        return {kDone, reload()};
    }
    if (command == "stats" && words.size() == 1) {
        return {kDone, renderStats(m_lobby.metrics(), gauges())};
    }
    return {kUsage, usage()};
}

}  // namespace quorvane::master
