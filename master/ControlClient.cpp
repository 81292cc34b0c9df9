/*
 * Runs the command-line side of the server's control socket. It takes the socket path from leading
 * options, connects to that Unix stream socket, sends the encoded command and reads until the
 * server closes the connection. The answer must begin with a status line; the text after it goes
 * to stdout for status 0 or 1 and to stderr otherwise, and the status becomes the exit code.
 */
#include "ControlClient.h"

#include "MasterConfig.h"
#include "SideListeners.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvane::master {

namespace {

// The client's own exit codes; in every other case the server's status is returned.
constexpr int kUnreachable = 3;
constexpr int kUsage = 2;

int fail(int status, const std::string& text) {
    std::fprintf(stderr, "quorvane-master ctl: %s\n", text.c_str());
    return status;
}

}  // namespace

int runControlClient(const std::vector<std::string>& arguments) {
    // Where the server listens: "--control PATH", else the configuration file's, else the
    // unit's runtime folder.
    std::string path(MasterConfig::kDefaultControlPath);
    std::size_t first = 0;
    // Options are read only at the front and in pairs, and a later one overrides an earlier one.
    // "--config" reads the configuration file and takes its control path.
    while (first + 1 < arguments.size() &&
           (arguments[first] == "--control" || arguments[first] == "--config")) {
        if (arguments[first] == "--control") {
            path = arguments[first + 1];
        } else {
            const CommandLine fromFile = parseCommandLine({"--config", arguments[first + 1]});
            if (!fromFile.error.empty()) {
                return fail(kUsage, fromFile.error);
            }
            path = fromFile.config.controlPath;
        }
        first += 2;
    }
    const std::vector<std::string> words(arguments.begin() + static_cast<std::ptrdiff_t>(first),
                                         arguments.end());
    if (words.empty()) {
        return fail(kUsage,
                    "usage: quorvane-master ctl [--control PATH | --config FILE] COMMAND [ARGS]\n"
                    "commands: users, rooms, kick NICK|ADDRESS [REASON], "
                    "ban RULE [DURATION] [REASON], unban RULE, notice TEXT, reload, stats");
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, hence the >= test.
    if (path.size() >= sizeof address.sun_path) {
        return fail(kUsage, "control socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0 ||
        ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const std::string why = std::strerror(errno);
        if (handle >= 0) {
            ::close(handle);
        }
        return fail(kUnreachable, "cannot connect to " + path + ": " + why);
    }
    const std::string request = encodeControlRequest(words);
    std::size_t sent = 0;
    // Keeps sending until all is written. A failed send stops the loop and leaves the outcome to
    // the answer. MSG_NOSIGNAL avoids SIGPIPE if the server has already closed.
    while (sent < request.size()) {
        const ssize_t n =
            ::send(handle, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    // The answer ends only when the server closes the connection or a read fails.
    for (ssize_t n; (n = ::read(handle, buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(handle);
    int status = -1;
    int consumed = 0;
    // An answer that does not start with "status" and a number counts as no answer and exits with
    // code 3.
    if (std::sscanf(answer.c_str(), "status %d\n%n", &status, &consumed) != 1 || consumed == 0) {
        return fail(kUnreachable, "no answer from the server on " + path);
    }
    const std::string text = answer.substr(static_cast<std::size_t>(consumed));
    std::fputs(text.c_str(), status == 0 || status == 1 ? stdout : stderr);
    return status;
}

}  // namespace quorvane::master
