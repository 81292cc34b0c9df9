// The main window's controls that a settings window holds disabled while it is shown: every
// top-level menu, Send, Connect and the chat entry. Settings change what the lobby would send,
// so the lobby must not act on half-edited values.
#pragma once

namespace quorvane {

class Lobby;
class MainWindow;

class MainWindowControls {
  public:
    MainWindowControls(MainWindow& mainWindow, Lobby& lobby)
        : m_mainWindow(mainWindow), m_lobby(lobby) {}

    void disable();
    // Enables them all again; Connect stays disabled while the lobby is connected.
    void restore();

  private:
    MainWindow& m_mainWindow;
    Lobby& m_lobby;
};

}  // namespace quorvane
