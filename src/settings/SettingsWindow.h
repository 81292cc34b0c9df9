// What the two settings windows share: while shown they hold the main window's controls
// disabled; they load from the configuration file each time they become active (when the file
// exists, so a first start shows the designed values) and save every value each time they lose
// the focus or are closed, so the file always holds what they show.
#pragma once

#include "elements/WindowLogic.h"
#include "settings/MainWindowControls.h"

#include <functional>

namespace quorvane {

class ConfigStore;
class Lobby;
class MenuEntry;

class SettingsWindow : public WindowLogic {
    Q_OBJECT
  public:
    // The steps of one opening and closing (the main window's controls held, load, save, the
    // controls given back) without showing the window. Start-up uses it: a window mapped and
    // unmapped at once under a window manager can keep the keyboard from the main window.
    // whileOpen sees the loaded values before they are saved back.
    void runStepsWithoutShowing(const std::function<void()>& whileOpen);

  protected:
    SettingsWindow(QString title, QSize size, ConfigStore& config, MenuEntry& mainMenuBar,
                   Lobby& lobby, QObject* parent);

    virtual void load() = 0;
    virtual void save() = 0;

    void onActivated() override;
    void onFocusLost() override;
    bool onCloseRequested() override;
    void onClosed() override;

    ConfigStore& m_config;
    MainWindowControls m_mainControls;
};

}  // namespace quorvane
