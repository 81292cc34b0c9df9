// Ending a client's connection with a reset, for a client dropped for misbehaving or for being
// too slow: the system throws away what it still holds for the client, often megabytes a
// stalled reader never took, instead of delivering it, and frees the connection at once.
#pragma once

#include <asio.hpp>

namespace quorvane::master {

// Not for an orderly end that must deliver its last lines (a kick or ban notice): that one
// closes as usual.
inline void resetSocket(asio::ip::tcp::socket& socket) {
    std::error_code ignored;
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
}

}  // namespace quorvane::master
