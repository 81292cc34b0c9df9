// The operator's small text files (bans, message of the day): read whole with a bound, and the
// ban file changed in place by appending a line or rewriting it without some.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::master {

// The file's text, or nullopt with the reason in `error`; a file over maxBytes is refused.
std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes,
                                        std::string& error);
bool appendLine(const std::string& path, std::string_view line, std::string& error);
// Writes the file again without the lines `drop` says so of, through a temporary file renamed
// over it, so a crash never leaves half a file.
bool rewriteWithout(const std::string& path, const std::function<bool(std::string_view)>& drop,
                    std::string& error);

}  // namespace quorvane::master
