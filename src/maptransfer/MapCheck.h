// The member's map check on joining a room: a while after the room window opens, it looks at
// the room's settings and, when the room is played on a user map missing from the player's
// user-map folder, fetches it from the host's map file server. Whatever happens, it ends with
// finished(), on which the room window enables "Ready".
//
// The host is a stranger: only a bare ".map" name is fetched, the connect and every silence are
// bounded, a host that sends slower than the transfer floor is given up on, a length beyond
// kMaxMapBytes (or below zero) is refused before anything is written, and the bytes go to a
// temporary file that takes the map's name only once complete, so a failed fetch leaves nothing and
// no half-written map is ever taken for a present one.
#pragma once

#include "maptransfer/MapTransferProtocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QSaveFile;
class QTcpSocket;

namespace quorvane {

class ConfigStore;
class MessageLog;

class MapCheck : public QObject {
    Q_OBJECT
  public:
    // log: the room window's log; settings: the room window's copy of the host's settings.
    MapCheck(const ConfigStore& config, MessageLog& log, RoomSettingsSource settings,
             QObject* parent = nullptr);
    ~MapCheck() override;

    // Starts the check against the host the room window connected to (whether or not that
    // connection succeeded). Does nothing while a check is running.
    void ClientUserMapCheckFileTransfer(const QString& hostAddress, quint16 port = kMapFilePort);
    // Ends a running check without finished(): the room window has closed.
    void cancel();

    bool isRunning() const { return m_step != Step::Idle; }

  Q_SIGNALS:
    // The map question is settled (present, fetched, not needed or failed).
    void finished();

  private:
    enum class Step { Idle, FirstWait, Connecting, SecondWait, Length, Content };

    void checkSettings();
    void fetch(const MapRequestKind& kind, const QString& map);
    void connectFailed();
    void request();
    void receive();
    void connectionLost();
    void timeUp();
    void checkRate();
    void complete();
    void fail();
    void closeConnection(bool abort);
    void finish();

    const ConfigStore& m_config;
    MessageLog& m_log;
    RoomSettingsSource m_settings;
    QTimer m_timer;            // the waits, the connect limit and the stall limit, one at a time
    QTimer m_rateCheck;        // from the request on, once per stall-limit period
    QElapsedTimer m_window;    // since the last rate check
    qint64 m_windowBytes = 0;  // received since the last rate check
    Step m_step = Step::Idle;
    QString m_hostAddress;
    quint16 m_port = kMapFilePort;
    const MapRequestKind* m_kind = nullptr;
    QString m_folder;
    QString m_localPath;
    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<QSaveFile> m_file;
    qint64 m_remaining = 0;
};

}  // namespace quorvane
