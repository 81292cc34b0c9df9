// The operator's bans: who may not sign in, by address, by address range or by nickname pattern.
// Rules come from a file the operator edits (one a line) and from the control command; reading
// and matching them is pure, so the rules are tested with plain strings and made-up times.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::master {

struct BanRule {
    enum class Kind { Address, Nickname };

    std::string rule;  // as written: "203.0.113.7", "198.51.100.0/24", "*bot*"
    Kind kind = Kind::Address;
    std::array<std::uint8_t, 16> network{};  // IPv4 as ::ffff:a.b.c.d, so one compare fits both
    unsigned prefixBits = 128;
    std::optional<std::int64_t> expiresAt;  // seconds since 1970 UTC; none: for good
    std::string reason;

    bool matches(std::string_view address, std::string_view nickname) const;
    bool expired(std::int64_t now) const { return expiresAt && *expiresAt <= now; }
    // The rule as a line of the ban file.
    std::string fileLine() const;
};

struct BanFileError {
    std::size_t line = 0;  // counted from 1
    std::string message;
};

struct ParsedBans {
    std::vector<BanRule> rules;
    std::vector<BanFileError> errors;
};

// "RULE [EXPIRY] [REASON...]" per line, "#" starts a comment line, blank lines are skipped. A
// malformed line is reported and the rest still load.
ParsedBans parseBanFile(std::string_view text);
// The rule alone (address, CIDR range or nickname pattern), or the reason it is not one.
std::optional<BanRule> parseBanRule(std::string_view rule, std::string& error);
// "2027-01-31" (midnight UTC) or "2027-01-31T18:00:00Z".
std::optional<std::int64_t> parseBanExpiry(std::string_view text);
// "90s", "30m", "12h", "7d", "2w".
std::optional<std::int64_t> parseBanDuration(std::string_view text);
std::string formatUtc(std::int64_t seconds);

class BanList {
  public:
    // The file's rules replace the earlier file's; rules added at run time that could not be
    // saved to the file stay.
    void setFileRules(std::vector<BanRule> rules) { m_fileRules = std::move(rules); }
    void addFileRule(BanRule rule) { m_fileRules.push_back(std::move(rule)); }
    void addRuntimeRule(BanRule rule) { m_runtimeRules.push_back(std::move(rule)); }
    // Removes every rule written exactly so; false when there was none.
    bool remove(std::string_view rule);
    // The first rule in force that matches, or nullptr.
    const BanRule* match(std::string_view address, std::string_view nickname,
                         std::int64_t now) const;
    std::size_t size() const { return m_fileRules.size() + m_runtimeRules.size(); }

  private:
    std::vector<BanRule> m_fileRules;
    std::vector<BanRule> m_runtimeRules;
};

}  // namespace quorvane::master
