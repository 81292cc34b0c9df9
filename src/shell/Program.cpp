/*
 * Builds every part of the program's logic in member order and wires the signals that link the
 * windows, the lobby and the launch steps. The constructor's initializers run in declaration
 * order, so lambdas capturing this only call other windows later, when they are invoked.
 * wireLobby, wireMemberMapCheck and wireRoomCreation connect the lobby's events, the member's map
 * fetch and the Create Room menu. start() either hands the command line to a copy already running
 * and returns false, or becomes the running copy, logs start-up problems and shows the main
 * window; takeArguments passes a later copy's command line to the lobby.
 */
#include "shell/Program.h"

#include "core/Timing.h"
#include "launch/LaunchInputs.h"

#include <QTimer>

namespace quorvane {

namespace {
// Only an empty updater folder is filled: with updaterFolder empty and workingFolder "C:/Games/Q"
// the lobby gets "C:/Games/Q", while a folder already set is kept.
LobbyOptions withUpdaterFolder(LobbyOptions options, const QString& workingFolder) {
    if (options.updaterFolder.isEmpty()) {
        options.updaterFolder = workingFolder;
    }
    return options;
}
}  // namespace

// Delegates with default LobbyOptions, which chooseServers combines with the command line's choice
// of servers and the configuration.
Program::Program(ProgramOptions options, Dialogs& dialogs, QObject* parent)
    : Program(std::move(options), LobbyOptions(), dialogs, parent) {}

// m_config is built before m_servers reads it, and m_lobby gets the chosen server options; the
// main window receives references to windows declared after it, which are not yet constructed at
// this point.
Program::Program(ProgramOptions options, LobbyOptions lobbyOptions, Dialogs& dialogs,
                 QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_dialogs(dialogs),
      m_config(m_options.configPath),
      m_servers(chooseServers(std::move(lobbyOptions), m_options.servers, m_config)),
      m_masterLink(m_servers.options.masterAddress, m_servers.options.masterPort),
      m_lobby(m_config, m_dialogs, m_masterLink, m_joinTarget,
              withUpdaterFolder(m_servers.options, m_options.workingFolder)),
      m_startupPortMapping(m_lobby.log(), m_options.portMapper),
      m_mainWindow(m_config, m_dialogs,
                   {m_lobby, m_networkingWindow, m_sourcePortsWindow, m_roomServerWindow,
                    m_manualJoinWindow},
                   m_options.workingFolder),
      m_sourcePortsWindow(m_config, m_dialogs, m_mainWindow.menuBar(), m_lobby),
      m_networkingWindow(m_config, m_mainWindow.menuBar(), m_lobby),
      m_usermapsChooserWindow(m_sourcePortsWindow),
      m_createRoomWindow(
          {m_config, m_dialogs, m_mainWindow.menuBar(), m_lobby, m_roomKind, m_roomChoices},
          [this](RoomKind kind) {
              // The folders as the Source Ports window has them configured now.
              m_sourcePortsWindow.refreshPublishedFolders();
              // NBlood rooms get Blood's published usermaps; hDuke and OldMP rooms both get Duke
              // 3D's.
              return kind == RoomKind::NBlood ? m_sourcePortsWindow.publishedBloodUsermaps()
                                              : m_sourcePortsWindow.publishedDuke3dUsermaps();
          }),
      m_roomServerWindow({m_config, m_dialogs, m_mainWindow.menuBar(), m_lobby, m_masterLink,
                          m_networkingWindow.roomPortField(), m_networkingWindow.gamePortField(),
                          m_roomKind, m_roomChoices, m_yangMark}),
      m_roomWindow({m_config, m_dialogs, [this] { return m_lobby.nickname().text(); },
                    [this] {
                        // The game port comes from the configuration's UDPPort key, falling back
                        // to the networking window's field text.
                        return m_config.readText(QStringLiteral("Configured Ports"),
                                                 QStringLiteral("UDPPort"),
                                                 m_networkingWindow.gamePortField().text());
                    },
                    [this](bool enabled) { m_mainWindow.setMenusEnabled(enabled); }}),
      m_memberMapCheck(m_config, m_roomWindow.roomLog(),
                       // The rows as the host last sent them.
                       [this] { return roomSettingsOf(m_roomWindow.settings()); }),
      m_manualJoinWindow(m_joinTarget),
      m_memberLaunch({m_roomWindow, m_config, m_dialogs, m_lobby.getRoomsListButton(), m_yangMark}),
      m_notifications(m_config, m_lobby.buddies(), m_mainWindow.menuBar(), m_options.notifier),
      m_logOptions(m_config, m_mainWindow.menuBar()) {
    connect(&m_mainWindow, &MainWindow::quitRequested, this, &Program::quitRequested);
    connect(&m_sourcePortsWindow, &SourcePortsWindow::usermapsChooserRequested,
            &m_usermapsChooserWindow, &UsermapsChooserWindow::open);
    wireLobby();
    wireMemberMapCheck();
    wireRoomCreation();
    connect(&m_roomWindow, &RoomWindow::launchRequested, &m_memberLaunch,
            &MemberLaunch::ClientLaunchhDukeGame);
    m_notifications.watch(m_lobby, m_roomServerWindow, m_roomWindow);
}

void Program::wireMemberMapCheck() {
    // Each new check drops the previous completion connection first, so only the latest check's
    // done callback can run.
    m_roomWindow.setMapCheck([this](const JoinTarget& target, std::function<void()> done) {
        disconnect(m_memberMapCheckDone);
        m_memberMapCheckDone =
            connect(&m_memberMapCheck, &MapCheck::finished, this, [this, done = std::move(done)] {
                // Keeps its own copy of done before dropping the connection that holds this
                // lambda, then calls it, so each check finishes at most once.
                const std::function<void()> finish = done;
                disconnect(m_memberMapCheckDone);
                finish();
            });
        // The host's address comes from the join target; the port is kMapFilePort unless
        // setHostMapFilePort changed it.
        m_memberMapCheck.ClientUserMapCheckFileTransfer(target.hostAddress, m_hostMapFilePort);
    });
    // A check still running when its room closes ends with it, so it can never hold back the
    // next room's "Ready".
    connect(&m_roomWindow, &RoomWindow::visibilityChanged, this, [this](bool shown) {
        if (!shown) {
            disconnect(m_memberMapCheckDone);
            m_memberMapCheck.cancel();
        }
    });
}

void Program::wireLobby() {
    connect(&m_lobby, &Lobby::connectedToServer, this, [this] {
        // The nickname is fixed once the server knows us by it; rooms need a signed-in host.
        m_networkingWindow.nicknameField().setEnabled(false);
        m_mainWindow.createRoomMenu().setEnabled(true);
    });
    // The lobby and the manual join window both fill m_joinTarget before asking, and the room
    // window opens for whatever it holds at that moment.
    auto openRoomWindow = [this] { m_roomWindow.openFor(m_joinTarget); };
    connect(&m_lobby, &Lobby::roomWindowRequested, this, openRoomWindow);
    connect(&m_manualJoinWindow, &ManualJoinWindow::roomWindowRequested, this, openRoomWindow);
    connect(&m_lobby, &Lobby::terminateRequested, this, &Program::TerminateMainThread);
    connect(&m_lobby, &Lobby::reachabilityReported, this,
            [this](const net::RoomReachability& reach) {
                // Reachability reports reach the room server log only while that window is shown;
                // otherwise they are dropped.
                if (m_roomServerWindow.isShown()) {
                    for (const QString& line :
                         hostReachabilityLines(reach, m_networkingWindow.gamePortField().text())) {
                        m_roomServerWindow.log().append(line);
                    }
                }
            });
    connect(&m_mainWindow, &MainWindow::portMappingRequested, &m_startupPortMapping,
            &StartupPortMapping::run);
    connect(&m_mainWindow, &MainWindow::startupTasksDue, this, [this] {
        // The router is asked first; the tasks' own waits begin once it has answered, and the
        // windows stay live meanwhile.
        m_startupPortMapping.afterEnd([this] {
            // Both delays are scaled by timing::scaled and counted from the end of port mapping,
            // not from the window's first show.
            QTimer::singleShot(timing::scaled(timing::kUrlSchemeRegistrationDelay), this,
                               [this] { m_lobby.WriteToRegistryDiscord(); });
            QTimer::singleShot(timing::scaled(timing::kLaunchParametersDelay), this,
                               [this] { m_lobby.CheckLaunchParameters(m_options.arguments); });
        });
    });
}

void Program::wireRoomCreation() {
    MenuEntry& createRoom = m_mainWindow.createRoomMenu();
    MenuEntry* duke = createRoom.find(QStringLiteral("Duke Nukem 3D"));
    MenuEntry* blood = createRoom.find(QStringLiteral("Blood: One Unit Whole Blood"));
    // Each of the three submenu entries maps to one room kind; the lookups rely on these exact
    // captions being present in the menu.
    const std::pair<MenuEntry*, RoomKind> entries[] = {
        {duke->find(QStringLiteral("hDuke")), RoomKind::hDuke},
        {duke->find(QStringLiteral("NetDuke32")), RoomKind::OldMP},
        {blood->find(QStringLiteral("NBlood")), RoomKind::NBlood}};
    for (const auto& [entry, kind] : entries) {
        connect(entry, &MenuEntry::chosen, this,
                [this, kind = kind] { m_createRoomWindow.chooseCreateRoom(kind); });
    }
    connect(&m_createRoomWindow, &CreateRoomWindow::roomServerWindowRequested, this,
            [this] { m_roomServerWindow.show(); });
}

void Program::TerminateMainThread() {
    // The lobby's link is released before quitting is requested, since this path skips the usual
    // closing steps.
    m_lobby.releaseLink();
    Q_EMIT quitRequested();
}

void Program::takeArguments(const QStringList& arguments) {
    m_mainWindow.requestFocus();
    m_lobby.CheckLaunchParameters(arguments);  // a room link joins here, as at start-up
}

bool Program::start(const QString& runningCopyName) {
    // An empty name means no other copy is looked for and this one does not listen for later
    // copies.
    if (!runningCopyName.isEmpty()) {
        m_runningCopy = std::make_unique<RunningCopy>(runningCopyName);
        // True means the running copy took the arguments: nothing is logged or shown, and the
        // caller must end.
        if (m_runningCopy->handOver(m_options.arguments)) {
            return false;
        }
        // Only a copy that found no other running copy listens, so that later copies hand their
        // arguments to this one.
        m_runningCopy->listen();
        connect(m_runningCopy.get(), &RunningCopy::argumentsReceived, this,
                &Program::takeArguments);
    }
    // Option problems are logged first, then server problems, all before the main window is shown.
    for (const QStringList* lines : {&m_options.argumentProblems, &m_servers.problems}) {
        for (const QString& line : *lines) {
            m_lobby.log().append(line);
        }
    }
    m_mainWindow.show();
    return true;
}

}  // namespace quorvane
