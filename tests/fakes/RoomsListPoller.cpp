/*
 * Acts as a second lobby that only watches the rooms list. start blocks up to 5 s to connect,
 * writes the version check and nickname, then starts the clock and the poll timer. Each tick
 * writes a rooms-list request without waiting for earlier answers. readLines skips every line but
 * rooms-list updates and records one Answer per update, stamped with milliseconds since start.
 * firstInGame and gapsAfterFirstListed only read that history.
 */
#include "fakes/RoomsListPoller.h"

#include "net/MasterMessages.h"
#include "net/MasterRoomRecord.h"

#include <QHostAddress>

namespace quorvane::testing {

RoomsListPoller::RoomsListPoller(QString roomName, int intervalMs, QObject* parent)
    : QObject(parent), m_roomName(std::move(roomName)) {
    m_poll.setInterval(intervalMs);
    connect(&m_socket, &QTcpSocket::readyRead, this, &RoomsListPoller::readLines);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        m_socket.write(QByteArray::fromStdString(net::encodeLine(net::buildRequestRoomsList())));
    });
}

bool RoomsListPoller::start(quint16 masterPort, const QString& nickname) {
    m_socket.connectToHost(QHostAddress::LocalHost, masterPort);
    // On failure neither the timer nor the clock starts, so nothing is ever requested.
    if (!m_socket.waitForConnected(5000)) {
        return false;
    }
    m_socket.write(QByteArray::fromStdString(net::encodeLine(net::buildClientVersionCheck())));
    m_socket.write(QByteArray::fromStdString(
        net::encodeLine(net::buildAddNickName({nickname.toStdString(), "poller"}))));
    // Answer times and now() count from here, after the sign-in lines were written.
    m_clock.start();
    m_poll.start();
    return true;
}

void RoomsListPoller::readLines() {
    const QByteArray bytes = m_socket.readAll();
    m_decoder.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    for (;;) {
        net::LineDecoder::Result result = m_decoder.next();
        if (result.status != net::LineDecoder::Status::Line) {
            return;
        }
        const net::Fields fields = net::Fields::split(result.line);
        if (fields.keyword() != net::kNewRoomsListUpdate) {
            continue;
        }
        Answer answer;
        answer.at = m_clock.elapsed();
        // If the room appears twice, the later row wins. When it is absent, listed stays false and
        // both texts stay empty.
        for (const net::RoomRecord& room : net::parseNewRoomsListUpdate(fields)) {
            if (QString::fromStdString(room.roomName) == m_roomName) {
                answer.listed = true;
                answer.players = QString::fromStdString(room.players);
                answer.inGame = QString::fromStdString(room.inGame);
            }
        }
        m_answers.push_back(answer);
    }
}

std::optional<RoomsListPoller::Answer> RoomsListPoller::firstInGame(const QString& inGame,
                                                                    qint64 from) const {
    for (const Answer& answer : m_answers) {
        // Answers are kept in arrival order, so the first match is the earliest. With answers at
        // 20, 40 and 60 and from = 30, the search starts at 40.
        if (answer.at >= from && answer.listed && answer.inGame == inGame) {
            return answer;
        }
    }
    return std::nullopt;
}

int RoomsListPoller::gapsAfterFirstListed() const {
    bool seen = false;
    int gaps = 0;
    for (const Answer& answer : m_answers) {
        // Example: not, listed, not, listed, not gives 2; the leading miss is not counted.
        seen = seen || answer.listed;
        if (seen && !answer.listed) {
            ++gaps;
        }
    }
    return gaps;
}

}  // namespace quorvane::testing
