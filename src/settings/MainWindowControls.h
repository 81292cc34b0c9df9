// The main window's controls that a settings window holds disabled while it is shown: every
// top-level menu, Send, Connect and the chat entry. Settings change what the lobby would send,
// so the lobby must not act on half-edited values.
#pragma once

namespace quorvane {

class Lobby;
class MenuEntry;

class MainWindowControls {
  public:
    // menuBar: the main window's menu bar, whose top-level menus are held disabled.
    MainWindowControls(MenuEntry& menuBar, Lobby& lobby) : m_menuBar(menuBar), m_lobby(lobby) {}

    void disable();
    // Enables them all again; Connect stays disabled while the lobby is connected.
    void restore();

  private:
    void setMenusEnabled(bool enabled);

    MenuEntry& m_menuBar;
    Lobby& m_lobby;
};

}  // namespace quorvane
