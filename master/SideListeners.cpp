/*
 * Serves two side channels on the server's event loop: a TCP listener that answers HTTP requests
 * with the rendered metrics, and a Unix-socket control listener that reads one tab-separated
 * request line and writes back a status line and text. Both use acceptConnections, which limits
 * how many connections are served at once through a counter that OpenCount keeps. Both also use
 * armDeadline, which closes a socket whose request is not done within five seconds.
 * encodeControlRequest and decodeControlRequest are the two ends of the control line format.
 * Closing an acceptor with stop ends its accept loop.
 */
#include "SideListeners.h"

#include "HttpRequest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace quorvane::master {

namespace {

// At most eight connections per listener are served at once; any more are accepted and then
// closed.
constexpr std::size_t kMaxOpen = 8;
constexpr std::size_t kMaxControlRequestBytes = 4096;
constexpr auto kRequestDeadline = std::chrono::seconds(5);

// Counts a connection being served for as long as the coroutine serving it lives.
class OpenCount {
  public:
    // The count rises in the constructor and falls in the destructor, so every way out of serve,
    // co_return included, gives the slot back.
    explicit OpenCount(std::size_t& count) : m_count(count) { ++m_count; }
    ~OpenCount() { --m_count; }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

  private:
    std::size_t& m_count;
};

// Closes the socket when the request has not been served in time.
template <typename Socket>
void armDeadline(asio::steady_timer& deadline, Socket& socket) {
    deadline.expires_after(kRequestDeadline);
    // Cancelling or destroying the timer makes the handler see an error, so the socket is closed
    // only on a real expiry.
    deadline.async_wait([&socket](const std::error_code& error) {
        if (!error) {
            std::error_code ignored;
            socket.close(ignored);
        }
    });
}

asio::ip::tcp::endpoint parseEndpoint(const std::string& text) {
    // rfind takes the last colon, so "[::1]:9100" splits into host "[::1]" and port 9100, and the
    // brackets are then stripped.
    const std::size_t colon = text.rfind(':');
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // std::stoul throws on a port that is not a number, and make_address throws on a bad host, so
    // a bad address makes the listener's construction fail.
    const auto port = static_cast<std::uint16_t>(std::stoul(text.substr(colon + 1)));
    return {asio::ip::make_address(host), port};
}

// Accepts until the acceptor is closed. A failed accept (no descriptors left) pauses instead of
// spinning; a connection beyond the few served at once is closed as it goes out of scope.
template <typename Acceptor, typename Serve>
asio::awaitable<void> acceptConnections(asio::io_context& io, Acceptor& acceptor,
                                        const std::size_t& open, Serve serve) {
    while (acceptor.is_open()) {
        std::error_code error;
        auto socket =
            co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
        // Closing the acceptor aborts the pending accept; the is_open check also covers an accept
        // that completed just before the close.
        if (error == asio::error::operation_aborted || !acceptor.is_open()) {
            break;
        }
        if (error) {
            // Waiting 100 ms before the next accept keeps a lasting error, such as running out of
            // descriptors, from spinning the loop.
            asio::steady_timer pause(io, std::chrono::milliseconds(100));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        // open is the listener's own counter, read by reference, so it counts the serve coroutines
        // still running; the socket closes here as it goes out of scope.
        if (open >= kMaxOpen) {
            continue;
        }
        // Detached: the serve coroutine owns the socket and is not awaited, so the next accept
        // starts at once.
        asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
}

}  // namespace

std::string encodeControlRequest(const std::vector<std::string>& words) {
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            line.push_back('\t');
        }
        for (const char c : words[i]) {
            // Tabs and line ends inside a word become spaces, so they can neither split words nor
            // end the line: {"ban", "a\tb"} becomes "ban\ta b\n".
            line.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
        }
    }
    line.push_back('\n');
    return line;
}

std::vector<std::string> decodeControlRequest(std::string_view line) {
    std::vector<std::string> words;
    // Only one trailing newline is removed.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    // Every tab starts a new word, so empty words are kept: "a\t\tb" gives three words, and an
    // empty line gives one empty word.
    while (true) {
        const std::size_t tab = line.find('\t');
        words.emplace_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            break;
        }
        line.remove_prefix(tab + 1);
    }
    return words;
}

