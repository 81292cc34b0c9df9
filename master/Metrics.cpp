/*
 * Turns the server's counters and gauges into two texts: a Prometheus exposition page for the
 * metrics listener and plain "name value" lines for the stats command. Each name table is indexed
 * by its enum's value, so a counter array and its table pair position by position. receivedKeyword
 * and sentKeywordName convert between protocol keywords and those indexes. residentMemoryBytes
 * reads the process's memory from /proc.
 */
#include "Metrics.h"

#include "net/MasterMessages.h"

#include <unistd.h>

#include <fstream>

namespace quorvane::master {

namespace {

// Position i names Received value i, so the order must follow the enum. The last entry is the
// catch-all Other.
constexpr std::array<std::string_view, static_cast<std::size_t>(Received::Count)> kReceivedNames = {
    net::kClientVersionCheck,
    net::kAddNickName,
    net::kGlobalchat,
    net::kRequestRoomsList,
    net::kAdvertiseRoom,
    net::kStopAdvertisingRoom,
    net::kClientRequestRemoteIP,
    net::kCheckRoomPass,
    net::kQuorvaneExtensions,
    net::kQuorvaneRoomsPush,
    "other"};

constexpr std::array<std::string_view, static_cast<std::size_t>(Sent::Count)> kSentNames = {
    net::kUserListUpdate,    net::kUpdateTimedUserList,  net::kGlobalchat,
    net::kWrongVersion,      net::kNewRoomsListUpdate,   net::kYourRemoteIP,
    net::kRoomPassIncorrect, net::kRoomPassCorrect,      net::kQuorvaneExtensions,
    net::kQuorvaneNotice,    net::kQuorvaneReachability, net::kQuorvaneUnreachableRooms};

constexpr std::array<std::string_view, static_cast<std::size_t>(Dropped::Count)> kDroppedNames = {
    "not_reading", "line_too_long", "refused_nickname", "signin_deadline", "banned", "kicked"};

constexpr std::array<std::string_view, static_cast<std::size_t>(Limited::Count)> kLimitedNames = {
    "chat_lines", "chat_bytes_per_address", "password_checks"};

constexpr std::array<std::string_view, static_cast<std::size_t>(Refused::Count)> kRefusedNames = {
    "connection_cap", "per_address_cap"};

// Builds the page in one string. Metric names get the quorvane_master_ prefix; label values come
// from the tables here and are written as they are.
class Writer {
  public:
    void family(std::string_view name, std::string_view type, std::string_view help) {
        m_text.append("# HELP quorvane_master_").append(name).append(" ").append(help);
        m_text.append("\n# TYPE quorvane_master_").append(name).append(" ").append(type);
        m_text.push_back('\n');
    }
    // value("rooms", 3) writes "quorvane_master_rooms 3", and with a label it writes
    // "quorvane_master_connections_refused_total{reason="connection_cap"} 2".
    void value(std::string_view name, std::uint64_t value, std::string_view label = {},
               std::string_view labelValue = {}) {
        m_text.append("quorvane_master_").append(name);
        if (!label.empty()) {
            m_text.append("{").append(label).append("=\"").append(labelValue).append("\"}");
        }
        m_text.append(" ").append(std::to_string(value)).push_back('\n');
    }
    // One HELP and TYPE header, then one labelled sample per table entry, counter and name paired
    // by index.
    template <std::size_t N>
    void labelled(std::string_view name, std::string_view help, std::string_view label,
                  const std::array<std::string_view, N>& names,
                  const std::array<std::uint64_t, N>& values) {
        family(name, "counter", help);
        for (std::size_t i = 0; i < N; ++i) {
            value(name, values[i], label, names[i]);
        }
    }
    void gauge(std::string_view name, std::string_view help, std::uint64_t number) {
        family(name, "gauge", help);
        value(name, number);
    }
    void counter(std::string_view name, std::string_view help, std::uint64_t number) {
        family(name, "counter", help);
        value(name, number);
    }
    // Moves the text out; call it once, after the last family.
    std::string take() { return std::move(m_text); }

