// One line per notable event on standard error, stamped with UTC time, so an operator can follow
// the server with nothing but its console or journal.
#pragma once

#include <string_view>

namespace quorvane::master {

class EventLog {
  public:
    explicit EventLog(bool quiet = false) : m_quiet(quiet) {}

    void line(std::string_view text) const;
    bool quiet() const { return m_quiet; }

  private:
    bool m_quiet;
};

}  // namespace quorvane::master
