/*
 * Switches the main window's top-level menus and the lobby's Send, Connect and chat entry
 * together, on and off.
 */
#include "settings/MainWindowControls.h"

#include "elements/MenuEntry.h"
#include "lobby/Lobby.h"

namespace quorvane {

void MainWindowControls::setMenusEnabled(bool enabled) {
    for (MenuEntry* menu : m_menuBar.entries()) {
        menu->setEnabled(enabled);
    }
}

void MainWindowControls::disable() {
    setMenusEnabled(false);
    m_lobby.sendButton().setEnabled(false);
    m_lobby.connectButton().setEnabled(false);
    m_lobby.chatEntry().setEnabled(false);
}

void MainWindowControls::restore() {
    setMenusEnabled(true);
    m_lobby.sendButton().setEnabled(true);
    m_lobby.connectButton().setEnabled(true);
    m_lobby.chatEntry().setEnabled(true);
    // Connect is enabled first and then turned off again, so its final state depends only on
    // whether the lobby is connected when restore runs.
    if (m_lobby.isConnected()) {
        m_lobby.connectButton().setEnabled(false);
    }
}

}  // namespace quorvane
