/*
 * Binds the settings lifecycle to load and save. Activation disables the main controls and loads,
 * and losing the focus or a close request saves. The final close restores the controls.
 * runStepsWithoutShowing runs the same sequence in one call.
 */
#include "settings/SettingsWindow.h"

#include "core/ConfigStore.h"

namespace quorvane {

SettingsWindow::SettingsWindow(QString title, QSize size, ConfigStore& config,
                               MenuEntry& mainMenuBar, Lobby& lobby, QObject* parent)
    : WindowLogic(std::move(title), size, parent),
      m_config(config),
      m_mainControls(mainMenuBar, lobby) {}

void SettingsWindow::onActivated() {
    m_mainControls.disable();
    // Without a file nothing is loaded, so the fields keep their designed values until the next
    // save writes them.
    if (m_config.exists()) {
        load();
    }
}

void SettingsWindow::runStepsWithoutShowing(const std::function<void()>& whileOpen) {
    m_mainControls.disable();
    if (m_config.exists()) {
        load();
    }
    // whileOpen runs between load and save, so any field it changes is written out.
    whileOpen();
    save();
    m_mainControls.restore();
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
