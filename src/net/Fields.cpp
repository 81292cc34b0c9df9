/*
 * Splits and joins separator-delimited lines and parses bounded decimal counts for the message
 * parsers; split undoes joinFields only while no value holds the separator.
 */
#include "net/Fields.h"

#include <charconv>

namespace quorvane::net {

// Each separator closes one field and the rest after the last separator is always added, so "a~"
// gives "a" and an empty field, and a line without a separator is one field.
Fields Fields::split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            break;
        }
        fields.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return Fields(std::move(fields));
}

// Any index past the end gets a reference to one static empty string, so callers never need to
// check size before reading.
const std::string& Fields::at(std::size_t index) const {
    static const std::string kEmpty;
    return index < m_fields.size() ? m_fields[index] : kEmpty;
}

std::string joinFields(const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line.push_back(separator);
        }
        line.append(fields[i]);
    }
    return line;
}

// Nine digits at most keeps the value below a billion, so it cannot overflow. from_chars refuses a
// sign for an unsigned target, and the end check refuses trailing text such as "12a".
std::optional<std::size_t> parseCount(std::string_view text) {
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string joinFields(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            line.push_back(kFieldSeparator);
        }
        line.append(field);
        first = false;
    }
    return line;
}

// Always counts at least one digit, so 0 gives 1 and 1000 gives 4.
std::size_t decimalDigits(std::size_t value) {
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace quorvane::net
