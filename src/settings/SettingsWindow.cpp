#include "settings/SettingsWindow.h"

#include "shell/ConfigStore.h"

namespace quorvane {

SettingsWindow::SettingsWindow(QString title, QSize size, ConfigStore& config,
                               MainWindow& mainWindow, Lobby& lobby, QObject* parent)
    : WindowLogic(std::move(title), size, parent),
      m_config(config),
      m_mainControls(mainWindow, lobby) {}

void SettingsWindow::onActivated() {
    m_mainControls.disable();
    if (m_config.exists()) {
        load();
    }
}

void SettingsWindow::onFocusLost() {
    save();
}

bool SettingsWindow::onCloseRequested() {
    // Closing by the close box hides the window before it reports losing the focus.
    save();
    return true;
}

void SettingsWindow::onClosed() {
    m_mainControls.restore();
}

}  // namespace quorvane