MetricsListener::MetricsListener(asio::io_context& io, const std::string& address,
                                 std::function<std::string()> render, const EventLog& log)
    : m_io(io), m_acceptor(io), m_render(std::move(render)), m_log(log) {
    const asio::ip::tcp::endpoint endpoint = parseEndpoint(address);
    m_acceptor.open(endpoint.protocol());
    // reuse_address lets a restarted server bind the port again while old connections on it
    // linger.
    m_acceptor.set_option(asio::socket_base::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen(16);
    // Reading the port back gives the port the system chose when port 0 was asked for.
    m_port = m_acceptor.local_endpoint().port();
}

void MetricsListener::start() {
    asio::co_spawn(m_io, acceptLoop(), asio::detached);
}

void MetricsListener::stop() {
    std::error_code ignored;
    m_acceptor.close(ignored);
}

asio::awaitable<void> MetricsListener::acceptLoop() {
    co_await acceptConnections(m_io, m_acceptor, m_open,
                               [this](auto socket) { return serve(std::move(socket)); });
}

asio::awaitable<void> MetricsListener::serve(asio::ip::tcp::socket socket) {
    const OpenCount open(m_open);
    asio::steady_timer deadline(m_io);
    armDeadline(deadline, socket);
    std::string received;
    std::array<char, 2048> buffer{};
    HttpRequest request;
    // Reads until the parser finds the request whole or bad, parsing everything received so far
    // each time; a client that never finishes is cut off by the deadline, whose close makes the
    // read fail.
    while (request.status == HttpRequest::Status::NeedMore) {
        std::error_code error;
        const std::size_t bytes = co_await socket.async_read_some(
            asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            co_return;
        }
        received.append(buffer.data(), bytes);
        request = parseHttpRequest(received);
    }
    // Only a good request renders the metrics; any other request gets an answer built with an
    // empty body.
    const std::string text = httpAnswer(
        request, request.status == HttpRequest::Status::Good ? m_render() : std::string());
    std::error_code error;
    co_await asio::async_write(socket, asio::buffer(text),
                               asio::redirect_error(asio::use_awaitable, error));
    // Shutting down the send side tells the client the answer is complete; the socket itself
    // closes when the coroutine ends.
    socket.shutdown(asio::socket_base::shutdown_send, error);
    deadline.cancel();
}

ControlListener::ControlListener(asio::io_context& io, const std::string& path, Handler handler,
                                 const EventLog& log)
    : m_io(io), m_path(path), m_acceptor(io), m_handler(std::move(handler)), m_log(log) {
    const asio::local::stream_protocol::endpoint endpoint(path);
    struct stat status {};
    // lstat does not follow a symlink at the path.
    if (::lstat(path.c_str(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode)) {
            throw std::runtime_error(path + " exists and is not a socket");
        }
        // A socket a stopped server left behind answers nobody; a running server's does.
        asio::local::stream_protocol::socket probe(io);
        std::error_code error;
        // A connect that succeeds means a live server is listening, and the path is left to it
        // rather than unlinked.
        probe.connect(endpoint, error);
        if (!error) {
            throw std::runtime_error("another server answers on " + path);
        }
        ::unlink(path.c_str());
    }
    m_acceptor.open(endpoint.protocol());
    // Only the server's own user may connect (root may anyway); the peer's user is checked too.
    const mode_t oldMask = ::umask(0177);
    std::error_code error;
    m_acceptor.bind(endpoint, error);
    ::umask(oldMask);
    if (error) {
        m_path.clear();
        throw std::system_error(error, path);
    }
    m_acceptor.listen(8);
}

ControlListener::~ControlListener() {
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
}

void ControlListener::start() {
    asio::co_spawn(m_io, acceptLoop(), asio::detached);
}

void ControlListener::stop() {
    std::error_code ignored;
    m_acceptor.close(ignored);
}

asio::awaitable<void> ControlListener::acceptLoop() {
    co_await acceptConnections(m_io, m_acceptor, m_open,
                               [this](auto socket) { return serve(std::move(socket)); });
}

asio::awaitable<void> ControlListener::serve(asio::local::stream_protocol::socket socket) {
    const OpenCount open(m_open);
    asio::steady_timer deadline(m_io);
    armDeadline(deadline, socket);
    std::error_code error;
    ucred peer{};
    socklen_t length = sizeof peer;
    // SO_PEERCRED gives the user id of the connecting process; if it cannot be read, the
    // connection ends with no answer.
    if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        co_return;
    }
    std::string answer;
    // Root and the server's own effective user are let in; any other user is logged and told
    // status 3 without its request being read.
    if (peer.uid != 0 && peer.uid != ::geteuid()) {
        m_log.line("control: refused a connection from uid " + std::to_string(peer.uid));
        answer = "status 3\nrefused: only the server's user and root may control it\n";
    } else {
        std::string line;
        // The dynamic buffer is capped at 4096 bytes, so a longer line without a newline ends in
        // an error and no answer; bytes counts up to and including the newline, and anything after
        // it is ignored.
        const std::size_t bytes = co_await asio::async_read_until(
            socket, asio::dynamic_buffer(line, kMaxControlRequestBytes), '\n',
            asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            co_return;
        }
        const ControlAnswer result =
            m_handler(decodeControlRequest(std::string_view(line).substr(0, bytes)), peer.uid);
        // The answer is a status line first, then the handler's text as it is.
        answer = "status " + std::to_string(result.status) + "\n" + result.text;
    }
    co_await asio::async_write(socket, asio::buffer(answer),
                               asio::redirect_error(asio::use_awaitable, error));
    socket.shutdown(asio::socket_base::shutdown_send, error);
    deadline.cancel();
}

}  // namespace quorvane::master
