// Ending a connection to a peer that is dropped for misbehaving or for being too slow: with a
// reset, so the system throws away what it still holds for the peer, often megabytes a stalled
// reader never took, instead of delivering it, and frees the connection at once.
#pragma once

class QAbstractSocket;

namespace quorvane {

// Sets a zero linger on the socket and aborts it. Not for an orderly end that must deliver its
// last lines: that one closes as usual.
void resetConnection(QAbstractSocket& socket);

}  // namespace quorvane
