// The whole program without its widgets: the eight windows' logic, created in their start-up
// order, and the state they share. main() makes one and hands it to the views; tests make one
// with a temporary configuration file and scripted dialogs.
#pragma once

#include "core/ConfigStore.h"
#include "launch/CompatibilityFileMark.h"
#include "launch/MemberLaunch.h"
#include "lobby/JoinTarget.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyOptions.h"
#include "lobby/ManualJoinWindow.h"
#include "lobby/MasterLink.h"
#include "lobby/ServerChoice.h"
#include "lobby/StartupPortMapping.h"
#include "maptransfer/MapCheck.h"
#include "room/CreateRoomWindow.h"
#include "room/RoomServerWindow.h"
#include "room/RoomWindow.h"
#include "roomdata/RoomChoices.h"
#include "roomdata/RoomKind.h"
#include "settings/NetworkingWindow.h"
#include "settings/SourcePortsWindow.h"
#include "settings/UsermapsChooserWindow.h"
#include "shell/LogOptions.h"
#include "shell/MainWindow.h"
#include "shell/Notifications.h"
#include "shell/RunningCopy.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace quorvane {

class Dialogs;

struct ProgramOptions {
    QString configPath;     // the configuration file
    QString workingFolder;  // made the working directory at start-up; empty: left alone
    QStringList arguments;  // the command line after the program's name, as the lobby reads it
    // Opens the ports on the router at start-up; null: there is none to ask (tests, unless they
    // bring their own).
    platform::PortMapper* portMapper = nullptr;
    // Desktop notes; null: none are shown (tests, unless they bring their own).
    platform::DesktopNotifier* notifier = nullptr;
    // The command line's choice of servers; quorv.cfg's keys and the built-in addresses follow.
    ServerChoiceInputs servers{};
    QStringList argumentProblems{};  // lines for the log: options given without their values
};

class Program : public QObject {
    Q_OBJECT
  public:
    Program(ProgramOptions options, Dialogs& dialogs, QObject* parent = nullptr);
    // lobbyOptions: where the lobby finds the master server, the map repository and the rest.
    Program(ProgramOptions options, LobbyOptions lobbyOptions, Dialogs& dialogs,
            QObject* parent = nullptr);

    // Shows the main window, which runs its first-show steps. runningCopyName: the local socket
    // a copy of the program answers under, so that a later copy hands its command line over
    // instead of signing in a second time (empty: no other copy is looked for). Returns false,
    // showing nothing, when a copy already running took the command line: this one must end.
    bool start(const QString& runningCopyName = {});

    ConfigStore& config() { return m_config; }
    const ProgramOptions& options() const { return m_options; }
    Lobby& lobby() { return m_lobby; }
    MasterLink& masterLink() { return m_masterLink; }
    JoinTarget& joinTarget() { return m_joinTarget; }
    RoomKind roomKind() const { return m_roomKind; }
    const RoomChoices& roomChoices() const { return m_roomChoices; }
    StartupPortMapping& startupPortMapping() { return m_startupPortMapping; }

    MainWindow& mainWindow() { return m_mainWindow; }
    SourcePortsWindow& sourcePortsWindow() { return m_sourcePortsWindow; }
    NetworkingWindow& networkingWindow() { return m_networkingWindow; }
    UsermapsChooserWindow& usermapsChooserWindow() { return m_usermapsChooserWindow; }
    CreateRoomWindow& createRoomWindow() { return m_createRoomWindow; }
    RoomServerWindow& roomServerWindow() { return m_roomServerWindow; }
    RoomWindow& roomWindow() { return m_roomWindow; }
    // Where a member asks the host for a missing map (tests give the port of their own server).
    void setHostMapFilePort(quint16 port) { m_hostMapFilePort = port; }
    ManualJoinWindow& manualJoinWindow() { return m_manualJoinWindow; }
    MemberLaunch& memberLaunch() { return m_memberLaunch; }
    const CompatibilityFileMark& yangMark() const { return m_yangMark; }
    Notifications& notifications() { return m_notifications; }
    LogOptions& logOptions() { return m_logOptions; }

  Q_SIGNALS:
    void quitRequested();

  private:
    void wireLobby();
    void wireMemberMapCheck();
    void wireRoomCreation();
    // The updater ends the program at once, without the closing steps.
    void TerminateMainThread();
    // A later copy of the program was started with these arguments.
    void takeArguments(const QStringList& arguments);

    ProgramOptions m_options;
    Dialogs& m_dialogs;
    ConfigStore m_config;
    ChosenServers m_servers;
    MasterLink m_masterLink;
    JoinTarget m_joinTarget;
    RoomKind m_roomKind = RoomKind::hDuke;
    RoomChoices m_roomChoices;
    // Owed "yang.txt" outlives any one launch, hosted or joined.
    CompatibilityFileMark m_yangMark;
    Lobby m_lobby;
    StartupPortMapping m_startupPortMapping;
    // The windows, in the order they are created at start-up (members are built in this order;
    // the main window only keeps references to the later ones until it is first shown).
    MainWindow m_mainWindow;
    SourcePortsWindow m_sourcePortsWindow;
    NetworkingWindow m_networkingWindow;
    UsermapsChooserWindow m_usermapsChooserWindow;
    CreateRoomWindow m_createRoomWindow;
    RoomServerWindow m_roomServerWindow;
    RoomWindow m_roomWindow;
    // The member's fetch of a room's missing user map; it writes into the room window's log.
    MapCheck m_memberMapCheck;
    QMetaObject::Connection m_memberMapCheckDone;
    quint16 m_hostMapFilePort = kMapFilePort;
    ManualJoinWindow m_manualJoinWindow;
    MemberLaunch m_memberLaunch;
    std::unique_ptr<RunningCopy> m_runningCopy;
    Notifications m_notifications;
    LogOptions m_logOptions;
};

}  // namespace quorvane
