// A lobby reduced to its rooms list: it signs in to a master server on loopback and asks for
// the rooms list every few milliseconds, keeping every answer with the time it arrived. Tests
// use it to see a room as other players see it, gaps included.
#pragma once

#include "net/LineCodec.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <optional>
#include <vector>

namespace quorvane::testing {

class RoomsListPoller : public QObject {
    Q_OBJECT
  public:
    // One answer: when it came (ms since the poller started) and how it showed the room.
    struct Answer {
        qint64 at = 0;
        bool listed = false;
        QString players;
        QString inGame;
    };

    // roomName: the room to look for in every answer.
    RoomsListPoller(QString roomName, int intervalMs = 20, QObject* parent = nullptr);

    // Signs in under the nickname and starts polling.
    bool start(quint16 masterPort, const QString& nickname);
    qint64 now() const { return m_clock.elapsed(); }

    const std::vector<Answer>& answers() const { return m_answers; }
    // The first answer from `from` on that shows the room with that "In Game" value.
    std::optional<Answer> firstInGame(const QString& inGame, qint64 from) const;
    // Answers that did not show the room, after one first did.
    int gapsAfterFirstListed() const;

  private:
    void readLines();

    QString m_roomName;
    QTcpSocket m_socket;
    QTimer m_poll;
    QElapsedTimer m_clock;
    net::LineDecoder m_decoder;
    std::vector<Answer> m_answers;
};

}  // namespace quorvane::testing
