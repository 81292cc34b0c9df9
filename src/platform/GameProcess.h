// Starts a game and tells when it has ended. The game runs detached: it is not our child, so
// closing the program never takes it down, and its end is learnt by polling from the event loop,
// which keeps running (rooms, chat, pings) while the game does.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace quorvane::platform {

// The parameter string as separate arguments: split at spaces, empty pieces dropped.
QStringList splitGameParameters(const QString& parameters);

// What is run for a game: on Linux a Windows build (".exe", any case) goes through wine.
struct GameCommand {
    QString program;
    QStringList arguments;
    QString failure;  // why it cannot be run; empty when it can
};

// winePath: where wine is, empty when it is not installed.
GameCommand gameCommand(const QString& executablePath, const QString& parameters,
                        const QString& winePath);

struct GameStart {
    qint64 processId = 0;
    QString failure;  // empty when the game started

    bool started() const { return failure.isEmpty(); }
};

class GameProcess : public QObject {
    Q_OBJECT

  public:
    explicit GameProcess(QObject* parent = nullptr);
    // Stops watching; the game goes on.
    ~GameProcess() override;

    // Starts the executable with the parameter string, in gameFolder; our own working folder
    // stays as it is. One game at a time.
    GameStart start(const QString& executablePath, const QString& parameters,
                    const QString& gameFolder);

    bool isRunning() const { return m_processId != 0; }
    qint64 processId() const { return m_processId; }

  Q_SIGNALS:
    void finished();

  private:
    void watch(qint64 processId);
    bool hasEnded() const;
    void checkEnded();
    void stopWatching();

    QTimer m_poll;
    qint64 m_processId = 0;
    qintptr m_handle = -1;  // a pidfd on Linux, a process handle on Windows; -1 when none
};

}  // namespace quorvane::platform
