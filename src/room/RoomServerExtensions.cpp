// The room server's lines beyond the designed conversation, spoken only with members of ours
// that named their extensions: the private room's password, checked here at the door, and what
// happened in the room (a game that could not start, a launch waiting for Ready, the end).
#include "room/RoomServer.h"

#include "core/SocketReset.h"
#include "core/Timing.h"
#include "net/Fields.h"
#include "net/RoomMessages.h"
#include "room/RoomServerConnection.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace quorvane {

using roomwire::toWire;

namespace {

using Clock = std::chrono::steady_clock;

// Takes as long for a wrong password as for a right one of the same length, so the answer's
// timing tells a guesser nothing about how much of it was right.
bool samePassword(std::string_view presented, std::string_view password) {
    std::size_t difference = presented.size() ^ password.size();
    const std::size_t length = std::max(presented.size(), password.size());
    for (std::size_t i = 0; i < length; ++i) {
        const char a = i < presented.size() ? presented[i] : '\0';
        const char b = i < password.size() ? password[i] : '\0';
        difference |= static_cast<unsigned char>(a ^ b);
    }
    return difference == 0;
}

}  // namespace

std::vector<std::string> RoomServer::extensions() {
    return {std::string(net::kPasswordExtension), std::string(net::kEventsExtension),
            std::string(net::kMapHashExtension)};
}

void RoomServer::announced(Connection& connection, const net::Fields& fields) {
    // Once, after the introduction: the announcement belongs right behind it.
    if (connection.announced || !(connection.introduced || connection.heldIntroduction)) {
        return;
    }
    connection.announced = true;
    connection.extensions = net::parseQuorvaneRoomExtensions(fields);
    if (const auto encoded =
            net::encodeLineChecked(net::buildQuorvaneRoomExtensions(extensions()))) {
        write(connection, *encoded);
    }
    if (connection.heldIntroduction) {
        askPassword(connection);
    } else if (m_roomMap && connection.speaks(net::kMapHashExtension)) {
        if (const auto encoded = net::encodeLineChecked(net::buildQuorvaneRoomMap(*m_roomMap))) {
            write(connection, *encoded);
        }
    }
}

void RoomServer::holdIntroduction(Connection& connection, const net::MemberIntroduction& member) {
    connection.heldIntroduction = member;
    const quint64 id = connection.id;
    const quint64 showing = m_showing;
    QTimer::singleShot(m_limits.announcementWait, Qt::PreciseTimer, this, [this, id, showing] {
        Connection* held = showing == m_showing ? find(id) : nullptr;
        if (held && held->heldIntroduction && !held->announced && held->isMember()) {
            admitHeld(*held);
        }
    });
}

void RoomServer::admitHeld(Connection& connection) {
    const net::MemberIntroduction member = *connection.heldIntroduction;
    connection.heldIntroduction.reset();
    connection.awaitingPassword = false;
    introduce(connection, member);
    scheduleLines(connection.id);  // what it asked meanwhile is answered now
}

void RoomServer::askPassword(Connection& connection) {
    if (const long long seconds = lockedSeconds(connection.address); seconds > 0) {
        refuse(connection, seconds);
        return;
    }
    connection.awaitingPassword = true;
    if (const auto encoded = net::encodeLineChecked(net::buildQuorvanePasswordWanted())) {
        write(connection, *encoded);
    }
    const quint64 id = connection.id;
    const quint64 showing = m_showing;
    QTimer::singleShot(m_limits.passwordWait, Qt::PreciseTimer, this, [this, id, showing] {
        Connection* waiting = showing == m_showing ? find(id) : nullptr;
        if (waiting && waiting->awaitingPassword) {
            drop(*waiting);
        }
    });
}

void RoomServer::passwordPresented(Connection& connection, const std::string& password) {
    if (!connection.awaitingPassword) {
        return;
    }
    if (const long long seconds = lockedSeconds(connection.address); seconds > 0) {
        refuse(connection, seconds);
        return;
    }
    if (samePassword(password,
                     toWire(m_room.password.left(static_cast<int>(net::kMaxRoomPasswordBytes))))) {
        m_passwordTries.remove(connection.address);
        admitHeld(connection);
        return;
    }
    countWrongPassword(connection.address);
    if (const long long seconds = lockedSeconds(connection.address); seconds > 0) {
        refuse(connection, seconds);
        return;
    }
    if (const auto encoded = net::encodeLineChecked(net::buildQuorvanePasswordWrong())) {
        write(connection, *encoded);
    }
}

