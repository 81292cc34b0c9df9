#include "settings/MainWindowControls.h"

#include "lobby/Lobby.h"
#include "shell/MainWindow.h"

namespace quorvane {

void MainWindowControls::disable() {
    m_mainWindow.setMenusEnabled(false);
    m_lobby.sendButton().setEnabled(false);
    m_lobby.connectButton().setEnabled(false);
    m_lobby.chatEntry().setEnabled(false);
}

void MainWindowControls::restore() {
    m_mainWindow.setMenusEnabled(true);
    m_lobby.sendButton().setEnabled(true);
    m_lobby.connectButton().setEnabled(true);
    m_lobby.chatEntry().setEnabled(true);
    if (m_lobby.isConnected()) {
        m_lobby.connectButton().setEnabled(false);
    }
}

}  // namespace quorvane
