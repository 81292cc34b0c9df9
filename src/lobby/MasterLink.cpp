#include "lobby/MasterLink.h"

namespace quorvane {

MasterLink::MasterLink(QString address, quint16 port, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_port(port), m_socket(this) {
    connect(&m_socket, &LineSocket::connected, this, &MasterLink::connected);
    connect(&m_socket, &LineSocket::connectFailed, this, &MasterLink::connectFailed);
    connect(&m_socket, &LineSocket::lineReceived, this, &MasterLink::lineReceived);
    connect(&m_socket, &LineSocket::closed, this, &MasterLink::closed);
    connect(&m_socket, &LineSocket::lost, this, &MasterLink::lost);
}

void MasterLink::setEndpoint(const QString& address, quint16 port) {
    m_address = address;
    m_port = port;
}

void MasterLink::connectToServer() {
    if (isConnected() || isConnecting()) {
        return;
    }
    m_socket.connectTo(m_address, m_port);
}

void MasterLink::close() {
    // Lines already sent (a room's withdrawal on the way out) still go; only what the system
    // will not take at once is dropped with the connection.
    m_socket.close(true);
}

bool MasterLink::sendLine(const QString& text, QString* error) {
    return m_socket.sendLine(text, error);
}

}  // namespace quorvane
