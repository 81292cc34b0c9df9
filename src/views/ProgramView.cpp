#include "views/ProgramView.h"

#include "room/HostRoomLink.h"
#include "shell/Program.h"
#include "views/CreateRoomView.h"
#include "views/MainWindowView.h"
#include "views/ManualJoinView.h"
#include "views/NetworkingView.h"
#include "views/NotificationAlerts.h"
#include "views/QtDialogs.h"
#include "views/RoomLinkClicks.h"
#include "views/RoomServerView.h"
#include "views/RoomView.h"
#include "views/SourcePortsView.h"
#include "views/UsermapsChooserView.h"

namespace quorvane {

ProgramView::ProgramView(Program& program, QtDialogs& dialogs)
    : m_mainWindow(std::make_unique<MainWindowView>(program.mainWindow(), program.lobby())),
      m_sourcePorts(
          std::make_unique<SourcePortsView>(program.sourcePortsWindow(), m_mainWindow.get())),
      m_networking(
          std::make_unique<NetworkingView>(program.networkingWindow(), m_mainWindow.get())),
      m_usermapsChooser(std::make_unique<UsermapsChooserView>(program.usermapsChooserWindow(),
                                                              m_mainWindow.get())),
      m_createRoom(
          std::make_unique<CreateRoomView>(program.createRoomWindow(), m_mainWindow.get())),
      m_roomServer(
          std::make_unique<RoomServerView>(program.roomServerWindow(), m_mainWindow.get())),
      m_room(std::make_unique<RoomView>(program.roomWindow(), m_mainWindow.get())),
      m_manualJoin(
          std::make_unique<ManualJoinView>(program.manualJoinWindow(), m_mainWindow.get())) {
    dialogs.setParentWindow(m_mainWindow.get());
    bindNotificationAlerts(program.notifications());
    auto* roomServer = static_cast<RoomServerView*>(m_roomServer.get());
    addCopyRoomLinkEntry(roomServer->roomLog(),
                         [&program] { return copyableRoomLink(program.roomServerWindow()); });
    auto openLink = [&program](const QString& link) { program.lobby().openRoomLink(link); };
    makeRoomLinksClickable(m_mainWindow->messageLog(), openLink);
    makeRoomLinksClickable(roomServer->roomLog(), openLink);
    makeRoomLinksClickable(static_cast<RoomView*>(m_room.get())->roomLog(), openLink);
}

ProgramView::~ProgramView() = default;

}  // namespace quorvane