  private:
    std::string m_text;
};

}  // namespace

Received receivedKeyword(std::string_view keyword) {
    // Stops short of the last entry, so only real keywords are compared, and anything unmatched
    // counts as Other.
    for (std::size_t i = 0; i + 1 < kReceivedNames.size(); ++i) {
        if (keyword == kReceivedNames[i]) {
            return static_cast<Received>(i);
        }
    }
    return Received::Other;
}

std::string_view sentKeywordName(Sent which) {
    return kSentNames[static_cast<std::size_t>(which)];
}

std::string renderMetrics(const Metrics& metrics, const Gauges& gauges) {
    Writer out;
    out.gauge("connections", "Open lobby connections.", gauges.connections);
    out.gauge("users_signed_in", "Users signed in.", gauges.signedIn);
    out.gauge("rooms", "Rooms listed.", gauges.rooms);
    out.gauge("bytes_queued", "Output not yet taken by the clients, in bytes.", gauges.bytesQueued);
    out.gauge("ban_rules", "Ban rules loaded.", gauges.banRules);
    out.counter("connections_accepted_total", "Connections accepted.", metrics.connectionsAccepted);
    out.labelled("connections_refused_total", "Connections refused at once, by cap.", "reason",
                 kRefusedNames, metrics.refused);
    out.labelled("lines_received_total", "Lines received, by keyword.", "keyword", kReceivedNames,
                 metrics.received);
    out.labelled("lines_sent_total", "Lines sent, by keyword, one per receiver.", "keyword",
                 kSentNames, metrics.sent);
    out.labelled("clients_dropped_total", "Connections the server ended, by reason.", "reason",
                 kDroppedNames, metrics.dropped);
    out.labelled("rate_limit_hits_total", "Lines a rate limit held back, by limit.", "limit",
                 kLimitedNames, metrics.limited);
    out.counter("ban_hits_total", "Sign-ins and connections ended by a ban.", metrics.banHits);
    std::string text = out.take();
    // Written without the quorvane_master_ prefix, under the conventional process metric name.
    text +=
        "# HELP process_resident_memory_bytes Resident memory size in bytes.\n"
        "# TYPE process_resident_memory_bytes gauge\n"
        "process_resident_memory_bytes " +
        std::to_string(gauges.residentBytes) + "\n";
    return text;
}

// Answers "ctl stats" with one "name value" line each. It includes refusals, drops and rate-limit
// hits by name, but not the per-keyword line counts.
std::string renderStats(const Metrics& metrics, const Gauges& gauges) {
    std::string text;
    const auto line = [&](std::string_view name, std::uint64_t value) {
        text.append(name).append(" ").append(std::to_string(value)).push_back('\n');
    };
    line("connections", gauges.connections);
    line("users", gauges.signedIn);
    line("rooms", gauges.rooms);
    line("bytes_queued", gauges.bytesQueued);
    line("ban_rules", gauges.banRules);
    line("ban_hits", metrics.banHits);
    line("connections_accepted", metrics.connectionsAccepted);
    for (std::size_t i = 0; i < kRefusedNames.size(); ++i) {
        line("refused_" + std::string(kRefusedNames[i]), metrics.refused[i]);
    }
    for (std::size_t i = 0; i < kDroppedNames.size(); ++i) {
        line("dropped_" + std::string(kDroppedNames[i]), metrics.dropped[i]);
    }
    for (std::size_t i = 0; i < kLimitedNames.size(); ++i) {
        line("limited_" + std::string(kLimitedNames[i]), metrics.limited[i]);
    }
    line("resident_bytes", gauges.residentBytes);
    return text;
}

std::size_t residentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    // The second field of statm is resident pages. 3000 pages of 4096 bytes give 12,288,000 bytes.
    // The result is 0 when the file cannot be read.
    if (!(statm >> size >> resident)) {
        return 0;
    }
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace quorvane::master
