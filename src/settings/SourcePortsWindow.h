// The "Source Ports" window: which source ports are installed, where, and the user-map folder of
// each game. It loads from the configuration file each time it becomes active and saves every key
// each time it loses the focus, so the join and create-room checks always read what it shows.
#pragma once

#include "elements/Button.h"
#include "elements/Dialogs.h"
#include "elements/Field.h"
#include "elements/TickBox.h"
#include "settings/SettingsWindow.h"

#include <memory>
#include <vector>

namespace quorvane {

class ConfigStore;
class Lobby;
class MenuEntry;

class SourcePortsWindow : public SettingsWindow {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Source Ports";

    SourcePortsWindow(ConfigStore& config, Dialogs& dialogs, MenuEntry& mainMenuBar, Lobby& lobby,
                      QObject* parent = nullptr);
    ~SourcePortsWindow() override;

    // Rows in the order of sourcePortRows(): NetDuke32, hDuke, nDuke, EDuke32, nBlood, VoidSW.
    int portRowCount() const { return static_cast<int>(m_ports.size()); }
    TickBox& portTickBox(int row) { return m_ports.at(row)->tickBox; }
    Field& portPathField(int row) { return m_ports.at(row)->path; }
    Button& portLocateButton(int row) { return m_ports.at(row)->locate; }
    // Rows in the order of usermapsRows(): Duke Nukem 3D, Blood, Shadow Warrior.
    int usermapsRowCount() const { return static_cast<int>(m_usermaps.size()); }
    Field& usermapsField(int row) { return m_usermaps.at(row)->path; }
    Button& usermapsLocateButton(int row) { return m_usermaps.at(row)->locate; }

    int currentPage() const { return m_currentPage; }
    // The user turned to another page (an index into sourcePortPages()).
    void choosePage(int page);

    // The "Locate" buttons.
    void pressLocatePort(int row);
    void pressLocateUsermaps(int row);

    // The folders the create-room window lists maps from, as last loaded or saved.
    const QString& publishedDuke3dUsermaps() const { return m_publishedDuke3d; }
    const QString& publishedBloodUsermaps() const { return m_publishedBlood; }
    // Loads the window from the file without showing it, so a reader of the published folders
    // gets them fresh without the window locking and unlocking the main window's controls.
    void refreshPublishedFolders();

    // Without a folder picker, a user-map "Locate" hands over to "Choose a Usermaps location".
    bool hasFolderPicker() const { return m_hasFolderPicker; }
    // On Windows, by the system's major version number.
    static bool windowsHasFolderPicker(int majorVersion);
    void setFolderPickerAvailable(bool available) { m_hasFolderPicker = available; }
    // The chooser's answer: the folder goes into the user-map field of the page now shown.
    void receiveChosenUsermapsFolder(const QString& folder);

  Q_SIGNALS:
    void pageChanged(int page);
    // The window has hidden itself for the chooser; startFolder is the page's current folder.
    void usermapsChooserRequested(const QString& startFolder);

  protected:
    void load() override;
    void save() override;
    void onClosed() override;

  private:
    struct PortElements {
        explicit PortElements(const QString& caption) : tickBox(caption) {}
        TickBox tickBox;
        Field path;
        Button locate{QStringLiteral("Locate")};
    };
    struct UsermapsElements {
        Field path;
        Button locate{QStringLiteral("Locate")};
    };

    void applyEnablingRule(int row);
    void keepPicked(Field& field, const QString& path);

    Dialogs& m_dialogs;
    std::vector<std::unique_ptr<PortElements>> m_ports;
    std::vector<std::unique_ptr<UsermapsElements>> m_usermaps;
    int m_currentPage = 0;
    QString m_publishedDuke3d;
    QString m_publishedBlood;
    bool m_hasFolderPicker = true;
    bool m_handingOverToChooser = false;
};

}  // namespace quorvane
