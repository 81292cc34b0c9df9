/*
 * Writes each line to standard error as one fwrite of a UTC timestamp, a space, the text and a
 * newline; a quiet log writes nothing at all.
 */
#include "EventLog.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace quorvane::master {

void EventLog::line(std::string_view text) const {
    if (m_quiet) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string out = std::string(stamp) + ' ' + std::string(text) + '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace quorvane::master
