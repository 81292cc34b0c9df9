/*
 * Reads, appends to and rewrites small text files. readTextFile is the bounded reader the other
 * two build on: appendLine uses it only to see whether the file already ends in a newline, and
 * rewriteWithout loads the whole file through it, filters its lines and puts the result in place
 * by renaming a temporary file over the old one. Each function reports failure as text in its
 * error argument.
 */
#include "TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quorvane::master {

std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes,
                                        std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // Asking for one byte more than the limit is how an oversized file is detected. With maxBytes
    // 10, an 11-byte file yields gcount 11, which is over 10 and refused, while a 10-byte file
    // stops short and is accepted.
    std::string text(maxBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A read that ends early at end of file sets only eofbit and failbit, so only badbit means a
    // real failure.
    if (file.bad()) {
        error = "read error";
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > maxBytes) {
        error = "larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return text;
}

bool appendLine(const std::string& path, std::string_view line, std::string& error) {
    std::string text;
    std::string ignored;
    // A file whose last line has no end must not have the new rule glued to it.
    if (const auto old = readTextFile(path, 1 << 24, ignored);
        old && !old->empty() && old->back() != '\n') {
        text.push_back('\n');
    }
    text.append(line).push_back('\n');
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool rewriteWithout(const std::string& path, const std::function<bool(std::string_view)>& drop,
                    std::string& error) {
    const auto old = readTextFile(path, 1 << 24, error);
    if (!old) {
        return false;
    }
    std::string text;
    std::string_view rest = *old;
    while (!rest.empty()) {
        // A last line without a newline is still taken, and it is written back with one: "a\nb"
        // becomes "a\nb\n".
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!drop(line)) {
            text.append(line).push_back('\n');
        }
    }
    // A failure at either step removes the temporary file and leaves the original untouched.
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) {
            error = std::strerror(errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace quorvane::master
