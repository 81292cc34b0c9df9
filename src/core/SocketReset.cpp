/*
 * Ends a connection with a reset: a zero linger makes the close that abort() performs drop unsent
 * data and reset the connection instead of ending it in order.
 */
#include "core/SocketReset.h"

#include <QAbstractSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace quorvane {

void resetConnection(QAbstractSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    // A socket without a descriptor has nothing to linger on and is only aborted.
    if (descriptor != -1) {
        linger option{};
        option.l_onoff = 1;
        option.l_linger = 0;
#ifdef Q_OS_WIN
        ::setsockopt(static_cast<SOCKET>(descriptor), SOL_SOCKET, SO_LINGER,
                     reinterpret_cast<const char*>(&option), sizeof option);
#else
        ::setsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_LINGER, &option, sizeof option);
#endif
    }
    socket.abort();
}

}  // namespace quorvane
