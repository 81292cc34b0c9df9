// What the load generator says and listens for on each server: the master protocol or IRC, so
// one generator measures both servers the same way.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::bench {

class Dialect {
  public:
    virtual ~Dialect() = default;
    // Bytes a client sends right after connecting, CR LF included.
    virtual std::string signIn(std::size_t client) const = 0;
    // The line that tells a client it is signed in and has the list of who is there.
    virtual bool isSignedIn(std::string_view line) const = 0;
    // One chat line from client 0 carrying `text`, CR LF included.
    virtual std::string chat(std::string_view text) const = 0;
    virtual bool isChat(std::string_view line) const = 0;
    // An answer the protocol requires (IRC's PONG), if any.
    virtual std::optional<std::string> answer(std::string_view line) const = 0;
    virtual const char* name() const = 0;
};

// "master" or "irc"; nullptr for anything else.
std::unique_ptr<Dialect> makeDialect(std::string_view name);

}  // namespace quorvane::bench