long long RoomServer::lockedSeconds(const QString& address) {
    const auto found = m_passwordTries.find(address);
    if (found == m_passwordTries.end() || !found->lockedUntil) {
        return 0;
    }
    const auto left = *found->lockedUntil - Clock::now();
    if (left <= Clock::duration::zero()) {
        m_passwordTries.erase(found);  // served its time: a fresh count
        return 0;
    }
    return std::chrono::ceil<std::chrono::seconds>(left).count();
}

void RoomServer::countWrongPassword(const QString& address) {
    const auto now = Clock::now();
    if (!m_passwordTries.contains(address) &&
        m_passwordTries.size() >= static_cast<qsizetype>(m_limits.maxPasswordAddresses)) {
        // Full: the address whose last wrong try is oldest is forgotten first.
        auto oldest = m_passwordTries.begin();
        for (auto it = m_passwordTries.begin(); it != m_passwordTries.end(); ++it) {
            if (it->lastWrong < oldest->lastWrong) {
                oldest = it;
            }
        }
        if (oldest != m_passwordTries.end()) {
            m_passwordTries.erase(oldest);
        }
    }
    PasswordTries& tries = m_passwordTries[address];
    // Wrong tries spread wider apart than the lockout are not a guessing run.
    if (tries.wrong > 0 && now - tries.lastWrong > m_limits.passwordLockout) {
        tries.wrong = 0;
    }
    ++tries.wrong;
    tries.lastWrong = now;
    if (tries.wrong >= m_limits.maxPasswordTries) {
        tries.lockedUntil = now + m_limits.passwordLockout;
    }
}

void RoomServer::refuse(Connection& connection, long long seconds) {
    if (const auto encoded = net::encodeLineChecked(net::buildQuorvanePasswordLocked(seconds))) {
        write(connection, *encoded);
    }
    connection.refused = true;
    connection.awaitingPassword = false;
    connection.pending.clear();
    if (connection.socket) {
        connection.socket->disconnectFromHost();
    }
}

void RoomServer::writeToSpeakers(std::string_view extension, const std::string& text,
                                 const std::function<bool(const Connection&)>& to) {
    writeWhere(text, [&](const Connection& connection) {
        return connection.introduced && connection.speaks(extension) && to(connection);
    });
}

void RoomServer::gameNotStarted(Connection& connection, const std::string& reason) {
    // Said to the whole room, so it counts as chat against the member's rate.
    if (!connection.introduced || !connection.speaks(net::kEventsExtension) ||
        !connection.chatLimit.take(std::chrono::steady_clock::now(), m_limits.chatRate,
                                   m_limits.chatBurst)) {
        return;
    }
    const QVector<int> rows = m_members.memberRows(connection.address, connection.port);
    if (rows.isEmpty()) {
        return;
    }
    const QString nickname = m_members.cell(rows.first(), membercol::kNicknames);
    Q_EMIT logLine(nickname + QStringLiteral("'s game could not start: ") +
                   roomwire::fromWire(reason));
    const quint64 id = connection.id;
    writeToSpeakers(net::kEventsExtension,
                    net::buildQuorvaneGameNotStarted(toWire(nickname), reason),
                    [id](const Connection& other) { return other.id != id; });
}

void RoomServer::askNotReadyToPressReady() {
    const std::string line = net::buildQuorvanePressReady(toWire(m_room.hostNickname));
    writeToSpeakers(net::kEventsExtension, line, [this](const Connection& connection) {
        for (const int row : m_members.memberRows(connection.address, connection.port)) {
            if (m_members.image(row) == MemberTable::kNotReadyIcon) {
                return true;
            }
        }
        return false;
    });
}

void RoomServer::sayRoomClosed(QTcpSocket* socket) {
    const std::optional<std::string> encoded =
        net::encodeLineChecked(net::buildQuorvaneRoomClosed(toWire(m_room.hostNickname)));
    if (encoded) {
        socket->write(encoded->data(), static_cast<qint64>(encoded->size()));
    }
    // Closed once the line is out; a member that does not take it is cut off soon anyway, with
    // nothing more of what it left unread.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    QTimer::singleShot(timing::scaled(timing::kCloseDelay), socket, [socket] {
        resetConnection(*socket);
        socket->deleteLater();
    });
}

void RoomServer::setRoomMap(std::optional<net::RoomMapAnnouncement> map) {
    m_roomMap = std::move(map);
    sendRoomMap();
}

void RoomServer::sendRoomMap() {
    if (m_roomMap) {
        writeToSpeakers(net::kMapHashExtension, net::buildQuorvaneRoomMap(*m_roomMap),
                        [](const Connection&) { return true; });
    }
}

}  // namespace quorvane
