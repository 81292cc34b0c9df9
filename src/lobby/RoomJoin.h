// Joining a room: the double-click on the rooms list with its set-up checks, the password check
// on the master server, the user-map download from the map repository website, and the join
// watch that opens the member's room window once the way in is clear. Web-link joins end here
// too, through the same room-open flag and watch.
#pragma once

#include "lobby/JoinTarget.h"
#include "lobby/MapDownload.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace quorvane {

class ConfigStore;
class Dialogs;
class MasterLink;
class MessageLog;
class ProgressBar;
class Table;

class RoomJoin : public QObject {
    Q_OBJECT
  public:
    struct Elements {
        Table& rooms;
        MessageLog& log;
        ProgressBar& fileTransfers;
    };

    RoomJoin(ConfigStore& config, Dialogs& dialogs, MasterLink& link, JoinTarget& target,
             Elements elements, QString mapRepositoryUrl, QObject* parent = nullptr);

    // The user double-clicked the rooms list with `row` selected (-1: none). A map download
    // still running for an earlier join is cancelled: the player has moved on.
    void doubleClickRoom(int row);
    // A web link named a room: no set-up checks, the room window opens on the next watch tick;
    // a room the list shows as protected first asks for its password, as on the list.
    void joinFromLink(const QString& hostAddress, const QString& roomPort);

    // Answers of the master server. They count only while a check is pending: an answer nobody
    // asked for is dropped, so a peer cannot open more than one box per join.
    void CheckRoomPass();
    void DisplayRoomPassIncorrect();
    void RoomPassCorrect(const QString& line);

    bool roomOpenFlag() const { return m_roomOpen; }
    bool isPasswordCheckPending() const { return m_passCheckPending; }
    bool isJoinWatchRunning() const { return m_joinWatch.isActive(); }
    bool isDownloading() const { return m_download.isRunning(); }

  Q_SIGNALS:
    // The member's room window should now be shown for the JoinTarget.
    void roomWindowRequested();

  private:
    struct Join {
        bool isPrivate = false;
        QString game;
        QString map;
    };
    struct GameSetup {
        QString folderKey;
        QString folderLines;  // first line of the invalid-folder block
        QString sourcePort;   // as the room lists it
        QString configName;   // as the configuration file names it
        QString repositoryPath;
    };

    void continueJoin(const Join& join);
    void askPassword(std::function<void()> then);
    bool configurationReadable() const;
    bool checkSourcePort(const GameSetup& setup, const QString& roomSourcePort);
    void runMapStep(const QString& folder, const QString& repositoryPath, const QString& map,
                    std::function<void()> then);
    void cancelDownload();
    void logBlock(const QStringList& lines);
    void tickJoinWatch();

    ConfigStore& m_config;
    Dialogs& m_dialogs;
    MasterLink& m_link;
    JoinTarget& m_target;
    Elements m_elements;
    QString m_mapRepositoryUrl;
    MapDownload m_download;
    QMetaObject::Connection m_downloadFinished;
    QString m_downloadTarget;
    QTimer m_joinWatch;
    bool m_roomOpen = false;
    bool m_passCheckPending = false;
};

}  // namespace quorvane
