/*
 * Implements the two Dialect variants and the factory that picks one by name. Each variant turns a
 * client index into sign-in bytes, builds client 0's chat lines, and classifies received lines so
 * the load generator can count sign-ins and chats. The IRC variant also answers pings. Nicknames
 * come from the client index, so each connection signs in under its own name.
 */
#include "Dialect.h"

#include <cstdio>

namespace quorvane::bench {

namespace {

// The letter is followed by the index zero-padded to seven digits, so 'm' and 12 give "m0000012".
// Names stay distinct and equally long for indices below ten million.
std::string nickname(char letter, std::size_t client) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%07zu", letter, client);
    return text;
}

class MasterDialect : public Dialect {
  public:
    std::string signIn(std::size_t client) const override {
        return "ClientVersionCheck~Quorvex 3836\r\nAddNickName~" + nickname('m', client) +
               "~BENCHPC\r\n";
    }
    bool isSignedIn(std::string_view line) const override {
        return line.starts_with("UserListUpdate,");
    }
    std::string chat(std::string_view text) const override {
        // Uses the nickname of index 0, the same one the sending client signed in with.
        return "Globalchat~" + nickname('m', 0) + "~" + std::string(text) + "\r\n";
    }
    bool isChat(std::string_view line) const override { return line.starts_with("Globalchat~"); }
    // The master protocol requires no replies, so no line ever gets an answer.
    std::optional<std::string> answer(std::string_view) const override { return std::nullopt; }
    const char* name() const override { return "quorvane-master"; }
};

class IrcDialect : public Dialect {
  public:
    std::string signIn(std::size_t client) const override {
        const std::string nick = nickname('u', client);
        // Sign-in and the channel join go out as one write. The channel name here must match the
        // one in chat and isChat.
        return "NICK " + nick + "\r\nUSER " + nick + " 0 * :bench\r\nJOIN #lobby\r\n";
    }
    bool isSignedIn(std::string_view line) const override {
        // End of the channel's names list, sent once the JOIN is done.
        return line.find(" 366 ") != std::string_view::npos;
    }
    std::string chat(std::string_view text) const override {
        return "PRIVMSG #lobby :" + std::string(text) + "\r\n";
    }
    bool isChat(std::string_view line) const override {
        return line.find(" PRIVMSG #lobby :") != std::string_view::npos;
    }
    std::optional<std::string> answer(std::string_view line) const override {
        if (line.starts_with("PING")) {
            // Keeps everything after "PING", so "PING :token" becomes "PONG :token\r\n".
            return "PONG" + std::string(line.substr(4)) + "\r\n";
        }
        return std::nullopt;
    }
    const char* name() const override { return "ngircd"; }
};

}  // namespace

// Exact, case-sensitive match on the two names.
std::unique_ptr<Dialect> makeDialect(std::string_view name) {
    if (name == "master") {
        return std::make_unique<MasterDialect>();
    }
    if (name == "irc") {
        return std::make_unique<IrcDialect>();
    }
    return nullptr;
}

}  // namespace quorvane::bench
