// Splitting a line into its fields. There is no quoting or escaping in the protocol: a "~"
// inside a value splits it, and receivers must cope with fields that are missing.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::net {

inline constexpr char kFieldSeparator = '~';
inline constexpr char kListSeparator = ',';  // only the master's "UserListUpdate" uses it

// A line's fields with safe access: a field that is not there reads as empty.
class Fields {
  public:
    Fields() = default;
    explicit Fields(std::vector<std::string> fields) : m_fields(std::move(fields)) {}

    // Splits at the separator, keeping empty fields ("a~~b" has three, "" has one).
    static Fields split(std::string_view line, char separator = kFieldSeparator);

    const std::string& at(std::size_t index) const;
    const std::string& keyword() const { return at(0); }
    std::size_t size() const { return m_fields.size(); }
    const std::vector<std::string>& all() const { return m_fields; }

  private:
    std::vector<std::string> m_fields;
};

// Joins fields with "~", no trailing separator.
std::string joinFields(const std::vector<std::string>& fields, char separator = kFieldSeparator);
// The same for a message built in place: keyword and values, no trailing separator.
std::string joinFields(std::initializer_list<std::string_view> fields);

// How many characters the decimal form of a count takes (the counted lists must fit a line).
std::size_t decimalDigits(std::size_t value);

// Reads a decimal count the way a receiver may trust it: digits only, no sign, and bounded by
// what the line can actually hold. Returns nullopt when the text is not a number.
std::optional<std::size_t> parseCount(std::string_view text);

}  // namespace quorvane::net
