// The main window's frame: its menu, the About box, the steps of its first showing (working
// folder, saved size, nickname and ports, the networking window's start-up pass), the
// activation rule and the closing steps. The lobby inside it is the Lobby's.
#pragma once

#include "core/ProgramTitle.h"
#include "elements/Dialogs.h"
#include "elements/MenuEntry.h"
#include "elements/WindowLogic.h"
#include "roomdata/RoomPorts.h"

#include <QString>

#include <functional>

namespace quorvane {

class ConfigStore;
class Lobby;
class ManualJoinWindow;
class NetworkingWindow;
class SourcePortsWindow;
class RoomServerWindow;

class MainWindow : public WindowLogic {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = kProgramTitle;
    // What a new player must do before anything works; logged at the first start.
    static constexpr const char* kFirstStartHint =
        "Set your nickname and source ports under Settings, then press Connect.";

    struct Windows {
        Lobby& lobby;
        NetworkingWindow& networking;
        SourcePortsWindow& sourcePorts;
        RoomServerWindow& roomServer;
        ManualJoinWindow& manualJoin;
    };

    // workingFolder: made the working directory when the window is first shown, so relative
    // paths name files beside the executable; empty leaves the working directory alone (tests).
    MainWindow(ConfigStore& config, Dialogs& dialogs, Windows windows, QString workingFolder,
               QObject* parent = nullptr);

    MenuEntry& menuBar() { return m_menuBar; }
    MenuEntry& createRoomMenu() { return *m_createRoom; }
    MenuEntry& joinManuallyEntry() { return *m_joinManually; }
    // Every top-level menu at once; settings windows and room creation lock the menu bar.
    void setMenusEnabled(bool enabled);

    // The ports start-up settled on; the UPnP mapping opens these.
    const QString& gamePort() const { return m_gamePort; }
    const QString& roomPort() const { return m_roomPort; }

    static QString aboutText();

    // Runs the first-show steps that put nothing on the main window (the networking pass, with
    // its writes to the file, and the start-up tasks). A view hands them on until the window
    // has painted, so the first paint never waits for the disk; without one they run at once.
    using StartupDeferral = std::function<void(std::function<void()> steps)>;
    void setStartupDeferral(StartupDeferral deferral) { m_startupDeferral = std::move(deferral); }

  Q_SIGNALS:
    // The program must end now (after "Quit", or once the closing steps are done).
    void quitRequested();
    // The networking window's box asks for the ports to be opened on the router.
    void portMappingRequested(const QString& localAddress, const QString& gamePort,
                              const QString& roomPort);
    // The last first-show step: the start-up tasks for the URL scheme and a web link.
    void startupTasksDue();
    // The first showing has settled the size the window opens with (the saved size and the
    // minimum); the view centres it on the screen at that size.
    void openingSizeSettled();

  protected:
    void onFirstShown() override;
    void onActivated() override;
    bool onCloseRequested() override;

  private:
    void buildMenu();
    void applySavedSize();
    void loadNicknameAndPorts();
    void runNetworkingStartupPass();
    void showAbout();

    ConfigStore& m_config;
    Dialogs& m_dialogs;
    Windows m_windows;
    QString m_workingFolder;
    MenuEntry m_menuBar{QString()};
    MenuEntry* m_createRoom = nullptr;
    MenuEntry* m_joinManually = nullptr;
    QString m_gamePort = QString::fromLatin1(kDesignedGamePort);
    QString m_roomPort = QString::fromLatin1(kDesignedRoomPort);
    bool m_closing = false;
    StartupDeferral m_startupDeferral;
};

}  // namespace quorvane
