/*
 * Parses the ban file and single rules, and matches a peer's address and nickname against the
 * rules that result. parseBanFile reads each line as a rule word, an optional expiry and a reason,
 * using parseBanRule and parseBanExpiry. Addresses are kept as 16 bytes, with IPv4 mapped to
 * ::ffff:a.b.c.d and its prefix lengths shifted by 96, so one prefix compare serves both families.
 * BanList::match checks the file's rules and then the run-time rules, skipping expired ones
 * without removing them.
 */
#include "BanList.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

namespace quorvane::master {

namespace {

constexpr std::size_t kMaxPatternBytes = 32;

std::optional<std::array<std::uint8_t, 16>> parseAddress(std::string_view text, bool& isV4) {
    const std::string copy(text);
    std::array<std::uint8_t, 16> bytes{};
    in_addr v4{};
    if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
        isV4 = true;
        bytes[10] = bytes[11] = 0xFF;
        std::copy_n(reinterpret_cast<const std::uint8_t*>(&v4), 4, bytes.begin() + 12);
        return bytes;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, copy.c_str(), &v6) == 1) {
        isV4 = false;
        std::copy_n(reinterpret_cast<const std::uint8_t*>(&v6), 16, bytes.begin());
        return bytes;
    }
    return std::nullopt;
}

// Compares whole bytes, then the top bits of the next byte. bits must be at most 128; at 128,
// whole is 16 and rest is 0, so it returns before reading a[16].
bool samePrefix(const std::array<std::uint8_t, 16>& a, const std::array<std::uint8_t, 16>& b,
                unsigned bits) {
    const unsigned whole = bits / 8;
    if (!std::equal(a.begin(), a.begin() + whole, b.begin())) {
        return false;
    }
    const unsigned rest = bits % 8;
    if (rest == 0) {
        return true;
    }
    // For an IPv4 /20, bits is 116: whole is 14, rest is 4 and the mask is 0xF0.
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return (a[whole] & mask) == (b[whole] & mask);
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// "*" stands for any run of characters; letters match in either case, as players see them.
bool wildcardMatch(std::string_view pattern, std::string_view text) {
    // On a mismatch after a star, matching restarts just after the star, one text byte further on,
    // so the star takes one more byte each time. For "a*c" against "abc": 'a' matches, the star
    // sets resume to 1, 'c' fails on 'b', and the retry from t=2 matches 'c'.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match empty text, so "bot*" matches "bot".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool isPatternCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != '~' && c != ',';
}

// The whole text must be decimal digits with a value no greater than max; from_chars rejects a
// sign or a leading blank. Also used for duration counts.
std::optional<unsigned> parseBits(std::string_view text, unsigned max) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

// Trimming CR as well lets files with CRLF line ends read the same; an all-blank text becomes
// empty.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The next blank-separated word of `text`, taken off its front.
std::string_view takeWord(std::string_view& text) {
    text = trim(text);
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    text = trim(text);
    return word;
}

// A second word with at least ten bytes, a leading digit and '-' at index 4 is taken as an expiry
// and must then parse; any other word starts the reason.
bool looksLikeDate(std::string_view word) {
    return word.size() >= 10 && std::isdigit(static_cast<unsigned char>(word[0])) && word[4] == '-';
}

}  // namespace

// An address rule parses the peer's address on each call; an address that does not parse matches
// no address rule.
bool BanRule::matches(std::string_view address, std::string_view nickname) const {
    if (kind == Kind::Nickname) {
        return wildcardMatch(rule, nickname);
    }
    bool isV4 = false;
    const auto bytes = parseAddress(address, isV4);
    return bytes && samePrefix(*bytes, network, prefixBits);
}

// Writes the rule, the expiry and the reason in the order parseBanFile reads them, with the expiry
// in formatUtc's long form.
std::string BanRule::fileLine() const {
    std::string line = rule;
    if (expiresAt) {
        line += ' ' + formatUtc(*expiresAt);
    }
    if (!reason.empty()) {
        line += ' ' + reason;
    }
    return line;
}

std::optional<BanRule> parseBanRule(std::string_view text, std::string& error) {
    BanRule rule;
    rule.rule = text;
    const std::size_t slash = text.find('/');
    bool isV4 = false;
    if (const auto bytes = parseAddress(text.substr(0, slash), isV4)) {
        rule.network = *bytes;
        if (slash == std::string_view::npos) {
            rule.prefixBits = 128;
            return rule;
        }
        const auto bits = parseBits(text.substr(slash + 1), isV4 ? 32 : 128);
        if (!bits) {
            error = "bad prefix length in \"" + std::string(text) + "\"";
            return std::nullopt;
        }
        rule.prefixBits = isV4 ? 96 + *bits : *bits;
        return rule;
    }
    const bool dotted = text.find('.') != std::string_view::npos &&
                        text.find_first_not_of("0123456789.") == std::string_view::npos;
    if (slash != std::string_view::npos || dotted) {
        error = "\"" + std::string(text) + "\" is not an address or range";
        return std::nullopt;
    }
    if (text.empty() || text.size() > kMaxPatternBytes ||
        !std::all_of(text.begin(), text.end(), isPatternCharacter)) {
        error = "\"" + std::string(text) + "\" is not a nickname pattern";
        return std::nullopt;
    }
    rule.kind = BanRule::Kind::Nickname;
    return rule;
}

