// How the logs show their lines, beyond the designed look: with the time each line came, when
// the player ticks "Show chat times" in the "View" menu. Off by default, so the designed log is
// what a player sees until he asks; remembered in our own section of "quorv.cfg".
#pragma once

#include <QObject>

namespace quorvane {

class ConfigStore;
class MenuEntry;

class LogOptions : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kMenuCaption = "Show chat times";

    // Adds its entry under the menu bar's "View" menu.
    LogOptions(ConfigStore& config, MenuEntry& menuBar, QObject* parent = nullptr);

    bool showsTimes() const { return m_showTimes; }
    void setShowTimes(bool show);

  Q_SIGNALS:
    void changed();

  private:
    ConfigStore& m_config;
    MenuEntry* m_entry = nullptr;
    bool m_showTimes = false;
};

}  // namespace quorvane
