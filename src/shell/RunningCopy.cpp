#include "shell/RunningCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include <memory>

namespace quorvane {

namespace {

// A dead or stuck running copy must not hold the new one up for long.
constexpr int kHandOverLimitMs = 1000;
// Later copies one at a time is plenty; more would be someone hammering the socket.
constexpr int kMaxPendingCopies = 4;

// One argument per line; an argument cannot hold a line break of its own.
QByteArray encode(const QStringList& arguments) {
    QByteArray bytes;
    for (QString argument : arguments) {
        argument.replace(u'\n', u' ').replace(u'\r', u' ');
        bytes += argument.toUtf8() + '\n';
    }
    return bytes;
}

QStringList decode(const QByteArray& bytes) {
    QStringList arguments;
    for (const QByteArray& line : bytes.split('\n')) {
        arguments.append(QString::fromUtf8(line));
    }
    arguments.removeLast();  // after the last line break, or all of a cut-off message
    return arguments;
}

}  // namespace

RunningCopy::RunningCopy(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(kMaxPendingCopies);
    connect(&m_server, &QLocalServer::newConnection, this, &RunningCopy::accept);
}

QString RunningCopy::defaultName() {
    // Per user: the home folder tells users apart on every system, without asking for ids.
    const QByteArray home = QDir::homePath().toUtf8();
    return QStringLiteral("quorvane-") +
           QString::fromLatin1(
               QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16));
}

bool RunningCopy::handOver(const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kHandOverLimitMs)) {
        return false;
    }
    socket.write(encode(arguments));
    const bool written = socket.waitForBytesWritten(kHandOverLimitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(kHandOverLimitMs);
    }
    return written;
}

bool RunningCopy::listen() {
    if (m_server.listen(m_name)) {
        return true;
    }
    // Nobody answered handOver(): what is left under the name is a crashed copy's socket.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void RunningCopy::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, received] {
            const qint64 room = kMaxHandOverBytes - received->size();
            received->append(socket->read(qMax<qint64>(room, 0)));
            if (received->size() >= kMaxHandOverBytes) {
                socket->abort();  // a copy of ours never says that much
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
            socket->deleteLater();
            if (received->size() < kMaxHandOverBytes) {
                received->append(socket->readAll().left(kMaxHandOverBytes - received->size()));
                Q_EMIT argumentsReceived(decode(*received));
            }
        });
        if (socket->state() == QLocalSocket::UnconnectedState) {
            // Gone before it was seen: what it wrote is still there to read.
            received->append(socket->readAll().left(kMaxHandOverBytes));
            socket->deleteLater();
            Q_EMIT argumentsReceived(decode(*received));
        }
    }
}

}  // namespace quorvane
