// The eight windows as widgets, made in the program's start-up order and kept for the whole run.
#pragma once

#include <QWidget>

#include <memory>

namespace quorvane {

class MainWindowView;
class Program;
class QtDialogs;

class ProgramView {
  public:
    ProgramView(Program& program, QtDialogs& dialogs);
    ~ProgramView();

    MainWindowView& mainWindow() { return *m_mainWindow; }

  private:
    std::unique_ptr<MainWindowView> m_mainWindow;
    std::unique_ptr<QWidget> m_sourcePorts;
    std::unique_ptr<QWidget> m_networking;
    std::unique_ptr<QWidget> m_usermapsChooser;
    std::unique_ptr<QWidget> m_createRoom;
    std::unique_ptr<QWidget> m_roomServer;
    std::unique_ptr<QWidget> m_room;
    std::unique_ptr<QWidget> m_manualJoin;
};

}  // namespace quorvane