std::optional<std::int64_t> parseBanExpiry(std::string_view text) {
    std::tm time{};
    int consumed = 0;
    const std::string copy(text);
    // The two accepted forms are told apart by length, 10 or 20 bytes. %n records how far scanning
    // got, so trailing text is rejected below.
    if (copy.size() == 10 && std::sscanf(copy.c_str(), "%4d-%2d-%2d%n", &time.tm_year, &time.tm_mon,
                                         &time.tm_mday, &consumed) == 3) {
    } else if (copy.size() == 20 &&
               std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &time.tm_year, &time.tm_mon,
                           &time.tm_mday, &time.tm_hour, &time.tm_min, &time.tm_sec,
                           &consumed) == 6) {
    } else {
        return std::nullopt;
    }
    // A seconds value of 60 is let through as a leap second.
    if (consumed != static_cast<int>(copy.size()) || time.tm_mon < 1 || time.tm_mon > 12 ||
        time.tm_mday < 1 || time.tm_mday > 31 || time.tm_hour > 23 || time.tm_min > 59 ||
        time.tm_sec > 60) {
        return std::nullopt;
    }
    const int day = time.tm_mday;
    // std::tm counts years from 1900 and months from 0.
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    // timegm normalizes fields that are out of range, so a changed day of the month shows the date
    // did not exist.
    const std::time_t seconds = timegm(&time);
    if (time.tm_mday != day) {
        return std::nullopt;  // 31 April rolled over into May
    }
    return static_cast<std::int64_t>(seconds);
}

// The last byte picks the unit, and the rest is a count from 1 to 100000. "7d" gives 7 × 86400 =
// 604800 seconds; "2w" gives 1209600.
std::optional<std::int64_t> parseBanDuration(std::string_view text) {
    if (text.size() < 2) {
        return std::nullopt;
    }
    std::int64_t unit = 0;
    switch (text.back()) {
        case 's':
            unit = 1;
            break;
        case 'm':
            unit = 60;
            break;
        case 'h':
            unit = 3600;
            break;
        case 'd':
            unit = 86400;
            break;
        case 'w':
            unit = 7 * 86400;
            break;
        default:
            return std::nullopt;
    }
    const auto count = parseBits(text.substr(0, text.size() - 1), 100000);
    if (!count || *count == 0) {
        return std::nullopt;
    }
    return *count * unit;
}

std::string formatUtc(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    // The output has the 20-byte form that parseBanExpiry accepts, so written expiries read back.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// number counts every line, blank and comment lines included, so reported line numbers match what
// an editor shows.
ParsedBans parseBanFile(std::string_view text) {
    ParsedBans parsed;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string error;
        // takeWord removes the rule word from line and leaves the rest of the line in line.
        auto rule = parseBanRule(takeWord(line), error);
        if (!rule) {
            parsed.errors.push_back({number, error});
            continue;
        }
        std::string_view rest = line;
        const std::string_view second = takeWord(rest);
        if (looksLikeDate(second)) {
            rule->expiresAt = parseBanExpiry(second);
            if (!rule->expiresAt) {
                parsed.errors.push_back({number, "bad expiry \"" + std::string(second) +
                                                     "\" (2027-01-31 or 2027-01-31T18:00:00Z)"});
                continue;
            }
            // The reason starts after the expiry only when one was read; otherwise the second word
            // belongs to the reason.
            line = rest;
        }
        rule->reason = line;
        parsed.rules.push_back(std::move(*rule));
    }
    return parsed;
}

bool BanList::remove(std::string_view rule) {
    const auto written = [&](const BanRule& r) { return r.rule == rule; };
    return std::erase_if(m_fileRules, written) + std::erase_if(m_runtimeRules, written) > 0;
}

// File rules are searched first, so where rules overlap the file's rule is the one returned.
const BanRule* BanList::match(std::string_view address, std::string_view nickname,
                              std::int64_t now) const {
    for (const auto* rules : {&m_fileRules, &m_runtimeRules}) {
        for (const BanRule& rule : *rules) {
            if (!rule.expired(now) && rule.matches(address, nickname)) {
                return &rule;
            }
        }
    }
    return nullptr;
}

}  // namespace quorvane::master
